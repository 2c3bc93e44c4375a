// SPDX-License-Identifier: Zlib
// The machine: what it counts and traces, its clock, the headless back end's input queue and
// idle skipping, exits, and PNG snapshots.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/headless.h"
#include "platform/mouse_service.h"
#include "platform/png_snapshot.h"
#include "platform/video_bios.h"
#include "support/files.h"
#include "support/interrupts.h"
#include "support/machine_fixture.h"

namespace {

using kivtest::contents;
using kivtest::names_in;

using platform::REGS;
using platform::TraceEvent;

REGS call(int intno, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  return kivtest::interrupt(intno, ax, bx, cx, dx);
}

class MachineCallsTest : public kivtest::MachineTest {
 protected:
  platform::HeadlessBackend& headless() {
    return dynamic_cast<platform::HeadlessBackend&>(m->backend());
  }
  void schedule_move(int64_t at_ns, int x, int y) {
    headless().schedule({at_ns, platform::InputEvent::Kind::MoveTo, x, y, 0});
  }
  void schedule_buttons(int64_t at_ns, uint8_t buttons) {
    headless().schedule({at_ns, platform::InputEvent::Kind::Buttons, 0, 0, buttons});
  }
};

TEST_F(MachineCallsTest, CountsBiosCallsMouseCallsAndPorts) {
  call(0x10, 0x4F02, 0x101);
  call(0x10, 0x4F05, 0x0000, 0, 1);
  call(0x10, 0x4F05, 0x0000, 0, 2);
  call(0x10, 0x4F05, 0x0100);  // a read of the position is no bank switch
  call(0x10, 0x0013);
  call(0x33, 0x0003);
  call(0x33, 0x0003);
  call(0x33, 0x0000);
  platform::outportb(0x3C8, 0);
  for (int i = 0; i < 6; ++i) platform::outportb(0x3C9, 1);
  for (int i = 0; i < 4; ++i) platform::inportb(0x3DA);

  const platform::Counters& counters = m->counters();
  const platform::VideoBios::Counters& bios = m->service<platform::VideoBios>(0x10).counters();
  const platform::MouseService::Counters& mouse =
      m->service<platform::MouseService>(0x33).counters();
  EXPECT_EQ(counters.calls(0x10), 5u);
  EXPECT_EQ(bios.vbe_calls[0x02], 1u);
  EXPECT_EQ(bios.vbe_calls[0x05], 3u);
  EXPECT_EQ(bios.bank_switches, 2u);
  EXPECT_EQ(counters.calls(0x33), 3u);
  EXPECT_EQ(mouse.calls[0x03], 2u);
  EXPECT_EQ(mouse.calls[0x00], 1u);
  EXPECT_EQ(counters.port_writes(0x3C8), 1u);
  EXPECT_EQ(counters.port_writes(0x3C9), 6u);
  EXPECT_EQ(counters.port_reads(0x3DA), 4u);
  EXPECT_EQ(counters.port_reads(0x3C9), 0u);
}

TEST_F(MachineCallsTest, TraceRecordsCallsInOrderWithTheirRegisters) {
  call(0x10, 0x4F05, 0x0000, 0, 3);  // before tracing: not recorded
  m->set_tracing(true);
  call(0x10, 0x4F05, 0x0000, 0x1111, 2);
  call(0x33, 0x0007, 0x2222, 10, 500);
  platform::outportb(0x3C8, 0x07);
  const uint8_t status = platform::inportb(0x3DA);
  m->set_tracing(false);
  call(0x33, 0x0003);

  const std::vector<TraceEvent>& trace = m->trace();
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[0].kind, TraceEvent::Kind::Interrupt);
  EXPECT_EQ(to_string(trace[0]), "int 10h ax=4F05 bx=0000 cx=1111 dx=0002");
  EXPECT_EQ(trace[1].kind, TraceEvent::Kind::Interrupt);
  EXPECT_EQ(to_string(trace[1]), "int 33h ax=0007 bx=2222 cx=000A dx=01F4");
  EXPECT_EQ(trace[2].kind, TraceEvent::Kind::PortOut);
  EXPECT_EQ(to_string(trace[2]), "out 3C8h, 07");
  EXPECT_EQ(trace[3].kind, TraceEvent::Kind::PortIn);
  EXPECT_EQ(trace[3].a, 0x3DA);
  EXPECT_EQ(trace[3].b, status);
  for (size_t i = 1; i < trace.size(); ++i) EXPECT_GT(trace[i].at_ns, trace[i - 1].at_ns);
}

