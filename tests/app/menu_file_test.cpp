// SPDX-License-Identifier: Zlib
// Menu files: the bundled menu read into the screens the menu has always had, every fault a
// file can have refused with its line, and zones taken from an image map beside the file.
#include "app/menu_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/image_map.h"

namespace {

using app::MenuFile;
using app::MenuRead;
using app::ZoneAction;
using app::ZoneRect;

// What a zone is expected to be; `opens` names the screen by its id.
struct WantZone {
  ZoneRect rect;
  ZoneAction action;
  std::string opens;
  std::string label;
};

struct WantScreen {
  std::string id, picture, title;
  std::vector<WantZone> zones;
};

// A rectangle as a tuple, which gtest compares and prints.
std::tuple<int, int, int, int> Fields(const ZoneRect& r) { return {r.x, r.y, r.width, r.height}; }

// Checks `menu` against `want`, screen by screen and zone by zone; every zone must come from
// `source`.
void ExpectMenu(const MenuFile& menu, const std::vector<WantScreen>& want,
                const std::string& source) {
  ASSERT_EQ(menu.screens.size(), want.size());
  for (size_t s = 0; s < want.size(); ++s) {
    const app::MenuScreen& screen = menu.screens[s];
    SCOPED_TRACE("screen " + want[s].id);
    EXPECT_EQ(screen.id, want[s].id);
    EXPECT_EQ(screen.picture, want[s].picture);
    EXPECT_EQ(screen.title, want[s].title);
    EXPECT_EQ(app::FindScreen(menu, want[s].id), static_cast<int>(s));
    ASSERT_EQ(screen.zones.size(), want[s].zones.size());
    for (size_t z = 0; z < screen.zones.size(); ++z) {
      SCOPED_TRACE("zone " + std::to_string(z + 1));
      const app::MenuZone& zone = screen.zones[z];
      const WantZone& w = want[s].zones[z];
      EXPECT_EQ(Fields(zone.rect), Fields(w.rect));
      EXPECT_EQ(zone.action, w.action);
      if (w.action == ZoneAction::kOpen) {
        EXPECT_EQ(zone.opens, app::FindScreen(menu, w.opens));
        EXPECT_GE(zone.opens, 0);
      }
      EXPECT_EQ(zone.label, w.label);
      EXPECT_EQ(zone.source, source);
      EXPECT_GT(zone.line, 0);
    }
  }
}

// The screens the menu has always had (its main menu, nine modules and six text pages), with
// the ids, titles and labels the menu file gives them.
std::vector<WantScreen> BundledScreens() {
  constexpr ZoneAction kOpen = ZoneAction::kOpen, kBack = ZoneAction::kBack;
  return {
      {"menu",
       "mu.pcx",
       "Menú principal",
       {{{14, 148, 541, 52}, kOpen, "6152", "Módulo 6152"},
        {{14, 200, 78, 104}, kOpen, "6153", "Módulo 6153"},
        {{91, 200, 78, 104}, kOpen, "6154", "Módulo 6154"},
        {{168, 200, 78, 104}, kOpen, "6155", "Módulo 6155"},
        {{245, 200, 78, 104}, kOpen, "6156", "Módulo 6156"},
        {{322, 200, 78, 104}, kOpen, "6157", "Módulo 6157"},
        {{399, 200, 78, 104}, kOpen, "6158", "Módulo 6158"},
        {{476, 200, 78, 104}, kOpen, "6159", "Módulo 6159"},
        {{552, 147, 66, 156}, kOpen, "QZV", "Módulo QZV"},
        {{531, 396, 75, 53}, ZoneAction::kExit, "", "Salir"}}},
      {"6152", "_ltext.pcx", "Módulo 6152", {{{442, 342, 75, 53}, kBack, "", "Volver"}}},
      {"6153",
       "_3.pcx",
       "Módulo 6153",
       {{{505, 390, 75, 53}, kBack, "", "Volver"},
        {{68, 384, 150, 60}, kOpen, "6153-text", "Texto"}}},
      {"6153-text",
       "t_6153.pcx",
       "Texto del módulo 6153",
       {{{434, 386, 75, 53}, kBack, "", "Volver"}}},
      {"6154",
       "_4.pcx",
       "Módulo 6154",
       {{{432, 367, 75, 53}, kBack, "", "Volver"},
        {{110, 361, 150, 60}, kOpen, "6154-text", "Texto"}}},
      {"6154-text",
       "t_6154.pcx",
       "Texto del módulo 6154",
       {{{472, 387, 75, 53}, kBack, "", "Volver"}}},
      {"6155",
       "_5.pcx",
       "Módulo 6155",
       {{{408, 391, 75, 53}, kBack, "", "Volver"},
        {{85, 385, 150, 60}, kOpen, "6155-text", "Texto"}}},
      {"6155-text",
       "t_6155.pcx",
       "Texto del módulo 6155",
       {{{458, 359, 75, 53}, kBack, "", "Volver"}}},
      {"6156",
       "_6.pcx",
       "Módulo 6156",
       {{{431, 376, 75, 53}, kBack, "", "Volver"},
        {{108, 370, 150, 60}, kOpen, "6156-text", "Texto"}}},
      {"6156-text",
       "t_6156.pcx",
       "Texto del módulo 6156",
       {{{442, 374, 75, 53}, kBack, "", "Volver"}}},
      {"6157", "t_6157.pcx", "Módulo 6157", {{{414, 360, 75, 53}, kBack, "", "Volver"}}},
      {"6158",
       "_8.pcx",
       "Módulo 6158",
       {{{407, 349, 75, 53}, kBack, "", "Volver"},
        {{84, 343, 150, 60}, kOpen, "6158-text", "Texto"}}},
      {"6158-text",
       "t_6158.pcx",
       "Texto del módulo 6158",
       {{{425, 359, 75, 53}, kBack, "", "Volver"}}},
      {"6159",
       "_9.pcx",
       "Módulo 6159",
       {{{391, 381, 75, 53}, kBack, "", "Volver"},
        {{68, 375, 150, 60}, kOpen, "6159-text", "Texto"}}},
      {"6159-text",
       "t_6159.pcx",
       "Texto del módulo 6159",
       {{{423, 362, 75, 53}, kBack, "", "Volver"}}},
      {"QZV", "t_qzv.pcx", "Módulo QZV", {{{456, 368, 75, 53}, kBack, "", "Volver"}}},
  };
}

std::string JoinErrors(const std::vector<std::string>& errors) {
  std::string all;
  for (const std::string& error : errors) all += error + "\n";
  return all;
}

TEST(MenuFile, TheBundledMenuIsTheScreensTheMenuHasAlwaysHad) {
  const std::string path = KIVLIB_SOURCE_DIR "/pictures/menu.toml";
  const MenuRead read = app::ReadMenuFile(path);
  ASSERT_TRUE(read.errors().empty()) << JoinErrors(read.errors());
  ASSERT_TRUE(read.menu.has_value());
  EXPECT_EQ(read.menu->path, path);
  const std::vector<WantScreen> want = BundledScreens();
  ASSERT_EQ(want.size(), 16u);
  ExpectMenu(*read.menu, want, path);
  // The labels the menu speaks, spelt out once so that a slip in the table above shows too.
  const app::MenuScreen& menu = read.menu->screens[0];
  EXPECT_EQ(menu.zones.front().label, "Módulo 6152");
  EXPECT_EQ(menu.zones[8].label, "Módulo QZV");
  EXPECT_EQ(menu.zones.back().label, "Salir");
  EXPECT_EQ(read.menu->screens[2].zones[0].label, "Volver");
  EXPECT_EQ(read.menu->screens[2].zones[1].label, "Texto");
}

// A folder of its own for the files a test writes, removed afterwards.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name)
      : path_(testing::TempDir() + "menu_file_" + name + "_" + std::to_string(getpid())) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string file = path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    EXPECT_TRUE(out) << file;
    return file;
  }

 private:
  std::string path_;
};

