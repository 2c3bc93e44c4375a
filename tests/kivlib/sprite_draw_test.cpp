// SPDX-License-Identifier: Zlib
// Sprite capture and drawing, screen blocks: on a 640x480 memory screen and on the banked VESA
// screen. Expected pictures come from a small model that places each opaque pixel of a picture
// on its own and keeps it only inside the clip rectangle; the whole screen is compared, so a
// stray write anywhere shows. Packed header fields are read through unary +: gtest binds its
// arguments by reference, and a reference to a packed field is misaligned.
#include "kivlib/sprite_draw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "support/screen_pixels.h"

namespace {

using namespace kivlib;

// A picture: '.' is colour 0, any other character is its own code as the colour.
using Image = std::vector<std::string>;

uint8_t colour_of(char c) { return c == '.' ? 0 : static_cast<uint8_t>(c); }

// Runs of one row: two next to each other, split by one transparent pixel, an empty row, a
// full row, single pixels.
const Image kImage = {
    "ab.cd.",  //
    "......",  //
    "efghij",  //
    ".k.l.m",  //
    "nn..oo",  //
};
constexpr int kW = 6;
constexpr int kH = 5;

struct Rect {
  int x, y, x1, y1;
  bool contains(int x_, int y_) const { return x_ >= x && x_ <= x1 && y_ >= y && y_ <= y1; }
};

struct Seg {
  int16_t col;
  int16_t row;
  std::string pixels;
  bool operator==(const Seg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seg& s) {
  return os << "(" << s.col << ", " << s.row << ", \"" << s.pixels << "\")";
}

void put_word(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

int16_t get_word(const uint8_t* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

// The segments of a sprite record, read from its bytes.
std::vector<Seg> segments_of(const Spr* s) {
  std::vector<Seg> out;
  const auto* at = reinterpret_cast<const uint8_t*>(s) + 15;
  for (int k = 0; k < s->Itera; ++k) {
    const auto n = static_cast<uint16_t>(get_word(at + 4));
    out.push_back({get_word(at), get_word(at + 2), std::string(at + 6, at + 6 + n)});
    at += 6 + n;
  }
  return out;
}

// A sprite record built by hand; `itera` and `size` may claim other values than the segments.
Spr* make_sprite(uint16_t ax, uint16_t ay, const std::vector<Seg>& segs,
                 std::optional<uint16_t> itera = {}, std::optional<uint32_t> size = {}) {
  uint32_t bytes = 15;
  for (const Seg& s : segs) bytes += 6 + static_cast<uint32_t>(s.pixels.size());
  auto* record = static_cast<Spr*>(std::malloc(bytes));
  uint8_t* at = reinterpret_cast<uint8_t*>(record) + 15;
  for (const Seg& s : segs) {
    put_word(at, static_cast<uint16_t>(s.col));
    put_word(at + 2, static_cast<uint16_t>(s.row));
    put_word(at + 4, static_cast<uint16_t>(s.pixels.size()));
    std::memcpy(at + 6, s.pixels.data(), s.pixels.size());
    at += 6 + s.pixels.size();
  }
  record->Type = 0;
  record->Size = size.value_or(bytes);
  record->AX = ax;
  record->AY = ay;
  record->HotX = 0;
  record->HotY = 0;
  record->Itera = itera.value_or(static_cast<uint16_t>(segs.size()));
  return record;
}

using kivtest::exit_status;

class SpriteDrawBase : public kivtest::MachineTest {
 protected:
  static constexpr Rect kWhole{0, 0, 639, 479};

  Screen& out() { return *VGAOUT; }
  bool banked() { return out().Lines == nullptr; }

  void set_row(int x, int y, const std::vector<uint8_t>& bytes) {
    if (banked()) {
      _fmemcpyVESA(y * out().AX + x, bytes.data(), static_cast<int32_t>(bytes.size()));
    } else {
      std::memcpy(out().Lines[y] + x, bytes.data(), bytes.size());
    }
  }

  void fill(uint8_t c) {
    for (int y = 0; y < out().AY; ++y) set_row(0, y, std::vector<uint8_t>(out().AX, c));
  }

  // Every pixel a different-looking value, so that a pixel taken from the wrong place shows.
  static uint8_t pattern(int x, int y) { return static_cast<uint8_t>(x * 7 + y * 13 + 1); }
  void fill_pattern() {
    for (int y = 0; y < out().AY; ++y) {
      std::vector<uint8_t> row(out().AX);
      for (int x = 0; x < out().AX; ++x) row[x] = pattern(x, y);
      set_row(0, y, row);
    }
  }

  void draw(const Image& img, int x, int y) {
    for (int r = 0; r < static_cast<int>(img.size()); ++r) {
      std::vector<uint8_t> row;
      for (char c : img[r]) row.push_back(colour_of(c));
      set_row(x, y + r, row);
    }
  }

  // The picture drawn at (x, y) and captured into `slot`.
  void capture(uint16_t slot, const Image& img, int x, int y, int16_t trans = 0) {
    draw(img, x, y);
    GetSprite(slot, static_cast<int16_t>(x), static_cast<int16_t>(y),
              static_cast<int16_t>(x + img[0].size() - 1), static_cast<int16_t>(y + img.size() - 1),
              trans);
  }

  void set_clip(const Rect& r) {
    SetClip(out(), static_cast<int16_t>(r.x), static_cast<int16_t>(r.y), static_cast<int16_t>(r.x1),
            static_cast<int16_t>(r.y1));
  }

  // The visible screen, row after row, read past the library.
  std::vector<uint8_t> pixels() {
    const size_t n = size_t{out().AX} * out().AY;
    if (banked()) {
      const auto& memory = m->card().memory();
      return {memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(n)};
    }
    return kivtest::rows_of(out());
  }

  uint8_t& at(std::vector<uint8_t>& screen, int x, int y) {
    return screen[size_t(y) * out().AX + x];
  }

  // The first pixel that differs from `expected`, or "" when none does.
  std::string first_difference(const std::vector<uint8_t>& expected) {
    const std::vector<uint8_t> actual = pixels();
    for (size_t k = 0; k < actual.size(); ++k) {
      if (actual[k] != expected[k]) {
        std::ostringstream where;
        where << "(" << k % out().AX << ", " << k / out().AX << "): expected " << +expected[k]
              << ", got " << +actual[k];
        return where.str();
      }
    }
    return "";
  }

  // `screen` with the opaque pixels of `img` placed at (X + column + shift(row), Y + row), in
  // their colours or all in `colour`, wherever they fall inside `clip`.
  std::vector<uint8_t> with_image(std::vector<uint8_t> screen, const Image& img, int X, int Y,
                                  const Rect& clip, std::function<int(int)> shift = nullptr,
                                  std::optional<uint8_t> colour = {}) {
    for (int r = 0; r < static_cast<int>(img.size()); ++r) {
      for (int c = 0; c < static_cast<int>(img[r].size()); ++c) {
        const int x = X + c + (shift ? shift(r) : 0);
        const int y = Y + r;
        if (img[r][c] != '.' && clip.contains(x, y)) {
          at(screen, x, y) = colour.value_or(colour_of(img[r][c]));
        }
      }
    }
    return screen;
  }
};

enum class Kind { Memory, Vesa };

// Both kinds of screen, 640x480, with a bank of three slots.
class SpriteDrawTest : public SpriteDrawBase, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    SpriteDrawBase::SetUp();
    if (GetParam() == Kind::Vesa) {
      enter_vesa640();
    } else {
      memory_screen(640, 480);
    }
    ASSERT_EQ(SetMaxSpriteBank(3), 1);
  }
};

INSTANTIATE_TEST_SUITE_P(Screens, SpriteDrawTest, ::testing::Values(Kind::Memory, Kind::Vesa),
                         [](const auto& param_info) {
                           return param_info.param == Kind::Vesa ? std::string("Vesa") : "Memory";
                         });

// Row 102 starts at offset 65280: a picture at column 254 crosses the end of bank 0 on row 102.
constexpr int kBankX = 254;
constexpr int kBankY = 102;

TEST_P(SpriteDrawTest, CaptureStoresOpaqueRunsRowByRow) {
  capture(1, kImage, kBankX, kBankY);
  const Spr* s = SpritePtr(1);
  ASSERT_NE(s, nullptr);
  const std::vector<Seg> expected = {{0, 0, "ab"}, {3, 0, "cd"}, {0, 2, "efghij"}, {1, 3, "k"},
                                     {3, 3, "l"},  {5, 3, "m"},  {0, 4, "nn"},     {4, 4, "oo"}};
  EXPECT_EQ(segments_of(s), expected);
  // 15 + 8 segment headers of 6 + 17 pixels.
  EXPECT_EQ(+s->Size, 80u);
  EXPECT_EQ(+s->Itera, 8);
  EXPECT_EQ(+s->AX, kW);
  EXPECT_EQ(+s->AY, kH);
  EXPECT_EQ(+s->HotX, 0);
  EXPECT_EQ(+s->HotY, 0);
  EXPECT_EQ(GetSpriteMem(kBankX, kBankY, kBankX + kW - 1, kBankY + kH - 1, 0), 80u);
}

TEST_P(SpriteDrawTest, NoTransparentColourGivesOneRunPerRow) {
  draw(kImage, 10, 20);
  for (int16_t trans : {-1, 256, 300}) {
    SCOPED_TRACE(trans);
    GetSprite(1, 10, 20, 10 + kW - 1, 20 + kH - 1, trans);
    const Spr* s = SpritePtr(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(+s->Itera, kH);
    EXPECT_EQ(+s->Size, 15u + kH * (6 + kW));
    std::vector<Seg> expected;
    for (int r = 0; r < kH; ++r) {
      std::string row;
      for (char c : kImage[r]) row += static_cast<char>(colour_of(c));
      expected.push_back({0, static_cast<int16_t>(r), row});
    }
    EXPECT_EQ(segments_of(s), expected);
  }
  // A transparent colour that never occurs gives the same runs.
  EXPECT_EQ(GetSpriteMem(10, 22, 10 + kW - 1, 22, 0), 15u + 6 + kW);
}

TEST_P(SpriteDrawTest, EmptyCapturesGiveNoSegments) {
  fill(7);
  const struct {
    int16_t x, y, x1, y1, trans;
  } cases[] = {
      {10, 10, 19, 14, 7},  // every pixel transparent
      {10, 10, 9, 14, -1},  // X1 < X
      {10, 10, 19, 9, -1},  // Y1 < Y
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "-" << c.x1 << "," << c.y1);
    EXPECT_EQ(GetSpriteMem(c.x, c.y, c.x1, c.y1, c.trans), 15u);
    GetSprite(1, c.x, c.y, c.x1, c.y1, c.trans);
    ASSERT_NE(SpritePtr(1), nullptr);
    EXPECT_EQ(+SpritePtr(1)->Itera, 0);
    EXPECT_EQ(+SpritePtr(1)->Size, 15u);
    fill(3);
    const std::vector<uint8_t> before = pixels();
    PutSprite(1, 100, 100);
    EXPECT_EQ(first_difference(before), "");
  }
}

TEST_P(SpriteDrawTest, CaptureOutsideTheClipRectangle) {
  fill(9);
  set_clip({2, 0, 639, 479});
  // Colour 0 transparent: columns 0 and 1 read as 0 and drop out.
  GetSprite(1, 0, 5, 4, 5, 0);
  EXPECT_EQ(segments_of(SpritePtr(1)), (std::vector<Seg>{{2, 0, "\x09\x09\x09"}}));
  // Another transparent colour: the 0 read there is opaque, and the bytes stored are those of
  // the screen itself.
  GetSprite(1, 0, 5, 4, 5, 5);
  EXPECT_EQ(segments_of(SpritePtr(1)), (std::vector<Seg>{{0, 0, std::string(5, '\x09')}}));
  // Off the screen there is nothing to copy: those pixels are stored as 0.
  ResetClip(out());
  GetSprite(1, -2, 479, 1, 480, 5);
  EXPECT_EQ(segments_of(SpritePtr(1)), (std::vector<Seg>{{0, 0, std::string("\0\0\x09\x09", 4)},
                                                         {0, 1, std::string(4, '\0')}}));
}

TEST_P(SpriteDrawTest, CaptureOfSixtyFourKilobytesIsRefused) {
  // 273 rows of 234 pixels: 15 + 273 * (6 + 234) = 65535 bytes still fit one record.
  EXPECT_EQ(GetSpriteMem(0, 0, 233, 272, -1), 65535u);
  GetSprite(1, 0, 0, 233, 272, -1);
  ASSERT_NE(SpritePtr(1), nullptr);
  EXPECT_EQ(+SpritePtr(1)->Size, 65535u);
  // One more column: 65808 bytes, which a 16-bit size would wrap.
  EXPECT_EQ(GetSpriteMem(0, 0, 234, 272, -1), 65808u);
  EXPECT_EQ(exit_status([] { GetSprite(1, 0, 0, 234, 272, -1); }), -1);
  EXPECT_EQ(SpritePtr(1), nullptr);
}

TEST_P(SpriteDrawTest, MisuseEndsTheProgram) {
  capture(0, kImage, 10, 10);
  Screen& s = out();
  const std::function<void()> calls[] = {
      [] { PutSprite(1, 10, 10); },        [&] { PutSprite(1, 10, 10, s); },
      [] { PutSprite(1, 10, 10, 1, 5); },  [] { PutSprite(1, 10, 10, 0, 0); },
      [] { FastPutSprite(1, 10, 10); },    [] { PutSprite(3, 10, 10); },
      [&] { PutSprite(3, 10, 10, s); },    [] { PutSprite(3, 10, 10, 2, 4); },
      [] { GetSprite(3, 0, 0, 5, 5, 0); },
  };
  for (size_t k = 0; k < std::size(calls); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(exit_status(calls[k]), -1);
  }
}

struct ClipCase {
  const char* name;
  Rect clip;
  int x, y;  // where the hot spot goes
  int hot_x = 0, hot_y = 0;
};

const Rect kClip{100, 100, 200, 150};

const ClipCase kClipCases[] = {
    {"inside", kClip, 150, 120},
    {"hot spot", kClip, 152, 123, 2, 3},
    {"cut on the left", kClip, 97, 120},
    {"cut on the right", kClip, 198, 120},
    {"cut on both sides", {101, 100, 103, 150}, 100, 120},
    {"touching the right edge", kClip, 195, 120},
    {"touching the bottom edge", kClip, 150, 146},
    {"cut at the top", kClip, 150, 98},
    {"partly below", kClip, 150, 148},
    {"left of it", kClip, 94, 120},
    {"right of it", kClip, 201, 120},
    {"above it", kClip, 150, 95},
    {"below it", kClip, 150, 151},
    {"screen corner", {0, 0, 639, 479}, 637, 477},
    {"negative", {0, 0, 639, 479}, -3, -2},
    {"far negative", {0, 0, 639, 479}, -32000, -32000},
    {"far positive", {0, 0, 639, 479}, 32000, 32000},
};

TEST_P(SpriteDrawTest, SegmentsOfEveryLengthArePutWhole) {
  // Row r holds one run of r + 1 pixels, each its own colour, from a column that moves on.
  Image img;
  for (int r = 0; r < 24; ++r) {
    std::string row(32, '.');
    for (int c = 0; c <= r; ++c) row[(r % 5) + c] = static_cast<char>('A' + (r + c) % 50);
    img.push_back(row);
  }
  capture(1, img, 10, 10);
  fill(0x11);
  const auto expected = with_image(pixels(), img, 300, 200, kWhole);
  PutSprite(1, 300, 200);
  EXPECT_EQ(first_difference(expected), "");
}

TEST_P(SpriteDrawTest, DrawingIsCutToTheClipRectangle) {
  capture(1, kImage, kBankX, kBankY);
  // Plain, through the effect entry with no effect, and slanted by 0 (never the fast path):
  // all give the same picture.
  const std::function<void(int16_t, int16_t)> draws[] = {
      [](int16_t x, int16_t y) { PutSprite(1, x, y); },
      [](int16_t x, int16_t y) { PutSprite(1, x, y, 0, 0); },
      [](int16_t x, int16_t y) { PutSprite(1, x, y, 2, 0); },
  };
  for (const ClipCase& c : kClipCases) {
    for (size_t d = 0; d < std::size(draws); ++d) {
      SCOPED_TRACE(testing::Message() << c.name << ", draw " << d);
      SpritePtr(1)->HotX = static_cast<int16_t>(c.hot_x);
      SpritePtr(1)->HotY = static_cast<int16_t>(c.hot_y);
      ResetClip(out());
      fill(0x55);
      set_clip(c.clip);
      const auto expected = with_image(pixels(), kImage, c.x - c.hot_x, c.y - c.hot_y, c.clip);
      draws[d](static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
      EXPECT_EQ(first_difference(expected), "");
    }
  }
}

TEST_P(SpriteDrawTest, FastPutSpriteIgnoresHotSpotAndClipRectangle) {
  capture(1, kImage, kBankX, kBankY);
  SpritePtr(1)->HotX = 3;
  SpritePtr(1)->HotY = 2;
  fill(0x55);
  set_clip(kClip);
  const std::pair<int, int> spots[] = {{10, 10}, {kBankX, kBankY}, {634, 475}};
  for (const auto& [x, y] : spots) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    const auto expected = with_image(pixels(), kImage, x, y, kWhole);
    FastPutSprite(1, static_cast<int16_t>(x), static_cast<int16_t>(y));
    EXPECT_EQ(first_difference(expected), "");
  }
}

TEST_P(SpriteDrawTest, ClippedDrawingStopsBelowTheClipRectangle) {
  // Out of row order on purpose: once the first segment lies below the clip rectangle, the
  // later one, though visible, is not drawn.
  PushSprite(1, make_sprite(4, 10, {{0, 9, "xx"}, {0, 0, "yy"}}));
  fill(0x55);
  set_clip({0, 0, 639, 15});
  const auto before = pixels();
  PutSprite(1, 10, 10);
  EXPECT_EQ(first_difference(before), "");
  // Wholly inside, the fast path draws every segment.
  ResetClip(out());
  auto expected = before;
  at(expected, 10, 19) = at(expected, 11, 19) = 'x';
  at(expected, 10, 10) = at(expected, 11, 10) = 'y';
  PutSprite(1, 10, 10);
  EXPECT_EQ(first_difference(expected), "");
}

TEST_P(SpriteDrawTest, RecordsAreNeverReadPastTheirEnd) {
  fill(0x55);
  const auto before = pixels();
  auto expected = before;
  at(expected, 10, 10) = at(expected, 11, 10) = 'a';
  const struct {
    const char* name;
    Spr* sprite;
  } cases[] = {
      // Claims three segments but holds one.
      {"too few segments", make_sprite(4, 2, {{0, 0, "aa"}}, 3)},
      // The second segment's pixels would run past Size.
      {"short pixels", make_sprite(4, 2, {{0, 0, "aa"}, {0, 1, "bbbb"}}, {}, 15 + 8 + 6 + 3)},
      // The second segment's header would run past Size.
      {"short header", make_sprite(4, 2, {{0, 0, "aa"}, {0, 1, "bbbb"}}, {}, 15 + 8 + 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PushSprite(1, c.sprite);
    for (int form = 0; form < 2; ++form) {
      set_row(0, 10, std::vector<uint8_t>(640, 0x55));
      set_row(0, 11, std::vector<uint8_t>(640, 0x55));
      form == 0 ? PutSprite(1, 10, 10) : FastPutSprite(1, 10, 10);
      EXPECT_EQ(first_difference(expected), "");
    }
  }
  // A segment outside the sprite's rectangle, on the fast path, is still cut to the screen.
  PushSprite(1, make_sprite(4, 2, {{-3, 0, "pqrst"}, {2, 1, "uvwxyz"}}));
  set_row(0, 10, std::vector<uint8_t>(640, 0x55));
  set_row(0, 11, std::vector<uint8_t>(640, 0x55));
  expected = before;
  const auto put = [&](int x, int y, const std::string& text) {
    for (size_t k = 0; k < text.size(); ++k) at(expected, x + int(k), y) = uint8_t(text[k]);
  };
  put(0, 10, "rst");     // "pqrst" from column -2
  put(3, 11, "uvwxyz");  // columns 3 to 8, past the rectangle's right edge
  put(631, 10, "pqrst");
  put(636, 11, "uvwx");  // cut at the screen's right edge
  PutSprite(1, 1, 10);
  PutSprite(1, 634, 10);
  EXPECT_EQ(first_difference(expected), "");
}

TEST_P(SpriteDrawTest, SilhouetteFillsTheShapeWithOneColour) {
  capture(1, kImage, kBankX, kBankY);
  const struct {
    Rect clip;
    int x, y;
  } cases[] = {{kClip, 150, 120}, {kClip, 97, 148}, {kWhole, kBankX, kBankY}};
  for (const auto& [clip, x, y] : cases) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    ResetClip(out());
    fill(0x55);
    set_clip(clip);
    // Only the low 8 bits of the parameter are the colour.
    const auto expected = with_image(pixels(), kImage, x, y, clip, nullptr, 0x34);
    PutSprite(1, static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 0x1234);
    EXPECT_EQ(first_difference(expected), "");
  }
}

TEST_P(SpriteDrawTest, UnknownEffectsDrawNothing) {
  capture(1, kImage, 10, 10);
  fill(0x55);
  const auto before = pixels();
  const std::pair<int, int> effects[] = {{0, 5}, {4, 1}, {-1, 0}, {7, -3}};
  for (const auto& [fx1, fx2] : effects) {
    SCOPED_TRACE(testing::Message() << fx1 << "," << fx2);
    PutSprite(1, 100, 100, static_cast<int16_t>(fx1), static_cast<int16_t>(fx2));
    EXPECT_EQ(first_difference(before), "");
  }
}

TEST_P(SpriteDrawTest, SlantMovesRowsAroundTheHotSpotRow) {
  capture(1, kImage, kBankX, kBankY);
  // AY / 2 = 2. Each step truncates toward zero: 3 * 3 / 2 = 4, -3 * 3 / 2 = -4.
  const struct {
    int16_t amount;
    int16_t hot_y;
    int shift[kH];
  } cases[] = {
      {8, 0, {0, 2, 4, 6, 8}},      {-8, 0, {0, -2, -4, -6, -8}}, {7, 0, {0, 1, 3, 4, 6}},
      {-7, 0, {0, -1, -3, -4, -6}}, {8, 2, {-4, -2, 0, 2, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << ", hot spot row " << c.hot_y);
    SpritePtr(1)->HotY = c.hot_y;
    fill(0x55);
    set_clip(kClip);
    // Near the left edge, so that rows slanted left are cut.
    const int x = 103, y = 120;
    const auto expected =
        with_image(pixels(), kImage, x, y - c.hot_y, kClip, [&c](int row) { return c.shift[row]; });
    PutSprite(1, x, y, 2, c.amount);
    EXPECT_EQ(first_difference(expected), "");
  }
}

TEST_P(SpriteDrawTest, SlantOfASpriteOneRowHighKeepsItInPlace) {
  const Image row = {"ab.c"};
  capture(1, row, 10, 10);
  fill(0x55);
  const auto expected = with_image(pixels(), row, 50, 60, kWhole);
  PutSprite(1, 50, 60, 2, 10);
  EXPECT_EQ(first_difference(expected), "");
}

TEST_P(SpriteDrawTest, GetBlockAndPutBlockRoundTrip) {
  fill_pattern();
  const auto original = pixels();
  Spr* block = ReserveBlock(15, 19);
  ASSERT_NE(block, nullptr);
  // Across the end of bank 0 on the banked screen.
  GetBlock(block, 250, 102);
  const uint8_t* stored = reinterpret_cast<uint8_t*>(block) + 13;
  for (int r = 0; r < 19; ++r) {
    for (int c = 0; c < 15; ++c) ASSERT_EQ(stored[r * 15 + c], pattern(250 + c, 102 + r));
  }
  fill(0);
  auto expected = pixels();
  PutBlock(block, 250, 102);
  for (int r = 0; r < 19; ++r) {
    for (int c = 0; c < 15; ++c) at(expected, 250 + c, 102 + r) = pattern(250 + c, 102 + r);
  }
  EXPECT_EQ(first_difference(expected), "");
  // Saved and put back, a block restores the area under a sprite drawn over it.
  fill_pattern();
  capture(1, kImage, 0, 0);
  fill_pattern();
  GetBlock(block, 251, 100);
  PutSprite(1, 251, 100);
  PutBlock(block, 251, 100);
  EXPECT_EQ(first_difference(original), "");
  std::free(block);
}

TEST_P(SpriteDrawTest, PutBlockWritesOnlyInsideTheClipRectangle) {
  Spr* block = ReserveBlock(15, 19);
  ASSERT_NE(block, nullptr);
  uint8_t* stored = reinterpret_cast<uint8_t*>(block) + 13;
  for (int k = 0; k < 15 * 19; ++k) stored[k] = static_cast<uint8_t>(k | 1);
  const struct {
    Rect clip;
    int x, y;
  } cases[] = {
      {kWhole, 100, 100}, {kWhole, -5, 50},         {kWhole, 630, 470}, {kWhole, -14, -18},
      {kWhole, -15, 50},  {kWhole, 50, -19},        {kWhole, 640, 480}, {kWhole, 640, 10},
      {kWhole, 10, 480},  {kWhole, -32000, -32000}, {kClip, 90, 95},    {kClip, 195, 140},
      {kClip, 85, 120},   {kClip, 201, 120},        {kClip, 150, 81},   {kClip, 150, 151},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    ResetClip(out());
    fill(0x55);
    set_clip(c.clip);
    auto expected = pixels();
    for (int r = 0; r < 19; ++r) {
      for (int col = 0; col < 15; ++col) {
        if (c.clip.contains(c.x + col, c.y + r))
          at(expected, c.x + col, c.y + r) = stored[r * 15 + col];
      }
    }
    PutBlock(block, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
    EXPECT_EQ(first_difference(expected), "");
  }
  std::free(block);
}

TEST_P(SpriteDrawTest, BlocksThatCannotHoldTheirPixelsAreLeftAlone) {
  fill(0x55);
  const auto before = pixels();
  Spr* block = ReserveBlock(15, 19);
  ASSERT_NE(block, nullptr);
  block->Size = 13 + 15 * 19 - 1;  // one byte short, as a damaged file could give
  std::memset(reinterpret_cast<uint8_t*>(block) + 13, 0xAA, 15 * 19 - 1);
  GetBlock(block, 10, 10);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(block)[13], 0xAA);
  PutBlock(block, 10, 10);
  GetBlock(nullptr, 10, 10);
  PutBlock(nullptr, 10, 10);
  EXPECT_EQ(first_difference(before), "");
  std::free(block);
}

class SpriteDrawVesaTest : public SpriteDrawBase {
 protected:
  void SetUp() override {
    SpriteDrawBase::SetUp();
    enter_vesa640();
    ASSERT_EQ(SetMaxSpriteBank(3), 1);
  }
};

// The menu's cursor: a 15x19 picture with colour 0 around it.
Image cursor_image() {
  Image img;
  for (int r = 0; r < 19; ++r) {
    std::string row(15, '.');
    for (int c = 0; c <= r * 14 / 18; ++c) row[c] = static_cast<char>('A' + (r + c) % 20);
    img.push_back(row);
  }
  return img;
}

TEST_F(SpriteDrawVesaTest, CursorIsCutAtTheScreenEdges) {
  const Image cursor = cursor_image();
  draw(cursor, 19, 10);
  GetSprite(1, 19, 10, 33, 28, 0);
  const Spr* s = SpritePtr(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(+s->AX, 15);
  EXPECT_EQ(+s->AY, 19);
  EXPECT_EQ(+s->HotX, 0);
  EXPECT_EQ(+s->HotY, 0);
  EXPECT_EQ(+s->Itera, 19);
  const std::pair<int, int> spots[] = {{640, 100}, {100, 480}, {626, 100}, {639, 100}, {300, 470}};
  for (const auto& [x, y] : spots) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    fill(0x55);
    const auto expected = with_image(pixels(), cursor, x, y, kWhole);
    PutSprite(1, static_cast<int16_t>(x), static_cast<int16_t>(y));
    EXPECT_EQ(first_difference(expected), "");
  }
}

TEST_F(SpriteDrawVesaTest, BlocksReadOnThroughDisplayMemory) {
  fill_pattern();
  Spr* block = ReserveBlock(15, 19);
  ASSERT_NE(block, nullptr);
  const uint8_t* stored = reinterpret_cast<uint8_t*>(block) + 13;
  // Past the right edge a row goes on with the first pixels of the next one.
  GetBlock(block, 630, 10);
  for (int c = 0; c < 15; ++c) {
    const int offset = 10 * 640 + 630 + c;
    EXPECT_EQ(stored[c], pattern(offset % 640, offset / 640));
  }
  // Below the last row the block reads memory past the visible page, and putting it back
  // there writes nothing.
  const auto before = pixels();
  GetBlock(block, 640, 480);
  PutBlock(block, 640, 480);
  EXPECT_EQ(first_difference(before), "");
  std::free(block);
}

TEST_F(SpriteDrawVesaTest, ShapeCopiesNeedARowTable) {
  capture(1, kImage, 10, 10);
  fill_pattern();
  const auto before = pixels();
  Screen other;
  ASSERT_EQ(NewScreen(other, 64, 64), 1);
  PutSprite(1, 20, 20, other);
  PutSprite(1, 20, 20, 3, 0);
  PutSprite(1, 20, 20, 3, 2);
  EXPECT_EQ(first_difference(before), "");
  ClearScreen(other);
}

class SpriteDrawMemoryTest : public SpriteDrawBase {
 protected:
  void SetUp() override {
    SpriteDrawBase::SetUp();
    ASSERT_EQ(SetMaxSpriteBank(3), 1);
  }
};

TEST_F(SpriteDrawMemoryTest, GetBlockOffTheScreenReadsZero) {
  Screen& s = memory_screen(40, 30);
  fill_pattern();
  // Across the left and bottom edges, the top and right ones, and wholly off each side.
  const std::pair<int16_t, int16_t> corners[] = {{-2, 28}, {37, -2},  {-100, 5},
                                                 {100, 5}, {10, -50}, {10, 60}};
  for (const auto& [bx, by] : corners) {
    SCOPED_TRACE(testing::Message() << bx << "," << by);
    Spr* block = ReserveBlock(5, 4);
    ASSERT_NE(block, nullptr);
    GetBlock(block, bx, by);
    const uint8_t* stored = reinterpret_cast<uint8_t*>(block) + 13;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 5; ++c) {
        const int x = bx + c, y = by + r;
        const bool on_screen = x >= 0 && x < s.AX && y >= 0 && y < s.AY;
        EXPECT_EQ(stored[r * 5 + c], on_screen ? pattern(x, y) : 0) << x << "," << y;
      }
    }
    std::free(block);
  }
}

TEST_F(SpriteDrawMemoryTest, ShapeCopyTakesThePixelsOfAnotherScreen) {
  Screen& source = memory_screen(640, 480);
  fill_pattern();
  const auto source_pixels = pixels();
  Screen& target = memory_screen(640, 480);
  capture(1, kImage, 0, 0);
  fill(0x55);
  set_clip(kClip);
  const std::pair<int, int> spots[] = {{150, 120}, {97, 148}};
  for (const auto& [x, y] : spots) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    auto expected = pixels();
    for (int r = 0; r < kH; ++r) {
      for (int c = 0; c < kW; ++c) {
        if (kImage[r][c] != '.' && kClip.contains(x + c, y + r)) {
          at(expected, x + c, y + r) = source_pixels[size_t(y + r) * 640 + x + c];
        }
      }
    }
    PutSprite(1, static_cast<int16_t>(x), static_cast<int16_t>(y), source);
    EXPECT_EQ(first_difference(expected), "");
  }
  // A source smaller than the output screen is never read past its own rows.
  Screen small;
  ASSERT_EQ(NewScreen(small, 8, 8), 1);
  for (int y = 0; y < 8; ++y) std::memset(small.Lines[y], 'z', 8);
  ResetClip(target);
  fill(0x55);
  auto expected = pixels();
  at(expected, 6, 6) = at(expected, 7, 6) = 'z';  // row 0 of the picture: "ab" in, "cd" out
  PutSprite(1, 6, 6, small);
  EXPECT_EQ(first_difference(expected), "");
  ClearScreen(small);
}

TEST_F(SpriteDrawMemoryTest, DisplacementTakesPixelsFromDownAndRight) {
  memory_screen(640, 480);
  capture(1, kImage, 0, 0);
  for (int d : {-1, 0, 2, 5}) {
    SCOPED_TRACE(d);
    fill_pattern();
    ResetClip(out());
    set_clip(kClip);
    const auto before = pixels();
    auto expected = before;
    // Close to the right edge: columns past ClipX1 - d keep their pixels.
    const int x = 194, y = 120;
    if (d >= 0) {
      const Rect moved{kClip.x, kClip.y, kClip.x1 - d, kClip.y1 - d};
      for (int r = 0; r < kH; ++r) {
        for (int c = 0; c < kW; ++c) {
          if (kImage[r][c] != '.' && moved.contains(x + c, y + r)) {
            at(expected, x + c, y + r) = pattern(x + c + d, y + r + d);
          }
        }
      }
    }
    PutSprite(1, x, y, 3, static_cast<int16_t>(d));
    EXPECT_EQ(first_difference(expected), "");
  }
}

}  // namespace
