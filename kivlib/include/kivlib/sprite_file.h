// SPDX-License-Identifier: Zlib
// Sprite files: ranges of the sprite bank saved and loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivlib/sprite_bank.h"

namespace kivlib {

// Either call that ends the program tells why first, in one line on stderr:
// "kivlib: LoadSprite: FILE: cause" (docs/library.md lists the causes).

// Writes slots primero..ultimo to the file `nombre`. Ends the program with status -1 when a slot
// of the range is empty or beyond the bank (before the file is touched), or when the file cannot
// be created or written whole (and then a file that was there is left as it was).
void SaveSprite(const char* nombre, int16_t primero, int16_t ultimo);
// Loads the records of the file `nombre` into slots primero, primero + 1, ... Ends the program
// with status -1, before any slot changes, when the file cannot be opened, is not a regular file
// (a FIFO or a device, which it does not wait for), is not a sprite file, is damaged, or holds
// more records than the bank has slots from primero on.
void LoadSprite(const char* nombre, int16_t primero);

namespace detail {

// LoadSprite on a whole file held in memory, with the same checks and the same endings, but
// nothing told.
void LoadSpriteBytes(const uint8_t* data, size_t size, int16_t primero);

}  // namespace detail

}  // namespace kivlib
