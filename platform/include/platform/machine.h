// The emulated PC: a VESA card with its display memory and 64 KB window, the VGA DAC and the
// input status register, a mouse driver, a clock, and counters and a trace of what the program
// asked of them. The calls of <platform/dos.h> land on the current machine.
//
// Machine time is virtual: every platform call costs a fixed number of nanoseconds of it, so a
// run is the same on any host. A back end decides how that time relates to the host's (the
// headless one not at all, the window one paces it to real time).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/display_timing.h"
#include "platform/dos.h"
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

// What the program asked of the machine, for tests ("exactly one bank switch").
struct Counters {
  uint64_t int10_calls = 0;
  uint64_t int33_calls = 0;
  uint64_t bank_switches = 0;               // VBE 4F05h calls that set window A
  std::array<uint64_t, 256> vbe_calls{};    // by AL, for AH = 4Fh
  std::array<uint64_t, 256> mouse_calls{};  // by service number (AX below 100h)
  // The ports of the port table, by port - PortTable::kFirst.
  std::array<uint64_t, PortTable::kCount> vga_port_reads{};
  std::array<uint64_t, PortTable::kCount> vga_port_writes{};

  uint64_t port_reads(uint16_t port) const { return vga_port_reads.at(port - PortTable::kFirst); }
  uint64_t port_writes(uint16_t port) const { return vga_port_writes.at(port - PortTable::kFirst); }
};

struct TraceEvent {
  enum class Kind : uint8_t { Int10, Int33, PortIn, PortOut };
  Kind kind;
  // Int10/Int33: AX, BX, CX, DX as passed in. PortIn/PortOut: a = port, b = value.
  uint16_t a, b, c, d;
  int64_t at_ns;
  uint16_t es = 0;  // Int33 through intr(): ES as passed in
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

  // What the calls of dos.h land on.
  void int10(REGS& regs, void* es_di);
  void int33(REGS& regs, uint16_t es = 0);
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);
  uint8_t* window() { return card_.window(); }
  [[noreturn]] void exit(int status);

  // The default hook ends the process; tests and fuzzers install one that throws.
  void set_exit_hook(std::function<void(int)> hook) { exit_hook_ = std::move(hook); }
  void catch_exits();  // hook that throws ExitRequest

  VesaCard& card() { return card_; }
  VgaDac& dac() { return dac_; }
  MouseDriver& mouse() { return mouse_; }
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
    return same_polls_ < kSettledPolls && now_ns_ - mouse_changed_ns_ < kRedrawGraceNs;
  }
  // Moves on with every platform call except a mouse poll that got the previous answer again:
  // while it stands still, the program can have changed nothing but by host input.
  uint64_t activity() const { return calls_ - repeated_polls_; }

  int64_t now_ns() const { return now_ns_; }
  // Moves machine time on (never back); back ends call this to skip idle time.
  void advance_to(int64_t ns);

  Counters& counters() { return counters_; }
  // The trace records every call while it is on.
  void set_tracing(bool on) { tracing_ = on; }
  std::vector<TraceEvent>& trace() { return trace_; }

  Frame frame();

 private:
  void spend(int64_t cost_ns);
  void record(TraceEvent::Kind kind, uint16_t a, uint16_t b, uint16_t c, uint16_t d,
              uint16_t es = 0);
  void count_int10(const REGS& regs);
  // Takes a service 3 answer; true when the back end may let the host rest.
  bool note_mouse_poll(const REGS& answer);

  MachineConfig config_;
  PortTable ports_;
  VesaCard card_;
  VgaDac dac_;
  DisplayTiming timing_;
  MouseDriver mouse_;
  std::unique_ptr<Backend> backend_;
  std::function<void(int)> exit_hook_;
  int64_t now_ns_ = 0;
  Counters counters_;
  bool tracing_ = false;
  std::vector<TraceEvent> trace_;
  std::array<uint16_t, 3> last_poll_{0xFFFF, 0xFFFF, 0xFFFF};
  int same_polls_ = 0;  // unchanged answers since the last change
  int64_t mouse_changed_ns_ = -kRedrawGraceNs;
  uint64_t calls_ = 0;
  uint64_t repeated_polls_ = 0;
};

// The machine the calls of dos.h land on; a headless one is made on first use.
Machine& machine();
// Makes `m` the current machine (the previous one is destroyed), gives it the window at A000h
// and returns it.
Machine& install_machine(std::unique_ptr<Machine> m);
// A fresh headless machine with `config`, made current: what every test starts from.
Machine& reset_headless_machine(MachineConfig config = {});

}  // namespace platform
