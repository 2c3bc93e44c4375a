// SPDX-License-Identifier: Zlib
// The flood fill and the polygon fill, on small screens drawn as text: '.' is colour 0, '#'
// colour 15, a digit its own colour.
#include "kivlib/fill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "support/allocation_hooks.h"
#include "support/machine_fixture.h"
#include "support/screen_pixels.h"

namespace {

using namespace kivlib;
using Art = std::vector<std::string>;

uint8_t ColourOf(char c) {
  if (c == '.') return 0;
  if (c == '#') return 15;
  return static_cast<uint8_t>(c - '0');
}

char CharOf(uint8_t v) {
  if (v == 0) return '.';
  if (v == 15) return '#';
  return v <= 9 ? static_cast<char>('0' + v) : '?';
}

void Draw(Screen& s, const Art& art) {
  for (size_t y = 0; y < art.size(); ++y) {
    for (size_t x = 0; x < art[y].size(); ++x) s.Lines[y][x] = ColourOf(art[y][x]);
  }
}

std::string Join(const Art& art) {
  std::string text;
  for (const std::string& row : art) text += row + "\n";
  return text;
}

std::string Picture(const Screen& s) {
  Art art(s.AY, std::string(s.AX, '.'));
  for (uint16_t y = 0; y < s.AY; ++y) {
    for (uint16_t x = 0; x < s.AX; ++x) art[y][x] = CharOf(s.Lines[y][x]);
  }
  return Join(art);
}

// What a 4-connected fill from (X, Y) within the clip rectangle must leave, worked out by a
// breadth-first walk over a copy: every pixel of the seed's area becomes write(Col).
std::vector<uint8_t> Reference(const Screen& s, int16_t X, int16_t Y, uint8_t C,
                               const std::function<uint8_t(uint8_t)>& write) {
  std::vector<uint8_t> pixels = kivtest::rows_of(s);
  auto inside = [&s](int x, int y) {
    return s.ClipX <= x && x <= s.ClipX1 && s.ClipY <= y && y <= s.ClipY1;
  };
  if (!inside(X, Y)) return pixels;
  const uint8_t Col = pixels[static_cast<size_t>(Y * s.AX + X)];
  if (Col == C) return pixels;
  std::vector<bool> seen(pixels.size());
  std::deque<std::pair<int, int>> todo{{X, Y}};
  seen[static_cast<size_t>(Y * s.AX + X)] = true;
  while (!todo.empty()) {
    const auto [x, y] = todo.front();
    todo.pop_front();
    pixels[static_cast<size_t>(y * s.AX + x)] = write(Col);
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx;
      const int ny = y + dy;
      const auto at = static_cast<size_t>(ny * s.AX + nx);
      if (!inside(nx, ny) || seen[at] || s.Lines[ny][nx] != Col) continue;
      seen[at] = true;
      todo.push_back({nx, ny});
    }
  }
  return pixels;
}

// A screen of colours 0 and 1 at random, about 40% ones: mazes with many small areas.
void Scatter(Screen& s, uint32_t& state) {
  for (uint16_t y = 0; y < s.AY; ++y) {
    for (uint16_t x = 0; x < s.AX; ++x) {
      state = state * 1103515245u + 12345u;
      s.Lines[y][x] = ((state >> 16) % 10) < 4 ? 1 : 0;
    }
  }
}

