// The menu's screens as data: picture files and zone rectangles (left, top, width, height;
// both ends included), and the graph they make (kScreens). The menu runs them, its log names
// them, and the picture tools draw their buttons from them.
#pragma once

#include <array>
#include <cstdint>

#include "app/layout.h"

namespace app {

inline constexpr uint16_t kBackW = 75, kBackH = 53;
inline constexpr uint16_t kTextW = 150, kTextH = 60;

inline constexpr const char* kMenuPicture = "mu.pcx";

// Zones 1 to 10 of the menu. Zones 2 to 8 are 78 wide but 77 apart, so neighbours share a
// column, which belongs to the lower-numbered zone.
constexpr ZoneRect MenuZone(int n) {
  if (n == 1) return {14, 148, 541, 52};
  if (n == 9) return {552, 147, 66, 156};
  if (n == 10) return {531, 396, 75, 53};
  return {static_cast<int16_t>(14 + 77 * (n - 2)), 200, 78, 104};
}

// A module screen: its back zone, and for six of them a text zone and the text page it opens.
struct ModuleScreen {
  const char* id;  // "6152" ... "QZV"
  const char* picture;
  ZoneRect back;
  bool has_text;
  ZoneRect text;
  const char* page_picture;  // the text page's own picture
  ZoneRect page_back;
};

// Menu zones 1 to 9 open the modules, in this order; the zone after them ends the menu.
inline constexpr int kModuleCount = 9;
inline constexpr int kMenuZones = kModuleCount + 1;
inline constexpr int kExitZone = kMenuZones;
inline constexpr ModuleScreen kModules[kModuleCount] = {
    {"6152", "_ltext.pcx", {442, 342, kBackW, kBackH}, false, {}, nullptr, {}},
    {"6153",
     "_3.pcx",
     {505, 390, kBackW, kBackH},
     true,
     {68, 384, kTextW, kTextH},
     "t_6153.pcx",
     {434, 386, kBackW, kBackH}},
    {"6154",
     "_4.pcx",
     {432, 367, kBackW, kBackH},
     true,
     {110, 361, kTextW, kTextH},
     "t_6154.pcx",
     {472, 387, kBackW, kBackH}},
    {"6155",
     "_5.pcx",
     {408, 391, kBackW, kBackH},
     true,
     {85, 385, kTextW, kTextH},
     "t_6155.pcx",
     {458, 359, kBackW, kBackH}},
    {"6156",
     "_6.pcx",
     {431, 376, kBackW, kBackH},
     true,
     {108, 370, kTextW, kTextH},
     "t_6156.pcx",
     {442, 374, kBackW, kBackH}},
    {"6157", "t_6157.pcx", {414, 360, kBackW, kBackH}, false, {}, nullptr, {}},
    {"6158",
     "_8.pcx",
     {407, 349, kBackW, kBackH},
     true,
     {84, 343, kTextW, kTextH},
     "t_6158.pcx",
     {425, 359, kBackW, kBackH}},
    {"6159",
     "_9.pcx",
     {391, 381, kBackW, kBackH},
     true,
     {68, 375, kTextW, kTextH},
     "t_6159.pcx",
     {423, 362, kBackW, kBackH}},
    {"QZV", "t_qzv.pcx", {456, 368, kBackW, kBackH}, false, {}, nullptr, {}},
};


// The screens as a graph: each screen's picture and zones, and where each zone leads. A zone
// opens another screen (its index in kScreens) or leads out of its own screen.
inline constexpr int8_t kBack = -1;  // back to the screen that opened this one
inline constexpr int8_t kExit = -2;  // the menu, and with it the program, ends

struct ScreenZone {
  ZoneRect rect;
  int8_t opens;  // an index in kScreens, kBack or kExit
};

enum class ScreenKind : uint8_t { kMenu, kModule, kTextPage };

struct Screen {
  ScreenKind kind;
  int8_t module;  // in kModules; -1 for the menu
  int8_t caller;  // the screen shown again on leaving this one; -1 for the menu
  const char* picture;
  int16_t zone_count;
  std::array<ScreenZone, kMenuZones> zones;  // zone n is zones[n - 1]
};

inline constexpr int kMenuScreen = 0;

constexpr int CountScreens() {
  int count = 1 + kModuleCount;
  for (const ModuleScreen& m : kModules) count += m.has_text ? 1 : 0;
  return count;
}
inline constexpr int kScreenCount = CountScreens();

// The menu, then each module followed by its text page. Menu zone n opens kModules[n - 1].
constexpr std::array<Screen, kScreenCount> MakeScreens() {
  std::array<Screen, kScreenCount> screens{};
  Screen& menu = screens[kMenuScreen];
  menu = {ScreenKind::kMenu, -1, -1, kMenuPicture, kMenuZones, {}};
  int8_t next = kMenuScreen + 1;
  for (int8_t k = 0; k < kModuleCount; ++k) {
    const ModuleScreen& m = kModules[k];
    const int8_t module = next++;
    menu.zones[k] = {MenuZone(k + 1), module};
    screens[module] = {ScreenKind::kModule, k, kMenuScreen, m.picture, 1, {{{m.back, kBack}}}};
    if (!m.has_text) continue;
    const int8_t page = next++;
    screens[module].zones[1] = {m.text, page};
    screens[module].zone_count = 2;
    screens[page] = {ScreenKind::kTextPage, k, module, m.page_picture, 1, {{{m.page_back, kBack}}}};
  }
  menu.zones[kExitZone - 1] = {MenuZone(kExitZone), kExit};
  return screens;
}
inline constexpr std::array<Screen, kScreenCount> kScreens = MakeScreens();

}  // namespace app
