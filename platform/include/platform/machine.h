// SPDX-License-Identifier: Zlib
// The emulated PC: a VESA card with its display memory and 64 KB window, the VGA DAC and the
// input status register, a mouse driver, a clock, and counters and a trace of what the program
// asked of them. The calls of <platform/dos.h> land on the current machine.
//
// Software interrupts go through a table from interrupt number to service (video_bios.h,
// mouse_service.h), each installed with one line in the machine's constructor; I/O ports go
// through the port table (port_table.h), which each device fills with its own ports.
//
// Machine time is virtual: every platform call costs a fixed number of nanoseconds of it, so a
// run is the same on any host. A back end decides how that time relates to the host's (the
// headless one not at all, the window one paces it to real time).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/backend.h"
#include "platform/display_timing.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/interrupt_service.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/port_table.h"
#include "platform/vesa_card.h"
#include "platform/vga_dac.h"

namespace platform {

// Machine time and the times of scripts and pacing, in the units they are written in.
inline constexpr int64_t kNsPerMs = 1'000'000;

struct MachineConfig {
  uint16_t granularity_kb = 64;         // window granularity that VBE 4F01h reports
  std::vector<uint16_t> refused_modes;  // VESA modes that VBE 4F02h refuses (AX = 014Fh)
  bool mouse_driver = true;             // false: no driver answers interrupt 33h
  uint32_t display_memory_bytes = 2u << 20;
};

// What the program asked of the machine, for tests ("exactly one bank switch"). Each service
// counts its own functions besides (VideoBios::Counters, MouseService::Counters).
struct Counters {
  std::array<uint64_t, 256> interrupt_calls{};  // by interrupt number, of those with a service
  // By port, of the port table's range (ports past it are not counted).
  std::array<uint64_t, PortTable::kPorts> port_read_counts{};
  std::array<uint64_t, PortTable::kPorts> port_write_counts{};

  uint64_t calls(uint8_t intno) const { return interrupt_calls[intno]; }
  uint64_t port_reads(uint16_t port) const { return port_read_counts.at(port); }
  uint64_t port_writes(uint16_t port) const { return port_write_counts.at(port); }
};

struct TraceEvent {
  enum class Kind : uint8_t { Interrupt, PortIn, PortOut };
  Kind kind;
  // Interrupt: AX, BX, CX, DX as passed in. PortIn/PortOut: a = port, b = value.
  uint16_t a, b, c, d;
  int64_t at_ns;
  uint16_t es = 0;           // Interrupt: ES as passed in (through intr())
  uint8_t intno = 0;         // Interrupt: its number
  const char* service = "";  // Interrupt: the service's name (InterruptService::name)
};
std::string to_string(const TraceEvent& event);

// One picture of the display: palette indices of the visible mode and the DAC's 6-bit levels.
struct Frame {
  int width = 0;  // 0 in text mode: nothing to show
  int height = 0;
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> dac{};
};

// Thrown by the test exit hook (see catch_exits) in place of ending the process.
struct ExitRequest {
  int status;
};

class Machine {
 public:
  Machine(MachineConfig config, std::unique_ptr<Backend> backend);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // What the calls of dos.h land on. An interrupt with no service changes nothing.
  void interrupt(uint8_t intno, InterruptCall& call);
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);
  // Makes the writes in order, as a run of OUT instructions does, and reads `port` `count` times
  // into `data`, as REP INSB does: each access counted, traced and charged as by out() and
  // in(), with the back end run between any two when it falls due.
  void out_each(const PortWrite* writes, size_t count);
  void in_string(uint16_t port, uint8_t* data, size_t count);
  uint8_t* window() { return card_.window(); }
  [[noreturn]] void exit(int status);

  // The default hook ends the process; tests and fuzzers install one that throws.
  void set_exit_hook(std::function<void(int)> hook) { exit_hook_ = std::move(hook); }
  void catch_exits();  // hook that throws ExitRequest

  // Makes `service` answer interrupt `intno` (in place of any before it).
  void install(uint8_t intno, std::unique_ptr<InterruptService> service);
  // The service of `intno`; std::bad_cast unless there is one and it is an S.
  template <typename S>
  S& service(uint8_t intno) {
    InterruptService* installed = services_[intno].get();
    if (installed == nullptr) throw std::bad_cast();
    return dynamic_cast<S&>(*installed);
  }

