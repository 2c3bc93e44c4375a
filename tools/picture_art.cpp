// SPDX-License-Identifier: Zlib
#include "tools/picture_art.h"

#include <ft2build.h>

#include <algorithm>
#include <filesystem>
#include FT_FREETYPE_H

#include "kivlib/kivlib.h"

namespace tools {

Font::Font(const char* path) {
  ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, path, 0, &face_) == 0;
}

Font::~Font() {
  if (face_ != nullptr) FT_Done_Face(face_);
  if (lib_ != nullptr) FT_Done_FreeType(lib_);
}

int Font::width(const std::vector<uint32_t>& text, int size) {
  int w = 0;
  for (uint32_t c : text) {
    if (load(c, size)) w += static_cast<int>(face_->glyph->advance.x >> 6);
  }
  return w;
}

void Font::draw(const std::vector<uint32_t>& text, int size, int x, int y, uint8_t colour) {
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

bool Font::has(uint32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }

std::vector<uint32_t> Font::lacking(const std::vector<uint32_t>& text) const {
  std::vector<uint32_t> missing;
  for (uint32_t c : text) {
    if (c < 0x20) continue;  // line breaks and the like are no glyphs
    if (!has(c) && std::find(missing.begin(), missing.end(), c) == missing.end()) {
      missing.push_back(c);
    }
  }
  return missing;
}

// A character the font lacks is left out, not drawn as the font's empty box.
bool Font::load(uint32_t c, int size) {
  return has(c) && FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size)) == 0 &&
         FT_Load_Char(face_, c, FT_LOAD_RENDER) == 0;
}

namespace {

// The bytes after the first of a UTF-8 sequence starting with `lead`; -1 for no lead byte.
int continuation_bytes(unsigned char lead) {
  if (lead < 0x80) return 0;
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return -1;
}

}  // namespace

std::vector<uint32_t> utf8(const char* s) {
  std::vector<uint32_t> out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p != 0;) {
    const int more = continuation_bytes(*p);
    if (more < 0) {
      ++p;
      continue;
    }
    uint32_t c = more == 0 ? *p : *p & (0x3Fu >> more);
    int taken = 1;
    while (taken <= more && (p[taken] & 0xC0) == 0x80) c = (c << 6) | (p[taken++] & 0x3Fu);
    p += taken;
    if (taken == more + 1) out.push_back(c);  // a cut sequence is dropped
  }
  return out;
}

std::string utf8_of(uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// A level of `hue` at `t` per 64 of its bright end.
kivlib::RGBrec shade(const Hue& hue, int t) {
  return {static_cast<uint8_t>(hue.r * t / 64), static_cast<uint8_t>(hue.g * t / 64),
          static_cast<uint8_t>(hue.b * t / 64)};
}

void set_palette(const Hue& hue) {
  using kivlib::RGB256;
  for (auto& entry : RGB256) entry = {0, 0, 0};
  RGB256[kBackdrop] = shade(hue, 34);
  RGB256[kBlack] = {0, 0, 0};
  RGB256[kWhite] = {63, 63, 63};
  RGB256[kFace] = {58, 56, 48};
  RGB256[kEdge] = {12, 12, 16};
  RGB256[kLabel] = {6, 8, 20};
  RGB256[kExitFace] = {56, 24, 20};
  RGB256[kShadow] = {4, 4, 6};
  for (int i = 0; i < 240; ++i) RGB256[kRampFirst + i] = shade(hue, 12 + i * 52 / 239);
}

void draw_background(const char* title, Font& font) {
  kivlib::Box(0, 0, app::kScreenWidth - 1, app::kScreenHeight - 1, kBackdrop);
  // Left of the panel lies the corner that holds the cursor image in the first screen's picture.
  constexpr int16_t kLeft = 48, kRight = 591, kTop = 4, kBottom = 44;
  for (int16_t x = kLeft; x <= kRight; ++x) {
    kivlib::Line(x, kTop, x, kBottom,
                 static_cast<uint8_t>(kRampFirst + 40 + (x - kLeft) * 120 / (kRight - kLeft)));
  }
  kivlib::Rectangle(kLeft, kTop, kRight, kBottom, kEdge);
  const auto text = utf8(title);
  font.draw(text, 28, (app::kScreenWidth - font.width(text, 28)) / 2, 34, kWhite);
}

namespace {

// A button's label is set as large as it fits, within these sizes, 4 pixels clear of each side.
constexpr int kLabelLargest = 20, kLabelSmallest = 9;
int label_room(const app::ZoneRect& z) { return z.width - 8; }

}  // namespace

bool fits_on_button(const app::ZoneRect& z, const char* label, Font& font) {
  return font.width(utf8(label), kLabelSmallest) <= label_room(z);
}

void draw_button(const app::ZoneRect& z, const char* label, uint8_t face, Font& font) {
  const int16_t x1 = static_cast<int16_t>(z.x + z.width - 1);
  const int16_t y1 = static_cast<int16_t>(z.y + z.height - 1);
  kivlib::Box(z.x, z.y, x1, y1, face);
  kivlib::Rectangle(z.x, z.y, x1, y1, kEdge);
  kivlib::Rectangle(static_cast<int16_t>(z.x + 1), static_cast<int16_t>(z.y + 1),
                    static_cast<int16_t>(x1 - 1), static_cast<int16_t>(y1 - 1), kEdge);
  const auto text = utf8(label);
  int size = kLabelLargest;
  while (size > kLabelSmallest && font.width(text, size) > label_room(z)) --size;
  font.draw(text, size, z.x + (z.width - font.width(text, size)) / 2,
            z.y + z.height / 2 + size * 3 / 8, kLabel);
}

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
  for (int16_t row = 15; row < c.height; ++row) {  // the stem, down to the image's last row
    const int16_t y = static_cast<int16_t>(c.y + row);
    kivlib::HLine(static_cast<int16_t>(c.x + 4), y, static_cast<int16_t>(c.x + 6), kWhite);
    kivlib::PutByte(static_cast<int16_t>(c.x + 3), y, kBlack);
    kivlib::PutByte(static_cast<int16_t>(c.x + 7), y, kBlack);
  }
  kivlib::HLine(static_cast<int16_t>(c.x + 3), app::kCursorImageY1, static_cast<int16_t>(c.x + 7),
                kBlack);
}

