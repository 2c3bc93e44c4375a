// SPDX-License-Identifier: Zlib
// Banked transfers on the emulated 640x480 VESA screen, and the memory-side fillers.
#include "kivlib/banked.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "support/machine_fixture.h"

namespace {

using namespace kivlib;
using kivtest::MachineTest;

// Drives the VESA fill, copy and combining routines against an emulated card and compares display
// memory, the bank switches in the trace and LastBank with values worked out by hand. A linear
// offset splits into a bank (offset / 65536) and a place in the 64 KB window, so the cases gather
// around multiples of 65536, where a run has to be cut and the bank switched. Screen-to-screen
// copies build on the same idea with a rectangle of known pixels. The fillers that work on plain
// memory are checked on small vectors without a machine.
constexpr uint32_t kScreenBytes = 640 * 480;

class BankedTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    enter_vesa640();
    // Tracing starts only after the mode is set, so the mode change itself adds nothing to the
    // switches a test reads back.
    m->set_tracing(true);
  }
  // Display memory, linear offsets [from, to), all equal to `value`.
  bool all_equal(uint32_t from, uint32_t to, uint8_t value) {
    // Reads the card's memory directly, not through the window, so a check neither depends on the
    // selected bank nor changes it.
    const std::vector<uint8_t>& mem = m->card().memory();
    for (uint32_t i = from; i < to; ++i) {
      if (mem[i] != value) return false;
    }
    return true;
  }
};

TEST_F(BankedTest, FillAcrossABankEndSwitchesOnce) {
  // 65536 - 65530 = 6 bytes go to bank 0 and the other 14 to the start of bank 1. Bank 0 is
  // already selected, so only the switch to 1 is traced.
  _fmemsetVESA(65530, 0x5A, 20);
  EXPECT_EQ(bank_switches(), std::vector<uint16_t>{1});
  EXPECT_EQ(LastBank, 1);
  EXPECT_TRUE(all_equal(65530, 65550, 0x5A));
  EXPECT_EQ(vram(65529), 0);
  EXPECT_EQ(vram(65550), 0);
}

TEST_F(BankedTest, FillOfTheWholeScreenWalksFiveBanks) {
  // 307200 bytes are four full banks of 65536 and 45056 bytes of a fifth, which makes bank 4 the
  // last.
  _fmemsetVESA(0, 0x21, kScreenBytes);
  EXPECT_EQ(bank_switches(), (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(LastBank, 4);
  EXPECT_TRUE(all_equal(0, kScreenBytes, 0x21));
  EXPECT_EQ(vram(kScreenBytes), 0);
}

TEST_F(BankedTest, RunEndingAtTheBankEndStaysInThatBank) {
  std::vector<uint8_t> source(100);
  std::iota(source.begin(), source.end(), uint8_t{1});
  // 65436 + 100 = 65536, so the last byte lands on 65535. A routine that switched as soon as the
  // window was used up would leave LastBank at 1.
  _fmemcpyVESA(65436, source.data(), 100);
  EXPECT_TRUE(bank_switches().empty());
  EXPECT_EQ(LastBank, 0);
  EXPECT_EQ(vram(65436), 1);
  EXPECT_EQ(vram(65535), 100);
  EXPECT_EQ(vram(65536), 0);
}

TEST_F(BankedTest, CountZeroOnlySelectsTheBank) {
  // 0x30005 lies in bank 3. The bank is selected before the count is looked at, so even an empty
  // run moves the window.
  _fmemsetVESA(0x30005, 0x44, 0);
  EXPECT_EQ(bank_switches(), std::vector<uint16_t>{3});
  EXPECT_EQ(LastBank, 3);
  _fmemOR_VESA(0x30010, 0x44, 0);  // already selected: no call
  EXPECT_EQ(bank_switches().size(), 1u);
  EXPECT_TRUE(all_equal(0x30000, 0x30020, 0));
}

TEST_F(BankedTest, NegativeCountMovesNothing) {
  std::vector<uint8_t> buffer(16, 0xEE);
  _fmemsetVESA(100, 0x44, -5);
  _fmemcpyVESA(100, buffer.data(), -1);
  // Cut to 16 bits, -70000 would become 61072, a positive count; the sign has to be judged on all
  // 32 bits.
  _fmemcpyFromVESA(buffer.data(), 100, -70000);
  _fmemXOR_VESA(100, 0x44, -5);
  EXPECT_TRUE(all_equal(0, 0x10000, 0));
  EXPECT_EQ(buffer, std::vector<uint8_t>(16, 0xEE));
}

// Offsets no screen has still land in the window: every byte written is one of the window's,
// and LastBank is bits 16-23 of the run's last piece.
TEST_F(BankedTest, OffsetsPastAnyScreenStayInTheWindow) {
  struct Case {
    int32_t off;
    uint8_t last_bank;
  };
  // From -1 the first byte uses bank 0xFF at 0xFFFF, then the offset wraps to 0 and the rest goes
  // to bank 0. 0x7FFFFFF0 leaves room for 16 bytes and carries into 0x80000000, whose bits 16-23
  // are 0. From -65536 all 40 bytes fit in bank 0xFF.
  const Case cases[] = {
      {-1, 0x00}, {-65536, 0xFF}, {0x7FFFFFF0, 0x00}, {0x00FFFFF0, 0x00}, {0x01230000, 0x23}};
  std::vector<uint8_t> bytes(40, 0x3C);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off);
    _fmemsetVESA(c.off, 0x11, 40);
    _fmemcpyVESA(c.off, bytes.data(), 40);
    _fmemcpyFromVESA(bytes.data(), c.off, 40);
    _fmemXOR_VESA(c.off, 0x11, 40);
    EXPECT_EQ(LastBank, c.last_bank);
  }
}

