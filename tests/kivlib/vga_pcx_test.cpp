// SPDX-License-Identifier: Zlib
// Picture files: the header, the run encoding written and read, placement, clipping, the write
// mode, the read blocks, and damaged files, on tiny pictures built here.
#include "kivlib/vga_pcx.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <span>
#include <thread>
#include <vector>

#include "detail/pcx_header.h"
#include "detail/pcx_raster.h"
#include "fixtures/pcx/pcx_files.h"
#include "support/machine_fixture.h"
#include "support/screen_pixels.h"

namespace {

using namespace kivlib;
using namespace pcxtest;
using kivtest::MachineTest;
using kivtest::rows_of;

using PcxTest = MachineTest;

void fill(Screen& s, uint8_t v) {
  for (uint16_t y = 0; y < s.AY; ++y) std::memset(s.Lines[y], v, s.AX);
}

// The first n bytes of a file.
Bytes cut(const Bytes& file, size_t n) { return Bytes(file.begin(), file.begin() + n); }

// The pixel data of a written file: everything between the header and the marker.
Bytes data_of(const Bytes& file) { return Bytes(file.begin() + 128, file.end() - 769); }

Palette8 levels_6bit() {
  Palette8 p{};
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((i * 5 + i / 3) & 63);
  p[0] = 0;
  p[1] = 1;
  p[2] = 63;
  return p;
}

// How a 6-bit level is stored: 0 as 0, any other level c as c * 4 + 3.
uint8_t stored(uint8_t c) { return c == 0 ? 0 : static_cast<uint8_t>(c * 4 + 3); }

TEST(PcxHeaderCodec, FieldsSitAtTheirOffsetsLittleEndian) {
  PcxHeader h;
  h.ID = 0x0A;
  h.Version = 5;
  h.Encoding = 1;
  h.BitsPerPixel = 8;
  h.X = 0x1234;
  h.Y = 0x5678;
  h.X1 = 0x9ABC;
  h.Y1 = 0xDEF0;
  h.HDpi = 0x0102;
  h.VDpi = 0x0304;
  for (int i = 0; i < 48; ++i) h.ColorMap[i] = static_cast<uint8_t>(0x40 + i);
  h.Reservado = 0x11;
  h.NPlanos = 0x22;
  h.BytesPerLine = 0x3344;
  h.PaletteInfo = 0x5566;
  h.Width = 0x7788;
  h.Heigth = 0x99AA;
  for (int i = 0; i < 54; ++i) h.Nothing[i] = static_cast<uint8_t>(0x80 + i);

  uint8_t bytes[128];
  std::memset(bytes, 0xEE, sizeof bytes);
  detail::EncodePcxHeader(h, bytes);
  const std::pair<int, uint8_t> expected[] = {
      {0, 0x0A},  {1, 0x05},  {2, 0x01},  {3, 0x08},  {4, 0x34},  {5, 0x12},
      {6, 0x78},  {7, 0x56},  {8, 0xBC},  {9, 0x9A},  {10, 0xF0}, {11, 0xDE},
      {12, 0x02}, {13, 0x01}, {14, 0x04}, {15, 0x03}, {16, 0x40}, {63, 0x6F},
      {64, 0x11}, {65, 0x22}, {66, 0x44}, {67, 0x33}, {68, 0x66}, {69, 0x55},
      {70, 0x88}, {71, 0x77}, {72, 0xAA}, {73, 0x99}, {74, 0x80}, {127, 0xB5},
  };
  for (const auto& [at, value] : expected) EXPECT_EQ(bytes[at], value) << "offset " << at;

  PcxHeader back;
  detail::DecodePcxHeader(bytes, back);
  EXPECT_EQ(std::memcmp(&back, &h, sizeof h), 0);
}

TEST_F(PcxTest, GetPcxHeaderWorksOutTheSizeFromTheWindow) {
  struct Case {
    uint16_t X, Y, X1, Y1, width, heigth;
  };
  const Case cases[] = {
      {0, 0, 639, 479, 640, 480},
      {10, 20, 46, 30, 37, 11},
      {7, 7, 7, 7, 1, 1},
      // A window drawn backwards wraps in 16 bits; one that ends just before it starts is empty.
      {10, 3, 5, 1, 65532, 65535},
      {10, 3, 9, 2, 0, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.X1);
    const auto path = dir.file("h.pcx");
    write_file(path, pcx_file(c.X, c.Y, c.X1, c.Y1, {1}, test_palette(), 99));
    PcxHeader h;
    ASSERT_EQ(GetPcxHeader(path.c_str(), h), -1);
    EXPECT_EQ(h.Width, c.width);
    EXPECT_EQ(h.Heigth, c.heigth);
    EXPECT_EQ(h.X, c.X);
    EXPECT_EQ(h.Y1, c.Y1);
    EXPECT_EQ(h.BytesPerLine, 99);
    EXPECT_EQ(h.ID, 0x0A);
  }
}

TEST_F(PcxTest, GetPcxHeaderFailsWithoutAWholeHeader) {
  TempDir dir;
  write_file(dir.file("empty.pcx"), {});
  write_file(dir.file("short.pcx"), Bytes(127, 0x0A));
  fs::create_directory(dir.file("folder.pcx"));
  for (const char* name : {"missing.pcx", "empty.pcx", "short.pcx", "folder.pcx"}) {
    SCOPED_TRACE(name);
    PcxHeader h;
    EXPECT_EQ(GetPcxHeader(dir.file(name).c_str(), h), 0);
  }
}

// The header read from memory is the one read from a file of the same bytes, and a short one
// fails the same way, leaving the record as it was.
TEST_F(PcxTest, GetPcxHeaderMemoryAnswersAsGetPcxHeader) {
  const Bytes whole = pcx_file(10, 3, 5, 1, {1}, test_palette(), 99);
  const Bytes files[] = {
      pcx_file(0, 0, 639, 479, {1}, test_palette(), 640),
      whole,
      cut(whole, 128),
      cut(whole, 127),
      {},
  };
  TempDir dir;
  const auto path = dir.file("h.pcx");
  for (const Bytes& file : files) {
    SCOPED_TRACE(file.size());
    write_file(path, file);
    PcxHeader before;
    before.ID = 0x77;
    before.Width = 0x5A5A;
    PcxHeader by_name = before;
    PcxHeader from_memory = before;
    const int16_t answer = GetPcxHeader(path.c_str(), by_name);
    EXPECT_EQ(answer, file.size() >= 128 ? -1 : 0);
    EXPECT_EQ(GetPcxHeaderMemory(file.data(), file.size(), from_memory), answer);
    EXPECT_EQ(std::memcmp(&by_name, &from_memory, sizeof by_name), 0);
    if (answer == 0) {
      EXPECT_EQ(std::memcmp(&from_memory, &before, sizeof before), 0);
    }
  }
}

TEST_F(PcxTest, SavePcxEncodesRuns) {
  struct Case {
    const char* what;
    Bytes row;
    Bytes data;
  };
  const Case cases[] = {
      {"0xBF alone is a plain byte", {0xBF}, {0xBF}},
      {"0xC0 alone is escaped", {0xC0}, {0xC1, 0xC0}},
      {"0xFF alone is escaped", {0xFF}, {0xC1, 0xFF}},
      {"two equal pixels are a run", {5, 5}, {0xC2, 5}},
      {"mixed", {1, 2, 2, 3}, {1, 0xC2, 2, 3}},
      {"63 is the longest run", Bytes(63, 7), {0xFF, 7}},
      {"64 leaves one over", Bytes(64, 7), {0xFF, 7, 7}},
      {"64 of a high colour", Bytes(64, 0xC5), {0xFF, 0xC5, 0xC1, 0xC5}},
      {"65", Bytes(65, 7), {0xFF, 7, 0xC2, 7}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen& s = memory_screen(static_cast<uint16_t>(c.row.size()), 1);
    std::copy(c.row.begin(), c.row.end(), s.Lines[0]);
    const auto path = dir.file("runs.pcx");
    ASSERT_EQ(SavePcx(path.c_str(), s, 0, 0, s.AX, 1), -1);
    const Bytes file = read_file(path);
    EXPECT_EQ(data_of(file), c.data);
    EXPECT_EQ(file[file.size() - 769], 0x0C);
  }
}

// The encoding of one row by its rule, pixel by pixel: runs of equal pixels, at most 63 long; a
// run of one pixel below 0xC0 as the pixel itself, any other as its count | 0xC0 and colour.
Bytes encoded_by_rule(const uint8_t* row, size_t n) {
  Bytes out;
  for (size_t x = 0; x < n;) {
    size_t length = 1;
    while (x + length < n && length < 63 && row[x + length] == row[x]) ++length;
    if (length == 1 && row[x] < 0xC0) {
      out.push_back(row[x]);
    } else {
      out.push_back(static_cast<uint8_t>(0xC0 | length));
      out.push_back(row[x]);
    }
    x += length;
  }
  return out;
}

TEST_F(PcxTest, SavePcxEncodesEveryRowByTheRule) {
  // Rows of widths on both sides of 64 and 80 pixels, mixing stretches of distinct pixels, runs
  // of every length up to 130, and colours on both sides of 0xC0.
  std::mt19937 rng(5);
  auto random_row = [&rng](size_t n) {
    Bytes row;
    while (row.size() < n) {
      const auto colour = static_cast<uint8_t>(rng() % 2 == 0 ? rng() % 0xC0 : 0xB8 + rng() % 72);
      const size_t length = rng() % 3 == 0 ? 1 + rng() % 130 : 1;
      row.insert(row.end(), std::min(length, n - row.size()), colour);
    }
    return row;
  };
  TempDir dir;
  const auto path = dir.file("rule.pcx");
  for (uint16_t width : {1, 2, 15, 63, 64, 65, 79, 80, 81, 127, 128, 129, 200, 640}) {
    SCOPED_TRACE(width);
    Screen& s = memory_screen(width, 40);
    Bytes expected;
    for (uint16_t y = 0; y < 40; ++y) {
      const Bytes row = random_row(width);
      std::copy(row.begin(), row.end(), s.Lines[y]);
      const Bytes encoded = encoded_by_rule(row.data(), row.size());
      expected.insert(expected.end(), encoded.begin(), encoded.end());
    }
    ASSERT_EQ(SavePcx(path.c_str(), s, 0, 0, width, 40), -1);
    EXPECT_EQ(data_of(read_file(path)), expected);
  }
}

TEST_F(PcxTest, SavePcxReadsOnlyTheRectangleAndNeverJoinsRows) {
  Screen& s = memory_screen(8, 4);
  for (uint16_t y = 0; y < 4; ++y) std::memset(s.Lines[y], y + 1, 8);
  TempDir dir;
  const auto path = dir.file("rect.pcx");
  ASSERT_EQ(SavePcx(path.c_str(), s, 2, 1, 3, 2), -1);
  EXPECT_EQ(data_of(read_file(path)), (Bytes{0xC3, 2, 0xC3, 3}));

  ASSERT_EQ(SavePcx(path.c_str(), s, 0, 3, 8, 1), -1);
  EXPECT_EQ(data_of(read_file(path)), (Bytes{0xC8, 4}));
  fill(s, 9);
  ASSERT_EQ(SavePcx(path.c_str(), s, 0, 0, 3, 4), -1);
  EXPECT_EQ(data_of(read_file(path)), (Bytes{0xC3, 9, 0xC3, 9, 0xC3, 9, 0xC3, 9}));
}

TEST_F(PcxTest, SavePcxWritesTheHeaderAndPalette) {
  enter_vesa640();
  const Palette8 levels = levels_6bit();
  set_rgb256(levels);
  Screen& s = memory_screen(100, 20);
  SetOut(vesa);
  TempDir dir;
  const auto path = dir.file("head.pcx");
  ASSERT_EQ(SavePcx(path.c_str(), s, 5, 3, 37, 11), -1);
  EXPECT_EQ(GetOut(), &vesa);

  const Bytes f = read_file(path);
  ASSERT_GE(f.size(), 128u + 769u);
  EXPECT_EQ((Bytes{f[0], f[1], f[2], f[3]}), (Bytes{10, 5, 1, 8}));
  EXPECT_EQ(get16(f, 4), 0);
  EXPECT_EQ(get16(f, 6), 0);
  EXPECT_EQ(get16(f, 8), 36);
  EXPECT_EQ(get16(f, 10), 10);
  EXPECT_EQ(get16(f, 12), 640) << "the width of the output screen, not of the saved one";
  EXPECT_EQ(get16(f, 14), 480);
  EXPECT_EQ(f[64], 0);
  EXPECT_EQ(f[65], 1);
  EXPECT_EQ(get16(f, 66), 37) << "odd, not rounded up";
  EXPECT_EQ(get16(f, 68), 1);
  EXPECT_EQ(get16(f, 70), 37);
  EXPECT_EQ(get16(f, 72), 11);
  EXPECT_EQ(Bytes(f.begin() + 74, f.begin() + 128), Bytes(54, 0));

  const size_t palette = f.size() - 768;
  EXPECT_EQ(f[palette - 1], 0x0C);
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(f[palette + i], stored(levels[i])) << "palette byte " << i;
    if (i < 48) {
      ASSERT_EQ(f[16 + i], stored(levels[i])) << "ColorMap byte " << i;
    }
  }
  EXPECT_EQ((Bytes{f[palette], f[palette + 1], f[palette + 2]}), (Bytes{0, 7, 255}));
}

TEST_F(PcxTest, SavePcxOfAnEmptyRectangleWritesNoPixels) {
  Screen& s = memory_screen(4, 4);
  TempDir dir;
  const auto path = dir.file("empty.pcx");
  for (const auto& [ax, ay] : {std::pair<uint16_t, uint16_t>{0, 4}, {4, 0}}) {
    SCOPED_TRACE(ax);
    ASSERT_EQ(SavePcx(path.c_str(), s, 0, 0, ax, ay), -1);
    const Bytes f = read_file(path);
    ASSERT_EQ(f.size(), 128u + 1u + 768u);
    EXPECT_EQ(f[128], 0x0C);
    EXPECT_EQ(get16(f, 8), static_cast<uint16_t>(ax - 1));
    EXPECT_EQ(get16(f, 10), static_cast<uint16_t>(ay - 1));
  }
}

TEST_F(PcxTest, SavePcxWithoutAnOutputScreenWritesZeroWidthInHDpi) {
  Screen& s = memory_screen(2, 2);
  VGAOUT = nullptr;
  TempDir dir;
  const auto path = dir.file("none.pcx");
  ASSERT_EQ(SavePcx(path.c_str(), s, 0, 0, 2, 2), -1);
  EXPECT_EQ(get16(read_file(path), 12), 0);
  EXPECT_EQ(GetOut(), nullptr);
}

TEST_F(PcxTest, SavePcxFailsWhenTheFileCannotBeCreated) {
  Screen& s = memory_screen(2, 2);
  TempDir dir;
  EXPECT_EQ(SavePcx(dir.file("no/such/folder.pcx").c_str(), s, 0, 0, 2, 2), 0);
  EXPECT_EQ(GetOut(), &s);
}

TEST_F(PcxTest, SavedPicturesLoadBackOnMemoryScreens) {
  const Palette8 levels = levels_6bit();
  set_rgb256(levels);
  Screen& from = memory_screen(37, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 37; ++x) from.Lines[y][x] = pattern(x * 3, y * 7);
  TempDir dir;
  const auto path = dir.file("round.pcx");
  ASSERT_EQ(SavePcx(path.c_str(), from, 0, 0, 37, 11), -1);

  set_rgb256(Palette8{});
  Screen& to = memory_screen(37, 11);
  Screen& other = memory_screen(1, 1);
  ASSERT_EQ(LoadPcx(path.c_str(), to, 0, 0), -1);
  EXPECT_EQ(rows_of(to), rows_of(from));
  EXPECT_EQ(rgb256(), levels);
  EXPECT_EQ(GetOut(), &other);
  EXPECT_EQ(m->counters().port_writes(0x3C8) + m->counters().port_writes(0x3C9), 0u)
      << "loading never touches the DAC";
}

// A rectangle reaching past its screen, on either side or through a 16-bit wrap of its
// columns, is saved at its full size; its pixels off the screen are colour 0 and are never read.
TEST_F(PcxTest, SavePcxPastTheScreenSavesColourZeroThere) {
  struct Case {
    uint16_t x, y, ax, ay;
  };
  const Case cases[] = {{0, 0, 700, 480}, {0, 0, 640, 481}, {600, 470, 80, 20}, {65530, 2, 12, 3}};
  Screen& from = memory_screen(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) from.Lines[y][x] = pattern(x, y) | 1;
  TempDir dir;
  const auto path = dir.file("past.pcx");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.ax) +
                 "x" + std::to_string(c.ay));
    ASSERT_EQ(SavePcx(path.c_str(), from, c.x, c.y, c.ax, c.ay), -1);
    Screen& to = memory_screen(c.ax, c.ay);
    ASSERT_EQ(LoadPcx(path.c_str(), to, 0, 0), -1);
    for (int y = 0; y < c.ay; ++y) {
      for (int x = 0; x < c.ax; ++x) {
        const auto column = static_cast<int16_t>(c.x + x), row = static_cast<int16_t>(c.y + y);
        const bool on = column >= 0 && column < 640 && row >= 0 && row < 480;
        ASSERT_EQ(to.Lines[y][x], on ? from.Lines[row][column] : 0) << "at " << x << "," << y;
      }
    }
  }
}

