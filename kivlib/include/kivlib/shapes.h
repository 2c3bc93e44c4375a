// SPDX-License-Identifier: Zlib
// Spans, boxes, rectangles, lines, circles and ellipses on the output screen.
//
// Every shape is drawn with the current write mode and cut to the output screen's clip
// rectangle. Filled shapes are made of HLine spans, outlines and lines of PixelModeClip
// pixels. Some pixels are written more than once (corners, axis and diagonal points); under
// G_XOR those cancel out, and that is part of what each shape draws.
#pragma once

#include <cstdint>

namespace kivlib {

// Pixels X to X1 of row Y, both included, clipped; a span with X > X1 draws nothing.
void HLine(int16_t X, int16_t Y, int16_t X1, uint8_t Color);
// The filled rectangle with corners (X, Y) and (X1, Y1) in any order, edges included.
void Box(int16_t X, int16_t Y, int16_t X1, int16_t Y1, uint8_t Color);
// The one-pixel outline of that rectangle; each corner is written twice.
void Rectangle(int16_t X, int16_t Y, int16_t X1, int16_t Y1, uint8_t Color);
// The straight line from (X, Y) to (X1, Y1), both ends included; either direction, same pixels.
void Line(int16_t X, int16_t Y, int16_t X1, int16_t Y1, uint8_t C);
// The circle outline of radius r around (cx, cy); a negative radius draws nothing.
void Circle(int16_t cx, int16_t cy, int16_t r, uint8_t Color);
// The filled circle, then its outline in colour CB (low 8 bits) when CB > 0.
void FillCircle(int16_t cx, int16_t cy, int16_t r, uint8_t Color, int16_t CB);
// The axis-parallel ellipse outline with half-axes rx (horizontal) and ry (vertical).
void Ellipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t Color);
// The filled ellipse, then its outline in colour CB (low 8 bits) when CB > 0.
void FillEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t Color, int16_t CB);
// Exchanges X and Y.
void iswap(int16_t& X, int16_t& Y);

}  // namespace kivlib
