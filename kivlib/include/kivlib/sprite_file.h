// Sprite files: ranges of the sprite bank saved and loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivlib/sprite_bank.h"

namespace kivlib {

// Writes slots primero..ultimo to the file `nombre`. Ends the program with status -1 when the
// file cannot be created or a slot of the range is empty or beyond the bank.
void SaveSprite(const char* nombre, int16_t primero, int16_t ultimo);
// Loads the records of the file `nombre` into slots primero, primero + 1, ... Ends the program
// with status -1, before any slot changes, when the file cannot be opened, is not a sprite file,
// is damaged, or holds more records than the bank has slots from primero on.
void LoadSprite(const char* nombre, int16_t primero);

namespace detail {

// LoadSprite on a whole file held in memory, with the same checks and the same endings.
void LoadSpriteBytes(const uint8_t* data, size_t size, int16_t primero);

}  // namespace detail

}  // namespace kivlib
