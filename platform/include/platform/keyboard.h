// SPDX-License-Identifier: Zlib
// The PC's keyboard as the BIOS keeps it: the type-ahead buffer of keys the host has fed in, and
// the shift flags. Each key is a word as the BIOS stores it, the scan code in the high byte and
// the ASCII code in the low one (pc_keys.h gives them for a US layout).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

class Keyboard {
 public:
  // The BIOS buffer holds 16 words but keeps one free to tell full from empty.
  static constexpr size_t kCapacity = 15;

  // Host side. A key past a full buffer is dropped, as the BIOS drops it: false then.
  bool push(uint16_t key);
  // The shift flags: low byte as BIOS data at 0417h (bit 0 right Shift, 1 left Shift, 2 Ctrl,
  // 3 Alt, 4-7 Scroll, Num, Caps Lock and Insert on), high byte the keys held (bit 0 left Ctrl,
  // 1 left Alt, 2 right Ctrl, 3 right Alt).
  void set_shift_flags(uint16_t flags) { shift_flags_ = flags; }

  // Program side.
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  uint16_t front() const { return keys_[head_]; }  // only when not empty
  uint16_t take();                                 // only when not empty
  uint16_t shift_flags() const { return shift_flags_; }

  // Whether the program has ever asked for the keyboard: from then on it gets every key.
  bool read_by_program() const { return read_; }
  void mark_read() { read_ = true; }

 private:
  std::array<uint16_t, kCapacity> keys_{};
  size_t head_ = 0;
  size_t count_ = 0;
  uint16_t shift_flags_ = 0;
  bool read_ = false;
};

}  // namespace platform
