// SPDX-License-Identifier: Zlib
// Interrupt 33h: the calls of the machine's mouse driver (mouse_driver.h), when one is
// installed, and the queries a program waiting for the mouse polls.
#pragma once

#include <array>
#include <cstdint>

#include "platform/interrupt_service.h"

namespace platform {

class MouseService final : public InterruptService {
 public:
  struct Counters {
    std::array<uint64_t, 256> calls{};  // by service number (AX below 100h)
  };

  MouseService();

  // A poll of the position and buttons (service 3) or of a button's presses or releases (5, 6)
  // is kSame once its answer repeats the one the same query got last.
  Poll call(Machine& machine, InterruptCall& call) override;

  Counters& counters() { return counters_; }

 private:
  using Answer = std::array<uint16_t, 4>;  // AX, BX, CX, DX
  static int query(uint16_t service, uint16_t button);

  Counters counters_;
  // The last answer to each query (query()), none yet at first.
  std::array<Answer, 9> last_answers_;
};

}  // namespace platform
