// SPDX-License-Identifier: Zlib
// Video modes, screens and bank switching on the emulated machine.
#include "kivlib/vgabase.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/video_bios.h"
#include "support/machine_fixture.h"

namespace {

using namespace kivlib;
using kivtest::MachineTest;
using platform::TraceEvent;

using VgabaseTest = MachineTest;

// Checks mode setting, screen records and bank selection by comparing what the library believes
// with what the emulated card holds. A typical test enters a mode, fills a Screen from it, makes
// that screen the output and then writes pixels or selects banks. The library's side is read from
// globals such as LastBank, InfoVesa and RealScreenWidth, the card's side from its mode, window
// position and video memory. Order matters, because a VESA mode set drops the output screen and
// NewRealVesa takes its size from the mode information, so both have to follow the mode set.
TEST_F(VgabaseTest, StartsAsAtProgramLoad) {
  EXPECT_EQ(GetGraphMode(), VESA640);
  EXPECT_EQ(GetOut(), nullptr);
  EXPECT_EQ(LastBank, 0);
  EXPECT_EQ(VgaOut_AX, 640);
  EXPECT_EQ(StartVGA, platform::display_window());
  // Before any mode is entered the real VESA screen is described as 640x480.
  Screen s;
  NewRealVesa(s);
  EXPECT_EQ(s.AX, 640);
  EXPECT_EQ(s.AY, 480);
  EXPECT_EQ(s.Lines, nullptr);
}

TEST_F(VgabaseTest, SetVesaIssuesItsThreeBiosCallsInOrder) {
  Screen s;
  // An output screen is set first, so that the null found at the end shows SetVESA dropped it.
  SetOut(s);
  m->set_tracing(true);
  EXPECT_EQ(SetVESA(0x101), 0x004F);
  const std::vector<TraceEvent> calls = traced(0x10);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].a, 0x4FFF);
  EXPECT_EQ(calls[0].d, 0x0001);
  EXPECT_EQ(calls[1].a, 0x4F02);
  EXPECT_EQ(calls[1].b, 0x0101);
  // The mode information is asked for last, after the mode set, which lets a refused mode leave
  // InfoVesa as it was.
  EXPECT_EQ(calls[2].a, 0x4F01);
  EXPECT_EQ(calls[2].c, 0x0101);
  EXPECT_EQ(GetOut(), nullptr);
  EXPECT_EQ(m->card().mode(), 0x101);
  EXPECT_EQ(InfoVesa.Granularity, 64);
}

