// SPDX-License-Identifier: Zlib
// Every input kept from fuzzing (tests/fuzz/regressions/<target>/) and every seed
// (tests/fuzz/corpus/<target>/) goes through its fuzz target's check again, in the ordinary
// build and under the sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "fuzz/menu_checks.h"
#include "support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  std::string (*check)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"pcx_memory", kivfuzz::CheckPcxMemory},   {"pcx_vesa", kivfuzz::CheckPcxVesa},
    {"sprite_file", kivfuzz::CheckSpriteFile}, {"input_script", kivfuzz::CheckInputScript},
    {"menu_file", kivfuzz::CheckMenuFile},     {"image_map", kivfuzz::CheckImageMap},
};

void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzRegressions : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegressions, KeptInputsHold) {
  const Target& target = GetParam();
  size_t replayed = 0;
  for (const char* kept : {"regressions", "corpus"}) {
    const fs::path dir = fs::path(KIVLIB_SOURCE_DIR) / "tests/fuzz" / kept / target.name;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      const std::vector<uint8_t> bytes = read_file(entry.path());
      EXPECT_EQ(target.check(bytes.data(), bytes.size()), "") << entry.path();
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0u) << "no seeds for " << target.name;
}

std::string target_name(const ::testing::TestParamInfo<Target>& target) {
  return target.param.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, ::testing::ValuesIn(kTargets), target_name);

class SpriteFinding : public kivtest::MachineTest {};

// The first fuzz finding, by hand: a block handed to the bank is drawn as a sprite, so its
// pixels are read as segments. Its 1 x 16 rectangle lies inside the clip rectangle, which sends
// it down the fast path, but the segment its pixels make lies at column 22, right of the clip
// rectangle: it must be cut there, not drawn because it is still on the screen.
TEST_F(SpriteFinding, ABlockDrawnAsASpriteKeepsInsideTheClipRectangle) {
  kivlib::Screen& s = memory_screen(32, 32);
  for (int y = 0; y < 32; ++y) std::fill_n(s.Lines[y], 32, uint8_t{0xEE});
  kivlib::SetClip(s, 0, 0, 10, 20);
  ASSERT_EQ(kivlib::SetMaxSpriteBank(1), 1);
  kivlib::Spr* block = kivlib::ReserveBlock(1, 16);
  auto* pixels = reinterpret_cast<uint8_t*>(block) + 13;
  const uint8_t as_segments[] = {1, 0, 20, 0, 0, 0, 3, 0, 7, 7, 7};  // Itera 1: (20, 0) x 3
  std::copy(std::begin(as_segments), std::end(as_segments), pixels);
  kivlib::PushSprite(0, block);
  kivlib::PutSprite(0, 2, 2);
  for (int y = 0; y < 32; ++y) {
    for (int x = 11; x < 32; ++x) EXPECT_EQ(s.Lines[y][x], 0xEE) << x << "," << y;
  }
}

}  // namespace
