// SPDX-License-Identifier: Zlib
// The library's mouse interface on the emulated driver: the calls it makes (from the machine's
// trace) and what it hands back.
#include <cstring>
#include <vector>

#include "platform/display_timing.h"
#include "support/machine_fixture.h"

namespace {

using platform::TraceEvent;

// Drives the library's mouse calls against the emulated driver and checks both sides of each: the
// registers that reached interrupt 33h and the answers handed back. Tests play the hand on the
// mouse through m->mouse(), then call the library and read the trace. Reading the trace through
// mouse_calls() also empties it, so a check covers what happened since the previous look, and
// set-up calls must be drained before the calls under test. Machine time matters for buttons,
// because the driver can go on reporting a short press after its release.
class MouseTest : public kivtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    m->set_tracing(true);
  }
  // The interrupt-33h calls traced since the last look.
  std::vector<TraceEvent> mouse_calls() {
    // The copy is taken before the clear, which empties the whole trace and so drops the events of
    // other interrupts as well.
    std::vector<TraceEvent> calls = traced(0x33);
    m->trace().clear();
    return calls;
  }
  // Uses up the trace, so a second check needs a new library call. A wrong count leaves only this
  // helper; the calling test carries on.
  void expect_one_call(uint16_t ax) {
    const std::vector<TraceEvent> calls = mouse_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a, ax);
  }
};

TEST_F(MouseTest, InitMouseFindsTheDriverAndItsButtons) {
  uint16_t buttons = 0;
  // The driver's reset answers 0xFFFF when it is installed, which reads as -1 in a signed 16-bit
  // value.
  EXPECT_EQ(kivlib::InitMouse(&buttons), -1);
  EXPECT_EQ(buttons, 3);
  expect_one_call(0x00);

  // Cleared so that the 3 left by the first reset cannot pass for an answer to the second.
  buttons = 0;
  EXPECT_EQ(kivlib::InitMouseController(&buttons), -1);
  EXPECT_EQ(buttons, 3);
  expect_one_call(0x21);
}

// A null answer pointer means the button count is not wanted: the reset still happens.
TEST_F(MouseTest, ResetsTakeNoAnswerPointer) {
  EXPECT_EQ(kivlib::InitMouse(nullptr), -1);
  expect_one_call(0x00);
  EXPECT_EQ(kivlib::InitMouseController(nullptr), -1);
  expect_one_call(0x21);
}

class NoDriverMouseTest : public kivtest::MachineTest {
  platform::MachineConfig config() const override {
    platform::MachineConfig config;
    config.mouse_driver = false;
    return config;
  }
};

// Only the return value is checked here: without a driver, nothing is said about the button count.
TEST_F(NoDriverMouseTest, InitMouseAnswersZero) {
  uint16_t buttons = 0;
  EXPECT_EQ(kivlib::InitMouse(&buttons), 0);
}

TEST_F(MouseTest, KmouseReportsTheButtonBits) {
  const struct {
    // All eight combinations of the three button bits; each must come back unchanged.
    uint8_t down;
    uint8_t want;
  } cases[] = {{0, 0}, {0x01, 1}, {0x02, 2}, {0x04, 4}, {0x03, 3}, {0x05, 5}, {0x06, 6}, {0x07, 7}};
  for (const auto& c : cases) {
    m->mouse().set_buttons(c.down);
    EXPECT_EQ(kivlib::Kmouse(), c.want) << int{c.down};
    expect_one_call(0x03);
    // Up, and long enough after the press that the driver no longer reports it.
    m->mouse().set_buttons(0);
    // Without this gap the 0x01 press could still show in the next case, giving 3 where 2 is
    // wanted.
    m->advance_to(m->now_ns() + platform::MouseDriver::kShortestPressNs);
  }
}

// The menu's range: five thousand units across, read back at the far edges.
TEST_F(MouseTest, LimitMouseThenTheFarCornerReadsTheRangeEnd) {
  uint16_t buttons;
  kivlib::InitMouse(&buttons);
  kivlib::LimitMouse(0, 0, 5120, 3840);
  // Far outside the range on both axes, so the position stops at the limits, and the limits
  // themselves can be reached: 5120, not 5119.
  m->mouse().move_to(30000, 30000);
  EXPECT_EQ(kivlib::Xmouse(), 5120);
  EXPECT_EQ(kivlib::Ymouse(), 3840);
  m->mouse().move_to(-30000, -30000);
  EXPECT_EQ(kivlib::Xmouse(), 0);
  EXPECT_EQ(kivlib::Ymouse(), 0);
}

