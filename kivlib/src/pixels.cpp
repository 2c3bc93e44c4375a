// SPDX-License-Identifier: Zlib
// Single pixels of the output screen, the write modes and the clip rectangle.
//
// The write mode is applied by calling through the three routine pointers that SetWriteMode
// picks once; no pixel or row looks at the mode itself.
#include "kivlib/pixels.h"

namespace kivlib {

namespace {

GfxMode GMODE = G_PUT;

// The byte of pixel (X, Y) of the output screen: through the row table when it has one,
// otherwise through the bank window.
uint8_t& pixel(int16_t X, int16_t Y) {
  if (VGAOUT->Lines != nullptr) return VGAOUT->Lines[Y][X];
  return *VesaByte(VesaOffset(X, Y));
}

// The largest coordinate an edge may take: a value at or past the extent, compared unsigned
// so that negative ones count as past it too, becomes extent - 1.
int16_t limit_far_edge(int16_t edge, uint16_t extent) {
  if (static_cast<uint16_t>(edge) >= extent) return static_cast<int16_t>(extent - 1);
  return edge;
}

}  // namespace

PixelProc PixelMode = PutByte;
PaintProc PaintMode = _fmemPUT;
PaintVesaProc PaintModeVesa = _fmemsetVESA;

void PutByte(int16_t X, int16_t Y, uint8_t C) { pixel(X, Y) = C; }

void AndByte(int16_t X, int16_t Y, uint8_t C) { pixel(X, Y) &= C; }

void OrByte(int16_t X, int16_t Y, uint8_t C) { pixel(X, Y) |= C; }

void XorByte(int16_t X, int16_t Y, uint8_t C) { pixel(X, Y) ^= C; }

uint8_t GetByte(int16_t X, int16_t Y) { return pixel(X, Y); }

uint8_t PointModeClip(int16_t X, int16_t Y) {
  return detail::inside_clip(*VGAOUT, X, Y) ? GetByte(X, Y) : 0;
}

void SetWriteMode(GfxMode M) {
  GMODE = M;
  switch (M) {
    case G_PUT:
      PixelMode = PutByte;
      PaintMode = _fmemPUT;
      PaintModeVesa = _fmemsetVESA;
      break;
    case G_AND:
      PixelMode = AndByte;
      PaintMode = _fmemAND;
      PaintModeVesa = _fmemAND_VESA;
      break;
    case G_OR:
      PixelMode = OrByte;
      PaintMode = _fmemOR;
      PaintModeVesa = _fmemOR_VESA;
      break;
    case G_XOR:
      PixelMode = XorByte;
      PaintMode = _fmemXOR;
      PaintModeVesa = _fmemXOR_VESA;
      break;
    default:
      break;  // an unknown mode is kept but leaves the routines as they were
  }
}

GfxMode GetWriteMode() { return GMODE; }

void ResetClip(Screen& SCR) {
  SCR.ClipX = 0;
  SCR.ClipY = 0;
  SCR.ClipX1 = static_cast<int16_t>(SCR.AX - 1);
  SCR.ClipY1 = static_cast<int16_t>(SCR.AY - 1);
}

void SetClip(Screen& SCR, int16_t X, int16_t Y, int16_t X1, int16_t Y1) {
  if (X < 0) X = 0;
  X1 = limit_far_edge(X1, SCR.AX);
  if (Y < 0) Y = 0;
  Y1 = limit_far_edge(Y1, SCR.AY);
  SCR.ClipX = X;
  SCR.ClipY = Y;
  SCR.ClipX1 = X1;
  SCR.ClipY1 = Y1;
}

void GetClip(Screen& SCR, int16_t& X, int16_t& Y, int16_t& X1, int16_t& Y1) {
  X = SCR.ClipX;
  Y = SCR.ClipY;
  X1 = SCR.ClipX1;
  Y1 = SCR.ClipY1;
}

namespace detail {

void reset_pixels() { SetWriteMode(G_PUT); }

}  // namespace detail

}  // namespace kivlib
