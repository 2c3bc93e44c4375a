// SPDX-License-Identifier: Zlib
// The machine: routes the calls of dos.h to its parts, charges them machine time, counts and
// traces them, and lets the back end run when it is due.
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>

#include "platform/clock_service.h"
#include "platform/headless.h"
#include "platform/keyboard_service.h"
#include "platform/mouse_service.h"
#include "platform/video_bios.h"

namespace platform {

namespace {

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
    case TraceEvent::Kind::Interrupt:
      std::snprintf(text, sizeof text, "int %.8s ax=%04X bx=%04X cx=%04X dx=%04X", event.service,
                    event.a, event.b, event.c, event.d);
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
  dac_.attach(ports_);
  timing_.attach(ports_);
  install(0x10, std::make_unique<VideoBios>());
  install(0x33, std::make_unique<MouseService>());
  install(0x16, std::make_unique<KeyboardService>());
  install(0x1A, std::make_unique<TimeOfDayService>());
  install(0x15, std::make_unique<WaitService>());
}

void Machine::install(uint8_t intno, std::unique_ptr<InterruptService> service) {
  services_[intno] = std::move(service);
}

void Machine::catch_exits() {
  exit_hook_ = [](int status) { throw ExitRequest{status}; };
}

void Machine::exit(int status) {
  std::fflush(stdout);
  exit_hook_(status);
  std::exit(status);  // a hook that returns still ends the program
}

// Ticked when its work falls due on the way, and once at the end when it wants every call.
void Backend::rest_until(Machine& machine, int64_t ns) {
  while (machine.now_ns() < ns) {
    const int64_t next = next_tick_ns();
    machine.advance_to(next > machine.now_ns() ? std::min(ns, next) : ns);
    if (machine.now_ns() >= next_tick_ns()) tick(machine);
  }
}

void Machine::tick_backend() { backend_->tick(*this); }

void Machine::append_trace(const TraceEvent& event) { trace_.push_back(event); }

void Machine::advance_to(int64_t ns) {
  if (ns > now_ns_) now_ns_ = ns;
}

void Machine::interrupt(uint8_t intno, InterruptCall& call) {
  InterruptService* service = services_[intno].get();
  if (service == nullptr) return;
  const REGS& regs = call.regs;
  if (tracing_) [[unlikely]] {
    append_trace({TraceEvent::Kind::Interrupt, regs.x.ax, regs.x.bx, regs.x.cx, regs.x.dx, now_ns_,
                  call.es, intno, service->name()});
  }
  ++counters_.interrupt_calls[intno];
  const bool rest = note_poll(service->call(*this, call));
  spend(service->cost_ns());
  if (rest) backend_->idle(*this);
}

// A program waiting for input polls in a loop; once every answer has stayed what the same
// query answered last for a few polls in a row, the back end may let the host rest instead of
// spinning.
bool Machine::note_poll(Poll poll) {
  switch (poll) {
    case Poll::kNone:
      return false;
    case Poll::kChanged:
      same_polls_ = 0;
      poll_changed_ns_ = now_ns_;
      return false;
    case Poll::kSame:
    case Poll::kSameUntilLater:
      ++repeated_polls_;
      if (same_polls_ < kSettledPolls) ++same_polls_;
      return same_polls_ == kSettledPolls && poll == Poll::kSame;
  }
  return false;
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
