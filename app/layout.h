// SPDX-License-Identifier: Zlib
// What every menu shares: the display its screens are drawn on, the zone rectangle, and where
// the first screen's picture holds the cursor image.
#pragma once

#include <cstdint>

namespace app {

// Left column, top row, width and height: columns x to x + width - 1 and rows y to
// y + height - 1, both ends included, as SetZone takes them.
struct ZoneRect {
  int16_t x, y;
  uint16_t width, height;
};

// The display every screen is drawn on, and the size of every picture.
inline constexpr int16_t kScreenWidth = 640, kScreenHeight = 480;

// The cursor image in the first screen's picture (inclusive), and the area cleared around it:
// from the image's top-left corner to (kCursorClearX1, kCursorClearY1).
inline constexpr ZoneRect kCursorImage{19, 10, 15, 19};
inline constexpr int16_t kCursorImageX1 = kCursorImage.x + kCursorImage.width - 1;
inline constexpr int16_t kCursorImageY1 = kCursorImage.y + kCursorImage.height - 1;
inline constexpr int16_t kCursorClearX1 = 35, kCursorClearY1 = 29;

}  // namespace app
