// SPDX-License-Identifier: Zlib
// Lines and shapes, on memory screens and on the banked VESA screen.
#include "kivlib/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/video_bios.h"
#include "support/machine_fixture.h"

namespace {

using namespace kivlib;
using kivtest::MachineTest;

using Point = std::pair<int, int>;
using Points = std::set<Point>;

// One call that a shape made of the write mode's routines.
struct Write {
  int x;
  int y;
  int32_t count;  // 1 for a pixel
  bool span;
  bool operator==(const Write&) const = default;
};

void PrintTo(const Write& w, std::ostream* os) {
  *os << (w.span ? "span of " : "pixel ") << (w.span ? std::to_string(w.count) + " " : "") << "at ("
      << w.x << ", " << w.y << ")";
}

std::vector<Write> g_writes;

void record_pixel(int16_t X, int16_t Y, uint8_t) { g_writes.push_back({X, Y, 1, false}); }

// A span must start in a row of the output screen and stay inside its clip rectangle.
void record_span(uint8_t* Buffer, uint8_t, int32_t Count) {
  const Screen& s = *VGAOUT;
  for (int y = 0; y < s.AY; ++y) {
    if (Buffer < s.Lines[y] || Buffer >= s.Lines[y] + s.AX) continue;
    const int x = static_cast<int>(Buffer - s.Lines[y]);
    EXPECT_TRUE(y >= s.ClipY && y <= s.ClipY1 && x >= s.ClipX && x + Count - 1 <= s.ClipX1)
        << "span of " << Count << " at (" << x << ", " << y << ") leaves the clip rectangle";
    g_writes.push_back({x, y, Count, true});
    return;
  }
  ADD_FAILURE() << "span starts outside every row";
}

void record_span_vesa(int32_t off, uint8_t, int32_t Count) {
  g_writes.push_back({off % VgaOut_AX, off / VgaOut_AX, Count, true});
}

class ShapesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    g_writes.clear();
  }
  void TearDown() override {
    SetWriteMode(G_PUT);
    MachineTest::TearDown();
  }

  // From now on the write mode's routines record what they are asked instead of drawing.
  static void record_writes() {
    PixelMode = record_pixel;
    PaintMode = record_span;
    PaintModeVesa = record_span_vesa;
  }

  // How often each pixel was written, a span counting once for each of its pixels.
  static std::map<Point, int> write_counts() {
    std::map<Point, int> counts;
    for (const Write& w : g_writes) {
      for (int i = 0; i < w.count; ++i) ++counts[{w.x + i, w.y}];
    }
    return counts;
  }
};

// The screen as text, one line per row: '.' for 0, '#' for colour `c`, 'o' for 200, else '?'.
std::string picture(const Screen& s, uint8_t c = 1) {
  std::string text;
  for (int y = 0; y < s.AY; ++y) {
    for (int x = 0; x < s.AX; ++x) {
      const uint8_t v = s.Lines[y][x];
      text += v == 0 ? '.' : v == c ? '#' : v == 200 ? 'o' : '?';
    }
    text += '\n';
  }
  return text;
}

Points lit(const Screen& s) {
  Points points;
  for (int y = 0; y < s.AY; ++y) {
    for (int x = 0; x < s.AX; ++x) {
      if (s.Lines[y][x] != 0) points.insert({x, y});
    }
  }
  return points;
}

void clear(Screen& s) {
  for (int y = 0; y < s.AY; ++y) std::fill_n(s.Lines[y], s.AX, uint8_t{0});
}

