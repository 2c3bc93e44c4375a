// SPDX-License-Identifier: Zlib
// The VGA DAC colour registers, palette arrays and the fades.
#pragma once

#include <cstdint>

namespace kivlib {

// One palette entry: 6-bit DAC levels (0-63).
struct RGBrec {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};
// A whole palette, indexed by colour number.
using Paleta = RGBrec[256];
static_assert(sizeof(Paleta) == 768);

// The palette of the picture last loaded (LoadPcx fills it; the menu fades to it).
extern Paleta RGB256;

// Writes all 256 entries of `colores` to the DAC: 255 down to 1 in three groups of 85, each
// after one WaitVBL, then entry 0 with no wait.
void ArrayPal(const RGBrec* colores);
// Reads the DAC's 256 entries into `colores`, entry 0 first, with no wait.
void PalArray(RGBrec* colores);
// Writes an all-black palette to the DAC.
void BlackPal();
// Sets DAC entry `Col` to (R, G, B), rewriting the other entries with the levels they had.
void SetRGB(uint8_t Col, uint8_t R, uint8_t G, uint8_t B);
// Reads DAC entry `Col` into *R, *G, *B.
void GetRGB(uint8_t Col, uint8_t* R, uint8_t* G, uint8_t* B);
// Steps DAC entries Ci..Cf down to black, `Time` extra waits per step; the others keep theirs.
void FadeOff(uint8_t Ci, uint8_t Cf, uint8_t Time);
// Steps DAC entries Ci..Cf towards `Pal`, `Time` extra waits per step, then writes all of `Pal`.
void FadeTo(const RGBrec* Pal, uint8_t Ci, uint8_t Cf, uint8_t Time);
// Sets the fade step in levels per step; 0 would never end a fade and is taken as 1.
void SetSpeedFade(uint8_t Speed);
// Returns once the input status register reads bit 0 clear (the display is showing pixels).
void WaitVBL();
// Calls WaitVBL `n` times; nothing for n of 0 or less.
void WRETRACE(int16_t n);

}  // namespace kivlib

namespace kivlib::detail {
// RGB256 all zero and the fade step back to 1.
void reset_paletas();
}  // namespace kivlib::detail