// A screen `id` with `count` zones, all leaving by `action`; its zones list starts at line 4.
std::string ScreenWithZones(const std::string& id, int count, const std::string& action) {
  std::string text = "[[screen]]\nid = \"" + id + "\"\npicture = \"p.pcx\"\nzones = [\n";
  for (int i = 0; i < count; ++i) {
    text += "  { rect = [0, 0, 10, 10], action = \"" + action + "\", label = \"Z\" },\n";
  }
  return text + "]\n";
}

// Every fault a file can have, each with the whole list of messages it gives. `map`, when set,
// is written as zones.map beside the menu file; both are named relative to their folder here.
struct BadCase {
  const char* name;
  std::string text;
  const char* map;
  std::vector<std::string> errors;
};

const BadCase kBadCases[] = {
    {"NotToml",
     "[[screen]]\nid = \"menu\"\npicture = mu.pcx\n",
     nullptr,
     {"menu.toml:3: Error while parsing value: could not determine value type"}},
    {"NotUtf8",
     "[[screen]]\nid = \"m\xe9nu\"\n",
     nullptr,
     {"menu.toml:2: Encountered invalid utf-8 sequence"}},
    {"Empty", "", nullptr, {"menu.toml:1: no [[screen]]: a menu needs at least one screen"}},
    {"NoScreen",
     "title = \"Menú\"\n",
     nullptr,
     {"menu.toml:1: unknown key \"title\" at the top of the menu file (allowed: lang, screen)",
      "menu.toml:1: no [[screen]]: a menu needs at least one screen"}},
    {"LangNotAString",
     "lang = 3\n" + ScreenWithZones("menu", 1, "exit"),
     nullptr,
     {"menu.toml:1: lang must be a string, not an integer"}},
    {"ScreenNotATable",
     "screen = \"menu\"\n",
     nullptr,
     {"menu.toml:1: screen must be written as [[screen]] tables, not a string"}},
    {"ScreenListOfNumbers",
     "screen = [1]\n",
     nullptr,
     {"menu.toml:1: screen 1 must be a [[screen]] table, not an integer"}},
    {"ScreenWithoutIdPictureZones",
     "[[screen]]\ntitle = \"Menú\"\n",
     nullptr,
     {"menu.toml:1: screen has no id", "menu.toml:1: screen has no picture",
      "menu.toml:1: screen has no zones"}},
    {"ScreenWithoutZoneList",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = []
)",
     nullptr,
     {"menu.toml:4: screen has no zones"}},
    {"ScreenKeysOfWrongTypes",
     R"([[screen]]
id = 5
picture = ["mu.pcx"]
title = 1.5
zones = true
)",
     nullptr,
     {"menu.toml:2: id must be a string, not an integer",
      "menu.toml:3: picture must be a string, not an array",
      "menu.toml:4: title must be a string, not a float",
      "menu.toml:5: zones must be a list of zones or an image map's file name, not a boolean"}},
    {"ZoneKeysOfWrongTypes",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [
  "exit",
  { rect = "0 0 10 10", action = "exit", label = "Salir" },
  { rect = [0, 0, 10], action = "exit", label = "Salir" },
  { rect = [0, 0, 10, 1.5], action = "exit", label = "Salir" },
  { rect = [0, 0, 10, 10], action = 2, label = "Salir" },
  { rect = [0, 0, 10, 10], action = "exit", label = false },
]
)",
     nullptr,
     {"menu.toml:5: zone 1 must be a table, not a string",
      "menu.toml:6: zone 2's rect must be 4 integers (left, top, width, height), not a string",
      "menu.toml:7: zone 3's rect must be 4 integers (left, top, width, height), not 3 values",
      "menu.toml:8: zone 4's rect must be 4 integers (left, top, width, height), but value 4 is "
      "a float",
      "menu.toml:9: zone 5's action must be a string, not an integer",
      "menu.toml:10: zone 6's label must be a string, not a boolean"}},
    {"ZoneWithoutRectActionLabel",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [
  { label = "Salir" },
  { rect = [0, 0, 10, 10], action = "exit" },
  { rect = [0, 0, 10, 10], action = "exit", label = "" },
  { rect = [0, 0, 10, 10], action = "exit", label = "  " },
]
)",
     nullptr,
     {"menu.toml:5: zone 1 has no rect", "menu.toml:5: zone 1 has no action",
      "menu.toml:6: zone 2 has no label: a screen reader would say nothing over it",
      "menu.toml:7: zone 3 has no label: a screen reader would say nothing over it",
      "menu.toml:8: zone 4 has a blank label: a screen reader would say nothing over it"}},
    // Line ends are as blank as spaces: the label would be one once they became spaces.
    {"LabelsOfLineEnds",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [
  { rect = [0, 0, 10, 10], action = "exit", label = "\r\n" },
  { rect = [0, 0, 10, 10], action = "exit", label = " \f\u000b\t" },
]
)",
     nullptr,
     {"menu.toml:5: zone 1 has a blank label: a screen reader would say nothing over it",
      "menu.toml:6: zone 2 has a blank label: a screen reader would say nothing over it"}},
    {"BadIds",
     R"([[screen]]
id = "menu principal"
picture = "mu.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "exit", label = "Salir" }]
[[screen]]
id = ""
picture = "a.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "back", label = "Volver" }]
[[screen]]
id = "menú"
picture = "b.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "back", label = "Volver" }]
[[screen]]
id = "../a\nb"
picture = "c.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "back", label = "Volver" }]
)",
     nullptr,
     {"menu.toml:2: id \"menu principal\" may only hold letters, digits, '-', '_' and '.'",
      "menu.toml:6: id is empty",
      "menu.toml:10: id \"menú\" may only hold letters, digits, '-', '_' and '.'",
      "menu.toml:14: id \"../a\\x0ab\" may only hold letters, digits, '-', '_' and '.'"}},
    {"DuplicateIds",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "exit", label = "Salir" }]
