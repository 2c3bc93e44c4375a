// SPDX-License-Identifier: Zlib
// The standard VGA palette: what the video BIOS loads into the DAC when it sets a 256-colour
// mode, whatever the DAC held before. Six-bit levels, red, green, blue per entry, entry 0 first:
// the 16 EGA colours, 16 greys, nine ramps of 24 hues, then eight black entries.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

extern const std::array<uint8_t, 768> kDefaultPalette;

}  // namespace platform
