// SPDX-License-Identifier: Zlib
// Palette builders and colour cycling: tone ramps, greys, filled and copied ranges of a palette
// in memory, and the rotation of a range, which also writes the DAC.
//
// Ranges are first and last entry, both included; a first entry above the last changes nothing.
#pragma once

#include <cstdint>

#include "kivlib/paletas.h"

namespace kivlib {

// Replaces entries Ci..Cf of Pal by their tone Red * red + Green * green + Blue * blue,
// truncated and capped at 63 (0 below zero), in the components whose flag R, G, B is non-zero;
// the others become 0.
void TonePalette(RGBrec* Pal, uint8_t Ci, uint8_t Cf, float Red, float Green, float Blue, int16_t R,
                 int16_t G, int16_t B);
// Turns entries Ci..Cf of Pal grey with the weights 0.30, 0.59 and 0.11.
void GrayColor(RGBrec* Pal, uint8_t Ci, uint8_t Cf);
// Sets entries Ci..Cf of Pal to (R, G, B).
void PaletteRange(RGBrec* Pal, uint8_t Ci, uint8_t Cf, uint8_t R, uint8_t G, uint8_t B);
// Copies entries Ci..Cf of Psource into Pdestino.
void CopyPal(const RGBrec* Psource, RGBrec* Pdestino, uint8_t Ci, uint8_t Cf);
// Moves the colour of entry I to entry F, shifting those between one place towards I, then
// writes the whole of Pal to the DAC. I and F lie in 0-255.
void Cicle(RGBrec* Pal, int16_t I, int16_t F);

}  // namespace kivlib