[[screen]]
id = "menu"
picture = "a.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "back", label = "Volver" }]
)",
     nullptr,
     {"menu.toml:6: id \"menu\" is already the id of the screen at line 1"}},
    {"UnknownKeys",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
titel = "Menú"
zones = [{ rect = [0, 0, 10, 10], action = "exit", lable = "Salir" }]
[settings]
speed = 2
)",
     nullptr,
     {"menu.toml:6: unknown key \"settings\" at the top of the menu file (allowed: lang, screen)",
      "menu.toml:4: unknown key \"titel\" in a screen (allowed: id, picture, title, text, zones, "
      "labels)",
      "menu.toml:5: unknown key \"lable\" in a zone (allowed: rect, action, label, caption, "
      "overlaps)",
      "menu.toml:5: zone 1 has no label: a screen reader would say nothing over it"}},
    {"UnknownActionsAndScreens",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [
  { rect = [0, 0, 10, 10], action = "jump", label = "Saltar" },
  { rect = [0, 0, 10, 10], action = "Exit", label = "Salir" },
  { rect = [0, 0, 10, 10], action = "open", label = "Abrir" },
  { rect = [0, 0, 10, 10], action = "open:", label = "Abrir" },
  { rect = [0, 0, 10, 10], action = "open:nowhere", label = "Abrir" },
  { rect = [0, 0, 10, 10], action = "open: menu", label = "Abrir" },
  { rect = [0, 0, 10, 10], action = "exit", label = "Salir" },
]
)",
     nullptr,
     {"menu.toml:5: zone 1's action \"jump\" is none of \"back\", \"exit\" and \"open:ID\"",
      "menu.toml:6: zone 2's action \"Exit\" is none of \"back\", \"exit\" and \"open:ID\"",
      "menu.toml:7: zone 3's action \"open\" is none of \"back\", \"exit\" and \"open:ID\"",
      "menu.toml:8: zone 4 opens \"\", but no screen has that id",
      "menu.toml:9: zone 5 opens \"nowhere\", but no screen has that id",
      "menu.toml:10: zone 6 opens \" menu\", but no screen has that id"}},
    {"RectsOffTheScreen",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [
  { rect = [600, 0, 41, 10], action = "exit", label = "Salir" },
  { rect = [-1, 0, 10, 10], action = "exit", label = "Salir" },
  { rect = [0, 470, 10, 11], action = "exit", label = "Salir" },
  { rect = [0, 0, 0, 10], action = "exit", label = "Salir" },
  { rect = [0, 0, 10, -5], action = "exit", label = "Salir" },
  { rect = [0, 0, 40000, 10], action = "exit", label = "Salir" },
  { rect = [0, 9223372036854775807, 10, 10], action = "exit", label = "Salir" },
  { rect = [32767, 32767, 32767, 32767], action = "exit", label = "Salir" },
  { rect = [-32768, 0, 32767, 10], action = "exit", label = "Salir" },
  { rect = [0, 0, 640, 480], action = "exit", label = "Salir" },
]
)",
     nullptr,
     {"menu.toml:5: zone 1 covers columns 600..640 and rows 0..9, outside the screen (columns "
      "0..639, rows 0..479)",
      "menu.toml:6: zone 2 covers columns -1..8 and rows 0..9, outside the screen (columns "
      "0..639, rows 0..479)",
      "menu.toml:7: zone 3 covers columns 0..9 and rows 470..480, outside the screen (columns "
      "0..639, rows 0..479)",
      "menu.toml:8: zone 4 is empty: width 0, height 10",
      "menu.toml:9: zone 5 is empty: width 10, height -5",
      "menu.toml:10: zone 6's rect value 40000 is out of range (-32768..32767)",
      "menu.toml:11: zone 7's rect value 9223372036854775807 is out of range (-32768..32767)",
      "menu.toml:12: zone 8 covers columns 32767..65533 and rows 32767..65533, outside the "
      "screen (columns 0..639, rows 0..479)",
      "menu.toml:13: zone 9 covers columns -32768..-2 and rows 0..9, outside the screen "
      "(columns 0..639, rows 0..479)"}},
    {"BadPictures",
     R"([[screen]]
id = "menu"
picture = ""
zones = [{ rect = [0, 0, 10, 10], action = "exit", label = "Salir" }]
[[screen]]
id = "a"
picture = "a\u0000.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "back", label = "Volver" }]
)",
     nullptr,
     {"menu.toml:3: picture is empty: it names the screen's PCX file",
      "menu.toml:7: picture \"a\\x00.pcx\" holds a NUL character"}},
    {"NoWayOut",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [
  { rect = [0, 0, 10, 10], action = "open:a", label = "A" },
  { rect = [0, 20, 10, 10], action = "back", label = "Volver" },
]
[[screen]]
id = "a"
picture = "a.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "open:b", label = "B" }]
[[screen]]
id = "b"
picture = "b.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "exit", label = "Salir" }]
)",
     nullptr,
     {"menu.toml:6: zone 2 goes back, but nothing opened the first screen: it can only \"exit\"",
      "menu.toml:1: the first screen has no \"exit\" zone: nothing would end the menu",
      "menu.toml:8: screen has no zone that leads back or out (\"back\" or \"exit\")"}},
    {"TooManyZones",
     ScreenWithZones("menu", app::kMaxZones + 1, "exit"),
     nullptr,
     {"menu.toml:4: screen has 256 zones, more than 255"}},
    {"Cycles",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [
  { rect = [0, 0, 10, 10], action = "open:a", label = "A" },
  { rect = [0, 20, 10, 10], action = "exit", label = "Salir" },
]
[[screen]]
id = "a"
picture = "a.pcx"
zones = [
  { rect = [0, 0, 10, 10], action = "open:b", label = "B" },
  { rect = [0, 20, 10, 10], action = "back", label = "Volver" },
]
[[screen]]
id = "b"
picture = "b.pcx"
zones = [
  { rect = [0, 0, 10, 10], action = "open:menu", label = "Menú" },
  { rect = [0, 20, 10, 10], action = "open:b", label = "B" },
  { rect = [0, 40, 10, 10], action = "back", label = "Volver" },
]
)",
     nullptr,
     {"menu.toml:19: zone 1 opens \"menu\", which is open already: menu > a > b > menu",
      "menu.toml:20: zone 2 opens \"b\", which is open already: menu > a > b > b"}},
    // toml++ 3.3 breaks its own expectations on this header; it must still be a plain error.
    {"MalformedTableHeader",
     "[[[1]]]\n",
     nullptr,
     {"menu.toml:1: Error while parsing key: expected bare key starting character or string "
      "delimiter, saw '['"}},
    // Letters toml++ 3.3 cannot test for whitespace, where it tests them; the message gives
    // them back as written.
    {"LettersOutsideStrings",
     "[[screen]]\nid = menú\n",
     nullptr,
     {"menu.toml:2: Error while parsing value: could not determine value type"}},
    {"LetterForAKey",
     "[[screen]]\nñ = 1\n",
     nullptr,
     {"menu.toml:2: Error while parsing root table: expected keys, tables, whitespace or "
      "comments, saw 'ñ'"}},
    {"PrivateUseCharacter",
     "[[screen]]\n# \xf3\xb0\x82\xa9\n",
     nullptr,
     {"menu.toml:2: the private use character U+F00A9 cannot be read in a menu file"}},
    {"MapNamedEmpty",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = ""
)",
     nullptr,
     {"menu.toml:4: zones \"\" is no image map's file name"}},
    {"LabelsAndCaptions",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "exit", label = "Salir", caption = 3 }]
