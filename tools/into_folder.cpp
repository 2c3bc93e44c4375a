// SPDX-License-Identifier: Zlib
#include "tools/into_folder.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/escaped.h"
#include "tools/picture_art.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// Links followed for one name before it is taken for a loop, as the system's own limit does.
constexpr int kMaxLinks = 40;

// Where a write lands: the path, and the last link followed on the way and what it holds.
struct Landing {
  fs::path at;
  fs::path link;
  fs::path target;
  std::string error;  // why it cannot be told
};

// Puts `path`'s parts on `ahead`, the parts still to walk taken from the back, its first on top.
void push_parts(const fs::path& path, std::vector<fs::path>& ahead) {
  const size_t end = ahead.size();
  ahead.insert(ahead.end(), path.begin(), path.end());
  std::reverse(ahead.begin() + static_cast<std::ptrdiff_t>(end), ahead.end());
}

// Where a write of `name` into the folder `root` (absolute, without links) lands, each link on
// the way followed as the system follows it, a link to nothing too, and ".." taken from where a
// link led. False, with the reason, when the links do not end or one cannot be read.
bool land(const fs::path& root, const fs::path& name, Landing& landing) {
  std::vector<fs::path> ahead;
  push_parts(name, ahead);
  landing.at = root;
  int links = 0;
  while (!ahead.empty()) {
    const fs::path part = ahead.back();
    ahead.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      landing.at = landing.at.parent_path();
      continue;
    }
    if (part == part.root_path()) {  // a link's absolute target starts again from the top
      landing.at = part;
      continue;
    }
    const fs::path next = landing.at / part;
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(next, error))) {
      landing.at = next;
      continue;
    }
    landing.link = next;
    landing.target = fs::read_symlink(next, error);
    if (error) {
      landing.error = "cannot read the link " + next.string() + ": " + error.message();
      return false;
    }
    if (++links > kMaxLinks) {
      landing.error = "leads through more than " + std::to_string(kMaxLinks) + " links";
      return false;
    }
    push_parts(landing.target, ahead);
  }
  return true;
}

// True when `at` is in the folder `root` or below it, not `root` itself.
bool below(const fs::path& root, const fs::path& at) {
  const auto [r, a] = std::mismatch(root.begin(), root.end(), at.begin(), at.end());
  return r == root.end() && a != at.end();
}

// Why a picture `name` would not be written inside the folder `root`, which `dir` names; empty
// when it would.
std::string why_outside(const fs::path& root, const std::string& dir, const std::string& name) {
  const fs::path path(name);
  if (path.is_absolute()) return "is an absolute path: the pictures go into " + dir + " only";
  if (std::find(path.begin(), path.end(), fs::path("..")) != path.end()) {
    return "goes up out of " + dir + " with \"..\"";
  }
  Landing landing;
  if (!land(root, path, landing)) return app::EscapeControls(landing.error);
  if (below(root, landing.at)) return "";
  if (landing.link.empty()) return "names no file in " + dir;
  // The link as the user knows it: under the folder's name as given, when it is in the folder.
  const fs::path link = below(root, landing.link)
                            ? fs::path(dir) / landing.link.lexically_relative(root)
                            : landing.link;
  return "leads out of " + dir + ": " + app::EscapeControls(link.string()) + " is a link to " +
         app::EscapeControls(landing.target.string());
}

}  // namespace

std::vector<size_t> first_screens(const app::MenuFile& menu) {
  std::vector<size_t> firsts;
  std::set<std::string_view> seen;
  for (size_t i = 0; i < menu.screens.size(); ++i) {
    if (seen.insert(menu.screens[i].picture).second) firsts.push_back(i);
  }
  return firsts;
}

std::string file_line(const std::string& file, int line) {
  return line > 0 ? file + ":" + std::to_string(line) : file;
}

std::vector<std::string> pictures_leaving(const app::MenuFile& menu, const std::string& dir) {
  std::error_code error;
  const fs::path root = fs::canonical(dir, error);
  if (error) return {dir + ": " + error.message()};
  std::vector<std::string> refused;
  for (const size_t i : first_screens(menu)) {
    const app::MenuScreen& s = menu.screens[i];
    const std::string why = why_outside(root, dir, s.picture);
    if (why.empty()) continue;
    refused.push_back(file_line(menu.path, s.line) + ": picture \"" +
                      app::EscapeControls(s.picture) + "\" " + why);
  }
  return refused;
}

std::string why_no_folder(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return path + ": no such folder";
  return fs::is_directory(status) ? "" : path + ": not a folder";
}

std::string why_not_into(const std::string& dir, const std::string& name) {
  std::error_code error;
  const fs::path root = fs::canonical(dir, error);
  return error ? dir + ": " + error.message() : why_outside(root, dir, name);
}

std::string picture_in_the_way(const app::MenuFile& menu, const std::string& dir) {
  for (const size_t i : first_screens(menu)) {
    const std::string path = picture_path(dir, menu.screens[i].picture);
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error))) return app::EscapeControls(path);
  }
  return "";
}

}  // namespace tools