TEST_F(PcxTest, SavedPicturesLoadBackOnTheVesaScreen) {
  enter_vesa640();
  // Rows 100-110 of the 640-wide screen cross the first bank end (at row 102.4).
  for (int16_t y = 95; y < 115; ++y)
    for (int16_t x = 500; x < 640; ++x) PutByte(x, y, pattern(x, y));
  TempDir dir;
  const auto path = dir.file("vesa.pcx");
  ASSERT_EQ(SavePcx(path.c_str(), vesa, 503, 97, 137, 15), -1);
  ASSERT_EQ(LoadPcx(path.c_str(), vesa, 3, 300), -1);
  EXPECT_EQ(vesa_window(m->card().memory(), 3, 300, 137, 15),
            vesa_window(m->card().memory(), 503, 97, 137, 15));
}

struct Placed {
  const char* what;
  uint16_t X, Y, X1, Y1;
  Bytes data;
  int16_t PX, PY;
  std::vector<const char*> rows;  // the 8 x 4 screen afterwards, '.' for 0, else hex digits
};

Bytes picture_rows(const std::vector<const char*>& rows) {
  Bytes out;
  for (const char* r : rows)
    for (const char* c = r; *c != 0; ++c)
      out.push_back(*c == '.' ? 0
                              : static_cast<uint8_t>(std::stoi(std::string(1, *c), nullptr, 16)));
  return out;
}

