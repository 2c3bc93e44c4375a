// SPDX-License-Identifier: Zlib
// Integer points and rectangles, and the 16-bit max, min and abs.
//
// All arithmetic is 16-bit and wraps on overflow. A rectangle is half-open for its tests: it
// holds the points with a.x <= x < b.x and a.y <= y < b.y. Width and Height, however, count both
// edges. No operation reorders the corners.
//
// max, min and abs take and give 16-bit values. Unqualified calls with 16-bit arguments pick
// these over the standard ones; qualify (kivlib::abs, std::abs) to be certain.
#pragma once

#include <cstdint>

namespace kivlib {

// value1 if it is greater than value2, else value2.
int16_t max(int16_t value1, int16_t value2);
// value1 if it is less than value2, else value2.
int16_t min(int16_t value1, int16_t value2);
// The 16-bit absolute value: abs(-32768) is -32768, which has no positive counterpart.
int16_t abs(int16_t value);

// A point of 16-bit coordinates.
class TPoint {
 public:
  // Leaves x and y unset.
  TPoint() = default;

  // x = X, y = Y.
  void Assign(int16_t X, int16_t Y);
  // Adds adder to this point and returns it.
  TPoint& operator+=(const TPoint& adder);
  // Subtracts subber from this point and returns it.
  TPoint& operator-=(const TPoint& subber);

  int16_t x;
  int16_t y;
};

// The point (one.x + two.x, one.y + two.y).
TPoint operator+(const TPoint& one, const TPoint& two);
// The point (one.x - two.x, one.y - two.y).
TPoint operator-(const TPoint& one, const TPoint& two);
// 1 if both coordinates are equal, else 0.
int16_t operator==(const TPoint& one, const TPoint& two);
// 1 if either coordinate differs, else 0.
int16_t operator!=(const TPoint& one, const TPoint& two);

// A rectangle from corner a, which its tests include, to corner b, which they leave out.
class TRect {
 public:
  // Both corners at the origin: an empty rectangle.
  TRect();
  // a = (ax, ay), b = (bx, by).
  TRect(int16_t ax, int16_t ay, int16_t bx, int16_t by);
  // a = p1, b = p2.
  TRect(TPoint p1, TPoint p2);

  // a = (ax, ay), b = (bx, by).
  void Assign(int16_t ax, int16_t ay, int16_t bx, int16_t by);
  // Shifts both corners by (aDX, aDY).
  void move(int16_t aDX, int16_t aDY);
  // Shifts corner b by (aDX, aDY); a stays.
  void grow(int16_t aDX, int16_t aDY);
  // The common part of this and r, which may be empty.
  void intersect(const TRect& r);
  // The smallest rectangle holding the corners of this and r.
  void Union(const TRect& r);
  // |b.x - a.x| + 1.
  uint16_t Width() const;
  // |b.y - a.y| + 1.
  uint16_t Height() const;
  // 1 if a.x <= p.x < b.x and a.y <= p.y < b.y, else 0.
  int16_t contains(const TPoint& p) const;
  // 1 if a.x <= x < b.x and a.y <= y < b.y, else 0.
  int16_t contains(int16_t x, int16_t y) const;
  // 1 if both corners are equal, else 0.
  int16_t operator==(const TRect& r) const;
  // 1 if either corner differs, else 0.
  int16_t operator!=(const TRect& r) const;
  // 1 unless a.x < b.x and a.y < b.y, else 0.
  int16_t isEmpty() const;

  TPoint a;  // top-left when a.x <= b.x and a.y <= b.y
  TPoint b;  // bottom-right
};

}  // namespace kivlib
