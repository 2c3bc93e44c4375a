// SPDX-License-Identifier: Zlib
#include "app/cursor.h"

#include "app/buttons.h"
#include "app/globals.h"
#include "app/idle_return.h"
#include "kivlib/kivlib.h"

namespace app {

uint16_t Mx = 0;
uint16_t My = 0;

namespace {
uint16_t pixel(int16_t driver_units) {
  return static_cast<uint16_t>(driver_units / kUnitsPerPixel);
}
}  // namespace

void ShowM() {
  Mx = pixel(kivlib::Xmouse());
  My = pixel(kivlib::Ymouse());
  kivlib::GetBlock(BackMouse, static_cast<int16_t>(Mx), static_cast<int16_t>(My));
  kivlib::PutSprite(kCursorSprite, static_cast<int16_t>(Mx), static_cast<int16_t>(My));
}

void HideM() { kivlib::PutBlock(BackMouse, static_cast<int16_t>(Mx), static_cast<int16_t>(My)); }

void GestionaRaton() {
  // Busy polling as the driver expects; the machine lets the host rest on a still mouse. The
  // clock is not the driver's: looking at it asks nothing of the machine.
  while (pixel(kivlib::Xmouse()) == Mx && pixel(kivlib::Ymouse()) == My && Buttons() == 0) {
    if (IdleReturnDue()) return;
  }
  NoteInput();
  HideM();
  ShowM();
}

}  // namespace app
