/*
 * Picks the menu a tool works on and builds the titles and paths it shows and opens.
 */
#include "tools/bundled_menu.h"

#include <filesystem>

namespace tools {

namespace fs = std::filesystem;

app::MenuRead named_or_bundled_menu(const std::string& path) {
  return path.empty() ? app::ReadBundledMenu() : app::ReadMenuFile(path);
}

std::string shown_title(const app::MenuScreen& screen) {
  return screen.title.empty() ? screen.id : screen.title;
}

std::string folder_of(const std::string& menu_path) {
  const fs::path folder = fs::path(menu_path).parent_path();
  // A bare name such as menu.toml has no parent, so its folder is the current one.
  return folder.empty() ? "." : folder.string();
}

std::string picture_path(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / name).string();
}

}  // namespace tools