labels = ["Salir"]
text = ["no"]
)",
     nullptr,
     {"menu.toml:6: text must be a string, not an array",
      "menu.toml:5: labels are for zones from an image map: give each zone its label",
      "menu.toml:4: zone 1's caption must be a string, not an integer"}},
    {"Overlaps",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [
  { rect = [0, 0, 10, 10], action = "exit", label = "Salir", overlaps = 2 },
  { rect = [0, 0, 10, 10], action = "exit", label = "Salir", overlaps = [1, 2] },
  { rect = [0, 0, 10, 10], action = "exit", label = "Salir", overlaps = [3] },
  { rect = [0, 0, 10, 10], action = "exit", label = "Salir", overlaps = [0] },
  { rect = [0, 0, 10, 10], action = "exit", label = "Salir", overlaps = ["1"] },
  { rect = [0, 0, 10, 10], action = "exit", label = "Salir", overlaps = [1, 2, 3, 4, 5] },
]
)",
     nullptr,
     {"menu.toml:5: zone 1's overlaps must be a list of the numbers of other zones of the "
      "screen (1 to 6), not an integer",
      "menu.toml:6: zone 2's overlaps must be a list of the numbers of other zones of the "
      "screen (1 to 6): 2 is none",
      "menu.toml:7: zone 3's overlaps must be a list of the numbers of other zones of the "
      "screen (1 to 6): 3 is none",
      "menu.toml:8: zone 4's overlaps must be a list of the numbers of other zones of the "
      "screen (1 to 6): 0 is none",
      "menu.toml:9: zone 5's overlaps must be a list of the numbers of other zones of the "
      "screen (1 to 6): a string is none"}},
    {"MapLabels",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = "zones.map"
labels = ["Salir", "Otra"]
)",
     R"(rect exit 0,0 9,9
)",
     {"menu.toml:5: labels has 2 labels for an image map of 1 areas"}},
    {"MapAreas",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = "zones.map"
[[screen]]
id = "a"
picture = "a.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "back", label = "Volver" }]
)",
     R"(#$-:Image map file created by GIMP Image Map plug-in
#$FORMAT:ncsa
# Salir
rect exit 0,0 9,9
rect open:a 0,20 9,29
# Saltar
rect jump 0,40 9,49
# Lejos
rect open:lejos 0,60 9,69
# Fuera
rect exit 630,470 640,479
)",
     {"zones.map:5: zone 2 has no label: a screen reader would say nothing over it",
      "zones.map:7: zone 3's action \"jump\" is none of \"back\", \"exit\" and \"open:ID\"",
      "zones.map:9: zone 4 opens \"lejos\", but no screen has that id",
      "zones.map:11: zone 5 covers columns 630..640 and rows 470..479, outside the screen "
      "(columns 0..639, rows 0..479)"}},
    {"MapCycle",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [
  { rect = [0, 0, 10, 10], action = "open:a", label = "A" },
  { rect = [0, 20, 10, 10], action = "exit", label = "Salir" },
]
[[screen]]
id = "a"
picture = "a.pcx"
zones = "zones.map"
)",
     R"(# Menú
rect open:menu 0,0 9,9
# Volver
rect back 0,20 9,29
)",
     {"zones.map:2: zone 1 opens \"menu\", which is open already: menu > a > menu"}},
    {"MapWayOut",
     R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = "zones.map"
)",
     R"(# Volver
rect back 0,0 9,9
)",
     {"zones.map:2: zone 1 goes back, but nothing opened the first screen: it can only \"exit\"",
      "menu.toml:1: the first screen has no \"exit\" zone: nothing would end the menu"}},
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class BadMenu : public testing::TestWithParam<BadCase> {};

TEST_P(BadMenu, IsRefusedWithEveryFaultAndItsLine) {
  const BadCase& bad = GetParam();
  const TempFolder folder(bad.name);
  if (bad.map != nullptr) folder.Write("zones.map", bad.map);
  const MenuRead read = app::ParseMenu(bad.text, folder.path() + "/menu.toml");
  std::vector<std::string> want;
  for (const std::string& error : bad.errors) want.push_back(folder.path() + "/" + error);
  EXPECT_EQ(JoinErrors(read.errors()), JoinErrors(want));
  EXPECT_FALSE(read.menu.has_value());
}

INSTANTIATE_TEST_SUITE_P(MenuFile, BadMenu, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& c) {
                           return std::string(c.param.name);
                         });

// Files that are odd but right, each read with no error.
struct GoodCase {
  const char* name;
  std::string text;
};

const GoodCase kGoodCases[] = {
    // A screen nothing opens is left for a later check to report.
    {"UnreachableScreen", ScreenWithZones("menu", 1, "exit") + ScreenWithZones("lost", 1, "back")},
    // One screen opened from two others is no cycle.
    {"ScreenOpenedFromTwoPlaces", R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = [
  { rect = [0, 0, 10, 10], action = "open:a", label = "A" },
  { rect = [0, 20, 10, 10], action = "open:b", label = "B" },
  { rect = [0, 40, 10, 10], action = "exit", label = "Salir" },
]
[[screen]]
id = "a"
picture = "a.pcx"
zones = [
  { rect = [0, 0, 10, 10], action = "open:b", label = "B" },
  { rect = [0, 20, 10, 10], action = "back", label = "Volver" },
]
[[screen]]
id = "b"
picture = "b.pcx"
zones = [{ rect = [0, 0, 10, 10], action = "exit", label = "Salir" }]
)"},
    {"AsManyZonesAsAllowed", ScreenWithZones("menu", app::kMaxZones, "exit")},
    {"ScreensAsAnInlineArray",
     R"(screen = [{ id = "m.1_x-Y", picture = "mu.pcx", zones = [{ rect = [639, 479, 1, 1], )"
     R"(action = "exit", label = "Salir" }] }])"},
};

void PrintTo(const GoodCase& c, std::ostream* out) { *out << c.name; }

class GoodMenu : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodMenu, IsRead) {
  const MenuRead read = app::ParseMenu(GetParam().text, "good.toml");
  EXPECT_EQ(JoinErrors(read.errors()), "");
  EXPECT_TRUE(read.menu.has_value());
}

INSTANTIATE_TEST_SUITE_P(MenuFile, GoodMenu, testing::ValuesIn(kGoodCases),
                         [](const testing::TestParamInfo<GoodCase>& c) {
                           return std::string(c.param.name);
                         });

TEST(MenuFile, TheLanguageIsReadAsWrittenAndIsEmptyWithoutOne) {
  const std::string screen = ScreenWithZones("menu", 1, "exit");
  const struct {
    std::string text;
    const char* lang;
  } cases[] = {{screen, ""},
               {"lang = \"en\"\n" + screen, "en"},
               {"lang = \"es-419\"\n" + screen, "es-419"},
               {"lang = \"zh-Hant-TW\"\n" + screen, "zh-Hant-TW"}};
  for (const auto& c : cases) {
    const MenuRead read = app::ParseMenu(c.text, "menu.toml");
    ASSERT_TRUE(read.menu.has_value()) << JoinErrors(read.errors());
    EXPECT_EQ(read.menu->lang, c.lang);
  }
  EXPECT_EQ(app::ReadMenuFile(KIVLIB_SOURCE_DIR "/pictures/menu.toml").menu->lang, "es");
}

TEST(MenuFile, ALangThatIsNoLanguageTagIsRefused) {
  for (const char* lang : {"es-", "e", "1es", "es_ES", "abcdefghi", "en--GB", "-en", "en GB"}) {
    const MenuRead read = app::ParseMenu(
        "lang = \"" + std::string(lang) + "\"\n" + ScreenWithZones("menu", 1, "exit"), "menu.toml");
    EXPECT_EQ(JoinErrors(read.errors()),
              "menu.toml:1: lang \"" + std::string(lang) +
                  "\" is not a language tag (such as \"es\" or \"en-GB\")\n");
  }
}

TEST(MenuFile, LettersOfEveryKindAreReadAsWritten) {
  // After a line-ending backslash toml++ 3.3 tests the next letter for whitespace, and for ÿ
  // (as for most of Latin-1) that test is undefined: a sanitizer build stops here if the text
  // reaches toml++ as written.
  const MenuRead read = app::ParseMenu(R"(# Menú principal: ñandú, Ж
[[screen]]
id = "menu"
picture = 'ñ.pcx'
title = """\
    Menú \
    ÿ"""
zones = [{ rect = [0, 0, 10, 10], action = "exit", label = '''Sálir €''' }]
)",
                                       "menu.toml");
  ASSERT_EQ(JoinErrors(read.errors()), "");
  EXPECT_EQ(read.menu->screens[0].picture, "ñ.pcx");
  EXPECT_EQ(read.menu->screens[0].title, "Menú ÿ");
  EXPECT_EQ(read.menu->screens[0].zones[0].label, "Sálir €");
}

