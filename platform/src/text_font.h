// SPDX-License-Identifier: Zlib
// The character sets the video BIOS draws text with (font_data.cpp): 256 characters in code
// page 437 order, one byte a row, the top row first, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

extern const std::array<uint8_t, 256 * 8> kFont8x8;    // mode 13h
extern const std::array<uint8_t, 256 * 16> kFont8x16;  // the VESA modes

}  // namespace platform
