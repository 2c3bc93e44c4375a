// SPDX-License-Identifier: Zlib
// The pictures of a menu file: each screen's picture and the zones the menu sets over it, and a
// check that a menu and its pictures make a menu that runs as its author means.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/menu_file.h"

namespace tools {

struct LabelledZone {
  int16_t number;  // as the menu numbers it
  app::ZoneRect rect;
  std::string label;
};

struct LabelledScreen {
  std::string picture;
  std::string title;
  std::vector<LabelledZone> zones;  // in number order
};

// Every screen of `menu` in its order, its title as its picture shows it and its zones
// labelled "N label" with their numbers.
std::vector<LabelledScreen> menu_screens(const app::MenuFile& menu);

// The pixels the menu clears around the cursor image of the first screen's picture: from the
// image's top-left corner to (kCursorClearX1, kCursorClearY1), outside the image. The cursor's
// transparent colour 0 must fill them.
struct Pixel {
  int x, y;
};
std::vector<Pixel> around_cursor();

// What `check` finds in a menu, one line each ("NAME: what is wrong").
struct MenuCheck {
  std::vector<std::string> problems;  // each keeps the menu from working
  std::vector<std::string> warnings;  // the menu works, but shows something the author may not mean
  int pictures = 0;                   // the pictures its screens name, each counted once
};
// Checks `menu`, its pictures looked up in the folder `pictures_dir`: every picture as the menu
// reads it (the first screen's holding the cursor image), every screen shown from the first,
// and no zone hidden in part under another.
MenuCheck check_menu(const app::MenuFile& menu, const std::string& pictures_dir);

}  // namespace tools