// `part` `count` times over, each after the first behind `between`.
std::string Repeat(const std::string& part, int count, const std::string& between = "") {
  std::string text = count > 0 ? part : "";
  for (int i = 1; i < count; ++i) text += between + part;
  return text;
}

// Nesting that would overflow toml++'s stack, each way TOML nests, is refused before toml++
// reads it, at the line where it goes past 64 levels; 64 levels reach the checker. A level is
// each part of a key or table header, and each array or inline table around it.
TEST(MenuFile, NestingTooDeepIsRefusedAtItsLine) {
  const std::string kTooDeep = ": keys, tables and arrays nest more than 64 levels deep";
  const std::string kNoScreen = "menu.toml:1: no [[screen]]: a menu needs at least one screen";
  const std::string kUnknownA =
      "menu.toml:1: unknown key \"a\" at the top of the menu file (allowed: lang, screen)";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> errors;
  } kCases[] = {
      {"dotted key of 175,000 parts",
       Repeat("a", 175000, ".") + "=1\n",
       {"menu.toml:1" + kTooDeep}},
      {"dotted key of 64 parts", Repeat("a", 64, ".") + "=1\n", {kUnknownA, kNoScreen}},
      {"table header", "# a\n\n[" + Repeat("a", 175000, ".") + "]\n", {"menu.toml:3" + kTooDeep}},
      {"array of tables header", "[[" + Repeat("a", 64, ".") + "]]\n", {"menu.toml:1" + kTooDeep}},
      {"header of 64 parts", "[" + Repeat("a", 64, ".") + "]\n", {kUnknownA, kNoScreen}},
      {"inline tables",
       "a = 1\nb = " + Repeat("{ c = ", 100000) + "1" + Repeat(" }", 100000) + "\n",
       {"menu.toml:2" + kTooDeep}},
      {"arrays",
       "screen = " + Repeat("[", 100000) + Repeat("]", 100000) + "\n",
       {"menu.toml:1" + kTooDeep}},
      {"arrays 63 deep in a key",
       "screen = " + Repeat("[", 63) + Repeat("]", 63) + "\n",
       {"menu.toml:1: screen 1 must be a [[screen]] table, not an array"}},
      {"arrays over several lines",
       "screen = [\n  [\n" + Repeat("[", 62) + Repeat("]", 64) + "\n",
       {"menu.toml:3" + kTooDeep}},
      // Each way alone within the limit, together past it.
      {"header, key, arrays and tables together",
       "[" + Repeat("a", 30, ".") + "]\nb = 1\n" + Repeat("c", 20, ".") + " = [" +
           Repeat("{ d = [", 7) + "]" + Repeat("}]", 7) + "\n",
       {"menu.toml:3" + kTooDeep}},
      // A string is skipped whole, however it ends: what follows it on the line is counted.
      {"after a literal string ending in a backslash",
       R"(a = ['C:\', )" + Repeat("[", 70) + Repeat("]", 71) + "\n",
       {"menu.toml:1" + kTooDeep}},
      {"after a string with escaped quotes",
       R"(a = ["\"[\\", )" + Repeat("[", 70) + Repeat("]", 71) + "\n",
       {"menu.toml:1" + kTooDeep}},
      {"after a multi-line string ending in quotes",
       "a = \"\"\"\n[\"\"\"\"\"\nb = " + Repeat("[", 70) + Repeat("]", 70) + "\n",
       {"menu.toml:3" + kTooDeep}},
  };
  for (const auto& c : kCases) {
    const MenuRead read = app::ParseMenu(c.text, "menu.toml");
    EXPECT_EQ(JoinErrors(read.errors()), JoinErrors(c.errors)) << c.name;
    EXPECT_FALSE(read.menu.has_value()) << c.name;
  }
}

// Each fault keeps the column toml++ tells, for a tool or the page to point at; the message
// stays "FILE:LINE: what". A map's faults and those of a file that cannot be read have none.
TEST(MenuFile, FaultsKeepTheirColumnOutOfTheMessage) {
  const TempFolder folder("columns");
  folder.Write("zones.map", "rect back 0,0 9,9\n");
  const std::string screen = "[[screen]]\nid = \"menu\"\npicture = \"mu.pcx\"\n";
  const struct {
    const char* name;
    std::string text;
    int line, column;
  } kCases[] = {
      {"parse error", "[[screen]]\nid = \"menu\"\n  picture = mu.pcx\n", 3, 13},
      {"unknown key", screen + "   colour = 1\n", 4, 4},
      {"action", screen + "zones = [{ rect = [0, 0, 9, 9], action = \"jump\" }]\n", 4, 42},
      {"zone", screen + "zones = [1]\n", 4, 10},
      {"map", screen + "zones = \"zones.map\"\n", 1, 0},
  };
  for (const auto& c : kCases) {
    const MenuRead read = app::ParseMenu(c.text, folder.path() + "/menu.toml");
    ASSERT_FALSE(read.faults.empty()) << c.name;
    EXPECT_EQ(read.faults[0].line, c.line) << c.name;
    EXPECT_EQ(read.faults[0].column, c.column) << c.name;
    ASSERT_EQ(read.errors().size(), read.faults.size()) << c.name;
    const app::Diagnostic& fault = read.faults[0];
    EXPECT_EQ(read.errors()[0], fault.file + ":" + std::to_string(c.line) + ": " + fault.what)
        << c.name;
  }
  const MenuRead folder_read = app::ReadMenuFile(folder.path());
  ASSERT_EQ(folder_read.faults.size(), 1u);
  EXPECT_EQ(folder_read.faults[0].line, 0);
  EXPECT_EQ(folder_read.errors()[0], folder.path() + ": cannot read: it is a folder");
}

// Brackets, braces and dots in strings and comments are text, not nesting.
TEST(MenuFile, BracketsInStringsAndCommentsAreNoNesting) {
  const std::string brackets = Repeat("[{.", 100);
  const MenuRead read = app::ParseMenu(
      "# " + brackets + "\n[[screen]]\nid = \"menu\"\npicture = '" + brackets + "'\n" +
          "title = \"\\\"" + brackets + "\"\ntext = '''" + brackets + "\n" + brackets + "'''\n" +
          "zones = [{ rect = [0, 0, 10, 10], action = \"exit\", label = \"" + brackets + "\" }]\n",
      "menu.toml");
  ASSERT_EQ(JoinErrors(read.errors()), "");
  EXPECT_EQ(read.menu->screens[0].picture, brackets);
  EXPECT_EQ(read.menu->screens[0].title, "\"" + brackets);
  EXPECT_EQ(read.menu->screens[0].text, brackets + "\n" + brackets);
}

TEST(MenuFile, ZonesAsArrayOfTablesAreTheSameAsInline) {
  const std::string inline_form = R"([[screen]]
id = "menu"
picture = "mu.pcx"
title = "Menú"
zones = [
  { rect = [14, 148, 541, 52], action = "open:a", label = "A" },
  { rect = [531, 396, 75, 53], action = "exit", label = "Salir" },
]
[[screen]]
id = "a"
picture = "a.pcx"
zones = [{ rect = [442, 342, 75, 53], action = "back", label = "Volver" }]
)";
  const std::string table_form = R"([[screen]]
