// SPDX-License-Identifier: Zlib
// The menu: the screens of a menu file (app/menu_file.h), each run the same way.
//
// Every screen: black palette, its picture drawn into Scr, colour 0 raised to the picture's
// level and then the whole palette written, its zones set, the cursor shown, and a polling
// loop until a zone leads out of it. Screens nest as calls: a zone that opens a screen runs it
// inside this one, and leaving it by its back zone shows this screen's picture again. The
// first screen is the menu itself: the cursor image is taken from its picture, it asks for the
// buttons once a pass, and leaving it ends the program. An exit zone at any depth ends the
// menu at once, without showing the screens below it again. After a time with no input
// (app/idle_return.h) the menu goes back to its first screen in the same way, and shows it again
// as at start.
#pragma once

#include "app/menu_file.h"

namespace app {

// The menu Menu() runs from now on.
void UseMenu(MenuFile menu);
const MenuFile& CurrentMenu();

// At a kiosk: an exit zone, at any depth, shows the first screen again instead of ending the
// menu.
void UseKiosk(bool on);

void Menu();
// Shows the first screen's picture again (the cursor image is not captured again).
void cargamenu();
// Runs screen `screen` of the current menu as if `caller` had opened it, and shows the caller
// again when it is left by a back zone. True when an exit zone ended the menu.
bool RunScreen(int screen, int caller);

}  // namespace app