TEST_F(PcxTest, LoadPcxDecodesAndPlacesPictures) {
  const Placed cases[] = {
      {"plain bytes and runs",
       0,
       0,
       3,
       1,
       {1, 0xC3, 2, 0xC2, 3, 4, 5},
       0,
       0,
       {"1222....", "3345....", "........", "........"}},
      {"a run passing the row end stays on its row",
       0,
       0,
       3,
       1,
       {0xC6, 5, 1, 2, 3, 4},
       0,
       0,
       {"555555..", "1234....", "........", "........"}},
      {"a run passing the screen edge is cut there",
       0,
       0,
       3,
       1,
       {0xC6, 5, 1, 2, 3, 4},
       4,
       1,
       {"........", "....5555", "....1234", "........"}},
      {"count 0 eats its colour",
       0,
       0,
       3,
       1,
       {0xC0, 7, 0xC4, 3, 0xC0, 8, 0xC4, 4},
       0,
       0,
       {"3333....", "4444....", "........", "........"}},
      {"the window's position does not move it",
       100,
       50,
       102,
       51,
       {0xC3, 6, 0xC3, 7},
       2,
       1,
       {"........", "..666...", "..777...", "........"}},
      {"centred on both axes",
       0,
       0,
       1,
       1,
       {0xC2, 9, 0xC2, 0xA},
       -1,
       -1,
       {"........", "...99...", "...AA...", "........"}},
      {"centred across only",
       0,
       0,
       1,
       1,
       {0xC2, 9, 0xC2, 0xA},
       -1,
       0,
       {"...99...", "...AA...", "........", "........"}},
      {"placed partly off the top left",
       0,
       0,
       2,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       -2,
       -2,
       {"9.......", "........", "........", "........"}},
  };
  TempDir dir;
  const auto path = dir.file("p.pcx");
  for (const Placed& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path, pcx_file(c.X, c.Y, c.X1, c.Y1, c.data));
    Screen& s = memory_screen(8, 4);
    ASSERT_EQ(LoadPcx(path.c_str(), s, c.PX, c.PY), -1);
    EXPECT_EQ(rows_of(s), picture_rows(c.rows));
    EXPECT_EQ(rgb256(), six_bit(test_palette()));
  }
}

