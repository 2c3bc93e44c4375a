// SPDX-License-Identifier: Zlib
// Machine time paced to a host clock, for the back ends that show the machine as it runs (the
// window and the browser page). Machine time moves on by what each platform call costs; the
// back end looks at the host clock only every kPaceStepNs of machine time, sleeps when the
// machine runs more than kMaxAheadNs ahead, and moves machine time on when it falls behind.
// Frames fall due 70 times a second of machine time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/display_timing.h"
#include "platform/machine.h"

namespace platform {

class HostPacer {
 public:
  static constexpr int64_t kMaxAheadNs = 2'000'000;
  // Machine time between two looks at the host clock: keeps a back end's tick() to one compare.
  static constexpr int64_t kPaceStepNs = 1'000'000;
  // The longest single wait for host events: a frame and a little over.
  static constexpr int kIdleWaitMs = 16;

  // `host_now` gives the host clock in nanoseconds.
  using Clock = int64_t (*)();
  explicit HostPacer(Clock host_now) : host_now_(host_now) {}

  // Whether the host clock is due a look.
  bool check_due(const Machine& machine) const { return machine.now_ns() >= next_check_ns_; }
  // Machine time of the next look at the host clock.
  int64_t next_check_ns() const { return next_check_ns_; }
  bool started() const { return started_; }
  // Ties machine time to the host clock, at the first call only.
  void start(const Machine& machine) {
    if (started_) return;
    host_to_machine_ns_ = machine.now_ns() - host_now_();
    started_ = true;
  }
  // The host clock, in machine time.
  int64_t host_ns() const { return host_now_() + host_to_machine_ns_; }
  // Moves machine time on to the host clock when it fell behind; how far it runs ahead.
  int64_t catch_up(Machine& machine) const {
    const int64_t host = host_ns();
    if (machine.now_ns() < host) machine.advance_to(host);
    return machine.now_ns() - host;
  }

  bool frame_due(const Machine& machine) const { return machine.now_ns() >= next_frame_ns_; }
  int64_t next_frame_ns() const { return next_frame_ns_; }
  // A frame was shown now: the next one falls due at the next display frame.
  void frame_shown(const Machine& machine) {
    next_frame_ns_ = DisplayTiming::next_frame_ns(machine.now_ns());
  }
  // The next look at the host clock: a step on, or the next frame if that comes first.
  void plan_next_check(const Machine& machine) {
    next_check_ns_ = std::min(machine.now_ns() + kPaceStepNs, next_frame_ns_);
  }
  // Milliseconds from now by the host clock until machine time `until_ns`, at most kIdleWaitMs:
  // rounded up, so that a frame due in under a millisecond does not turn a wait into a spin.
  int wait_ms(int64_t until_ns) const {
    const int64_t left = until_ns - host_ns();
    if (left <= 0) return 0;
    return static_cast<int>(std::min<int64_t>((left + kNsPerMs - 1) / kNsPerMs, kIdleWaitMs));
  }

 private:
  Clock host_now_;
  bool started_ = false;
  int64_t host_to_machine_ns_ = 0;  // machine time minus the host clock, fixed at the start
  int64_t next_check_ns_ = 0;
  int64_t next_frame_ns_ = 0;
};

}  // namespace platform
