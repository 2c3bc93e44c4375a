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

// Every screen of app::kScreens in its order, its zones labelled with their numbers.
std::vector<MenuScreen> menu_screens();

// The pixels the menu clears around the cursor image of the menu picture: from the image's
// top-left corner to (kCursorClearX1, kCursorClearY1), outside the image. The cursor's
// transparent colour 0 must fill them.
struct Pixel {
  int x, y;
};
std::vector<Pixel> around_cursor();

// What `check` finds in a folder, one line each ("NAME: what is wrong").
struct FolderCheck {
  std::vector<std::string> problems;  // each keeps the pictures from making a working menu
  std::vector<std::string> warnings;  // the menu works, but shows something the author may not mean
};
FolderCheck check_menu_folder(const std::string& dir);

}  // namespace tools
