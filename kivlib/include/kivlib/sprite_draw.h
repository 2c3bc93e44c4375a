// SPDX-License-Identifier: Zlib
// Sprite capture and drawing, screen blocks. Everything works on the output screen VGAOUT and
// copies bytes as they are, whatever the write mode.
#pragma once

#include <cstdint>

#include "kivlib/sprite_bank.h"
#include "kivlib/vgabase.h"

namespace kivlib {

// Size of the sprite that capturing (X, Y)-(X1, Y1), corners inclusive, with `Trans` would give.
uint32_t GetSpriteMem(int16_t X, int16_t Y, int16_t X1, int16_t Y1, int16_t Trans);
// Captures (X, Y)-(X1, Y1) into slot N, colour `Trans` transparent (none outside 0-255). Ends the
// program with status -1 for a slot out of range, or a record that cannot be made below 64 KB.
void GetSprite(uint16_t N, int16_t X, int16_t Y, int16_t X1, int16_t Y1, int16_t Trans);
// Draws slot N with its top-left at (X, Y), ignoring hot spot and clip rectangle; for sprites
// that lie inside the screen. Ends the program with status -1 for an empty slot.
void FastPutSprite(uint16_t N, int16_t X, int16_t Y);
// Draws slot N with its hot spot at (X, Y), cut to the clip rectangle. Ends the program with
// status -1 for an empty slot.
void PutSprite(uint16_t N, int16_t X, int16_t Y);
// Puts back the pixels of SCR (same positions) through the shape of slot N, cut to the clip
// rectangle; nothing on the banked screen. Ends the program with status -1 for an empty slot.
void PutSprite(uint16_t N, int16_t X, int16_t Y, Screen& SCR);
// Draws slot N with effect FX1 and its parameter FX2: 0/0 plain, 1 silhouette in colour FX2,
// 2 slant by FX2, 3 displacement by FX2 (row-table screens only); anything else draws nothing.
// Ends the program with status -1 for an empty slot.
void PutSprite(uint16_t N, int16_t X, int16_t Y, int16_t FX1, int16_t FX2);
// Copies the screen rectangle at (X, Y) of the block's size into block Aux, unclipped. On the
// banked screen rows run on in display memory; on row-table screens pixels off the screen read 0.
void GetBlock(Spr* Aux, int16_t X, int16_t Y);
// Puts block S back with its top-left at (X, Y), cut to the clip rectangle.
void PutBlock(Spr* S, int16_t X, int16_t Y);

}  // namespace kivlib
