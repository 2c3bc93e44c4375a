// SPDX-License-Identifier: Zlib
// Interrupt 16h: the BIOS keyboard, from the machine's type-ahead buffer (keyboard.h).
//   00h/10h wait for a key and take it (AH scan code, AL ASCII)
//   01h/11h look at the next key without taking it (ZF set when there is none, else clear and
//           the key in AX)
//   02h/12h the shift flags (AL; 12h also AH, the keys held)
//   05h     put the key CX into the buffer as if typed (AL 0, or 1 when the buffer is full)
// The extended functions (10h-12h) give every key as buffered; the older ones give a grey key
// with ASCII 00h in place of E0h, the keypad's Enter and '/' with the main keys' scan codes, and
// pass over the keys they did not know (F11, F12), as the BIOS does. Other functions change no
// register. Any call marks the keyboard as read by the program (Keyboard::read_by_program).
#pragma once

#include <array>
#include <cstdint>

#include "platform/interrupt_service.h"

namespace platform {

// The zero flag in REGS::x.flags.
inline constexpr uint16_t kZeroFlag = 0x0040;

class KeyboardService final : public InterruptService {
 public:
  struct Counters {
    std::array<uint64_t, 256> calls{};  // by function (AH)
  };

  KeyboardService();

  // A wait for a key (00h, 10h) lets the host rest until one comes; a look (01h, 11h) that
  // finds what it found last time is a waiting poll.
  Poll call(Machine& machine, InterruptCall& call) override;

  Counters& counters() { return counters_; }

 private:
  Poll look(Machine& machine, REGS& regs, bool extended);

  Counters counters_;
  uint32_t last_look_ = 0xFFFFFFFF;  // the flags and key the last look answered, none at first
};

}  // namespace platform