// Machine time is virtual: a call of a kind always costs the same, on any host.
TEST_F(MachineCallsTest, EveryCallCostsAFixedTime) {
  auto cost = [&](auto&& f) {
    const int64_t before = m->now_ns();
    f();
    return m->now_ns() - before;
  };
  const int64_t port = cost([] { platform::inportb(0x3DA); });
  const int64_t bios = cost([] { call(0x10, 0x4F05, 0x0100); });
  const int64_t mouse = cost([] { call(0x33, 0x0B); });
  EXPECT_GT(port, 0);
  EXPECT_GT(bios, 0);
  EXPECT_GT(mouse, 0);
  EXPECT_EQ(cost([] {
              for (int i = 0; i < 100; ++i) platform::outportb(0x3C9, 0);
            }),
            100 * port);
  EXPECT_EQ(cost([] { call(0x10, 0x4F02, 0x101); }), bios);
  EXPECT_EQ(cost([] { call(0x33, 0x21); }), mouse);
}

TEST_F(MachineCallsTest, AdvanceToNeverGoesBack) {
  m->advance_to(5'000'000);
  EXPECT_EQ(m->now_ns(), 5'000'000);
  m->advance_to(1'000);
  EXPECT_EQ(m->now_ns(), 5'000'000);
}

// An event is delivered by the first call that ends at or after its time.
TEST_F(MachineCallsTest, InputEventsArriveAtTheirMachineTime) {
  constexpr int64_t kAt = 1'000'000;
  schedule_move(kAt, 100, 50);
  schedule_buttons(kAt + 500'000, 0x02);
  int64_t moved_at = -1;
  int64_t pressed_at = -1;
  while (m->now_ns() < kAt + 1'000'000) {
    platform::inportb(0x3C6);  // any call moves time on
    if (moved_at < 0 && m->mouse().x() == 100) moved_at = m->now_ns();
    if (pressed_at < 0 && m->mouse().buttons() == 0x02) pressed_at = m->now_ns();
  }
  const int64_t port = [&] {
    const int64_t before = m->now_ns();
    platform::inportb(0x3C6);
    return m->now_ns() - before;
  }();
  EXPECT_GE(moved_at, kAt);
  EXPECT_LT(moved_at, kAt + port);
  EXPECT_EQ(m->mouse().y(), 50);
  EXPECT_GE(pressed_at, kAt + 500'000);
  EXPECT_LT(pressed_at, kAt + 500'000 + port);
  EXPECT_FALSE(headless().input_pending());
}

TEST_F(MachineCallsTest, EventsOutOfOrderComeAtTheTimeOfTheLastOne) {
  schedule_move(2'000'000, 10, 10);
  schedule_move(1'000'000, 20, 20);
  EXPECT_EQ(headless().last_event_ns(), 2'000'000);
  m->advance_to(1'500'000);
  platform::inportb(0x3C6);
  EXPECT_EQ(m->mouse().x(), 320);  // nothing yet
  m->advance_to(2'000'000);
  platform::inportb(0x3C6);
  EXPECT_EQ(m->mouse().x(), 20);
}

// What the port traffic left behind: everything a test or a back end can see of it.
struct PortState {
  std::vector<uint64_t> reads, writes;
  std::array<uint8_t, 768> levels;
  uint64_t version;
  int64_t now_ns;
  std::vector<std::string> trace;
  std::vector<int64_t> trace_ns;

  static PortState of(platform::Machine& machine) {
    const platform::Counters& c = machine.counters();
    // The VGA's ports, 3C0h-3DFh, by port - 3C0h.
    const auto vga = [](const auto& counts) {
      return std::vector<uint64_t>(counts.begin() + 0x3C0, counts.begin() + 0x3E0);
    };
    PortState state{vga(c.port_read_counts),
                    vga(c.port_write_counts),
                    machine.dac().levels(),
                    machine.dac().version(),
                    machine.now_ns(),
                    {},
                    {}};
    for (const TraceEvent& e : machine.trace()) {
      state.trace.push_back(to_string(e));
      state.trace_ns.push_back(e.at_ns);
    }
    return state;
  }
  bool operator==(const PortState&) const = default;
};

// Entries as a palette write gives them, the read index set between, writes that no device
// takes (the PEL mask, the status port, a port outside the VGA's), and an entry last, whose
// indices the reads after the run see.
std::vector<platform::PortWrite> MixedWrites() {
  return {{0x3C8, 7}, {0x3C9, 1},  {0x3C9, 2},  {0x3C9, 70}, {0x3C6, 9}, {0x3C8, 6},  {0x3C9, 4},
          {0x3C9, 5}, {0x3C9, 6},  {0x3C7, 6},  {0x3C9, 63}, {0x3DA, 1}, {0x0080, 1}, {0x3C9, 8},
          {0x3C9, 9}, {0x3C8, 20}, {0x3C9, 10}, {0x3C9, 11}, {0x3C9, 12}};
}

// A run of writes in one call and reads of one port in one call are the same accesses as one
// call each: the same devices, counters, trace and machine time, traced or not.
TEST_F(MachineCallsTest, PortRunsAreTheSameAccessesAsSingleCalls) {
  const std::vector<platform::PortWrite> writes = MixedWrites();
  for (const bool tracing : {false, true}) {
    auto run = [&](bool one_call) {
      m = &platform::reset_headless_machine();
      m->set_tracing(tracing);
      m->advance_to(platform::DisplayTiming::kFrameNs - 40'500);  // the reads cross a frame
      std::vector<uint8_t> status(100), levels(9), after;
      if (one_call) {
        platform::outportb_each(writes.data(), writes.size());
      } else {
        for (const platform::PortWrite& w : writes) platform::outportb(w.port, w.value);
      }
      for (const uint16_t port : {0x3C8, 0x3C7, 0x3C9, 0x3C9, 0x3C9})
        after.push_back(platform::inportb(port));
      if (one_call) {
        platform::outportb(0x3C7, 6);
        platform::inportsb(0x3C9, levels.data(), levels.size());
        platform::inportsb(0x3DA, status.data(), status.size());
      } else {
        platform::outportb(0x3C7, 6);
        for (uint8_t& level : levels) level = platform::inportb(0x3C9);
        for (uint8_t& value : status) value = platform::inportb(0x3DA);
      }
      return std::make_tuple(PortState::of(*m), status, levels, after);
    };
    const auto single = run(false);
    const auto batched = run(true);
    EXPECT_TRUE(single == batched) << "tracing " << tracing;
    EXPECT_EQ(std::get<0>(batched).writes[0x09], 12u);
    EXPECT_EQ(std::get<3>(batched)[0], 21) << "the write index one entry past the last";
    EXPECT_NE(std::count(std::get<1>(batched).begin(), std::get<1>(batched).end(), 0), 100)
        << "the status reads must see the blanking at the end of the frame";
  }
}

// A fade step written with the trace off leaves what the traced one does.
TEST_F(MachineCallsTest, AFadeStepCountsAndCostsTheSameUntraced) {
  kivlib::Paleta pal;
  for (int k = 0; k < 256; ++k) pal[k] = {uint8_t(k & 63), uint8_t(k >> 2), uint8_t(k % 7)};
  auto fade_step = [&](bool tracing) {
    m = &platform::reset_headless_machine();
    kivlib::detail::reset_library();
    m->set_tracing(tracing);
    kivlib::ArrayPal(pal);
    kivlib::WRETRACE(5);
    PortState state = PortState::of(*m);
    state.trace.clear();
    state.trace_ns.clear();
    return state;
  };
  const PortState traced = fade_step(true);
  EXPECT_EQ(traced.writes[0x08], 256u);
  EXPECT_EQ(traced.writes[0x09], 768u);
  EXPECT_GT(traced.reads[0x1A], 8u);
  EXPECT_TRUE(fade_step(false) == traced);
}

// Records the machine time of each tick that moved the pointer.
class DeliveryWatch : public platform::HeadlessBackend {
 public:
  void tick(platform::Machine& machine) override {
    const int x = machine.mouse().x();
    HeadlessBackend::tick(machine);
    if (machine.mouse().x() != x) delivered_ns.push_back(machine.now_ns());
  }
  std::vector<int64_t> delivered_ns;
};

// Input falling due inside a run of writes arrives after the access that reaches its time, as
// it does between single calls; so does the next event, after the run has been made.
TEST_F(MachineCallsTest, InputDueInsideAPortRunArrivesAtItsTime) {
  std::vector<platform::PortWrite> writes(400, {0x3C9, 1});
  for (const bool one_call : {false, true}) {
    auto watch = std::make_unique<DeliveryWatch>();
    DeliveryWatch& input = *watch;
    m = &platform::install_machine(
        std::make_unique<platform::Machine>(platform::MachineConfig{}, std::move(watch)));
    input.schedule({10'500, platform::InputEvent::Kind::MoveTo, 100, 100, 0});
    input.schedule({250'000, platform::InputEvent::Kind::MoveTo, 200, 100, 0});
    input.schedule({600'000, platform::InputEvent::Kind::MoveTo, 300, 100, 0});
    if (one_call) {
      platform::outportb_each(writes.data(), writes.size());
    } else {
      for (const platform::PortWrite& w : writes) platform::outportb(w.port, w.value);
    }
    EXPECT_EQ(input.delivered_ns, (std::vector<int64_t>{11'000, 250'000})) << one_call;
    EXPECT_EQ(m->now_ns(), 400'000);
    EXPECT_EQ(m->counters().port_writes(0x3C9), 400u);
    platform::inportb(0x3C6);
    m->advance_to(600'000);
    platform::inportb(0x3C6);
    EXPECT_EQ(input.delivered_ns.size(), 3u) << "the queue must still be watched";
  }
}

// A stop signal caught ends the program at the next access, inside a run as between calls.
TEST_F(MachineCallsTest, AStopSignalEndsARunOfPortWrites) {
  std::vector<platform::PortWrite> writes(300, {0x3C9, 1});
  EXPECT_EXIT(
      {
        platform::catch_stop_signals(128);
        std::raise(SIGTERM);
        const int status =
            kivtest::exit_status([&] { platform::outportb_each(writes.data(), writes.size()); });
        std::exit(m->counters().port_writes(0x3C9) == 1 ? status : 1);
      },
      testing::ExitedWithCode(128 + SIGTERM), "");
}

// Polling a still mouse: once the same answer has come back kSettledPolls times in a row, each
// poll moves machine time on to the next event (at most one idle step), instead of the program
// spinning through it. The polls before that cost their own time only: a program redrawing its
// cursor asks for the new place right after the answer that moved it.
TEST_F(MachineCallsTest, IdlePollingSkipsToTheNextEvent) {
  constexpr int64_t kAt = 3'000'000;  // within one idle step
  schedule_buttons(kAt, 0x01);
  EXPECT_EQ(call(0x33, 3).x.bx, 0);
  for (int i = 1; i < platform::Machine::kSettledPolls; ++i) {
    EXPECT_EQ(call(0x33, 3).x.bx, 0);
    EXPECT_LT(m->now_ns(), kAt) << "skipped at repeat " << i;
  }
  EXPECT_EQ(call(0x33, 3).x.bx, 0);  // settled: the back end skips ahead
  EXPECT_GE(m->now_ns(), kAt);
  EXPECT_LT(m->now_ns(), kAt + platform::HeadlessBackend::kIdleStepNs);
  EXPECT_EQ(call(0x33, 3).x.bx, 1);
}

// Whichever query a program waits on, the position and buttons (3) or the presses or releases of
// a button (5, 6), a still mouse lets machine time skip to the event.
TEST_F(MachineCallsTest, IdlePollingReachesAFarEventInFewPolls) {
  constexpr int64_t kAt = 5'000'000'000;  // five seconds: 250 000 polls without skipping
  struct Case {
    uint16_t service;
    uint8_t buttons_then;  // the scripted change at kAt
    bool (*seen)(const REGS& answer);
  } cases[] = {
      {3, 0x04, [](const REGS& a) { return a.x.bx != 0; }},
      {5, 0x02, [](const REGS& a) { return a.x.bx != 0; }},  // presses of the right button
      {6, 0x00, [](const REGS& a) { return a.x.bx != 0; }},  // its releases
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    m = &platform::reset_headless_machine();
    m->catch_exits();
    if (c.service == 6) schedule_buttons(kAt - 1'000'000'000, 0x02);
    schedule_buttons(kAt, c.buttons_then);
    int polls = 0;
    while (!c.seen(call(0x33, c.service, 1))) {
      ASSERT_LT(++polls, 1000);
    }
    EXPECT_GE(
        polls,
        (kAt - (c.service == 6 ? 1'000'000'000 : 0)) / platform::HeadlessBackend::kIdleStepNs - 1);
    EXPECT_GE(m->now_ns(), kAt);
    EXPECT_LT(m->now_ns(), kAt + platform::HeadlessBackend::kIdleStepNs);
  }
}

// While a quick click is still reported down the program must see it in every query of its
// pass: identical answers do not skip time then, and do again once the click has ended.
TEST_F(MachineCallsTest, PollingDoesNotSkipWhileAQuickClickIsReported) {
  m->mouse().set_buttons(0x01);
  m->mouse().set_buttons(0x00);
  const int64_t first = m->now_ns();
  int polls = 0;
  while (call(0x33, 3).x.bx == 0x01) {
    ASSERT_LT(++polls, 10'000);
    ASSERT_LT(m->now_ns() - first, platform::MouseDriver::kShortestPressNs + 1'000'000);
  }
  // Every poll in between cost its own machine time and no more.
  EXPECT_GE(polls, platform::MouseDriver::kShortestPressNs / 20'000 - 1);
  const int64_t ended = m->now_ns();
  for (int i = 0; i < platform::Machine::kSettledPolls; ++i) call(0x33, 3);
  EXPECT_GE(m->now_ns() - ended, platform::HeadlessBackend::kIdleStepNs);
}

TEST_F(MachineCallsTest, PollingOtherServicesDoesNotSkip) {
  schedule_buttons(1'000'000'000, 0x01);
  for (int i = 0; i < 10; ++i) call(0x33, 0x0B);
  EXPECT_LT(m->now_ns(), 1'000'000);
}

TEST_F(MachineCallsTest, CaughtExitsThrowTheStatus) {
  try {
    platform::dos_exit(-1);
    FAIL() << "dos_exit returned";
  } catch (const platform::ExitRequest& request) {
    EXPECT_EQ(request.status, -1);
  }
}

TEST(MachineExitTest, TheDefaultHookEndsTheProcess) {
  EXPECT_EXIT(
      {
        platform::reset_headless_machine();
        platform::dos_exit(7);
      },
      testing::ExitedWithCode(7), "");
}

// A machine built aside has its own window and leaves the current machine's alone.
TEST_F(MachineCallsTest, MachineBuiltAsideDoesNotTouchTheCurrentWindow) {
  call(0x10, 0x4F02, 0x101);
  EXPECT_EQ(m->window(), platform::display_window());
  platform::display_window()[10] = 0x42;
  platform::Machine aside({}, std::make_unique<platform::HeadlessBackend>());
  EXPECT_NE(aside.window(), platform::display_window());
  REGS regs{};
  regs.x.ax = 0x4F02;
  regs.x.bx = 0x101;
  platform::InterruptCall set_mode{regs};
  aside.interrupt(0x10, set_mode);
  aside.window()[10] = 0x17;
  EXPECT_EQ(platform::display_window()[10], 0x42);
  EXPECT_EQ(vram(10), 0x42);
  EXPECT_EQ(aside.card().memory()[10], 0x17);
}

// Installing a machine hands it the window with what its card showed.
TEST_F(MachineCallsTest, InstalledMachineTakesTheWindow) {
  auto next = std::make_unique<platform::Machine>(platform::MachineConfig{},
                                                  std::make_unique<platform::HeadlessBackend>());
  next->window()[5] = 0x33;
  platform::Machine& installed = platform::install_machine(std::move(next));
  m = &installed;
  EXPECT_EQ(&platform::machine(), &installed);
  EXPECT_EQ(installed.window(), platform::display_window());
  EXPECT_EQ(platform::display_window()[5], 0x33);
}

// ---- PNG snapshots ----

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool read_png(const std::string& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  const bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

class PngTest : public MachineCallsTest {
 protected:
  void TearDown() override {
    std::filesystem::remove(path_);
    MachineCallsTest::TearDown();
  }
  const std::string path_ = (std::filesystem::temp_directory_path() /
                             ("plat_png_" + std::to_string(getpid()) + "_" +
                              std::to_string(reinterpret_cast<uintptr_t>(this)) + ".png"))
                                .string();
};

// Six-bit levels widen to eight as (v << 2) | (v >> 4), so that 0 stays black and 63 becomes
// the full 255.
TEST_F(PngTest, WritesTheFrameThroughTheDac) {
  call(0x10, 0x0013);
  struct Entry {
    uint8_t index, r, g, b;
    uint8_t want_r, want_g, want_b;
  };
  const Entry entries[] = {
      {0, 0, 0, 0, 0, 0, 0},          {1, 63, 63, 63, 255, 255, 255}, {2, 1, 16, 31, 4, 65, 125},
      {3, 32, 47, 62, 130, 190, 251}, {255, 63, 0, 21, 255, 0, 85},
  };
  for (const Entry& e : entries) {
    platform::outportb(0x3C8, e.index);
    platform::outportb(0x3C9, e.r);
    platform::outportb(0x3C9, e.g);
    platform::outportb(0x3C9, e.b);
  }
  uint8_t* window = platform::display_window();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) window[y * 320 + x] = entries[(x + y) % 5].index;
  }
  ASSERT_TRUE(platform::write_png(path_, m->frame()));

  Image image;
  ASSERT_TRUE(read_png(path_, image));
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  for (int y = 0; y < 200; y += 7) {
    for (int x = 0; x < 320; x += 3) {
      const Entry& e = entries[(x + y) % 5];
      const uint8_t* pixel = &image.rgb[(static_cast<size_t>(y) * 320 + x) * 3];
      ASSERT_EQ(pixel[0], e.want_r) << x << "," << y;
      ASSERT_EQ(pixel[1], e.want_g) << x << "," << y;
      ASSERT_EQ(pixel[2], e.want_b) << x << "," << y;
    }
  }
}

// A failed write leaves the old file as it was and nothing beside it.
TEST_F(PngTest, RefusesWhatCannotBeWritten) {
  const std::filesystem::path dir = std::filesystem::path(path_).replace_extension(".d");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "a_folder.png");
  std::ofstream(dir / "old.png") << "old picture";
  const platform::Frame text_mode = m->frame();
  call(0x10, 0x0013);
  const platform::Frame picture = m->frame();
  platform::Frame short_frame = picture;
  short_frame.pixels.resize(100);
  struct Case {
    const char* what;
    const platform::Frame& frame;
    std::string path;
  } cases[] = {
      {"text mode: no picture", text_mode, (dir / "old.png").string()},
      {"fewer pixels than its size", short_frame, (dir / "old.png").string()},
      {"a folder in the way", picture, (dir / "a_folder.png").string()},
      {"no such folder", picture, (dir / "none" / "x.png").string()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(platform::write_png(c.path, c.frame)) << c.what;
    EXPECT_EQ(contents((dir / "old.png").string()), "old picture") << c.what;
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a_folder.png", "old.png"})) << c.what;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(PngTest, ReplacesAnOldFileWhole) {
  std::ofstream(path_) << "old picture";
  call(0x10, 0x0013);
  ASSERT_TRUE(platform::write_png(path_, m->frame()));
  Image image;
  ASSERT_TRUE(read_png(path_, image));
  EXPECT_EQ(image.width, 320);
}

// The program is about to end: a snapshot under way is dropped, and the old file stays.
TEST_F(PngTest, AStopSignalDropsTheSnapshotBeingWritten) {
  std::ofstream(path_) << "old picture";
  call(0x10, 0x0013);
  const platform::Frame frame = m->frame();
  EXPECT_EXIT(
      {
        platform::catch_stop_signals(128);
        std::raise(SIGTERM);
        std::exit(platform::write_png(path_, frame) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(contents(path_), "old picture");
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  const std::string stem = std::filesystem::path(path_).filename().string();
  for (const std::string& name : names_in(folder)) {
    EXPECT_EQ(name.find(stem + ".part"), std::string::npos) << name << " left behind";
  }
}

}  // namespace