TEST_F(PcxTest, LoadPcxKeepsInsideTheClipRectangle) {
  // 6 x 6: each row a run of 3, a plain byte, and a run of 5 that passes the row end.
  Bytes data;
  for (uint8_t r = 0; r < 6; ++r)
    data.insert(data.end(),
                {0xC3, r, static_cast<uint8_t>(0x10 + r), 0xC5, static_cast<uint8_t>(0x20 + r)});
  TempDir dir;
  const auto path = dir.file("clip.pcx");
  write_file(path, pcx_file(0, 0, 5, 5, data));
  Screen& s = memory_screen(8, 6);
  fill(s, 0xAA);
  SetClip(s, 1, 1, 5, 4);
  ASSERT_EQ(LoadPcx(path.c_str(), s, -2, -2), -1);

  auto picture = [](int x, int y) -> int {  // -1 where the picture paints nothing
    if (y < 0 || y > 5 || x < 0 || x > 8) return -1;
    if (x < 3) return y;
    if (x == 3) return 0x10 + y;
    return 0x20 + y;
  };
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x <= 5 && y >= 1 && y <= 4;
      const int p = picture(x + 2, y + 2);
      const int want = inside && p >= 0 ? p : 0xAA;
      EXPECT_EQ(s.Lines[y][x], want) << x << "," << y;
    }
  }
}

TEST_F(PcxTest, LoadPcxDrawsThroughTheWriteMode) {
  TempDir dir;
  const auto path = dir.file("xor.pcx");
  write_file(path, pcx_file(0, 0, 2, 0, {0x0F, 0xC2, 0xF0}));
  Screen& s = memory_screen(3, 1);
  fill(s, 0xFF);
  SetWriteMode(G_XOR);
  ASSERT_EQ(LoadPcx(path.c_str(), s, 0, 0), -1);
  EXPECT_EQ(rows_of(s), (Bytes{0xF0, 0x0F, 0x0F}));
}

