// SPDX-License-Identifier: Zlib
#include "platform/keyboard_service.h"

#include "platform/machine.h"
#include "platform/pc_keys.h"

namespace platform {

namespace {

// What a call costs in machine time, roughly as the BIOS on a 486 took.
constexpr int64_t kKeyboardNs = 5'000;

// The first scan code the older functions did not know (F11).
constexpr uint8_t kFirstExtendedOnlyScan = 0x85;

// The scan codes of the main keys that type what the keypad's Enter and '/' do.
constexpr uint16_t kEnterScan = 0x1C;
constexpr uint16_t kSlashScan = 0x35;

// The key as the older functions give it.
uint16_t older(uint16_t key) {
  const auto ascii = static_cast<uint8_t>(key & 0xFF);
  if (ascii == kGreyKeyAscii && key > 0xFF) return static_cast<uint16_t>(key & 0xFF00);
  if (key >> 8 != kKeypadKeyScan) return key;
  return static_cast<uint16_t>((ascii == '/' ? kSlashScan : kEnterScan) << 8 | ascii);
}

// Whether the older functions knew the key: not F11 and the others that came with the extended
// functions, but the keypad's Enter and '/', which they give as the main keys'.
bool known_to_older(uint16_t key) {
  const int scan = key >> 8;
  return scan < kFirstExtendedOnlyScan || scan == kKeypadKeyScan;
}

// The older functions pass over the keys they did not know, taking them out of the buffer.
void drop_unknown_to_older(Keyboard& keyboard) {
  while (!keyboard.empty() && !known_to_older(keyboard.front())) keyboard.take();
}

}  // namespace

KeyboardService::KeyboardService() : InterruptService("16h", kKeyboardNs) {}

Poll KeyboardService::call(Machine& machine, InterruptCall& call) {
  REGS& regs = call.regs;
  const uint8_t function = regs.h.ah;
  ++counters_.calls[function];
  Keyboard& keyboard = machine.keyboard();
  keyboard.mark_read();
  switch (function) {
    case 0x00:
    case 0x10: {
      const bool extended = function == 0x10;
      while (true) {
        if (!extended) drop_unknown_to_older(keyboard);
        if (!keyboard.empty()) break;
        machine.backend().idle(machine);
      }
      const uint16_t key = keyboard.take();
      regs.x.ax = extended ? key : older(key);
      return Poll::kNone;
    }
    case 0x01:
    case 0x11:
      return look(machine, regs, function == 0x11);
    case 0x05:
      regs.h.al = keyboard.push(regs.x.cx) ? 0 : 1;
      return Poll::kNone;
    case 0x02:
      regs.h.al = static_cast<uint8_t>(keyboard.shift_flags());
      return Poll::kNone;
    case 0x12:
      regs.x.ax = keyboard.shift_flags();
      return Poll::kNone;
    default:
      return Poll::kNone;
  }
}

Poll KeyboardService::look(Machine& machine, REGS& regs, bool extended) {
  Keyboard& keyboard = machine.keyboard();
  if (!extended) drop_unknown_to_older(keyboard);
  if (keyboard.empty()) {
    regs.x.flags = static_cast<uint16_t>(regs.x.flags | kZeroFlag);
  } else {
    regs.x.flags = static_cast<uint16_t>(regs.x.flags & ~kZeroFlag);
    regs.x.ax = extended ? keyboard.front() : older(keyboard.front());
  }
  const uint32_t answer = static_cast<uint32_t>(regs.x.flags & kZeroFlag) << 16 | regs.x.ax;
  if (answer == last_look_) return Poll::kSame;
  last_look_ = answer;
  return Poll::kChanged;
}

}  // namespace platform
