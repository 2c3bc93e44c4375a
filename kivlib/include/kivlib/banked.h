// SPDX-License-Identifier: Zlib
// Runs of bytes between memory and the banked VESA display memory, split at bank ends, and
// their plain-memory counterparts; rectangle copies between screens.
#pragma once

#include <cstdint>

#include "kivlib/vgabase.h"

namespace kivlib {

// The row-filler families that the write modes select.
using PaintProc = void (*)(uint8_t* Buffer, uint8_t Value, int32_t Count);
using PaintVesaProc = void (*)(int32_t off, uint8_t Value, int32_t Count);

// Transfers on display memory from linear offset `off`, split at every bank end; each selects a
// bank only when it differs from LastBank and leaves the bank of the last piece selected. A
// Count of 0 moves nothing but still selects the bank of `off`; a negative Count moves nothing.

// Stores Value into Count bytes of display memory.
void _fmemsetVESA(int32_t off, uint8_t Value, int32_t Count);
// Copies Count bytes from `source` into display memory.
void _fmemcpyVESA(int32_t off, const uint8_t* source, int32_t Count);
// Copies Count bytes of display memory to `destination`.
void _fmemcpyFromVESA(uint8_t* destination, int32_t off, int32_t Count);
// Calls Proc once per bank piece with the piece in the window, Value and the piece's length
// (up to 65536 for a whole bank).
void _fmemOPERATION_VESA(int32_t off, uint8_t Value, int32_t Count, PaintProc Proc);
// ORs Value into Count bytes of display memory.
void _fmemOR_VESA(int32_t off, uint8_t Value, int32_t Count);
// XORs Value into Count bytes of display memory.
void _fmemXOR_VESA(int32_t off, uint8_t Value, int32_t Count);
// ANDs Value into Count bytes of display memory.
void _fmemAND_VESA(int32_t off, uint8_t Value, int32_t Count);

// Stores Value into Count bytes of memory, Count taken as unsigned 16-bit.
void _fmemPUT(uint8_t* Buffer, uint8_t Value, int32_t Count);
// ORs Value into Count bytes of memory; nothing for a Count below 1.
void _fmemOR(uint8_t* Buffer, uint8_t Value, int32_t Count);
// XORs Value into Count bytes of memory; nothing for a Count below 1.
void _fmemXOR(uint8_t* Buffer, uint8_t Value, int32_t Count);
// ANDs Value into Count bytes of memory; nothing for a Count below 1.
void _fmemAND(uint8_t* Buffer, uint8_t Value, int32_t Count);

// Copies the rectangle (x1, y1)-(x2, y2) of the row-table screen `so` into display memory with
// its top-left at (x3, y3) of the banked screen, whatever the output screen; ends on bank 0.
// A rectangle with x2 < x1 copies nothing.
void ScreenToVesa(Screen& so, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                  int16_t y3);
// Copies rows Yo..Yo1 of Sc, |Xo1 - Xo| + 1 bytes from Xo, into Dt at (Xd, Yd), top row first;
// both screens have row tables.
void ScreenCopy(Screen& Sc, Screen& Dt, int16_t Xo, int16_t Yo, int16_t Xo1, int16_t Yo1,
                int16_t Xd, int16_t Yd);

}  // namespace kivlib
