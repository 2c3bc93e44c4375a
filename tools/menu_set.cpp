#include "tools/menu_set.h"

#include <sys/stat.h>

#include "kivlib/kivlib.h"
#include "tools/pcx_file.h"
#include "tools/pcx_report.h"

namespace tools {

namespace {

using app::ZoneRect;

std::string menu_label(int n) {
  return std::to_string(n) + " " + (n == app::kExitZone ? "Salir" : app::kModules[n - 1].id);
}

std::string place(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool inside(const ZoneRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Sprite 1 is taken from the cursor rectangle with colour 0 transparent, then the area around
// it is cleared to colour 0: art left there would vanish when the menu is shown.
void check_cursor(const OwnedScreen& menu, std::vector<std::string>& problems) {
  const ZoneRect& c = app::kCursorImage;
  bool drawn = false;
  int stray = 0;
  int first_x = 0;
  int first_y = 0;
  for (int y = c.y; y <= app::kCursorClearY1; ++y) {
    for (int x = c.x; x <= app::kCursorClearX1; ++x) {
      const bool colour0 = menu.at(x, y) == 0;
      if (inside(c, x, y)) {
        drawn = drawn || !colour0;
      } else if (!colour0 && stray++ == 0) {
        first_x = x;
        first_y = y;
      }
    }
  }
  const std::string name = app::kMenuPicture;
  if (!drawn) {
    problems.push_back(name + ": no cursor image: columns 19-33, rows 10-28 are all colour 0");
  }
  if (stray > 0) {
    problems.push_back(name + ": " + std::to_string(stray) +
                       " pixels not of colour 0 around the cursor image (first at " +
                       place(first_x, first_y) +
                       "); the area (19,10)-(35,29) outside it must be "
                       "colour 0");
  }
}

void check_picture(const std::string& dir, const char* name, std::vector<std::string>& problems) {
  const std::string path = dir + "/" + name;
  if (!exists(path)) {
    problems.push_back(std::string(name) + ": missing");
    return;
  }
  const PcxReport report = report_pcx(path);
  const kivlib::PcxHeader& h = report.header;
  if (report.error.empty() && (h.Width != kMenuWidth || h.Heigth != kMenuHeight)) {
    problems.push_back(std::string(name) + ": " + std::to_string(h.Width) + "x" +
                       std::to_string(h.Heigth) + ", the menu needs 640x480");
  }
  OwnedScreen picture;
  std::string error;
  if (!load_pcx(path, picture, error)) {
    problems.push_back(std::string(name) + ": cannot be decoded: " + error);
    return;
  }
  for (const PcxWarning& w : report.warnings) {
    if (w.changes_pixels) problems.push_back(std::string(name) + ": " + w.text);
  }
  if (std::string(name) == app::kMenuPicture && h.Width >= kMenuWidth && h.Heigth >= kMenuHeight) {
    check_cursor(picture, problems);
  }
}

}  // namespace

std::vector<MenuScreen> menu_screens() {
  std::vector<MenuScreen> screens;
  MenuScreen menu{app::kMenuPicture, "Menú principal", {}};
  for (int16_t n = 1; n <= app::kMenuZones; ++n) {
    menu.zones.push_back({n, app::MenuZone(n), menu_label(n)});
  }
  screens.push_back(menu);
  for (const app::ModuleScreen& m : app::kModules) {
    MenuScreen module{m.picture, std::string("Módulo ") + m.id, {{1, m.back, "1 Volver"}}};
    if (m.has_text) module.zones.push_back({2, m.text, "2 Texto"});
    screens.push_back(module);
    if (m.has_text) {
      screens.push_back({m.page_picture,
                         std::string("Texto del módulo ") + m.id,
                         {{1, m.page_back, "1 Volver"}}});
    }
  }
  return screens;
}

std::vector<std::string> check_menu_folder(const std::string& dir) {
  std::vector<std::string> problems;
  for (const MenuScreen& s : menu_screens()) check_picture(dir, s.picture, problems);
  return problems;
}

}  // namespace tools
