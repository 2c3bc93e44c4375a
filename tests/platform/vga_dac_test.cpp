// SPDX-License-Identifier: Zlib
// The VGA DAC through its ports 3C6h-3C9h.
#include <initializer_list>

#include "support/machine_fixture.h"

namespace {

using platform::inportb;
using platform::outportb;

// Drives the palette by port writes and checks the result mostly in the machine's own DAC state.
// An index written to 3C8h picks the entry, then 3C9h takes its red, green and blue in turn.
// level() reads the flat array at entry * 3 + component, so looking at a stored value does not
// disturb the port indexes. Checks for 0 in entries not yet written rely on the DAC starting out
// black.
class VgaDacTest : public kivtest::MachineTest {
 protected:
  uint8_t level(int entry, int component) { return m->dac().levels()[entry * 3 + component]; }
  void write_entry(uint8_t entry, uint8_t r, uint8_t g, uint8_t b) {
    outportb(0x3C8, entry);
    for (uint8_t v : {r, g, b}) outportb(0x3C9, v);
  }
};

TEST_F(VgaDacTest, LevelsAreStoredAsSixBits) {
  outportb(0x3C8, 0);
  // Only the low six bits survive: 0x40 and 0x80 become 0, and 0xC1 becomes 0x01.
  for (uint8_t v : {0xFF, 0x40, 0x3F, 0x80, 0xC1, 0x2A}) outportb(0x3C9, v);
  EXPECT_EQ(level(0, 0), 0x3F);
  EXPECT_EQ(level(0, 1), 0x00);
  EXPECT_EQ(level(0, 2), 0x3F);
  EXPECT_EQ(level(1, 0), 0x00);
  EXPECT_EQ(level(1, 1), 0x01);
  EXPECT_EQ(level(1, 2), 0x2A);
}

TEST_F(VgaDacTest, WritingMovesOnEveryThirdByteAndWrapsAfter255) {
  outportb(0x3C8, 254);
  for (int i = 0; i < 12; ++i) outportb(0x3C9, static_cast<uint8_t>(i + 1));
  const int entries[] = {254, 255, 0, 1};
  for (int n = 0; n < 4; ++n) {
    // Entry 254 gets 1 to 3, 255 gets 4 to 6, 0 gets 7 to 9 and 1 gets 10 to 12.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(level(entries[n], c), n * 3 + c + 1) << n << c;
  }
  EXPECT_EQ(level(2, 0), 0);
}

TEST_F(VgaDacTest, ReadingMovesOnEveryThirdByteAndWrapsAfter255) {
  write_entry(255, 1, 2, 3);
  write_entry(0, 4, 5, 6);
  outportb(0x3C7, 255);
  for (int expected = 1; expected <= 6; ++expected) EXPECT_EQ(inportb(0x3C9), expected);
}

TEST_F(VgaDacTest, EachComponentIsStoredAsSoonAsItIsWritten) {
  outportb(0x3C8, 5);
  outportb(0x3C9, 0x12);
  EXPECT_EQ(level(5, 0), 0x12);
  EXPECT_EQ(level(5, 1), 0);
  outportb(0x3C9, 0x13);
  EXPECT_EQ(level(5, 1), 0x13);
  // Starting over leaves what was written so far.
  outportb(0x3C8, 6);
  outportb(0x3C9, 0x14);
  EXPECT_EQ(level(5, 0), 0x12);
  EXPECT_EQ(level(5, 1), 0x13);
  EXPECT_EQ(level(5, 2), 0);
  EXPECT_EQ(level(6, 0), 0x14);
}

TEST_F(VgaDacTest, WriteIndexAlsoSetsTheReadIndex) {
  write_entry(10, 7, 8, 9);
  write_entry(11, 1, 1, 1);
  outportb(0x3C8, 10);
  EXPECT_EQ(inportb(0x3C9), 7);
  EXPECT_EQ(inportb(0x3C9), 8);
  EXPECT_EQ(inportb(0x3C9), 9);
  EXPECT_EQ(inportb(0x3C8), 10);  // reading did not move the write index
}

TEST_F(VgaDacTest, ReadIndexSetsTheWriteIndexToTheNextEntry) {
  write_entry(20, 30, 31, 32);
  outportb(0x3C7, 20);
  // These go to entry 21, because writing 20 to 3C7h left the write index one further on.
  for (uint8_t v : {40, 41, 42}) outportb(0x3C9, v);
  EXPECT_EQ(level(20, 0), 30);
  EXPECT_EQ(level(21, 0), 40);
  EXPECT_EQ(level(21, 2), 42);
  EXPECT_EQ(inportb(0x3C9), 30);  // reading starts where 3C7h said

  outportb(0x3C7, 255);
  outportb(0x3C9, 50);
  EXPECT_EQ(level(0, 0), 50);  // 255 + 1 wraps
}

TEST_F(VgaDacTest, PelMaskReadsAllOnes) {
  EXPECT_EQ(inportb(0x3C6), 0xFF);
  outportb(0x3C6, 0x0F);
  EXPECT_EQ(inportb(0x3C6), 0xFF);
}

TEST_F(VgaDacTest, VersionChangesOnlyWhenALevelChanges) {
  const uint64_t before = m->dac().version();
  write_entry(3, 0, 0, 0);  // already black
  EXPECT_EQ(m->dac().version(), before);
  // One component that differs is enough to raise the version.
  write_entry(3, 0, 1, 0);
  EXPECT_GT(m->dac().version(), before);
}

}  // namespace
