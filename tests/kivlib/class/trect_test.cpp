// SPDX-License-Identifier: Zlib
// Points, rectangles and the 16-bit max, min and abs, seen from a user translation unit that
// also pulls in the standard ones and opens both namespaces.
#include "kivlib/class/trect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

using namespace std;
using namespace kivlib;

namespace {

TPoint pt(int16_t x, int16_t y) {
  TPoint p;
  p.Assign(x, y);
  return p;
}

void expect_rect(const TRect& r, int16_t ax, int16_t ay, int16_t bx, int16_t by) {
  EXPECT_EQ(r.a.x, ax);
  EXPECT_EQ(r.a.y, ay);
  EXPECT_EQ(r.b.x, bx);
  EXPECT_EQ(r.b.y, by);
}

TEST(IntegerFunctions, QualifiedNamesPickTheirOwnNamespace) {
  // 32768 does not fit in 16 bits, so the library's abs gives -32768 back, while the int version
  // can hold the positive result.
  EXPECT_EQ(kivlib::abs(int16_t{-32768}), -32768);
  EXPECT_EQ(std::abs(-32768), 32768);
  EXPECT_EQ(kivlib::max(int16_t{-1}, int16_t{1}), 1);
  EXPECT_EQ(std::max(-1, 1), 1);
  EXPECT_EQ(kivlib::min(int16_t{-1}, int16_t{1}), -1);
  EXPECT_EQ(std::min(-1, 1), -1);
  static_assert(is_same_v<decltype(kivlib::max(int16_t{1}, int16_t{2})), int16_t>);
  // The return type tells the two apart: the library returns a value, the standard template a
  // reference to one of its arguments.
  static_assert(is_same_v<decltype(std::max(int16_t{1}, int16_t{2})), const int16_t&>);
}

TEST(IntegerFunctions, UnqualifiedCallsResolveWithoutAmbiguity) {
  // 16-bit arguments match the library's exactly; int arguments match the standard ones.
  static_assert(is_same_v<decltype(max(int16_t{1}, int16_t{2})), int16_t>);
  static_assert(is_same_v<decltype(min(int16_t{1}, int16_t{2})), int16_t>);
  static_assert(is_same_v<decltype(max(1, 2)), const int&>);
  EXPECT_EQ(abs(int16_t{-32768}), -32768);
  EXPECT_EQ(abs(-32768), 32768);
  // A result of 2.5 shows that the floating-point overload was chosen; a conversion to an integer
  // would have lost the fraction.
  EXPECT_EQ(abs(-2.5), 2.5);
}

TEST(IntegerFunctions, SixteenBitEdges) {
  struct Case {
    int16_t v1, v2, max, min;
  };
  // Each row holds the two arguments, then the expected max and min; the extremes appear in both
  // orders.
  const Case cases[] = {{-32768, 32767, 32767, -32768},
                        {32767, -32768, 32767, -32768},
                        {0, -1, 0, -1},
                        {5, 5, 5, 5},
                        {-7, -3, -3, -7}};
  for (const Case& k : cases) {
    EXPECT_EQ(kivlib::max(k.v1, k.v2), k.max) << k.v1 << ", " << k.v2;
    EXPECT_EQ(kivlib::min(k.v1, k.v2), k.min) << k.v1 << ", " << k.v2;
  }
  const int16_t abs_cases[][2] = {{0, 0},         {1, 1},          {-1, 1},
                                  {32767, 32767}, {-32767, 32767}, {-32768, -32768}};
  for (const auto& k : abs_cases) EXPECT_EQ(kivlib::abs(k[0]), k[1]) << k[0];
}

TEST(TPoint, ArithmeticWrapsAt16Bits) {
  TPoint d = pt(5, 7) - pt(2, 9);
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.y, -2);
  TPoint s = pt(5, 7) + pt(2, 9);
  EXPECT_EQ(s.x, 7);
  EXPECT_EQ(s.y, 16);

  // Both coordinates sit at a limit: 32767 + 1 wraps to -32768 and -32768 - 1 to 32767.
  // Subtracting the same point wraps them back.
  TPoint p = pt(32767, -32768);
  TPoint& r = (p += pt(1, -1));
  // The compound operators must return the left operand itself, not a copy, so addresses are
  // compared.
  EXPECT_EQ(&r, &p);
  EXPECT_EQ(p.x, -32768);
  EXPECT_EQ(p.y, 32767);
  TPoint& q = (p -= pt(1, -1));
  EXPECT_EQ(&q, &p);
  EXPECT_EQ(p.x, 32767);
  EXPECT_EQ(p.y, -32768);
}

TEST(TPoint, ComparisonsAnswerOneOrZero) {
  EXPECT_EQ(pt(1, 2) == pt(1, 2), 1);
  EXPECT_EQ(pt(1, 2) != pt(1, 2), 0);
  // Each point differs in one coordinate only, so a comparison that ignored x or y would be
  // caught.
  for (const TPoint& other : {pt(0, 2), pt(1, 3)}) {
    EXPECT_EQ(pt(1, 2) == other, 0);
    EXPECT_EQ(pt(1, 2) != other, 1);
  }
}

TEST(TRect, Construction) {
  expect_rect(TRect(), 0, 0, 0, 0);
  EXPECT_EQ(TRect().isEmpty(), 1);
  expect_rect(TRect(1, 2, 3, 4), 1, 2, 3, 4);
  // Corners are stored as given, not sorted: b may lie left of and above a.
  expect_rect(TRect(pt(-1, -2), pt(-3, -4)), -1, -2, -3, -4);
  TRect r(9, 9, 9, 9);
  r.Assign(4, 3, 2, 1);
  expect_rect(r, 4, 3, 2, 1);
  TRect copy(r);
  EXPECT_EQ(copy == r, 1);
}

