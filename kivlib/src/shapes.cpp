// Spans, boxes, rectangles, lines, circles and ellipses on the output screen.
//
// Two primitives do all the drawing: HLine hands a clipped row segment to the write mode's row
// filler in one call, PixelModeClip writes one pixel. The steppings keep the widths of the
// 16-bit machine: lines and circles step in 16-bit values that wrap, ellipses in 32-bit ones.
// Points that several steps reach are written each time on purpose, since under G_XOR the
// number of writes decides what stays on the screen.
#include "kivlib/shapes.h"

#include <cstdlib>

#include "kivlib/pixels.h"
#include "kivlib/vgabase.h"

namespace kivlib {

namespace {

int16_t wrap16(int32_t value) { return static_cast<int16_t>(value); }

void plot(int32_t x, int32_t y, uint8_t color) { PixelModeClip(wrap16(x), wrap16(y), color); }

void span(int32_t x, int32_t y, int32_t x1, uint8_t color) {
  HLine(wrap16(x), wrap16(y), wrap16(x1), color);
}

// Calls each(a) for a = from ... to, both included. The counter is wider than the bounds so that
// a bound of 32767 ends the loop instead of wrapping around forever.
template <class Each>
void for_each_inclusive(int16_t from, int16_t to, Each each) {
  for (int32_t a = from; a <= to; ++a) each(static_cast<int16_t>(a));
}

void order_corners(int16_t& X, int16_t& Y, int16_t& X1, int16_t& Y1) {
  if (X > X1) iswap(X, X1);
  if (Y > Y1) iswap(Y, Y1);
}

// Bresenham stepping along the major axis from a to a1 (a <= a1), the minor coordinate starting
// at b and moving towards b1; a tie steps the minor axis. plot_ab gets (major, minor). A run
// with no minor distance never leaves b, so vertical lines need no case of their own.
template <class PlotAB>
void bresenham(int16_t a, int16_t a1, int16_t b, int16_t b1, uint16_t d_major, uint16_t d_minor,
               PlotAB plot_ab) {
  const int16_t step = b <= b1 ? 1 : -1;
  int16_t D = wrap16(2 * d_minor - d_major);
  for_each_inclusive(a, a1, [&](int16_t A) {
    plot_ab(A, b);
    if (D < 0) {
      D = wrap16(D + 2 * d_minor);
    } else {
      D = wrap16(D + 2 * (d_minor - d_major));
      b = wrap16(b + step);
    }
  });
}

// The eighth-circle stepping of radius r: calls each(X, Y) for every step from (0, r) while
// X <= Y; the caller mirrors each step into the other octants.
template <class Each>
void circle_steps(int16_t r, Each each) {
  int16_t D = wrap16(3 - 2 * r);
  int16_t X = 0;
  int16_t Y = r;
  while (X <= Y) {
    each(X, Y);
    const bool was_negative = D < 0;
    X = wrap16(X + 1);
    if (!was_negative) Y = wrap16(Y - 1);
    D = was_negative ? wrap16(D + 4 * X + 6) : wrap16(D + 4 * (X - Y) + 10);
  }
}

// The two-region midpoint stepping of the ellipse with half-axes rx, ry: calls each(x, y) with
// the low 16 bits of every point of the first quadrant, from (0, ry) to (rx, 0). The second
// region goes on with the decision value the first one left.
template <class Each>
void ellipse_steps(int16_t rx, int16_t ry, Each each) {
  const int32_t Ry2 = int32_t{ry} * ry;
  const int32_t Rx2 = int32_t{rx} * rx;
  const int32_t tRy2 = 2 * Ry2;
  const int32_t tRx2 = 2 * Rx2;
  int32_t x = 0;
  int32_t y = ry;
  each(wrap16(x), wrap16(y));

  int32_t p = Ry2 - Rx2 * ry + Rx2 / 4;
  int32_t px = 0;
  int32_t py = tRx2 * y;
  while (px < py) {
    const bool was_negative = p < 0;
    ++x;
    px += tRy2;
    if (!was_negative) {
      --y;
      py -= tRx2;
    }
    p += was_negative ? Ry2 + px : Ry2 + px - py;
    each(wrap16(x), wrap16(y));
  }
  while (y > 0) {
    const bool was_positive = p > 0;
    --y;
    py -= tRx2;
    if (!was_positive) {
      ++x;
      px += tRy2;
    }
    p += was_positive ? Rx2 - py : Rx2 - py + px;
    each(wrap16(x), wrap16(y));
  }
}

}  // namespace

void HLine(int16_t X, int16_t Y, int16_t X1, uint8_t Color) {
  const Screen& out = *VGAOUT;
  if (Y < out.ClipY || Y > out.ClipY1 || X > out.ClipX1 || X1 < out.ClipX) return;
  if (X < out.ClipX) X = out.ClipX;
  if (X1 > out.ClipX1) X1 = out.ClipX1;
  // A reversed span, or one cut by an empty clip rectangle (ClipX > ClipX1), would otherwise
  // run on from X past the clip rectangle and the row.
  if (X > X1) return;
  const int32_t Count = int32_t{X1} - X + 1;
  if (out.Lines != nullptr) {
    PaintMode(out.Lines[Y] + X, Color, Count);
  } else {
    PaintModeVesa(VesaOffset(X, Y), Color, Count);
  }
}

void Box(int16_t X, int16_t Y, int16_t X1, int16_t Y1, uint8_t Color) {
  order_corners(X, Y, X1, Y1);
  for_each_inclusive(Y, Y1, [&](int16_t A) { HLine(X, A, X1, Color); });
}

void Rectangle(int16_t X, int16_t Y, int16_t X1, int16_t Y1, uint8_t Color) {
  order_corners(X, Y, X1, Y1);
  HLine(X, Y, X1, Color);
  HLine(X, Y1, X1, Color);
  // The sides run over the top and bottom rows again, so each corner is written twice.
  for_each_inclusive(Y, Y1, [&](int16_t j) {
    PixelModeClip(X, j, Color);
    PixelModeClip(X1, j, Color);
  });
}

void Line(int16_t X, int16_t Y, int16_t X1, int16_t Y1, uint8_t C) {
  const auto DX = static_cast<uint16_t>(std::abs(wrap16(X - X1)));
  const auto DY = static_cast<uint16_t>(std::abs(wrap16(Y - Y1)));
  if (DX >= DY) {
    // Left to right, so that both directions set the same pixels.
    if (X > X1) {
      iswap(X, X1);
      iswap(Y, Y1);
    }
    if (Y == Y1) {
      HLine(X, Y, X1, C);
      return;
    }
    bresenham(X, X1, Y, Y1, DX, DY, [&](int16_t A, int16_t B) { PixelModeClip(A, B, C); });
  } else {
    // Top to bottom, likewise.
    if (Y > Y1) {
      iswap(X, X1);
      iswap(Y, Y1);
    }
    bresenham(Y, Y1, X, X1, DY, DX, [&](int16_t A, int16_t B) { PixelModeClip(B, A, C); });
  }
}

void Circle(int16_t cx, int16_t cy, int16_t r, uint8_t Color) {
  circle_steps(r, [&](int16_t X, int16_t Y) {
    plot(cx + X, cy + Y, Color);
    plot(cx + Y, cy + X, Color);
    plot(cx + X, cy - Y, Color);
    plot(cx + Y, cy - X, Color);
    plot(cx - X, cy + Y, Color);
    plot(cx - Y, cy + X, Color);
    plot(cx - X, cy - Y, Color);
    plot(cx - Y, cy - X, Color);
  });
}

void FillCircle(int16_t cx, int16_t cy, int16_t r, uint8_t Color, int16_t CB) {
  circle_steps(r, [&](int16_t X, int16_t Y) {
    span(cx - X, cy + Y, cx + X, Color);
    span(cx - X, cy - Y, cx + X, Color);
    span(cx - Y, cy + X, cx + Y, Color);
    span(cx - Y, cy - X, cx + Y, Color);
  });
  if (CB > 0) Circle(cx, cy, r, static_cast<uint8_t>(CB));
}

void Ellipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t Color) {
  ellipse_steps(rx, ry, [&](int16_t x, int16_t y) {
    plot(cx + x, cy + y, Color);
    plot(cx - x, cy + y, Color);
    plot(cx + x, cy - y, Color);
    plot(cx - x, cy - y, Color);
  });
}

void FillEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t Color, int16_t CB) {
  ellipse_steps(rx, ry, [&](int16_t x, int16_t y) {
    span(cx - x, cy + y, cx + x, Color);
    span(cx - x, cy - y, cx + x, Color);
  });
  if (CB > 0) Ellipse(cx, cy, rx, ry, static_cast<uint8_t>(CB));
}

void iswap(int16_t& X, int16_t& Y) {
  const int16_t T = X;
  X = Y;
  Y = T;
}

}  // namespace kivlib
