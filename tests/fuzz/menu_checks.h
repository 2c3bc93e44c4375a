// SPDX-License-Identifier: Zlib
// The checks behind the fuzz targets of the menu's own files, menu files and image maps, which
// their authors write by hand or with other tools. As in fuzz_checks.h, each takes any bytes
// and answers what the reader did wrong with them, or "" when it held; the sanitizers catch
// what no answer can.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/image_map.h"
#include "app/layout.h"
#include "app/menu_file.h"

namespace kivfuzz {

// The map a menu read by the check finds beside it: four rectangles, as GIMP saves them, that
// lead to the screens of examples/museum/menu.toml and out.
inline constexpr std::string_view kMapName = "hall.map";
inline constexpr std::string_view kMapText =
    "#$-:Image map file created by GIMP Image Map plug-in\n"
    "#$FORMAT:ncsa\n"
    "# Paintings\n"
    "rect open:paintings 40,140 309,279\n"
    "# Old maps\n"
    "rect open:maps 330,140 599,279\n"
    "# Your visit\n"
    "rect open:visit 40,300 309,389\n"
    "# Leave the museum\n"
    "rect exit 470,410 619,459\n";

// A folder of its own that holds only that map, made on first use and removed at exit (a run
// that crashes leaves it behind), so that `zones = "hall.map"` reads a real map while no input
// has to name a file of the host. The menu file itself is never on disk: it is read from the
// input's bytes. Without the folder the checks would judge menus that cannot reach their map,
// so the process ends instead.
class MapFolder {
 public:
  MapFolder() {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::string folder = (temp / "kivfuzz-XXXXXX").string();
    if (error || mkdtemp(folder.data()) == nullptr) {
      std::fprintf(stderr, "kivfuzz: cannot make a folder for the image map in %s\n", temp.c_str());
      std::exit(2);
    }
    folder_ = folder;
    if (!write_map(folder_ + "/" + std::string(kMapName))) {
      std::fprintf(stderr, "kivfuzz: cannot write the image map in %s\n", folder_.c_str());
      remove();
      std::exit(2);
    }
  }
  ~MapFolder() { remove(); }
  MapFolder(const MapFolder&) = delete;
  MapFolder& operator=(const MapFolder&) = delete;

  const std::string& folder() const { return folder_; }

