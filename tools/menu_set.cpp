// SPDX-License-Identifier: Zlib
#include "tools/menu_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "app/escaped.h"
#include "kivlib/kivlib.h"
#include "tools/into_folder.h"
#include "tools/pcx_file.h"
#include "tools/pcx_report.h"
#include "tools/picture_art.h"

namespace tools {

namespace {

using app::ZoneRect;

// Built with snprintf: GCC 12 warns about its own char_traits in "(" + std::to_string(x).
std::string place(int x, int y) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d,%d)", x, y);
  return text;
}

// "(x0,y0)-(x1,y1)", both corners included.
std::string corners(int x0, int y0, int x1, int y1) { return place(x0, y0) + "-" + place(x1, y1); }

// "columns 19-33, rows 10-28": the cursor image, where the first screen's picture must hold it.
std::string cursor_image_place() {
  const ZoneRect& c = app::kCursorImage;
  return "columns " + std::to_string(c.x) + "-" + std::to_string(app::kCursorImageX1) + ", rows " +
         std::to_string(c.y) + "-" + std::to_string(app::kCursorImageY1);
}

std::string levels(const kivlib::RGBrec& c) {
  char text[16];
  std::snprintf(text, sizeof text, "%d,%d,%d", c.red, c.green, c.blue);
  return text;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool inside(const ZoneRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

using Palette = std::array<kivlib::RGBrec, 256>;

// A picture of the menu as the menu reads it.
struct Picture {
  std::string name;  // as messages show it, control characters escaped
  Palette palette{};
  std::vector<uint8_t> cursor_colours;  // the first screen's: the colour numbers of the cursor
};

// Every colour number of the cursor image but its transparent colour 0, in rising order.
std::vector<uint8_t> cursor_image_colours(const OwnedScreen& menu) {
  const ZoneRect& c = app::kCursorImage;
  std::array<bool, 256> used{};
  for (int y = c.y; y < c.y + c.height; ++y) {
    for (int x = c.x; x < c.x + c.width; ++x) used[menu.at(x, y)] = true;
  }
  std::vector<uint8_t> colours;
  for (int i = 1; i < 256; ++i) {
    if (used[i]) colours.push_back(static_cast<uint8_t>(i));
  }
  return colours;
}

// Sprite 1 is taken from the cursor rectangle with colour 0 transparent, then the area around
// it is cleared to colour 0: art left there would vanish when the menu is shown.
void check_cursor(const OwnedScreen& menu, const Picture& picture,
                  std::vector<std::string>& problems) {
  if (picture.cursor_colours.empty()) {
    problems.push_back(picture.name + ": no cursor image: " + cursor_image_place() +
                       " are all colour 0");
  }
  int stray = 0;
  Pixel first{};
  for (const Pixel& p : around_cursor()) {
    if (menu.at(p.x, p.y) != 0 && stray++ == 0) first = p;
  }
  if (stray > 0) {
    problems.push_back(picture.name + ": " + std::to_string(stray) +
                       " pixels not of colour 0 around the cursor image (first at " +
                       place(first.x, first.y) + "); the area " +
                       corners(app::kCursorImage.x, app::kCursorImage.y, app::kCursorClearX1,
                               app::kCursorClearY1) +
                       " outside it must be colour 0");
  }
}

// The menu shows the picture in the levels of its palette: when every colour number its pixels
// use is 0,0,0 there, all it shows is black.
bool shows_black(const OwnedScreen& screen, const Palette& palette) {
  for (int y = 0; y < screen.get().AY; ++y) {
    for (int x = 0; x < screen.get().AX; ++x) {
      const kivlib::RGBrec& c = palette[screen.at(x, y)];
      if (c.red != 0 || c.green != 0 || c.blue != 0) return false;
    }
  }
  return true;
}

// "FILE:LINE: screen "ID"": where the menu file names a screen, as its messages begin.
std::string screen_place(const app::MenuFile& menu, const app::MenuScreen& screen) {
  return file_line(app::EscapeControls(menu.path), screen.line) + ": screen \"" + screen.id + "\"";
}

// Reads the picture of the menu's screen `owner` from `dir` into `picture`, noting its
// problems; false when it cannot be read as a picture at all. The cursor image is taken from the
// picture that `holds_cursor`.
bool check_picture(const std::string& dir, const app::MenuFile& menu, const app::MenuScreen& owner,
                   bool holds_cursor, Picture& picture, std::vector<std::string>& problems) {
  const std::string& name = owner.picture;
  picture.name = app::EscapeControls(name);
  const std::string path = picture_path(dir, name);
  if (!exists(path)) {
    problems.push_back(screen_place(menu, owner) + ": its picture " + app::EscapeControls(path) +
                       " is missing");
    return false;
  }
  // One read: the report and the decoding see the same file even if it is replaced meanwhile.
  std::vector<uint8_t> bytes;
  std::string error;
  if (!read_pcx_file(path, bytes, error)) {
    problems.push_back(picture.name + ": " + error);
    return false;
  }
  const PcxReport report = report_pcx_bytes(bytes);
  if (!report.error.empty()) {
    problems.push_back(picture.name + ": " + report.error);
    return false;
  }
  const kivlib::PcxHeader& h = report.header;
  if (h.Width != kMenuWidth || h.Heigth != kMenuHeight) {
    problems.push_back(picture.name + ": " + std::to_string(h.Width) + "x" +
                       std::to_string(h.Heigth) + ", the menu needs 640x480");
  }
  OwnedScreen screen;
  if (!decode_pcx(bytes, screen, error)) {
    problems.push_back(picture.name + ": cannot be decoded: " + error);
    return false;
  }
  std::copy(std::begin(kivlib::RGB256), std::end(kivlib::RGB256), picture.palette.begin());
  if (shows_black(screen, picture.palette)) {
    problems.push_back(picture.name +
                       ": shows black: its palette gives every colour its pixels use the "
                       "levels 0,0,0");
    return false;
  }
  for (const PcxWarning& w : report.warnings) {
    if (w.changes_pixels) problems.push_back(picture.name + ": " + w.text);
  }
  if (holds_cursor && h.Width >= kMenuWidth && h.Heigth >= kMenuHeight) {
    picture.cursor_colours = cursor_image_colours(screen);
    check_cursor(screen, picture, problems);
  }
  return true;
}

// How many of the differing colours a warning shows: enough to see what changed.
constexpr size_t kColoursShown = 3;

// The cursor is drawn with the same colour numbers on every screen, so it shows whatever
// levels each picture's palette gives them.
void compare_cursor_colours(const Picture& menu, const Picture& other,
                            std::vector<std::string>& warnings) {
  std::vector<std::string> differences;
  for (const uint8_t n : menu.cursor_colours) {
    const kivlib::RGBrec& want = menu.palette[n];
    const kivlib::RGBrec& got = other.palette[n];
    if (want.red == got.red && want.green == got.green && want.blue == got.blue) continue;
    differences.push_back("colour " + std::to_string(n) + " is " + levels(got) + " here, " +
                          levels(want) + " there");
  }
  if (differences.empty()) return;
  std::string shown;
  for (size_t i = 0; i < differences.size() && i < kColoursShown; ++i) {
    shown += (i == 0 ? "" : "; ") + differences[i];
  }
  if (differences.size() > kColoursShown) shown += "; ...";
  warnings.push_back(
      other.name + ": the cursor changes colour on this screen: " +
      std::to_string(differences.size()) + " of its " + std::to_string(menu.cursor_colours.size()) +
      (differences.size() == 1 ? " colours differs from " : " colours differ from ") + menu.name +
      " (" + shown + "); kivpcx from-png --shared DIR gives a set of PNGs one palette");
}

// `zone 2 "Volver"`: a zone as its screen numbers it, and its label when it has one.
std::string zone_name(int number, const app::MenuZone& zone) {
  std::string name = "zone " + std::to_string(number);
  return zone.label.empty() ? name : name + " \"" + zone.label + "\"";
}

// Every screen the menu can show: the first, and those the zones of a shown screen open.
std::vector<bool> shown_screens(const app::MenuFile& menu) {
  const size_t count = menu.screens.size();
  std::vector<bool> shown(count, false);
  if (count == 0) return shown;
  std::vector<size_t> to_visit{0};
  shown[0] = true;
  while (!to_visit.empty()) {
    const app::MenuScreen& screen = menu.screens[to_visit.back()];
    to_visit.pop_back();
    for (const app::MenuZone& zone : screen.zones) {
      if (zone.action != app::ZoneAction::kOpen || zone.opens < 0) continue;
      const auto opened = static_cast<size_t>(zone.opens);
      if (opened >= count || shown[opened]) continue;
      shown[opened] = true;
      to_visit.push_back(opened);
    }
  }
  return shown;
}

// A screen the menu never shows is one its author made for nothing, or one a zone was meant to
// open and does not.
void check_shown(const app::MenuFile& menu, std::vector<std::string>& problems) {
  const std::vector<bool> shown = shown_screens(menu);
  std::vector<bool> opened(menu.screens.size(), false);
  for (const app::MenuScreen& screen : menu.screens) {
    for (const app::MenuZone& zone : screen.zones) {
      if (zone.action == app::ZoneAction::kOpen && zone.opens >= 0 &&
          static_cast<size_t>(zone.opens) < opened.size()) {
        opened[static_cast<size_t>(zone.opens)] = true;
      }
    }
  }
  for (size_t i = 0; i < menu.screens.size(); ++i) {
    if (shown[i]) continue;
    const app::MenuScreen& screen = menu.screens[i];
    problems.push_back(
        file_line(menu.path, screen.line) + ": screen \"" + screen.id + "\" is never shown: " +
        (opened[i] ? "only screens that are never shown open it" : "no zone opens it"));
  }
}

// Whether either of zones `a` and `b` (numbered from 1) marks their overlap as meant.
bool overlap_meant(const app::MenuScreen& screen, int a, int b) {
  const auto names = [&](int zone, int other) {
    const std::vector<int>& meant = screen.zones[static_cast<size_t>(zone - 1)].overlaps;
    return std::find(meant.begin(), meant.end(), other) != meant.end();
  };
  return names(a, b) || names(b, a);
}

// Where zones overlap, the lower-numbered one takes the click: the other works only on the rest
// of its rectangle. Menus do it on purpose (neighbours sharing a column), and mark it so with a
// zone's `overlaps`; every other overlap is told in a short line each, and what they mean once.
void check_overlaps(const app::MenuFile& menu, std::vector<std::string>& warnings) {
  size_t told = 0;
  for (const app::MenuScreen& screen : menu.screens) {
    for (size_t i = 0; i < screen.zones.size(); ++i) {
      const ZoneRect& a = screen.zones[i].rect;
      for (size_t j = i + 1; j < screen.zones.size(); ++j) {
        const app::MenuZone& hidden = screen.zones[j];
        const ZoneRect& b = hidden.rect;
        const int x0 = std::max<int>(a.x, b.x);
        const int y0 = std::max<int>(a.y, b.y);
        const int x1 = std::min(a.x + a.width, b.x + b.width) - 1;
        const int y1 = std::min(a.y + a.height, b.y + b.height) - 1;
        const int winner = static_cast<int>(i) + 1;
        const int loser = static_cast<int>(j) + 1;
        if (x0 > x1 || y0 > y1 || overlap_meant(screen, winner, loser)) continue;
        const std::string source =
            app::EscapeControls(hidden.source.empty() ? menu.path : hidden.source);
        warnings.push_back(file_line(source, hidden.line) + ": screen \"" + screen.id +
                           "\": " + zone_name(winner, screen.zones[i]) + " and " +
                           zone_name(loser, hidden) + " overlap at " + corners(x0, y0, x1, y1));
        ++told;
      }
    }
  }
  if (told == 0) return;
  warnings.push_back(std::to_string(told) + (told == 1 ? " overlap" : " overlaps") +
                     " of zones: the lower-numbered zone takes the clicks there; a zone's "
                     "overlaps = [N] marks its overlap with zone N as meant");
}

}  // namespace

std::vector<LabelledScreen> menu_screens(const app::MenuFile& menu) {
  std::vector<LabelledScreen> screens;
  for (const app::MenuScreen& s : menu.screens) {
    LabelledScreen screen{s.picture, shown_title(s), {}};
    for (size_t i = 0; i < s.zones.size(); ++i) {
      const auto number = static_cast<int16_t>(i + 1);
      const std::string& label = s.zones[i].label;
      screen.zones.push_back(
          {number, s.zones[i].rect, std::to_string(number) + (label.empty() ? "" : " " + label)});
    }
    screens.push_back(screen);
  }
  return screens;
}

std::vector<Pixel> around_cursor() {
  const ZoneRect& c = app::kCursorImage;
  std::vector<Pixel> pixels;
  for (int y = c.y; y <= app::kCursorClearY1; ++y) {
    for (int x = c.x; x <= app::kCursorClearX1; ++x) {
      if (!inside(c, x, y)) pixels.push_back({x, y});
    }
  }
  return pixels;
}

MenuCheck check_menu(const app::MenuFile& menu, const std::string& pictures_dir) {
  MenuCheck found;
  // Screens may share a picture: each is read and told about once, for its first screen.
  const std::vector<size_t> firsts = first_screens(menu);
  found.pictures = static_cast<int>(firsts.size());
  // The cursor image is taken from the first screen's picture, and drawn over all the others.
  std::vector<Picture> pictures;
  bool have_cursor = false;
  for (const size_t i : firsts) {
    Picture picture;
    if (!check_picture(pictures_dir, menu, menu.screens[i], i == 0, picture, found.problems)) {
      continue;
    }
    have_cursor = have_cursor || i == 0;
    pictures.push_back(picture);
  }
  if (have_cursor) {
    for (size_t i = 1; i < pictures.size(); ++i) {
      compare_cursor_colours(pictures.front(), pictures[i], found.warnings);
    }
  }
  check_shown(menu, found.problems);
  check_overlaps(menu, found.warnings);
  return found;
}

}  // namespace tools