  // Where a device attaches the I/O ports it answers (as the DAC and the display timing do).
  PortTable& ports() { return ports_; }
  VesaCard& card() { return card_; }
  VgaDac& dac() { return dac_; }
  MouseDriver& mouse() { return mouse_; }
  Keyboard& keyboard() { return keyboard_; }
  Backend& backend() { return *backend_; }
  const MachineConfig& config() const { return config_; }

  // Mouse polls with the same answer in a row before the back end may let the host rest. A
  // program redrawing its cursor asks again right after the answer that moved it (x, then y, of
  // the new place): resting there would leave the cursor off the screen for a frame.
  static constexpr int kSettledPolls = 4;
  // How long after a changed mouse answer a due frame may wait for the program to finish
  // redrawing what the mouse moved.
  static constexpr int64_t kRedrawGraceNs = 2 * kNsPerMs;

  // Whether the program is still answering a changed mouse: from the answer until it has polled
  // kSettledPolls unchanged answers, or kRedrawGraceNs has passed. A frame taken then could show
  // its cursor taken away and not yet drawn back.
  bool answering_mouse() const {
    return same_polls_ < kSettledPolls && now_ns_ - poll_changed_ns_ < kRedrawGraceNs;
  }
  // Moves on with every platform call except a mouse poll that got the previous answer again:
  // while it stands still, the program can have changed nothing but by host input.
  uint64_t activity() const { return calls_ - repeated_polls_; }

  int64_t now_ns() const { return now_ns_; }
  // Moves machine time on (never back); back ends call this to skip idle time.
  void advance_to(int64_t ns);
  // The program waits until machine time `ns` (a BIOS wait): the back end rests meanwhile and
  // takes the input that comes.
  void rest_until(int64_t ns) { backend_->rest_until(*this, ns); }

  Counters& counters() { return counters_; }
  // The trace records every call while it is on.
  void set_tracing(bool on) { tracing_ = on; }
  std::vector<TraceEvent>& trace() { return trace_; }

  Frame frame();

 private:
  // What an I/O port access costs in machine time, roughly as on a 486 with an ISA card.
  static constexpr int64_t kPortNs = 1'000;

  // Charges `cost_ns` and lets the back end run when it is due or a stop signal waits.
  void spend(int64_t cost_ns) {
    ++calls_;
    now_ns_ += cost_ns;
    if (now_ns_ >= backend_->next_tick_ns() || stop_signal() != 0) [[unlikely]] {
      tick_backend();
    }
  }
  void record(TraceEvent::Kind kind, uint16_t port, uint8_t value) {
    if (tracing_) [[unlikely]] {
      append_trace({kind, port, value, 0, 0, now_ns_});
    }
  }
  // The rare halves of the two above, out of line so that an access stays a few instructions.
  void tick_backend();
  void append_trace(const TraceEvent& event);

  // What an access does to the counters.
  void count_reads(uint16_t port, uint64_t n);
  void count_writes(uint16_t port, uint64_t n);
  // Counts the writes of a run: those to the port written first and to the one after it (the
  // index and data ports of a palette write) in registers, any others one by one. Returns which
  // of those two were written (bit 0 the first, bit 1 the next), or 0 when others were too.
  uint8_t count_write_run(const PortWrite* writes, size_t count);
  // How many of the next `count` accesses neither the trace nor the back end needs to see one
  // at a time: none while tracing or a stop signal waits, else those before the back end is due.
  size_t quiet_accesses(size_t count) const;
  // Makes accesses 0 .. count-1 in order: a run of quiet ones from `first` up to `end` by
  // `quiet(first, end)`, charged together (the accesses of a fade then cost what the DAC
  // needs), and each of the others by `single(k)`.
  template <typename Quiet, typename Single>
  void run_accesses(size_t count, Quiet quiet, Single single);
  // Takes what a call told of a waiting program; true when the back end may let the host rest.
  bool note_poll(Poll poll);

  MachineConfig config_;
  VesaCard card_;
  VgaDac dac_;
  DisplayTiming timing_;
  PortTable ports_;
  MouseDriver mouse_;
  Keyboard keyboard_;
  std::array<std::unique_ptr<InterruptService>, 256> services_;
  std::unique_ptr<Backend> backend_;
  std::function<void(int)> exit_hook_;
  int64_t now_ns_ = 0;
  Counters counters_;
  bool tracing_ = false;
  std::vector<TraceEvent> trace_;
  int same_polls_ = 0;  // unchanged answers since the last change
  int64_t poll_changed_ns_ = -kRedrawGraceNs;
  uint64_t calls_ = 0;
  uint64_t repeated_polls_ = 0;
};

