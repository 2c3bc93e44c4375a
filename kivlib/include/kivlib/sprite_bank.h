// The sprite bank: slots of sprites and screen blocks.
#pragma once

#include <cstdint>

namespace kivlib {

// Header of a sprite or block record; the record is one allocation, header then pixel data.
// Written to sprite files as it stands, so the layout is fixed: 15 bytes, little-endian.
#pragma pack(push, 1)
struct Spr {
  uint8_t Type;
  uint32_t Size;  // whole record, header included
  uint16_t AX;
  uint16_t AY;
  int16_t HotX;
  int16_t HotY;
  uint16_t Itera;  // sprites: number of segments; blocks: first pixel bytes
};
#pragma pack(pop)
static_assert(sizeof(Spr) == 15);

}  // namespace kivlib
