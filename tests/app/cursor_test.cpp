// SPDX-License-Identifier: Zlib
// The software cursor: saved background, clipping at the screen's edges, and when
// GestionaRaton returns.
#include "app/cursor.h"

#include <memory>
#include <vector>

#include "app/globals.h"
#include "app/startup.h"
#include "platform/headless.h"
#include "platform/mouse_service.h"
#include "support/machine_fixture.h"

namespace {

class CursorTest : public kivtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    if (std::unique_ptr<platform::HeadlessBackend> own = backend()) {
      m = &platform::install_machine(std::make_unique<platform::Machine>(config(), std::move(own)));
      m->catch_exits();
    }
    ASSERT_EQ(app::IniciaSistema(), -1);
    // A cursor image: a filled 15x19 block of colour 9 with a transparent (0) column at x=5.
    kivlib::Box(100, 100, 114, 118, 9);
    kivlib::Box(105, 100, 105, 118, 0);
    kivlib::GetSprite(1, 100, 100, 114, 118, 0);
    kivlib::Box(100, 100, 114, 118, 0);
    // A background with a pattern, so that a stale restore would show.
    for (int16_t y = 0; y < 480; ++y) kivlib::HLine(0, y, 639, static_cast<uint8_t>(y & 0x7F));
  }
  void TearDown() override {
    kivlib::ClearSpriteBank();
    std::free(app::BackMouse);
    app::BackMouse = nullptr;
    MachineTest::TearDown();
  }

  // Override to run on a headless back end of the test's own.
  virtual std::unique_ptr<platform::HeadlessBackend> backend() { return nullptr; }

  std::vector<uint8_t> screen() {
    const auto& memory = m->card().memory();
    return {memory.begin(), memory.begin() + 640 * 480};
  }
  platform::HeadlessBackend& input() {
    return dynamic_cast<platform::HeadlessBackend&>(m->backend());
  }
};

TEST_F(CursorTest, ShowDrawsClippedAndHideRestores) {
  struct Case {
    int units_x, units_y;
    uint16_t mx, my;
    int drawn;  // pixels the cursor changed
  } cases[] = {
      {800, 800, 100, 100, 14 * 19},      // whole image: 15 columns less the transparent one
      {5120, 800, 640, 100, 0},           // one column past the right edge: nothing drawn
      {800, 3840, 100, 480, 0},           // one row past the bottom
      {630 * 8, 800, 630, 100, 9 * 19},   // columns 630-639 drawn, less the transparent one
      {800, 470 * 8, 100, 470, 14 * 10},  // rows 470-479
  };
  const std::vector<uint8_t> before = screen();
  for (const Case& c : cases) {
    m->mouse().move_to(c.units_x, c.units_y);
    app::ShowM();
    EXPECT_EQ(app::Mx, c.mx);
    EXPECT_EQ(app::My, c.my);
    const std::vector<uint8_t> shown = screen();
    int drawn = 0;
    for (size_t i = 0; i < shown.size(); ++i) drawn += shown[i] != before[i] ? 1 : 0;
    EXPECT_EQ(drawn, c.drawn) << c.mx << "," << c.my;
    app::HideM();
    EXPECT_EQ(screen(), before) << "restored at " << c.mx << "," << c.my;
  }
}

TEST_F(CursorTest, HeldButtonReturnsAfterOnePoll) {
  m->mouse().move_to(800, 800);
  app::ShowM();
  m->mouse().set_buttons(1);
  const uint64_t polls = m->service<platform::MouseService>(0x33).counters().calls[3];
  app::GestionaRaton();
  // One pass of three queries (x, y, buttons), then ShowM's two.
  EXPECT_EQ(m->service<platform::MouseService>(0x33).counters().calls[3] - polls, 5u);
  EXPECT_EQ(app::Mx, 100);
}

TEST_F(CursorTest, MotionWithinAPixelDoesNotWakeIt) {
  m->mouse().move_to(800, 800);
  app::ShowM();
  const int64_t start = m->now_ns();
  input().schedule({start + 50'000'000, platform::InputEvent::Kind::MoveTo, 807, 807});
  input().schedule({start + 100'000'000, platform::InputEvent::Kind::MoveTo, 808, 807});
  app::GestionaRaton();
  EXPECT_GE(m->now_ns(), start + 100'000'000);
  EXPECT_EQ(app::Mx, 101);
  EXPECT_EQ(app::My, 100);
}

// Counts the times the machine lets the host rest (where a window shows the frame due and
// waits) with the cursor not on the screen at (Mx, My).
class CursorWatch : public platform::HeadlessBackend {
 public:
  int rests = 0;
  int away = 0;
  void idle(platform::Machine& machine) override {
    ++rests;
    if (!drawn(machine)) ++away;
    HeadlessBackend::idle(machine);
  }

 private:
  // The image's opaque pixels (all but column 5, colour 9) at (Mx, My).
  static bool drawn(platform::Machine& machine) {
    const std::vector<uint8_t>& memory = machine.card().memory();
    for (int y = 0; y < 19; ++y) {
      for (int x = 0; x < 15; ++x) {
        const int sx = app::Mx + x;
        const int sy = app::My + y;
        if (x == 5 || sx >= 640 || sy >= 480) continue;
        if (memory[static_cast<size_t>(sy) * 640 + sx] != 9) return false;
      }
    }
    return true;
  }
};

class CursorRestTest : public CursorTest {
 protected:
  std::unique_ptr<platform::HeadlessBackend> backend() override {
    auto own = std::make_unique<CursorWatch>();
    watch = own.get();
    return own;
  }
  CursorWatch* watch = nullptr;
};

// Whichever of GestionaRaton's queries first sees the mouse moved (x, y or the buttons), the
// cursor is drawn again before the host may rest: a frame shown then never lacks it. Moves come
// at times that fall on every query of a pass.
TEST_F(CursorRestTest, TheHostRestsOnlyWithTheCursorDrawn) {
  m->mouse().move_to(800, 800);
  app::ShowM();
  const int64_t start = m->now_ns();
  constexpr int kMoves = 200;
  for (int i = 1; i <= kMoves; ++i) {
    const int x = 100 + (i % 2) * 200;  // rows far from the background's colour 9
    input().schedule(
        {start + i * 3'007'000, platform::InputEvent::Kind::MoveTo, x * 8, 1600 + i * 8});
  }
  for (int i = 0; i < kMoves && input().input_pending(); ++i) app::GestionaRaton();
  EXPECT_FALSE(input().input_pending());
  EXPECT_GT(watch->rests, kMoves / 2);
  EXPECT_EQ(watch->away, 0) << "of " << watch->rests << " rests";
}

}  // namespace
