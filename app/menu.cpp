// SPDX-License-Identifier: Zlib
#include "app/menu.h"

#include <utility>

#include "app/buttons.h"
#include "app/cursor.h"
#include "app/globals.h"
#include "app/idle_return.h"
#include "app/screen_log.h"
#include "kivlib/kivlib.h"

namespace app {

namespace {

using kivlib::Zona;

constexpr int kFirstScreen = 0;

MenuFile g_menu;
bool g_kiosk = false;

void ShowPicture(int screen) {
  const MenuScreen& s = g_menu.screens[screen];
  LogPicture(screen, s);
  // The menu goes on over whatever is shown; the user is told once what could not be shown.
  if (kivlib::LoadPcx(s.picture.c_str(), Scr, 0, 0) == 0) LogPictureFailed(s.picture.c_str());
}

void FadeIn() { kivlib::FadeTo(kivlib::RGB256, 0, 0, 5); }

// The cursor image lives in the first screen's picture; it is removed from what is shown.
void HideCursorImage() {
  kivlib::Box(kCursorImage.x, kCursorImage.y, kCursorClearX1, kCursorClearY1, 0);
}

// A screen shown again when the one it opened is left.
void ShowAgain(int screen) {
  kivlib::BlackPal();
  ShowPicture(screen);
  if (screen == kFirstScreen) HideCursorImage();
  FadeIn();
}

void SetZones(Zona Z, const MenuScreen& s) {
  for (size_t i = 0; i < s.zones.size(); ++i) {
    const ZoneRect& r = s.zones[i].rect;
    const auto n = static_cast<int16_t>(i + 1);
    kivlib::SetZone(Z, n, r.x, r.y, r.width, r.height);
    LogZoneSet(n);
  }
}

int16_t ZoneCount(const MenuScreen& s) { return static_cast<int16_t>(s.zones.size()); }

// One polling pass of a screen: the cursor follows the mouse and the zone under it is looked
// up; the caller decides what a button does.
int16_t Poll(Zona Z) {
  GestionaRaton();
  return kivlib::GetZone(Z, static_cast<int16_t>(Mx), static_cast<int16_t>(My));
}

// True when a button is down over zone `n`; each call is a query of its own.
bool Clicked(int16_t select, int16_t n, const MenuScreen& s) {
  if (!Pressed() || select != n) return false;
  LogZone(s, n);
  return true;
}

// Where a click on a zone leaves the screen it belongs to: still on it, back to its caller, or
// out of the menu by its own exit zone (the cursor still shown) or by one further in (the
// cursor hidden before that screen was opened). The idle return leaves every screen but the
// first at once, as an exit zone does, and shows the first again.
enum class Outcome : uint8_t { kStay, kBack, kExit, kEnded, kIdle };

bool Ends(Outcome outcome) { return outcome != Outcome::kStay && outcome != Outcome::kBack; }

Outcome Run(int screen, int caller);

// A click on zone `n` of `screen`: the screen it opens runs and comes back, unless it ended the
// menu.
Outcome Follow(int screen, int16_t n) {
  const MenuZone& zone = g_menu.screens[screen].zones[n - 1];
  if (zone.action == ZoneAction::kBack) return Outcome::kBack;
  if (zone.action == ZoneAction::kExit) return Outcome::kExit;
  HideM();
  const Outcome ran = Run(zone.opens, screen);
  if (ran == Outcome::kIdle) return ran;
  if (Ends(ran)) return Outcome::kEnded;
  IgnoreHeldButtons();
  ShowM();
  return Outcome::kStay;
}

// Reserves one zone more than the screen sets: the last stays inactive.
Zona ReserveZones(const MenuScreen& s) { return kivlib::ReserveZone(ZoneCount(s) + 1); }

// A screen that cannot reserve its zones would have no way out: it goes back at once instead
// of polling a missing zone array. Every zone is asked about in every pass, as each is its own
// button query, even after one has led back.
Outcome Run(int screen, int caller) {
  const MenuScreen& s = g_menu.screens[screen];
  Outcome outcome = Outcome::kStay;
  kivlib::BlackPal();
  Zona Z = ReserveZones(s);
  if (Z != nullptr) {
    ShowPicture(screen);
    FadeIn();
    SetZones(Z, s);
    IgnoreHeldButtons();
    ShowM();
    while (outcome == Outcome::kStay) {
      const int16_t select = Poll(Z);
      if (IdleReturnDue()) {
        HideM();
        outcome = Outcome::kIdle;
        break;
      }
      for (int16_t n = 1; n <= ZoneCount(s) && !Ends(outcome); ++n) {
        if (!Clicked(select, n, s)) continue;
        const Outcome followed = Follow(screen, n);
        if (followed != Outcome::kStay) outcome = followed;
      }
    }
    // A screen further in that ended the menu or went idle hid the cursor before it opened.
    if (outcome == Outcome::kBack || outcome == Outcome::kExit) HideM();
    kivlib::ClearZones(Z);
  }
  if (Ends(outcome)) return outcome;
  ShowAgain(caller);
  return outcome;
}

// The first screen shown again as at start, in place of ending the menu or of the screens
// left; the idle time starts again.
void ShowFirstAgain(Outcome outcome) {
  if (outcome == Outcome::kExit) HideM();  // only its own exit zone leaves the cursor shown
  if (outcome == Outcome::kIdle) LogIdleReturn();
  ShowAgain(kFirstScreen);
  IgnoreHeldButtons();
  ShowM();
  NoteInput();
}

// What the first screen does after a click or the idle return: stays, or ends the menu.
Outcome Settle(Outcome outcome) {
  if (outcome == Outcome::kIdle || (g_kiosk && Ends(outcome))) {
    ShowFirstAgain(outcome);
    return Outcome::kStay;
  }
  return outcome;
}

}  // namespace

void UseMenu(MenuFile menu) {
  g_menu = std::move(menu);
  ForgetZones();
  ForgetPresses();
}

const MenuFile& CurrentMenu() { return g_menu; }

void UseKiosk(bool on) { g_kiosk = on; }

bool RunScreen(int screen, int caller) { return Ends(Run(screen, caller)); }

void Menu() {
  const MenuScreen& menu = g_menu.screens[kFirstScreen];
  Outcome outcome = Outcome::kStay;
  Zona Z = ReserveZones(menu);
  if (Z == nullptr) return;  // no zones, no way to choose: the program ends
  kivlib::BlackPal();
  ShowPicture(kFirstScreen);
  kivlib::GetSprite(kCursorSprite, kCursorImage.x, kCursorImage.y, kCursorImageX1, kCursorImageY1,
                    0);
  HideCursorImage();
  FadeIn();
  SetZones(Z, menu);
  IgnoreHeldButtons();
  ShowM();
  // One button query a pass, whichever zone is under the cursor.
  while (outcome == Outcome::kStay) {
    const int16_t select = Poll(Z);
    // Nothing to go back from here: the idle time only starts again.
    if (IdleReturnDue()) NoteInput();
    if (!Pressed() || select < 1 || select > ZoneCount(menu)) continue;
    LogZone(menu, select);
    outcome = Settle(Follow(kFirstScreen, select));
  }
  kivlib::ClearZones(Z);
}

void cargamenu() { ShowAgain(kFirstScreen); }

}  // namespace app