TEST_F(MouseTest, LimitMouseSetsTheHorizontalRangeFirst) {
  kivlib::LimitMouse(10, 20, 630, 190);
  const std::vector<TraceEvent> calls = mouse_calls();
  // One LimitMouse makes two driver calls, one per axis, each with the minimum in CX and the
  // maximum in DX.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].a, 0x07);
  EXPECT_EQ(calls[0].c, 10);
  EXPECT_EQ(calls[0].d, 630);
  EXPECT_EQ(calls[1].a, 0x08);
  EXPECT_EQ(calls[1].c, 20);
  EXPECT_EQ(calls[1].d, 190);
}

TEST_F(MouseTest, NegativeCoordinatesPassAsSixteenBits) {
  // The range is opened to negative values first, so that the position set next lies inside it.
  kivlib::LimitMouse(-100, -50, 100, 50);
  kivlib::SetMouse(-100, -50);
  EXPECT_EQ(kivlib::Xmouse(), -100);
  EXPECT_EQ(kivlib::Ymouse(), -50);
  const std::vector<TraceEvent> calls = mouse_calls();
  // The first call sets the horizontal range and its CX is the minimum: 65536 - 100 = 65436 =
  // 0xFF9C. Xmouse above turns the same bits back into -100.
  EXPECT_EQ(calls[0].c, 0xFF9C);
}

TEST_F(MouseTest, SingleSpeedPassesTheLargestThreshold) {
  kivlib::SingleSpeed();
  const std::vector<TraceEvent> calls = mouse_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a, 0x13);
  // The largest signed 16-bit value. AccelerateMouse below reaches the same setting, so its 100
  // replaces it.
  EXPECT_EQ(calls[0].d, 32767);
  EXPECT_EQ(m->mouse().double_speed_threshold(), 32767);

  kivlib::AccelerateMouse(100);
  EXPECT_EQ(m->mouse().double_speed_threshold(), 100);
}

TEST_F(MouseTest, MouseStatusReadsEverythingFromOneQuery) {
  m->mouse().move_to(123, 45);
  m->mouse().set_buttons(0x06);
  uint16_t button = 0;
  int16_t x = 0, y = 0;
  kivlib::MouseStatus(&button, &x, &y);
  EXPECT_EQ(button, 0x06);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
  // A single query means that buttons and position belong to the same moment.
  expect_one_call(0x03);
}

// A 10 ms press that MouseStatus has reported is reported released at the next frame's query.
TEST_F(MouseTest, MouseStatusTellsTheReleaseOfASeenPressAFrameLater) {
  uint16_t button = 0;
  int16_t x = 0, y = 0;
  m->mouse().set_buttons(0x01);
  kivlib::MouseStatus(&button, &x, &y);
  ASSERT_EQ(button, 0x01);
  // Both later times count from here: the release comes 10 ms after the query, and the second
  // query one frame after the first, not one frame after the release.
  const int64_t seen = m->now_ns();
  m->advance_to(seen + 10'000'000);
  m->mouse().set_buttons(0x00);
  m->advance_to(seen + platform::DisplayTiming::kFrameNs);
  kivlib::MouseStatus(&button, &x, &y);
  EXPECT_EQ(button, 0x00);
}

TEST_F(MouseTest, XYAndButtonsEachMakeAQueryOfTheirOwn) {
  kivlib::Xmouse();
  kivlib::Ymouse();
  kivlib::Kmouse();
  const std::vector<TraceEvent> calls = mouse_calls();
  ASSERT_EQ(calls.size(), 3u);
  // The trace is not emptied between the three calls, so all the queries are seen together, unlike
  // MouseStatus, which needs just one.
  for (const TraceEvent& call : calls) EXPECT_EQ(call.a, 0x03);
}

TEST_F(MouseTest, MouseBufferStatusIssuesTheSoftwareReset) {
  kivlib::LimitMouse(0, 0, 999, 99);
  kivlib::SetMouse(7, 7);
  // Drops the range and position calls, leaving the reset as the one call to be counted.
  mouse_calls();
  EXPECT_EQ(kivlib::MouseBufferStatus(), 3);
  expect_one_call(0x21);
  // The middle of 0 to 999 is 499.5 and reads as 500. The 7 set before is gone but the limits are
  // not.
  EXPECT_EQ(kivlib::Xmouse(), 500);  // reset: the centre of the kept range
}

