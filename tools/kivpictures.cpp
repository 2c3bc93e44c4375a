// SPDX-License-Identifier: Zlib
// kivpictures: draws the picture of every screen of a menu file with the library and saves it
// with its PCX writer. Every button is drawn exactly where its zone is and labelled; the cursor
// image sits at columns 19-33, rows 10-28 of the first screen's picture with colour 0 around it.
// Colour 0 is every picture's background, so that the menu's fade, which raises colour 0 alone,
// brings it up. With --icon it draws the menu's icon instead, for the desktop's application menu.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/escaped.h"
#include "app/menu_file.h"
#include "kivlib/kivlib.h"
#include "kivlib/version.h"
#include "platform/host/messages.h"
#include "platform/machine.h"
#include "platform/png_snapshot.h"
#include "tools/into_folder.h"
#include "tools/pcx_file.h"
#include "tools/picture_art.h"

namespace {

using kivlib::Screen;
using namespace tools;

bool save(const std::string& dir, const std::string& name, Screen& scr) {
  const std::string path = picture_path(dir, name);
  const std::string shown = app::EscapeControls(path);
  std::string error;
  if (!save_pcx(path, scr, error)) {
    std::fprintf(stderr, "kivpictures: cannot write %s: %s\n", shown.c_str(), error.c_str());
    return false;
  }
  std::printf("kivpictures: wrote %s\n", shown.c_str());
  return true;
}

// A framed panel with discs and an ellipse in the picture's own colours.
void draw_illustration(int seed) {
  kivlib::Box(60, 80, 579, 330, kShadow);
  kivlib::Rectangle(60, 80, 579, 330, kWhite);
  for (int i = 0; i < 6; ++i) {
    const auto cx = static_cast<int16_t>(110 + ((i * 97 + seed * 41) % 420));
    const auto cy = static_cast<int16_t>(130 + ((i * 53 + seed * 29) % 150));
    const auto r = static_cast<int16_t>(18 + (i * 13 + seed * 7) % 36);
    kivlib::FillCircle(cx, cy, r, static_cast<uint8_t>(kRampFirst + 60 + i * 30), kWhite);
  }
  kivlib::FillEllipse(320, 205, 120, 40, static_cast<uint8_t>(kRampFirst + 230), kWhite);
}

// How a screen is drawn follows from its place in the menu: the first screen is the menu, the
// screens it opens are its modules, and the screens they lead to their text pages.
enum class Kind : uint8_t { kMenu, kModule, kTextPage };

struct Art {
  Kind kind;
  Hue hue;
  int seed;  // of a module's illustration
};

// The hue of each module's screen, by its place among the menu's zones that open screens; its
// text pages take the same levels in another order.
constexpr Hue kModuleHues[] = {{63, 40, 20}, {20, 63, 30}, {63, 30, 50}, {40, 40, 63}, {63, 60, 20},
                               {30, 60, 63}, {60, 30, 30}, {45, 63, 45}, {50, 35, 63}};
constexpr size_t kModuleHueCount = sizeof(kModuleHues) / sizeof(kModuleHues[0]);

constexpr Hue kMenuHue = {20, 36, 63};

Hue text_page_hue(const Hue& hue) { return {hue.b, hue.r, hue.g}; }

// A module's illustration varies with the fourth character of its id (0 for a shorter one), as
// the bundled modules' always have.
int illustration_seed(const std::string& id) {
  return id.size() > 3 ? static_cast<unsigned char>(id[3]) : 0;
}

// The art of every screen of `menu`. A screen is drawn as the first way the menu reaches it:
// the shallowest, and among those through the lowest-numbered zones. A screen the menu never
// shows is drawn as a text page of the menu's.
std::vector<Art> art_of(const app::MenuFile& menu) {
  const size_t count = menu.screens.size();
  std::vector<Art> art(count, Art{Kind::kTextPage, text_page_hue(kMenuHue), 0});
  std::vector<bool> reached(count, false);
  if (count == 0) return art;
  art[0] = {Kind::kMenu, kMenuHue, 0};
  reached[0] = true;
  const auto opened = [&](const app::MenuZone& zone) {
    return zone.action == app::ZoneAction::kOpen && zone.opens >= 0 &&
           static_cast<size_t>(zone.opens) < count && !reached[static_cast<size_t>(zone.opens)];
  };
  std::vector<size_t> order;  // the screens reached, shallowest first
  size_t place = 0;
  for (const app::MenuZone& zone : menu.screens[0].zones) {
    if (zone.action != app::ZoneAction::kOpen) continue;
    const size_t n = place++;
    if (!opened(zone)) continue;
    const auto s = static_cast<size_t>(zone.opens);
    reached[s] = true;
    art[s] = {Kind::kModule, kModuleHues[n % kModuleHueCount],
              illustration_seed(menu.screens[s].id)};
    order.push_back(s);
  }
  for (size_t next = 0; next < order.size(); ++next) {
    const size_t from = order[next];
    const Hue hue = art[from].kind == Kind::kModule ? text_page_hue(art[from].hue) : art[from].hue;
    for (const app::MenuZone& zone : menu.screens[from].zones) {
      if (!opened(zone)) continue;
      const auto s = static_cast<size_t>(zone.opens);
      reached[s] = true;
      art[s] = {Kind::kTextPage, hue, 0};
      order.push_back(s);
    }
  }
  return art;
}

// The screen's text, a line each.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void draw_text_lines(const std::vector<std::string>& lines, int x, int y, int size, Font& font) {
  for (size_t i = 0; i < lines.size(); ++i) {
    font.draw(utf8(lines[i].c_str()), size, x, y + static_cast<int>(i) * (size + 8), kWhite);
  }
}

