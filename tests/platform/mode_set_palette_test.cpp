// SPDX-License-Identifier: Zlib
// The DAC after a mode set: the video BIOS loads the standard palette when it sets a 256-colour
// mode, whatever the DAC held before, and leaves the DAC alone otherwise.
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/dos.h"
#include "platform/host/frame_watch.h"
#include "support/interrupts.h"
#include "support/machine_fixture.h"

namespace {

using platform::inportb;
using platform::outportb;
using Levels = std::vector<uint8_t>;

constexpr uint16_t kFailed = 0x014F;

// The 768 levels read back from a real card's DAC right after each of these mode sets.
const char* const kReadBack = KIVLIB_SOURCE_DIR "/tests/fixtures/dac/vga_default_palette.bin";

Levels read_back_from_a_real_card() {
  std::ifstream file(kReadBack, std::ios::binary);
  Levels levels{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(levels.size(), 768u) << "reading " << kReadBack;
  return levels;
}

platform::REGS int10(uint16_t ax, uint16_t bx = 0) { return kivtest::interrupt(0x10, ax, bx); }

// The whole DAC, through its ports, as a program reads it.
Levels read_dac() {
  outportb(0x3C7, 0);
  Levels levels(768);
  for (uint8_t& level : levels) level = inportb(0x3C9);
  return levels;
}

// A palette of the program's own, far from the standard one: no level below 57.
void fill_dac() {
  outportb(0x3C8, 0);
  for (int i = 0; i < 768; ++i) outportb(0x3C9, static_cast<uint8_t>(63 - i % 7));
}

struct ModeSet {
  uint16_t ax, bx;
};

// Mode 13h and the VESA modes, with display memory cleared and kept.
constexpr ModeSet kGraphicsModeSets[] = {
    {0x0013, 0},      {0x0093, 0},      {0x4F02, 0x0101},
    {0x4F02, 0x8101}, {0x4F02, 0x0103}, {0x4F02, 0x0107},
};

class ModeSetPaletteTest : public kivtest::MachineTest {};

TEST_F(ModeSetPaletteTest, GraphicsModeSetsLoadTheStandardPaletteWhateverTheDacHeld) {
  const Levels standard = read_back_from_a_real_card();
  for (const ModeSet& set : kGraphicsModeSets) {
    SCOPED_TRACE(testing::Message() << std::hex << set.ax << " " << set.bx);
    m = &platform::reset_headless_machine();
    int10(set.ax, set.bx);
    EXPECT_EQ(read_dac(), standard) << "from a machine just started";

    fill_dac();
    int10(set.ax, set.bx);
    EXPECT_EQ(read_dac(), standard) << "over another palette, in the same mode";

    int10(0x0003);
    fill_dac();
    int10(set.ax, set.bx);
    EXPECT_EQ(read_dac(), standard) << "over another palette, from text mode";
  }
}

// The load is 3C8h = 0 and 768 data bytes: afterwards both indices are at entry 0 and the
// DAC is writing, wherever a program had left them.
TEST_F(ModeSetPaletteTest, TheLoadLeavesTheIndicesAtEntryZero) {
  const Levels standard = read_back_from_a_real_card();
  for (const ModeSet& set : kGraphicsModeSets) {
    SCOPED_TRACE(testing::Message() << std::hex << set.ax << " " << set.bx);
    outportb(0x3C7, 9);  // reading from entry 9, writing at 10
    inportb(0x3C9);      // and one component into the entry
    int10(set.ax, set.bx);
    EXPECT_EQ(inportb(0x3C7), 0x00) << "state: writing";
    EXPECT_EQ(inportb(0x3C8), 0) << "write index";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(inportb(0x3C9), standard[i]) << "read " << i;

    outportb(0x3C7, 200);
    int10(set.ax, set.bx);
    for (uint8_t v : {1, 2, 3}) outportb(0x3C9, v);
    const std::array<uint8_t, 6> written{1, 2, 3, standard[3], standard[4], standard[5]};
    outportb(0x3C7, 0);
    for (uint8_t level : written) EXPECT_EQ(inportb(0x3C9), level);
  }
}

// Colours that every VGA shows after a mode set, as its BIOS has always loaded them.
TEST_F(ModeSetPaletteTest, KnownColoursOfTheStandardPalette) {
  struct Entry {
    int colour;
    uint8_t red, green, blue;
    const char* name;
  };
  const Entry kEntries[] = {
      {0, 0, 0, 0, "black"},
      {1, 0, 0, 42, "blue"},
      {6, 42, 21, 0, "brown"},
      {7, 42, 42, 42, "light grey"},
      {8, 21, 21, 21, "dark grey"},
      {14, 63, 63, 21, "yellow"},
      {15, 63, 63, 63, "white"},
      {16, 0, 0, 0, "the greys begin at black"},
      {31, 63, 63, 63, "and end at white"},
      {32, 0, 0, 63, "the hues begin at blue"},
      {40, 63, 0, 0, "red"},
      {48, 0, 63, 0, "green"},
      {255, 0, 0, 0, "the last eight are black"},
  };
  int10(0x4F02, 0x0101);
  const Levels dac = read_dac();
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(testing::Message() << e.colour << " " << e.name);
    EXPECT_EQ(dac[e.colour * 3], e.red);
    EXPECT_EQ(dac[e.colour * 3 + 1], e.green);
    EXPECT_EQ(dac[e.colour * 3 + 2], e.blue);
  }
  for (int grey = 17; grey < 31; ++grey) {
    EXPECT_LT(dac[(grey - 1) * 3], dac[grey * 3]) << "the greys rise: " << grey;
  }
}

class RefusingModeSetPaletteTest : public kivtest::MachineTest {
  platform::MachineConfig config() const override {
    platform::MachineConfig config;
    config.refused_modes = {0x101};
    config.display_memory_bytes = 1u << 20;  // too little for 1280x1024
    return config;
  }
};

// Text mode keeps its own palette, and a call that sets no mode has nothing to load: the
// levels, the indices and the version stay as they were.
TEST_F(RefusingModeSetPaletteTest, TextModeAndFailedModeSetsLeaveTheDacAsItWas) {
  ASSERT_EQ(int10(0x4F02, 0x0103).x.ax, 0x004F);
  const ModeSet kCalls[] = {
      {0x0003, 0},      {0x0083, 0},      {0x0012, 0},  // a BIOS mode this card does not have
      {0x4F02, 0x0101}, {0x4F02, 0x8101},               // refused
      {0x4F02, 0x0107},                                 // larger than display memory
      {0x4F02, 0x01FF}, {0x4F01, 0},      {0x4F03, 0}, {0x4F05, 0},
  };
  for (const ModeSet& call : kCalls) {
    SCOPED_TRACE(testing::Message() << std::hex << call.ax << " " << call.bx);
    fill_dac();
    const Levels before = read_dac();
    outportb(0x3C8, 77);
    outportb(0x3C9, 5);  // one component into entry 77
    const uint64_t version = m->dac().version();

    const platform::REGS answer = int10(call.ax, call.bx);
    if (call.ax == 0x4F02) {
      EXPECT_EQ(answer.x.ax, kFailed);
    }
    EXPECT_EQ(m->dac().version(), version);
    outportb(0x3C9, 6);  // the entry goes on where the program left it
    Levels expected = before;
    expected[77 * 3] = 5;
    expected[77 * 3 + 1] = 6;
    EXPECT_EQ(read_dac(), expected);
  }
}

// A program that draws before it loads a palette of its own sees the standard colours: the
// watch that shows the display takes the loaded palette, also when the mode set keeps the
// display's size and memory.
TEST_F(ModeSetPaletteTest, TheDisplayShowsTheLoadedColours) {
  platform::FrameWatch watch({16, 8, 0});
  int10(0x4F02, 0x0101);
  outportb(0x3C8, 0);
  for (int i = 0; i < 768; ++i) outportb(0x3C9, 0);  // a program blacks the palette out
  platform::display_window()[0] = 15;
  watch.look(m->card(), m->dac());
  ASSERT_EQ(watch.colours()[15], 0xFF000000u);

  int10(0x4F02, 0x8101);
  const platform::FrameWatch::Change change = watch.look(m->card(), m->dac());
  EXPECT_FALSE(change.mode);
  EXPECT_TRUE(change.picture);
  EXPECT_EQ(watch.pixels()[0], 15);
  EXPECT_EQ(watch.colours()[15], 0xFFFFFFFFu) << "white";
  EXPECT_EQ(watch.colours()[1], 0xFF0000AAu) << "blue, 42 widened to AAh";
}

}  // namespace
