#include "app/menu.h"

#include <string>

#include "app/buttons.h"
#include "app/cursor.h"
#include "app/screen_log.h"
#include "app/screens.h"
#include "app/startup.h"
#include "kivlib/kivlib.h"

namespace app {

namespace {

using kivlib::Zona;

enum Module { k6152, k6153, k6154, k6155, k6156, k6157, k6158, k6159, kQZV };

// The log names a text page after its module, as it names the module screens.
std::string TextPageName(const ModuleScreen& s) { return std::string(s.id) + "-text"; }

void ShowPicture(const char* name) {
  LogPicture(name);
  // The menu goes on over whatever is shown; the user is told once what could not be shown.
  if (kivlib::LoadPcx(name, Scr, 0, 0) == 0) LogPictureFailed(name);
}

void FadeIn() { kivlib::FadeTo(kivlib::RGB256, 0, 0, 5); }

void SetRect(Zona Z, int16_t n, const ZoneRect& r) {
  kivlib::SetZone(Z, n, r.x, r.y, r.width, r.height);
  LogZoneSet(n, r);
}

// One polling pass of a screen: the cursor follows the mouse and the zone under it is looked
// up; the caller decides what a button does.
int16_t Poll(Zona Z) {
  GestionaRaton();
  return kivlib::GetZone(Z, static_cast<int16_t>(Mx), static_cast<int16_t>(My));
}

// True when a button is down over zone `n`; each call is a query of its own.
bool Clicked(int16_t select, int16_t n, const std::string& screen) {
  if (!Pressed() || select != n) return false;
  LogZone(screen.c_str(), n);
  return true;
}

// The cursor image lives in the menu picture; it is removed from what the menu shows.
void HideCursorImage() { kivlib::Box(19, 10, kCursorClearX1, kCursorClearY1, 0); }

// A module screen, with or without a text page. A screen that cannot reserve its zones would
// have no way out: it goes back at once instead of polling a missing zone array.
void RunModule(const ModuleScreen& s, void (*page)()) {
  int16_t select = 0;
  int16_t salir = 0;
  kivlib::BlackPal();
  Zona Z = kivlib::ReserveZone(s.has_text ? 3 : 2);
  if (Z == nullptr) {
    cargamenu();
    return;
  }
  ShowPicture(s.picture);
  FadeIn();
  SetRect(Z, 1, s.back);
  if (s.has_text) SetRect(Z, 2, s.text);
  IgnoreHeldButtons();
  ShowM();
  while (salir == 0) {
    select = Poll(Z);
    if (Clicked(select, 1, s.id)) salir = -1;
    if (s.has_text && Clicked(select, 2, s.id)) {
      HideM();
      page();
      IgnoreHeldButtons();
      ShowM();
    }
  }
  HideM();
  kivlib::ClearZones(Z);
  cargamenu();
}

void RunTextPage(const ModuleScreen& s) {
  int16_t select = 0;
  int16_t salir = 0;
  kivlib::BlackPal();
  Zona Z = kivlib::ReserveZone(2);
  if (Z != nullptr) {
    ShowPicture(s.page_picture);
    FadeIn();
    SetRect(Z, 1, s.page_back);
    IgnoreHeldButtons();
    ShowM();
    while (salir == 0) {
      select = Poll(Z);
      if (Clicked(select, 1, TextPageName(s))) salir = -1;
    }
    HideM();
    kivlib::ClearZones(Z);
    kivlib::BlackPal();
  }
  ShowPicture(s.picture);
  FadeIn();
}

void (*const kModuleProcs[9])() = {Modulo_6152, Modulo_6153, Modulo_6154, Modulo_6155, Modulo_6156,
                                   Modulo_6157, Modulo_6158, Modulo_6159, Modulo_QZV};

}  // namespace

void Menu() {
  int16_t salir = 0;
  Zona Z = kivlib::ReserveZone(kMenuZones + 1);
  if (Z == nullptr) return;  // no zones, no way to choose: the program ends
  kivlib::BlackPal();
  ShowPicture(kMenuPicture);
  kivlib::GetSprite(1, kCursorImage.x, kCursorImage.y, kCursorImage.x + kCursorImage.width - 1,
                    kCursorImage.y + kCursorImage.height - 1, 0);
  HideCursorImage();
  FadeIn();
  for (int16_t n = 1; n <= kMenuZones; ++n) SetRect(Z, n, MenuZone(n));
  IgnoreHeldButtons();
  ShowM();
  while (salir == 0) {
    const int16_t select = Poll(Z);
    if (!Pressed()) continue;
    if (select >= 1 && select <= 9) {
      LogZone("menu", select);
      HideM();
      kModuleProcs[select - 1]();
      IgnoreHeldButtons();
      ShowM();
    } else if (select == kExitZone) {
      LogZone("menu", select);
      salir = -1;
    }
  }
  kivlib::ClearZones(Z);
}

void cargamenu() {
  kivlib::BlackPal();
  ShowPicture(kMenuPicture);
  HideCursorImage();
  FadeIn();
}

void Modulo_6152() { RunModule(kModules[k6152], nullptr); }
void Modulo_6153() { RunModule(kModules[k6153], Modulo_t3); }
void Modulo_6154() { RunModule(kModules[k6154], Modulo_t4); }
void Modulo_6155() { RunModule(kModules[k6155], Modulo_t5); }
void Modulo_6156() { RunModule(kModules[k6156], Modulo_t6); }
void Modulo_6157() { RunModule(kModules[k6157], nullptr); }
void Modulo_6158() { RunModule(kModules[k6158], Modulo_t8); }
void Modulo_6159() { RunModule(kModules[k6159], Modulo_t9); }
void Modulo_QZV() { RunModule(kModules[kQZV], nullptr); }

void Modulo_t3() { RunTextPage(kModules[k6153]); }
void Modulo_t4() { RunTextPage(kModules[k6154]); }
void Modulo_t5() { RunTextPage(kModules[k6155]); }
void Modulo_t6() { RunTextPage(kModules[k6156]); }
void Modulo_t8() { RunTextPage(kModules[k6158]); }
void Modulo_t9() { RunTextPage(kModules[k6159]); }

}  // namespace app