TEST_F(BankedTest, CopyRoundTripsAcrossSeveralBanks) {
  std::vector<uint8_t> source(200000);
  // The i / 256 term makes neighbouring 256-byte stretches differ; i * 7 alone would repeat every
  // 256 bytes and hide a shift of that size.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + i / 256);
  _fmemcpyVESA(12345, source.data(), static_cast<int32_t>(source.size()));
  // 212344 / 65536 = 3, the bank of the last byte copied, not of the one after it.
  EXPECT_EQ(LastBank, (12345 + 200000 - 1) / 65536);
  const std::vector<uint8_t>& mem = m->card().memory();
  ASSERT_TRUE(std::equal(source.begin(), source.end(), mem.begin() + 12345));
  EXPECT_EQ(mem[12344], 0);
  EXPECT_EQ(mem[12345 + 200000], 0);

  // One guard byte on each side of the copy shows a read that stores too early or too much.
  std::vector<uint8_t> back(source.size() + 2, 0xEE);
  _fmemcpyFromVESA(back.data() + 1, 12345, static_cast<int32_t>(source.size()));
  EXPECT_TRUE(std::equal(source.begin(), source.end(), back.begin() + 1));
  EXPECT_EQ(back.front(), 0xEE);
  EXPECT_EQ(back.back(), 0xEE);
}

struct ProcCall {
  uint8_t* buffer;
  uint8_t value;
  int32_t count;
  bool operator==(const ProcCall&) const = default;
};
// Global because record_call is handed over as a plain function and has no other place to keep its
// calls; each use has to clear it first.
std::vector<ProcCall> g_calls;
void record_call(uint8_t* Buffer, uint8_t Value, int32_t Count) {
  g_calls.push_back({Buffer, Value, Count});
}

TEST_F(BankedTest, OperationCallsItsRoutineOncePerBankPiece) {
  g_calls.clear();
  // A run of exactly one bank must give one call with 65536, with no empty piece after it. The
  // count needs more than 16 bits.
  _fmemOPERATION_VESA(0x10000, 0x0F, 0x10000, record_call);
  EXPECT_EQ(g_calls, (std::vector<ProcCall>{{StartVGA, 0x0F, 65536}}));
  EXPECT_EQ(LastBank, 1);

  g_calls.clear();
  _fmemOPERATION_VESA(65530, 0x0F, 20, record_call);
  EXPECT_EQ(g_calls, (std::vector<ProcCall>{{StartVGA + 65530, 0x0F, 6}, {StartVGA, 0x0F, 14}}));
}