// Pixel data of random items for twice `pixels` pixels, which is more than a picture of that
// many pixels takes, since a run that passes a row's end loses its surplus: stretches of literals
// from 1 to 80 long, and runs of 0 to 63 whose colours are as often as not count-like bytes.
Bytes random_items(std::mt19937& rng, size_t pixels) {
  Bytes data;
  size_t drawn = 0;
  while (drawn < 2 * pixels) {
    if (rng() % 2 == 0) {
      const size_t n = 1 + (rng() % 4 == 0 ? rng() % 80 : rng() % 8);
      for (size_t i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>(rng() % 0xC0));
      drawn += n;
    } else {
      const auto count = static_cast<uint8_t>(rng() % 64);
      data.push_back(0xC0 | count);
      data.push_back(static_cast<uint8_t>(rng() % 2 == 0 ? 0xC0 + rng() % 64 : rng() % 256));
      drawn += count;
    }
  }
  return data;
}

// Under G_PUT a decoded row is copied to the screen at once; under the other modes each pixel
// and run goes through the write mode. On a black screen, where a picture draws each pixel once,
// G_XOR must leave exactly what G_PUT leaves.
struct Compared {
  const char* what;
  uint16_t W, H;  // the picture
  int16_t PX, PY;
  uint16_t SW, SH;           // the memory screen
  int16_t CX, CY, CX1, CY1;  // its clip rectangle
  bool shows;                // some of the picture lands in the clip rectangle
  size_t keep = 0;           // when not 0, the bytes of pixel data kept
};

TEST_F(PcxTest, CopiedRowsLeaveWhatPixelByPixelDrawingLeaves) {
  const Compared cases[] = {
      {"inside", 50, 20, 3, 2, 64, 32, 0, 0, 63, 31, true},
      {"off the top left", 100, 40, -13, -5, 64, 32, 0, 0, 63, 31, true},
      {"cut by a clip rectangle", 50, 20, 10, 3, 64, 32, 12, 5, 40, 15, true},
      {"an empty clip rectangle", 50, 20, 0, 0, 64, 32, 20, 5, 10, 15, false},
      {"centred", 40, 10, -1, -1, 64, 32, 0, 0, 63, 31, true},
      // 64 - 90 is 65510 as unsigned 16-bit: the picture goes far off to the right.
      {"centred, larger than the screen", 90, 50, -1, -1, 64, 32, 0, 0, 63, 31, false},
      {"one pixel wide", 1, 300, 5, -100, 16, 100, 0, 0, 15, 99, true},
      {"rows crossing read blocks", 3000, 9, -1000, 1, 640, 12, 0, 0, 639, 11, true},
      // The palette is read as pixel data too, but 769 bytes cannot make 128000 pixels.
      {"data ending early", 64, 2000, 0, 0, 64, 32, 0, 0, 63, 31, true, 300},
      {"columns near the 16-bit end", 200, 10, 32600, 0, 64, 32, 0, 0, 63, 31, false},
  };
  std::mt19937 rng(1234);
  for (const Compared& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes data = random_items(rng, size_t{c.W} * c.H);
    if (c.keep != 0) {
      data.resize(c.keep);
    } else {
      // Runs that cross a row end lose their surplus, so the items may not fill every row:
      // literals after them keep the data from reaching into the palette.
      data.insert(data.end(), c.H, 0x01);
    }
    const Bytes file = pcx_file(0, 0, c.W - 1, c.H - 1, data);
    Bytes left[2];
    int16_t answers[2];
    for (int i = 0; i < 2; ++i) {
      Screen& s = memory_screen(c.SW, c.SH);
      SetClip(s, c.CX, c.CY, c.CX1, c.CY1);
      s.ClipX = c.CX;  // SetClip keeps an empty rectangle empty but may move its edges
      s.ClipX1 = c.CX1;
      SetWriteMode(i == 0 ? G_PUT : G_XOR);
      answers[i] = LoadPcxMemory(file.data(), file.size(), s, c.PX, c.PY);
      left[i] = rows_of(s);
    }
    SetWriteMode(G_PUT);
    EXPECT_EQ(answers[0], c.keep == 0 ? -1 : 0);
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(left[0], left[1]);
    EXPECT_EQ(left[0] != Bytes(left[0].size(), 0), c.shows);
  }
}

TEST_F(PcxTest, CopiedRowsMakeTheBankSwitchesOfPixelByPixelDrawing) {
  enter_vesa640();
  std::mt19937 rng(99);
  const Bytes file = pcx_file(0, 0, 699, 499, random_items(rng, 700 * 500));
  std::vector<uint8_t> memory[2];
  std::vector<uint16_t> switches[2];
  for (int i = 0; i < 2; ++i) {
    Box(0, 0, 639, 479, 0);
    SetBank(0);
    m->trace().clear();
    m->set_tracing(true);
    SetWriteMode(i == 0 ? G_PUT : G_XOR);
    ASSERT_EQ(LoadPcxMemory(file.data(), file.size(), vesa, -30, -10), -1);
    m->set_tracing(false);
    memory[i] = m->card().memory();
    switches[i] = bank_switches();
  }
  SetWriteMode(G_PUT);
  EXPECT_EQ(memory[0], memory[1]);
  EXPECT_EQ(switches[0], switches[1]);
  EXPECT_EQ(switches[0], (std::vector<uint16_t>{1, 2, 3, 4})) << "one at each bank end";
}

// A 100 x 101 picture whose 10000th data byte is a run count: its colour is the first byte
// of the second read block.
Bytes count_at_block_end() {
  Bytes data;
  for (int i = 0; i < 9999; ++i) data.push_back(static_cast<uint8_t>(i % 0xC0));
  data.insert(data.end(), {0xC1, 0xEE, 0xC0 | 50, 0x33, 0xC0 | 50, 0x33});
  return pcx_file(0, 0, 99, 100, data);
}

