// SPDX-License-Identifier: Zlib
// Whether the pictures a menu names can be shown, checked before the menu starts: a picture
// missing at start would leave a screen black and its zones live over it.
#pragma once

#include <string>

#include "app/diagnostic.h"
#include "app/menu_file.h"

namespace app {

// Why LoadPcx could not show the picture file at `path`, judged as it reads it without
// drawing it: a regular file, a whole header, a palette after it, and a size its data can hold.
// Empty when it can be shown as far as that tells (its pixel data may still be damaged).
std::string PictureFault(const std::string& path);

// Each picture of `menu` that cannot be shown from `folder` (PictureFault), at its screen's line
// of the menu file.
Diagnostics CheckMenuPictures(const MenuFile& menu, const std::string& folder);

}  // namespace app
