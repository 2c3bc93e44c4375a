// SPDX-License-Identifier: Zlib
// What every part of the menu draws with: the display and the pixels under the cursor. Set up
// at start-up; nothing here knows the parts that use it.
#pragma once

#include "kivlib/kivlib.h"

namespace app {

extern kivlib::Screen Scr;      // the 640x480 VESA display, the output screen of every picture
extern kivlib::Spr* BackMouse;  // the pixels under the software cursor

}  // namespace app
