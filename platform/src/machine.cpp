// SPDX-License-Identifier: Zlib
// The machine: routes the calls of dos.h to its parts, charges them machine time, counts and
// traces them, and lets the back end run when it is due.
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>

#include "platform/default_palette.h"
#include "platform/headless.h"

namespace platform {

namespace {

// What a call costs in machine time, roughly as on a 486 with an ISA card: a BIOS video call a
// few microseconds, a mouse driver call some tens (a port access is in machine.h).
constexpr int64_t kInt10Ns = 5'000;
constexpr int64_t kInt33Ns = 20'000;

std::unique_ptr<Machine>& current() {
  static std::unique_ptr<Machine> machine;
  return machine;
}

// The old machine lets go of the shared window before the next one is made or takes it.
void drop_current() {
  detail::current_machine = nullptr;
  current().reset();
}

}  // namespace

std::string to_string(const TraceEvent& event) {
  char text[64];
  switch (event.kind) {
    case TraceEvent::Kind::Int10:
    case TraceEvent::Kind::Int33:
      std::snprintf(text, sizeof text, "int %s ax=%04X bx=%04X cx=%04X dx=%04X",
                    event.kind == TraceEvent::Kind::Int10 ? "10h" : "33h", event.a, event.b,
                    event.c, event.d);
      break;
    case TraceEvent::Kind::PortIn:
      std::snprintf(text, sizeof text, "in %03Xh = %02X", event.a, event.b);
      break;
    case TraceEvent::Kind::PortOut:
      std::snprintf(text, sizeof text, "out %03Xh, %02X", event.a, event.b);
      break;
  }
  return text;
}

Machine::Machine(MachineConfig config, std::unique_ptr<Backend> backend)
    : config_(std::move(config)),
      card_(config_.display_memory_bytes, config_.granularity_kb),
      mouse_(config_.mouse_driver),
      backend_(std::move(backend)),
      exit_hook_([](int status) { std::exit(status); }) {
  for (uint16_t mode : config_.refused_modes) card_.refuse_mode(mode);
}

void Machine::catch_exits() {
  exit_hook_ = [](int status) { throw ExitRequest{status}; };
}

void Machine::exit(int status) {
  std::fflush(stdout);
  exit_hook_(status);
  std::exit(status);  // a hook that returns still ends the program
}

void Machine::tick_backend() { backend_->tick(*this); }

void Machine::append_trace(const TraceEvent& event) { trace_.push_back(event); }

void Machine::advance_to(int64_t ns) {
  if (ns > now_ns_) now_ns_ = ns;
}

void Machine::count_int10(const REGS& regs) {
  ++counters_.int10_calls;
  if (regs.h.ah != 0x4F) return;
  ++counters_.vbe_calls[regs.h.al];
  if (regs.h.al == 0x05 && regs.x.bx == 0x0000) ++counters_.bank_switches;
}

void Machine::int10(REGS& regs, void* es_di) {
  record(TraceEvent::Kind::Int10, regs.x.ax, regs.x.bx, regs.x.cx, regs.x.dx);
  count_int10(regs);
  if (card_.service(regs, es_di)) dac_.load(kDefaultPalette);
  spend(kInt10Ns);
}

void Machine::int33(REGS& regs, uint16_t es) {
  record(TraceEvent::Kind::Int33, regs.x.ax, regs.x.bx, regs.x.cx, regs.x.dx, es);
  ++counters_.int33_calls;
  if (regs.x.ax < counters_.mouse_calls.size()) ++counters_.mouse_calls[regs.x.ax];
  const uint16_t service = regs.x.ax;
  const uint16_t asked = regs.x.bx;  // the button of services 5 and 6
  if (mouse_.installed()) mouse_.service(regs, now_ns_);
  const int query = mouse_query(service, asked);
  const bool rest = query >= 0 && note_mouse_poll(query, regs);
  spend(kInt33Ns);
  if (rest) backend_->idle(*this);
}

// The queries a program waiting for the mouse polls: the position and buttons (service 3), and
// the presses and releases of a button (5 and 6, one query per button asked for); -1 for the
// other services.
int Machine::mouse_query(uint16_t service, uint16_t button) {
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

// A program waiting for the mouse polls in a loop; once every answer has stayed what the same
// query answered last for a few polls in a row, the back end may let the host rest instead of
// spinning. Not while a quick click is still reported down: the program must see it in every
// query of its pass, and the click ends with machine time, not with a host event.
bool Machine::note_mouse_poll(int query, const REGS& answer) {
  const MouseAnswer now{answer.x.ax, answer.x.bx, answer.x.cx, answer.x.dx};
  if (now != last_answers_[static_cast<size_t>(query)]) {
    last_answers_[static_cast<size_t>(query)] = now;
    same_polls_ = 0;
    mouse_changed_ns_ = now_ns_;
    return false;
  }
  ++repeated_polls_;
  if (same_polls_ < kSettledPolls) ++same_polls_;
  return same_polls_ == kSettledPolls && !mouse_.release_pending();
}

Frame Machine::frame() {
  Frame frame;
  frame.width = card_.width();
  frame.height = card_.height();
  const std::vector<uint8_t>& memory = card_.memory();
  const size_t size = static_cast<size_t>(frame.width) * frame.height;
  frame.pixels.assign(memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(size));
  frame.dac = dac_.levels();
  return frame;
}

Machine& install_machine(std::unique_ptr<Machine> m) {
  drop_current();
  current() = std::move(m);
  current()->card().attach_display_window();
  detail::current_machine = current().get();
  return *current();
}

Machine& detail::first_machine() { return reset_headless_machine(); }

Machine& reset_headless_machine(MachineConfig config) {
  drop_current();
  return install_machine(
      std::make_unique<Machine>(std::move(config), std::make_unique<HeadlessBackend>()));
}

}  // namespace platform