// What a screen shows between its title and its buttons: the menu its text, a module its
// illustration, a page its text on a dark panel.
void draw_body(const Art& art, const app::MenuScreen& screen, Font& font) {
  switch (art.kind) {
    case Kind::kMenu:
      draw_text_lines(text_lines(screen.text), 40, 90, 20, font);
      break;
    case Kind::kModule:
      draw_illustration(art.seed);
      break;
    case Kind::kTextPage:
      kivlib::Box(40, 70, 599, 320, kShadow);
      draw_text_lines(text_lines(screen.text), 60, 110, 18, font);
      break;
  }
}

// The words on a zone's button: its caption, or its label when it has none.
const std::string& button_text(const app::MenuZone& zone) {
  return zone.caption.empty() ? zone.label : zone.caption;
}

// Each character of `text` the font lacks, told with the menu file's line `place` and `whose`
// text it is; the picture is drawn without it.
void tell_lacking(const std::string& place, const std::string& whose, const std::string& text,
                  const Font& font) {
  for (const uint32_t c : font.lacking(utf8(text.c_str()))) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    platform::tell("kivpictures", place + ": " + whose + ": the font has no \"" +
                                      app::EscapeControls(utf8_of(c)) + "\" (" + code +
                                      "); it is left out");
  }
}

// Told before the screen's picture is drawn: what of its words the font cannot draw.
void tell_lacking(const app::MenuFile& menu, const app::MenuScreen& screen, const Font& font) {
  const std::string place = file_line(app::EscapeControls(menu.path), screen.line);
  const std::string name = "screen \"" + screen.id + "\"";
  tell_lacking(place, name + "'s title", shown_title(screen), font);
  tell_lacking(place, name + "'s text", screen.text, font);
  for (size_t i = 0; i < screen.zones.size(); ++i) {
    const app::MenuZone& zone = screen.zones[i];
    tell_lacking(file_line(app::EscapeControls(zone.source), zone.line),
                 name + ", zone " + std::to_string(i + 1), button_text(zone), font);
  }
}

bool make_picture(const std::string& dir, const app::MenuFile& menu, size_t index, const Art& art,
                  Screen& scr, Font& font) {
  const app::MenuScreen& screen = menu.screens[index];
  tell_lacking(menu, screen, font);
  set_palette(art.hue);
  draw_background(shown_title(screen).c_str(), font);
  draw_body(art, screen, font);
  // Highest first, so that where zones overlap the one that wins is drawn on top.
  for (auto zone = screen.zones.rbegin(); zone != screen.zones.rend(); ++zone) {
    draw_button(zone->rect, button_text(*zone).c_str(),
                zone->action == app::ZoneAction::kExit ? kExitFace : kFace, font);
  }
  if (index == 0) draw_cursor_image();
  return save(dir, screen.picture, scr);
}

constexpr int kIconSize = 64;

void usage(FILE* out) {
  std::fprintf(out,
               "usage: kivpictures [--force] [--font FILE.ttf] [--menu MENU.toml] DIR\n"
               "       kivpictures --icon FILE.png [SIZE]\n"
               "Draws the picture of every screen of the menu file (default: the bundled menu)\n"
               "(%dx%d, 256 colours) and writes them as PCX files into DIR, under the names the\n"
               "menu file gives them. The first screen is drawn as a menu, with the cursor image,\n"
               "the screens it opens as its modules, and the screens they open as text pages.\n"
               "A picture that several screens name is drawn once, for the first of them.\n"
               "Refuses to write over files already in DIR unless --force, and writes nothing\n"
               "when a picture's name would leave DIR: an absolute path, a \"..\", or a link in\n"
               "DIR that leads out of it.\n"
               "The default font is %s (Debian fonts-dejavu-core).\n"
               "A character of a title, text or caption that the font has no glyph for is left\n"
               "out, and told with its code and the line of the menu file.\n"
               "With --icon, draws the menu's icon instead, SIZE pixels square (%d to %d,\n"
               "default %d), and writes it to FILE.png.\n"
               "--version prints its name and version.\n",
               app::kScreenWidth, app::kScreenHeight, kDefaultFont, kIconMinSize, kIconMaxSize,
               kIconSize);
}

