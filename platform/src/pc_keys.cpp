// SPDX-License-Identifier: Zlib
#include "platform/pc_keys.h"

#include <array>
#include <utility>

namespace platform {

namespace {

// Converts between key names, typed characters and 16-bit key words that carry the scan code in
// the high byte and the ASCII code in the low byte. One table in US layout serves both directions.
// pc_key_of_name strips the modifier prefixes and leaves the lookup to pc_key_named.
// name_of_pc_key works backwards by asking pc_key_named what each candidate would give, so a
// change to the modifier rules there carries over to the names.
struct Key {
  std::string_view name;  // SDL's
  uint8_t scan;
  uint8_t plain;    // ASCII without Shift
  uint8_t shifted;  // with it
};

constexpr uint8_t kGrey = kGreyKeyAscii;
constexpr uint8_t kKeypadScan = kKeypadKeyScan;

// The US layout, by scan code.
constexpr std::array kKeys{
    Key{"Escape", 0x01, 0x1B, 0x1B},
    Key{"1", 0x02, '1', '!'},
    Key{"2", 0x03, '2', '@'},
    Key{"3", 0x04, '3', '#'},
    Key{"4", 0x05, '4', '$'},
    Key{"5", 0x06, '5', '%'},
    Key{"6", 0x07, '6', '^'},
    Key{"7", 0x08, '7', '&'},
    Key{"8", 0x09, '8', '*'},
    Key{"9", 0x0A, '9', '('},
    Key{"0", 0x0B, '0', ')'},
    Key{"-", 0x0C, '-', '_'},
    Key{"=", 0x0D, '=', '+'},
    Key{"Backspace", 0x0E, 0x08, 0x08},
    Key{"Tab", 0x0F, 0x09, 0x00},
    Key{"Q", 0x10, 'q', 'Q'},
    Key{"W", 0x11, 'w', 'W'},
    Key{"E", 0x12, 'e', 'E'},
    Key{"R", 0x13, 'r', 'R'},
    Key{"T", 0x14, 't', 'T'},
    Key{"Y", 0x15, 'y', 'Y'},
    Key{"U", 0x16, 'u', 'U'},
    Key{"I", 0x17, 'i', 'I'},
    Key{"O", 0x18, 'o', 'O'},
    Key{"P", 0x19, 'p', 'P'},
    Key{"[", 0x1A, '[', '{'},
    Key{"]", 0x1B, ']', '}'},
    Key{"Return", 0x1C, 0x0D, 0x0D},
    Key{"A", 0x1E, 'a', 'A'},
    Key{"S", 0x1F, 's', 'S'},
    Key{"D", 0x20, 'd', 'D'},
    Key{"F", 0x21, 'f', 'F'},
    Key{"G", 0x22, 'g', 'G'},
    Key{"H", 0x23, 'h', 'H'},
    Key{"J", 0x24, 'j', 'J'},
    Key{"K", 0x25, 'k', 'K'},
    Key{"L", 0x26, 'l', 'L'},
    Key{";", 0x27, ';', ':'},
    Key{"'", 0x28, '\'', '"'},
    Key{"`", 0x29, '`', '~'},
    Key{"\\", 0x2B, '\\', '|'},
    Key{"Z", 0x2C, 'z', 'Z'},
    Key{"X", 0x2D, 'x', 'X'},
    Key{"C", 0x2E, 'c', 'C'},
    Key{"V", 0x2F, 'v', 'V'},
    Key{"B", 0x30, 'b', 'B'},
    Key{"N", 0x31, 'n', 'N'},
    Key{"M", 0x32, 'm', 'M'},
    Key{",", 0x33, ',', '<'},
    Key{".", 0x34, '.', '>'},
    Key{"/", 0x35, '/', '?'},
    Key{"Space", 0x39, ' ', ' '},
    Key{"F1", 0x3B, 0, 0},
    Key{"F2", 0x3C, 0, 0},
    Key{"F3", 0x3D, 0, 0},
    Key{"F4", 0x3E, 0, 0},
    Key{"F5", 0x3F, 0, 0},
    Key{"F6", 0x40, 0, 0},
    Key{"F7", 0x41, 0, 0},
    Key{"F8", 0x42, 0, 0},
    Key{"F9", 0x43, 0, 0},
    Key{"F10", 0x44, 0, 0},
    Key{"Home", 0x47, kGrey, kGrey},
    Key{"Up", 0x48, kGrey, kGrey},
    Key{"PageUp", 0x49, kGrey, kGrey},
    Key{"Left", 0x4B, kGrey, kGrey},
    Key{"Right", 0x4D, kGrey, kGrey},
    Key{"End", 0x4F, kGrey, kGrey},
    Key{"Down", 0x50, kGrey, kGrey},
    Key{"PageDown", 0x51, kGrey, kGrey},
    Key{"Insert", 0x52, kGrey, kGrey},
    Key{"Delete", 0x53, kGrey, kGrey},
    Key{"F11", 0x85, 0, 0},
    Key{"F12", 0x86, 0, 0},
    // The keypad's own Enter and '/': the extended functions give them with scan code E0h.
    Key{"Keypad Enter", kKeypadScan, 0x0D, 0x0D},
    Key{"Keypad /", kKeypadScan, '/', '/'},
};

uint16_t word(uint8_t scan, uint8_t ascii) { return static_cast<uint16_t>(scan << 8 | ascii); }

// Judged by the unshifted code, which the table keeps in lower case; the Ctrl arithmetic in
// pc_key_named relies on that.
bool is_letter(const Key& key) { return key.plain >= 'a' && key.plain <= 'z'; }

}  // namespace

// Names match exactly, case included. Alt outranks Ctrl, and Ctrl outranks Shift: with A (scan
// 1Eh) the words are 1E61h plain, 1E41h with Shift, 1E01h with Ctrl and 1E00h with Alt.
std::optional<uint16_t> pc_key_named(std::string_view name, KeyModifiers held) {
  for (const Key& key : kKeys) {
    if (key.name != name) continue;
    if (held.alt) return word(key.scan, 0);
    // Letters become control codes 1 to 26. With any other key Ctrl has no effect, and Shift alone
    // decides the low byte.
    if (held.ctrl && is_letter(key))
      return word(key.scan, static_cast<uint8_t>(key.plain - 'a' + 1));
    return word(key.scan, held.shift ? key.shifted : key.plain);
  }
  return std::nullopt;
}

std::optional<uint16_t> pc_key_typing(char c) {
  const auto ascii = static_cast<uint8_t>(c);
  // Besides refusing control codes, this keeps a zero character from matching the table's 0
  // entries, such as Tab with Shift.
  if (ascii < 0x20 || ascii > 0x7E) return std::nullopt;
  for (const Key& key : kKeys) {
    if (key.scan == kKeypadScan) continue;  // the main keys type it
    // The low byte is the character asked for, so 'A' gives 1E41h without the caller naming Shift.
    if (key.plain == ascii || key.shifted == ascii) return word(key.scan, ascii);
  }
  return std::nullopt;
}

std::optional<uint16_t> pc_key_of_name(std::string_view name) {
  KeyModifiers held;
  const std::pair<std::string_view, bool*> prefixes[] = {
      {"Shift+", &held.shift}, {"Ctrl+", &held.ctrl}, {"Alt+", &held.alt}};
  // Passes repeat until one strips nothing, so prefixes may come in any order: "Alt+Shift+F1"
  // loses Alt+ in the first pass and Shift+ in the second.
  for (bool found = true; found;) {
    found = false;
    for (const auto& [prefix, flag] : prefixes) {
      // The name must be longer than the prefix, so a bare "Ctrl+" stays whole and is then found
      // in no entry.
      if (name.size() > prefix.size() && name.starts_with(prefix)) {
        *flag = true;
        name.remove_prefix(prefix.size());
        found = true;
      }
    }
  }
  return pc_key_named(name, held);
}

std::string name_of_pc_key(uint16_t key) {
  // The order decides which name wins when several give the same word: 0F00h is "Shift+Tab" rather
  // than "Alt+Tab", and F1 is named without a prefix.
  const std::pair<std::string_view, KeyModifiers> ways[] = {{"", {}},
                                                            {"Shift+", {true, false, false}},
                                                            {"Ctrl+", {false, true, false}},
                                                            {"Alt+", {false, false, true}}};
  for (const Key& entry : kKeys) {
    // A scan match alone does not settle the key, as the two keypad entries share one; when no way
    // fits, the search goes on to the next entry.
    if (entry.scan != key >> 8) continue;
    for (const auto& [prefix, held] : ways) {
      if (pc_key_named(entry.name, held) == key)
        return std::string(prefix) + std::string(entry.name);
    }
  }
  return "";
}

}  // namespace platform