id = "menu"
picture = "mu.pcx"
title = "Menú"

[[screen.zones]]
rect = [14, 148, 541, 52]
action = "open:a"
label = "A"

[[screen.zones]]
label = "Salir"
action = "exit"
rect = [531, 396, 75, 53]

[[screen]]
id = "a"
picture = "a.pcx"
[[screen.zones]]
rect = [442, 342, 75, 53]
action = "back"
label = "Volver"
)";
  const std::vector<WantScreen> want = {
      {"menu",
       "mu.pcx",
       "Menú",
       {{{14, 148, 541, 52}, ZoneAction::kOpen, "a", "A"},
        {{531, 396, 75, 53}, ZoneAction::kExit, "", "Salir"}}},
      {"a", "a.pcx", "", {{{442, 342, 75, 53}, ZoneAction::kBack, "", "Volver"}}},
  };
  for (const std::string& text : {inline_form, table_form}) {
    const MenuRead read = app::ParseMenu(text, "menu.toml");
    ASSERT_TRUE(read.errors().empty()) << JoinErrors(read.errors());
    ExpectMenu(*read.menu, want, "menu.toml");
  }
  // Each zone keeps the line it begins on, for the messages about it later.
  const MenuRead tables = app::ParseMenu(table_form, "menu.toml");
  ASSERT_TRUE(tables.menu.has_value());
  EXPECT_EQ(tables.menu->screens[0].line, 1);
  EXPECT_EQ(tables.menu->screens[0].zones[1].line, 11);
  EXPECT_EQ(tables.menu->screens[1].line, 16);
}

// Screens s1 > s2 > ... > s`count`, each opening the next; the line of each "open" zone is
// kept in `open_lines`.
std::string Chain(int count, std::vector<int>& open_lines) {
  std::string text;
  int line = 1;
  auto add = [&](const std::string& part) {
    text += part + "\n";
    ++line;
  };
  for (int i = 1; i <= count; ++i) {
    add("[[screen]]");
    add("id = \"s" + std::to_string(i) + "\"");
    add("picture = \"p.pcx\"");
    add("zones = [");
    add(std::string("  { rect = [0, 0, 10, 10], action = \"") + (i == 1 ? "exit" : "back") +
        "\", label = \"Salir\" },");
    if (i < count) {
      open_lines.push_back(line);
      add("  { rect = [0, 20, 10, 10], action = \"open:s" + std::to_string(i + 1) +
          "\", label = \"Next\" },");
    }
    add("]");
  }
  return text;
}

TEST(MenuFile, NestingAsDeepAsAllowedAndOneMore) {
  std::vector<int> lines;
  const MenuRead deepest = app::ParseMenu(Chain(app::kMaxNesting, lines), "chain.toml");
  EXPECT_EQ(JoinErrors(deepest.errors()), "");
  EXPECT_TRUE(deepest.menu.has_value());

  lines.clear();
  const MenuRead deeper = app::ParseMenu(Chain(app::kMaxNesting + 1, lines), "chain.toml");
  std::string chain;
  for (int i = 1; i <= app::kMaxNesting + 1; ++i) {
    chain += (i > 1 ? " > s" : "s") + std::to_string(i);
  }
  EXPECT_EQ(JoinErrors(deeper.errors()),
            "chain.toml:" + std::to_string(lines.back()) +
                ": zone 2 opens \"s17\", which would make 17 screens open at once (at most 16): " +
                chain + "\n");
  EXPECT_FALSE(deeper.menu.has_value());
}

// Sixty screens, each opening every later one: the ways through them are far too many to walk
// one by one, so this would not end if the check tried. Every chain past the limit passes s16,
// and each of its opens is refused.
TEST(MenuFile, ManyWaysThroughTheScreensAreCheckedOnce) {
  constexpr int kCount = 60;
  std::string text;
  for (int i = 1; i <= kCount; ++i) {
    text += "[[screen]]\nid = \"s" + std::to_string(i) + "\"\npicture = \"p.pcx\"\nzones = [\n";
    text += std::string("  { rect = [0, 0, 10, 10], action = \"") + (i == 1 ? "exit" : "back") +
            "\", label = \"Out\" },\n";
    for (int j = i + 1; j <= kCount; ++j) {
      text += "  { rect = [0, 0, 10, 10], action = \"open:s" + std::to_string(j) +
              "\", label = \"Open\" },\n";
    }
    text += "]\n";
  }
  const MenuRead read = app::ParseMenu(text, "many.toml");
  std::string chain;
  // Appended piece by piece: GCC 12 warns about its own char_traits in "s" + std::to_string(i).
  for (int i = 1; i <= app::kMaxNesting; ++i)
    chain.append("s").append(std::to_string(i)).append(" > ");
  ASSERT_EQ(read.errors().size(), static_cast<size_t>(kCount - app::kMaxNesting));
  for (size_t k = 0; k < read.errors().size(); ++k) {
    const std::string target =
        std::string("s").append(std::to_string(app::kMaxNesting + 1 + static_cast<int>(k)));
    EXPECT_NE(read.errors()[k].find(
                  ": zone " + std::to_string(k + 2) + " opens \"" + target +
                  "\", which would make 17 screens open at once (at most 16): " + chain + target),
              std::string::npos)
        << read.errors()[k];
  }
}

// The maps GIMP's Image Map filter saved for the menu picture, in each of its formats, give the
// menu the zones, actions and labels of the bundled menu's first screen. GIMP's CERN format
// keeps no ALT text, so the screen gives the labels.
TEST(MenuFile, GimpsMapsOfTheMenuPictureAreTheBundledMenusZones) {
  const std::vector<WantScreen> bundled = BundledScreens();
  std::string labels;
  std::string others;
  for (const WantZone& zone : bundled[0].zones) {
    labels += (labels.empty() ? "\"" : ", \"") + zone.label + "\"";
    if (zone.action != ZoneAction::kOpen) continue;
    others += "[[screen]]\nid = \"" + zone.opens +
              "\"\npicture = \"p.pcx\"\n"
              "zones = [{ rect = [0, 0, 9, 9], action = \"back\", label = \"Volver\" }]\n";
  }
  const TempFolder folder("gimp");
  for (const char* map : {"mu_ncsa.map", "mu_cern.map", "mu.html"}) {
    SCOPED_TRACE(map);
    const bool cern = std::string(map) == "mu_cern.map";
    const std::string menu = folder.Write(
        "menu.toml", "[[screen]]\nid = \"menu\"\npicture = \"mu.pcx\"\nzones = \"" +
                         std::string(KIVLIB_SOURCE_DIR "/tests/fixtures/maps/") + map + "\"\n" +
                         (cern ? "labels = [" + labels + "]\n" : "") + others);
    const MenuRead read = app::ReadMenuFile(menu);
    ASSERT_TRUE(read.errors().empty()) << JoinErrors(read.errors());
    const app::MenuScreen& first = read.menu->screens[0];
    ASSERT_EQ(first.zones.size(), bundled[0].zones.size());
    for (size_t z = 0; z < first.zones.size(); ++z) {
      const WantZone& want = bundled[0].zones[z];
      EXPECT_EQ(Fields(first.zones[z].rect), Fields(want.rect)) << "zone " << z + 1;
      EXPECT_EQ(first.zones[z].action, want.action) << "zone " << z + 1;
      EXPECT_EQ(first.zones[z].label, want.label) << "zone " << z + 1;
      if (want.action == ZoneAction::kOpen) {
        EXPECT_EQ(read.menu->screens[first.zones[z].opens].id, want.opens) << "zone " << z + 1;
      }
    }
  }
}

