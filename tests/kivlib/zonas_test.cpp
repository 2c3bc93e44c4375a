// SPDX-License-Identifier: Zlib
// Hot zones: lookup order, active state, inclusive edges, 16-bit wrap and out-of-range numbers.
#include "kivlib/zonas.h"

#include <gtest/gtest.h>

#include "support/machine_fixture.h"

namespace {

using namespace kivlib;

// Checks numbered rectangles that are looked up by point, where GetZone answers the
// lowest-numbered active zone containing the point, or 0. The fixture owns one zone array: a test
// reserves it, sets zones and compares lookups with a table of points, and the teardown releases
// it. Zones count from 1, because element 0 is the header that holds the count. Several tests work
// at the limits of 16-bit coordinates and zone numbers.
struct Point {
  int16_t x, y;
  int16_t zone;  // what GetZone should answer there
};

class ZonasTest : public kivtest::MachineTest {
 protected:
  void TearDown() override {
    // Z is still null in a test that reserves nothing, such as the one for a negative count.
    if (Z != nullptr) ClearZones(Z);
    MachineTest::TearDown();
  }

  // Returns void because ASSERT_NE may only be used in a function that does.
  void reserve(int16_t n) {
    Z = ReserveZone(n);
    ASSERT_NE(Z, nullptr);
  }

  void expect_zones(std::initializer_list<Point> points) {
    for (const Point& p : points) {
      // The point is added to the message, since every failure in this loop reports the same
      // source line.
      EXPECT_EQ(GetZone(Z, p.x, p.y), p.zone) << "at (" << p.x << ", " << p.y << ")";
    }
  }

