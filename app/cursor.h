// The software cursor: sprite 1 drawn over the screen, the pixels under it kept in BackMouse.
//
// Protocol: ShowM only while the cursor is hidden, HideM and GestionaRaton only while it is
// shown; nothing else draws while it is shown.
#pragma once

#include <cstdint>

namespace app {

extern uint16_t Mx;  // cursor column at the last ShowM: the driver's x / 8
extern uint16_t My;  // cursor row at the last ShowM: the driver's y / 8

// Reads the position, saves the area under the cursor and draws it.
void ShowM();
// Puts the saved area back.
void HideM();
// Waits until the cursor's pixel position changes or a button is down, then redraws it.
void GestionaRaton();

}  // namespace app
