// kivpictures: draws the menu's 16 pictures with the library and saves them with its PCX
// writer. Every button is drawn exactly where the menu's zone is and labelled; the cursor image
// sits at columns 19-33, rows 10-28 of "mu.pcx" with colour 0 around it.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/screens.h"
#include "kivlib/kivlib.h"

namespace {

using kivlib::Screen;

// Palette layout shared by every picture.
enum Colour : uint8_t {
  kBackdrop = 0,  // header band; the colour the menu fades in first
  kBlack = 1,
  kWhite = 2,
  kFace = 3,   // button face
  kEdge = 4,   // button border
  kLabel = 5,  // button text
  kExitFace = 6,
  kShadow = 7,
  kRampFirst = 16,  // 240 levels of the background gradient
};

struct Hue {
  uint8_t r, g, b;  // 6-bit levels at the bright end of the gradient
};

class Font {
 public:
  explicit Font(const char* path) {
    ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, path, 0, &face_) == 0;
  }
  ~Font() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (lib_ != nullptr) FT_Done_FreeType(lib_);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  bool ok() const { return ok_; }

  // Width in pixels of `text` at `size` pixels.
  int width(const std::vector<uint32_t>& text, int size) {
    int w = 0;
    for (uint32_t c : text) {
      if (load(c, size)) w += static_cast<int>(face_->glyph->advance.x >> 6);
    }
    return w;
  }

  // Draws `text` with its baseline at y, starting at x, in colour `colour` (glyph coverage
  // above half becomes a pixel: the pictures keep a small palette).
  void draw(const std::vector<uint32_t>& text, int size, int x, int y, uint8_t colour) {
    for (uint32_t c : text) {
      if (!load(c, size)) continue;
      const FT_GlyphSlot g = face_->glyph;
      for (unsigned row = 0; row < g->bitmap.rows; ++row) {
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          if (g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col] < 128) continue;
          kivlib::PixelModeClip(static_cast<int16_t>(x + g->bitmap_left + static_cast<int>(col)),
                                static_cast<int16_t>(y - g->bitmap_top + static_cast<int>(row)),
                                colour);
        }
      }
      x += static_cast<int>(g->advance.x >> 6);
    }
  }

 private:
  bool load(uint32_t c, int size) {
    return FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size)) == 0 &&
           FT_Load_Char(face_, c, FT_LOAD_RENDER) == 0;
  }

  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

std::vector<uint32_t> utf8(const char* s) {
  std::vector<uint32_t> out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p != 0;) {
    if (*p < 0x80) {
      out.push_back(*p++);
    } else if ((*p & 0xE0) == 0xC0 && p[1] != 0) {
      out.push_back(((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu));
      p += 2;
    } else {
      ++p;
    }
  }
  return out;
}

void set_palette(const Hue& hue) {
  using kivlib::RGB256;
  for (auto& entry : RGB256) entry = {0, 0, 0};
  RGB256[kBackdrop] = {static_cast<uint8_t>(hue.r / 5), static_cast<uint8_t>(hue.g / 5),
                       static_cast<uint8_t>(hue.b / 5)};
  RGB256[kBlack] = {0, 0, 0};
  RGB256[kWhite] = {63, 63, 63};
  RGB256[kFace] = {58, 56, 48};
  RGB256[kEdge] = {12, 12, 16};
  RGB256[kLabel] = {6, 8, 20};
  RGB256[kExitFace] = {56, 24, 20};
  RGB256[kShadow] = {4, 4, 6};
  for (int i = 0; i < 240; ++i) {
    const int t = 12 + i * 52 / 239;  // from dark to bright, in per-64 of the hue
    RGB256[kRampFirst + i] = {static_cast<uint8_t>(hue.r * t / 64),
                              static_cast<uint8_t>(hue.g * t / 64),
                              static_cast<uint8_t>(hue.b * t / 64)};
  }
}

void draw_background(const char* title, Font& font) {
  for (int16_t y = 0; y < 480; ++y) {
    kivlib::HLine(0, y, 639, static_cast<uint8_t>(kRampFirst + (479 - y) * 239 / 479));
  }
  kivlib::Box(0, 0, 639, 44, kBackdrop);
  const auto text = utf8(title);
  font.draw(text, 28, (640 - font.width(text, 28)) / 2, 34, kWhite);
}

void draw_button(const app::ZoneRect& z, const char* label, uint8_t face, Font& font) {
  const int16_t x1 = static_cast<int16_t>(z.x + z.width - 1);
  const int16_t y1 = static_cast<int16_t>(z.y + z.height - 1);
  kivlib::Box(z.x, z.y, x1, y1, face);
  kivlib::Rectangle(z.x, z.y, x1, y1, kEdge);
  kivlib::Rectangle(static_cast<int16_t>(z.x + 1), static_cast<int16_t>(z.y + 1),
                    static_cast<int16_t>(x1 - 1), static_cast<int16_t>(y1 - 1), kEdge);
  const auto text = utf8(label);
  int size = 20;
  while (size > 9 && font.width(text, size) > z.width - 8) --size;
  font.draw(text, size, z.x + (z.width - font.width(text, size)) / 2,
            z.y + z.height / 2 + size * 3 / 8, kLabel);
}