TEST_F(MouseTest, ButtonStatusPassesModeAndButtonAndReturnsTheAnswer) {
  // The press happens at (40, 30) and the release at (60, 70), so an answer taken from the wrong
  // event shows.
  m->mouse().move_to(40, 30);
  m->mouse().set_buttons(0x02);
  m->mouse().move_to(60, 70);
  m->mouse().set_buttons(0x00);
  uint16_t status = 99, counter = 99;
  int16_t last_x = 0, last_y = 0;

  kivlib::ButtonStatus(5, 1, &status, &counter, &last_x, &last_y);
  EXPECT_EQ(status, 0x02);  // a press nobody has seen yet still stands as down
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(last_x, 40);
  EXPECT_EQ(last_y, 30);
  std::vector<TraceEvent> calls = mouse_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a, 5);
  EXPECT_EQ(calls[0].b, 1);

  // Mode 6 asks about releases where mode 5 asked about presses; button 1 is the one with bit
  // 0x02.
  kivlib::ButtonStatus(6, 1, &status, &counter, &last_x, &last_y);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(last_x, 60);
  EXPECT_EQ(last_y, 70);
  calls = mouse_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a, 6);
}

// The cursor-shape service takes ES, so it goes through a register pack of its own and leaves
// the shared register record as it was.
TEST_F(MouseTest, MouseImageUsesItsOwnPackAndLeavesRegs) {
  kivlib::Regs.x.ax = 0x1111;
  kivlib::Regs.x.bx = 0x2222;
  kivlib::Regs.x.cx = 0x3333;
  kivlib::Regs.x.dx = 0x4444;
  kivlib::Regs.x.si = 0x5555;
  // Taken after the five registers are filled, so that a stray write to any of them shows in the
  // comparison.
  const kivlib::REGS before = kivlib::Regs;
  kivlib::MouseImage(7, 9, 0xB800, 0x0120);
  EXPECT_EQ(std::memcmp(&before, &kivlib::Regs, sizeof before), 0);
  const std::vector<TraceEvent> calls = mouse_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a, 0x09);
  EXPECT_EQ(calls[0].b, 7);
  EXPECT_EQ(calls[0].c, 9);
  EXPECT_EQ(calls[0].d, 0x0120);
  // ES:DX points at the cursor masks, here B800:0120, while BX and CX carry the hot spot.
  EXPECT_EQ(calls[0].es, 0xB800);
}

// Every other function answers through Regs: after a call it holds the driver's answer.
TEST_F(MouseTest, RegsHoldsTheLastAnswer) {
  m->mouse().move_to(200, 150);
  kivlib::Xmouse();
  EXPECT_EQ(kivlib::Regs.x.ax, 0x03);
  EXPECT_EQ(kivlib::Regs.x.cx, 200);
  // Xmouse returns only x, yet the same query has left y in DX.
  EXPECT_EQ(kivlib::Regs.x.dx, 150);
}

TEST_F(MouseTest, ServicesWithArgumentsReachTheDriver) {
  kivlib::SpeedMouse(1, 2);
  EXPECT_EQ(m->mouse().mickeys_x(), 1);
  EXPECT_EQ(m->mouse().mickeys_y(), 2);

  kivlib::SetSensibility(30, 40, 120);
  uint16_t sx = 0, sy = 0, threshold = 0;
  kivlib::GetSensibility(&sx, &sy, &threshold);
  EXPECT_EQ(sx, 30);
  EXPECT_EQ(sy, 40);
  // The 120 passed in comes back as 100, while both speeds return as given. SingleSpeed's 32767 is
  // not cut in this way.
  EXPECT_EQ(threshold, 100);

  kivlib::ShowMouse();
  EXPECT_TRUE(m->mouse().cursor_shown());
  kivlib::HideMouse();
  EXPECT_FALSE(m->mouse().cursor_shown());

  // Drops the calls made so far, so that calls[0] is MouseText's.
  mouse_calls();
  kivlib::MouseText(1, 0x00FF, 0x7700);
  kivlib::SetViewMouse(1, 2, 3, 4);
  const std::vector<TraceEvent> calls = mouse_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].a, 0x0A);
  EXPECT_EQ(calls[0].b, 1);
  EXPECT_EQ(calls[0].c, 0x00FF);
  EXPECT_EQ(calls[0].d, 0x7700);
  EXPECT_EQ(calls[1].a, 0x10);
  EXPECT_EQ(calls[1].c, 1);
  EXPECT_EQ(calls[1].d, 2);
  // The window's second corner travels in SI and DI, so it is checked in Regs, which still holds
  // both after the call.
  EXPECT_EQ(kivlib::Regs.x.si, 3);
  EXPECT_EQ(kivlib::Regs.x.di, 4);
}

TEST_F(MouseTest, MouseCounterXYReadsMickeysSinceTheLastCall) {
  int16_t x = 99, y = 99;
  kivlib::MouseCounterXY(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Written as an offset from (320, 100). Eight units left give -8 mickeys, but four down give 8:
  // the usual ratio is 8 mickeys to 8 units across and 16 to 8 units down.
  m->mouse().move_to(320 - 8, 100 + 4);
  kivlib::MouseCounterXY(&x, &y);
  EXPECT_EQ(x, -8);
  EXPECT_EQ(y, 8);
}

}  // namespace