namespace {

// The icon is laid out on a 64-unit square and drawn at any size; lines stay at least a pixel
// wide so that it still reads at 32 pixels.
class IconGrid {
 public:
  explicit IconGrid(int size) : size_(size), line_(std::max(1, size / 64)) {}
  int16_t at(int units) const { return static_cast<int16_t>((units * size_ + 32) / 64); }
  int16_t last(int units) const { return static_cast<int16_t>(at(units) - 1); }
  int line() const { return line_; }

 private:
  int size_;
  int line_;
};

// A frame `width` pixels thick, inside the box (x, y)-(x1, y1).
void frame(int16_t x, int16_t y, int16_t x1, int16_t y1, int width, uint8_t colour) {
  for (int16_t i = 0; i < width; ++i) {
    kivlib::Rectangle(static_cast<int16_t>(x + i), static_cast<int16_t>(y + i),
                      static_cast<int16_t>(x1 - i), static_cast<int16_t>(y1 - i), colour);
  }
}

// A zone's button as the pictures draw it, with a bar for its label.
void icon_button(const IconGrid& g, int x, int y, int width, int height, uint8_t face) {
  kivlib::Box(g.at(x), g.at(y), g.last(x + width), g.last(y + height), face);
  frame(g.at(x), g.at(y), g.last(x + width), g.last(y + height), g.line(), kEdge);
  const int bar_y = y + height / 2 - 1;
  kivlib::Box(g.at(x + width / 4), g.at(bar_y), g.last(x + width - width / 4),
              std::max(g.at(bar_y), g.last(bar_y + 3)), kLabel);
}

// The pointer with its tip at (x, y) units, `height` units tall.
void icon_arrow(const IconGrid& g, int x, int y, int height) {
  // A pointer like the cursor image's, in 16ths of its height: tip, left side, notch, tail.
  constexpr int kShape[][2] = {{0, 0}, {0, 13}, {3, 10}, {6, 16}, {8, 15}, {5, 9}, {9, 9}};
  constexpr int kCorners = sizeof(kShape) / sizeof(kShape[0]);
  kivlib::AreaPoints points[kCorners];
  for (int i = 0; i < kCorners; ++i) {
    points[i] = {g.at(x + kShape[i][0] * height / 16), g.at(y + kShape[i][1] * height / 16)};
  }
  kivlib::AreaFill(points, kCorners, kWhite, kBlack);
}

}  // namespace

void draw_icon(int size) {
  const IconGrid g(size);
  kivlib::Box(0, 0, g.last(64), g.last(64), kBackdrop);
  // The title panel: the gradient of the pictures' own.
  for (int16_t x = 0; x < size; ++x) {
    kivlib::Line(x, 0, x, g.last(14), static_cast<uint8_t>(kRampFirst + 40 + x * 160 / size));
  }
  kivlib::Box(0, g.at(14), g.last(64), static_cast<int16_t>(g.at(14) + g.line() - 1), kEdge);
  icon_button(g, 6, 21, 23, 15, kFace);
  icon_button(g, 35, 21, 23, 15, kFace);
  icon_button(g, 6, 42, 23, 15, kFace);
  icon_button(g, 35, 42, 23, 15, kExitFace);
  frame(0, 0, g.last(64), g.last(64), g.line(), kEdge);
  icon_arrow(g, 40, 27, 30);
}

std::string shown_title(const app::MenuScreen& screen) {
  return screen.title.empty() ? screen.id : screen.title;
}

std::string picture_path(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

}  // namespace tools
