// SPDX-License-Identifier: Zlib
// The BIOS clock, from machine time, which starts at midnight with the machine:
//   int 1Ah, 00h  the timer ticks since midnight in CX:DX, 1,193,180 / 65,536 (about 18.2065) a
//                 second, back to 0 at 1800B0h ticks (24 hours); AL non-zero when a midnight has
//                 passed since the last read, which clears it
//   int 15h, 86h  waits CX:DX microseconds of machine time (the host rests meanwhile); AH 0, CF
//   clear
// Other functions change no register.
#pragma once

#include <cstdint>

#include "platform/interrupt_service.h"

namespace platform {

inline constexpr uint32_t kTicksPerDay = 0x1800B0;

// The timer ticks in `ns` nanoseconds of machine time, counted from 0 on.
int64_t bios_ticks(int64_t ns);
// The machine time at which tick `tick` comes: the first at which bios_ticks() reaches it.
int64_t tick_start_ns(int64_t tick);

class TimeOfDayService final : public InterruptService {
 public:
  TimeOfDayService();
  // A few reads in a row that find the tick the last one found let the host rest until the
  // next tick.
  Poll call(Machine& machine, InterruptCall& call) override;

 private:
  int64_t days_read_ = 0;  // midnights passed by the last read
  int64_t last_tick_ = -1;
  int same_reads_ = 0;  // reads in a row that found last_tick_
};

class WaitService final : public InterruptService {
 public:
  WaitService();
  Poll call(Machine& machine, InterruptCall& call) override;
};

}  // namespace platform
