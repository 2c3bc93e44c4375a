// Single pixels of the output screen, the write modes and the clip rectangle.
#pragma once

#include <cstdint>

#include "kivlib/banked.h"
#include "kivlib/vgabase.h"

namespace kivlib {

enum GfxMode : uint16_t { G_PUT = 0, G_AND = 1, G_OR = 2, G_XOR = 3 };

using PixelProc = void (*)(int16_t X, int16_t Y, uint8_t C);

// The routines of the current write mode, set together by SetWriteMode.
extern PixelProc PixelMode;
extern PaintProc PaintMode;
extern PaintVesaProc PaintModeVesa;

// Unclipped: the caller keeps (X, Y) on the output screen.
void PutByte(int16_t X, int16_t Y, uint8_t C);
void AndByte(int16_t X, int16_t Y, uint8_t C);
void OrByte(int16_t X, int16_t Y, uint8_t C);
void XorByte(int16_t X, int16_t Y, uint8_t C);
uint8_t GetByte(int16_t X, int16_t Y);

// Clipped to the output screen's clip rectangle; outside, nothing is drawn and 0 is read.
void PixelModeClip(int16_t X, int16_t Y, uint8_t C);
uint8_t PointModeClip(int16_t X, int16_t Y);

void SetWriteMode(GfxMode M);
GfxMode GetWriteMode();

void ResetClip(Screen& SCR);
void SetClip(Screen& SCR, int16_t X, int16_t Y, int16_t X1, int16_t Y1);
void GetClip(Screen& SCR, int16_t& X, int16_t& Y, int16_t& X1, int16_t& Y1);

namespace detail {
void reset_pixels();
}  // namespace detail

}  // namespace kivlib