TEST_F(VgabaseTest, EachVesaModeSetsExtentsAndBankCount) {
  struct Case {
    ScrMode mode;
    uint16_t width, height;
    uint8_t banks;  // whole 64 KB banks of one page, truncated
  };
  // 640 x 480 is 307,200 bytes, 4.69 banks of 65,536, so 4; 800 x 600 gives 7.32, so 7. The two
  // larger modes divide evenly into 12 and 20.
  const Case cases[] = {
      {VESA640, 640, 480, 4},
      {VESA800, 800, 600, 7},
      {VESA1024, 1024, 768, 12},
      {VESA1280, 1280, 1024, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(InitGraphMode(c.mode), -1);
    EXPECT_EQ(GetGraphMode(), c.mode);
    EXPECT_EQ(RealScreenWidth, c.width - 1);
    EXPECT_EQ(RealScreenHeight, c.height - 1);
    EXPECT_EQ(InfoVesa.Width, c.width);
    EXPECT_EQ(InfoVesa.Height, c.height);
    EXPECT_EQ(InfoVesa.NumberOfBanks, c.banks);
    Screen s;
    NewRealVesa(s);
    EXPECT_EQ(s.AX, c.width);
    EXPECT_EQ(s.AY, c.height);
    EXPECT_EQ(VgaOut_AX, c.width);
    EXPECT_EQ(s.ClipX1, c.width - 1);
    EXPECT_EQ(s.ClipY1, c.height - 1);
  }
}

TEST_F(VgabaseTest, Vga320AlwaysSucceedsAndKeepsTheVesaScreenSize) {
  ASSERT_EQ(InitGraphMode(VESA800), -1);
  Screen s;
  NewRealVesa(s);
  EXPECT_EQ(InitGraphMode(VGA320), -1);
  EXPECT_EQ(GetGraphMode(), VGA320);
  EXPECT_EQ(m->card().mode(), 0x13);
  EXPECT_EQ(RealScreenWidth, 319);
  EXPECT_EQ(RealScreenHeight, 199);
  // Under VGA320 the VESA descriptor keeps the sizes it had.
  NewRealVesa(s);
  EXPECT_EQ(s.AX, 800);
  EXPECT_EQ(s.AY, 600);
}

TEST_F(VgabaseTest, UnknownModeChangesNothing) {
  ASSERT_EQ(InitGraphMode(VESA1024), -1);
  // Counted after the valid mode set, so an equal count at the end shows the unknown mode never
  // reached the BIOS, although it answers -1 just as a successful set does.
  const uint64_t calls = m->counters().calls(0x10);
  EXPECT_EQ(InitGraphMode(static_cast<ScrMode>(0x100)), -1);
  EXPECT_EQ(GetGraphMode(), VESA1024);
  EXPECT_EQ(RealScreenWidth, 1023);
  EXPECT_EQ(m->counters().calls(0x10), calls);
}

TEST_F(VgabaseTest, ModeChangesKeepOutputScreenAndBank) {
  enter_vesa640();
  SetBank(2);
  // Unlike InitGraphMode, these two calls change only the card: the library still reports VESA640
  // while the card is in mode 3.
  SetVGA256();
  EXPECT_EQ(m->card().mode(), 0x13);
  SetCO80();
  EXPECT_EQ(m->card().mode(), 0x03);
  EXPECT_EQ(GetOut(), &vesa);
  EXPECT_EQ(LastBank, 2);
  EXPECT_EQ(GetGraphMode(), VESA640);
}

// A mode set puts the card's window back at bank 0: the bank the library selected before is
// forgotten with it, or the next pixel would land in bank 0 at its offset in another bank.
TEST_F(VgabaseTest, ASecondModeSetForgetsTheBankSelected) {
  enter_vesa640();
  // 479 * 640 is 306,560, which is 4 * 65,536 + 44,416: the pixel lies in bank 4 at offset 44,416.
  PutByte(0, 479, 0x21);
  ASSERT_EQ(LastBank, 4);
  ASSERT_EQ(InitGraphMode(VESA640), -1);
  EXPECT_EQ(LastBank, 0);
  NewRealVesa(vesa);
  SetOut(vesa);
  PutByte(0, 479, 0x42);
  EXPECT_EQ(vram(479 * 640), 0x42);
  // 256 + 69 * 640 is that same 44,416 in bank 0, where the pixel would land if LastBank still
  // said 4 and the switch were skipped.
  EXPECT_EQ(vram(256 + 69 * 640), 0);
}

class RefusingCardTest : public MachineTest {
 protected:
  platform::MachineConfig config() const override {
    platform::MachineConfig c;
    c.refused_modes = {0x101};
    return c;
  }
};

TEST_F(RefusingCardTest, RefusedModeKeepsPreviousModeButTakesItsExtents) {
  // A mode that works comes first, so there is an earlier mode and its information to be kept;
  // this is the one 4F01h call counted below.
  ASSERT_EQ(InitGraphMode(VESA800), -1);
  Screen s;
  SetOut(s);
  m->set_tracing(true);
  EXPECT_EQ(InitGraphMode(VESA640), 0);
  EXPECT_EQ(GetGraphMode(), VESA800);
  EXPECT_EQ(RealScreenWidth, 639);
  EXPECT_EQ(RealScreenHeight, 479);
  EXPECT_EQ(GetOut(), nullptr);
  // The mode information is not asked for, so it still describes 800x600.
  EXPECT_EQ(m->service<platform::VideoBios>(0x10).counters().vbe_calls[0x01], 1u);
  EXPECT_EQ(InfoVesa.Width, 800);
  // Tracing began after the first mode, so these two are the refused attempt's 4FFFh and 4F02h
  // calls.
  EXPECT_EQ(traced(0x10).size(), 2u);
  EXPECT_EQ(SetVESA(0x101), 0);
}

TEST_F(VgabaseTest, BankIsConvertedToGranularityUnits) {
  // Set before the mode is entered, because the library learns the granularity from the
  // information it reads during the mode set.
  m->card().set_granularity(4);
  enter_vesa640();
  SetBank(3);
  // Bank 3 starts at 3 * 64 = 192 KB, and 192 / 4 gives position 48.
  EXPECT_EQ(m->card().window_position(), 48);
  EXPECT_EQ(LastBank, 3);
  // The window shows bank 3: what is written there lands at 3 x 64 KB.
  StartVGA[5] = 0x77;
  EXPECT_EQ(vram(0x30005), 0x77);
}

TEST_F(VgabaseTest, GranularitiesGiveTheirWindowPositions) {
  struct Case {
    uint16_t granularity;
    uint16_t bank;
    uint16_t position;
  };
  // Position is bank * 64 / granularity: 5 * 64 / 16 = 20, 7 * 64 / 4 = 112 and 3 * 64 / 32 = 6.
  const Case cases[] = {{64, 5, 5}, {16, 5, 20}, {4, 7, 112}, {32, 3, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.granularity);
    m->card().set_granularity(c.granularity);
    ASSERT_EQ(InitGraphMode(VESA640), -1);
    SetBank(c.bank);
    EXPECT_EQ(m->card().window_position(), c.position);
    SetBank(0);  // the next case starts from bank 0
  }
}

TEST_F(VgabaseTest, SetBankBeforeAnyVesaModeTakes64KbGranularity) {
  // No mode set has filled InfoVesa yet, and a granularity of 0 cannot be divided by; taken as 64,
  // it makes the position equal the bank number.
  ASSERT_EQ(InfoVesa.Granularity, 0);
  SetBank(3);
  EXPECT_EQ(m->card().window_position(), 3);
  EXPECT_EQ(LastBank, 3);
}

TEST_F(VgabaseTest, BiosReportingZeroGranularityIsTakenAs64Kb) {
  m->card().set_granularity(0);
  enter_vesa640();
  // Here the 0 comes from the card through a completed mode set, and SetBank has to cope with it
  // in the same way.
  ASSERT_EQ(InfoVesa.Granularity, 0);
  SetBank(2);
  EXPECT_EQ(m->card().window_position(), 2);
}

TEST_F(VgabaseTest, SetBankAlwaysCallsTheBiosAndKeepsLowByte) {
  enter_vesa640();
  m->set_tracing(true);
  SetBank(1);
  // The repeated bank still costs a BIOS call: SetBank does not compare with LastBank first.
  SetBank(1);
  // Only the low byte, 2, is kept.
  SetBank(0x102);
  EXPECT_EQ(m->service<platform::VideoBios>(0x10).counters().bank_switches, 3u);
  EXPECT_EQ(LastBank, 2);
  const std::vector<TraceEvent> calls = traced(0x10);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].a, 0x4F05);
  EXPECT_EQ(calls[0].b, 0x0000);
  EXPECT_EQ(calls[0].d, 1);
}

