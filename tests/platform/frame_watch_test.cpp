// SPDX-License-Identifier: Zlib
// The frame watch: what it reports changed between two looks, whichever way the program drew,
// and the colour table it keeps.
#include "platform/host/frame_watch.h"

#include <array>
#include <cstring>

#include "platform/dos.h"
#include "support/interrupts.h"
#include "support/machine_fixture.h"

namespace {

using platform::FrameWatch;

constexpr FrameWatch::ColourLayout kArgb{16, 8, 0};
constexpr uint32_t kBank = platform::VesaCard::kWindowBytes;

void int10(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
  kivtest::interrupt(0x10, ax, bx, 0, dx);
}
void set_window(uint16_t position) { int10(0x4F05, 0x0000, position); }

void set_colour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  platform::outportb(0x3C8, index);
  platform::outportb(0x3C9, red);
  platform::outportb(0x3C9, green);
  platform::outportb(0x3C9, blue);
}

class FrameWatchTest : public kivtest::MachineTest {
 protected:
  FrameWatch::Change look() { return watch.look(m->card(), m->dac()); }
  // The picture looked at matches display memory, byte for byte.
  void expect_matches_memory() {
    const std::vector<uint8_t>& memory = m->card().memory();
    ASSERT_EQ(std::memcmp(watch.pixels().data(), memory.data(), watch.pixels().size()), 0);
  }

  FrameWatch watch{kArgb};
};

TEST_F(FrameWatchTest, TextModeShowsTheBlankScreenAndAModeSetANewSize) {
  EXPECT_FALSE(look().mode);
  EXPECT_EQ(watch.width(), 0);
  EXPECT_EQ(watch.shown_width(), FrameWatch::kBlankWidth);
  EXPECT_EQ(watch.shown_height(), FrameWatch::kBlankHeight);

  int10(0x0013);
  const FrameWatch::Change change = look();
  EXPECT_TRUE(change.mode);
  EXPECT_TRUE(change.picture);
  EXPECT_EQ(watch.shown_width(), 320);
  EXPECT_EQ(watch.shown_height(), 200);
  EXPECT_EQ(watch.pixels().size(), 320u * 200u);
  EXPECT_FALSE(look().picture) << "nothing drawn since";
}

// The program writes the window directly, with no call the machine sees: every such write,
// in whichever bank, must reach the next look, and a look after none reports nothing.
TEST_F(FrameWatchTest, SeesEveryWriteThroughTheWindow) {
  int10(0x4F02, 0x101);
  look();
  struct Case {
    uint16_t bank;
    uint32_t offset;
  };
  const std::array<Case, 4> cases{{{0, 0}, {0, kBank - 1}, {1, 5}, {4, 0xAFFF}}};
  uint8_t value = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank * kBank + c.offset);
    set_window(c.bank);
    look();
    platform::display_window()[c.offset] = ++value;
    EXPECT_TRUE(look().picture);
    EXPECT_EQ(watch.pixels()[c.bank * kBank + c.offset], value);
    EXPECT_FALSE(look().picture);
  }
  expect_matches_memory();
}

// A frame drawn across banks: what went into a bank the window has left is seen too.
TEST_F(FrameWatchTest, SeesWritesToBanksTheWindowLeftBeforeTheLook) {
  int10(0x4F02, 0x101);
  look();
  platform::display_window()[10] = 1;
  set_window(1);
  platform::display_window()[20] = 2;
  EXPECT_TRUE(look().picture);
  EXPECT_EQ(watch.pixels()[10], 1);
  EXPECT_EQ(watch.pixels()[kBank + 20], 2);
  expect_matches_memory();
}

// A bank switch or a mode set that leaves the picture as it was is no change; one that clears
// it is.
TEST_F(FrameWatchTest, ComparesThePictureAfterBiosCalls) {
  int10(0x4F02, 0x101);
  platform::display_window()[7] = 9;
  look();
  set_window(1);
  set_window(0);
  EXPECT_FALSE(look().picture);

  int10(0x4F02, 0x8101);  // keeps display memory
  EXPECT_FALSE(look().picture);
  int10(0x4F02, 0x101);  // clears it
  const FrameWatch::Change cleared = look();
  EXPECT_FALSE(cleared.mode);
  EXPECT_TRUE(cleared.picture);
  EXPECT_EQ(watch.pixels()[7], 0);
}

