// SPDX-License-Identifier: Zlib
// What the window and the page share: when a frame is shown, and how long the back end waits for
// input while the program polls a still mouse. A back end with a host clock of the test's own
// records what it shows and the waits it is asked for.
#include "platform/host/paced_backend.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/display_timing.h"
#include "platform/machine.h"
#include "support/interrupts.h"

namespace {

using platform::DisplayTiming;
using platform::Machine;
using platform::PacedBackend;

int64_t g_host_ns = 0;
int64_t host_now() { return g_host_ns; }

// Two places of the screen: where the cursor was and where it goes.
constexpr size_t kOld = 100;
constexpr size_t kNew = 200;
constexpr uint8_t kCursor = 7;
constexpr uint8_t kBackground = 3;

class RecordingBackend : public PacedBackend {
 public:
  RecordingBackend() : PacedBackend(host_now, {16, 8, 0}) {}

  struct Shown {
    uint8_t at_old, at_new;
  };
  std::vector<Shown> shown;
  std::vector<int> waits;  // ms asked for, PacedBackend::kUntilInput when none

 private:
  void pace(Machine& machine) override { pacer_.catch_up(machine); }
  void take_input(Machine&) override {}
  void pointer_to(Machine&, int, int) override {}
  void buttons_to(Machine&, uint8_t) override {}
  // The host's time goes by as asked; a wait for input alone lasts a second.
  void wait_for_input(Machine&, int ms) override {
    waits.push_back(ms);
    g_host_ns += (ms == kUntilInput ? 1000 : ms) * platform::kNsPerMs;
  }
  void present(platform::FrameWatch::Change) override {
    if (watch_.pixels().size() > kNew)
      shown.push_back({watch_.pixels()[kOld], watch_.pixels()[kNew]});
  }
};

class PacedBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_host_ns = 0;
    auto owned = std::make_unique<RecordingBackend>();
    backend = owned.get();
    m = &platform::install_machine(
        std::make_unique<Machine>(platform::MachineConfig{}, std::move(owned)));
    kivtest::interrupt(0x10, 0x4F02, 0x101);
    window = platform::display_window();
    window[kOld] = kCursor;
    window[kNew] = kBackground;
  }
  void TearDown() override { platform::reset_headless_machine(); }

  uint16_t poll() { return kivtest::interrupt(0x33, 3).x.cx; }
  // Calls that are not mouse polls, until machine time reaches `ns`.
  void work_until(int64_t ns) {
    while (m->now_ns() < ns) platform::inportb(0x3C6);
  }
  // Polls a still mouse until the back end has waited `count` times.
  void poll_still(size_t count) {
    const uint16_t x = poll();
    for (int i = 0; i < 100'000 && backend->waits.size() < count; ++i) ASSERT_EQ(poll(), x);
    ASSERT_GE(backend->waits.size(), count);
  }
  // Polls a still mouse until the back end waits for input alone; the waits up to the next
  // frame before that.
  int bounded_waits_before_still() {
    int bounded = 0;
    for (;;) {
      poll_still(backend->waits.size() + 1);
      if (backend->waits.back() == PacedBackend::kUntilInput) return bounded;
      if (++bounded == 10) return bounded;
    }
  }

  Machine* m = nullptr;
  RecordingBackend* backend = nullptr;
  uint8_t* window = nullptr;
};

