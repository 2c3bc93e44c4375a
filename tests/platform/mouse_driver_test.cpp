// SPDX-License-Identifier: Zlib
// The mouse driver through interrupt 33h, fed from the host side of the driver.
#include <initializer_list>

#include "platform/display_timing.h"
#include "support/interrupts.h"
#include "support/machine_fixture.h"

namespace {

using platform::REGS;

REGS int33(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  return kivtest::interrupt(0x33, ax, bx, cx, dx);
}

uint16_t word(int value) { return static_cast<uint16_t>(value); }
int16_t signed_word(uint16_t value) { return static_cast<int16_t>(value); }

class MouseDriverTest : public kivtest::MachineTest {
 protected:
  void expect_position(int x, int y) {
    const REGS regs = int33(3);
    EXPECT_EQ(signed_word(regs.x.cx), x);
    EXPECT_EQ(signed_word(regs.x.dx), y);
  }
};

TEST_F(MouseDriverTest, ResetsAnswerThreeButtonsAndCentreTheDefaultRange) {
  for (uint16_t service : {uint16_t{0x00}, uint16_t{0x21}}) {
    SCOPED_TRACE(service);
    m = &platform::reset_headless_machine();
    m->mouse().move_to(17, 33);
    const REGS regs = int33(service);
    EXPECT_EQ(regs.x.ax, 0xFFFF);
    EXPECT_EQ(regs.x.bx, 3);
    expect_position(320, 100);
  }
}

// A reset keeps the range of 7h/8h and puts the position at its centre, (max + 1) / 2.
TEST_F(MouseDriverTest, ResetKeepsTheRange) {
  for (uint16_t service : {uint16_t{0x00}, uint16_t{0x21}}) {
    SCOPED_TRACE(service);
    int33(7, 0, 0, 5120);
    int33(8, 0, 0, 3840);
    int33(service);
    expect_position(2560, 1920);
    m->mouse().move_to(99999, 99999);
    expect_position(5120, 3840);
    m->mouse().move_to(-99999, -99999);
    expect_position(0, 0);
  }
}

// Where the range starts above (max + 1) / 2, the position still lands inside it.
TEST_F(MouseDriverTest, ResetPositionStaysInsideARangeAwayFromZero) {
  int33(7, 0, 400, 639);
  int33(8, 0, word(-50), word(-10));
  int33(0);
  expect_position(400, -10);
}

TEST_F(MouseDriverTest, RangesClampThePositionAndSwapMinAndMax) {
  m->mouse().move_to(600, 190);
  int33(7, 0, 500, 100);  // min > max: swapped
  int33(8, 0, 50, 20);
  EXPECT_EQ(m->mouse().min_x(), 100);
  EXPECT_EQ(m->mouse().max_x(), 500);
  EXPECT_EQ(m->mouse().min_y(), 20);
  EXPECT_EQ(m->mouse().max_y(), 50);
  expect_position(500, 50);
  m->mouse().move_to(0, 0);
  expect_position(100, 20);
}

TEST_F(MouseDriverTest, SetPositionClampsToTheRange) {
  struct Case {
    int x, y, want_x, want_y;
  };
  const Case cases[] = {
      {10, 20, 10, 20},     {-5, 1000, 0, 199},      {700, -1, 639, 0},
      {639, 199, 639, 199}, {-32768, 32767, 0, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    int33(4, 0, word(c.x), word(c.y));
    expect_position(c.want_x, c.want_y);
  }
}

TEST_F(MouseDriverTest, ServiceThreeReportsButtonBits) {
  for (uint8_t mask = 0; mask < 8; ++mask) {
    m->mouse().set_buttons(mask);
    EXPECT_EQ(int33(3).x.bx, mask) << int{mask};
    // Released long enough after the press for the next mask to stand alone.
    m->mouse().set_buttons(0);
    m->advance_to(m->now_ns() + platform::MouseDriver::kShortestPressNs);
    EXPECT_EQ(int33(3).x.bx, 0) << int{mask};
  }
}

// A press the host released before any query saw it is reported down for the shortest press
// from the first answer that reports it; a press a query has seen is reported as the host holds
// it, up as soon as it is released.
TEST_F(MouseDriverTest, EveryPressIsReportedForTheShortestPressAtLeast) {
  constexpr int64_t kShortest = platform::MouseDriver::kShortestPressNs;
  struct Case {
    const char* what;
    int64_t first_query_ns;  // after the press
    int64_t held_ns;         // after the press; -1: released before the first query
    int64_t down_until_ns;   // after the press: the last query that reports it down comes before
  };
  const Case cases[] = {
      {"pressed and released between two queries", 1'000'000, -1, 1'000'000 + kShortest},
      {"released 5 ms after it was reported", 0, 5'000'000, 5'000'000},
      {"released 10 ms after it was reported", 0, 10'000'000, 10'000'000},
      {"first reported after a second without queries", 1'000'000'000, -1,
       1'000'000'000 + kShortest},
      {"held longer than the shortest press", 0, 3 * kShortest, 3 * kShortest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m = &platform::reset_headless_machine();
    platform::MouseDriver& mouse = m->mouse();
    const int64_t pressed = m->now_ns();
    mouse.set_buttons(0x02);
    if (c.held_ns < 0) mouse.set_buttons(0x00);
    m->advance_to(pressed + c.first_query_ns);
    EXPECT_EQ(int33(3).x.bx, 0x02);
    EXPECT_EQ(int33(5, 1).x.ax, 0x02);  // the state word of the press data agrees
    // Queries every millisecond until well after it ends.
    for (int64_t at = m->now_ns(); at < pressed + c.down_until_ns + 4 * kShortest;
         at += 1'000'000) {
      m->advance_to(at);
      if (c.held_ns >= 0 && m->now_ns() >= pressed + c.held_ns) mouse.set_buttons(0x00);
      const bool down = m->now_ns() < pressed + c.down_until_ns;
      const uint16_t reported = int33(3).x.bx;
      ASSERT_EQ(reported, down ? 0x02 : 0x00) << "at " << (m->now_ns() - pressed) << " ns";
    }
  }
}

// Two presses between two queries of the program are one longer press; a press after one that
// has been reported is timed anew, even while the first is still latched. The driver counts
// every press and release.
TEST_F(MouseDriverTest, APressAfterAReportedOneIsReportedAgain) {
  constexpr int64_t kShortest = platform::MouseDriver::kShortestPressNs;
  platform::MouseDriver& mouse = m->mouse();
  mouse.set_buttons(0x01);
  mouse.set_buttons(0x00);
  const int64_t first = m->now_ns();
  EXPECT_EQ(int33(3).x.bx, 0x01);
  // Released and pressed again while nobody asked, as during a picture change.
  mouse.set_buttons(0x01);
  mouse.set_buttons(0x00);
  m->advance_to(first + 10 * kShortest);
  const int64_t second = m->now_ns();
  EXPECT_EQ(int33(3).x.bx, 0x01);
  m->advance_to(second + kShortest - 1'000'000);
  EXPECT_EQ(int33(3).x.bx, 0x01);
  m->advance_to(second + kShortest);
  EXPECT_EQ(int33(3).x.bx, 0x00);
  EXPECT_EQ(int33(5, 0).x.bx, 2);
  EXPECT_EQ(int33(6, 0).x.bx, 2);
}

// Once a query has reported a press, no answer says the button is down while counting its
// release: service 6's state word and release count agree at every query.
TEST_F(MouseDriverTest, TheReleaseOfASeenPressIsNeverCountedWhileDown) {
  platform::MouseDriver& mouse = m->mouse();
  mouse.set_buttons(0x01);
  EXPECT_EQ(int33(3).x.bx, 0x01);
  m->advance_to(m->now_ns() + 10'000'000);
  mouse.set_buttons(0x00);
  const REGS release = int33(6, 0);
  EXPECT_EQ(release.x.bx, 1);
  EXPECT_EQ(release.x.ax, 0x00);
}

// A host may hand over a release between two reads of one pass of the program, right after the
// read that saw its press: the pass still sees the press in every read, and the release shows,
// counted once, by the next frame.
TEST_F(MouseDriverTest, ASeenPressReleasedAtOnceIsDownForThePassAndUpByTheNextFrame) {
  platform::MouseDriver& mouse = m->mouse();
  mouse.set_buttons(0x01);
  EXPECT_EQ(int33(3).x.bx, 0x01);
  mouse.set_buttons(0x00);
  for (int read = 0; read < 5; ++read) {
    m->advance_to(m->now_ns() + 100'000);
    EXPECT_EQ(int33(3).x.bx, 0x01) << "read " << read;
  }
  const REGS during = int33(6, 0);
  EXPECT_EQ(during.x.ax, 0x01);
  EXPECT_EQ(during.x.bx, 0) << "a release counted while the button is still reported down";
  m->advance_to(m->now_ns() + platform::DisplayTiming::kFrameNs);
  const REGS after = int33(6, 0);
  EXPECT_EQ(after.x.ax, 0x00);
  EXPECT_EQ(after.x.bx, 1);
  EXPECT_EQ(int33(6, 0).x.bx, 0);
}

// Motion counters count mickeys: 8 units are 8 mickeys horizontally and 16 vertically by
// default, and what service 0Fh sets after that.
TEST_F(MouseDriverTest, MotionCountersFollowTheMickeyRatio) {
  platform::MouseDriver& mouse = m->mouse();
  REGS regs = int33(0x0B);
  EXPECT_EQ(regs.x.cx, 0);
  EXPECT_EQ(regs.x.dx, 0);

  mouse.move_to(320 + 16, 100 + 8);
  regs = int33(0x0B);
  EXPECT_EQ(signed_word(regs.x.cx), 16);
  EXPECT_EQ(signed_word(regs.x.dx), 16);
  regs = int33(0x0B);
  EXPECT_EQ(regs.x.cx, 0);
  EXPECT_EQ(regs.x.dx, 0);

  int33(0x0F, 0, 1, 4);  // one mickey per 8 units across, four down
  mouse.move_to(320, 100);
  regs = int33(0x0B);
  EXPECT_EQ(signed_word(regs.x.cx), -2);
  EXPECT_EQ(signed_word(regs.x.dx), -4);
  // Slow motion adds up instead of being lost.
  for (int i = 0; i < 8; ++i) mouse.move_to(320 + i + 1, 100);
  EXPECT_EQ(signed_word(int33(0x0B).x.cx), 1);
}

// Relative motion from the host: mickeys count as they are, and move the position by the ratio.
TEST_F(MouseDriverTest, RelativeMotionMovesByTheRatio) {
  platform::MouseDriver& mouse = m->mouse();
  mouse.move_by(8, 16);
  expect_position(328, 108);
  REGS regs = int33(0x0B);
  EXPECT_EQ(regs.x.cx, 8);
  EXPECT_EQ(regs.x.dx, 16);
  // One mickey down is half a unit at 16 mickeys per 8 units: two of them make one.
  mouse.move_by(0, 1);
  expect_position(328, 108);
  mouse.move_by(0, 1);
  expect_position(328, 109);
  mouse.move_by(-1000, 0);
  expect_position(0, 109);
}

TEST_F(MouseDriverTest, SensitivityRoundTripsClampedTo100) {
  REGS regs = int33(0x1B);
  EXPECT_EQ(regs.x.bx, 50);
  EXPECT_EQ(regs.x.cx, 50);
  EXPECT_EQ(regs.x.dx, 50);
  int33(0x1A, 10, 200, 100);
  regs = int33(0x1B);
  EXPECT_EQ(regs.x.bx, 10);
  EXPECT_EQ(regs.x.cx, 100);
  EXPECT_EQ(regs.x.dx, 100);
}

TEST_F(MouseDriverTest, CursorShapesAndExclusionAreaChangeNoRegister) {
  for (uint16_t service : {uint16_t{0x09}, uint16_t{0x0A}, uint16_t{0x10}}) {
    SCOPED_TRACE(service);
    REGS regs{};
    regs.x.ax = service;
    regs.x.bx = 0x1234;
    regs.x.cx = 0x5678;
    regs.x.dx = 0x9ABC;
    regs.x.si = 0xDEF0;
    regs.x.di = 0x0FED;
    REGS out = regs;
    platform::int86(0x33, &regs, &out);
    EXPECT_EQ(out.x.ax, service);
    kivtest::expect_registers_kept(regs, out);
  }
}

TEST_F(MouseDriverTest, ShowHideAndThresholdAreKept) {
  platform::MouseDriver& mouse = m->mouse();
  EXPECT_FALSE(mouse.cursor_shown());  // hidden after a reset
  int33(1);
  EXPECT_TRUE(mouse.cursor_shown());
  int33(1);  // showing twice does not need hiding twice
  int33(2);
  EXPECT_FALSE(mouse.cursor_shown());
  int33(2);
  int33(1);
  EXPECT_FALSE(mouse.cursor_shown());
  int33(0x13, 0, 0, 0x7FFF);
  EXPECT_EQ(mouse.double_speed_threshold(), 0x7FFF);
}

class NoMouseDriverTest : public kivtest::MachineTest {
  platform::MachineConfig config() const override {
    platform::MachineConfig config;
    config.mouse_driver = false;
    return config;
  }
};

TEST_F(NoMouseDriverTest, NothingAnswers) {
  for (uint16_t service : {uint16_t{0x00}, uint16_t{0x03}, uint16_t{0x21}}) {
    const REGS regs = int33(service, 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(regs.x.ax, service);
    EXPECT_EQ(regs.x.bx, 0x1111);
    EXPECT_EQ(regs.x.cx, 0x2222);
    EXPECT_EQ(regs.x.dx, 0x3333);
  }
}

}  // namespace
