// SPDX-License-Identifier: Zlib
// The mouse buttons as the screens read them.
//
// A screen acts only on a press it has seen begin: from the moment it appears until every button
// has been seen up, a button down is ignored. Otherwise a button still held over a change of
// screen (a long press on "back") would act at once on whatever zone of the next screen lies
// under the cursor. Any button still acts, and a click still acts on the press.
//
// The second click of a double click is ignored in the same way: a press that begins within the
// double-click time (400 ms of machine time) of the press that made the screen appear, a few
// pixels from it at most, would act on the new screen at the place the user meant for the old
// one ("back" on a module lies over the menu's exit zone). A press after that acts at once.
#pragma once

#include <cstdint>

namespace app {

// The driver's button state (Kmouse), one query; remembers when every button is up.
uint8_t Buttons();
// A screen appears, or appears again after one it opened: buttons held now are ignored until
// every button has been seen up.
void IgnoreHeldButtons();
// One query: a button is down and this screen has seen every button up since it appeared.
bool Pressed();
// A new run of the menu (its machine time starts again): no press so far.
void ForgetPresses();

}  // namespace app
