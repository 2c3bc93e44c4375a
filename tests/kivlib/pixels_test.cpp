// SPDX-License-Identifier: Zlib
// Pixels, write modes and clipping, on memory screens and on the banked VESA screen.
#include "kivlib/pixels.h"

#include <gtest/gtest.h>

#include "platform/video_bios.h"
#include "support/machine_fixture.h"

namespace {

using namespace kivlib;
using kivtest::MachineTest;

using PixelsTest = MachineTest;

// One write mode with the three routines SetWriteMode must install for it and the byte it must
// leave; the memory and VESA tests both run through the same rows.
struct ModeCase {
  GfxMode mode;
  uint8_t expected;  // 0xCC on the screen combined with 0xAA
  PixelProc pixel;
  PaintProc paint;
  PaintVesaProc paint_vesa;
};

// 0xCC is 11001100 and 0xAA is 10101010, so each of the four bit pairs occurs: AND gives 10001000
// (0x88), OR 11101110 (0xEE), XOR 01100110 (0x66). All four results differ, so a mix-up between
// modes shows.
const ModeCase kModes[] = {
    {G_PUT, 0xAA, PutByte, _fmemPUT, _fmemsetVESA},
    {G_AND, 0x88, AndByte, _fmemAND, _fmemAND_VESA},
    {G_OR, 0xEE, OrByte, _fmemOR, _fmemOR_VESA},
    {G_XOR, 0x66, XorByte, _fmemXOR, _fmemXOR_VESA},
};

TEST_F(PixelsTest, PutModeIsInForceFromTheStart) {
  EXPECT_EQ(GetWriteMode(), G_PUT);
  EXPECT_EQ(PixelMode, &PutByte);
  EXPECT_EQ(PaintMode, &_fmemPUT);
  EXPECT_EQ(PaintModeVesa, &_fmemsetVESA);
}

TEST_F(PixelsTest, EachModeSelectsItsRoutinesAndCombines) {
  Screen& s = memory_screen(4, 4);
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.mode);
    SetWriteMode(c.mode);
    EXPECT_EQ(GetWriteMode(), c.mode);
    EXPECT_EQ(PixelMode, c.pixel);
    EXPECT_EQ(PaintMode, c.paint);
    EXPECT_EQ(PaintModeVesa, c.paint_vesa);
    // The background is stored again on each pass, because the previous mode left its own result
    // in this pixel.
    s.Lines[2][1] = 0xCC;
    PixelModeClip(1, 2, 0xAA);
    EXPECT_EQ(s.Lines[2][1], c.expected);
    EXPECT_EQ(GetByte(1, 2), c.expected);
  }
}

TEST_F(PixelsTest, EachModeCombinesOnTheVesaScreen) {
  enter_vesa640();
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.mode);
    SetWriteMode(c.mode);
    // PutByte stores whatever mode is set, so it lays down the background; only the call through
    // PixelMode combines.
    PutByte(639, 479, 0xCC);
    PixelMode(639, 479, 0xAA);
    EXPECT_EQ(GetByte(639, 479), c.expected);
    EXPECT_EQ(vram(639 + 479 * 640), c.expected);
  }
  // The last pixel is at 639 + 479 * 640 = 307199, and 307199 / 65536 gives bank 4.
  EXPECT_EQ(LastBank, 4);
}

TEST_F(PixelsTest, UnknownModeIsStoredButKeepsTheRoutines) {
  // G_OR goes first so that routines kept from before can be told from a fall back to the G_PUT
  // ones.
  SetWriteMode(G_OR);
  SetWriteMode(static_cast<GfxMode>(7));
  EXPECT_EQ(GetWriteMode(), 7);
  EXPECT_EQ(PixelMode, &OrByte);
  EXPECT_EQ(PaintMode, &_fmemOR);
  EXPECT_EQ(PaintModeVesa, &_fmemOR_VESA);
}

TEST_F(PixelsTest, XorTwiceRestoresThePixel) {
  Screen& s = memory_screen(3, 3);
  s.Lines[1][1] = 0x5A;
  SetWriteMode(G_XOR);
  PixelModeClip(1, 1, 0x3F);
  EXPECT_EQ(s.Lines[1][1], 0x5A ^ 0x3F);
  PixelModeClip(1, 1, 0x3F);
  EXPECT_EQ(s.Lines[1][1], 0x5A);
}

TEST_F(PixelsTest, BankSwitchesOnlyWhenThePixelLeavesTheBank) {
  enter_vesa640();
  // Taken after the mode is entered, so that only calls made by the pixel routines count.
  const uint64_t before = m->counters().calls(0x10);
  PutByte(0, 103, 0x11);  // offset 10000h + 384
  EXPECT_EQ(m->service<platform::VideoBios>(0x10).counters().bank_switches, 1u);
  EXPECT_EQ(LastBank, 1);
  EXPECT_EQ(m->card().window_position(), 1);
  // The window shows bank 1, so the pixel is at 65920 - 65536 = 384 in it, while vram() takes the
  // full offset.
  EXPECT_EQ(StartVGA[384], 0x11);
  PutByte(1, 103, 0x22);
  EXPECT_EQ(m->counters().calls(0x10), before + 1);
  EXPECT_EQ(vram(0x10000 + 384), 0x11);
  EXPECT_EQ(vram(0x10000 + 385), 0x22);
  // Back to a pixel of bank 0: one more switch, and reading needs none after it.
  PutByte(639, 0, 0x33);
  EXPECT_EQ(GetByte(639, 0), 0x33);
  EXPECT_EQ(m->service<platform::VideoBios>(0x10).counters().bank_switches, 2u);
  EXPECT_EQ(LastBank, 0);
}

