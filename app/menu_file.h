// SPDX-License-Identifier: Zlib
// A menu as its file describes it: screens, each a picture and its zones, and where each zone
// leads. The menu runs it, its log names its screens, and the picture tools draw and check it.
//
// The file is TOML:
//
//   lang = "es"                # optional: the language its words are in (a tag such as "en-GB")
//   [[screen]]                 # the first screen is shown at start; leaving it ends the menu
//   id = "menu"                # letters, digits, '-', '_' and '.'
//   picture = "mu.pcx"         # looked up in the pictures folder
//   title = "Menú principal"   # optional: what the screen is called
//   text = "Haga clic..."      # optional: the words the picture tool writes on it
//   zones = [                  # zone n is the n-th; where zones overlap, the lower number wins
//     { rect = [14, 148, 541, 52], action = "open:6152", label = "Módulo 6152" },
//     { rect = [531, 396, 75, 53], action = "exit", label = "Salir" },
//   ]                          # a zone's caption, optional, is what the picture tool writes
//                              # on its button (default: its label); its overlaps, optional,
//                              # the numbers of the zones it is meant to overlap ([2])
//
// or `zones = "mu.map"`: an image map (NCSA, CERN or HTML, as GIMP's Image Map filter saves
// them) beside the menu file, each area's link being its action and its text its label;
// `labels = [...]` gives one label for each area instead (GIMP's CERN maps keep none).
//
// A rect is left, top, width, height, both ends included. An action is "open:ID" (the screen
// ID runs nested in this one; its back zone returns here, and this screen's picture is shown
// again), "back" (to the screen that opened this one) or "exit" (the menu ends, from any depth).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/diagnostic.h"
#include "app/layout.h"

namespace app {

enum class ZoneAction : uint8_t { kOpen, kBack, kExit };

struct MenuZone {
  ZoneRect rect;
  ZoneAction action;
  int opens = -1;             // kOpen: the screen it opens, an index in MenuFile::screens
  std::string label;          // what the window's title and a screen reader say over it
  std::string caption;        // what the picture tool writes on its button; empty: the label
  std::string source;         // the file it is described in (the menu file or its map)
  int line = 0;               // and the line there, for messages
  int column = 0;             // and the column, when it is known (0 when not)
  std::vector<int> overlaps;  // the zones (numbered from 1) it is meant to overlap
};

struct MenuScreen {
  std::string id;
  std::string picture;          // passed to LoadPcx as written
  std::string title;            // empty when the file gives none
  std::string text;             // what the picture tool writes on it, lines split by '\n'; optional
  std::vector<MenuZone> zones;  // zone n is zones[n - 1]
  int line = 0;                 // of its [[screen]] in the menu file
};

struct MenuFile {
  std::string path;                 // the file it was read from
  std::string lang;                 // the language of its words; empty when the file gives none
  std::vector<MenuScreen> screens;  // screens[0] is shown first
};

// Screens open at once, the first one included: an "open" that would nest deeper, or open a
// screen already open below it, is refused when the file is read.
inline constexpr int kMaxNesting = 16;
// Zones on one screen.
inline constexpr int kMaxZones = 255;
// A menu file is a few kilobytes; anything bigger than this is not one.
inline constexpr size_t kMaxMenuFileBytes = size_t{1} << 20;

// Its errors each "FILE:LINE: what is wrong" (a file that cannot be read: "FILE: what").
struct MenuRead : Diagnostics {
  std::optional<MenuFile> menu;  // set when there are no errors
};

// The name of a folder's own menu file: kivmenu runs it for --pictures DIR, kivpcx checks it.
inline constexpr const char* kMenuFileName = "menu.toml";

// The folder's own menu file, when anything of that name is there (a file, a folder, a FIFO, a
// link to nothing): one that cannot be read is then an error, never a silent fall back to the
// bundled menu. Empty when there is none.
std::string FolderMenuFile(const std::string& folder);

// The folder of the menu file at `path`, where its pictures are looked up unless told otherwise
// ("." for a bare file name).
std::string MenuFolder(const std::string& path);

// Reads and checks the menu file at `path`; maps are looked up beside it.
MenuRead ReadMenuFile(const std::string& path);
// The same for a file's text already read; `path` names it in messages and places its maps.
MenuRead ParseMenu(std::string_view text, const std::string& path);

// The bundled menu (pictures/menu.toml) as built into the program, and read as a file named
// kBundledMenuName would be.
inline constexpr const char* kBundledMenuName = "menu.toml (bundled)";
std::string_view BundledMenuText();
inline MenuRead ReadBundledMenu() { return ParseMenu(BundledMenuText(), kBundledMenuName); }
// The menu file at `path`, or the bundled menu when `path` is empty.
inline MenuRead ReadMenuFileOrBundled(const std::string& path) {
  return path.empty() ? ReadBundledMenu() : ReadMenuFile(path);
}

// The index of the screen `id`, or -1.
int FindScreen(const MenuFile& menu, std::string_view id);

}  // namespace app
