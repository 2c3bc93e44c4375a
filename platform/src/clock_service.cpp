// SPDX-License-Identifier: Zlib
#include "platform/clock_service.h"

#include "platform/machine.h"

namespace platform {

namespace {

// What a call costs in machine time, roughly as the BIOS on a 486 took.
constexpr int64_t kClockNs = 5'000;
constexpr int64_t kTimerHz = 1'193'180;
constexpr int64_t kTimerCountsPerTick = 65'536;
constexpr int64_t kNsPerSecond = 1'000'000'000;

}  // namespace

// In two parts, whole seconds and the rest, so that no product overflows.
int64_t bios_ticks(int64_t ns) {
  const int64_t counts = ns / kNsPerSecond * kTimerHz + ns % kNsPerSecond * kTimerHz / kNsPerSecond;
  return counts / kTimerCountsPerTick;
}

int64_t tick_start_ns(int64_t tick) {
  const int64_t counts = tick * kTimerCountsPerTick;
  return counts / kTimerHz * kNsPerSecond +
         (counts % kTimerHz * kNsPerSecond + kTimerHz - 1) / kTimerHz;
}

TimeOfDayService::TimeOfDayService() : InterruptService("1Ah", kClockNs) {}

// A program that reads the same tick again and again waits for the next one: after a few such
// reads the host rests until it comes. Not a waiting poll for the machine: that would let the
// host wait for input alone, and the tick comes with time, not with input.
Poll TimeOfDayService::call(Machine& machine, InterruptCall& call) {
  REGS& regs = call.regs;
  if (regs.h.ah != 0x00) return Poll::kNone;
  if (bios_ticks(machine.now_ns()) == last_tick_ && ++same_reads_ >= Machine::kSettledPolls) {
    machine.rest_until(tick_start_ns(last_tick_ + 1));
  }
  const int64_t ticks = bios_ticks(machine.now_ns());
  const int64_t days = ticks / kTicksPerDay;
  const auto today = static_cast<uint32_t>(ticks % kTicksPerDay);
  regs.h.al = days > days_read_ ? 1 : 0;
  days_read_ = days;
  regs.x.cx = static_cast<uint16_t>(today >> 16);
  regs.x.dx = static_cast<uint16_t>(today & 0xFFFF);
  if (ticks != last_tick_) {
    last_tick_ = ticks;
    same_reads_ = 0;
  }
  return Poll::kNone;
}

WaitService::WaitService() : InterruptService("15h", kClockNs) {}

Poll WaitService::call(Machine& machine, InterruptCall& call) {
  REGS& regs = call.regs;
  if (regs.h.ah != 0x86) return Poll::kNone;
  const int64_t us = static_cast<int64_t>(regs.x.cx) << 16 | regs.x.dx;
  machine.rest_until(machine.now_ns() + us * 1'000);
  regs.h.ah = 0;
  regs.x.cflag = 0;
  regs.x.flags = static_cast<uint16_t>(regs.x.flags & ~1);  // CF
  return Poll::kNone;
}

}  // namespace platform