class ClipTest : public MachineTest {
 protected:
  // A 20x10 memory screen, all 0x09, clipped to (5, 2)-(8, 6).
  void SetUp() override {
    MachineTest::SetUp();
    s = &memory_screen(20, 10);
    // The fill is non-zero so that the 0 PointModeClip returns for a clipped point can't be
    // mistaken for a pixel that was read.
    for (int y = 0; y < 10; ++y) _fmemPUT(s->Lines[y], 0x09, 20);
    SetClip(*s, 5, 2, 8, 6);
  }
  Screen* s = nullptr;
};

TEST_F(ClipTest, PointsOutsideAreNeitherDrawnNorRead) {
  // One point just beyond each edge of the rectangle, then two with a negative coordinate.
  const int16_t outside[][2] = {{4, 3}, {9, 3}, {6, 1}, {6, 7}, {-1, 3}, {6, -1}};
  for (const auto& p : outside) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
    PixelModeClip(p[0], p[1], 0x70);
    EXPECT_EQ(PointModeClip(p[0], p[1]), 0);
    // Negative coordinates have no pixel to look up, so for them only the returned 0 is checked.
    if (p[0] >= 0 && p[1] >= 0) {
      EXPECT_EQ(s->Lines[p[1]][p[0]], 0x09);
    }
  }
  // Both corners belong to the rectangle, so columns 5 to 8 and rows 2 to 6 can be drawn.
  const int16_t corners[][2] = {{5, 2}, {8, 2}, {5, 6}, {8, 6}};
  for (const auto& p : corners) {
    PixelModeClip(p[0], p[1], 0x70);
    EXPECT_EQ(s->Lines[p[1]][p[0]], 0x70);
    EXPECT_EQ(PointModeClip(p[0], p[1]), 0x70);
  }
}

TEST_F(ClipTest, OutputScreenDecidesTheRectangle) {
  Screen& other = memory_screen(20, 10);  // now the output screen, whole clip
  PixelModeClip(0, 0, 0x71);
  EXPECT_EQ(other.Lines[0][0], 0x71);
  // The clip rectangle is kept per screen: s still has (5, 2)-(8, 6), so (0, 0), just drawn on the
  // other screen, is now outside.
  SetOut(*s);
  EXPECT_EQ(PointModeClip(0, 0), 0);
}

TEST_F(PixelsTest, SetClipCorners) {
  struct Case {
    int16_t x, y, x1, y1;      // asked
    int16_t cx, cy, cx1, cy1;  // kept
  };
  // Near corners are only raised to 0 and far ones only lowered to AX - 1 and AY - 1, so a near
  // corner of 700 stays and leaves an empty rectangle.
  const Case cases[] = {
      {-10, -10, 999, 999, 0, 0, 639, 479},
      {0, 0, -1, -1, 0, 0, 639, 479},        // negative far corners count as very large
      {700, 0, 800, 479, 700, 0, 639, 479},  // empty: left of the right edge
      {10, 20, 30, 40, 10, 20, 30, 40},
      {0, 0, 639, 479, 0, 0, 639, 479},
      {0, 0, 640, 480, 0, 0, 639, 479},
      {30, 40, 10, 20, 30, 40, 10, 20},  // corners are not ordered
      {5, 500, 6, 600, 5, 500, 6, 479},
  };
  Screen s;
  s.AX = 640;
  s.AY = 480;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.x1 << "," << c.y1);
    SetClip(s, c.x, c.y, c.x1, c.y1);
    int16_t x, y, x1, y1;
    GetClip(s, x, y, x1, y1);
    EXPECT_EQ(x, c.cx);
    EXPECT_EQ(y, c.cy);
    EXPECT_EQ(x1, c.cx1);
    EXPECT_EQ(y1, c.cy1);
  }
  // The last case left (5, 500)-(6, 479), so all four values have to change here.
  ResetClip(s);
  int16_t x, y, x1, y1;
  GetClip(s, x, y, x1, y1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(x1, 639);
  EXPECT_EQ(y1, 479);
}

TEST_F(PixelsTest, EmptyClipDrawsNothingOnTheVesaScreen) {
  enter_vesa640();
  SetClip(vesa, 700, 0, 800, 479);
  // 639 fails against the left edge 700, while 700 and 750 fail against the right edge 639, so no
  // column can pass both tests.
  for (int16_t x : {int16_t{639}, int16_t{700}, int16_t{750}}) PixelModeClip(x, 10, 0x55);
  EXPECT_EQ(vram(10 * 640 + 639), 0);
  EXPECT_EQ(m->service<platform::VideoBios>(0x10).counters().bank_switches, 0u);
}

}  // namespace