void expect_count_at_block_end(const Screen& s) {
  for (int i = 0; i < 9999; ++i) ASSERT_EQ(s.Lines[i / 100][i % 100], i % 0xC0) << "pixel " << i;
  EXPECT_EQ(s.Lines[99][99], 0xEE);
  EXPECT_EQ(Bytes(s.Lines[100], s.Lines[100] + 100), Bytes(100, 0x33));
}

TEST_F(PcxTest, ARunCountEndingAReadBlockTakesItsColourFromTheNext) {
  const Bytes file = count_at_block_end();
  TempDir dir;
  const auto path = dir.file("block.pcx");
  write_file(path, file);
  Screen& s = memory_screen(100, 101);
  ASSERT_EQ(LoadPcx(path.c_str(), s, 0, 0), -1);
  expect_count_at_block_end(s);

  Screen& t = memory_screen(100, 101);
  ASSERT_EQ(LoadPcxMemory(file.data(), file.size(), t, 0, 0), -1);
  expect_count_at_block_end(t);
}

TEST_F(PcxTest, TheDecoderGivesTheSamePictureWhereverBlocksEnd) {
  const Bytes file = count_at_block_end();
  const Bytes data(file.begin() + 128, file.end());
  for (size_t block : {1u, 2u, 3u, 7u, 64u, 9999u}) {
    SCOPED_TRACE(block);
    Screen& s = memory_screen(100, 101);
    detail::PcxRaster raster(100, 101, 0, 0);
    for (size_t at = 0; at < data.size() && !raster.Done(); at += block)
      raster.Feed(data.data() + at, std::min(block, data.size() - at));
    EXPECT_TRUE(raster.Done());
    expect_count_at_block_end(s);
  }
}

struct Damaged {
  const char* what;
  Bytes file;
  bool draws_nothing;
  PcxFailure why;  // as LastPcxFailure tells it
};

std::vector<Damaged> damaged_files() {
  const Palette8 black{};
  return {
      {"empty", {}, true, PcxFailure::kShortHeader},
      {"shorter than a header", Bytes(100, 0x0A), true, PcxFailure::kShortHeader},
      {"header only", cut(pcx_file(0, 0, 7, 2, {}), 128), true, PcxFailure::kNoPalette},
      // One pixel and the palette would need 128 + 1 + 768 bytes.
      {"no room for the palette", cut(pcx_file(0, 0, 0, 0, {5}), 128 + 1 + 766), true,
       PcxFailure::kNoPalette},
      // Windows that wrap to 65532 columns or 65530 rows: the data runs out on the first rows,
      // which are drawn.
      {"X1 before X", pcx_file(10, 0, 5, 2, Bytes(24, 1)), false, PcxFailure::kDataEnds},
      {"Y1 before Y", pcx_file(0, 9, 7, 2, Bytes(24, 1)), false, PcxFailure::kDataEnds},
      // 24 bytes of pixels, then the marker and a black palette read as 769 more: 200 rows of
      // 8 need 1600.
      {"pixel data ends before the last row", pcx_file(0, 0, 7, 199, Bytes(24, 1), black), false,
       PcxFailure::kDataEnds},
  };
}

// Loads `file` by name and from bytes into an 8 x 8 screen of 0xAA: both answer `answer`, take
// the file's palette into RGB256 only on success, and put the output screen back.
void expect_loads_as(const TempDir& dir, const Bytes& file, int16_t answer, bool draws_nothing) {
  const auto path = dir.file("load.pcx");
  write_file(path, file);
  const Palette8 before = levels_6bit();
  const Palette8 after = answer == -1 ? six_bit(std::span(file).last(768)) : before;
  Screen s;
  ASSERT_EQ(NewScreen(s, 8, 8), 1);
  Screen out;
  ASSERT_EQ(NewScreen(out, 1, 1), 1);
  for (const bool by_name : {true, false}) {
    SCOPED_TRACE(by_name ? "by name" : "from bytes");
    set_rgb256(before);
    fill(s, 0xAA);
    SetOut(out);
    EXPECT_EQ(
        by_name ? LoadPcx(path.c_str(), s, 0, 0) : LoadPcxMemory(file.data(), file.size(), s, 0, 0),
        answer);
    EXPECT_EQ(rgb256(), after);
    EXPECT_EQ(GetOut(), &out);
    if (draws_nothing) {
      EXPECT_EQ(rows_of(s), Bytes(64, 0xAA));
    }
  }
  ClearScreen(s);
  ClearScreen(out);
}

TEST_F(PcxTest, DamagedFilesFailAndKeepThePalette) {
  TempDir dir;
  for (const Damaged& c : damaged_files()) {
    SCOPED_TRACE(c.what);
    expect_loads_as(dir, c.file, 0, c.draws_nothing);
    EXPECT_EQ(LastPcxFailure(), c.why);
  }
}

