// SPDX-License-Identifier: Zlib
#include "platform/headless.h"

#include <algorithm>
#include <csignal>
#include <limits>

#include "platform/machine.h"

namespace platform {

volatile std::sig_atomic_t detail::caught_stop_signal = 0;

namespace {

int g_stop_status_base = 0;

void note_stop_signal(int signal) { detail::caught_stop_signal = signal; }

}  // namespace

void catch_stop_signals(int status_base) {
  g_stop_status_base = status_base;
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call that may wait for ever, as opening a named pipe that nobody reads
  // does, gives way to the signal instead of hiding it.
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void end_if_stopped(Machine& machine) {
  if (stop_signal() != 0) machine.exit(g_stop_status_base + stop_signal());
}

void HeadlessBackend::schedule(const InputEvent& event) {
  InputEvent queued = event;
  queued.at_ns = std::max(event.at_ns, last_ns_);
  last_ns_ = queued.at_ns;
  queue_.push_back(queued);
  plan_next_tick();
}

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
  if (!queue_.empty()) next = std::min(next, queue_.front().at_ns);
  machine.advance_to(next);
  deliver_due(machine);
}

}  // namespace platform