// The cursor protocol: a poll sees the mouse moved, the cursor is taken away, the new place is
// read (x, then y), and the cursor is drawn there. A frame that falls due in between waits until
// the cursor is back, and no longer.
TEST_F(PacedBackendTest, AFrameDueWhileTheCursorIsRedrawnWaitsForIt) {
  poll_still(1);
  work_until(DisplayTiming::next_frame_ns(m->now_ns()) - 50'000);
  m->mouse().move_to(800, 800);
  poll();
  window[kOld] = kBackground;
  const size_t shown_before = backend->shown.size();
  work_until(DisplayTiming::next_frame_ns(m->now_ns()) + 100'000);  // past the frame's start
  poll();
  poll();
  window[kNew] = kCursor;
  const int64_t drawn_at = m->now_ns();
  work_until(drawn_at + Machine::kRedrawGraceNs);
  for (const RecordingBackend::Shown& frame : backend->shown) {
    EXPECT_FALSE(frame.at_old == kBackground && frame.at_new == kBackground)
        << "a frame showed the cursor nowhere";
  }
  ASSERT_GT(backend->shown.size(), shown_before) << "the frame due was never shown";
  EXPECT_EQ(backend->shown.back().at_new, kCursor);
}

// A program that saw the mouse change and then does other work (a fade, a picture) gets its
// frames again once the grace is over.
TEST_F(PacedBackendTest, FramesComeBackWhenTheProgramDoesNotPollAgain) {
  poll_still(1);
  m->mouse().move_to(800, 800);
  poll();
  const size_t shown_before = backend->shown.size();
  const int64_t changed_at = m->now_ns();
  work_until(changed_at + Machine::kRedrawGraceNs + 2 * DisplayTiming::kFrameNs);
  EXPECT_GE(backend->shown.size(), shown_before + 2);
}

// On a still mouse the back end waits for input up to the next frame; once a frame had nothing
// new and the program has only polled between two waits, it waits for input alone. Anything
// else the program does brings the bounded wait back, for one frame.
TEST_F(PacedBackendTest, WaitsForInputAloneOnceNothingIsLeftToShow) {
  EXPECT_LT(bounded_waits_before_still(), 10);

  struct Case {
    const char* what;
    void (*act)(uint8_t* window);
  } cases[] = {
      {"a port read", [](uint8_t*) { platform::inportb(0x3DA); }},
      {"a BIOS call", [](uint8_t*) { kivtest::interrupt(0x10, 0x4F05, 0x0100); }},
      {"a pixel written", [](uint8_t* pixels) { pixels[5] ^= 1; }},
  };
  for (const Case& c : cases) {
    c.act(window);
    const int bounded = bounded_waits_before_still();
    EXPECT_GE(bounded, 1) << c.what;
    EXPECT_LE(bounded, 2) << c.what;
  }
}

// A BIOS wait (int 15h, 86h) rests the host until the host clock reaches its end, in waits no
// longer than to the next frame, never one for input alone; the frames due meanwhile are shown.
TEST_F(PacedBackendTest, ABiosWaitRestsTheHostUntilItsEnd) {
  const int64_t start = m->now_ns();
  backend->shown.clear();
  kivtest::interrupt(0x15, 0x8600, 0, 0x0001, 0x86A0);  // 100,000 us
  EXPECT_GE(m->now_ns(), start + 100 * platform::kNsPerMs);
  EXPECT_LE(m->now_ns(), start + 100 * platform::kNsPerMs + 20'000);
  EXPECT_GE(g_host_ns, 99 * platform::kNsPerMs);  // the host's own time went by
  ASSERT_FALSE(backend->waits.empty());
  for (const int ms : backend->waits) {
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, 15);  // up to the next frame
  }
  EXPECT_GE(backend->shown.size(), 6u);  // 7 frames in 100 ms, the first maybe shown before
}

// A program that looks for a key and reads the clock in a loop (an animation by the tick) gets
// its ticks in the window: the host never waits for input alone, which would stop the clock.
TEST_F(PacedBackendTest, APollOfTheKeyboardAndTheClockLetsTheTicksCome) {
  const auto ticks = [] { return kivtest::interrupt(0x1A, 0x0000).x.dx; };
  const uint16_t first = ticks();
  uint16_t now = first;
  for (int i = 0; i < 100'000 && now < first + 3; ++i) {
    kivtest::interrupt(0x16, 0x0100);
    now = ticks();
  }
  EXPECT_EQ(now, first + 3);
  for (const int ms : backend->waits) EXPECT_NE(ms, PacedBackend::kUntilInput);
}

}  // namespace
