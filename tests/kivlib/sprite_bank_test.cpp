// SPDX-License-Identifier: Zlib
// The sprite bank: slot ranges, ownership of records, block sizes and the record layout.
// Releases are proven by the sanitizer build: a record the bank forgets to free is a leak, one it
// frees twice or too early is a use-after-free. Packed header fields are read through unary +:
// gtest binds its arguments by reference, and a reference to a packed field is misaligned.
#include "kivlib/sprite_bank.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "support/machine_fixture.h"

namespace {

using kivtest::exit_status;

using namespace kivlib;

class SpriteBankTest : public kivtest::MachineTest {
 protected:
  // A small record of the caller's, as a capture would make it.
  static Spr* record(uint16_t ax, uint16_t ay) {
    Spr* s = ReserveBlock(ax, ay);
    EXPECT_NE(s, nullptr);
    return s;
  }
};

TEST_F(SpriteBankTest, NoTableAtProgramLoad) {
  EXPECT_EQ(SpriteBank, nullptr);
  EXPECT_EQ(GetMaxSpriteBank(), 0);
}

TEST_F(SpriteBankTest, ThreeSlotsAreZeroToTwoAndSlotThreeEndsTheProgram) {
  ASSERT_EQ(SetMaxSpriteBank(3), 1);
  EXPECT_EQ(GetMaxSpriteBank(), 2);
  for (uint16_t n = 0; n <= 2; ++n) {
    EXPECT_EQ(SpritePtr(n), nullptr);
    DelSprite(n);  // an empty slot in range: nothing to do, no exit
  }
  for (uint16_t n : {uint16_t{3}, uint16_t{4}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(exit_status([n] { DelSprite(n); }), -1);
    EXPECT_EQ(SpritePtr(n), nullptr) << "no slot to read out there";
  }
}

TEST_F(SpriteBankTest, PushSpriteOutOfRangeEndsTheProgramAndStoresNothing) {
  ASSERT_EQ(SetMaxSpriteBank(3), 1);
  Spr* s = record(2, 2);
  EXPECT_EQ(exit_status([s] { PushSprite(3, s); }), -1);
  for (uint16_t n = 0; n <= 2; ++n) EXPECT_EQ(SpritePtr(n), nullptr);
  std::free(s);  // still the caller's
}

TEST_F(SpriteBankTest, PushSpriteStoresAndReplacesReleasingTheOldRecord) {
  ASSERT_EQ(SetMaxSpriteBank(3), 1);
  Spr* first = record(4, 4);
  Spr* second = record(8, 8);
  PushSprite(1, first);
  EXPECT_EQ(SpritePtr(1), first);
  EXPECT_EQ(SpriteBank[1], first);
  PushSprite(1, second);  // first is released here
  EXPECT_EQ(SpritePtr(1), second);
  EXPECT_EQ(+SpritePtr(1)->AX, 8);
  EXPECT_EQ(SpritePtr(0), nullptr);
  EXPECT_EQ(SpritePtr(2), nullptr);
}

TEST_F(SpriteBankTest, DelSpriteReleasesAndEmptiesOnlyItsSlot) {
  ASSERT_EQ(SetMaxSpriteBank(3), 1);
  Spr* keep = record(1, 1);
  PushSprite(0, keep);
  PushSprite(2, record(1, 1));
  DelSprite(2);
  EXPECT_EQ(SpritePtr(2), nullptr);
  EXPECT_EQ(SpritePtr(0), keep);
  DelSprite(2);  // again, now empty
  EXPECT_EQ(SpritePtr(2), nullptr);
}

TEST_F(SpriteBankTest, ClearSpriteBankReleasesEverythingAndKeepsMaxSprite) {
  ASSERT_EQ(SetMaxSpriteBank(3), 1);
  for (uint16_t n = 0; n <= 2; ++n) PushSprite(n, record(n, 3));
  ClearSpriteBank();
  EXPECT_EQ(SpriteBank, nullptr);
  EXPECT_EQ(GetMaxSpriteBank(), 2);
  ClearSpriteBank();  // no table: nothing to do
  EXPECT_EQ(SpriteBank, nullptr);
  EXPECT_EQ(GetMaxSpriteBank(), 2);
}

// Without a table there are no slots, though MaxSprite still tells the old size.
TEST_F(SpriteBankTest, WithoutATableEverySlotIsOutOfRange) {
  ASSERT_EQ(SetMaxSpriteBank(3), 1);
  ClearSpriteBank();
  EXPECT_EQ(exit_status([] { DelSprite(0); }), -1);
  EXPECT_EQ(SpritePtr(0), nullptr);
  Spr* s = record(1, 1);
  EXPECT_EQ(exit_status([s] { PushSprite(1, s); }), -1);
  std::free(s);
}

TEST_F(SpriteBankTest, SetMaxSpriteBankAgainDiscardsEverySpriteForAnEmptyTable) {
  ASSERT_EQ(SetMaxSpriteBank(3), 1);
  PushSprite(0, record(2, 2));
  PushSprite(2, record(2, 2));
  ASSERT_EQ(SetMaxSpriteBank(10), 1);
  EXPECT_EQ(GetMaxSpriteBank(), 9);
  for (uint16_t n = 0; n <= 9; ++n) EXPECT_EQ(SpritePtr(n), nullptr);
  PushSprite(9, record(1, 1));  // the new last slot is usable
  EXPECT_NE(SpritePtr(9), nullptr);
}

// The table takes 4 bytes a slot in one allocation below 64 KB: 1 to 16383 slots.
TEST_F(SpriteBankTest, SetMaxSpriteBankResults) {
  struct Case {
    uint16_t n;
    int16_t result;
  };
  const Case cases[] = {{1, 1}, {2, 1}, {16383, 1}, {16384, 0}, {16385, 0}, {0xFFFF, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    ASSERT_EQ(SetMaxSpriteBank(5), 1);
    PushSprite(4, record(3, 3));
    EXPECT_EQ(SetMaxSpriteBank(c.n), c.result);
    if (c.result == 1) {
      ASSERT_NE(SpriteBank, nullptr);
      EXPECT_EQ(GetMaxSpriteBank(), c.n - 1);
      EXPECT_EQ(SpritePtr(GetMaxSpriteBank()), nullptr);
      DelSprite(GetMaxSpriteBank());
      EXPECT_EQ(exit_status([] { DelSprite(static_cast<uint16_t>(GetMaxSpriteBank() + 1)); }), -1);
    } else {
      // The old bank is gone with its sprite; MaxSprite tells its old size.
      EXPECT_EQ(SpriteBank, nullptr);
      EXPECT_EQ(GetMaxSpriteBank(), 4);
    }
  }
}

// Size = AX * AY + 15, and that many bytes really are there to write.
TEST_F(SpriteBankTest, ReserveBlockSizes) {
  struct Case {
    uint16_t ax, ay;
    uint32_t size;
  };
  const Case cases[] = {{15, 19, 300},     {0, 0, 15},        {0, 7, 15},        {1, 1, 16},
                        {255, 256, 65295}, {65520, 1, 65535}, {1, 65520, 65535}, {16, 4095, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ax << "x" << c.ay);
    Spr* b = ReserveBlock(c.ax, c.ay);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(+b->Size, c.size);
    EXPECT_EQ(+b->AX, c.ax);
    EXPECT_EQ(+b->AY, c.ay);
    EXPECT_EQ(+b->HotX, 0);
    EXPECT_EQ(+b->HotY, 0);
    auto* bytes = reinterpret_cast<uint8_t*>(b);
    std::memset(bytes + 13, 0xA5, c.size - 13);  // the pixels and the two spare bytes
    std::free(b);
  }
}

// Sizes that reach 64 KB would have wrapped to a block far too small for its pixels.
TEST_F(SpriteBankTest, ReserveBlockRefusesSizesThatWrap) {
  const std::pair<uint16_t, uint16_t> cases[] = {{65521, 1}, {1, 65521},       {256, 256},
                                                 {16, 4096}, {0xFFFF, 0xFFFF}, {4096, 16}};
  for (auto [ax, ay] : cases) {
    EXPECT_EQ(ReserveBlock(ax, ay), nullptr) << ax << "x" << ay;
  }
}

// The header is stored and saved as it stands: little-endian fields at fixed offsets.
TEST_F(SpriteBankTest, BlockHeaderLayout) {
  Spr* b = ReserveBlock(3, 2);
  ASSERT_NE(b, nullptr);
  b->HotX = -2;
  b->HotY = 0x0102;
  uint8_t header[13];
  std::memcpy(header, b, sizeof header);
  const uint8_t expected[13] = {0, 21, 0, 0, 0, 3, 0, 2, 0, 0xFE, 0xFF, 0x02, 0x01};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(header[i], expected[i]) << "byte " << i;
  std::free(b);
}

TEST_F(SpriteBankTest, APushedBlockBelongsToTheBank) {
  ASSERT_EQ(SetMaxSpriteBank(3), 1);
  Spr* block = ReserveBlock(15, 19);
  ASSERT_NE(block, nullptr);
  PushSprite(2, block);
  EXPECT_EQ(SpritePtr(2), block);
  ClearSpriteBank();  // releases the block: the caller must not
}

TEST_F(SpriteBankTest, ResetReleasesTheBankAndForgetsItsSize) {
  ASSERT_EQ(SetMaxSpriteBank(3), 1);
  PushSprite(1, record(2, 2));
  detail::reset_sprite_bank();
  EXPECT_EQ(SpriteBank, nullptr);
  EXPECT_EQ(GetMaxSpriteBank(), 0);
}

}  // namespace