TEST_F(FrameWatchTest, WritesPastThePictureAreNoChange) {
  int10(0x4F02, 0x101);
  look();
  set_window(5);  // 327680: past the 307200 bytes of the picture
  look();
  platform::display_window()[0] = 1;
  EXPECT_FALSE(look().picture);
}

// A look tells the rows its changes lie on, so that only those are converted and drawn again,
// through the window or after a bank switch, whatever the blocks the compare takes; new colours
// are told apart, as every row may then look different.
TEST_F(FrameWatchTest, TellsTheRowsThatChanged) {
  struct Case {
    const char* what;
    uint16_t bank;  // the window's while writing; another than the last look's: a whole compare
    std::array<uint32_t, 2> offsets;  // in the bank, written with new values
    int first_row, end_row;
  };
  const std::array<Case, 6> cases{{
      {"one pixel", 0, {100 * 640 + 5, 100 * 640 + 5}, 100, 101},
      {"a row's ends", 0, {640, 2 * 640 - 1}, 1, 2},
      {"across rows", 0, {3 * 640 + 639, 101 * 640}, 3, 102},
      {"the window's last byte", 0, {kBank - 1, kBank - 1}, 102, 103},
      {"after a bank switch", 1, {0, 2000}, 102, 106},
      {"the picture's last byte", 4, {0xAFFF, 0xAFFF}, 479, 480},
  }};
  int10(0x4F02, 0x101);
  look();
  uint8_t value = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_window(c.bank);
    ++value;
    for (const uint32_t offset : c.offsets) platform::display_window()[offset] = value;
    const FrameWatch::Change change = look();
    EXPECT_TRUE(change.picture);
    EXPECT_FALSE(change.whole());
    EXPECT_EQ(change.first_row, c.first_row);
    EXPECT_EQ(change.end_row, c.end_row);
  }
  expect_matches_memory();

  set_colour(1, 1, 2, 3);
  const FrameWatch::Change colours = look();
  EXPECT_TRUE(colours.picture);
  EXPECT_TRUE(colours.whole());
  EXPECT_EQ(colours.first_row, colours.end_row) << "no pixel changed";
}

// The colours follow the DAC, widened to 8 bits, in the layout the back end asked for.
TEST_F(FrameWatchTest, ColoursFollowTheDacInTheLayoutAskedFor) {
  struct Case {
    FrameWatch::ColourLayout layout;
    uint32_t expected;
  };
  const std::array<Case, 2> cases{{{kArgb, 0xFFFF2804u}, {{0, 8, 16}, 0xFF0428FFu}}};
  for (const Case& c : cases) {
    FrameWatch layout_watch{c.layout};
    int10(0x4F02, 0x101);
    set_colour(3, 0, 0, 0);
    layout_watch.look(m->card(), m->dac());
    set_colour(3, 63, 10, 1);
    EXPECT_TRUE(layout_watch.look(m->card(), m->dac()).picture);
    EXPECT_EQ(layout_watch.colours()[3], c.expected);
    EXPECT_FALSE(layout_watch.look(m->card(), m->dac()).picture);
  }
}

// What the watch relies on: the card's version moves with every change of display memory the
// machine sees, and with nothing else.
TEST_F(FrameWatchTest, CardVersionMovesWithModeSetsAndBankSwitchesOnly) {
  platform::VesaCard& card = m->card();
  int10(0x4F02, 0x101);
  uint64_t version = card.version();
  platform::display_window()[0] = 1;
  set_window(0);  // where it already is
  EXPECT_EQ(card.version(), version);
  set_window(2);
  EXPECT_NE(card.version(), version);
  version = card.version();
  int10(0x4F02, 0x8101);
  EXPECT_NE(card.version(), version);
  version = card.version();
  card.set_granularity(4);
  EXPECT_NE(card.version(), version);
}

}  // namespace
