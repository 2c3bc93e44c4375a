// SPDX-License-Identifier: Zlib
// The software cursor: sprite 1 drawn over the screen, the pixels under it kept in BackMouse.
//
// Protocol: ShowM only while the cursor is hidden, HideM and GestionaRaton only while it is
// shown; nothing else draws while it is shown.
#pragma once

#include <cstdint>

namespace app {

// The driver keeps the position in eighths of a pixel (its range is set so at start-up).
inline constexpr int16_t kUnitsPerPixel = 8;
// The cursor image's slot in the sprite bank.
inline constexpr uint16_t kCursorSprite = 1;

extern uint16_t Mx;  // cursor column at the last ShowM: the driver's x / kUnitsPerPixel
extern uint16_t My;  // cursor row at the last ShowM: the driver's y / kUnitsPerPixel

// Reads the position, saves the area under the cursor and draws it.
void ShowM();
// Puts the saved area back.
void HideM();
// Waits until the cursor's pixel position changes or a button is down, then redraws it; or
// until the idle return is due (app/idle_return.h), leaving the cursor as it was.
void GestionaRaton();

}  // namespace app
