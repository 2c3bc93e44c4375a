// SPDX-License-Identifier: Zlib
// Integer points and rectangles, and the 16-bit max, min and abs.
#include "kivlib/class/trect.h"

namespace kivlib {

namespace {

// Sums and differences wrap as they did in 16-bit registers.
int16_t wrap16(int32_t value) { return static_cast<int16_t>(value); }

TPoint point(int16_t x, int16_t y) {
  TPoint p;
  p.Assign(x, y);
  return p;
}

}  // namespace

int16_t max(int16_t value1, int16_t value2) { return value1 > value2 ? value1 : value2; }

int16_t min(int16_t value1, int16_t value2) { return value1 < value2 ? value1 : value2; }

// The negation is done in int, so -32768 becomes 32768 and wraps back to -32768, the one negative
// result.
int16_t abs(int16_t value) { return value < 0 ? wrap16(-value) : value; }

void TPoint::Assign(int16_t X, int16_t Y) {
  x = X;
  y = Y;
}

TPoint& TPoint::operator+=(const TPoint& adder) {
  Assign(wrap16(x + adder.x), wrap16(y + adder.y));
  return *this;
}

TPoint& TPoint::operator-=(const TPoint& subber) {
  Assign(wrap16(x - subber.x), wrap16(y - subber.y));
  return *this;
}

TPoint operator+(const TPoint& one, const TPoint& two) {
  TPoint sum = one;
  return sum += two;
}

TPoint operator-(const TPoint& one, const TPoint& two) {
  TPoint difference = one;
  return difference -= two;
}

int16_t operator==(const TPoint& one, const TPoint& two) {
  return one.x == two.x && one.y == two.y ? 1 : 0;
}

int16_t operator!=(const TPoint& one, const TPoint& two) { return (one == two) != 0 ? 0 : 1; }

TRect::TRect() : TRect(0, 0, 0, 0) {}

TRect::TRect(int16_t ax, int16_t ay, int16_t bx, int16_t by) { Assign(ax, ay, bx, by); }

TRect::TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}

void TRect::Assign(int16_t ax, int16_t ay, int16_t bx, int16_t by) {
  a.Assign(ax, ay);
  b.Assign(bx, by);
}

void TRect::move(int16_t aDX, int16_t aDY) {
  const TPoint delta = point(aDX, aDY);
  a += delta;
  b += delta;
}

// Corner a stays put; negative amounts shrink the rectangle and can carry b past a.
void TRect::grow(int16_t aDX, int16_t aDY) { b += point(aDX, aDY); }

// Rectangles that do not overlap leave a past b: x from 0 to 10 with 20 to 30 gives a.x = 20 and
// b.x = 10, which isEmpty reports.
void TRect::intersect(const TRect& r) {
  Assign(max(a.x, r.a.x), max(a.y, r.a.y), min(b.x, r.b.x), min(b.y, r.b.y));
}

// The corners of an empty r count too, so a union with TRect() stretches the result to take in (0,
// 0).
void TRect::Union(const TRect& r) {
  Assign(min(a.x, r.a.x), min(a.y, r.a.y), max(b.x, r.b.x), max(b.y, r.b.y));
}

// Counts both corner columns, in either order: a.x = 2 and b.x = 5 give 4, and so do 5 and 2.
// Equal corners give 1, though isEmpty holds then.
uint16_t TRect::Width() const { return static_cast<uint16_t>(abs(wrap16(b.x - a.x)) + 1); }

uint16_t TRect::Height() const { return static_cast<uint16_t>(abs(wrap16(b.y - a.y)) + 1); }

int16_t TRect::contains(const TPoint& p) const { return contains(p.x, p.y); }

// Column b.x and row b.y lie outside, unlike in Width and Height, so an empty rectangle contains
// no point.
int16_t TRect::contains(int16_t x, int16_t y) const {
  return a.x <= x && x < b.x && a.y <= y && y < b.y ? 1 : 0;
}

int16_t TRect::operator==(const TRect& r) const { return a == r.a && b == r.b ? 1 : 0; }

int16_t TRect::operator!=(const TRect& r) const { return *this == r ? 0 : 1; }

int16_t TRect::isEmpty() const { return a.x < b.x && a.y < b.y ? 0 : 1; }

}  // namespace kivlib
