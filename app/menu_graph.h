// SPDX-License-Identifier: Zlib
// The graph of a menu's "open" actions, walked from the first screen as the menu would run it.
#pragma once

#include "app/menu_errors.h"
#include "app/menu_file.h"

namespace app {

// Refuses each zone that would open a screen already open below it (a cycle), and each open
// that would make more than kMaxNesting screens open at once. Each screen is walked once,
// however many ways lead to it, so a file cannot make this take long.
void CheckNesting(const MenuFile& menu, MenuErrors& errors);

}  // namespace app