// A window that ends one column or row before it starts holds no pixel: it loads as an empty
// picture, palette and all, however many data bytes follow. One that ends further back wraps to
// a huge size, which its 24 bytes cannot fill.
TEST_F(PcxTest, AWindowEmptyByOneIsAnEmptyPictureAndAHugeWrapFailsWhereItsDataEnds) {
  struct Case {
    const char* what;
    uint16_t X, Y, X1, Y1;
    int16_t answer;
  };
  const Case cases[] = {
      {"empty by one across", 10, 0, 9, 2, -1},
      {"empty by one down", 0, 7, 7, 6, -1},
      {"empty by one both ways", 10, 7, 9, 6, -1},
      {"empty by one from column 0, as SavePcx writes it", 0, 0, 65535, 2, -1},
      {"empty by one from row 0", 0, 0, 7, 65535, -1},
      {"two before across wraps", 10, 0, 8, 2, 0},
      {"two before down wraps", 0, 7, 7, 5, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_loads_as(dir, pcx_file(c.X, c.Y, c.X1, c.Y1, Bytes(24, 1)), c.answer, c.answer != 0);
  }
}

// The size of a window is X1 - X + 1 in 16 bits, wherever it lies: one that wraps past 65535
// to a small size is a picture of that size, drawn at the caller's place as any other.
TEST_F(PcxTest, AWindowWrappingToASmallSizeIsDrawnAtThatSize) {
  const Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* what;
    uint16_t X, Y, X1, Y1;
  };
  const Case cases[] = {
      {"across", 65534, 0, 1, 1},
      {"down", 0, 65535, 3, 0},
      {"both ways", 65533, 65535, 0, 0},
  };
  TempDir dir;
  const auto path = dir.file("w.pcx");
  Screen& plain = memory_screen(6, 3);
  fill(plain, 0xAA);
  write_file(path, pcx_file(0, 0, 3, 1, data));
  ASSERT_EQ(LoadPcx(path.c_str(), plain, 1, 1), -1);
  ASSERT_EQ(rows_of(plain), (Bytes{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 1, 2, 3, 4, 0xAA, 0xAA,
                                   5, 6, 7, 8, 0xAA}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path, pcx_file(c.X, c.Y, c.X1, c.Y1, data));
    Screen& s = memory_screen(6, 3);
    fill(s, 0xAA);
    EXPECT_EQ(LoadPcx(path.c_str(), s, 1, 1), -1);
    EXPECT_EQ(rows_of(s), rows_of(plain));
    EXPECT_EQ(LastPcxFailure(), PcxFailure::kNone);
  }
}

// A file that cannot be opened is told apart from one that is damaged.
TEST_F(PcxTest, LastPcxFailureTellsAnUnreadableFileFromADamagedOne) {
  TempDir dir;
  Screen& s = memory_screen(4, 4);
  EXPECT_EQ(LoadPcx(dir.file("missing.pcx").c_str(), s, 0, 0), 0);
  EXPECT_EQ(LastPcxFailure(), PcxFailure::kUnreadable);
  EXPECT_EQ(errno, ENOENT);
  write_file(dir.file("cut.pcx"), cut(pcx_file(0, 0, 3, 3, Bytes(16, 1)), 128 + 8 + 769));
  EXPECT_EQ(LoadPcx(dir.file("cut.pcx").c_str(), s, 0, 0), 0);
  EXPECT_EQ(LastPcxFailure(), PcxFailure::kIntoPalette);
  EXPECT_NE(std::string(PcxFailureText(PcxFailure::kIntoPalette)),
            PcxFailureText(PcxFailure::kDataEnds));
}

// Only regular files are pictures. A FIFO that nothing writes to would block the program in
// open forever: it is refused at once, as a folder is.
TEST_F(PcxTest, FilesThatCannotBeReadFail) {
  TempDir dir;
  fs::create_directory(dir.file("folder.pcx"));
  ASSERT_EQ(mkfifo(dir.file("fifo.pcx").c_str(), 0600), 0);
  Screen& s = memory_screen(4, 4);
  for (const char* name : {"missing.pcx", "folder.pcx", "fifo.pcx"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadPcx(dir.file(name).c_str(), s, 0, 0), 0);
    EXPECT_EQ(GetOut(), &s);
    PcxHeader head;
    EXPECT_EQ(GetPcxHeader(dir.file(name).c_str(), head), 0);
  }
}

// A save that cannot be written whole (a full disk) answers 0 and leaves the old file as it was;
// one to something that is not a regular file writes straight to it.
TEST_F(PcxTest, SavePcxKeepsTheOldFileUnlessTheNewOneIsWhole) {
  TempDir dir;
  const fs::path small = dir.file("small");
  fs::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  std::mt19937 rng(5);
  Screen& s = memory_screen(640, 480);
  for (uint8_t* row : std::span(s.Lines, 480)) {
    for (int x = 0; x < 640; ++x) row[x] = static_cast<uint8_t>(rng());
  }
  const std::string path = (small / "old.pcx").string();
  ASSERT_EQ(SavePcx(path.c_str(), s, 0, 0, 8, 8), -1);
  const Bytes old = read_file(path);
  EXPECT_EQ(SavePcx(path.c_str(), s, 0, 0, 640, 480), 0);  // 300 KB of noise: no room
  EXPECT_EQ(read_file(path), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(small), fs::directory_iterator{}), 1)
      << "the unfinished file is not left behind";
  ASSERT_EQ(::umount(small.c_str()), 0);
  EXPECT_EQ(SavePcx("/dev/null", s, 0, 0, 640, 480), -1);
}

// A picture cut anywhere inside its palette still decodes all its rows, but then its pixel data
// reaches into the 768 bytes that would be taken as the palette: the file is damaged, and the
// palette is not made of pixel bytes. (Cut by its last byte alone, a file reads as one without
// the 0Ch marker, which is readable.)
TEST_F(PcxTest, APictureCutInsideItsPaletteFailsAndKeepsThePalette) {
  const Bytes whole = read_file(fs::path(KIVLIB_SOURCE_DIR) / "pictures" / "mu.pcx");
  ASSERT_GT(whole.size(), 128u + 769u);
  Screen& s = memory_screen(640, 480);
  const Palette8 before = levels_6bit();
  for (size_t cut_at = whole.size() - 769; cut_at < whole.size() - 1; ++cut_at) {
    set_rgb256(before);
    ASSERT_EQ(LoadPcxMemory(whole.data(), cut_at, s, 0, 0), 0) << "cut at " << cut_at;
    ASSERT_EQ(rgb256(), before) << "cut at " << cut_at;
  }
  // By name too, and the whole file still loads.
  TempDir dir;
  write_file(dir.file("cut.pcx"), cut(whole, whole.size() - 100));
  EXPECT_EQ(LoadPcx(dir.file("cut.pcx").c_str(), s, 0, 0), 0);
  EXPECT_EQ(rgb256(), before);
  EXPECT_EQ(LoadPcxMemory(whole.data(), whole.size(), s, 0, 0), -1);
  EXPECT_EQ(rgb256(), six_bit(std::span(whole).last(768)));
}

