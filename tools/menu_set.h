// The menu's set of pictures, from the screens of app/screens.h: each picture's name and the
// zones the menu sets over it, and a check that a folder holds a set the menu can run on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/screens.h"

namespace tools {

struct LabelledZone {
  int16_t number;  // as the menu numbers it
  app::ZoneRect rect;
  std::string label;
};

struct MenuScreen {
  const char* picture;
  std::string title;
  std::vector<LabelledZone> zones;  // in number order
};

// The 16 screens: the menu, then each module followed by its text page.
std::vector<MenuScreen> menu_screens();

// Every problem that would keep the pictures in `dir` from making a working menu, one line
// each ("NAME: what is wrong"); empty when there is none.
std::vector<std::string> check_menu_folder(const std::string& dir);

}  // namespace tools
