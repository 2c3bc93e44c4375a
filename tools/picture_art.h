// SPDX-License-Identifier: Zlib
// Drawing shared by the tools that make menu pictures: a palette layout, a FreeType font drawn
// through the library, and the pieces every picture has (background, titled header, buttons
// over the zones, the cursor image of the first screen's picture).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/layout.h"
#include "app/menu_file.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace tools {

// Palette layout shared by every picture.
enum Colour : uint8_t {
  kBackdrop = 0,  // the large background: the menu fades it in first, then shows the rest
  kBlack = 1,
  kWhite = 2,
  kFace = 3,   // button face
  kEdge = 4,   // button border
  kLabel = 5,  // button text
  kExitFace = 6,
  kShadow = 7,
  kRampFirst = 16,  // 240 levels of the hue, dark to bright: title panel, illustrations
};

struct Hue {
  uint8_t r, g, b;  // 6-bit levels at the bright end of the gradient
};

inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// What a message says when a font cannot be loaded: where the default comes from, and the way
// to name another.
inline constexpr const char* kFontHint =
    "(the default font comes with Debian's fonts-dejavu-core; --font FILE.ttf names another)";

class Font {
 public:
  explicit Font(const char* path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  bool ok() const { return ok_; }

  // Width in pixels of `text` at `size` pixels.
  int width(const std::vector<uint32_t>& text, int size);
  // Draws `text` with its baseline at y, starting at x, in colour `colour` (glyph coverage
  // above half becomes a pixel: the pictures keep a small palette).
  void draw(const std::vector<uint32_t>& text, int size, int x, int y, uint8_t colour);
  // Whether the font has a glyph for the character `c`; one it lacks is left out when drawn.
  bool has(uint32_t c) const;
  // The printable characters of `text` the font lacks, each once, in the order they come.
  std::vector<uint32_t> lacking(const std::vector<uint32_t>& text) const;

 private:
  bool load(uint32_t c, int size);

  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// The characters of the UTF-8 text `s`; bytes of no whole character are left out.
std::vector<uint32_t> utf8(const char* s);
// The character `c` in UTF-8.
std::string utf8_of(uint32_t c);

// RGB256 for the layout above, the gradient in `hue`.
void set_palette(const Hue& hue);
// The background in colour 0 over the whole 640x480 output screen, and a title panel with
// `title` that keeps clear of the cursor image's corner.
void draw_background(const char* title, Font& font);
// Whether `label` fits on the button of the zone at the smallest size draw_button sets it in.
bool fits_on_button(const app::ZoneRect& z, const char* label, Font& font);
// A framed button covering exactly the zone, `label` centred on it, as large as it fits.
void draw_button(const app::ZoneRect& z, const char* label, uint8_t face, Font& font);
// A white arrow with a black outline at the cursor image's place; colour 0 around it is
// transparent, and fills the area the menu clears.
void draw_cursor_image();

// The sides the menu's icon is drawn at: small enough for a menu entry, large enough for a
// launcher's tile.
inline constexpr int kIconMinSize = 32;
inline constexpr int kIconMaxSize = 256;
// The menu's icon over the whole output screen, `size` pixels square (kIconMinSize to
// kIconMaxSize), in the colours of set_palette: a menu screen with its title panel, four zones
// (the last one the exit) and the cursor arrow pointing into one of them.
void draw_icon(int size);

// What a screen's picture is called in its title panel: its title, or its id when it has none.
std::string shown_title(const app::MenuScreen& screen);

// The picture `name` of a screen in the pictures folder `dir`, as the menu, which runs in that
// folder, opens it.
std::string picture_path(const std::string& dir, const std::string& name);

}  // namespace tools
