// SPDX-License-Identifier: Zlib
#include "platform/headless.h"

#include <algorithm>
#include <limits>

#include "platform/machine.h"

namespace platform {

void HeadlessBackend::schedule(const InputEvent& event) {
  InputEvent queued = event;
  // An event dated before the last one queued is moved up to it, so the queue stays in time order
  // with the earliest at its front: after 500, one for 300 is due at 500.
  queued.at_ns = std::max(event.at_ns, last_ns_);
  last_ns_ = queued.at_ns;
  queue_.push_back(queued);
  plan_next_tick();
}

// With nothing queued, the tick is put off to the largest time.
void HeadlessBackend::plan_next_tick() {
  tick_from(queue_.empty() ? std::numeric_limits<int64_t>::max() : queue_.front().at_ns);
}

void HeadlessBackend::deliver_due(Machine& machine) {
  while (!queue_.empty() && queue_.front().at_ns <= machine.now_ns()) {
    const InputEvent event = queue_.front();
    queue_.pop_front();
    MouseDriver& mouse = machine.mouse();
    switch (event.kind) {
      case InputEvent::Kind::MoveTo:
        mouse.move_to(event.x, event.y);
        break;
      case InputEvent::Kind::MoveBy:
        mouse.move_by(event.x, event.y);
        break;
      case InputEvent::Kind::Buttons:
        mouse.set_buttons(event.buttons);
        break;
      case InputEvent::Kind::Key:
        machine.keyboard().push(event.key);
        break;
    }
  }
  plan_next_tick();
}

void HeadlessBackend::tick(Machine& machine) {
  end_if_stopped(machine);
  if (!queue_.empty() && queue_.front().at_ns <= machine.now_ns()) deliver_due(machine);
}

void HeadlessBackend::idle(Machine& machine) {
  int64_t next = machine.now_ns() + kIdleStepNs;
  // Stops at the next event if that comes before a full step; one already overdue leaves the clock
  // alone, as advance_to never goes back, and is delivered at once.
  if (!queue_.empty()) next = std::min(next, queue_.front().at_ns);
  machine.advance_to(next);
  deliver_due(machine);
}

}  // namespace platform
