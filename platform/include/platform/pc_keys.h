// SPDX-License-Identifier: Zlib
// The keys of a PC with a US layout as its BIOS buffers them: the scan code in the high byte and
// the ASCII code in the low one ('h' is 2368h, Enter 1C0Dh). The keys that have no ASCII code
// have 00h there (F1 is 3B00h), and the grey keys beside the keypad E0h (Left is 4BE0h), as the
// BIOS keeps them for its extended functions; the older functions give them with 00h.
//
// Keys are named as SDL names them ("Return", "Escape", "A", "Left", "F1", "-", "Keypad Enter"):
// so the window feeds them and the input scripts write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The ASCII byte of a grey key in the buffer.
inline constexpr uint8_t kGreyKeyAscii = 0xE0;
// The scan code of the keypad's Enter and '/' in the buffer (Keypad Enter is E00Dh); the older
// functions give them with the main keys' scan codes (1C0Dh, 352Fh).
inline constexpr uint8_t kKeypadKeyScan = 0xE0;

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The key named `name` (SDL's key name) with the modifiers held: Shift gives the upper row and
// capitals, Ctrl with a letter its control code (Ctrl+C 2E03h), Alt the scan code alone. None for
// a name the layout does not have.
std::optional<uint16_t> pc_key_named(std::string_view name, KeyModifiers held = {});
// The key that types `c` (a printable ASCII character, Shift held where it needs it); none for
// any other byte.
std::optional<uint16_t> pc_key_typing(char c);

// A key as input scripts name it: SDL's name after any of "Shift+", "Ctrl+" and "Alt+"
// ("Ctrl+C", "Shift+Tab"). None for another name.
std::optional<uint16_t> pc_key_of_name(std::string_view name);
// The name pc_key_of_name takes back to `key`, with the fewest modifiers; empty for a word no key
// of the layout gives.
std::string name_of_pc_key(uint16_t key);

}  // namespace platform