TEST_F(VgabaseTest, LargestModeReachesBankOneThroughTheWindow) {
  ASSERT_EQ(InitGraphMode(VESA1280), -1);
  NewRealVesa(vesa);
  SetOut(vesa);
  // 52 * 1280 is 66,560, or 10400h: bank 1, offset 400h. SelectBank switches to that bank and
  // returns the offset, 1024.
  EXPECT_EQ(VesaOffset(0, 52), 0x10400);
  const uint16_t in_window = SelectBank(VesaOffset(0, 52));
  EXPECT_EQ(in_window, 1024);
  EXPECT_EQ(LastBank, 1);
  StartVGA[in_window] = 0x3C;
  EXPECT_EQ(vram(52 * 1280), 0x3C);
}

TEST_F(VgabaseTest, NewScreenBuildsZeroedRowsAndWholeClip) {
  Screen s;
  ASSERT_EQ(NewScreen(s, 7, 3), 1);
  EXPECT_EQ(s.AX, 7);
  EXPECT_EQ(s.AY, 3);
  EXPECT_EQ(s.ClipX, 0);
  EXPECT_EQ(s.ClipY, 0);
  // Clip limits are inclusive, so 7 columns end at 6.
  EXPECT_EQ(s.ClipX1, 6);
  EXPECT_EQ(s.ClipY1, 2);
  for (int y = 0; y < 3; ++y) {
    ASSERT_NE(s.Lines[y], nullptr);
    for (int x = 0; x < 7; ++x) EXPECT_EQ(s.Lines[y][x], 0);
  }
  EXPECT_NE(s.Lines[0], s.Lines[1]);
  ClearScreen(s);
}

