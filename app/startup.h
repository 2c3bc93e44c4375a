// SPDX-License-Identifier: Zlib
// Start-up and shutdown of the menu program: its entry point, above the menu and the cursor.
// What it sets up for them is in globals.h.
#pragma once

#include <cstdint>

#include "app/globals.h"

namespace app {

// The program: start-up, the menu, shutdown. Its result is the exit status: 0 after the exit
// zone, 1 when start-up failed.
int main();
// -1 when the mouse and the display are ready, 0 otherwise.
int16_t IniciaSistema();
// -1 when the graphics mode is on and the cursor resources are reserved, 0 when the mode failed.
int16_t IniciaPantalla();

}  // namespace app
