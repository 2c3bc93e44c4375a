// SPDX-License-Identifier: Zlib
// The headless back end, the machine's default: no window, a virtual clock, input played from a
// queue of timed events. The same events always give the same frames. Also the stop signals,
// which every back end honours.
#pragma once

#include <csignal>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/backend.h"
#include "platform/host.h"

namespace platform {

struct InputEvent {
  enum class Kind : uint8_t { MoveTo, MoveBy, Buttons };
  int64_t at_ns;  // machine time at which it happens
  Kind kind;
  int x = 0;  // MoveTo: driver units; MoveBy: mickeys
  int y = 0;
  uint8_t buttons = 0;  // Buttons: the new state, bit 0 left, 1 right, 2 middle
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

// SIGTERM and SIGINT end a run with status `status_base` + the signal (128 is what shells and
// supervisors expect). The handler only notes the signal; the back ends end the program through
// Machine::exit at their next tick or idle, after the snapshot being written, if any, has been
// finished or dropped. SIGINT is caught even when it was ignored at start (a background job's),
// so that both signals end every run alike.
void catch_stop_signals(int status_base);
namespace detail {
extern volatile std::sig_atomic_t caught_stop_signal;
}
// The stop signal caught, 0 when none. Inline: the machine asks after every call.
inline int stop_signal() { return detail::caught_stop_signal; }
// Ends the program with the status base + the stop signal when one was caught.
void end_if_stopped(Machine& machine);

}  // namespace platform
