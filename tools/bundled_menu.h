// The menu the tools work on: a menu file named on the command line, or the bundled one; read
// through the menu's own reader.
#pragma once

#include <string>
#include <vector>

#include "app/menu_file.h"

namespace tools {

// The menu file at `path`, or the bundled one (built into the program, as into kivmenu) when
// `path` is empty.
app::MenuRead named_or_bundled_menu(const std::string& path);

// What a screen's picture is called in its title panel: its title, or its id when it has none.
std::string shown_title(const app::MenuScreen& screen);

// The folder a menu file lies in: where its pictures are looked up unless told otherwise.
std::string folder_of(const std::string& menu_path);

// The picture `name` of a screen in the pictures folder `dir`, as the menu, which runs in that
// folder, opens it.
std::string picture_path(const std::string& dir, const std::string& name);

}  // namespace tools
