#include "app/menu_file.h"

namespace app {

MenuRead ReadMenuFile(const std::string& path) { return ParseMenu("", path); }

MenuRead ParseMenu(std::string_view, const std::string& path) {
  return {std::nullopt, {path + ":1: menu files are not read yet"}};
}

int FindScreen(const MenuFile& menu, std::string_view id) {
  for (size_t i = 0; i < menu.screens.size(); ++i) {
    if (menu.screens[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace app