  Zona Z = nullptr;
};

TEST_F(ZonasTest, EdgesAreInclusiveOnAllFourSides) {
  reserve(1);
  SetZone(Z, 1, 442, 342, 75, 53);  // columns 442..516, rows 342..394
  expect_zones({{442, 342, 1},
                {516, 394, 1},
                {516, 342, 1},
                {442, 394, 1},
                {480, 370, 1},
                {517, 394, 0},
                {516, 395, 0},
                {441, 342, 0},
                {442, 341, 0}});
  // Zone tests the one rectangle it is given and answers 1 or 0. The last column is 442 + 75 - 1 =
  // 516.
  EXPECT_EQ(Zone(Z, 516, 394, 1), 1);
  EXPECT_EQ(Zone(Z, 517, 394, 1), 0);
}

TEST_F(ZonasTest, OverlapsGoToTheLowerNumberWhateverTheOrderTheyWereSet) {
  reserve(3);
  SetZone(Z, 3, 0, 0, 100, 100);  // columns 0..99
  SetZone(Z, 2, 99, 0, 50, 10);   // shares column 99 with zone 3 and zone 1
  SetZone(Z, 1, 99, 5, 1, 1);     // the single point (99, 5)
  // Zone 1 has only row 5, so (99, 4) falls to zone 2; zone 2 has rows 0..9, so (99, 50) falls to
  // zone 3; zone 2 ends at column 148, so (150, 5) is in none.
  expect_zones({{99, 5, 1}, {99, 4, 2}, {99, 50, 3}, {100, 5, 2}, {98, 5, 3}, {150, 5, 0}});
}

TEST_F(ZonasTest, InactiveZonesAreSkippedUntilSwitchedOnAgain) {
  reserve(2);
  SetZone(Z, 1, 10, 10, 20, 20);
  SetZone(Z, 2, 0, 0, 100, 100);
  InactiveZone(Z, 1);
  EXPECT_EQ(GetZone(Z, 15, 15), 2);
  EXPECT_EQ(Zone(Z, 15, 15, 1), 1) << "Zone looks at the rectangle, not the state";
  int16_t x = 0, y = 0, w = 0, h = 0;
  GetArea(Z, 1, x, y, w, h);
  EXPECT_EQ((std::array<int16_t, 4>{x, y, w, h}), (std::array<int16_t, 4>{10, 10, 20, 20}));

  ActiveZone(Z, 1);
  EXPECT_EQ(GetZone(Z, 15, 15), 1);

  InactiveZone(Z, 1);
  InactiveZone(Z, 2);
  EXPECT_EQ(GetZone(Z, 15, 15), 0);
  SetZone(Z, 2, 50, 50, 1, 1);  // setting a zone switches it on with its new rectangle
  // (15, 15) is now outside zone 2's new rectangle, and zone 1 under it is still switched off.
  expect_zones({{50, 50, 2}, {15, 15, 0}});
}

TEST_F(ZonasTest, AnyNonZeroStateCountsAsActive) {
  reserve(1);
  SetZone(Z, 1, 0, 0, 5, 5);
  Z[1].Activa = 7;
  EXPECT_EQ(GetZone(Z, 2, 2), 1);
  Z[1].Activa = 0;
  EXPECT_EQ(GetZone(Z, 2, 2), 0);
}

TEST_F(ZonasTest, ReservedZonesStartInactiveAndMatchNothingEvenWhenSwitchedOn) {
  reserve(3);
  EXPECT_EQ(MaxZone(Z), 3);
  for (int16_t n = 1; n <= 3; ++n) EXPECT_EQ(Z[n].Activa, 0);
  const std::initializer_list<Point> nowhere = {
      {0, 0, 0}, {-1, -1, 0}, {1, 1, 0}, {-32768, -32768, 0}, {32767, 32767, 0}};
  expect_zones(nowhere);
  // Once switched on, only their rectangles keep these zones from matching. They must be empty,
  // not merely zeroed: with inclusive edges, limits of 0 would cover the point (0, 0).
  for (int16_t n = 1; n <= 3; ++n) ActiveZone(Z, n);
  expect_zones(nowhere);
}

TEST_F(ZonasTest, EmptyArrayHasNoZonesAndIgnoresEveryNumber) {
  reserve(0);
  EXPECT_EQ(MaxZone(Z), 0);
  SetZone(Z, 1, 0, 0, 10, 10);  // would write past the header (the sanitizer build notices)
  ActiveZone(Z, 1);
  expect_zones({{0, 0, 0}, {5, 5, 0}});
  EXPECT_EQ(MaxZone(Z), 0);
}

TEST_F(ZonasTest, NumbersOutsideTheArrayChangeNothing) {
  reserve(2);
  SetZone(Z, 1, 0, 0, 10, 10);
  // 0 would address the header, 3 is the first number past the end, and the rest are negative or
  // at the 16-bit limits.
  for (int16_t n : {int16_t{0}, int16_t{3}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
    SCOPED_TRACE(n);
    SetZone(Z, n, 100, 100, 10, 10);
    InactiveZone(Z, n);
    ActiveZone(Z, n);
    // Distinct starting values show that GetArea writes none of its results for a number it
    // rejects.
    int16_t x = 1, y = 2, w = 3, h = 4;
    GetArea(Z, n, x, y, w, h);
    EXPECT_EQ((std::array<int16_t, 4>{x, y, w, h}), (std::array<int16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(MaxZone(Z), 2) << "the header must keep the count";
    expect_zones({{105, 105, 0}, {5, 5, 1}});
  }
}

TEST_F(ZonasTest, WidthOrHeightZeroCoversNothing) {
  reserve(2);
  SetZone(Z, 1, 10, 10, 0, 5);
  SetZone(Z, 2, 20, 10, 5, 0);
  // Width 0 puts the last column at 10 + 0 - 1 = 9, before the first, so neither column 10 nor
  // column 9 can match.
  expect_zones({{10, 10, 0}, {9, 10, 0}, {10, 12, 0}, {20, 10, 0}, {22, 9, 0}, {22, 10, 0}});
  int16_t x = 0, y = 0, w = 1, h = 1;
  GetArea(Z, 1, x, y, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 5);
}

TEST_F(ZonasTest, NegativePositionsCompareSigned) {
  reserve(1);
  SetZone(Z, 1, -10, -5, 20, 10);  // columns -10..9, rows -5..4
  // Compared unsigned, -10 would be 65,526 and lie beyond the last column, 9.
  expect_zones(
      {{-10, -5, 1}, {9, 4, 1}, {0, 0, 1}, {10, 0, 0}, {-11, 0, 0}, {0, 5, 0}, {0, -6, 0}});
}

// GetArea gives back what SetZone took, even where the last column or row wrapped in 16 bits.
TEST_F(ZonasTest, GetAreaReturnsTheRectangleAsSet) {
  struct Area {
    int16_t x, y;
    uint16_t w, h;
    int16_t got_w, got_h;
  };
  const Area areas[] = {
      {68, 384, 150, 60, 150, 60}, {0, 0, 1, 1, 1, 1},
      {-10, -10, 20, 20, 20, 20},  {32000, 0, 1000, 1, 1000, 1},  // last column wraps to -32537
      {0, 0, 40000, 2, -25536, 2},  // an unsigned width beyond 32767 reads back signed
  };
  reserve(2);
  for (const Area& a : areas) {
    SCOPED_TRACE(testing::Message() << a.x << "," << a.y << " " << a.w << "x" << a.h);
    SetZone(Z, 2, a.x, a.y, a.w, a.h);
    int16_t x = 0, y = 0, w = 0, h = 0;
    // The size is recovered modulo 65,536: from 32000 to -32537 is -64,536 + 1,000 - 1,000 +
    // 65,536, which gives back 1000.
    GetArea(Z, 2, x, y, w, h);
    EXPECT_EQ((std::array<int16_t, 4>{x, y, w, h}),
              (std::array<int16_t, 4>{a.x, a.y, a.got_w, a.got_h}));
  }
}

TEST_F(ZonasTest, ARectangleWhoseLastColumnWrapsContainsNothing) {
  reserve(1);
  SetZone(Z, 1, 32000, 0, 1000, 1);
  // 32000 + 1000 - 1 wraps to -32537, and no column is both at least 32000 and at most -32537.
  expect_zones({{32000, 0, 0}, {32767, 0, 0}, {-32537, 0, 0}});
}

TEST_F(ZonasTest, TheLargestCountIsSearchedToTheEnd) {
  reserve(32767);
  EXPECT_EQ(MaxZone(Z), 32767);
  // The last zone has the largest int16_t as its number, so a search that stepped a 16-bit counter
  // past it would wrap instead of ending.
  SetZone(Z, 32767, 5, 5, 1, 1);
  expect_zones({{5, 5, 32767}, {6, 6, 0}});
}

TEST_F(ZonasTest, NegativeCountIsRefused) { EXPECT_EQ(ReserveZone(-1), nullptr); }

}  // namespace