// The pixels of the ideal line: one per step of the longer axis, starting from the left end
// (or the top end when the line is steeper than 45 degrees), the other coordinate being the
// exact one rounded to the nearest pixel, halves rounded away from the start.
Points ideal_line(int x0, int y0, int x1, int y1) {
  const int dx = std::abs(x1 - x0);
  const int dy = std::abs(y1 - y0);
  const bool x_major = dx >= dy;
  if (x_major ? x0 > x1 : y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int major = std::max(dx, dy);
  const int minor = std::min(dx, dy);
  const int toward = x_major ? (y1 >= y0 ? 1 : -1) : (x1 >= x0 ? 1 : -1);
  Points points;
  for (int i = 0; i <= major; ++i) {
    const int k = major == 0 ? 0 : (2 * i * minor + major) / (2 * major) * toward;
    points.insert(x_major ? Point{x0 + i, y0 + k} : Point{x0 + k, y0 + i});
  }
  return points;
}

// Columns 0..AX-1 of each row as the filled rows must be: from the leftmost to the rightmost
// lit pixel of `outline` in that row.
Points rows_between_ends(const Points& outline) {
  std::map<int, std::pair<int, int>> ends;
  for (const auto& [x, y] : outline) {
    auto [it, fresh] = ends.try_emplace(y, x, x);
    it->second.first = std::min(it->second.first, x);
    it->second.second = std::max(it->second.second, x);
  }
  Points rows;
  for (const auto& [y, range] : ends) {
    for (int x = range.first; x <= range.second; ++x) rows.insert({x, y});
  }
  return rows;
}

bool mirror_symmetric(const Points& points, int cx, int cy) {
  for (const auto& [x, y] : points) {
    if (!points.contains({2 * cx - x, y}) || !points.contains({x, 2 * cy - y})) return false;
  }
  return true;
}

// --- HLine -------------------------------------------------------------------------------

TEST_F(ShapesTest, HLineIsCutAtTheClipEdgesAndRejectedOutside) {
  Screen& s = memory_screen(12, 3);
  SetClip(s, 2, 1, 9, 1);  // row 1, columns 2..9
  struct Case {
    int16_t x, y, x1;
    const char* row1;  // row 1 afterwards; rows 0 and 2 must stay empty
  };
  const Case cases[] = {
      {3, 1, 5, "...###......"},       // inside
      {-5, 1, 4, "..###......."},      // cut on the left
      {7, 1, 20, ".......###.."},      // cut on the right
      {-100, 1, 100, "..########.."},  // cut on both sides
      {2, 1, 2, "..#........."},       // the left edge pixel itself
      {9, 1, 9, ".........#.."},       // the right edge pixel itself
      {-5, 1, 1, "............"},      // wholly left
      {10, 1, 11, "............"},     // wholly right
      {3, 0, 5, "............"},       // above
      {3, 2, 5, "............"},       // below
      {8, 1, 3, "............"},       // reversed ends
      {100, 1, -100, "............"},  // reversed across the whole rectangle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << ", " << c.x1);
    clear(s);
    HLine(c.x, c.y, c.x1, 1);
    EXPECT_EQ(picture(s), std::string("............\n") + c.row1 + "\n............\n");
  }
}

TEST_F(ShapesTest, HLineHandsTheWholeClippedSpanToTheRowFillerInOneCall) {
  memory_screen(10, 5);
  record_writes();
  HLine(-3, 2, 7, 9);
  EXPECT_EQ(g_writes, (std::vector<Write>{{0, 2, 8, true}}));

  g_writes.clear();
  enter_vesa640();
  record_writes();
  HLine(250, 102, 259, 9);
  HLine(630, 479, 700, 9);
  EXPECT_EQ(g_writes, (std::vector<Write>{{250, 102, 10, true}, {630, 479, 10, true}}));
}

TEST_F(ShapesTest, HLineOnTheVesaScreenFillsARowAcrossABankEnd) {
  enter_vesa640();
  const uint64_t switches = m->service<platform::VideoBios>(0x10).counters().bank_switches;
  HLine(-10, 102, 700, 7);  // row 102 runs from 65280 to 65919, over the end of bank 0
  for (uint32_t off = 102 * 640; off < 103 * 640; ++off) ASSERT_EQ(vram(off), 7) << off;
  EXPECT_EQ(vram(102 * 640 - 1), 0);
  EXPECT_EQ(vram(103 * 640), 0);
  EXPECT_EQ(m->service<platform::VideoBios>(0x10).counters().bank_switches - switches, 1u);
  EXPECT_EQ(LastBank, 1);

  SetWriteMode(G_XOR);
  HLine(0, 102, 639, 7);
  for (uint32_t off = 102 * 640; off < 103 * 640; ++off) ASSERT_EQ(vram(off), 0) << off;
}

TEST_F(ShapesTest, NothingIsDrawnInAnEmptyClipRectangle) {
  Screen& s = memory_screen(640, 480);
  SetClip(s, 700, 0, 800, 479);  // ClipX 700, ClipX1 639
  record_writes();
  Box(0, 0, 639, 479, 1);
  FillCircle(320, 240, 300, 1, 2);
  FillEllipse(320, 240, 400, 100, 1, 2);
  Line(0, 0, 639, 0, 1);
  EXPECT_TRUE(g_writes.empty()) << g_writes.size() << " writes";
}

// --- Box and Rectangle ---------------------------------------------------------------------

TEST_F(ShapesTest, BoxFillsTheSameWhateverTheCornerOrder) {
  Screen& s = memory_screen(7, 5);
  const char* expected =
      ".......\n"
      ".#####.\n"
      ".#####.\n"
      ".#####.\n"
      ".......\n";
  const int16_t corners[][4] = {{1, 1, 5, 3}, {5, 3, 1, 1}, {1, 3, 5, 1}, {5, 1, 1, 3}};
  for (const auto& c : corners) {
    SCOPED_TRACE(::testing::Message() << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3]);
    clear(s);
    Box(c[0], c[1], c[2], c[3], 1);
    EXPECT_EQ(picture(s), expected);
  }

  clear(s);
  Box(4, 2, 4, 2, 1);
  EXPECT_EQ(lit(s), (Points{{4, 2}}));

  // Each pixel of a box is written once: a second one under XOR takes the first away.
  SetWriteMode(G_XOR);
  Box(6, 4, 0, 0, 1);
  Box(0, 0, 6, 4, 1);
  EXPECT_EQ(lit(s), (Points{{4, 2}}));
}

