// SPDX-License-Identifier: Zlib
// Start-up and shutdown of the menu program.
#pragma once

#include <cstdint>

#include "kivlib/kivlib.h"

namespace app {

extern kivlib::Screen Scr;      // the 640x480 VESA display, the output screen of every picture
extern kivlib::Spr* BackMouse;  // the pixels under the software cursor

// The program: start-up, the menu, shutdown. Its result is the exit status: 0 after the exit
// zone, 1 when start-up failed.
int main();
// -1 when the mouse and the display are ready, 0 otherwise.
int16_t IniciaSistema();
// -1 when the graphics mode is on and the cursor resources are reserved, 0 when the mode failed.
int16_t IniciaPantalla();

}  // namespace app
