// SPDX-License-Identifier: Zlib
// Menu files: the TOML text is parsed by toml++, then each screen and zone is checked and the
// "open" graph walked from the first screen, every fault collected with the line it is on. A
// menu is handed back only when there is none: the menu never runs half a file.
#include "app/menu_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <system_error>
#include <utility>

#include "app/escaped.h"
#include "app/image_map.h"
#include "app/toml_text.h"
#include "platform/host/safe_file.h"

namespace app {
namespace {

// A menu file is a few kilobytes; anything this big is not one.
constexpr size_t kMaxFileBytes = size_t{1} << 20;
constexpr const char* kTooLarge = "larger than 1 MiB, too large for a menu file";

constexpr int kNoScreen = -1;

// The most errors a check shows, and the most bytes of them: what a broken or hostile file has
// past them is only counted, so that no file's messages fill a terminal or the memory.
constexpr size_t kMostErrors = 100;
constexpr size_t kMostErrorBytes = 60 * 1024;
// How much of a text from the file a message quotes.
constexpr size_t kMostQuoted = 80;
// A map named by a longer path could not be opened anyway.
constexpr size_t kLongestMapName = 4096;

bool HasControl(std::string_view text) { return EscapeControls(text) != text; }

// `text`, or its first kMostQuoted bytes (never half a UTF-8 character) and "...".
std::string Shortened(std::string_view text) {
  if (text.size() <= kMostQuoted) return std::string(text);
  size_t end = kMostQuoted;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

// Any text from the file, quoted for a message.
std::string Quote(std::string_view text) {
  std::string out;
  for (const char c : Shortened(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  std::string quoted(1, '"');
  quoted += EscapeControls(out);
  return quoted.append(1, '"');
}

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

int LineOf(const toml::source_region& source) { return static_cast<int>(source.begin.line); }
int LineOf(const toml::node& node) { return LineOf(node.source()); }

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

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string Number(size_t n) { return std::to_string(n); }

// Checks a menu file's text; the parts of the menu it has read so far stay in `menu`.
class MenuChecker {
 public:
  MenuChecker(const std::string& path, std::vector<std::string>& errors)
      : path_(path), errors_(errors) {}

  // Each screen's part of `root` is let go once it is checked.
  void Check(toml::table& root, MenuFile& menu);

 private:
  // Whether an error at `file`:`line`, of `bytes`, comes after the ones shown: it is then only
  // counted, and so is every error after it. Its message need not be built to ask.
  bool Hidden(const std::string& file, int line, size_t bytes = 0) {
    if (hidden_ == 0 && errors_.size() < kMostErrors && error_bytes_ + bytes <= kMostErrorBytes) {
      return false;
    }
    if (hidden_++ == 0) first_hidden_ = file + ":" + std::to_string(line);
    return true;
  }
  void Keep(const std::string& file, int line, std::string error) {
    if (Hidden(file, line, error.size())) return;
    error_bytes_ += error.size();
    errors_.push_back(std::move(error));
  }
  void Error(const std::string& file, int line, const std::string& what) {
    if (!Hidden(file, line)) Keep(file, line, file + ":" + std::to_string(line) + ": " + what);
  }
  void Error(int line, const std::string& what) { Error(path_, line, what); }

  void CheckMenu(toml::table& root, MenuFile& menu);

  void CheckKeys(const toml::table& table, const char* where,
                 std::initializer_list<std::string_view> allowed);
  void CollectIds(const toml::array& screens);
  void CheckScreen(const toml::table& table, int index, MenuScreen& screen);
  bool ZoneCountFits(size_t count, int line);
  bool CheckZone(const toml::node& node, size_t number, MenuZone& zone);
  void ReadOptionalText(const toml::table& table, const char* key, const std::string& owner,
                        std::string& text);
  void ReadMapZones(const std::string& map, int line, const toml::table& table, MenuScreen& screen,
                    bool& actions_known);
  const std::optional<std::vector<MapArea>>& MapAreas(const std::string& map_path, int line);
  bool ReadMapLabels(const toml::node& node, size_t areas, std::vector<std::string>& labels);
  bool SetRect(size_t number, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               const std::string& file, int line, MenuZone& zone);
  bool SetAction(size_t number, std::string_view action, const std::string& file, int line,
                 MenuZone& zone);
  bool SetLabel(size_t number, const std::string& label, const std::string& file, int line,
                MenuZone& zone);
  void CheckWaysOut(const MenuScreen& screen, bool first, int line);
  void CheckNesting(const MenuFile& menu);

  const std::string& path_;
  std::vector<std::string>& errors_;
  struct IdPlace {
    int index;
    int line;
  };
  std::map<std::string, IdPlace, std::less<>> ids_;  // each id's first screen
  // Each map read so far, by its path, for every screen that names it: its areas, or none when
  // it cannot be used (why was told when it was read).
  std::map<std::string, std::optional<std::vector<MapArea>>, std::less<>> maps_;
  size_t error_bytes_ = 0;    // of the errors shown
  size_t hidden_ = 0;         // errors counted but not shown
  std::string first_hidden_;  // where the first of them is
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
    Error(LineOf(key.source()),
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
  if (hidden_ > 0) {
    errors_.push_back(first_hidden_ + ": and " + Number(hidden_) +
                      " more errors, not shown; the first of them is here");
  }
}

void MenuChecker::CheckMenu(toml::table& root, MenuFile& menu) {
  CheckKeys(root, "at the top of the menu file", {"screen"});
  toml::node* node = root.get("screen");
  if (node == nullptr || (node->is_array() && node->as_array()->empty())) {
    Error(1, "no [[screen]]: a menu needs at least one screen");
    return;
  }
  toml::array* screens = node->as_array();
  if (screens == nullptr) {
    Error(LineOf(*node),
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
      Error(LineOf(element),
            "screen " + Number(i + 1) + " must be a [[screen]] table, not " + TypeName(element));
    }
  }
  CheckNesting(menu);
}

void MenuChecker::CheckScreen(const toml::table& table, int index, MenuScreen& screen) {
  screen.line = LineOf(table);
  CheckKeys(table, "in a screen", {"id", "picture", "title", "text", "zones", "labels"});

  if (const toml::node* id = table.get("id"); id == nullptr) {
    Error(screen.line, "screen has no id");
  } else if (!id->is_string()) {
    Error(LineOf(*id), std::string("id must be a string, not ") + TypeName(*id));
  } else if (const std::string text = TomlText(*id); text.empty()) {
    Error(LineOf(*id), "id is empty");
  } else if (!IsValidId(text)) {
    Error(LineOf(*id), "id " + Quote(text) + " may only hold letters, digits, '-', '_' and '.'");
  } else if (const IdPlace& first = ids_.find(text)->second; first.index != index) {
    Error(LineOf(*id), "id " + Quote(text) + " is already the id of the screen at line " +
                           std::to_string(first.line));
  } else {
    screen.id = text;
  }

  if (const toml::node* picture = table.get("picture"); picture == nullptr) {
    Error(screen.line, "screen has no picture");
  } else if (!picture->is_string()) {
    Error(LineOf(*picture), std::string("picture must be a string, not ") + TypeName(*picture));
  } else if (const std::string name = TomlText(*picture); name.empty()) {
    Error(LineOf(*picture), "picture is empty: it names the screen's PCX file");
  } else if (name.find('\0') != std::string::npos) {
    Error(LineOf(*picture), "picture " + Quote(name) + " holds a NUL character");
  } else {
    screen.picture = name;
  }

  // Optional: without a title the screen is known by its id; the text is only drawn.
  ReadOptionalText(table, "title", "", screen.title);
  ReadOptionalText(table, "text", "", screen.text);

  const toml::node* zones = table.get("zones");
  if (zones == nullptr) {
    Error(screen.line, "screen has no zones");
    return;
  }
  const int zones_line = LineOf(*zones);
  if (const toml::node* labels = table.get("labels"); labels != nullptr && !zones->is_string()) {
    Error(LineOf(*labels), "labels are for zones from an image map: give each zone its label");
  }
  // Whether every zone's action could be read: if one could not, the check for a way out would
  // only repeat that fault.
  bool actions_known = true;
  if (const toml::array* list = zones->as_array()) {
    if (list->empty()) {
      Error(zones_line, "screen has no zones");
      return;
    }
    if (!ZoneCountFits(list->size(), zones_line)) return;
    screen.zones.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
      if (!CheckZone((*list)[i], i + 1, screen.zones[i])) actions_known = false;
    }
  } else if (zones->is_string()) {
    ReadMapZones(TomlText(*zones), zones_line, table, screen, actions_known);
    if (screen.zones.empty()) return;
  } else {
    Error(zones_line, std::string("zones must be a list of zones or an image map's file name, "
                                  "not ") +
                          TypeName(*zones));
    return;
  }
  if (actions_known) CheckWaysOut(screen, index == 0, screen.line);
}

// A screen of more zones than allowed is refused as a whole, none of its zones checked: a file
// can hold tens of thousands of them.
bool MenuChecker::ZoneCountFits(size_t count, int line) {
  if (count <= static_cast<size_t>(kMaxZones)) return true;
  Error(line, "screen has " + Number(count) + " zones, more than " + std::to_string(kMaxZones));
  return false;
}

// False when the zone's action is missing or unknown.
bool MenuChecker::CheckZone(const toml::node& node, size_t number, MenuZone& zone) {
  const std::string name = "zone " + Number(number);
  zone.source = path_;
  zone.line = LineOf(node);
  const toml::table* table = node.as_table();
  if (table == nullptr) {
    Error(zone.line, name + " must be a table, not " + TypeName(node));
    return false;
  }
  CheckKeys(*table, "in a zone", {"rect", "action", "label", "caption"});
  ReadOptionalText(*table, "caption", name + "'s ", zone.caption);

  static constexpr const char* kRectShape = "4 integers (left, top, width, height)";
  if (const toml::node* rect = table->get("rect"); rect == nullptr) {
    Error(zone.line, name + " has no rect");
  } else if (const toml::array* values = rect->as_array(); values == nullptr) {
    Error(LineOf(*rect), name + "'s rect must be " + kRectShape + ", not " + TypeName(*rect));
  } else if (values->size() != 4) {
    Error(LineOf(*rect),
          name + "'s rect must be " + kRectShape + ", not " + Number(values->size()) + " values");
  } else {
    int64_t v[4] = {};
    bool ok = true;
    for (size_t i = 0; i < 4 && ok; ++i) {
      const toml::node& value = (*values)[i];
      if (!value.is_integer()) {
        Error(LineOf(*rect), name + "'s rect must be " + kRectShape + ", but value " +
                                 Number(i + 1) + " is " + TypeName(value));
        ok = false;
      } else if (v[i] = value.as_integer()->get(); v[i] < INT16_MIN || v[i] > INT16_MAX) {
        // Checked first so that the sums below stay far from any overflow.
        Error(LineOf(*rect),
              name + "'s rect value " + std::to_string(v[i]) + " is out of range (-32768..32767)");
        ok = false;
      }
    }
    if (ok) {
      SetRect(number, v[0], v[1], v[0] + v[2] - 1, v[1] + v[3] - 1, path_, LineOf(*rect), zone);
    }
  }

  bool action_known = false;
  if (const toml::node* action = table->get("action"); action == nullptr) {
    Error(zone.line, name + " has no action");
  } else if (!action->is_string()) {
    Error(LineOf(*action), name + "'s action must be a string, not " + TypeName(*action));
  } else {
    action_known = SetAction(number, TomlText(*action), path_, LineOf(*action), zone);
  }

  if (const toml::node* label = table->get("label"); label == nullptr) {
    SetLabel(number, "", path_, zone.line, zone);
  } else if (!label->is_string()) {
    Error(LineOf(*label), name + "'s label must be a string, not " + TypeName(*label));
  } else {
    SetLabel(number, TomlText(*label), path_, LineOf(*label), zone);
  }
  return action_known;
}

// An optional string `key` of `table`; `owner` names whose it is in messages ("zone 2's ").
void MenuChecker::ReadOptionalText(const toml::table& table, const char* key,
                                   const std::string& owner, std::string& text) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return;
  if (!node->is_string()) {
    Error(LineOf(*node), owner + key + " must be a string, not " + TypeName(*node));
  } else if (const std::string value = TomlText(*node); value.find('\0') != std::string::npos) {
    Error(LineOf(*node), owner + key + " " + Quote(value) + " holds a NUL character");
  } else {
    text = value;
  }
}

// The labels a screen gives its map's areas, one each in order; false when they cannot be
// used.
bool MenuChecker::ReadMapLabels(const toml::node& node, size_t areas,
                                std::vector<std::string>& labels) {
  const toml::array* list = node.as_array();
  if (list == nullptr || !list->is_homogeneous(toml::node_type::string)) {
    Error(LineOf(node), "labels must be a list of strings, one for each area of the map");
    return false;
  }
  if (list->size() != areas) {
    Error(LineOf(node), "labels has " + Number(list->size()) + " labels for an image map of " +
                            Number(areas) + " areas");
    return false;
  }
  for (const toml::node& label : *list) labels.push_back(TomlText(label));
  return true;
}

// GIMP's CERN maps keep no ALT text: the screen's `labels` give them, or replace a map's own.
void MenuChecker::ReadMapZones(const std::string& map, int line, const toml::table& table,
                               MenuScreen& screen, bool& actions_known) {
  // The map's messages name it as written: a control character in the name would garble them.
  if (map.empty() || map.size() > kLongestMapName || HasControl(map)) {
    Error(line, "zones " + Quote(map) + " is no image map's file name");
    return;
  }
  // The map is named by whoever wrote the menu file, and is only read: an absolute path or one
  // that climbs out with ".." reaches nothing the menu's author could not name anyway, so it is
  // taken as written.
  const std::string map_path = (std::filesystem::path(path_).parent_path() / map).string();
  const std::optional<std::vector<MapArea>>& areas = MapAreas(map_path, line);
  if (!areas) return;
  if (areas->empty()) {
    Error(line, "screen has no zones: the image map " + Quote(map_path) + " has no areas");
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
      SetLabel(i + 1, labels[i], path_, LineOf(*given), zone);
    }
  }
}

// The areas of the map at `map_path`, read the first time a screen (at `line`) names it, when
// they can be a screen's zones; else nothing, its errors told that first time only.
const std::optional<std::vector<MapArea>>& MenuChecker::MapAreas(const std::string& map_path,
                                                                 int line) {
  if (const auto known = maps_.find(map_path); known != maps_.end()) return known->second;
  MapRead read = ReadImageMap(map_path);
  for (std::string& error : read.errors) {
    Keep(path_, line, std::move(error));
  }
  std::optional<std::vector<MapArea>> areas;
  if (read.errors.empty() && ZoneCountFits(read.areas.size(), line)) areas = std::move(read.areas);
  return maps_.emplace(map_path, std::move(areas)).first->second;
}

// The zone covering columns x0..x1 and rows y0..y1: it must lie on the screen and cover at
// least one pixel.
bool MenuChecker::SetRect(size_t number, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                          const std::string& file, int line, MenuZone& zone) {
  const std::string name = "zone " + Number(number);
  const int64_t width = x1 - x0 + 1, height = y1 - y0 + 1;
  if (width < 1 || height < 1) {
    Error(
        file, line,
        name + " is empty: width " + std::to_string(width) + ", height " + std::to_string(height));
    return false;
  }
  if (x0 < 0 || y0 < 0 || x1 >= kScreenWidth || y1 >= kScreenHeight) {
    Error(file, line,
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
                            int line, MenuZone& zone) {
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
      Error(file, line, name + " opens " + Quote(target) + ", but no screen has that id");
    } else {
      zone.opens = found->second.index;
    }
  } else {
    Error(file, line,
          name + "'s action " + Quote(action) + " is none of \"back\", \"exit\" and \"open:ID\"");
    return false;
  }
  return true;
}

bool MenuChecker::SetLabel(size_t number, const std::string& label, const std::string& file,
                           int line, MenuZone& zone) {
  const std::string name = "zone " + Number(number);
  if (IsBlank(label)) {
    Error(file, line,
          name + (label.empty() ? " has no label" : " has a blank label") +
              ": a screen reader would say nothing over it");
    return false;
  }
  if (label.find('\0') != std::string::npos) {
    Error(file, line, name + "'s label " + Quote(label) + " holds a NUL character");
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
      Error(zone.source, zone.line,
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

// Walks the "open" graph from the first screen, as the menu would run it. A screen that opens
// one already open below it (a cycle) is refused at that zone; so is an open that would make more
// than kMaxNesting screens open at once. Each screen is walked once, however many ways lead to
// it, so a file cannot make this take long.
void MenuChecker::CheckNesting(const MenuFile& menu) {
  const size_t count = menu.screens.size();
  auto name = [&](int screen) {
    const std::string& id = menu.screens[static_cast<size_t>(screen)].id;
    return id.empty() ? "(screen " + std::to_string(screen + 1) + ")" : id;
  };
  auto opened = [&](const MenuZone& zone) {
    return zone.action == ZoneAction::kOpen && zone.opens != kNoScreen;
  };
  // Screens open one in the next, as a message names them: a chain longer than any too deep
  // (it loops) by its ends only.
  auto chain_text = [&](const std::vector<int>& screens) {
    constexpr size_t kWhole = kMaxNesting + 1, kEnds = 3;
    const bool cut = screens.size() > kWhole;
    std::string text;
    for (size_t i = 0; i < screens.size(); ++i) {
      if (cut && i >= kEnds && i < screens.size() - kEnds) continue;
      if (i > 0) text += " > ";
      if (cut && i == screens.size() - kEnds) {
        text += "... " + Number(screens.size() - 2 * kEnds) + " more ... > ";
      }
      text += Shortened(name(screens[i]));
    }
    return text;
  };

  // Depth first: the stack is the chain of screens open at once.
  enum class Mark : uint8_t { kUnseen, kOpen, kDone };
  std::vector<Mark> marks(count, Mark::kUnseen);
  std::vector<std::vector<bool>> cycles(count);  // zones that reopen a screen below
  for (size_t s = 0; s < count; ++s) cycles[s].resize(menu.screens[s].zones.size());
  std::vector<int> finished;  // screens in the order their walk ended
  struct Step {
    int screen;
    size_t next_zone;
  };
  std::vector<Step> stack{{0, 0}};
  marks[0] = Mark::kOpen;
  while (!stack.empty()) {
    const int screen = stack.back().screen;
    const std::vector<MenuZone>& zones = menu.screens[static_cast<size_t>(screen)].zones;
    const size_t z = stack.back().next_zone++;
    if (z == zones.size()) {
      marks[static_cast<size_t>(screen)] = Mark::kDone;
      finished.push_back(screen);
      stack.pop_back();
      continue;
    }
    const MenuZone& zone = zones[z];
    if (!opened(zone)) continue;
    const Mark mark = marks[static_cast<size_t>(zone.opens)];
    if (mark == Mark::kOpen) {
      cycles[static_cast<size_t>(screen)][z] = true;
      if (Hidden(zone.source, zone.line)) continue;
      std::vector<int> chain;
      for (const Step& step : stack) chain.push_back(step.screen);
      chain.push_back(zone.opens);
      Error(zone.source, zone.line,
            "zone " + Number(z + 1) + " opens " + Quote(name(zone.opens)) +
                ", which is open already: " + chain_text(chain));
    } else if (mark == Mark::kUnseen) {
      marks[static_cast<size_t>(zone.opens)] = Mark::kOpen;
      stack.push_back({zone.opens, 0});
    }
  }

  // Without the cycles the graph has none, and the reverse of `finished` lists every screen
  // before the ones it opens: the deepest each screen can be open at follows in one pass.
  std::vector<int> depth(count, 0), opener(count, kNoScreen);
  depth[0] = 1;
  for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
    const size_t screen = static_cast<size_t>(*it);
    const std::vector<MenuZone>& zones = menu.screens[screen].zones;
    for (size_t z = 0; z < zones.size(); ++z) {
      if (!opened(zones[z]) || cycles[screen][z]) continue;
      const size_t target = static_cast<size_t>(zones[z].opens);
      if (depth[screen] + 1 > depth[target]) {
        depth[target] = depth[screen] + 1;
        opener[target] = static_cast<int>(screen);
      }
    }
  }
  // Every chain too deep passes a screen open at exactly kMaxNesting; its opens are refused.
  for (size_t screen = 0; screen < count; ++screen) {
    if (depth[screen] != kMaxNesting) continue;
    std::vector<int> chain;
    for (int s = static_cast<int>(screen); s != kNoScreen; s = opener[static_cast<size_t>(s)]) {
      chain.insert(chain.begin(), s);
    }
    const std::vector<MenuZone>& zones = menu.screens[screen].zones;
    for (size_t z = 0; z < zones.size(); ++z) {
      if (!opened(zones[z]) || cycles[screen][z] || Hidden(zones[z].source, zones[z].line)) {
        continue;
      }
      chain.push_back(zones[z].opens);
      Error(zones[z].source, zones[z].line,
            "zone " + Number(z + 1) + " opens " + Quote(name(zones[z].opens)) +
                ", which would make " + std::to_string(kMaxNesting + 1) +
                " screens open at once (at most " + std::to_string(kMaxNesting) +
                "): " + chain_text(chain));
      chain.pop_back();
    }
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
  if (platform::read_regular_file(path.c_str(), kMaxFileBytes, text)) return ParseMenu(text, path);
  const char* reason = errno == EISDIR   ? "it is a folder"
                       : errno == EINVAL ? "not a regular file"
                       : errno == EFBIG  ? kTooLarge
                                         : std::strerror(errno);
  return {std::nullopt, {path + ": cannot read: " + reason}};
}

MenuRead ParseMenu(std::string_view text, const std::string& path) {
  MenuRead read;
  TomlRead parsed = ParseToml(text, path);
  if (!parsed.table) {
    read.errors.push_back(std::move(parsed.error));
    return read;
  }
  MenuFile menu;
  menu.path = path;
  MenuChecker(path, read.errors).Check(*parsed.table, menu);
  if (read.errors.empty()) read.menu = std::move(menu);
  return read;
}

int FindScreen(const MenuFile& menu, std::string_view id) {
  for (size_t i = 0; i < menu.screens.size(); ++i) {
    if (menu.screens[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace app