 private:
  static bool write_map(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(kMapText.data(), 1, kMapText.size(), file) == kMapText.size();
    return std::fclose(file) == 0 && written;
  }
  void remove() const {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string folder_;
};

inline const MapFolder& map_folder() {
  static const MapFolder folder;
  return folder;
}

inline size_t line_count(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Whether `rest` starts with a line number from 1 to `lines`, then ": ".
inline bool starts_with_line(std::string_view rest, size_t lines) {
  size_t digits = 0;
  size_t line = 0;
  while (digits < rest.size() && digits < 10 && rest[digits] >= '0' && rest[digits] <= '9') {
    line = line * 10 + static_cast<size_t>(rest[digits++] - '0');
  }
  return digits > 0 && line >= 1 && line <= lines && rest.substr(digits).starts_with(": ");
}

// A message is shown as one line of a terminal or a dialog: a control character would break or
// garble it.
inline bool one_clean_line(std::string_view message) {
  return std::none_of(message.begin(), message.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// An error of the file at `path` (of `lines` lines): "PATH:LINE: what", a line the text has, or
// "PATH: what" for the whole file.
inline std::string error_fault(const std::string& error, const std::string& path, size_t lines) {
  if (!one_clean_line(error)) return "an error holds a control character: " + error;
  if (!error.starts_with(path + ":")) return "an error does not start with its file: " + error;
  const std::string_view rest = std::string_view(error).substr(path.size() + 1);
  if (rest.starts_with(" ") && rest.size() > 1) return "";
  if (!starts_with_line(rest, lines)) return "an error names no line of the file: " + error;
  return "";
}

// Every area is a rectangle of 16-bit corners in order, with a link, on a line of the map.
inline std::string areas_fault(const app::MapRead& read, size_t lines) {
  for (const app::MapArea& area : read.areas) {
    if (area.left > area.right || area.top > area.bottom) return "an area's corners out of order";
    for (const int v : {area.left, area.top, area.right, area.bottom}) {
      if (v < INT16_MIN || v > INT16_MAX) return "an area's corner " + std::to_string(v);
    }
    if (area.link.empty()) return "an area with no link";
    if (area.line < 1 || static_cast<size_t>(area.line) > lines) {
      return "an area on line " + std::to_string(area.line) + " of a map of " +
             std::to_string(lines);
    }
    if (!one_clean_line(area.label)) return "an area's label holds a control character";
  }
  return "";
}

// The reader stops after 100 errors, with one more that says so.
inline constexpr size_t kMostMapErrors = 101;

// Any bytes as an image map: areas that make zones, or errors that name the map and a line of
// it; never neither, and a long list of faults is cut off.
inline std::string CheckImageMap(const uint8_t* data, size_t size) {
  static const std::string path = "fuzz.map";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const app::MapRead read = app::ParseImageMap(text, path);
  const size_t lines = line_count(text);
  if (read.areas.empty() && read.errors().empty()) return "neither an area nor an error";
  if (read.errors().size() > kMostMapErrors) {
    return std::to_string(read.errors().size()) + " errors: the reader did not stop";
  }
  for (const std::string& error : read.errors()) {
    if (std::string fault = error_fault(error, path, lines); !fault.empty()) return fault;
  }
  return areas_fault(read, lines);
}

// The most screens open at once over every way the menu can run from its first screen, or 0
// when one of them can be opened while it is open already. Every "open" must name a screen.
inline int deepest_nesting(const app::MenuFile& menu) {
  enum : uint8_t { kUnseen, kOpen, kDone };
  std::vector<uint8_t> state(menu.screens.size(), kUnseen);
  std::vector<int> depth(menu.screens.size(), 0);  // the longest chain a screen starts
  struct Step {
    size_t screen;
    size_t next_zone;
  };
  std::vector<Step> stack{{0, 0}};
  state[0] = kOpen;
  while (!stack.empty()) {
    const size_t screen = stack.back().screen;
    const std::vector<app::MenuZone>& zones = menu.screens[screen].zones;
    const size_t z = stack.back().next_zone++;
    if (z == zones.size()) {
      int deepest = 1;
      for (const app::MenuZone& zone : zones) {
        if (zone.action == app::ZoneAction::kOpen) {
          deepest = std::max(deepest, 1 + depth[static_cast<size_t>(zone.opens)]);
        }
      }
      depth[screen] = deepest;
      state[screen] = kDone;
      stack.pop_back();
      continue;
    }
    if (zones[z].action != app::ZoneAction::kOpen) continue;
    const auto target = static_cast<size_t>(zones[z].opens);
    if (state[target] == kOpen) return 0;
    if (state[target] == kUnseen) {
      state[target] = kOpen;
      stack.push_back({target, 0});
    }
  }
  return depth[0];
}

// A menu the reader accepted runs as its file says: zones on the display, "open"s that name
// screens, a first screen left by "exit" only, every screen with a way out, ids that find their
// screens, and no chain of screens open at once that loops or is deeper than allowed.
inline std::string menu_fault(const app::MenuFile& menu, const std::string& path) {
  if (menu.path != path) return "the menu does not keep its path";
  if (menu.screens.empty()) return "a menu with no screen";
  const auto count = static_cast<int>(menu.screens.size());
  for (int s = 0; s < count; ++s) {
    const app::MenuScreen& screen = menu.screens[static_cast<size_t>(s)];
    const std::string name = "screen " + std::to_string(s + 1);
    if (app::FindScreen(menu, screen.id) != s) return name + "'s id finds another screen";
    if (screen.picture.empty()) return name + " has no picture";
    if (screen.zones.empty() || screen.zones.size() > static_cast<size_t>(app::kMaxZones)) {
      return name + " has " + std::to_string(screen.zones.size()) + " zones";
    }
    bool back = false, exit = false;
    for (const app::MenuZone& zone : screen.zones) {
      const app::ZoneRect& r = zone.rect;
      if (r.x < 0 || r.y < 0 || r.width < 1 || r.height < 1 || r.x + r.width > app::kScreenWidth ||
          r.y + r.height > app::kScreenHeight) {
        return name + " has a zone off the 640x480 display";
      }
      if (zone.action == app::ZoneAction::kOpen && (zone.opens < 0 || zone.opens >= count)) {
        return name + " has a zone that opens screen index " + std::to_string(zone.opens);
      }
      if (zone.label.find_first_not_of(" \t") == std::string::npos) {
        return name + " has a zone with no label";
      }
      back = back || zone.action == app::ZoneAction::kBack;
      exit = exit || zone.action == app::ZoneAction::kExit;
    }
    if (s == 0 && (back || !exit)) return "the first screen is not left by \"exit\" alone";
    if (!back && !exit) return name + " has no way out";
  }
  const int depth = deepest_nesting(menu);
  if (depth == 0) return "a screen can be opened while it is open";
  if (depth > app::kMaxNesting) return std::to_string(depth) + " screens can be open at once";
  return "";
}

// The reader shows 100 errors, then one that says how many more there are, in at most 64 KB
// (a line each): whatever the file, its messages fit a terminal's scroll-back.
inline constexpr size_t kMostMenuErrors = 101;
inline constexpr size_t kMostMenuErrorBytes = 64 * 1024;

// Any bytes as a menu file read in the map's folder: a menu that runs as it says, or no menu
// and a few errors that each name the file, or one of its maps, and a line there.
inline std::string CheckMenuFile(const uint8_t* data, size_t size) {
  const MapFolder& folder = map_folder();
  static const std::string path = folder.folder() + "/menu.toml";
  static const std::string map_path = folder.folder() + "/" + std::string(kMapName);
  static const size_t map_lines = line_count(kMapText);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const app::MenuRead read = app::ParseMenu(text, path);
  if (read.errors().empty()) {
    return read.menu ? menu_fault(*read.menu, path) : "neither a menu nor an error";
  }
  if (read.menu) return "a menu came back with errors";
  if (read.errors().size() > kMostMenuErrors) {
    return std::to_string(read.errors().size()) + " errors: the reader did not stop";
  }
  size_t bytes = 0;
  for (const std::string& error : read.errors()) bytes += error.size() + 1;
  if (bytes > kMostMenuErrorBytes) return std::to_string(bytes) + " bytes of errors";
  const size_t lines = line_count(text);
  for (const std::string& error : read.errors()) {
    if (!one_clean_line(error)) return "an error holds a control character: " + error;
    if (!error.starts_with("/")) return "an error names no file: " + error;
    const bool in_map = error.starts_with(map_path + ":");
    if (!in_map && !error.starts_with(path + ":")) continue;
    // Any other map the input names, beside the menu or by an absolute path (taken as
    // written), names itself, and what it says of itself is CheckImageMap's to judge. One that
    // is not there may be named so that it starts as the menu or hall.map does ("hall.map:x"),
    // but all it can say is that it cannot be read.
    const std::string fault =
        in_map ? error_fault(error, map_path, map_lines) : error_fault(error, path, lines);
    if (!fault.empty() && error.find(": cannot read: ") == std::string::npos) return fault;
  }
  return "";
}

}  // namespace kivfuzz