TEST_F(ShapesTest, RectangleDrawsItsOutlineAndWritesEachCornerTwice) {
  Screen& s = memory_screen(7, 5);
  Rectangle(5, 3, 1, 1, 1);
  EXPECT_EQ(picture(s),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");

  clear(s);
  SetWriteMode(G_XOR);
  Rectangle(1, 1, 5, 3, 1);
  EXPECT_EQ(picture(s),
            ".......\n"
            "..###..\n"
            ".#...#.\n"
            "..###..\n"
            ".......\n");
}

TEST_F(ShapesTest, LoopsUpToTheLargestCoordinateEnd) {
  Screen& s = memory_screen(4, 480);
  Box(0, 470, 1, 32767, 1);
  Rectangle(2, 476, 3, 32767, 1);
  Line(3, 0, 3, 32767, 1);
  Points expected;
  for (int y = 470; y < 480; ++y) expected.insert({{0, y}, {1, y}});
  for (int y = 476; y < 480; ++y) expected.insert({2, y});
  for (int y = 0; y < 480; ++y) expected.insert({3, y});
  EXPECT_EQ(lit(s), expected);
}

// --- Line ----------------------------------------------------------------------------------

TEST_F(ShapesTest, LineSetsTheSamePixelsInBothDirections) {
  Screen& s = memory_screen(8, 8);
  struct Case {
    int16_t x, y, x1, y1;
    Points expected;
  };
  const Case cases[] = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {0, 5, 5, 3, {{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 3}, {5, 3}}},  // rising
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},                          // a tie steps the minor axis
      {0, 1, 2, 0, {{0, 1}, {1, 0}, {2, 0}}},                          // likewise when rising
      {0, 0, 1, 2, {{0, 0}, {1, 1}, {1, 2}}},                          // likewise when steep
      {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {6, 1, 3, 4, {{6, 1}, {5, 2}, {4, 3}, {3, 4}}},
      {2, 3, 2, 3, {{2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << ", " << c.x1 << ", " << c.y1);
    clear(s);
    Line(c.x, c.y, c.x1, c.y1, 1);
    EXPECT_EQ(lit(s), c.expected);
    clear(s);
    Line(c.x1, c.y1, c.x, c.y, 1);
    EXPECT_EQ(lit(s), c.expected);
  }
}

TEST_F(ShapesTest, LineMatchesTheIdealLineInEveryOctant) {
  Screen& s = memory_screen(7, 7);
  SetWriteMode(G_XOR);  // a pixel written twice would vanish
  for (int x0 = 0; x0 < 7; ++x0) {
    for (int y0 = 0; y0 < 7; ++y0) {
      for (int x1 = 0; x1 < 7; ++x1) {
        for (int y1 = 0; y1 < 7; ++y1) {
          clear(s);
          Line(static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
               static_cast<int16_t>(y1), 1);
          ASSERT_EQ(lit(s), ideal_line(x0, y0, x1, y1))
              << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
        }
      }
    }
  }
}

TEST_F(ShapesTest, HorizontalLinesAndPointsAreSpansVerticalLinesArePixels) {
  memory_screen(10, 10);
  record_writes();
  Line(7, 2, 1, 2, 1);
  Line(3, 3, 3, 3, 1);
  Line(4, 8, 4, 5, 1);
  EXPECT_EQ(g_writes, (std::vector<Write>{{1, 2, 7, true},
                                          {3, 3, 1, true},
                                          {4, 5, 1, false},
                                          {4, 6, 1, false},
                                          {4, 7, 1, false},
                                          {4, 8, 1, false}}));
}

// --- Circles -------------------------------------------------------------------------------

TEST_F(ShapesTest, SmallCirclesUnderPutAndXor) {
  struct Case {
    int16_t r;
    GfxMode mode;
    const char* expected;  // on a 7x7 screen, centre (3, 3)
  };
  const Case cases[] = {
      {0, G_PUT, ".......\n.......\n.......\n...#...\n.......\n.......\n.......\n"},
      // eight writes of the centre cancel out
      {0, G_XOR, ".......\n.......\n.......\n.......\n.......\n.......\n.......\n"},
      {1, G_PUT, ".......\n.......\n...#...\n..#.#..\n...#...\n.......\n.......\n"},
      // each neighbour is written twice
      {1, G_XOR, ".......\n.......\n.......\n.......\n.......\n.......\n.......\n"},
      {2, G_PUT, ".......\n..###..\n.#...#.\n.#...#.\n.#...#.\n..###..\n.......\n"},
      // the points on the axes are written twice
      {2, G_XOR, ".......\n..#.#..\n.#...#.\n.......\n.#...#.\n..#.#..\n.......\n"},
      {3, G_PUT, "..###..\n.#...#.\n#.....#\n#.....#\n#.....#\n.#...#.\n..###..\n"},
      // so are those on the axes and the diagonals
      {3, G_XOR, "..#.#..\n.......\n#.....#\n.......\n#.....#\n.......\n..#.#..\n"},
      {-1, G_PUT, ".......\n.......\n.......\n.......\n.......\n.......\n.......\n"},
  };
  Screen& s = memory_screen(7, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "r = " << c.r << ", mode " << c.mode);
    clear(s);
    SetWriteMode(c.mode);
    Circle(3, 3, c.r, 1);
    EXPECT_EQ(picture(s), c.expected);
  }
}

TEST_F(ShapesTest, CircleStepsWithTheAlreadySteppedCoordinates) {
  // r = 5: D = -7 at (0, 5); then (1, 5) with D = 3; (2, 4) with D = 5; (3, 3) with D = 15;
  // X = 4 passes Y = 2. The updates use X and Y after their step, so the ring has a straight
  // diagonal (3, 3) where the true circle would pass through (3, 4) and (4, 3).
  Screen& s = memory_screen(11, 11);
  Circle(5, 5, 5, 1);
  EXPECT_EQ(picture(s),
            "....###....\n"
            "...#...#...\n"
            "..#.....#..\n"
            ".#.......#.\n"
            "#.........#\n"
            "#.........#\n"
            "#.........#\n"
            ".#.......#.\n"
            "..#.....#..\n"
            "...#...#...\n"
            "....###....\n");
}

TEST_F(ShapesTest, CirclesAreSymmetricRingsOfTheirRadius) {
  Screen& s = memory_screen(101, 101);
  for (int16_t r = 1; r <= 50; ++r) {
    SCOPED_TRACE(::testing::Message() << "r = " << r);
    clear(s);
    Circle(50, 50, r, 1);
    const Points ring = lit(s);
    EXPECT_TRUE(mirror_symmetric(ring, 50, 50));
    for (const auto& [x, y] : ring) {
      EXPECT_TRUE(ring.contains({50 + (y - 50), 50 + (x - 50)})) << "not symmetric about x = y";
      // The stepping pulls the diagonals in a little, but never by a pixel and a half.
      EXPECT_LT(std::abs(std::hypot(x - 50, y - 50) - r), 1.5) << x << ", " << y;
    }
    // A closed ring without gaps: every pixel touches at least two others.
    for (const auto& [x, y] : ring) {
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
          neighbours += (dx != 0 || dy != 0) && ring.contains({x + dx, y + dy});
      }
      EXPECT_GE(neighbours, 2) << x << ", " << y;
    }
  }
}

