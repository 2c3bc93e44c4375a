// SPDX-License-Identifier: Zlib
// The idle return: after a set time with no input (no move, no button), the menu goes back to
// its first screen, as a kiosk left by one visitor is found by the next. Time is machine time.
//
// The menu waits for input by polling the mouse, and the host it runs on may rest until input
// comes; it is told each time when the menu will next look at the clock, so that it wakes by
// then (a window waits no longer, headless time moves on by itself).
#pragma once

#include <cstdint>
#include <functional>

namespace app {

// Told the machine time by which the host is to wake the menu.
using WakeListener = std::function<void(int64_t at_ns)>;

// From now on the menu goes back after `after_ns` of machine time with no input; 0: never.
void SetIdleReturn(int64_t after_ns, WakeListener wake = nullptr);
// Input came (or the menu went back): the idle time starts again.
void NoteInput();
// The idle time has run out.
bool IdleReturnDue();

}  // namespace app
