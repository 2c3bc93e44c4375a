// SPDX-License-Identifier: Zlib
// Menu files: the TOML text is parsed by toml++, then each screen and zone is checked and the
// "open" graph walked from the first screen, every fault collected with the line it is on. A
// menu is handed back only when there is none: the menu never runs half a file.
#include "app/menu_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <system_error>
#include <utility>

#include "app/diagnostic.h"
#include "app/escaped.h"
#include "app/image_map.h"
#include "app/menu_errors.h"
#include "app/menu_graph.h"
#include "app/toml_text.h"
#include "platform/host/safe_file.h"

namespace app {
namespace {

constexpr const char* kTooLarge = "larger than 1 MiB, too large for a menu file";

// A map named by a longer path could not be opened anyway.
constexpr size_t kLongestMapName = 4096;

bool HasControl(std::string_view text) { return EscapeControls(text) != text; }

const char* TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a float";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time";
    case toml::node_type::date_time:
      return "a date-time";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

Place At(const toml::source_region& source) {
  return {static_cast<int>(source.begin.line), static_cast<int>(source.begin.column)};
}
Place At(const toml::node& node) { return At(node.source()); }
int LineOf(const toml::node& node) { return At(node).line; }

bool IsIdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

bool IsValidId(std::string_view id) {
  if (id.empty()) return false;
  for (const char c : id) {
    if (!IsIdChar(c)) return false;
  }
  return true;
}

std::string Number(size_t n) { return std::to_string(n); }

// Checks a menu file's text; the parts of the menu it has read so far stay in `menu`.
class MenuChecker {
 public:
  MenuChecker(const std::string& path, Diagnostics& shown) : path_(path), errors_(shown) {}

  // Each screen's part of `root` is let go once it is checked.
  void Check(toml::table& root, MenuFile& menu);

 private:
  void Error(const std::string& file, Place at, const std::string& what) {
    errors_.Error(file, at, what);
  }
  void Error(Place at, const std::string& what) { Error(path_, at, what); }

  void CheckMenu(toml::table& root, MenuFile& menu);

  void CheckKeys(const toml::table& table, const char* where,
                 std::initializer_list<std::string_view> allowed);
  void CollectIds(const toml::array& screens);
  void CheckScreen(const toml::table& table, int index, MenuScreen& screen);
  void CheckId(const toml::table& table, int index, MenuScreen& screen);
  void CheckPicture(const toml::table& table, MenuScreen& screen);
  bool ReadZones(const toml::table& table, MenuScreen& screen, bool& actions_known);
  bool ZoneCountFits(size_t count, Place at);
  bool CheckZone(const toml::node& node, size_t number, MenuZone& zone);
  void ReadOverlaps(const toml::node& node, size_t number, size_t count, MenuZone& zone);
  void ReadRect(const toml::table& table, size_t number, MenuZone& zone);
  void ReadOptionalText(const toml::table& table, const char* key, const std::string& owner,
                        std::string& text);
  void CheckLang(const toml::table& root, MenuFile& menu);
  void ReadMapZones(const std::string& map, Place at, const toml::table& table, MenuScreen& screen,
                    bool& actions_known);
  const std::optional<std::vector<MapArea>>& MapAreas(const std::string& map_path, Place at);
  bool ReadMapLabels(const toml::node& node, size_t areas, std::vector<std::string>& labels);
  bool SetRect(size_t number, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               const std::string& file, Place at, MenuZone& zone);
  bool SetAction(size_t number, std::string_view action, const std::string& file, Place at,
                 MenuZone& zone);
  bool SetLabel(size_t number, const std::string& label, const std::string& file, Place at,
                MenuZone& zone);
  void CheckWaysOut(const MenuScreen& screen, bool first, int line);