TEST_F(ShapesTest, FillCircleOfRadiusTwoUnderPutAndXor) {
  Screen& s = memory_screen(5, 5);
  FillCircle(2, 2, 2, 1, 0);
  EXPECT_EQ(picture(s), ".###.\n#####\n#####\n#####\n.###.\n");

  // Row 2 is drawn twice by the first step, the centres of rows 0 and 4 by two steps.
  clear(s);
  SetWriteMode(G_XOR);
  FillCircle(2, 2, 2, 1, 0);
  EXPECT_EQ(picture(s), ".#.#.\n#####\n.....\n#####\n.#.#.\n");
}

TEST_F(ShapesTest, FilledShapesDrawTheirOutlineOnlyForAPositiveBorderColour) {
  Screen& s = memory_screen(7, 7);
  struct Case {
    int16_t CB;
    const char* circle;   // FillCircle(3, 3, 2, 1, CB)
    const char* ellipse;  // FillEllipse(3, 3, 3, 2, 1, CB)
  };
  const Case cases[] = {
      {0, ".......\n..###..\n.#####.\n.#####.\n.#####.\n..###..\n.......\n",
       ".......\n..###..\n.#####.\n#######\n.#####.\n..###..\n.......\n"},
      {-5, ".......\n..###..\n.#####.\n.#####.\n.#####.\n..###..\n.......\n",
       ".......\n..###..\n.#####.\n#######\n.#####.\n..###..\n.......\n"},
      {200, ".......\n..ooo..\n.o###o.\n.o###o.\n.o###o.\n..ooo..\n.......\n",
       ".......\n..ooo..\n.o###o.\no#####o\n.o###o.\n..ooo..\n.......\n"},
      {456, ".......\n..ooo..\n.o###o.\n.o###o.\n.o###o.\n..ooo..\n.......\n",  // 456 & 0xFF = 200
       ".......\n..ooo..\n.o###o.\no#####o\n.o###o.\n..ooo..\n.......\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CB = " << c.CB);
    clear(s);
    FillCircle(3, 3, 2, 1, c.CB);
    EXPECT_EQ(picture(s), c.circle);
    clear(s);
    FillEllipse(3, 3, 3, 2, 1, c.CB);
    EXPECT_EQ(picture(s), c.ellipse);
  }
}

