// SPDX-License-Identifier: Zlib
// Writing a menu's pictures into a folder, as kivpictures and kivpcx template do: only inside
// that folder, whatever names the menu file gives them, and over nothing already there unless
// the user says so.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/menu_file.h"

namespace tools {

// For each picture of `menu`, the index of the first screen that names it, in the menu's
// order: the screen a picture is drawn for, when screens share it.
std::vector<size_t> first_screens(const app::MenuFile& menu);

// "FILE:LINE" of something a menu file describes; the file alone when the line is not known.
std::string file_line(const std::string& file, int line);

// Why the pictures of `menu` cannot all be written into the folder `dir`, one line each
// ("FILE:LINE: picture "NAME" ..."), for every name that is an absolute path, goes up with a
// ".." or leads out of `dir` through a link there, a link to nothing included. Names are shown
// with their control characters escaped. Empty when every picture stays inside `dir`.
std::vector<std::string> pictures_leaving(const app::MenuFile& menu, const std::string& dir);

// Why `path` is no folder to write into ("PATH: no such folder", "PATH: not a folder"); empty
// when it is one.
std::string why_no_folder(const std::string& path);

// Why a file `name` would not be written inside the folder `dir`, as pictures_leaving tells it
// ("is an absolute path ...", "leads out of ..."); empty when it would.
std::string why_not_into(const std::string& dir, const std::string& name);

// The path in `dir` of the first picture of `menu` that is already there in any form (a file,
// a folder, a link to nothing ...), as a message shows it; empty when none is.
std::string picture_in_the_way(const app::MenuFile& menu, const std::string& dir);

}  // namespace tools
