// SPDX-License-Identifier: Zlib
// The headless back end, the machine's default: no window, a virtual clock, input played from a
// queue of timed events. The same events always give the same frames. Every back end honours
// the stop signals (platform/host/stop_signals.h).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/backend.h"
#include "platform/host/host.h"
#include "platform/host/stop_signals.h"

namespace platform {

struct InputEvent {
  enum class Kind : uint8_t { MoveTo, MoveBy, Buttons, Key };
  int64_t at_ns;  // machine time at which it happens
  Kind kind;
  int x = 0;  // MoveTo: driver units; MoveBy: mickeys
  int y = 0;
  uint8_t buttons = 0;  // Buttons: the new state, bit 0 left, 1 right, 2 middle
  uint16_t key = 0;     // Key: the key for the BIOS buffer (pc_keys.h)
};

// As a host it shows nothing: what the program tells it goes nowhere.
class HeadlessBackend : public Backend, public Host {
 public:
  // While the program waits on a still mouse and nothing is queued, machine time moves on by
  // this much per poll.
  static constexpr int64_t kIdleStepNs = 10'000'000;

  HeadlessBackend() { plan_next_tick(); }

  // Events must come in time order; one earlier than the last is delivered at the last's time.
  void schedule(const InputEvent& event);
  bool input_pending() const { return !queue_.empty(); }
  size_t events_pending() const { return queue_.size(); }
  // Machine time of the last event queued (0 when none was).
  int64_t last_event_ns() const { return last_ns_; }

  void tick(Machine& machine) override;
  void idle(Machine& machine) override;

 private:
  void deliver_due(Machine& machine);
  // The next tick falls due with the first event queued.
  void plan_next_tick();

  std::deque<InputEvent> queue_;
  int64_t last_ns_ = 0;
};

}  // namespace platform
