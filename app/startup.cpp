// SPDX-License-Identifier: Zlib
#include "app/startup.h"

#include <cstdio>

#include "app/cursor.h"
#include "app/layout.h"
#include "app/menu.h"
#include "kivlib/kivlib.h"

namespace app {

int main() {
  if (IniciaSistema() == 0) return 1;
  Menu();
  kivlib::ClearSpriteBank();
  kivlib::SetCO80();
  return 0;
}

int16_t IniciaSistema() {
  uint16_t Botones = 0;
  if (kivlib::InitMouse(&Botones) == 0) return 0;
  if (IniciaPantalla() == 0) return 0;
  // Eighth-pixel units over the whole screen: the cursor divides the driver's position back.
  kivlib::LimitMouse(0, 0, kScreenWidth * kUnitsPerPixel, kScreenHeight * kUnitsPerPixel);
  kivlib::SpeedMouse(1, 1);
  return -1;
}

int16_t IniciaPantalla() {
  if (kivlib::InitGraphMode(kivlib::VESA640) == 0) {
    std::printf("No se ha podido inicializar");
    return 0;
  }
  kivlib::NewRealVesa(Scr);
  kivlib::SetOut(Scr);
  kivlib::SetMaxSpriteBank(3);
  // What the cursor covers: the size of its image.
  BackMouse = kivlib::ReserveBlock(kCursorImage.width, kCursorImage.height);
  return -1;
}

}  // namespace app