TEST_F(VgabaseTest, NewScreenEmptyExtents) {
  Screen no_rows;
  ASSERT_EQ(NewScreen(no_rows, 100, 0), 1);
  EXPECT_NE(no_rows.Lines, nullptr);
  // A last row of -1 lies before the first row, 0, which makes the clip empty; the row table
  // exists all the same and is released as usual.
  EXPECT_EQ(no_rows.ClipY1, -1);
  ClearScreen(no_rows);

  Screen no_columns;
  ASSERT_EQ(NewScreen(no_columns, 0, 10), 1);
  for (int y = 0; y < 10; ++y) EXPECT_NE(no_columns.Lines[y], nullptr);
  EXPECT_EQ(no_columns.ClipX1, -1);
  EXPECT_EQ(no_columns.ClipY1, 9);
  ClearScreen(no_columns);
}

TEST_F(VgabaseTest, NewScreenRefusesRowTableOf64KbOrMore) {
  // The table is counted at 4 bytes a row: 16,384 rows make exactly 65,536 bytes and are refused,
  // while 16,383 make 65,532 and fit.
  for (uint16_t rows : {uint16_t{16384}, uint16_t{16385}, uint16_t{65535}}) {
    SCOPED_TRACE(rows);
    Screen s{.AX = 5, .AY = 6, .ClipX = 1, .ClipY = 2, .ClipX1 = 3, .ClipY1 = 4, .Lines = nullptr};
    ScreenLines stale = nullptr;
    // Lines starts non-null so that the null afterwards can only come from NewScreen; the other
    // fields must survive the refusal.
    s.Lines = &stale;
    EXPECT_EQ(NewScreen(s, 10, rows), 0);
    EXPECT_EQ(s.Lines, nullptr);
    EXPECT_EQ(s.AX, 5);
    EXPECT_EQ(s.AY, 6);
    EXPECT_EQ(s.ClipX, 1);
    EXPECT_EQ(s.ClipY1, 4);
  }
  Screen largest;
  ASSERT_EQ(NewScreen(largest, 1, 16383), 1);
  // Writing to the last row shows that the table is filled right to its end.
  largest.Lines[16382][0] = 9;
  ClearScreen(largest);
}

TEST_F(VgabaseTest, RealVgaScreenRowsLieInTheWindow) {
  ASSERT_EQ(InitGraphMode(VGA320), -1);
  Screen s;
  NewRealVga(s);
  ASSERT_NE(s.Lines, nullptr);
  EXPECT_EQ(s.AX, 320);
  EXPECT_EQ(s.AY, 200);
  EXPECT_EQ(s.ClipX1, 319);
  EXPECT_EQ(s.ClipY1, 199);
  EXPECT_EQ(s.Lines[0], StartVGA);
  // The whole 320 x 200 picture is 64,000 bytes and fits in one 64 KB window, so rows can point
  // straight into it without bank switching.
  EXPECT_EQ(s.Lines[199], StartVGA + 199 * 320);
  // Still the value from program load: NewRealVga leaves it alone, whereas NewRealVesa sets it.
  EXPECT_EQ(VgaOut_AX, 640);
  s.Lines[199][5] = 0x42;
  EXPECT_EQ(vram(199 * 320 + 5), 0x42);
  EXPECT_EQ(m->frame().pixels.at(199 * 320 + 5), 0x42);
  ClearRealVga(s);

  Screen banked;
  NewRealVesa(banked);
  ClearRealVga(banked);  // no table: nothing to release
}

}  // namespace