TEST(MenuFile, ZonesFromAnImageMapBesideTheFile) {
  const TempFolder folder("map");
  const std::string menu = folder.Write("menu/menu.toml", R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = "maps/mu.map"
[[screen]]
id = "a"
picture = "a.pcx"
zones = [{ rect = [442, 342, 75, 53], action = "back", label = "Volver" }]
)");
  const std::string map =
      folder.Write("menu/maps/mu.map", R"(#$-:Image map file created by GIMP Image Map plug-in
#$-:GIMP Image Map plug-in by Maurits Rijk
#$-:Please do not edit lines starting with "#$"
#$VERSION:2.3
#$TITLE:mu
#$AUTHOR:kivmenu
#$FORMAT:ncsa
# Módulo A
rect open:a 14,148 554,199
# Salir
rect exit 531,396 605,448
# Otra vez
rect open:a 0,0 639,479
)");
  const MenuRead read = app::ReadMenuFile(menu);
  ASSERT_TRUE(read.errors().empty()) << JoinErrors(read.errors());
  ASSERT_TRUE(read.menu.has_value());
  // The map's zones name the map and its lines; the inline ones the menu file.
  const app::MenuScreen& first = read.menu->screens[0];
  ASSERT_EQ(first.zones.size(), 3u);
  for (const app::MenuZone& zone : first.zones)
    EXPECT_EQ(zone.source, folder.path() + "/menu/maps/mu.map");
  EXPECT_EQ(first.zones[0].line, 9);
  EXPECT_EQ(first.zones[1].line, 11);
  EXPECT_EQ(first.zones[2].line, 13);
  const std::vector<WantZone> want = {
      {{14, 148, 541, 52}, ZoneAction::kOpen, "a", "Módulo A"},
      {{531, 396, 75, 53}, ZoneAction::kExit, "", "Salir"},
      {{0, 0, 640, 480}, ZoneAction::kOpen, "a", "Otra vez"},
  };
  for (size_t z = 0; z < want.size(); ++z) {
    SCOPED_TRACE("zone " + std::to_string(z + 1));
    EXPECT_EQ(Fields(first.zones[z].rect), Fields(want[z].rect));
    EXPECT_EQ(first.zones[z].action, want[z].action);
    EXPECT_EQ(first.zones[z].label, want[z].label);
  }
  EXPECT_EQ(first.zones[0].opens, 1);
  EXPECT_EQ(read.menu->screens[1].zones[0].source, menu);
}

TEST(MenuFile, AnImageMapsOwnFaultsArePassedOnAsTheyAre) {
  const TempFolder folder("bad_map");
  const std::string text = R"([[screen]]
id = "menu"
picture = "mu.pcx"
zones = "mu.map"
)";
  const std::string map = folder.path() + "/mu.map";
  for (const char* map_text : {static_cast<const char*>(nullptr), "circle exit 50,50 60,60\n"}) {
    if (map_text != nullptr) folder.Write("mu.map", map_text);
    SCOPED_TRACE(map_text != nullptr ? map_text : "no map");
    const std::vector<std::string> map_errors = app::ReadImageMap(map).errors();
    ASSERT_FALSE(map_errors.empty());
    const MenuRead read = app::ParseMenu(text, folder.path() + "/menu.toml");
    EXPECT_EQ(JoinErrors(read.errors()), JoinErrors(map_errors));
    EXPECT_FALSE(read.menu.has_value());
  }
}

// A map is read once for all the screens that name it: each gets its zones, and a bad map's
// errors are told once however many screens name it.
TEST(MenuFile, AMapNamedByManyScreensIsReadOnce) {
  const TempFolder folder("shared_map");
  folder.Write("good.map", "# Salir\nrect exit 0,0 9,9\n");
  const std::string bad = folder.Write("bad.map", "circle exit 50,50 60,60\n");
  auto screen = [](const std::string& id, const std::string& map) {
    return "[[screen]]\nid = \"" + id + "\"\npicture = \"p.pcx\"\nzones = \"" + map + "\"\n";
  };
  const MenuRead good = app::ParseMenu(screen("menu", "good.map") + screen("twin", "good.map"),
                                       folder.path() + "/menu.toml");
  ASSERT_EQ(JoinErrors(good.errors()), "");
  for (const app::MenuScreen& read : good.menu->screens) {
    ASSERT_EQ(read.zones.size(), 1u) << read.id;
    EXPECT_EQ(read.zones[0].label, "Salir") << read.id;
    EXPECT_EQ(read.zones[0].source, folder.path() + "/good.map") << read.id;
  }

  const std::vector<std::string> map_errors = app::ReadImageMap(bad).errors();
  ASSERT_FALSE(map_errors.empty());
  const MenuRead refused = app::ParseMenu(screen("menu", "good.map") + screen("b", "bad.map") +
                                              screen("c", "bad.map") + screen("d", "bad.map"),
                                          folder.path() + "/menu.toml");
  EXPECT_EQ(JoinErrors(refused.errors()), JoinErrors(map_errors));
  EXPECT_FALSE(refused.menu.has_value());
}

TEST(MenuFile, FilesThatCannotBeRead) {
  const TempFolder folder("unreadable");
  const std::string small = ScreenWithZones("menu", 1, "exit");
  // Padded with a comment to exactly the most a menu file may be, then one byte more.
  const std::string largest = small + "#" + std::string((1 << 20) - small.size() - 2, 'x') + "\n";
  ASSERT_EQ(largest.size(), size_t{1} << 20);
  const std::string fits = folder.Write("largest.toml", largest);
  const std::string too_large = folder.Write("too_large.toml", largest + "\n");
  const std::string fifo = folder.path() + "/fifo.toml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  const MenuRead read = app::ReadMenuFile(fits);
  EXPECT_EQ(JoinErrors(read.errors()), "");
  EXPECT_TRUE(read.menu.has_value());

  const struct {
    std::string path, error;
  } kCases[] = {
      {folder.path() + "/missing.toml", ": cannot read: No such file or directory"},
      {folder.path(), ": cannot read: it is a folder"},
      {fifo, ": cannot read: not a regular file"},
      {too_large, ": cannot read: larger than 1 MiB, too large for a menu file"},
  };
  for (const auto& c : kCases) {
    const MenuRead refused = app::ReadMenuFile(c.path);
    EXPECT_EQ(JoinErrors(refused.errors()), c.path + c.error + "\n");
    EXPECT_FALSE(refused.menu.has_value());
  }
}

// Files of up to 1 MiB made to give as many messages, as long, and to take as much memory as a
// file can.
constexpr size_t kMostFileBytes = size_t{1} << 20;
constexpr size_t kMostMessageBytes = 64 * 1024;
constexpr long kMostReadingMemory = 64L << 20;
// Under AddressSanitizer every block has guard bytes and a freed one is kept out of use for a
// while, so the memory a reading takes is the sanitizer's more than the reader's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsTheReaders = false;
#elif defined(__has_feature)
constexpr bool kMemoryIsTheReaders = !__has_feature(address_sanitizer);
#else
constexpr bool kMemoryIsTheReaders = true;
#endif

