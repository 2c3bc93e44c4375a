// SPDX-License-Identifier: Zlib
#include "app/globals.h"

namespace app {

kivlib::Screen Scr;
kivlib::Spr* BackMouse = nullptr;

}  // namespace app
