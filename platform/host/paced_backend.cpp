// SPDX-License-Identifier: Zlib
#include "platform/host/paced_backend.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>

#include "platform/host/stop_signals.h"
#include "platform/machine.h"

namespace platform {

void PacedBackend::tick(Machine& machine) {
  if (pacer_.check_due(machine)) {
    // Here rather than after every call: the host clock is looked at every millisecond.
    end_if_stopped(machine);
    start(machine);
    pace(machine);
    if (pacer_.frame_due(machine) && !machine.answering_mouse()) {
      take_input(machine);
      show(machine);
      follow_pointer(machine);
    }
    pacer_.plan_next_check(machine);
  }
  // Also after an early tick: idle() may have planned the next look since.
  tick_from(pacer_.next_check_ns());
}

// The frame due is shown before the wait, not after: what arrives in it is for the program to
// answer, and its answer is shown as soon as it polls a still mouse again. The wait is for input
// alone when a frame shown since the last wait had nothing new and the program has only polled
// the same answer since that wait: then nothing but input can change what is shown. Not while a
// button is held: a program may poll the same answer a few times more between seeing a press
// and acting on it (the menu asks once for each zone), and waiting for input alone then would
// leave the press to act on its release. Held, the waits end with each frame.
void PacedBackend::idle(Machine& machine) {
  start(machine);
  if (pacer_.frame_due(machine)) show(machine);
  follow_pointer(machine);
  const bool still = shown_since_wait_ && shown_unchanged_ &&
                     machine.activity() == idle_activity_ && machine.mouse().buttons() == 0;
  wait_for_input(machine,
                 still ? until_input_or_wake(machine) : pacer_.wait_ms(pacer_.next_frame_ns()));
  end_if_stopped(machine);
  machine.advance_to(pacer_.host_ns());
  idle_activity_ = machine.activity();
  shown_since_wait_ = false;
  pacer_.plan_next_check(machine);
}

void PacedBackend::rest_until(Machine& machine, int64_t ns) {
  start(machine);
  while (machine.now_ns() < ns) {
    if (pacer_.frame_due(machine)) show(machine);
    follow_pointer(machine);
    wait_for_input(machine, pacer_.wait_ms(std::min(ns, pacer_.next_frame_ns())));
    end_if_stopped(machine);
    machine.advance_to(std::min(ns, pacer_.host_ns()));
  }
  pacer_.plan_next_check(machine);
}

// A wait for input alone, or until the program's own timeout is due. Once it is due the program
// still has a few polls to make before it looks at its clock, each of which may rest the host:
// the waits end with each frame until the program tells its next timeout.
int PacedBackend::until_input_or_wake(const Machine& machine) const {
  if (wake_ns_ < 0) return kUntilInput;
  if (wake_ns_ <= machine.now_ns()) return pacer_.wait_ms(pacer_.next_frame_ns());
  const int64_t left_ms = (wake_ns_ - pacer_.host_ns() + kNsPerMs - 1) / kNsPerMs;
  return static_cast<int>(std::clamp<int64_t>(left_ms, 1, INT_MAX));
}

void PacedBackend::set_zones(std::vector<HostZone> zones) {
  router_.route().set_zones(std::move(zones));
  zones_changed();
}

void PacedBackend::take(Machine& machine, const HostEvent& event) {
  router_.route().set_picture_size(watch_.shown_width(), watch_.shown_height());
  router_.take(machine, event);
}

void PacedBackend::follow_pointer(Machine& machine) {
  router_.return_focus(machine);
  const HostZone* under = router_.zone_under_pointer(machine);
  ZoneRoute& route = router_.route();
  route.set_picture_size(watch_.shown_width(), watch_.shown_height());
  const ZoneEnds ends{route.goes_round(ZoneKey::kNext, under),
                      route.goes_round(ZoneKey::kPrevious, under)};
  if (ends != ends_) {
    ends_ = ends;
    show_ends(ends_);
  }
  const std::string_view label = under != nullptr ? std::string_view(under->label) : "";
  if (label == label_) return;
  label_ = label;
  show_label(label_);
}

void PacedBackend::present_now(Machine& machine) {
  const FrameWatch::Change change = watch_.look(machine.card(), machine.dac());
  present(change);
  shown_unchanged_ = !change.picture;
  shown_since_wait_ = true;
}

void PacedBackend::show(Machine& machine) {
  present_now(machine);
  pacer_.frame_shown(machine);
}

}  // namespace platform