TEST(TRect, ContainsIsHalfOpen) {
  const TRect r(0, 0, 10, 10);
  struct Case {
    int16_t x, y, inside;
  };
  // The edges through a belong to the rectangle, those through b do not: 0 and 9 are inside, 10 is
  // outside.
  const Case cases[] = {{0, 0, 1},  {9, 9, 1},  {10, 5, 0},  {5, 10, 0},
                        {-1, 5, 0}, {5, -1, 0}, {10, 10, 0}, {0, 9, 1}};
  for (const Case& k : cases) {
    EXPECT_EQ(r.contains(k.x, k.y), k.inside) << k.x << ", " << k.y;
    EXPECT_EQ(r.contains(pt(k.x, k.y)), k.inside) << k.x << ", " << k.y;
  }
}

TEST(TRect, WidthAndHeightCountBothEdges) {
  struct Case {
    TRect r;
    // Unsigned, because the largest expected width, 32769, exceeds the int16_t range.
    uint16_t width, height;
  };
  // The size is the absolute difference plus one, so 0 to 10 gives 11. From -32768 to 32767 the
  // difference 65535 wraps to -1, giving 1 + 1 = 2. From 0 to -32768 the absolute value stays
  // -32768, and adding one gives -32767, which reads as 32769 unsigned.
  const Case cases[] = {
      {TRect(0, 0, 10, 10), 11, 11},
      {TRect(5, 5, 5, 9), 1, 5},
      {TRect(10, 0, 0, 10), 11, 11},  // reversed corners count the same
      // The difference wraps at 16 bits before its absolute value is taken.
      {TRect(-32768, 0, 32767, 0), 2, 1},
      {TRect(0, 0, -32768, 0), 32769, 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.r.Width(), k.width) << k.r.a.x << ".." << k.r.b.x;
    EXPECT_EQ(k.r.Height(), k.height) << k.r.a.y << ".." << k.r.b.y;
  }
}

TEST(TRect, EmptyUnlessBothSpansArePositive) {
  struct Case {
    TRect r;
    int16_t empty;
  };
  // Emptiness follows the half-open rule of contains, not Width: x from 5 to 5 has width 1 but
  // holds no point.
  const Case cases[] = {{TRect(0, 0, 1, 1), 0},   {TRect(5, 5, 5, 9), 1},
                        {TRect(10, 0, 0, 10), 1}, {TRect(0, 10, 10, 0), 1},
                        {TRect(0, 0, 0, 0), 1},   {TRect(-5, -5, -4, -4), 0}};
  for (const Case& k : cases) {
    EXPECT_EQ(k.r.isEmpty(), k.empty)
        << k.r.a.x << "," << k.r.a.y << " " << k.r.b.x << "," << k.r.b.y;
    // Only empty rectangles go on to the scan, which must find no point inside; its range of -12
    // to 12 reaches past every corner in the table.
    if (k.empty == 0) continue;
    for (int16_t x = -12; x <= 12; ++x)
      for (int16_t y = -12; y <= 12; ++y) EXPECT_EQ(k.r.contains(x, y), 0) << x << ", " << y;
  }
}

TEST(TRect, IntersectAndUnion) {
  // Intersecting takes the larger a and the smaller b. For disjoint rectangles that leaves
  // reversed corners, 20 and 10, which isEmpty reports as empty.
  TRect i(0, 0, 10, 10);
  i.intersect(TRect(20, 20, 30, 30));
  expect_rect(i, 20, 20, 10, 10);
  EXPECT_EQ(i.isEmpty(), 1);

  TRect overlap(0, 0, 10, 10);
  overlap.intersect(TRect(5, -5, 20, 8));
  expect_rect(overlap, 5, 0, 10, 8);

  // The union is the bounding rectangle, so it also takes in points of neither operand, such as
  // (0, -5).
  TRect u(0, 0, 10, 10);
  u.Union(TRect(5, -5, 20, 8));
  expect_rect(u, 0, -5, 20, 10);
}

TEST(TRect, MoveAndGrow) {
  TRect g(1, 1, 4, 4);
  // Only corner b moves, 4 + 2 = 6 and 4 + 3 = 7; a stays where it was, whereas move shifts both
  // corners.
  g.grow(2, 3);
  expect_rect(g, 1, 1, 6, 7);
  TRect m(1, 1, 4, 4);
  m.move(2, 3);
  expect_rect(m, 3, 4, 6, 7);
  // Moving wraps like point arithmetic: 32767 + 1 becomes -32768 in both corners.
  TRect w(32767, 0, 32767, 0);
  w.move(1, -1);
  expect_rect(w, -32768, -1, -32768, -1);
}

TEST(TRect, ComparisonsAnswerOneOrZero) {
  const TRect r(1, 2, 3, 4);
  EXPECT_EQ(r == TRect(1, 2, 3, 4), 1);
  EXPECT_EQ(r != TRect(1, 2, 3, 4), 0);
  // One rectangle differs in its first coordinate and the other in its last, so both corners must
  // take part in the comparison.
  for (const TRect& other : {TRect(0, 2, 3, 4), TRect(1, 2, 3, 5)}) {
    EXPECT_EQ(r == other, 0);
    EXPECT_EQ(r != other, 1);
  }
}

}  // namespace
