// SPDX-License-Identifier: Zlib
// The sprite bank: slots of sprites and screen blocks.
//
// Record layouts (both start with Spr and are one allocation each):
//   sprite: from byte 15, Itera segments in capture order, each a signed 16-bit column offset,
//           a signed 16-bit row offset, an unsigned 16-bit count n, then n pixel bytes.
//           Size = 15 + the sum of (6 + n).
//   block:  from byte 13 (where Itera would be), AY rows of AX bytes, top row first.
//           Size = AX * AY + 15, so its last two bytes are never written.
// Every record lives in one std::malloc block below 64 KB; the bank releases the records it
// holds with std::free, so whatever is put into a slot must come from std::malloc.
#pragma once

#include <cstdint>

namespace kivlib {

// Header of a sprite or block record; the record is one allocation, header then pixel data.
// Written to sprite files as it stands, so the layout is fixed: 15 bytes, little-endian.
#pragma pack(push, 1)
struct Spr {
  uint8_t Type;    // not read by the library; 0 in the records it makes
  uint32_t Size;   // whole record, header included
  uint16_t AX;     // width of the captured rectangle or of the block
  uint16_t AY;     // its height
  int16_t HotX;    // the hot spot, from the top-left: PutSprite puts this pixel at (X, Y);
  int16_t HotY;    // 0, 0 after GetSprite and ReserveBlock
  uint16_t Itera;  // sprites: number of segments; blocks: first pixel bytes
};
#pragma pack(pop)
static_assert(sizeof(Spr) == 15);

// The slot table: slot k holds sprite k, or null. Null when there is no table.
extern Spr** SpriteBank;
// The highest slot number; the table has MaxSprite + 1 slots. Kept when the table is released.
extern uint16_t MaxSprite;

// Discards every sprite and makes a new table of N empty slots (0 to N - 1). 1 when the table
// was made; 0 when not (memory ran out, N is 0, or N * 4 bytes would not fit 16 bits), and then
// there is no table and MaxSprite keeps its former value.
int16_t SetMaxSpriteBank(uint16_t N);
// MaxSprite.
uint16_t GetMaxSpriteBank();
// Releases every record and the table; MaxSprite is kept. Does nothing without a table.
void ClearSpriteBank();
// Releases slot N's record and empties the slot. Ends the program with status -1 when N is above
// MaxSprite or there is no table.
void DelSprite(uint16_t N);
// The record in slot N; null for an empty slot, for N above MaxSprite or without a table.
Spr* SpritePtr(uint16_t N);
// Stores S in slot N (the bank then owns it), releasing the slot's old record first. Ends the
// program with status -1 as DelSprite does.
void PushSprite(uint16_t N, Spr* S);
// A new AX x AY block owned by the caller, hot spot (0, 0), Size AX * AY + 15, pixels not
// cleared; null when memory ran out or AX * AY + 15 would not fit 16 bits.
Spr* ReserveBlock(uint16_t AX, uint16_t AY);

namespace detail {
// Releases what the bank holds and puts it back as at program load (for tests).
void reset_sprite_bank();
}  // namespace detail

}  // namespace kivlib