TEST_F(ShapesTest, FilledShapesFillEachRowBetweenTheEndsOfTheirOutline) {
  // The ellipse need not reach (cx +- rx, cy): the second region carries its decision value
  // over, so only the top and bottom points are certain.
  Screen& s = memory_screen(81, 61);
  const int16_t sizes[][2] = {{0, 0},  {1, 1},  {5, 5},  {17, 17}, {30, 30}, {40, 30},
                              {7, 25}, {25, 7}, {40, 0}, {0, 30},  {1, 9},   {33, 2}};
  for (const auto& [rx, ry] : sizes) {
    SCOPED_TRACE(::testing::Message() << rx << " x " << ry);
    if (rx == ry) {
      clear(s);
      Circle(40, 30, rx, 1);
      const Points ring = lit(s);
      clear(s);
      FillCircle(40, 30, rx, 1, 0);
      EXPECT_EQ(lit(s), rows_between_ends(ring));
    }
    clear(s);
    Ellipse(40, 30, rx, ry, 1);
    const Points outline = lit(s);
    EXPECT_TRUE(mirror_symmetric(outline, 40, 30));
    EXPECT_TRUE(outline.contains({40, 30 - ry}) && outline.contains({40, 30 + ry}));
    clear(s);
    FillEllipse(40, 30, rx, ry, 1, 0);
    EXPECT_EQ(lit(s), rows_between_ends(outline));
  }
}

