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
using Paleta = RGBrec[256];
static_assert(sizeof(Paleta) == 768);

// The palette of the picture last loaded (LoadPcx fills it; the menu fades to it).
extern Paleta RGB256;

}  // namespace kivlib