// A white arrow with a black outline; colour 0 around it is transparent.
void draw_cursor_image() {
  const app::ZoneRect& c = app::kCursorImage;
  kivlib::Box(c.x, c.y, app::kCursorClearX1, app::kCursorClearY1, kBackdrop);
  for (int16_t row = 0; row < 15; ++row) {
    const int16_t y = static_cast<int16_t>(c.y + row);
    const int16_t last = static_cast<int16_t>(c.x + row * 10 / 14);
    kivlib::HLine(c.x, y, last, kWhite);
    kivlib::PutByte(c.x, y, kBlack);
    kivlib::PutByte(last, y, kBlack);
  }
  kivlib::HLine(c.x, static_cast<int16_t>(c.y + 15), static_cast<int16_t>(c.x + 10), kBlack);
  for (int16_t row = 15; row < 19; ++row) {  // the stem
    const int16_t y = static_cast<int16_t>(c.y + row);
    kivlib::HLine(static_cast<int16_t>(c.x + 4), y, static_cast<int16_t>(c.x + 6), kWhite);
    kivlib::PutByte(static_cast<int16_t>(c.x + 3), y, kBlack);
    kivlib::PutByte(static_cast<int16_t>(c.x + 7), y, kBlack);
  }
  kivlib::HLine(static_cast<int16_t>(c.x + 3), static_cast<int16_t>(c.y + 18),
                static_cast<int16_t>(c.x + 7), kBlack);
}

bool save(const std::string& dir, const char* name, Screen& scr) {
  const std::string path = dir + "/" + name;
  if (kivlib::SavePcx(path.c_str(), scr, 0, 0, 640, 480) == 0) {
    std::fprintf(stderr, "kivpictures: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("kivpictures: wrote %s\n", path.c_str());
  return true;
}

void draw_text_lines(const char* const* lines, int count, int x, int y, int size, Font& font) {
  for (int i = 0; i < count; ++i) font.draw(utf8(lines[i]), size, x, y + i * (size + 8), kWhite);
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

bool make_menu(const std::string& dir, Screen& scr, Font& font) {
  set_palette({20, 36, 63});
  draw_background("Menú principal", font);
  const char* hint[] = {"Haga clic en un módulo para abrirlo,", "o en Salir para terminar."};
  draw_text_lines(hint, 2, 40, 90, 20, font);
  // Highest first, so that where zones overlap the one that wins is drawn on top.
  for (int n = app::kMenuZones; n >= 1; --n) {
    const bool exit_zone = n == app::kExitZone;
    const char* label = exit_zone ? "Salir" : app::kModules[n - 1].id;
    draw_button(app::MenuZone(n), label, exit_zone ? kExitFace : kFace, font);
  }
  draw_cursor_image();
  return save(dir, app::kMenuPicture, scr);
}

bool make_module(const std::string& dir, const app::ModuleScreen& m, const Hue& hue, Screen& scr,
                 Font& font) {
  set_palette(hue);
  const std::string title = std::string("Módulo ") + m.id;
  draw_background(title.c_str(), font);
  draw_illustration(m.id[3]);
  draw_button(m.back, "Volver", kFace, font);
  if (m.has_text) draw_button(m.text, "Texto", kFace, font);
  if (!save(dir, m.picture, scr)) return false;
  if (!m.has_text) return true;
  set_palette({hue.b, hue.r, hue.g});
  const std::string page = std::string("Texto del módulo ") + m.id;
  draw_background(page.c_str(), font);
  const char* text[] = {
      "Esta página acompaña al módulo y explica",
      "su contenido. Cada pantalla es una imagen",
      "PCX de 640 x 480 con 256 colores, y las zonas",
      "activas están sobre los botones dibujados.",
      "",
      "Pulse Volver para regresar al módulo.",
  };
  kivlib::Box(40, 70, 599, 320, kShadow);
  draw_text_lines(text, 6, 60, 110, 18, font);
  draw_button(m.page_back, "Volver", kFace, font);
  return save(dir, m.page_picture, scr);
}

const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

void usage(FILE* out) {
  std::fprintf(out,
               "usage: kivpictures [--font FILE.ttf] DIR\n"
               "Draws the menu's 16 pictures (640x480, 256 colours) and writes them as PCX files\n"
               "into DIR. The default font is %s (Debian fonts-dejavu-core).\n",
               kDefaultFont);
}

}  // namespace

int main(int argc, char** argv) {
  const char* font_path = kDefaultFont;
  const char* dir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
      font_path = argv[++i];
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
  Font font(font_path);
  if (!font.ok()) {
    std::fprintf(stderr, "kivpictures: cannot load the font %s\n", font_path);
    return 1;
  }
  Screen scr;
  if (kivlib::NewScreen(scr, 640, 480) != 1) {
    std::fputs("kivpictures: out of memory\n", stderr);
    return 1;
  }
  kivlib::SetOut(scr);
  static const Hue hues[9] = {{63, 40, 20}, {20, 63, 30}, {63, 30, 50}, {40, 40, 63}, {63, 60, 20},
                              {30, 60, 63}, {60, 30, 30}, {45, 63, 45}, {50, 35, 63}};
  bool ok = make_menu(dir, scr, font);
  for (int i = 0; i < 9 && ok; ++i) ok = make_module(dir, app::kModules[i], hues[i], scr, font);
  kivlib::ClearScreen(scr);
  return ok ? 0 : 1;
}