TEST_F(BankedTest, CombiningFillersAcrossABankEnd) {
  struct Case {
    PaintVesaProc fill;
    uint8_t expected;  // 0xCC combined with 0xAA
  };
  const Case cases[] = {
      {_fmemsetVESA, 0xAA}, {_fmemAND_VESA, 0x88}, {_fmemOR_VESA, 0xEE}, {_fmemXOR_VESA, 0x66}};
  for (const Case& c : cases) {
    // Refilled for each routine, since the previous one left its own result there. 0x2FFF0 has 16
    // bytes left in bank 2, so 24 go to bank 3.
    _fmemsetVESA(0x2FFF0, 0xCC, 40);
    c.fill(0x2FFF0, 0xAA, 40);
    EXPECT_TRUE(all_equal(0x2FFF0, 0x2FFF0 + 40, c.expected)) << int{c.expected};
    EXPECT_EQ(vram(0x2FFF0 + 40), 0);
  }
}

TEST(MemoryFillers, CountsBelowOneChangeNothing) {
  for (int32_t count : {0, -5}) {
    std::vector<uint8_t> bytes(8, 0x0F);
    _fmemOR(bytes.data(), 0xF0, count);
    _fmemXOR(bytes.data(), 0xF0, count);
    _fmemAND(bytes.data(), 0x00, count);
    EXPECT_EQ(bytes, std::vector<uint8_t>(8, 0x0F)) << count;
  }
}

TEST(MemoryFillers, CombineEveryByteOfTheCount) {
  std::vector<uint8_t> bytes(6, 0x0F);
  _fmemOR(bytes.data(), 0x30, 2);
  // 0x0F becomes 0x3F by OR, 0xF0 by XOR and 0x03 by AND. The sixth byte is in no range and keeps
  // 0x0F.
  _fmemXOR(bytes.data() + 2, 0xFF, 2);
  _fmemAND(bytes.data() + 4, 0x03, 1);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x3F, 0x3F, 0xF0, 0xF0, 0x03, 0x0F}));
}

TEST(MemoryFillers, PutTakesTheCountAsSixteenBits) {
  std::vector<uint8_t> bytes(8, 0);
  // 0x10003 keeps only its low 16 bits, which is 3.
  _fmemPUT(bytes.data(), 0x61, 0x10003);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x61, 0x61, 0x61, 0, 0, 0, 0, 0}));
}

// A source screen whose byte (x, y) is a pattern unique within a small rectangle.
uint8_t pattern(int x, int y) { return static_cast<uint8_t>(1 + x + 16 * y); }

class ScreenToVesaTest : public BankedTest {
 protected:
  void SetUp() override {
    BankedTest::SetUp();
    ASSERT_EQ(NewScreen(source, 12, 8), 1);
    for (int y = 0; y < 8; ++y) {
      // Values run from 1 to 1 + 11 + 16 * 7 = 124 and are never 0, so a pixel that was drawn can
      // be told from a cleared screen.
      for (int x = 0; x < 12; ++x) source.Lines[y][x] = pattern(x, y);
    }
  }
  void TearDown() override {
    ClearScreen(source);
    BankedTest::TearDown();
  }
  Screen source;
};

TEST_F(ScreenToVesaTest, RectangleLandsAtItsCornerWhateverBanksItSpans) {
  struct Case {
    int16_t x3, y3;
  };
  // 102 x 640 + 250 = 65530: the first row crosses into bank 1; at x 60 it does not, the second
  // row starts in bank 1; 102 x 640 + 630 ends one byte past bank 0 only on row 0.
  const Case cases[] = {{250, 102}, {60, 102}, {0, 0}, {630, 101}, {246, 102}, {630, 470}};
  // At 246 the first row ends on 102 * 640 + 255 = 65535, the last byte of bank 0. At 630 the ten
  // pixels end on 639, the last column.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x3 << "," << c.y3);
    // Besides clearing the previous round's rectangle, this leaves bank 4 selected, so the copy
    // can't rely on starting from bank 0.
    _fmemsetVESA(0, 0, kScreenBytes);
    ScreenToVesa(source, 1, 2, 10, 5, c.x3, c.y3);  // 10 x 4 pixels
    EXPECT_EQ(LastBank, 0);
    EXPECT_EQ(m->card().window_position(), 0);
    const std::vector<uint8_t>& mem = m->card().memory();
    uint32_t drawn = 0;
    for (int y = 0; y < 4; ++y) {
      const uint32_t row = (c.y3 + y) * 640u + c.x3;
      for (int x = 0; x < 10; ++x) {
        ASSERT_EQ(mem[row + x], pattern(1 + x, 2 + y)) << x << "," << y;
      }
      drawn += 10;
    }
    uint32_t nonzero = 0;
    // With all 40 expected pixels already checked, an equal count proves that nothing else on the
    // screen was touched.
    for (uint32_t i = 0; i < kScreenBytes; ++i) nonzero += mem[i] != 0;
    EXPECT_EQ(nonzero, drawn);
  }
}