// One drawn row segment as the row filler received it.
struct Span {
  int16_t y, x, x1;
  bool operator==(const Span&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Span& s) {
  return out << "(" << s.y << ": " << s.x << ".." << s.x1 << ")";
}

std::vector<Span>* g_spans = nullptr;

// A row filler that notes where each span lands on the output screen, then stores it.
void RecordSpan(uint8_t* Buffer, uint8_t Value, int32_t Count) {
  const Screen& s = *GetOut();
  for (uint16_t y = 0; y < s.AY; ++y) {
    if (std::less_equal<>()(s.Lines[y], Buffer) && std::less<>()(Buffer, s.Lines[y] + s.AX)) {
      const auto x = static_cast<int16_t>(Buffer - s.Lines[y]);
      g_spans->push_back({static_cast<int16_t>(y), x, static_cast<int16_t>(x + Count - 1)});
    }
  }
  _fmemPUT(Buffer, Value, Count);
}

class FillTest : public kivtest::MachineTest {
 protected:
  // Draws through RecordSpan until the end of the test.
  void record_spans() {
    g_spans = &spans;
    PaintMode = RecordSpan;
  }
  void TearDown() override {
    g_spans = nullptr;
    kivtest::alloc::nothrow_left = -1;
    MachineTest::TearDown();
  }
  std::vector<Span> spans;
};

// ---- Paint ----

TEST_F(FillTest, PaintFillsAWholeEmptyScreenFromAnySeed) {
  const std::string all5 = Join(Art(8, std::string(10, '5')));
  for (const auto& [x, y] : {std::pair{4, 3}, {0, 3}, {9, 3}, {0, 0}, {9, 7}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    Screen& s = memory_screen(10, 8);
    Paint(static_cast<int16_t>(x), static_cast<int16_t>(y), 5);
    EXPECT_EQ(Picture(s), all5);
  }
}

TEST_F(FillTest, PaintDrawsEachRunOnceFirstDownwardsThenUpwards) {
  memory_screen(10, 8);
  record_spans();
  kivtest::alloc::granted = 0;
  Paint(4, 3, 5);
  // The seed's row pushes the rows above and below; the row below is on top, so the fill runs
  // down to the bottom before it pops the row above and climbs. Filled rows push nothing.
  const std::vector<Span> expected = {{3, 0, 9}, {4, 0, 9}, {5, 0, 9}, {6, 0, 9},
                                      {7, 0, 9}, {2, 0, 9}, {1, 0, 9}, {0, 0, 9}};
  EXPECT_EQ(spans, expected);
  // One seed per neighbouring run, not per pixel: two from row 3, one each from rows 4, 5, 6,
  // 2 and 1; each push takes a seed record and a stack node.
  EXPECT_EQ(kivtest::alloc::granted, 2 * 7);
}

TEST_F(FillTest, PaintStaysInsideTheClipRectangle) {
  const Art clipped = {
      "..........", "..........", "..555555..", "..555555..",
      "..555555..", "..555555..", "..........", "..........",
  };
  struct Case {
    int16_t x, y;
    std::string expected;
  };
  const Case cases[] = {
      {4, 3, Join(clipped)},
      {2, 2, Join(clipped)},
      {7, 5, Join(clipped)},
      {1, 3, Join(Art(8, std::string(10, '.')))},  // seeds outside draw nothing
      {4, 6, Join(Art(8, std::string(10, '.')))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Screen& s = memory_screen(10, 8);
    SetClip(s, 2, 2, 7, 5);
    Paint(c.x, c.y, 5);
    EXPECT_EQ(Picture(s), c.expected);
  }
}

TEST_F(FillTest, PaintHoldsAtABorderThatTouchesItselfOnlyDiagonally) {
  const Art diamond = {
      "....#.....", "...#.#....", "..#...#...", ".#.....#..",
      "..#...#...", "...#.#....", "....#.....", "..........",
  };
  struct Case {
    int16_t x, y;
    uint8_t c;
    Art expected;
  };
  const Case cases[] = {
      {4,
       3,
       5,
       {"....#.....", "...#5#....", "..#555#...", ".#55555#..", "..#555#...", "...#5#....",
        "....#.....", ".........."}},
      {0,
       0,
       5,
       {"5555#55555", "555#.#5555", "55#...#555", "5#.....#55", "55#...#555", "555#.#5555",
        "5555#55555", "5555555555"}},
      // The border's own colour fills just as well and ends.
      {4,
       3,
       15,
       {"....#.....", "...###....", "..#####...", ".#######..", "..#####...", "...###....",
        "....#.....", ".........."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " in " << int{c.c});
    Screen& s = memory_screen(10, 8);
    Draw(s, diamond);
    Paint(c.x, c.y, c.c);
    EXPECT_EQ(Picture(s), Join(c.expected));
  }
}

TEST_F(FillTest, PaintClimbsBackIntoPocketsAboveTheSeedRow) {
  const Art cup = {
      "..........", ".###..###.", ".#.#..#.#.", ".#.####.#.",
      ".#......#.", ".########.", "..........", "..........",
  };
  const Art filled = {
      "..........", ".###..###.", ".#5#..#5#.", ".#5####5#.",
      ".#555555#.", ".########.", "..........", "..........",
  };
  for (const auto& [x, y] : {std::pair{2, 2}, {7, 2}, {5, 4}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    Screen& s = memory_screen(10, 8);
    Draw(s, cup);
    Paint(static_cast<int16_t>(x), static_cast<int16_t>(y), 5);
    EXPECT_EQ(Picture(s), Join(filled));
  }
}

TEST_F(FillTest, PaintInTheSeedsColourChangesNothing) {
  Screen& s = memory_screen(10, 8);
  Draw(s, {"..........", ".3333.....", ".3333....."});
  const std::string before = Picture(s);
  Paint(2, 1, 3);
  Paint(0, 0, 0);
  EXPECT_EQ(Picture(s), before);
}

TEST_F(FillTest, PaintMatchesA4ConnectedWalkOnRandomMazes) {
  uint32_t state = 2024;
  auto next = [&state](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int16_t>((state >> 16) % static_cast<uint32_t>(n));
  };
  struct Mode {
    GfxMode mode;
    std::function<uint8_t(uint8_t, uint8_t)> write;
  };
  const Mode modes[] = {
      {G_PUT, [](uint8_t, uint8_t c) { return c; }},
      {G_XOR, [](uint8_t col, uint8_t c) { return static_cast<uint8_t>(col ^ c); }},
      {G_OR, [](uint8_t col, uint8_t c) { return static_cast<uint8_t>(col | c); }},
  };
  for (const Mode& mode : modes) {
    for (int trial = 0; trial < 60; ++trial) {
      SCOPED_TRACE(testing::Message() << "mode " << mode.mode << " trial " << trial);
      Screen& s = memory_screen(23, 17);
      Scatter(s, state);
      if (trial % 2 == 1) {
        const int16_t x = next(12);
        const int16_t y = next(9);
        SetClip(s, x, y, static_cast<int16_t>(x + next(12)), static_cast<int16_t>(y + next(9)));
      }
      const int16_t x = next(23);
      const int16_t y = next(17);
      const auto c = static_cast<uint8_t>(2 + next(4));  // never maps 0 or 1 onto itself
      const std::vector<uint8_t> expected =
          Reference(s, x, y, c, [&](uint8_t col) { return mode.write(col, c); });
      SetWriteMode(mode.mode);
      Paint(x, y, c);
      ASSERT_EQ(kivtest::rows_of(s), expected);
    }
  }
}

TEST_F(FillTest, PaintEndsWhenTheWriteModeKeepsTheSeedsColour) {
  struct Case {
    GfxMode mode;
    uint8_t c;
  };
  // The area is colour 3: each of these writes 3 back, so no run could ever be filled.
  const Case cases[] = {{G_OR, 0}, {G_OR, 1}, {G_AND, 255}, {G_AND, 3}, {G_XOR, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " colour " << int{c.c});
    Screen& s = memory_screen(10, 8);
    Draw(s, {"3333333333", "3333##3333", "333#33#333", "3333333333"});
    const std::string before = Picture(s);
    SetWriteMode(c.mode);
    Paint(4, 2, c.c);
    EXPECT_EQ(Picture(s), before);
  }
}

TEST_F(FillTest, PaintWithoutMemoryStopsAndKeepsWhatItDrew) {
  uint32_t state = 77;
  Screen& s = memory_screen(23, 17);
  Scatter(s, state);
  s.Lines[8][11] = 0;
  const std::vector<uint8_t> before = kivtest::rows_of(s);
  const std::vector<uint8_t> full = Reference(s, 11, 8, 5, [](uint8_t) { return uint8_t{5}; });
  bool some_partial = false;
  for (int granted = 0; granted < 200; ++granted) {
    SCOPED_TRACE(granted);
    for (uint16_t y = 0; y < s.AY; ++y) std::copy_n(&before[y * s.AX], s.AX, s.Lines[y]);
    kivtest::alloc::nothrow_left = granted;
    kivtest::alloc::refused = 0;
    Paint(11, 8, 5);
    kivtest::alloc::nothrow_left = -1;
    EXPECT_LE(kivtest::alloc::refused, 1);  // the first refusal ends the fill
    const std::vector<uint8_t> after = kivtest::rows_of(s);
    for (size_t i = 0; i < after.size(); ++i) {
      ASSERT_TRUE(after[i] == before[i] || after[i] == full[i]) << "pixel " << i;
    }
    some_partial = some_partial || (after != before && after != full);
  }
  EXPECT_TRUE(some_partial);
  for (uint16_t y = 0; y < s.AY; ++y) std::copy_n(&before[y * s.AX], s.AX, s.Lines[y]);
  Paint(11, 8, 5);
  EXPECT_EQ(kivtest::rows_of(s), full);
}

// ---- AreaFill ----

TEST_F(FillTest, AreaFillOfARectangleFillsAllButTheBottomRowThenOutlines) {
  Screen& s = memory_screen(11, 9);
  record_spans();
  const AreaPoints box[] = {{2, 2}, {8, 2}, {8, 6}, {2, 6}};
  AreaFill(box, 4, 1, 2);
  const std::vector<Span> expected = {
      {2, 2, 8}, {3, 2, 8}, {4, 2, 8}, {5, 2, 8},  // the fill: rows 2 to 5, both sides included
      {2, 2, 8}, {6, 2, 8},                        // the outline's top and bottom edges
  };
  EXPECT_EQ(spans, expected);
  EXPECT_EQ(Picture(s),
            Join({"...........", "...........", "..2222222..", "..2111112..", "..2111112..",
                  "..2111112..", "..2222222..", "...........", "..........."}));
}

TEST_F(FillTest, AreaFillOfATriangleSteppsItsCrossingsInFloat) {
  Screen& s = memory_screen(11, 10);
  record_spans();
  const AreaPoints triangle[] = {{5, 1}, {9, 8}, {1, 8}};
  AreaFill(triangle, 3, 1, 2);
  // The right edge steps 4/7 a row from column 5, the left edge -4/7; crossings truncate.
  const std::vector<Span> expected = {
      {1, 5, 5}, {2, 4, 5}, {3, 3, 6}, {4, 3, 6},
      {5, 2, 7}, {6, 2, 7}, {7, 1, 8}, {8, 1, 9},  // the outline's bottom edge
  };
  EXPECT_EQ(spans, expected);
  // The slanted outline edges are the lines' own pixels; the fill shows where it passes them.
  EXPECT_EQ(Picture(s),
            Join({"...........", ".....2.....", "....212....", "...1212....", "...21112...",
                  "..121112...", "..2111112..", ".12111112..", ".222222222.", "..........."}));
}

TEST_F(FillTest, AreaFillCountsALocalMinimumTwiceAndALocalMaximumNever) {
  memory_screen(11, 9);
  record_spans();
  // A box with a V cut into its top: (1, 1) and (9, 1) start two edges each, the bottom of the
  // V at (5, 5) ends two.
  const AreaPoints notch[] = {{1, 1}, {5, 5}, {9, 1}, {9, 7}, {1, 7}};
  AreaFill(notch, 5, 1, 1);
  const std::vector<Span> expected = {
      {1, 1, 1}, {1, 9, 9}, {2, 1, 2}, {2, 8, 9}, {3, 1, 3}, {3, 7, 9},
      {4, 1, 4}, {4, 6, 9}, {5, 1, 9}, {6, 1, 9},  // below the V only the two sides cross
      {7, 1, 9},                                   // the outline's bottom edge
  };
  EXPECT_EQ(spans, expected);
}

TEST_F(FillTest, AreaFillClipsRowsWithoutShiftingTheCrossings) {
  const AreaPoints triangle[] = {{5, 1}, {9, 8}, {1, 8}};
  struct Case {
    int16_t y, y1;
    std::vector<Span> expected;
  };
  const Case cases[] = {
      {4, 9, {{4, 3, 6}, {5, 2, 7}, {6, 2, 7}, {7, 1, 8}, {8, 1, 9}}},
      {0, 3, {{1, 5, 5}, {2, 4, 5}, {3, 3, 6}}},
      {9, 9, {}},  // wholly above the clip rectangle: no row is filled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << ".." << c.y1);
    Screen& s = memory_screen(11, 10);
    SetClip(s, 0, c.y, 10, c.y1);
    spans.clear();
    record_spans();
    AreaFill(triangle, 3, 1, 2);
    EXPECT_EQ(spans, c.expected);
  }
}

TEST_F(FillTest, AreaFillOutlineColourAndTooFewVertices) {
  const AreaPoints box[] = {{2, 2}, {8, 2}, {8, 6}, {2, 6}};
  struct Case {
    int16_t cb;
    uint8_t outline;
  };
  const Case cases[] = {{-1, 4}, {0, 0}, {7, 7}, {-2, 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cb);
    Screen& s = memory_screen(11, 9);
    Box(0, 0, 10, 8, 9);
    AreaFill(box, 4, 4, c.cb);
    EXPECT_EQ(s.Lines[6][2], c.outline);  // a corner of the bottom row: outline only
    EXPECT_EQ(s.Lines[4][8], c.outline);
    EXPECT_EQ(s.Lines[4][5], 4);
  }
  for (uint16_t n : {0, 1, 2}) {
    SCOPED_TRACE(n);
    Screen& s = memory_screen(11, 9);
    AreaFill(box, n, 4, 7);
    EXPECT_EQ(Picture(s), Join(Art(9, std::string(11, '.'))));
  }
}

TEST_F(FillTest, AreaFillWithoutMemoryDrawsOnlyTheOutline) {
  const AreaPoints triangle[] = {{5, 1}, {9, 8}, {1, 8}};
  Screen& s = memory_screen(11, 10);
  for (int i = 0; i < 3; ++i)
    Line(triangle[i].X, triangle[i].Y, triangle[(i + 1) % 3].X, triangle[(i + 1) % 3].Y, 2);
  const std::string outline = Picture(s);
  Box(0, 0, 10, 9, 0);
  AreaFill(triangle, 3, 1, 2);
  const std::string full = Picture(s);
  ASSERT_NE(outline, full);
  bool some_refused = false;
  for (int granted = 0; granted < 60; ++granted) {
    SCOPED_TRACE(granted);
    Box(0, 0, 10, 9, 0);
    kivtest::alloc::nothrow_left = granted;
    kivtest::alloc::refused = 0;
    AreaFill(triangle, 3, 1, 2);
    const bool refused = kivtest::alloc::refused > 0;
    kivtest::alloc::nothrow_left = -1;
    EXPECT_LE(kivtest::alloc::refused, 1);  // the first refusal ends the fill
    EXPECT_EQ(Picture(s), refused ? outline : full);
    some_refused = some_refused || refused;
  }
  EXPECT_TRUE(some_refused);
}

// ---- The banked display ----

// Regions across several banks: boxes, rings and lines that leave narrow passages.
void DrawScene() {
  Box(0, 0, 639, 479, 0);
  Rectangle(10, 10, 629, 469, 1);
  for (int16_t i = 0; i < 12; ++i) {
    Line(static_cast<int16_t>(20 + 50 * i), 10, static_cast<int16_t>(45 + 50 * i), 469, 2);
  }
  Circle(320, 240, 150, 3);
  Circle(320, 240, 60, 3);
  Box(100, 95, 540, 110, 4);  // lies across the border of banks 0 and 1
}

TEST_F(FillTest, FillsOnTheBankedDisplayMatchAMemoryScreen) {
  const AreaPoints star[] = {{320, 20},  {360, 180}, {620, 200}, {380, 260}, {500, 470},
                             {320, 330}, {140, 470}, {260, 260}, {20, 200},  {280, 180}};
  auto draw = [&] {
    DrawScene();
    Paint(320, 240, 7);
    Paint(15, 300, 8);
    Paint(330, 100, 9);
    SetWriteMode(G_XOR);
    Paint(320, 400, 5);
    SetWriteMode(G_PUT);
    AreaFill(star, 10, 6, 11);
  };
  Screen& memory = memory_screen(640, 480);
  draw();
  enter_vesa640();
  draw();
  std::vector<uint8_t> banked(640 * 480);
  for (uint32_t off = 0; off < banked.size(); ++off) banked[off] = vram(off);
  EXPECT_EQ(banked, kivtest::rows_of(memory));
}

// Paint's order of work, with every pixel read by GetByte: from a seed the run grows left, then
// right; the stretches of the rows above and below within the run are found left to right,
// the row above first at a tie, each pushed by its first column; then the run is drawn. The
// seed's own run comes first and ends the fill if the seed still reads its old colour. However
// Paint searches, it must read so that the banks are switched just as here.
void PaintPixelByPixel(int16_t X, int16_t Y, uint8_t C) {
  const Screen& s = *GetOut();
  auto inside = [&s](int x, int y) {
    return s.ClipX <= x && x <= s.ClipX1 && s.ClipY <= y && y <= s.ClipY1;
  };
  if (!inside(X, Y)) return;
  const uint8_t Col = GetByte(X, Y);
  if (Col == C) return;
  auto pixel = [](int x, int y) {
    return GetByte(static_cast<int16_t>(x), static_cast<int16_t>(y));
  };
  auto same = [&](int x, int end, int y) {
    while (x < end && pixel(x, y) != Col) ++x;
    return x;
  };
  auto other = [&](int x, int end, int y) {
    while (x < end && pixel(x, y) == Col) ++x;
    return x;
  };
  std::vector<std::pair<int, int>> seeds{{X, Y}};
  for (bool first = true; !seeds.empty(); first = false) {
    auto [x, y] = seeds.back();
    seeds.pop_back();
    if (!inside(x, y)) continue;
    while (x > s.ClipX && pixel(x - 1, y) == Col) --x;
    const int xl = x;
    const int xr = other(x, s.ClipX1 + 1, y);
    struct Neighbour {
      int y, next;
    } rows[2] = {{y - 1, xr}, {y + 1, xr}};
    for (Neighbour& n : rows) {
      if (inside(xl, n.y)) n.next = same(xl, xr, n.y);
    }
    while (rows[0].next < xr || rows[1].next < xr) {
      Neighbour& n = rows[0].next <= rows[1].next ? rows[0] : rows[1];
      seeds.push_back({n.next, n.y});
      n.next = same(other(n.next, xr, n.y), xr, n.y);
    }
    if (xr > xl)
      HLine(static_cast<int16_t>(xl), static_cast<int16_t>(y), static_cast<int16_t>(xr - 1), C);
    if (first && GetByte(X, Y) == Col) return;
  }
}

// One call of the banked row filler.
struct BankedSpan {
  int32_t off, count;
  bool operator==(const BankedSpan&) const = default;
};
std::ostream& operator<<(std::ostream& out, const BankedSpan& s) {
  return out << "(" << s.off << " +" << s.count << ")";
}

std::vector<BankedSpan>* g_banked_spans = nullptr;

void RecordBankedSpan(int32_t off, uint8_t Value, int32_t Count) {
  g_banked_spans->push_back({off, Count});
  _fmemsetVESA(off, Value, Count);
}

// What one fill did on the banked display: the window positions asked for, the row filler's
// calls and the display afterwards.
struct BankedRun {
  std::vector<uint16_t> banks;
  std::vector<BankedSpan> spans;
  std::vector<uint8_t> pixels;
};

struct Clip {
  int16_t x, y, x1, y1;
};

class BankedPaintTest : public FillTest {
 protected:
  // Draws the scene afresh on the whole screen, then runs fill(X, Y, C) within clip under the
  // write mode, noting what it did.
  BankedRun run(const std::function<void(int16_t, int16_t, uint8_t)>& fill, Clip clip, GfxMode mode,
                int16_t X, int16_t Y, uint8_t C) {
    const auto right = static_cast<int16_t>(vesa.AX - 1);
    const auto bottom = static_cast<int16_t>(vesa.AY - 1);
    SetClip(vesa, 0, 0, right, bottom);
    SetWriteMode(G_PUT);
    Box(0, 0, right, bottom, 0);
    DrawScene();
    SetBank(0);
    SetClip(vesa, clip.x, clip.y, clip.x1, clip.y1);
    SetWriteMode(mode);
    BankedRun result;
    g_banked_spans = &result.spans;
    PaintModeVesa = RecordBankedSpan;
    m->trace().clear();
    m->set_tracing(true);
    fill(X, Y, C);
    m->set_tracing(false);
    g_banked_spans = nullptr;
    result.banks = bank_switches();
    const std::vector<uint8_t>& memory = m->card().memory();
    result.pixels.assign(memory.begin(), memory.begin() + vesa.AX * vesa.AY);
    return result;
  }
  void TearDown() override {
    g_banked_spans = nullptr;
    FillTest::TearDown();
  }
};

TEST_F(BankedPaintTest, PaintSwitchesBanksAndDrawsAsReadingPixelByPixelWould) {
  struct Case {
    ScrMode mode;
    Clip clip;
    GfxMode write;
    int16_t x, y;
    uint8_t c;
  };
  // On 640x480 row 102 crosses the end of bank 0 at column 256, row 204 that of bank 1 at 512;
  // on 800x600 row 81 crosses the end of bank 0 at column 736.
  const Case cases[] = {
      {VESA640, {0, 0, 639, 479}, G_PUT, 320, 240, 7},  // the ring between the circles
      {VESA640, {0, 0, 639, 479}, G_PUT, 15, 300, 8},   // the frame's outside
      {VESA640, {0, 0, 639, 479}, G_PUT, 330, 100, 9},  // the box across banks 0 and 1
      {VESA640, {0, 0, 639, 479}, G_XOR, 320, 400, 5},
      {VESA640, {0, 0, 639, 479}, G_PUT, 0, 0, 6},
      // Rows that end at the clip edge just before a bank end, or start at it just after one.
      {VESA640, {0, 0, 255, 479}, G_PUT, 150, 102, 6},
      {VESA640, {256, 0, 639, 479}, G_PUT, 600, 101, 6},
      {VESA640, {0, 150, 511, 300}, G_PUT, 400, 204, 6},
      {VESA800, {0, 0, 799, 599}, G_PUT, 320, 240, 7},
      {VESA800, {0, 0, 799, 599}, G_PUT, 790, 81, 6},
      {VESA800, {0, 0, 735, 599}, G_PUT, 700, 81, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << c.mode << " seed " << c.x << "," << c.y << " clip " << c.clip.x
                 << "," << c.clip.y << ".." << c.clip.x1 << "," << c.clip.y1);
    ASSERT_EQ(InitGraphMode(c.mode), -1);
    NewRealVesa(vesa);
    SetOut(vesa);
    const BankedRun expected = run(PaintPixelByPixel, c.clip, c.write, c.x, c.y, c.c);
    const BankedRun actual = run(Paint, c.clip, c.write, c.x, c.y, c.c);
    ASSERT_FALSE(expected.spans.empty());
    EXPECT_EQ(actual.banks, expected.banks);
    EXPECT_EQ(actual.spans, expected.spans);
    EXPECT_TRUE(actual.pixels == expected.pixels);
  }
}

}  // namespace