// The first screen "a" opens s2, which opens s3, ..., up to screen `count`; every id but "a" is
// `id_length` characters. Each screen after "a" has `reopening` zones that open "a" again, a
// loop each, and with `fill` the last has as many more as 1 MiB holds.
std::string LoopingChain(int count, size_t id_length, int reopening, bool fill) {
  auto id = [&](int i) {
    return i == 1 ? std::string("a") : std::string(id_length - 4, 's') + std::to_string(1000 + i);
  };
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += "[[screen]]\nid = \"" + id(i) + "\"\npicture = \"p.pcx\"\nzones = [\n";
    text += std::string("  { rect = [0, 0, 9, 9], action = \"") + (i == 1 ? "exit" : "back") +
            "\", label = \"Out\" },\n";
    if (i < count) {
      text += "  { rect = [0, 20, 9, 9], action = \"open:" + id(i + 1) + "\", label = \"On\" },\n";
    }
    if (i > 1) {
      text +=
          Repeat("  { rect = [0, 40, 9, 9], action = \"open:a\", label = \"A\" },\n", reopening);
    }
    constexpr std::string_view kBareReopening = "{action=\"open:a\"},";
    while (i == count && fill && text.size() + kBareReopening.size() + 2 <= kMostFileBytes) {
      text += kBareReopening;
    }
    text += "]\n";
  }
  return text;
}

// A screen after another, each with 255 zones that are empty tables: the most zones, and so the
// most memory, a file can ask for.
std::string EmptyZones() {
  const std::string screen = "[[screen]]\nzones = [" + Repeat("{}", app::kMaxZones, ",") + "]\n";
  std::string text;
  while (text.size() + screen.size() <= kMostFileBytes) text += screen;
  return text;
}

size_t MessageBytes(const std::vector<std::string>& errors) {
  size_t bytes = 0;
  for (const std::string& error : errors) bytes += error.size() + 1;
  return bytes;
}

// The memory reading `text` takes: how much the peak resident size of a child process grows
// while it reads it; -1 when it cannot be measured.
long ReadingMemory(const std::string& text) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const MenuRead read = app::ParseMenu(text, "menu.toml");
    getrusage(RUSAGE_SELF, &after);
    const long grown = read.errors().empty() ? -1 : (after.ru_maxrss - before.ru_maxrss) * 1024;
    _exit(write(pipe_ends[1], &grown, sizeof grown) == sizeof grown ? 0 : 1);
  }
  close(pipe_ends[1]);
  long grown = -1;
  if (child < 0 || read(pipe_ends[0], &grown, sizeof grown) != sizeof grown) grown = -1;
  close(pipe_ends[0]);
  int status = -1;
  if (child > 0) waitpid(child, &status, 0);
  return status == 0 ? grown : -1;
}

// Any file up to the cap gives at most 64 KB of messages in at most 64 MB: the errors shown stop
// at 100, long chains and values are shortened, a screen of too many zones is refused whole, and
// the tree toml++ reads is let go screen by screen. Among them is a file that gave 3 GB of
// messages in 3 GB of memory: 180 screens of 1,500-character ids, each opening the next, the
// last with some 27,000 zones that reopen the first, each loop spelt out in full.
TEST(MenuFile, AnyFileUpToTheCapGivesShortMessagesInLittleMemory) {
  const struct {
    const char* name;
    std::string text;
  } kCases[] = {
      {"a long chain, its last screen reopening the first", LoopingChain(180, 1500, 0, true)},
      {"a long chain, every screen reopening the first", LoopingChain(100, 1500, 40, false)},
      {"zones that are empty tables", EmptyZones()},
      {"keys nested too deep", Repeat("a", 524000, ".") + "=1\n"},
      {"unknown keys", Repeat("k=1\n", kMostFileBytes / 4)},
  };
  for (const auto& c : kCases) {
    ASSERT_LE(c.text.size(), kMostFileBytes) << c.name;
    const MenuRead read = app::ParseMenu(c.text, "menu.toml");
    EXPECT_FALSE(read.errors().empty()) << c.name;
    EXPECT_LE(read.errors().size(), 101u) << c.name;
    EXPECT_LE(MessageBytes(read.errors()), kMostMessageBytes) << c.name;
    const long memory = ReadingMemory(c.text);
    EXPECT_GE(memory, 0) << c.name;
    if (kMemoryIsTheReaders) {
      EXPECT_LE(memory, kMostReadingMemory) << c.name;
    }
  }
}

// The file above that gave 3 GB: its last screen is refused for its zones, and the chain too
// deep names each screen by the first 80 characters of its id.
TEST(MenuFile, AScreenOfTooManyZonesIsRefusedWhole) {
  const std::string text = LoopingChain(180, 1500, 0, true);
  ASSERT_GT(text.size(), kMostFileBytes - 100);
  const MenuRead read = app::ParseMenu(text, "menu.toml");
  ASSERT_EQ(read.errors().size(), 2u) << JoinErrors(read.errors());
  const size_t zones_line = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) - 2;
  EXPECT_NE(read.errors()[0].find("menu.toml:" + std::to_string(zones_line) + ": screen has "),
            std::string::npos)
      << read.errors()[0];
  EXPECT_NE(read.errors()[0].find(" zones, more than 255"), std::string::npos) << read.errors()[0];
  const std::string shown = std::string(80, 's') + "...";
  std::string chain = "a";
  for (int i = 2; i <= app::kMaxNesting + 1; ++i) chain += " > " + shown;
  EXPECT_NE(read.errors()[1].find(": zone 2 opens \"" + shown +
                                  "\", which would make 17 screens "
                                  "open at once (at most 16): " +
                                  chain),
            std::string::npos)
      << read.errors()[1];
}

// 99 screens with 40 loops each: the first 100 errors are shown, then how many more there are;
// a loop through 100 screens is named by its ends.
TEST(MenuFile, TheFirst100ErrorsAreShownThenHowManyMore) {
  const MenuRead read = app::ParseMenu(LoopingChain(100, 1500, 40, false), "menu.toml");
  ASSERT_EQ(read.errors().size(), 101u);
  const std::string more = ": and " + std::to_string(99 * 40 + 1 - 100) +
                           " more errors, not shown; the first of them is here";
  EXPECT_TRUE(read.errors().back().starts_with("menu.toml:")) << read.errors().back();
  EXPECT_TRUE(read.errors().back().ends_with(more)) << read.errors().back();
  const std::string s = std::string(80, 's') + "...";
  EXPECT_TRUE(read.errors()[0].ends_with(": zone 2 opens \"a\", which is open already: a > " + s +
                                         " > " + s + " > ... 95 more ... > " + s + " > " + s +
                                         " > a"))
      << read.errors()[0];
}

}  // namespace

namespace {

// A label is what a title bar shows and a screen reader says: a line break or tab in the file
// becomes a space, and none stands at its ends, whether it comes from the menu file or a map.
TEST(MenuFile, LabelsKeepNoLineBreaks) {
  const MenuRead read = app::ParseMenu(
      "[[screen]]\nid = \"a\"\npicture = \"a.pcx\"\n"
      "zones = [{ rect = [0, 0, 10, 10], action = \"exit\", label = \" Mapa\\tdel\\npuerto\\n\" "
      "}]\n",
      "menu.toml");
  ASSERT_TRUE(read.menu.has_value()) << JoinErrors(read.errors());
  EXPECT_EQ(read.menu->screens[0].zones[0].label, "Mapa del puerto");
}

}  // namespace
