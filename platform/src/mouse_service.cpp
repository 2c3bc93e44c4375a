// SPDX-License-Identifier: Zlib
#include "platform/mouse_service.h"

#include "platform/machine.h"

namespace platform {

namespace {
// What a call costs in machine time, roughly as a driver on a 486 took: some tens of us.
constexpr int64_t kMouseNs = 20'000;
}  // namespace

MouseService::MouseService() : InterruptService("33h", kMouseNs) {
  last_answers_.fill({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
}

// The queries a program waiting for the mouse polls: the position and buttons (service 3), and
// the presses and releases of a button (5 and 6, one query per button asked for); -1 for the
// other services.
int MouseService::query(uint16_t service, uint16_t button) {
  const int asked = button < 3 ? button : 3;
  switch (service) {
    case 3:
      return 0;
    case 5:
      return 1 + asked;
    case 6:
      return 5 + asked;
    default:
      return -1;
  }
}

// A program waiting for the mouse polls in a loop. Not resting while a quick click is still
// reported down: the program must see it in every query of its pass, and the click ends with
// machine time, not with a host event.
Poll MouseService::call(Machine& machine, InterruptCall& call) {
  REGS& regs = call.regs;
  if (regs.x.ax < counters_.calls.size()) ++counters_.calls[regs.x.ax];
  const int asked = query(regs.x.ax, regs.x.bx);  // BX: the button of services 5 and 6
  MouseDriver& driver = machine.mouse();
  if (driver.installed()) driver.service(regs, machine.now_ns());
  if (asked < 0) return Poll::kNone;
  const Answer now{regs.x.ax, regs.x.bx, regs.x.cx, regs.x.dx};
  Answer& last = last_answers_[static_cast<size_t>(asked)];
  if (now != last) {
    last = now;
    return Poll::kChanged;
  }
  return driver.release_pending() ? Poll::kSameUntilLater : Poll::kSame;
}

}  // namespace platform
