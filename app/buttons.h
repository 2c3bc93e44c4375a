// SPDX-License-Identifier: Zlib
// The mouse buttons as the screens read them.
//
// A screen acts only on a press it has seen begin: from the moment it appears until every button
// has been seen up, a button down is ignored. Otherwise a button still held over a change of
// screen (a long press on "back") would act at once on whatever zone of the next screen lies
// under the cursor. Any button still acts, and a click still acts on the press.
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

}  // namespace app