// The output screen as the display would show it in the palette RGB256.
platform::Frame frame_of(const OwnedScreen& canvas) {
  const Screen& scr = canvas.get();
  platform::Frame frame;
  frame.width = scr.AX;
  frame.height = scr.AY;
  frame.pixels.reserve(static_cast<size_t>(scr.AX) * scr.AY);
  for (int y = 0; y < scr.AY; ++y) {
    for (int x = 0; x < scr.AX; ++x) frame.pixels.push_back(canvas.at(x, y));
  }
  for (int i = 0; i < 256; ++i) {
    const kivlib::RGBrec& level = kivlib::RGB256[i];
    frame.dac[i * 3] = level.red;
    frame.dac[i * 3 + 1] = level.green;
    frame.dac[i * 3 + 2] = level.blue;
  }
  return frame;
}

// SIZE of --icon, or 0 when it is no whole number in range.
int icon_size(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long size = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') return 0;
  return size >= kIconMinSize && size <= kIconMaxSize ? static_cast<int>(size) : 0;
}

// kivpictures --icon FILE.png [SIZE]: the arguments after --icon.
int make_icon(int argc, char** argv) {
  if (argc < 1 || argc > 2 || argv[0][0] == '-') {
    usage(stderr);
    return 2;
  }
  const int size = argc == 2 ? icon_size(argv[1]) : kIconSize;
  if (size == 0) {
    std::fprintf(stderr, "kivpictures: the icon's SIZE is %s; it must be %d to %d\n", argv[1],
                 kIconMinSize, kIconMaxSize);
    return 2;
  }
  OwnedScreen canvas;
  if (!canvas.create(static_cast<uint16_t>(size), static_cast<uint16_t>(size))) {
    std::fputs("kivpictures: out of memory\n", stderr);
    return 1;
  }
  kivlib::SetOut(canvas.get());
  set_palette(kMenuHue);
  draw_icon(size);
  const platform::Frame frame = frame_of(canvas);
  if (!platform::write_png(argv[0], frame)) {
    std::fprintf(stderr, "kivpictures: cannot write %s: %s\n", argv[0],
                 platform::why_png_not_written(frame));
    return 1;
  }
  std::printf("kivpictures: wrote %s (%dx%d)\n", argv[0], size, size);
  return 0;
}

// Whether the pictures of `menu` may all be written into the folder `dir`, over files already
// there only when `force`; told when not, before anything is written.
bool writable_into(const app::MenuFile& menu, const std::string& dir, bool force) {
  std::vector<std::string> errors;
  if (const std::string why = why_no_folder(dir); !why.empty()) {
    errors.push_back(why);
  } else {
    errors = pictures_leaving(menu, dir);
  }
  const std::string in_the_way = force || !errors.empty() ? "" : picture_in_the_way(menu, dir);
  if (!in_the_way.empty()) errors.push_back(in_the_way + " exists; --force writes over it");
  for (const std::string& e : errors) platform::tell("kivpictures", e);
  return errors.empty();
}

// Whether any argument is one of `names`.
bool given(int argc, char** argv, std::initializer_list<const char*> names) {
  for (int i = 1; i < argc; ++i) {
    for (const char* name : names) {
      if (std::strcmp(argv[i], name) == 0) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (given(argc, argv, {"--help", "-h"})) {
    usage(stdout);
    return 0;
  }
  if (given(argc, argv, {"--version"})) {
    std::printf("kivpictures %s\n", KIVLIB_VERSION);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--icon") == 0) return make_icon(argc - 2, argv + 2);
  const char* font_path = kDefaultFont;
  std::string menu_path;
  const char* dir = nullptr;
  bool force = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--force") == 0) {
      force = true;
    } else if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
      font_path = argv[++i];
    } else if (std::strcmp(argv[i], "--menu") == 0 && i + 1 < argc) {
      menu_path = argv[++i];
    } else if (dir == nullptr && argv[i][0] != '-') {
      dir = argv[i];
    } else {
      usage(stderr);
      return 2;
    }
  }
  if (dir == nullptr) {
    usage(stderr);
    return 2;
  }
  const app::MenuRead read = app::ReadMenuFileOrBundled(menu_path);
  if (!read.menu) {
    for (const std::string& e : read.errors()) platform::tell("kivpictures", e);
    return 1;
  }
  const app::MenuFile& menu = *read.menu;
  if (!writable_into(menu, dir, force)) return 1;
  Font font(font_path);
  if (!font.ok()) {
    std::fprintf(stderr, "kivpictures: cannot load the font %s %s\n", font_path, kFontHint);
    return 1;
  }
  Screen scr;
  if (kivlib::NewScreen(scr, app::kScreenWidth, app::kScreenHeight) != 1) {
    std::fputs("kivpictures: out of memory\n", stderr);
    return 1;
  }
  kivlib::SetOut(scr);
  const std::vector<Art> art = art_of(menu);
  bool ok = true;
  // Screens may share a picture: it is drawn for the first of them, which, when the first
  // screen is among them, holds the cursor image.
  for (const size_t i : first_screens(menu)) {
    ok = make_picture(dir, menu, i, art[i], scr, font);
    if (!ok) break;
  }
  kivlib::ClearScreen(scr);
  return ok ? 0 : 1;
}
