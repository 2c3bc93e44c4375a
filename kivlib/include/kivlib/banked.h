// Runs of bytes between memory and the banked VESA display memory, split at bank ends, and
// their plain-memory counterparts; rectangle copies between screens.
#pragma once

#include <cstdint>

#include "kivlib/vgabase.h"

namespace kivlib {

// The row-filler families that the write modes select.
using PaintProc = void (*)(uint8_t* Buffer, uint8_t Value, int32_t Count);
using PaintVesaProc = void (*)(int32_t off, uint8_t Value, int32_t Count);

void _fmemsetVESA(int32_t off, uint8_t Value, int32_t Count);
void _fmemcpyVESA(int32_t off, const uint8_t* source, int32_t Count);
void _fmemcpyFromVESA(uint8_t* destination, int32_t off, int32_t Count);
void _fmemOPERATION_VESA(int32_t off, uint8_t Value, int32_t Count, PaintProc Proc);
void _fmemOR_VESA(int32_t off, uint8_t Value, int32_t Count);
void _fmemXOR_VESA(int32_t off, uint8_t Value, int32_t Count);
void _fmemAND_VESA(int32_t off, uint8_t Value, int32_t Count);

// Count is taken as unsigned 16-bit.
void _fmemPUT(uint8_t* Buffer, uint8_t Value, int32_t Count);
void _fmemOR(uint8_t* Buffer, uint8_t Value, int32_t Count);
void _fmemXOR(uint8_t* Buffer, uint8_t Value, int32_t Count);
void _fmemAND(uint8_t* Buffer, uint8_t Value, int32_t Count);

void ScreenToVesa(Screen& so, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3);
void ScreenCopy(Screen& Sc, Screen& Dt, int16_t Xo, int16_t Yo, int16_t Xo1, int16_t Yo1,
                int16_t Xd, int16_t Yd);

}  // namespace kivlib
