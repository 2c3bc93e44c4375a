#include "app/menu.h"

#include <string_view>

#include "app/buttons.h"
#include "app/cursor.h"
#include "app/screen_log.h"
#include "app/screens.h"
#include "app/startup.h"
#include "kivlib/kivlib.h"

namespace app {

namespace {

using kivlib::Zona;

// The screen of `kind` of module `id`. Not a constant when there is none, so a screen procedure
// named after a screen the table does not have fails to compile.
consteval int ScreenOf(std::string_view id, ScreenKind kind) {
  for (int i = 0; i < kScreenCount; ++i) {
    const Screen& s = kScreens[i];
    if (s.kind == kind && kModules[s.module].id == id) return i;
  }
  throw "no such screen";
}

void ShowPicture(int screen) {
  const char* name = kScreens[screen].picture;
  LogPicture(screen);
  // The menu goes on over whatever is shown; the user is told once what could not be shown.
  if (kivlib::LoadPcx(name, Scr, 0, 0) == 0) LogPictureFailed(name);
}

void FadeIn() { kivlib::FadeTo(kivlib::RGB256, 0, 0, 5); }

// The cursor image lives in the menu picture; it is removed from what the menu shows.
void HideCursorImage() {
  kivlib::Box(kCursorImage.x, kCursorImage.y, kCursorClearX1, kCursorClearY1, 0);
}

// A screen shown again when the one it opened is left.
void ShowAgain(int screen) {
  kivlib::BlackPal();
  ShowPicture(screen);
  if (screen == kMenuScreen) HideCursorImage();
  FadeIn();
}

void SetZones(Zona Z, int screen) {
  const Screen& s = kScreens[screen];
  for (int16_t n = 1; n <= s.zone_count; ++n) {
    const ZoneRect& r = s.zones[n - 1].rect;
    kivlib::SetZone(Z, n, r.x, r.y, r.width, r.height);
    LogZoneSet(n);
  }
}

// One polling pass of a screen: the cursor follows the mouse and the zone under it is looked
// up; the caller decides what a button does.
int16_t Poll(Zona Z) {
  GestionaRaton();
  return kivlib::GetZone(Z, static_cast<int16_t>(Mx), static_cast<int16_t>(My));
}

// True when a button is down over zone `n`; each call is a query of its own.
bool Clicked(int16_t select, int16_t n, int screen) {
  if (!Pressed() || select != n) return false;
  LogZone(screen, n);
  return true;
}

void RunScreen(int screen);

// A click on `zone`: the screen it opens runs and comes back; true when it leads out of the
// screen it belongs to.
bool Follow(const ScreenZone& zone) {
  if (zone.opens == kBack || zone.opens == kExit) return true;
  HideM();
  RunScreen(zone.opens);
  IgnoreHeldButtons();
  ShowM();
  return false;
}

// A module screen or a text page, polled until its back zone is clicked; its caller is then
// shown again. A screen that cannot reserve its zones would have no way out: it goes back at
// once instead of polling a missing zone array.
void RunScreen(int screen) {
  const Screen& s = kScreens[screen];
  int16_t salir = 0;
  kivlib::BlackPal();
  // One zone more than it sets: the last stays inactive.
  Zona Z = kivlib::ReserveZone(static_cast<int16_t>(s.zone_count + 1));
  if (Z != nullptr) {
    ShowPicture(screen);
    FadeIn();
    SetZones(Z, screen);
    IgnoreHeldButtons();
    ShowM();
    while (salir == 0) {
      const int16_t select = Poll(Z);
      for (int16_t n = 1; n <= s.zone_count; ++n) {
        if (Clicked(select, n, screen) && Follow(s.zones[n - 1])) salir = -1;
      }
    }
    HideM();
    kivlib::ClearZones(Z);
  }
  ShowAgain(s.caller);
}

}  // namespace

void Menu() {
  const Screen& menu = kScreens[kMenuScreen];
  int16_t salir = 0;
  Zona Z = kivlib::ReserveZone(kMenuZones + 1);
  if (Z == nullptr) return;  // no zones, no way to choose: the program ends
  kivlib::BlackPal();
  ShowPicture(kMenuScreen);
  kivlib::GetSprite(kCursorSprite, kCursorImage.x, kCursorImage.y, kCursorImageX1, kCursorImageY1,
                    0);
  HideCursorImage();
  FadeIn();
  SetZones(Z, kMenuScreen);
  IgnoreHeldButtons();
  ShowM();
  // One button query a pass, whichever zone is under the cursor.
  while (salir == 0) {
    const int16_t select = Poll(Z);
    if (!Pressed() || select < 1 || select > menu.zone_count) continue;
    LogZone(kMenuScreen, select);
    if (Follow(menu.zones[select - 1])) salir = -1;
  }
  kivlib::ClearZones(Z);
}

void cargamenu() { ShowAgain(kMenuScreen); }

void Modulo_6152() { RunScreen(ScreenOf("6152", ScreenKind::kModule)); }
void Modulo_6153() { RunScreen(ScreenOf("6153", ScreenKind::kModule)); }
void Modulo_6154() { RunScreen(ScreenOf("6154", ScreenKind::kModule)); }
void Modulo_6155() { RunScreen(ScreenOf("6155", ScreenKind::kModule)); }
void Modulo_6156() { RunScreen(ScreenOf("6156", ScreenKind::kModule)); }
void Modulo_6157() { RunScreen(ScreenOf("6157", ScreenKind::kModule)); }
void Modulo_6158() { RunScreen(ScreenOf("6158", ScreenKind::kModule)); }
void Modulo_6159() { RunScreen(ScreenOf("6159", ScreenKind::kModule)); }
void Modulo_QZV() { RunScreen(ScreenOf("QZV", ScreenKind::kModule)); }

void Modulo_t3() { RunScreen(ScreenOf("6153", ScreenKind::kTextPage)); }
void Modulo_t4() { RunScreen(ScreenOf("6154", ScreenKind::kTextPage)); }
void Modulo_t5() { RunScreen(ScreenOf("6155", ScreenKind::kTextPage)); }
void Modulo_t6() { RunScreen(ScreenOf("6156", ScreenKind::kTextPage)); }
void Modulo_t8() { RunScreen(ScreenOf("6158", ScreenKind::kTextPage)); }
void Modulo_t9() { RunScreen(ScreenOf("6159", ScreenKind::kTextPage)); }

}  // namespace app
