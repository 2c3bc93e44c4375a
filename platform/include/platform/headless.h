// The headless back end: no window, a virtual clock, input played from a queue of timed
// events, and frames written as PNG on request. The same events always give the same frames.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/backend.h"

namespace platform {

struct Frame;

struct InputEvent {
  enum class Kind : uint8_t { MoveTo, MoveBy, Buttons };
  int64_t at_ns;  // machine time at which it happens
  Kind kind;
  int x = 0;  // MoveTo: driver units; MoveBy: mickeys
  int y = 0;
  uint8_t buttons = 0;  // Buttons: the new state, bit 0 left, 1 right, 2 middle
};

class HeadlessBackend : public Backend {
 public:
  // While the program waits on a still mouse and nothing is queued, machine time moves on by
  // this much per poll.
  static constexpr int64_t kIdleStepNs = 10'000'000;

  // Events must come in time order; one earlier than the last is delivered at the last's time.
  void schedule(const InputEvent& event);
  bool input_pending() const { return !queue_.empty(); }
  // Machine time of the last event queued (0 when none was).
  int64_t last_event_ns() const { return last_ns_; }

  void tick(Machine& machine) override;
  void idle(Machine& machine) override;

 private:
  void deliver_due(Machine& machine);

  std::deque<InputEvent> queue_;
  int64_t last_ns_ = 0;
};

// Writes `frame` through its DAC as an 8-bit RGB PNG; false (and nothing left behind) when the
// file cannot be written, or the frame is empty or has fewer pixels than its size.
bool write_png(const std::string& path, const Frame& frame);

}  // namespace platform