TEST_F(ScreenToVesaTest, SwitchesWhereRowsCrossAndEndsOnBankZero) {
  ScreenToVesa(source, 0, 0, 9, 2, 250, 102);
  // Bank 0 at the start regardless of LastBank, bank 1 inside row 0, bank 0 at the end.
  EXPECT_EQ(bank_switches(), (std::vector<uint16_t>{0, 1, 0}));
  EXPECT_EQ(vram(65530), pattern(0, 0));
  EXPECT_EQ(vram(65535), pattern(5, 0));
  EXPECT_EQ(vram(65536), pattern(6, 0));
  EXPECT_EQ(vram(65536 + 634), pattern(0, 1));

  // Empties the trace so that the next check sees the switches of the second copy alone.
  m->trace().clear();
  ScreenToVesa(source, 0, 0, 9, 2, 60, 102);
  EXPECT_EQ(bank_switches(), (std::vector<uint16_t>{0, 1, 0}));
  EXPECT_EQ(vram(102 * 640 + 69), pattern(9, 0));
  EXPECT_EQ(vram(65536 + 444), pattern(0, 1));
}

TEST_F(ScreenToVesaTest, EmptyRectanglesCopyNothing) {
  // Both edges belong to the rectangle: 2 - 3 + 1 = 0 columns, then 4 - 5 + 1 = 0 rows, then 0 - 9
  // + 1 = -8 columns.
  ScreenToVesa(source, 3, 0, 2, 7, 10, 10);  // zero wide
  ScreenToVesa(source, 0, 5, 9, 4, 10, 10);  // no rows
  ScreenToVesa(source, 9, 0, 0, 7, 10, 10);  // right of the left edge: nothing, not a wrap
  EXPECT_TRUE(all_equal(0, kScreenBytes, 0));
  EXPECT_EQ(LastBank, 0);
}

class ScreenCopyTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    from = &memory_screen(40, 10);
    to = &memory_screen(40, 10);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 40; ++x) from->Lines[y][x] = pattern(x, y);
    }
  }
  // Bytes of `to` that are not 0.
  int changed() {
    int n = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 40; ++x) n += to->Lines[y][x] != 0;
    }
    return n;
  }
  Screen* from = nullptr;
  Screen* to = nullptr;
};

TEST_F(ScreenCopyTest, CopiesTheRectangleToItsCorner) {
  ScreenCopy(*from, *to, 10, 2, 19, 4, 3, 5);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 10; ++x) EXPECT_EQ(to->Lines[5 + y][3 + x], pattern(10 + x, 2 + y));
  }
  // 10 columns by 3 rows; any other number means pixels outside the target rectangle.
  EXPECT_EQ(changed(), 30);
}

TEST_F(ScreenCopyTest, OneRowAndReversedEdges) {
  ScreenCopy(*from, *to, 10, 7, 19, 7, 0, 0);
  EXPECT_EQ(changed(), 10);
  EXPECT_EQ(to->Lines[0][9], pattern(19, 7));
  // The width is the distance between the edges; the copy starts at Xo all the same.
  ScreenCopy(*from, *to, 19, 1, 10, 1, 0, 9);
  EXPECT_EQ(to->Lines[9][0], pattern(19, 1));
  EXPECT_EQ(to->Lines[9][9], pattern(28, 1));
  // The target isn't cleared between the two copies, so rows 0 and 9 add up to 20.
  EXPECT_EQ(changed(), 20);
}

TEST_F(ScreenCopyTest, ToTheVgaRealScreen) {
  ASSERT_EQ(InitGraphMode(VGA320), -1);
  Screen vga;
  NewRealVga(vga);
  // The rectangle ends at x 319, y 199, the last pixel of the screen, at offset 63999.
  ScreenCopy(*from, vga, 0, 0, 39, 9, 280, 190);
  EXPECT_EQ(vram(199 * 320 + 319), pattern(39, 9));
  EXPECT_EQ(vram(190 * 320 + 280), pattern(0, 0));
  ClearRealVga(vga);
}

}  // namespace
