// SPDX-License-Identifier: Zlib
// Spans, boxes, rectangles, lines, circles and ellipses on the output screen.
//
// Two primitives do all the drawing: HLine hands a clipped row segment to the write mode's row
// filler in one call, PixelModeClip writes one pixel. The steppings keep the widths of the
// 16-bit machine: lines and circles step in 16-bit values that wrap, ellipses in 32-bit ones.
// Points that several steps reach are written each time on purpose, since under G_XOR the
// number of writes decides what stays on the screen.
#include "kivlib/shapes.h"

#include <cstdlib>

#include "kivlib/banked.h"
#include "kivlib/pixels.h"
#include "kivlib/vgabase.h"

namespace kivlib {

namespace {

int16_t wrap16(int32_t value) { return static_cast<int16_t>(value); }

// Cuts the span X..X1 of row Y to the clip rectangle of `out`; false when nothing is left.
bool clip_span(const Screen& out, int16_t Y, int16_t& X, int16_t& X1) {
  if (Y < out.ClipY || Y > out.ClipY1 || X > out.ClipX1 || X1 < out.ClipX) return false;
  if (X < out.ClipX) X = out.ClipX;
  if (X1 > out.ClipX1) X1 = out.ClipX1;
  // A reversed span, or one cut by an empty clip rectangle (ClipX > ClipX1), would otherwise
  // run on from X past the clip rectangle and the row.
  return X <= X1;
}

// The number of pixels from X to X1, both included, for a span that clip_span left.
int32_t span_count(int16_t X, int16_t X1) { return int32_t{X1} - X + 1; }

// Whether the output screen has a row table: storing bytes into its rows then changes neither
// the screen, nor its clip rectangle, nor the write mode, so a shape drawn only with the G_PUT
// routines may read them once.
bool rows_out() { return VGAOUT != nullptr && VGAOUT->Lines != nullptr; }

// Runs draw(put) where put(X, Y, C) does what PixelModeClip(X, Y, C) does. Under PutByte on a
// row table put stores the byte against the output screen read once; any other pixel routine
// may change the screen or the mode, so each pixel then goes through PixelModeClip.
template <class Draw>
void with_pixels(Draw draw) {
  if (PixelMode == PutByte && rows_out()) {
    draw([out = *VGAOUT](int16_t X, int16_t Y, uint8_t C) {
      if (detail::inside_clip(out, X, Y)) out.Lines[Y][X] = C;
    });
  } else {
    draw([](int16_t X, int16_t Y, uint8_t C) { PixelModeClip(X, Y, C); });
  }
}

// Runs draw(span) where span(X, Y, X1, C) does what HLine(X, Y, X1, C) does; likewise, under
// _fmemPUT on a row table the output screen is read once and the filler called directly.
template <class Draw>
void with_spans(Draw draw) {
  if (PaintMode == _fmemPUT && rows_out()) {
    draw([out = *VGAOUT](int16_t X, int16_t Y, int16_t X1, uint8_t C) {
      if (clip_span(out, Y, X, X1)) _fmemPUT(out.Lines[Y] + X, C, span_count(X, X1));
    });
  } else {
    draw([](int16_t X, int16_t Y, int16_t X1, uint8_t C) { HLine(X, Y, X1, C); });
  }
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

// Whether a filled shape's rows are plain stores on a row table, with no coordinate wrapping
// round: then only the union of its spans shows, whatever their order.
bool plain_fill(int16_t cx, int16_t cy, int16_t rx, int16_t ry) {
  return PaintMode == _fmemPUT && rows_out() && rx >= 0 && ry >= 0 &&
         std::abs(int32_t{cx}) + rx <= INT16_MAX && std::abs(int32_t{cy}) + ry <= INT16_MAX;
}

// Runs steps(each) and calls rows(x, y) only for the last of each group of consecutive steps on
// the same y. Under plain stores that nothing reads in between, each step on a row is wider
// than the one before, so only the last one's pixels stay.
template <class Steps, class Rows>
void widest_per_row(Steps steps, Rows rows) {
  bool held = false;
  int16_t hx = 0;
  int16_t hy = 0;
  steps([&](int16_t x, int16_t y) {
    if (held && y != hy) rows(hx, hy);
    hx = x;
    hy = y;
    held = true;
  });
  if (held) rows(hx, hy);
}

}  // namespace

void HLine(int16_t X, int16_t Y, int16_t X1, uint8_t Color) {
  const Screen& out = *VGAOUT;
  if (!clip_span(out, Y, X, X1)) return;
  const int32_t Count = span_count(X, X1);
  if (out.Lines != nullptr) {
    PaintMode(out.Lines[Y] + X, Color, Count);
  } else {
    PaintModeVesa(VesaOffset(X, Y), Color, Count);
  }
}

void Box(int16_t X, int16_t Y, int16_t X1, int16_t Y1, uint8_t Color) {
  order_corners(X, Y, X1, Y1);
  with_spans(
      [&](auto span) { for_each_inclusive(Y, Y1, [&](int16_t A) { span(X, A, X1, Color); }); });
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
    with_pixels([&](auto put) {
      bresenham(X, X1, Y, Y1, DX, DY, [&](int16_t A, int16_t B) { put(A, B, C); });
    });
  } else {
    // Top to bottom, likewise.
    if (Y > Y1) {
      iswap(X, X1);
      iswap(Y, Y1);
    }
    with_pixels([&](auto put) {
      bresenham(Y, Y1, X, X1, DY, DX, [&](int16_t A, int16_t B) { put(B, A, C); });
    });
  }
}

void Circle(int16_t cx, int16_t cy, int16_t r, uint8_t Color) {
  with_pixels([&](auto put) {
    const auto plot = [&](int32_t x, int32_t y) { put(wrap16(x), wrap16(y), Color); };
    circle_steps(r, [&](int16_t X, int16_t Y) {
      plot(cx + X, cy + Y);
      plot(cx + Y, cy + X);
      plot(cx + X, cy - Y);
      plot(cx + Y, cy - X);
      plot(cx - X, cy + Y);
      plot(cx - Y, cy + X);
      plot(cx - X, cy - Y);
      plot(cx - Y, cy - X);
    });
  });
}

void FillCircle(int16_t cx, int16_t cy, int16_t r, uint8_t Color, int16_t CB) {
  const bool plain = plain_fill(cx, cy, r, r);
  with_spans([&](auto span) {
    const auto row = [&](int32_t x, int32_t y, int32_t x1) {
      span(wrap16(x), wrap16(y), wrap16(x1), Color);
    };
    const auto across = [&](int16_t X, int16_t Y) {
      row(cx - X, cy + Y, cx + X);
      row(cx - X, cy - Y, cx + X);
    };
    const auto along = [&](int16_t X, int16_t Y) {
      row(cx - Y, cy + X, cx + Y);
      row(cx - Y, cy - X, cx + Y);
    };
    if (!plain) {
      circle_steps(r, [&](int16_t X, int16_t Y) {
        across(X, Y);
        along(X, Y);
      });
      return;
    }
    // Each step moves X on, so the rows cy +- X are new each time; the rows cy +- Y repeat.
    widest_per_row(
        [&](auto each) {
          circle_steps(r, [&](int16_t X, int16_t Y) {
            along(X, Y);
            each(X, Y);
          });
        },
        across);
  });
  if (CB > 0) Circle(cx, cy, r, static_cast<uint8_t>(CB));
}

void Ellipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t Color) {
  with_pixels([&](auto put) {
    const auto plot = [&](int32_t x, int32_t y) { put(wrap16(x), wrap16(y), Color); };
    ellipse_steps(rx, ry, [&](int16_t x, int16_t y) {
      plot(cx + x, cy + y);
      plot(cx - x, cy + y);
      plot(cx + x, cy - y);
      plot(cx - x, cy - y);
    });
  });
}

void FillEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t Color, int16_t CB) {
  const bool plain = plain_fill(cx, cy, rx, ry);
  with_spans([&](auto span) {
    const auto rows = [&](int16_t x, int16_t y) {
      span(wrap16(cx - x), wrap16(cy + y), wrap16(cx + x), Color);
      span(wrap16(cx - x), wrap16(cy - y), wrap16(cx + x), Color);
    };
    if (!plain) {
      ellipse_steps(rx, ry, rows);
      return;
    }
    widest_per_row([&](auto each) { ellipse_steps(rx, ry, each); }, rows);
  });
  if (CB > 0) Ellipse(cx, cy, rx, ry, static_cast<uint8_t>(CB));
}

void iswap(int16_t& X, int16_t& Y) {
  const int16_t T = X;
  X = Y;
  Y = T;
}

}  // namespace kivlib
