// The menu's screens as data: picture files and zone rectangles (left, top, width, height;
// both ends included). The menu runs them; the picture tool draws its buttons from them.
#pragma once

#include <cstdint>

namespace app {

struct ZoneRect {
  int16_t x, y;
  uint16_t width, height;
};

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
inline constexpr int kMenuZones = 10;
inline constexpr int kExitZone = 10;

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

// In the order of menu zones 1 to 9.
inline constexpr ModuleScreen kModules[9] = {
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

// The cursor image in the menu picture (inclusive), and the area cleared around it.
inline constexpr ZoneRect kCursorImage{19, 10, 15, 19};
inline constexpr int16_t kCursorClearX1 = 35, kCursorClearY1 = 29;

}  // namespace app