// A picture replaced by another while it is being loaded: header, pixels and palette all come
// from one of the two files, never some from each. Another thread swaps the files by renames as
// fast as it can while this one loads them.
TEST_F(PcxTest, AFileReplacedDuringALoadGivesOneWholePicture) {
  struct Picture {
    uint16_t w, h;
    uint8_t colour;
    Palette8 levels;
  };
  Palette8 second_levels = levels_6bit();
  std::reverse(second_levels.begin(), second_levels.end());
  const Picture pictures[2] = {{20, 10, 1, levels_6bit()}, {33, 12, 2, second_levels}};
  TempDir dir;
  for (int i = 0; i < 2; ++i) {
    const Picture& p = pictures[i];
    Palette8 file_palette{};
    for (size_t k = 0; k < file_palette.size(); ++k) file_palette[k] = p.levels[k] << 2;
    write_file(dir.file(i == 0 ? "p0.pcx" : "p1.pcx"),
               pcx_file(0, 0, p.w - 1, p.h - 1, Bytes(size_t{p.w} * p.h, p.colour), file_palette));
  }
  const std::string shown = dir.file("shown.pcx");
  fs::copy_file(dir.file("p0.pcx"), shown);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    for (int n = 0; !stop; ++n) {
      const std::string next = dir.file("next.pcx");
      fs::copy_file(dir.file(n % 2 == 0 ? "p0.pcx" : "p1.pcx"), next,
                    fs::copy_options::overwrite_existing);
      fs::rename(next, shown);
    }
  });
  Screen& s = memory_screen(64, 64);
  int loaded = 0;
  for (int run = 0; run < 5000; ++run) {
    fill(s, 0);
    if (LoadPcx(shown.c_str(), s, 0, 0) != -1) continue;
    ++loaded;
    const Bytes drawn = rows_of(s);
    const bool whole = std::any_of(std::begin(pictures), std::end(pictures), [&](const Picture& p) {
      for (uint16_t y = 0; y < 64; ++y)
        for (uint16_t x = 0; x < 64; ++x)
          if (drawn[y * 64u + x] != (x < p.w && y < p.h ? p.colour : 0)) return false;
      return rgb256() == p.levels;
    });
    if (!whole) {
      ADD_FAILURE() << "run " << run << ": a picture made of both files";
      break;
    }
  }
  stop = true;
  swapper.join();
  EXPECT_GT(loaded, 0);
}

// Rows that can no longer reach the screen are only read, and a hole of a sparse file is counted
// rather than read: loading by name must answer and draw exactly what decoding every byte from
// memory does. Each picture is 640 wide and far taller than the 64 x 32 screen: literals of
// colour 1, a hole of zeros, then literals of colour 2 that end the last row exactly, one short
// (the 0Ch marker is then its last pixel) or two short (a palette byte would be: damaged).
TEST_F(PcxTest, RowsPastTheScreenAndHolesGiveTheSameAnswer) {
  constexpr uint16_t kW = 640;
  struct Case {
    const char* what;
    uint16_t H;
    size_t first;  // bytes before the hole, the last a count of 1 when `count_last`
    bool count_last;
    size_t hole;
  };
  // 128 + 1,200,000 is a multiple of 4096 and ends a read block: the hole starts on a page of
  // its own with a count byte pending.
  const Case shapes[] = {
      {"the hole starts within a row", 3000, 40u * kW, false, 2000u * kW + 17},
      {"a count byte ends the block before the hole", 4000, 1'200'000, true, 1'300'000},
  };
  TempDir dir;
  for (const Case& c : shapes) {
    const size_t first_pixels = c.first;                            // a count of 1 is one pixel too
    const size_t hole_pixels = c.count_last ? c.hole - 1 : c.hole;  // one zero is the run's colour
    const size_t exact = size_t{kW} * c.H - first_pixels - hole_pixels;
    for (const size_t short_by : {size_t{0}, size_t{1}, size_t{2}}) {
      SCOPED_TRACE(std::string(c.what) + ", short by " + std::to_string(short_by));
      Bytes data(c.first, 1);
      if (c.count_last) data.back() = 0xC1;
      data.resize(c.first + c.hole, 0);
      data.resize(data.size() + exact - short_by, 2);
      const Bytes file = pcx_file(0, 0, kW - 1, c.H - 1, data);
      const auto path = dir.file("tall.pcx");
      const size_t hole_at = 128 + c.first;
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(std::fwrite(file.data(), 1, hole_at, f), hole_at);
      ASSERT_EQ(std::fseek(f, static_cast<long>(c.hole), SEEK_CUR), 0);
      const size_t rest = file.size() - hole_at - c.hole;
      ASSERT_EQ(std::fwrite(file.data() + hole_at + c.hole, 1, rest, f), rest);
      ASSERT_EQ(std::fclose(f), 0);
      const int16_t answer = short_by < 2 ? -1 : 0;
      const Palette8 before = levels_6bit();
      const Palette8 after = answer == -1 ? six_bit(std::span(file).last(768)) : before;
      for (const bool by_name : {true, false}) {
        SCOPED_TRACE(by_name ? "by name" : "from bytes");
        Screen& s = memory_screen(64, 32);
        set_rgb256(before);
        EXPECT_EQ(by_name ? LoadPcx(path.c_str(), s, 0, 0)
                          : LoadPcxMemory(file.data(), file.size(), s, 0, 0),
                  answer);
        EXPECT_EQ(rgb256(), after);
        EXPECT_EQ(rows_of(s), Bytes(64 * 32, 1));
      }
    }
  }
}

}  // namespace