// --- Ellipses ------------------------------------------------------------------------------

TEST_F(ShapesTest, SmallEllipses) {
  struct Case {
    int16_t rx, ry;
    GfxMode mode;
    const char* expected;  // on a 7x9 screen, centre (3, 4)
  };
  const Case cases[] = {
      {3, 2, G_PUT,
       ".......\n.......\n..###..\n.#...#.\n#.....#\n.#...#.\n..###..\n.......\n.......\n"},
      // the second region goes on with the first one's decision value: three columns, not five
      {2, 4, G_PUT,
       "...#...\n..#.#..\n..#.#..\n..#.#..\n..#.#..\n..#.#..\n..#.#..\n..#.#..\n...#...\n"},
      {3, 0, G_PUT,
       ".......\n.......\n.......\n.......\n...#...\n.......\n.......\n.......\n.......\n"},
      {0, 3, G_PUT,
       ".......\n...#...\n...#...\n...#...\n...#...\n...#...\n...#...\n...#...\n.......\n"},
      // each point of a zero-width ellipse is written twice
      {0, 3, G_XOR,
       ".......\n.......\n.......\n.......\n.......\n.......\n.......\n.......\n.......\n"},
  };
  Screen& s = memory_screen(7, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rx << " x " << c.ry << ", mode " << c.mode);
    clear(s);
    SetWriteMode(c.mode);
    Ellipse(3, 4, c.rx, c.ry, 1);
    EXPECT_EQ(picture(s), c.expected);
  }
}

TEST_F(ShapesTest, EllipseStepsOutwardsInTheSecondRegion) {
  // rx = 4, ry = 7: p = 49 - 112 + 4 = -59, py = 224. Region 1: (1, 7) p = 88; (2, 6) p = 141,
  // px = 196 >= py = 192. Region 2: (2, 5) p = -3; p <= 0 steps x: (3, 4) p = -3 + 16 - 128 +
  // 294 = 179; then (3, 3), (3, 2), (3, 1), (3, 0) with p staying positive.
  Screen& s = memory_screen(9, 15);
  Ellipse(4, 7, 4, 7, 1);
  EXPECT_EQ(picture(s),
            "...###...\n"
            "..#...#..\n"
            "..#...#..\n"
            ".#.....#.\n"
            ".#.....#.\n"
            ".#.....#.\n"
            ".#.....#.\n"
            ".#.....#.\n"
            ".#.....#.\n"
            ".#.....#.\n"
            ".#.....#.\n"
            ".#.....#.\n"
            "..#...#..\n"
            "..#...#..\n"
            "...###...\n");
}

