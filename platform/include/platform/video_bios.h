// SPDX-License-Identifier: Zlib
// The video BIOS, interrupt 10h: the services the library uses (BIOS modes 13h and 3, VBE
// 4F00h-4F05h), answered by driving the machine's VESA card and loading its DAC, and text in
// the graphics modes (text_output.h).
#pragma once

#include <array>
#include <cstdint>

#include "platform/interrupt_service.h"
#include "platform/text_output.h"

namespace platform {

class VideoBios final : public InterruptService {
 public:
  struct Counters {
    std::array<uint64_t, 256> vbe_calls{};  // by AL, for AH = 4Fh
    uint64_t bank_switches = 0;             // VBE 4F05h calls that set window A
  };

  VideoBios();

  Poll call(Machine& machine, InterruptCall& call) override;

  Counters& counters() { return counters_; }
  TextOutput& text() { return text_; }

 private:
  void count(const REGS& regs);
  void text_call(Machine& machine, InterruptCall& call);

  Counters counters_;
  TextOutput text_;
};

}  // namespace platform
