// SPDX-License-Identifier: Zlib
// Single pixels of the output screen, the write modes and the clip rectangle.
#pragma once

#include <cstdint>

#include "kivlib/banked.h"
#include "kivlib/vgabase.h"

namespace kivlib {

// The write modes: how shapes, fills and pictures combine a colour with the pixel there.
enum GfxMode : uint16_t { G_PUT = 0, G_AND = 1, G_OR = 2, G_XOR = 3 };

// The single-pixel routine of a write mode (PutByte, AndByte, OrByte, XorByte).
using PixelProc = void (*)(int16_t X, int16_t Y, uint8_t C);

// The routines of the current write mode, set together by SetWriteMode.
extern PixelProc PixelMode;
extern PaintProc PaintMode;
extern PaintVesaProc PaintModeVesa;

// Unclipped single pixels of the output screen: the caller keeps (X, Y) on it. On the banked
// screen each selects the pixel's bank only when it differs from LastBank.

// Stores C at (X, Y).
void PutByte(int16_t X, int16_t Y, uint8_t C);
// ANDs C into the pixel at (X, Y).
void AndByte(int16_t X, int16_t Y, uint8_t C);
// ORs C into the pixel at (X, Y).
void OrByte(int16_t X, int16_t Y, uint8_t C);
// XORs C into the pixel at (X, Y).
void XorByte(int16_t X, int16_t Y, uint8_t C);
// The pixel at (X, Y), whatever the write mode.
uint8_t GetByte(int16_t X, int16_t Y);

namespace detail {
// Whether (X, Y) lies in the clip rectangle of `s`.
inline bool inside_clip(const Screen& s, int16_t X, int16_t Y) {
  return X >= s.ClipX && X <= s.ClipX1 && Y >= s.ClipY && Y <= s.ClipY1;
}
}  // namespace detail

// PixelMode(X, Y, C) when (X, Y) lies in the output screen's clip rectangle, else nothing.
// Inline so that drawing loops make no call per pixel; under PutByte on a row table it stores
// the byte itself, all that PutByte would do. Mode and screen are read afresh on each call.
inline void PixelModeClip(int16_t X, int16_t Y, uint8_t C) {
  const Screen& out = *VGAOUT;
  if (!detail::inside_clip(out, X, Y)) return;
  if (PixelMode == PutByte && out.Lines != nullptr) {
    out.Lines[Y][X] = C;
  } else {
    PixelMode(X, Y, C);
  }
}
// GetByte(X, Y) inside the output screen's clip rectangle, 0 outside.
uint8_t PointModeClip(int16_t X, int16_t Y);

// Makes M the write mode and points the three routines at its family; a value other than the
// four modes is kept but leaves the routines as they were.
void SetWriteMode(GfxMode M);
// The write mode last set (G_PUT at the start).
GfxMode GetWriteMode();

// Clips SCR to the whole screen.
void ResetClip(Screen& SCR);
// Clips SCR to (X, Y)-(X1, Y1), edges included: X and Y below 0 become 0, X1 and Y1 that are
// negative or past the screen become its last column and row. X > X1 or Y > Y1 is empty.
void SetClip(Screen& SCR, int16_t X, int16_t Y, int16_t X1, int16_t Y1);
// The clip rectangle of SCR.
void GetClip(Screen& SCR, int16_t& X, int16_t& Y, int16_t& X1, int16_t& Y1);

namespace detail {
// The write mode back to G_PUT, as at program load (for tests).
void reset_pixels();
}  // namespace detail

}  // namespace kivlib
