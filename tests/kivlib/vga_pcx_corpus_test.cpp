// SPDX-License-Identifier: Zlib
// Picture files against other programs: files written by Pillow, ImageMagick and netpbm load
// as those programs decode them, damaged files fail, and files we write open in Pillow.
#include <gtest/gtest.h>

#include "fixtures/pcx/pcx_files.h"
#include "kivlib/vga_pcx.h"
#include "support/machine_fixture.h"
#include "support/screen_pixels.h"

namespace {

using namespace kivlib;
using namespace pcxtest;
using kivtest::MachineTest;
using kivtest::rows_of;

using PcxCorpusTest = MachineTest;

struct Stored {
  const char* stem;
  uint16_t width, height;
};

// Where a row is padded (Pillow's odd widths) the padding is read as pixels of the next row,
// so these compare with `.expected.raw` when there is one; every other file with the decode of
// the program that wrote it.
const Stored kGenerated[] = {
    {"odd37x11.pil", 37, 11},
    {"odd37x11.im", 37, 11},
    {"odd37x11.npbm", 37, 11},
    {"odd37x11.npbm-offset", 37, 11},
    {"photo640x480.pil", 640, 480},
    {"photo640x480.im", 640, 480},
    {"photo640x480.npbm", 640, 480},
    {"one1x1.pil", 1, 1},
    {"one1x1.im", 1, 1},
    {"one1x1.npbm", 1, 1},
    {"runs63_64_65.pil", 192, 6},
    {"runs63_64_65.im", 192, 6},
    {"runs63_64_65.npbm", 192, 6},
    {"allC0up64x8.pil", 64, 8},
    {"allC0up64x8.im", 64, 8},
    {"allC0up64x8.npbm", 64, 8},
    {"narrow2x50.pil", 2, 50},
    {"narrow2x50.im", 2, 50},
    {"narrow2x50.npbm", 2, 50},
    {"solid320x200.pil", 320, 200},
    {"solid320x200.im", 320, 200},
    {"solid320x200.npbm", 320, 200},
    {"rowseam65x4.pil", 65, 4},
    {"rowseam65x4.im", 65, 4},
    {"rowseam65x4.npbm", 65, 4},
    {"fewcol16_33x9.pil", 33, 9},
    {"fewcol16_33x9.im", 33, 9},
    {"fewcol16_33x9.npbm", 33, 9},
    {"grey256x4.pil", 256, 4},
    {"grey256x4.im", 256, 4},
    {"grey256x4.npbm", 256, 4},
};

fs::path expected_pixels(const std::string& stem) {
  const fs::path ours = fixture(stem + ".expected.raw");
  return fs::exists(ours) ? ours : fixture(stem + ".raw");
}

// The crafted files all carry the palette (3i, 3i+1, 3i+2) for entry i.
Palette8 crafted_palette() {
  Bytes p(768);
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>(i);
  return six_bit(p);
}

TEST_F(PcxCorpusTest, FilesOfOtherProgramsLoadOnMemoryScreens) {
  for (const Stored& f : kGenerated) {
    SCOPED_TRACE(f.stem);
    const std::string stem = std::string("generated/") + f.stem;
    set_rgb256(Palette8{});
    Screen& s = memory_screen(f.width, f.height);
    ASSERT_EQ(LoadPcx(fixture(stem + ".pcx").c_str(), s, 0, 0), -1);
    EXPECT_EQ(rows_of(s), read_file(expected_pixels(stem)));
    EXPECT_EQ(rgb256(), six_bit(read_file(fixture(stem + ".pal"))));
  }
}

TEST_F(PcxCorpusTest, FilesOfOtherProgramsLoadOnTheVesaScreen) {
  enter_vesa640();
  for (const Stored& f : kGenerated) {
    SCOPED_TRACE(f.stem);
    const std::string stem = std::string("generated/") + f.stem;
    set_rgb256(Palette8{});
    ASSERT_EQ(LoadPcx(fixture(stem + ".pcx").c_str(), vesa, 0, 0), -1);
    EXPECT_EQ(vesa_window(m->card().memory(), 0, 0, f.width, f.height),
              read_file(expected_pixels(stem)));
    EXPECT_EQ(rgb256(), six_bit(read_file(fixture(stem + ".pal"))));
    EXPECT_EQ(GetOut(), &vesa);
  }
}

TEST_F(PcxCorpusTest, OddCraftedFilesLoad) {
  const Stored files[] = {
      {"ok8x3", 8, 3},           {"version0", 8, 3},
      {"no_marker", 8, 3},       {"gap_before_palette", 8, 3},
      {"zero_count_runs", 8, 3}, {"padded_bpl8_w7", 7, 3},
      {"run_crosses_row", 8, 3},
  };
  for (const Stored& f : files) {
    SCOPED_TRACE(f.stem);
    const std::string stem = std::string("crafted/") + f.stem;
    const Bytes want = read_file(expected_pixels(stem));
    set_rgb256(Palette8{});
    Screen& s = memory_screen(f.width, f.height);
    ASSERT_EQ(LoadPcx(fixture(stem + ".pcx").c_str(), s, 0, 0), -1);
    EXPECT_EQ(rows_of(s), want);
    EXPECT_EQ(rgb256(), crafted_palette());
  }
}

TEST_F(PcxCorpusTest, DamagedCraftedFilesFail) {
  enter_vesa640();
  // Only the huge pictures get as far as drawing (65535 x 65535, and a window whose right edge
  // is before its left, which wraps to a huge width): they fail where their data ends.
  const std::pair<const char*, bool> files[] = {
      {"header_only", true},   {"shorter_than_palette", true}, {"truncated_raster", true},
      {"xmax_lt_xmin", false}, {"huge_dims", false},
  };
  const Palette8 before = crafted_palette();
  for (const auto& [name, draws_nothing] : files) {
    SCOPED_TRACE(name);
    const std::string path = fixture(std::string("crafted/") + name + ".pcx").string();
    set_rgb256(before);
    Screen& s = memory_screen(8, 3);
    EXPECT_EQ(LoadPcx(path.c_str(), s, 0, 0), 0);
    EXPECT_EQ(LoadPcx(path.c_str(), vesa, 0, 0), 0);
    EXPECT_EQ(rgb256(), before);
    EXPECT_EQ(GetOut(), &s);
    if (draws_nothing) {
      EXPECT_EQ(rows_of(s), Bytes(24, 0));
      EXPECT_EQ(vesa_window(m->card().memory(), 0, 0, 8, 3), Bytes(24, 0));
    }
  }
}

class PillowReadsOurFiles : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    python_ = pillow_python();
    if (python_.empty()) GTEST_SKIP() << "no python3 with Pillow";
  }

  // Saves the w x h rectangle at (x, y) of `scr` and checks what Pillow makes of it.
  void expect_pillow_reads(Screen& scr, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                           const Bytes& want) {
    const TempDir dir;
    const fs::path path = dir.file("ours.pcx");
    ASSERT_EQ(SavePcx(path.c_str(), scr, x, y, w, h), -1);
    PillowDecode got;
    ASSERT_TRUE(pillow_decode(python_, path, dir, got));
    EXPECT_EQ(got.width, w);
    EXPECT_EQ(got.height, h);
    EXPECT_EQ(got.mode, "P");
    EXPECT_EQ(got.pixels, want);
    ASSERT_EQ(got.palette.size(), 768u);
    for (int i = 0; i < 768; ++i) {
      const uint8_t level = rgb256()[i];
      // Pillow sees 8-bit levels: 0 stays 0, level c is c * 4 + 3.
      ASSERT_EQ(got.palette[i], level == 0 ? 0 : level * 4 + 3) << "palette byte " << i;
    }
  }

  // A palette with every 6-bit level, 0, 1 and 63 among them.
  static void set_levels() {
    Palette8 p{};
    for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((i * 7 + i / 64) & 63);
    set_rgb256(p);
  }

  std::string python_;
};

TEST_F(PillowReadsOurFiles, FromAMemoryScreen) {
  set_levels();
  // Odd widths, runs of every length up to 70, colours on both sides of 0xC0.
  for (const auto& [w, h] : {std::pair<uint16_t, uint16_t>{37, 11}, {1, 1}, {200, 75}}) {
    SCOPED_TRACE(w);
    Screen& s = memory_screen(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s.Lines[y][x] = pattern(x, y);
    expect_pillow_reads(s, 0, 0, w, h, rows_of(s));
  }
}

TEST_F(PillowReadsOurFiles, FromTheVesaScreen) {
  enter_vesa640();
  set_levels();
  for (int16_t y = 0; y < 480; ++y)
    for (int16_t x = 0; x < 640; ++x) PutByte(x, y, pattern(x, y));
  expect_pillow_reads(vesa, 0, 0, 640, 480, vesa_window(m->card().memory(), 0, 0, 640, 480));
  // A window that crosses a bank end (row 102.4) at an odd offset.
  expect_pillow_reads(vesa, 301, 95, 77, 15, vesa_window(m->card().memory(), 301, 95, 77, 15));
}

}  // namespace