TEST_F(ShapesTest, FillEllipseUnderXorCancelsTheRowsItDrawsTwice) {
  Screen& s = memory_screen(7, 5);
  SetWriteMode(G_XOR);
  FillEllipse(3, 2, 3, 2, 1, 0);
  EXPECT_EQ(picture(s),
            "..#.#..\n"
            ".#####.\n"
            ".......\n"
            ".#####.\n"
            "..#.#..\n");
}

TEST_F(ShapesTest, PointsReachedSeveralTimesAreWrittenEachTime) {
  memory_screen(9, 9);
  using Counts = std::map<Point, int>;
  struct Case {
    const char* name;
    std::function<void()> draw;
    Counts expected;
  };
  const Case cases[] = {
      {"Circle r = 0", [] { Circle(4, 4, 0, 1); }, {{{4, 4}, 8}}},
      {"FillCircle r = 0", [] { FillCircle(4, 4, 0, 1, 0); }, {{{4, 4}, 4}}},
      {"Ellipse ry = 0", [] { Ellipse(4, 4, 3, 0, 1); }, {{{4, 4}, 4}}},
      {"Ellipse rx = 0",
       [] { Ellipse(4, 4, 0, 2, 1); },
       {{{4, 2}, 2}, {{4, 3}, 2}, {{4, 4}, 4}, {{4, 5}, 2}, {{4, 6}, 2}}},
      {"Rectangle",
       [] { Rectangle(3, 2, 1, 1, 1); },
       {{{1, 1}, 2}, {{2, 1}, 1}, {{3, 1}, 2}, {{1, 2}, 2}, {{2, 2}, 1}, {{3, 2}, 2}}},
  };
  record_writes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_writes.clear();
    c.draw();
    EXPECT_EQ(write_counts(), c.expected);
  }
}

// --- Clipping and screens ------------------------------------------------------------------

// Shapes that run over every edge of a 20x20 area whose top-left corner is (ox, oy).
void draw_over_the_edges(int ox, int oy) {
  const auto at = [](int v) { return static_cast<int16_t>(v); };
  Box(at(ox - 5), at(oy - 5), at(ox + 6), at(oy + 8), 0x11);
  Rectangle(at(ox - 3), at(oy + 2), at(ox + 25), at(oy + 17), 0x22);
  Line(at(ox - 10), at(oy - 4), at(ox + 30), at(oy + 25), 0x44);
  Line(at(ox + 5), at(oy - 8), at(ox + 12), at(oy + 40), 0x08);
  Line(at(ox - 6), at(oy + 19), at(ox + 26), at(oy + 19), 0x80);
  Circle(at(ox + 2), at(oy + 3), 9, 0x30);
  FillCircle(at(ox + 18), at(oy + 10), 7, 0x05, 0x50);
  Ellipse(at(ox + 10), at(oy), 15, 6, 0x0C);
  FillEllipse(at(ox), at(oy + 19), 12, 8, 0x60, 200);
}

TEST_F(ShapesTest, ClippedShapesAreTheUnclippedOnesCutAtTheRectangle) {
  Screen& small = memory_screen(20, 20);
  Screen& big = memory_screen(40, 40);
  SetClip(big, 10, 10, 29, 29);
  for (const GfxMode mode : {G_PUT, G_XOR}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    SetWriteMode(mode);
    SetOut(small);
    draw_over_the_edges(0, 0);
    SetOut(big);
    draw_over_the_edges(10, 10);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
        const int expected = inside ? small.Lines[y - 10][x - 10] : 0;
        ASSERT_EQ(big.Lines[y][x], expected) << x << ", " << y;
      }
    }
  }
}

