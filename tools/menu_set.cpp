#include "tools/menu_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "kivlib/kivlib.h"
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

// "columns 19-33, rows 10-28": the cursor image, where the menu picture must hold it.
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

// A picture of the set as the menu reads it.
struct Picture {
  std::string name;
  Palette palette{};
  std::vector<uint8_t> cursor_colours;  // mu.pcx only: the colour numbers the cursor is drawn in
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

// Reads `name` from `dir` into `picture`, noting its problems; false when it cannot be read as
// a picture at all.
bool check_picture(const std::string& dir, const char* name, Picture& picture,
                   std::vector<std::string>& problems) {
  picture.name = name;
  const std::string path = dir + "/" + name;
  if (!exists(path)) {
    problems.push_back(picture.name + ": missing");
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
  if (picture.name == app::kMenuPicture && h.Width >= kMenuWidth && h.Heigth >= kMenuHeight) {
    picture.cursor_colours = cursor_image_colours(screen);
    check_cursor(screen, picture, problems);
  }
  return true;
}

// The cursor is drawn with the same colour numbers on every screen, so it shows whatever
// levels each picture's palette gives them.
void compare_cursor_colours(const Picture& menu, const Picture& other,
                            std::vector<std::string>& warnings) {
  std::string differences;
  for (const uint8_t n : menu.cursor_colours) {
    const kivlib::RGBrec& want = menu.palette[n];
    const kivlib::RGBrec& got = other.palette[n];
    if (want.red == got.red && want.green == got.green && want.blue == got.blue) continue;
    differences += differences.empty() ? "colour " : "; colour ";
    differences +=
        std::to_string(n) + " is " + levels(got) + " here, " + levels(want) + " in " + menu.name;
  }
  if (differences.empty()) return;
  warnings.push_back(other.name + ": the cursor changes colour on this screen: " + differences +
                     " (kivpcx from-png --palette-of " + menu.name + " keeps the menu's palette)");
}

}  // namespace

std::vector<MenuScreen> menu_screens() {
  std::vector<MenuScreen> screens;
  for (const app::Screen& s : app::kScreens) {
    MenuScreen screen{s.picture, screen_title(s), {}};
    for (int16_t n = 1; n <= s.zone_count; ++n) {
      const app::ScreenZone& zone = s.zones[n - 1];
      screen.zones.push_back({n, zone.rect, std::to_string(n) + " " + zone_label(zone)});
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

FolderCheck check_menu_folder(const std::string& dir) {
  FolderCheck found;
  std::vector<Picture> pictures;
  for (const MenuScreen& s : menu_screens()) {
    Picture picture;
    if (check_picture(dir, s.picture, picture, found.problems)) pictures.push_back(picture);
  }
  if (pictures.empty() || pictures.front().name != app::kMenuPicture) return found;
  for (size_t i = 1; i < pictures.size(); ++i) {
    compare_cursor_colours(pictures.front(), pictures[i], found.warnings);
  }
  return found;
}

}  // namespace tools