// Makes `m` the current machine (the previous one is destroyed), gives it the window at A000h
// and returns it.
Machine& install_machine(std::unique_ptr<Machine> m);
// A fresh headless machine with `config`, made current: what every test starts from.
Machine& reset_headless_machine(MachineConfig config = {});

namespace detail {
// The current machine, owned by install_machine. A plain pointer: every port access reads it.
inline Machine* current_machine = nullptr;
Machine& first_machine();  // a headless one, made current
}  // namespace detail

// The machine the calls of dos.h land on; a headless one is made on first use.
inline Machine& machine() {
  Machine* current = detail::current_machine;
  if (current == nullptr) [[unlikely]] {
    return detail::first_machine();
  }
  return *current;
}

// The port accesses are inline: a fade makes tens of thousands, and each must cost little
// more than the DAC's own work.
inline void Machine::count_reads(uint16_t port, uint64_t n) {
  if (port < PortTable::kPorts) counters_.port_read_counts[port] += n;
}

inline void Machine::count_writes(uint16_t port, uint64_t n) {
  if (port < PortTable::kPorts) counters_.port_write_counts[port] += n;
}

inline uint8_t Machine::in(uint16_t port) {
  const uint8_t value = ports_.read(port, now_ns_);
  count_reads(port, 1);
  record(TraceEvent::Kind::PortIn, port, value);
  spend(kPortNs);
  return value;
}

inline void Machine::out(uint16_t port, uint8_t value) {
  ports_.write(port, value);
  count_writes(port, 1);
  record(TraceEvent::Kind::PortOut, port, value);
  spend(kPortNs);
}

inline size_t Machine::quiet_accesses(size_t count) const {
  if (tracing_ || stop_signal() != 0) return 0;
  // Access k from now ends at now + k * kPortNs; the back end is due once that reaches its time.
  const int64_t left = backend_->next_tick_ns() - now_ns_;
  if (left <= kPortNs) return 0;
  return std::min(count, static_cast<size_t>((left - 1) / kPortNs));
}

template <typename Quiet, typename Single>
void Machine::run_accesses(size_t count, Quiet quiet, Single single) {
  size_t k = 0;
  while (k < count) {
    const size_t end = k + quiet_accesses(count - k);
    quiet(k, end);
    now_ns_ += static_cast<int64_t>(end - k) * kPortNs;
    calls_ += end - k;
    k = end;
    if (k < count) single(k++);
  }
}

// The compare-and-add of each write is independent of the others, so a palette's thousand
// writes are counted in a cycle or two each.
inline uint8_t Machine::count_write_run(const PortWrite* writes, size_t count) {
  const uint16_t first = writes[0].port;
  const uint16_t next = static_cast<uint16_t>(first + 1);
  uint64_t at_first = 0, at_next = 0;
  for (size_t k = 0; k < count; ++k) {
    at_first += writes[k].port == first;
    at_next += writes[k].port == next;
  }
  count_writes(first, at_first);
  count_writes(next, at_next);
  if (at_first + at_next == count) return at_next != 0 ? 0b11 : 0b01;
  for (size_t k = 0; k < count; ++k) {
    if (writes[k].port != first && writes[k].port != next) count_writes(writes[k].port, 1);
  }
  return 0;
}

// A quiet run goes to its device whole when one device owns every port it writes (a palette
// write is such a run, for the DAC); else in pieces, each the writes in a row one device takes.
inline void Machine::out_each(const PortWrite* writes, size_t count) {
  const auto quiet = [&](size_t first, size_t end) {
    if (first == end) return;
    const uint8_t written = count_write_run(writes + first, end - first);
    if (written != 0 && ports_.one_owner(writes[first].port, written)) {
      ports_.write_run(writes + first, end - first);
      return;
    }
    for (size_t k = first; k < end;) {
      const size_t piece_end = ports_.same_owner_end(writes, k, end);
      ports_.write_run(writes + k, piece_end - k);
      k = piece_end;
    }
  };
  run_accesses(count, quiet, [&](size_t k) { out(writes[k].port, writes[k].value); });
}

inline void Machine::in_string(uint16_t port, uint8_t* data, size_t count) {
  const auto quiet = [&](size_t first, size_t end) {
    ports_.read_run(port, data + first, end - first, now_ns_, kPortNs);
    count_reads(port, end - first);
  };
  run_accesses(count, quiet, [&](size_t k) { data[k] = in(port); });
}

}  // namespace platform