// A picture of every shape under two write modes, with parts off the screen and rows that
// cross bank ends on the banked screen (rows 102, 204, 307 and 409).
void draw_scene() {
  SetWriteMode(G_PUT);
  Box(-20, 100, 700, 104, 3);
  FillCircle(320, 240, 200, 5, 200);
  Circle(600, 30, 80, 7);
  Ellipse(320, 102, 330, 60, 9);
  FillEllipse(100, 400, 150, 100, 11, 12);
  Line(-50, -50, 700, 530, 13);
  Line(639, 0, 0, 479, 14);
  Line(630, -100, 610, 900, 17);
  Rectangle(-1, -1, 640, 480, 15);
  Rectangle(0, 0, 639, 479, 16);
  SetWriteMode(G_XOR);
  FillCircle(330, 250, 180, 0x55, 0x0F);
  Box(539, 429, 100, 50, 0xF0);
  FillEllipse(320, 307, 400, 120, 0x3C, 0);
  Circle(320, 204, 150, 0x81);
  Line(0, 409, 639, 409, 0x18);
  Line(0, 0, 639, 479, 0x42);
}

// The filled shapes under G_PUT on a memory screen may skip spans that later ones overwrite:
// the screen must come out exactly as when every span is stored, which a filler of the same
// effect at another address makes the shapes do.
void store_every_span(uint8_t* Buffer, uint8_t Value, int32_t Count) {
  _fmemPUT(Buffer, Value, Count);
}

TEST_F(ShapesTest, FilledShapesSkippingOverwrittenSpansLeaveTheSameScreen) {
  struct Case {
    int16_t cx, cy, rx, ry;
  } cases[] = {{40, 30, 20, 10}, {40, 30, 10, 25}, {40, 30, 0, 12}, {40, 30, 15, 0},
               {0, 0, 30, 20},   {79, 59, 33, 44}, {40, 30, 70, 3}, {-5, 30, 12, 9}};
  Screen& plain = memory_screen(80, 60);
  Screen& every = memory_screen(80, 60);
  for (const Case& c : cases) {
    for (Screen* s : {&plain, &every}) {
      SetOut(*s);
      SetClip(*s, 3, 2, 70, 55);
      SetWriteMode(G_PUT);
      Box(0, 0, 79, 59, 0);
      if (s == &every) PaintMode = store_every_span;
      FillEllipse(c.cx, c.cy, c.rx, c.ry, static_cast<uint8_t>(1 + c.rx), 7);
      FillCircle(c.cx, c.cy, c.ry, static_cast<uint8_t>(2 + c.ry), 0);
    }
    EXPECT_EQ(picture(plain, 1 + c.rx), picture(every, 1 + c.rx)) << c.cx << "," << c.cy;
    for (int y = 0; y < 60; ++y) {
      ASSERT_EQ(std::memcmp(plain.Lines[y], every.Lines[y], 80), 0) << "row " << y;
    }
  }
}

TEST_F(ShapesTest, MemoryAndVesaScreensGetTheSamePixels) {
  Screen& mem = memory_screen(640, 480);
  enter_vesa640();
  for (const bool clipped : {false, true}) {
    SCOPED_TRACE(clipped ? "clipped" : "whole screen");
    if (clipped) {
      SetClip(mem, 37, 90, 600, 420);
      SetClip(vesa, 37, 90, 600, 420);
    }
    SetOut(mem);
    draw_scene();
    SetOut(vesa);
    draw_scene();
    int differences = 0;
    for (uint32_t y = 0; y < 480; ++y) {
      for (uint32_t x = 0; x < 640; ++x) differences += mem.Lines[y][x] != vram(y * 640 + x);
    }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(lit(mem).size(), 100000u);
    for (uint32_t off = 640 * 480; off < 640 * 480 + 70000; ++off) {
      ASSERT_EQ(vram(off), 0) << "written past the screen at " << off;
    }
  }
}

}  // namespace
