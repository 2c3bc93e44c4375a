// SPDX-License-Identifier: Zlib
// Palette builders and colour cycling. Everything but Cicle works on the caller's palette only;
// Cicle writes the result to the DAC through ArrayPal, all 256 entries whatever the range.
#include "kivlib/palette_builders.h"

#include "detail/palette_span.h"

namespace kivlib {

namespace {

using detail::each_entry;

constexpr uint8_t kTopLevel = 63;

// The grey weights, kept as 32-bit floats: their sum is just below 1, so a grey (l, l, l)
// comes out one level darker, as it always did.
constexpr float kGrayRed = 0.30f;
constexpr float kGrayGreen = 0.59f;
constexpr float kGrayBlue = 0.11f;

// The weighted sum truncated to a level. A sum below zero (negative weights) or not a number
// gives 0, and a large one 63, before any conversion that could overflow.
uint8_t tone_of(const RGBrec& c, float Red, float Green, float Blue) {
  const double sum = c.red * double{Red} + c.green * double{Green} + c.blue * double{Blue};
  if (!(sum > 0)) return 0;
  if (sum >= kTopLevel) return kTopLevel;
  return static_cast<uint8_t>(sum);
}

}  // namespace

void TonePalette(RGBrec* Pal, uint8_t Ci, uint8_t Cf, float Red, float Green, float Blue, int16_t R,
                 int16_t G, int16_t B) {
  each_entry(Ci, Cf, [&](int16_t a) {
    const uint8_t Tono = tone_of(Pal[a], Red, Green, Blue);
    Pal[a] = {R != 0 ? Tono : uint8_t{0}, G != 0 ? Tono : uint8_t{0}, B != 0 ? Tono : uint8_t{0}};
  });
}

void GrayColor(RGBrec* Pal, uint8_t Ci, uint8_t Cf) {
  TonePalette(Pal, Ci, Cf, kGrayRed, kGrayGreen, kGrayBlue, -1, -1, -1);
}

void PaletteRange(RGBrec* Pal, uint8_t Ci, uint8_t Cf, uint8_t R, uint8_t G, uint8_t B) {
  each_entry(Ci, Cf, [&](int16_t i) { Pal[i] = {R, G, B}; });
}

void CopyPal(const RGBrec* Psource, RGBrec* Pdestino, uint8_t Ci, uint8_t Cf) {
  each_entry(Ci, Cf, [&](int16_t i) { Pdestino[i] = Psource[i]; });
}

void Cicle(RGBrec* Pal, int16_t I, int16_t F) {
  const RGBrec D = Pal[I];
  if (I < F) {
    for (int16_t A = I; A < F; ++A) Pal[A] = Pal[A + 1];
  } else {
    for (int16_t A = I; A > F; --A) Pal[A] = Pal[A - 1];
  }
  Pal[F] = D;
  ArrayPal(Pal);
}

}  // namespace kivlib