  const std::string& path_;
  MenuErrors errors_;
  struct IdPlace {
    int index;
    int line;
  };
  std::map<std::string, IdPlace, std::less<>> ids_;  // each id's first screen
  // Each map read so far, by its path, for every screen that names it: its areas, or none when
  // it cannot be used (why was told when it was read).
  std::map<std::string, std::optional<std::vector<MapArea>>, std::less<>> maps_;
};

void MenuChecker::CheckKeys(const toml::table& table, const char* where,
                            std::initializer_list<std::string_view> allowed) {
  for (auto&& [key, value] : table) {
    bool known = false;
    const std::string name_in_file = TomlText(key.str());
    for (const std::string_view name : allowed) known = known || name_in_file == name;
    if (known) continue;
    std::string names;
    for (const std::string_view name : allowed) {
      if (!names.empty()) names += ", ";
      names += name;
    }
    Error(At(key.source()),
          "unknown key " + Quote(name_in_file) + " " + where + " (allowed: " + names + ")");
  }
}

// An "open" may name a screen further down the file, so every id is known before any zone is
// checked.
void MenuChecker::CollectIds(const toml::array& screens) {
  for (size_t i = 0; i < screens.size(); ++i) {
    const toml::table* table = screens[i].as_table();
    if (table == nullptr) continue;
    const toml::node* id = table->get("id");
    if (id == nullptr || !id->is_string()) continue;
    const std::string text = TomlText(*id);
    if (IsValidId(text)) ids_.try_emplace(text, IdPlace{static_cast<int>(i), LineOf(*table)});
  }
}

void MenuChecker::Check(toml::table& root, MenuFile& menu) {
  CheckMenu(root, menu);
  errors_.Finish();
}

void MenuChecker::CheckMenu(toml::table& root, MenuFile& menu) {
  CheckKeys(root, "at the top of the menu file", {"lang", "screen"});
  CheckLang(root, menu);
  toml::node* node = root.get("screen");
  if (node == nullptr || (node->is_array() && node->as_array()->empty())) {
    Error(1, "no [[screen]]: a menu needs at least one screen");
    return;
  }
  toml::array* screens = node->as_array();
  if (screens == nullptr) {
    Error(At(*node),
          std::string("screen must be written as [[screen]] tables, not ") + TypeName(*node));
    return;
  }
  CollectIds(*screens);
  menu.screens.resize(screens->size());
  for (size_t i = 0; i < screens->size(); ++i) {
    toml::node& element = (*screens)[i];
    if (toml::table* table = element.as_table()) {
      CheckScreen(*table, static_cast<int>(i), menu.screens[i]);
      // What the screen says is in menu.screens now: a file of many small zones would take
      // about as much memory again if the tree were kept whole beside them.
      table->clear();
    } else {
      Error(At(element),
            "screen " + Number(i + 1) + " must be a [[screen]] table, not " + TypeName(element));
    }
  }
  CheckNesting(menu, errors_);
}

void MenuChecker::CheckScreen(const toml::table& table, int index, MenuScreen& screen) {
  screen.line = LineOf(table);
  CheckKeys(table, "in a screen", {"id", "picture", "title", "text", "zones", "labels"});
  CheckId(table, index, screen);
  CheckPicture(table, screen);
  // Optional: without a title the screen is known by its id; the text is only drawn.
  ReadOptionalText(table, "title", "", screen.title);
  ReadOptionalText(table, "text", "", screen.text);
  // Whether every zone's action could be read: if one could not, the check for a way out would
  // only repeat that fault.
  bool actions_known = true;
  if (ReadZones(table, screen, actions_known) && actions_known) {
    CheckWaysOut(screen, index == 0, screen.line);
  }
}

void MenuChecker::CheckId(const toml::table& table, int index, MenuScreen& screen) {
  if (const toml::node* id = table.get("id"); id == nullptr) {
    Error(screen.line, "screen has no id");
  } else if (!id->is_string()) {
    Error(At(*id), std::string("id must be a string, not ") + TypeName(*id));
  } else if (const std::string text = TomlText(*id); text.empty()) {
    Error(At(*id), "id is empty");
  } else if (!IsValidId(text)) {
    Error(At(*id), "id " + Quote(text) + " may only hold letters, digits, '-', '_' and '.'");
  } else if (const IdPlace& first = ids_.find(text)->second; first.index != index) {
    Error(At(*id), "id " + Quote(text) + " is already the id of the screen at line " +
                       std::to_string(first.line));
  } else {
    screen.id = text;
  }
}

void MenuChecker::CheckPicture(const toml::table& table, MenuScreen& screen) {
  if (const toml::node* picture = table.get("picture"); picture == nullptr) {
    Error(screen.line, "screen has no picture");
  } else if (!picture->is_string()) {
    Error(At(*picture), std::string("picture must be a string, not ") + TypeName(*picture));
  } else if (const std::string name = TomlText(*picture); name.empty()) {
    Error(At(*picture), "picture is empty: it names the screen's PCX file");
  } else if (name.find('\0') != std::string::npos) {
    Error(At(*picture), "picture " + Quote(name) + " holds a NUL character");
  } else {
    screen.picture = name;
  }
}

// The screen's zones, from its list or its map; false when it has none to check further.
bool MenuChecker::ReadZones(const toml::table& table, MenuScreen& screen, bool& actions_known) {
  const toml::node* zones = table.get("zones");
  if (zones == nullptr) {
    Error(screen.line, "screen has no zones");
    return false;
  }
  const Place zones_at = At(*zones);
  if (const toml::node* labels = table.get("labels"); labels != nullptr && !zones->is_string()) {
    Error(At(*labels), "labels are for zones from an image map: give each zone its label");
  }
  if (const toml::array* list = zones->as_array()) {
    if (list->empty()) {
      Error(zones_at, "screen has no zones");
      return false;
    }
    if (!ZoneCountFits(list->size(), zones_at)) return false;
    screen.zones.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
      if (!CheckZone((*list)[i], i + 1, screen.zones[i])) actions_known = false;
      ReadOverlaps((*list)[i], i + 1, list->size(), screen.zones[i]);
    }
    return true;
  }
  if (zones->is_string()) {
    ReadMapZones(TomlText(*zones), zones_at, table, screen, actions_known);
    return !screen.zones.empty();
  }
  Error(zones_at, std::string("zones must be a list of zones or an image map's file name, not ") +
                      TypeName(*zones));
  return false;
}

// A screen of more zones than allowed is refused as a whole, none of its zones checked: a file
// can hold tens of thousands of them.
bool MenuChecker::ZoneCountFits(size_t count, Place at) {
  if (count <= static_cast<size_t>(kMaxZones)) return true;
  Error(at, "screen has " + Number(count) + " zones, more than " + std::to_string(kMaxZones));
  return false;
}

// False when the zone's action is missing or unknown.
bool MenuChecker::CheckZone(const toml::node& node, size_t number, MenuZone& zone) {
  const std::string name = "zone " + Number(number);
  const Place at = At(node);
  zone.source = path_;
  zone.line = at.line;
  zone.column = at.column;
  const toml::table* table = node.as_table();
  if (table == nullptr) {
    Error(at, name + " must be a table, not " + TypeName(node));
    return false;
  }
  CheckKeys(*table, "in a zone", {"rect", "action", "label", "caption", "overlaps"});
  ReadOptionalText(*table, "caption", name + "'s ", zone.caption);
  ReadRect(*table, number, zone);

  bool action_known = false;
  if (const toml::node* action = table->get("action"); action == nullptr) {
    Error(at, name + " has no action");
  } else if (!action->is_string()) {
    Error(At(*action), name + "'s action must be a string, not " + TypeName(*action));
  } else {
    action_known = SetAction(number, TomlText(*action), path_, At(*action), zone);
  }

  if (const toml::node* label = table->get("label"); label == nullptr) {
    SetLabel(number, "", path_, at, zone);
  } else if (!label->is_string()) {
    Error(At(*label), name + "'s label must be a string, not " + TypeName(*label));
  } else {
    SetLabel(number, TomlText(*label), path_, At(*label), zone);
  }
  return action_known;
}

// The zones of its screen, 1 to `count`, that zone `number` is meant to overlap.
void MenuChecker::ReadOverlaps(const toml::node& node, size_t number, size_t count,
                               MenuZone& zone) {
  const toml::table* table = node.as_table();
  const toml::node* overlaps = table == nullptr ? nullptr : table->get("overlaps");
  if (overlaps == nullptr) return;
  const std::string name = "zone " + Number(number) + "'s overlaps";
  const std::string shape =
      "a list of the numbers of other zones of the screen (1 to " + Number(count) + ")";
  const toml::array* list = overlaps->as_array();
  if (list == nullptr) {
    Error(At(*overlaps), name + " must be " + shape + ", not " + TypeName(*overlaps));
    return;
  }
  for (const toml::node& value : *list) {
    const int64_t other = value.is_integer() ? value.as_integer()->get() : 0;
    if (other < 1 || static_cast<uint64_t>(other) > count ||
        static_cast<uint64_t>(other) == number) {
      Error(At(value), name + " must be " + shape + ": " +
                           (value.is_integer() ? std::to_string(other) : TypeName(value)) +
                           " is none");
      return;
    }
    zone.overlaps.push_back(static_cast<int>(other));
  }
}

// A zone's rect: left, top, width and height, each a 16-bit integer.
void MenuChecker::ReadRect(const toml::table& table, size_t number, MenuZone& zone) {
  const std::string name = "zone " + Number(number);
  static constexpr const char* kRectShape = "4 integers (left, top, width, height)";
  const toml::node* rect = table.get("rect");
  if (rect == nullptr) {
    Error({zone.line, zone.column}, name + " has no rect");
    return;
  }
  const toml::array* values = rect->as_array();
  if (values == nullptr) {
    Error(At(*rect), name + "'s rect must be " + kRectShape + ", not " + TypeName(*rect));
    return;
  }
  if (values->size() != 4) {
    Error(At(*rect),
          name + "'s rect must be " + kRectShape + ", not " + Number(values->size()) + " values");
    return;
  }
  int64_t v[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    const toml::node& value = (*values)[i];
    if (!value.is_integer()) {
      Error(At(*rect), name + "'s rect must be " + kRectShape + ", but value " + Number(i + 1) +
                           " is " + TypeName(value));
      return;
    }
    // Checked first so that the sums below stay far from any overflow.
    if (v[i] = value.as_integer()->get(); v[i] < INT16_MIN || v[i] > INT16_MAX) {
      Error(At(*rect),
            name + "'s rect value " + std::to_string(v[i]) + " is out of range (-32768..32767)");
      return;
    }
  }
  SetRect(number, v[0], v[1], v[0] + v[2] - 1, v[1] + v[3] - 1, path_, At(*rect), zone);
}

// An optional string `key` of `table`; `owner` names whose it is in messages ("zone 2's ").
void MenuChecker::ReadOptionalText(const toml::table& table, const char* key,
                                   const std::string& owner, std::string& text) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return;
  if (!node->is_string()) {
    Error(At(*node), owner + key + " must be a string, not " + TypeName(*node));
  } else if (const std::string value = TomlText(*node); value.find('\0') != std::string::npos) {
    Error(At(*node), owner + key + " " + Quote(value) + " holds a NUL character");
  } else {
    text = value;
  }
}

