#include "platform/paced_backend.h"

#include "platform/headless.h"
#include "platform/machine.h"

namespace platform {

void PacedBackend::tick(Machine& machine) {
  if (!pacer_.check_due(machine)) return;
  // Here rather than after every call: the host clock is looked at every millisecond.
  end_if_stopped(machine);
  start(machine);
  pace(machine);
  if (pacer_.frame_due(machine)) {
    take_input(machine);
    show(machine);
  }
  pacer_.plan_next_check(machine);
}

void PacedBackend::present_now(Machine& machine) {
  present(watch_.look(machine.card(), machine.dac()));
}

void PacedBackend::show(Machine& machine) {
  present_now(machine);
  pacer_.frame_shown(machine);
}

}  // namespace platform
