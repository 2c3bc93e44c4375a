// SPDX-License-Identifier: Zlib
// kivpcx publish: a menu made into a folder that any static web server serves as it is, the
// built page and the menu's own files, with precompressed copies for servers that send them.
#pragma once

#include <string>
#include <vector>

namespace tools {

inline constexpr const char* kPublishUsage =
    "usage: kivpcx publish MENU.toml DIR\n"
    "Writes the menu as a web page into DIR, which is made when it is not there: the page\n"
    "(index.html, kivmenu.js, kivmenu.wasm) and, in DIR/menu, the menu file, its maps and its\n"
    "pictures with their list (files.json), which the page fetches when it starts. Each file\n"
    "gets a gzip copy (FILE.gz), and a brotli one (FILE.br) where the brotli tool is installed,\n"
    "for a server that sends them to browsers that take them. Files of those names in DIR are\n"
    "replaced whole; nothing is written outside DIR or through a link.\n"
    "The menu is checked first, as kivmenu and kivpcx check do: a menu file with errors, or a\n"
    "picture that is missing or cannot be shown, is told and nothing is written (status 2).\n"
    "The page is the one installed with kivpcx (share/kivmenu/web), or, for the kivpcx a build\n"
    "made, the page that build made; status 1, with where it looked, when there is none.\n";

// Runs `kivpcx publish` on its arguments (MENU.toml DIR); the exit status: 0 done, 1 failed, 2
// bad arguments or a menu that does not work.
int publish(const std::vector<std::string>& args);

}  // namespace tools
