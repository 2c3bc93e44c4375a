// SPDX-License-Identifier: Zlib
#include "platform/host/host_input.h"

#include "platform/machine.h"

namespace platform {

namespace {

// The picture pixel the program puts its cursor on.
int pointer_pixel(int16_t units) { return units / kUnitsPerPixel; }

}  // namespace

ZoneKey zone_key(const KeyPress& press) {
  switch (press.key) {
    case HostKey::kTab:
      return press.shift ? ZoneKey::kPrevious : ZoneKey::kNext;
    case HostKey::kRight:
    case HostKey::kDown:
      return ZoneKey::kNext;
    case HostKey::kLeft:
    case HostKey::kUp:
      return ZoneKey::kPrevious;
    case HostKey::kEnter:
    case HostKey::kSpace:
      return ZoneKey::kPress;
    case HostKey::kEscape:
      return ZoneKey::kBack;
    case HostKey::kOther:
      break;  // the policy sends it nowhere
  }
  return ZoneKey::kPress;
}

KeyGoes HostPolicy::key_goes(const KeyPress& press) const {
  return press.shortcut || press.key == HostKey::kOther ? KeyGoes::kNowhere : KeyGoes::kZones;
}

void InputSink::key_to(Machine& machine, const KeyPress& press) {
  machine.keyboard().push(press.pc);
}

// Shift and a shortcut modifier with Escape: the host tells Ctrl apart from Alt by the
// shortcut flag alone, so Alt+Shift+Escape does as well.
bool KioskPolicy::ends_program(const KeyPress& press) const {
  return press.key == HostKey::kEscape && press.shift && press.shortcut && !press.repeat;
}

void InputRouter::take(Machine& machine, const HostEvent& event) {
  switch (event.kind) {
    case HostEvent::Kind::kPointer:
      sink_.pointer_to(machine, event.x, event.y);
      break;
    case HostEvent::Kind::kButtons:
      if ((event.buttons & ~machine.mouse().buttons() & 1) != 0) {
        route_.clicked(pointer_pixel(machine.mouse().x()), pointer_pixel(machine.mouse().y()),
                       false);
      }
      sink_.buttons_to(machine, event.buttons);
      break;
    case HostEvent::Kind::kKey:
      if (policy_->ends_program(event.key)) {
        sink_.close(machine);
        break;
      }
      take_key(machine, event.key);
      break;
    case HostEvent::Kind::kClose:
      if (policy_->close_ends()) sink_.close(machine);
      break;
    case HostEvent::Kind::kFinger:
      take_finger(machine, event);
      break;
  }
}

// A tap is a click where the finger landed: pressed and released at once, the driver keeping
// the press down until the program has seen it.
void InputRouter::take_finger(Machine& machine, const HostEvent& event) {
  using Finger = HostEvent::Finger;
  const int64_t id = event.finger_id;
  const TouchAction action = event.finger == Finger::kDown   ? touch_.down(id, event.x, event.y)
                             : event.finger == Finger::kMove ? touch_.moved(id, event.x, event.y)
                             : event.finger == Finger::kUp   ? touch_.up(id, event.x, event.y)
                                                             : touch_.cancel(id);
  if (action.kind == TouchAction::Kind::kNone) return;
  take(machine, HostEvent::pointer(action.x, action.y));
  if (action.kind != TouchAction::Kind::kTap) return;
  const uint8_t held = machine.mouse().buttons();
  take(machine, HostEvent::buttons_held(static_cast<uint8_t>(held | 1)));
  take(machine, HostEvent::buttons_held(static_cast<uint8_t>(held & ~1)));
}

void InputRouter::take_key(Machine& machine, const KeyPress& press) {
  const KeyGoes goes = machine.keyboard().read_by_program() ? policy_->key_goes_when_read(press)
                                                            : policy_->key_goes(press);
  if (goes == KeyGoes::kZones) walk_zones(machine, press);
  if (goes == KeyGoes::kProgram && press.pc != 0) sink_.key_to(machine, press);
}

const HostZone* InputRouter::zone_under_pointer(Machine& machine) const {
  const MouseDriver& mouse = machine.mouse();
  return route_.zone_at(pointer_pixel(mouse.x()), pointer_pixel(mouse.y()));
}

void InputRouter::return_focus(Machine& machine) {
  const std::optional<ZonePoint> to = route_.take_return();
  if (!to) return;
  sink_.pointer_to(machine, to->x, to->y);
  sink_.key_moved_pointer(to->x, to->y);
}

// The key's move and click go the way of the user's own pointer.
void InputRouter::walk_zones(Machine& machine, const KeyPress& press) {
  const MouseDriver& mouse = machine.mouse();
  const ZoneStep step = route_.step(zone_key(press), press.repeat, pointer_pixel(mouse.x()),
                                    pointer_pixel(mouse.y()));
  if (step.move) {
    sink_.pointer_to(machine, step.x, step.y);
    sink_.key_moved_pointer(step.x, step.y);
  }
  if (step.click) {
    route_.clicked(pointer_pixel(mouse.x()), pointer_pixel(mouse.y()), true);
    // The driver keeps a press released at once down until the program has seen it.
    const uint8_t held = mouse.buttons();
    sink_.buttons_to(machine, static_cast<uint8_t>(held | 1));
    sink_.buttons_to(machine, static_cast<uint8_t>(held & ~1));
  }
}

}  // namespace platform