// A language tag: letters first, then parts of letters and digits after '-' ("en", "en-GB").
bool IsLanguageTag(std::string_view tag) {
  bool first = true;
  for (size_t start = 0; start <= tag.size(); first = false) {
    const size_t end = std::min(tag.find('-', start), tag.size());
    const std::string_view part = tag.substr(start, end - start);
    const auto fits = [first](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return first ? std::isalpha(byte) != 0 : std::isalnum(byte) != 0;
    };
    if (part.size() < (first ? 2U : 1U) || part.size() > 8 ||
        !std::all_of(part.begin(), part.end(), fits)) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

void MenuChecker::CheckLang(const toml::table& root, MenuFile& menu) {
  std::string lang;
  ReadOptionalText(root, "lang", "", lang);
  if (lang.empty() || IsLanguageTag(lang)) {
    menu.lang = lang;
  } else {
    Error(At(*root.get("lang")),
          "lang " + Quote(lang) + " is not a language tag (such as \"es\" or \"en-GB\")");
  }
}

// The labels a screen gives its map's areas, one each in order; false when they cannot be
// used.
bool MenuChecker::ReadMapLabels(const toml::node& node, size_t areas,
                                std::vector<std::string>& labels) {
  const toml::array* list = node.as_array();
  if (list == nullptr || !list->is_homogeneous(toml::node_type::string)) {
    Error(At(node), "labels must be a list of strings, one for each area of the map");
    return false;
  }
  if (list->size() != areas) {
    Error(At(node), "labels has " + Number(list->size()) + " labels for an image map of " +
                        Number(areas) + " areas");
    return false;
  }
  for (const toml::node& label : *list) labels.push_back(TomlText(label));
  return true;
}

// GIMP's CERN maps keep no ALT text: the screen's `labels` give them, or replace a map's own.
void MenuChecker::ReadMapZones(const std::string& map, Place at, const toml::table& table,
                               MenuScreen& screen, bool& actions_known) {
  // The map's messages name it as written: a control character in the name would garble them.
  if (map.empty() || map.size() > kLongestMapName || HasControl(map)) {
    Error(at, "zones " + Quote(map) + " is no image map's file name");
    return;
  }
  // The map is named by whoever wrote the menu file, and is only read: an absolute path or one
  // that climbs out with ".." reaches nothing the menu's author could not name anyway, so it is
  // taken as written.
  const std::string map_path = (std::filesystem::path(path_).parent_path() / map).string();
  const std::optional<std::vector<MapArea>>& areas = MapAreas(map_path, at);
  if (!areas) return;
  if (areas->empty()) {
    Error(at, "screen has no zones: the image map " + Quote(map_path) + " has no areas");
    return;
  }
  std::vector<std::string> labels;
  const toml::node* given = table.get("labels");
  if (given != nullptr && !ReadMapLabels(*given, areas->size(), labels)) return;
  screen.zones.resize(areas->size());
  for (size_t i = 0; i < areas->size(); ++i) {
    const MapArea& area = (*areas)[i];
    MenuZone& zone = screen.zones[i];
    zone.source = map_path;
    zone.line = area.line;
    SetRect(i + 1, area.left, area.top, area.right, area.bottom, map_path, area.line, zone);
    if (!SetAction(i + 1, area.link, map_path, area.line, zone)) actions_known = false;
    if (labels.empty()) {
      SetLabel(i + 1, area.label, map_path, area.line, zone);
    } else {
      SetLabel(i + 1, labels[i], path_, At(*given), zone);
    }
  }
}

// The areas of the map at `map_path`, read the first time a screen (at `at`) names it, when
// they can be a screen's zones; else nothing, its errors told that first time only.
const std::optional<std::vector<MapArea>>& MenuChecker::MapAreas(const std::string& map_path,
                                                                 Place at) {
  if (const auto known = maps_.find(map_path); known != maps_.end()) return known->second;
  MapRead read = ReadImageMap(map_path);
  for (Diagnostic& fault : read.faults) errors_.Keep(path_, at.line, std::move(fault));
  std::optional<std::vector<MapArea>> areas;
  if (read.faults.empty() && ZoneCountFits(read.areas.size(), at)) areas = std::move(read.areas);
  return maps_.emplace(map_path, std::move(areas)).first->second;
}

// The zone covering columns x0..x1 and rows y0..y1: it must lie on the screen and cover at
// least one pixel.
bool MenuChecker::SetRect(size_t number, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                          const std::string& file, Place at, MenuZone& zone) {
  const std::string name = "zone " + Number(number);
  const int64_t width = x1 - x0 + 1, height = y1 - y0 + 1;
  if (width < 1 || height < 1) {
    Error(
        file, at,
        name + " is empty: width " + std::to_string(width) + ", height " + std::to_string(height));
    return false;
  }
  if (x0 < 0 || y0 < 0 || x1 >= kScreenWidth || y1 >= kScreenHeight) {
    Error(file, at,
          name + " covers columns " + std::to_string(x0) + ".." + std::to_string(x1) +
              " and rows " + std::to_string(y0) + ".." + std::to_string(y1) +
              ", outside the screen (columns 0.." + std::to_string(kScreenWidth - 1) +
              ", rows 0.." + std::to_string(kScreenHeight - 1) + ")");
    return false;
  }
  zone.rect = {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<uint16_t>(width),
               static_cast<uint16_t>(height)};
  return true;
}

bool MenuChecker::SetAction(size_t number, std::string_view action, const std::string& file,
                            Place at, MenuZone& zone) {
  const std::string name = "zone " + Number(number);
  constexpr std::string_view kOpen = "open:";
  if (action == "back") {
    zone.action = ZoneAction::kBack;
  } else if (action == "exit") {
    zone.action = ZoneAction::kExit;
  } else if (action.starts_with(kOpen)) {
    zone.action = ZoneAction::kOpen;
    const std::string_view target = action.substr(kOpen.size());
    const auto found = ids_.find(target);
    if (found == ids_.end()) {
      Error(file, at, name + " opens " + Quote(target) + ", but no screen has that id");
    } else {
      zone.opens = found->second.index;
    }
  } else {
    Error(file, at,
          name + "'s action " + Quote(action) + " is none of \"back\", \"exit\" and \"open:ID\"");
    return false;
  }
  return true;
}

bool MenuChecker::SetLabel(size_t number, const std::string& label, const std::string& file,
                           Place at, MenuZone& zone) {
  const std::string name = "zone " + Number(number);
  if (IsBlank(label)) {
    Error(file, at,
          name + (label.empty() ? " has no label" : " has a blank label") +
              ": a screen reader would say nothing over it");
    return false;
  }
  if (label.find('\0') != std::string::npos) {
    Error(file, at, name + "'s label " + Quote(label) + " holds a NUL character");
    return false;
  }
  zone.label = LabelText(label);
  return true;
}

// A screen must be one the user can leave. The first one is left only by "exit": nothing
// opened it, so there is nothing to go back to.
void MenuChecker::CheckWaysOut(const MenuScreen& screen, bool first, int line) {
  bool back = false, exit = false;
  for (size_t i = 0; i < screen.zones.size(); ++i) {
    const MenuZone& zone = screen.zones[i];
    back = back || zone.action == ZoneAction::kBack;
    exit = exit || zone.action == ZoneAction::kExit;
    if (first && zone.action == ZoneAction::kBack) {
      Error(zone.source, {zone.line, zone.column},
            "zone " + Number(i + 1) +
                " goes back, but nothing opened the first screen: it can only \"exit\"");
    }
  }
  if (first && !exit) {
    Error(line, "the first screen has no \"exit\" zone: nothing would end the menu");
  } else if (!first && !back && !exit) {
    Error(line, "screen has no zone that leads back or out (\"back\" or \"exit\")");
  }
}

}  // namespace

std::string MenuFolder(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

std::string FolderMenuFile(const std::string& folder) {
  const std::filesystem::path own = std::filesystem::path(folder) / kMenuFileName;
  std::error_code error;
  return std::filesystem::symlink_status(own, error).type() == std::filesystem::file_type::not_found
             ? ""
             : own.string();
}

MenuRead ReadMenuFile(const std::string& path) {
  std::string text;
  if (platform::read_regular_file(path.c_str(), kMaxMenuFileBytes, text))
    return ParseMenu(text, path);
  MenuRead read;
  read.Add({path, 0, 0,
            std::string("cannot read: ") + (errno == EFBIG ? kTooLarge : CannotReadReason(errno))});
  return read;
}

MenuRead ParseMenu(std::string_view text, const std::string& path) {
  MenuRead read;
  TomlRead parsed = ParseToml(text, path);
  if (!parsed.table) {
    read.Add(std::move(parsed.error));
    return read;
  }
  MenuFile menu;
  menu.path = path;
  MenuChecker(path, read).Check(*parsed.table, menu);
  if (read.faults.empty()) read.menu = std::move(menu);
  return read;
}

int FindScreen(const MenuFile& menu, std::string_view id) {
  for (size_t i = 0; i < menu.screens.size(); ++i) {
    if (menu.screens[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace app
