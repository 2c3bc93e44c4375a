// SPDX-License-Identifier: Zlib
// The input status register 3DAh as a function of machine time. These are proportions of the
// model over a second of machine time, not timings of the host.
#include "platform/display_timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/machine_fixture.h"

namespace {

using platform::DisplayTiming;

constexpr uint8_t kDisabled = 0x01;
constexpr uint8_t kRetrace = 0x08;
constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kStepNs = 250;  // far below the 4.9 us of a horizontal blank

struct Tally {
  int64_t samples = 0, disabled = 0, retrace = 0;
  int disabled_rises = 0, retrace_rises = 0;
};

Tally sample_one_second() {
  const DisplayTiming timing;
  Tally tally;
  uint8_t previous = timing.status(0);
  for (int64_t t = 0; t < kSecond; t += kStepNs) {
    const uint8_t status = timing.status(t);
    ++tally.samples;
    tally.disabled += (status & kDisabled) != 0;
    tally.retrace += (status & kRetrace) != 0;
    tally.disabled_rises += (status & kDisabled) != 0 && (previous & kDisabled) == 0;
    tally.retrace_rises += (status & kRetrace) != 0 && (previous & kRetrace) == 0;
    previous = status;
  }
  return tally;
}

TEST(DisplayTimingTest, ProportionsOfASecond) {
  const Tally tally = sample_one_second();
  const double retrace = 100.0 * tally.retrace / tally.samples;
  const double disabled = 100.0 * tally.disabled / tally.samples;
  EXPECT_GE(retrace, 0.3);
  EXPECT_LE(retrace, 0.5);
  EXPECT_GE(disabled, 22.0);
  EXPECT_LE(disabled, 26.0);
  EXPECT_EQ(tally.retrace_rises, 70);
}

// Display-disabled rises once per visible line; the blank lines of the frame hold it high.
TEST(DisplayTimingTest, DisplayDisabledRisesOncePerVisibleLine) {
  const Tally tally = sample_one_second();
  EXPECT_EQ(tally.disabled_rises, 480 * 70);

  const DisplayTiming timing;
  const int64_t frame = DisplayTiming::kFrameNs;
  std::vector<int> rises(DisplayTiming::kLines, 0);
  uint8_t previous = timing.status(frame - kStepNs);
  for (int64_t t = 0; t < frame; t += kStepNs) {
    const uint8_t status = timing.status(t);
    if ((status & kDisabled) != 0 && (previous & kDisabled) == 0) {
      ++rises[static_cast<size_t>(t * DisplayTiming::kLines / frame)];
    }
    previous = status;
  }
  for (int line = 0; line < DisplayTiming::kLines; ++line) {
    EXPECT_EQ(rises[line], line < 480 ? 1 : 0) << "line " << line;
  }
}

TEST(DisplayTimingTest, RetraceLiesInsideTheVerticalBlank) {
  const DisplayTiming timing;
  for (int64_t t = 0; t < kSecond / 10; t += kStepNs) {
    const uint8_t status = timing.status(t);
    if ((status & kRetrace) != 0) {
      ASSERT_NE(status & kDisabled, 0) << t;
    }
  }
}

TEST(DisplayTimingTest, NextFrameStartsAfterNow) {
  const int64_t frame = DisplayTiming::kFrameNs;
  EXPECT_EQ(DisplayTiming::next_frame_ns(0), frame);
  EXPECT_EQ(DisplayTiming::next_frame_ns(frame - 1), frame);
  EXPECT_EQ(DisplayTiming::next_frame_ns(frame), 2 * frame);
}

class StatusPortTest : public kivtest::MachineTest {};

// The wait of a fade: polling 3DAh moves machine time on, so retrace comes within a frame.
TEST_F(StatusPortTest, PollingReachesRetraceAndItsEndWithinAFrame) {
  const int64_t start = m->now_ns();
  while ((platform::inportb(0x3DA) & kRetrace) != 0) {
  }
  while ((platform::inportb(0x3DA) & kRetrace) == 0) {
    ASSERT_LT(m->now_ns() - start, 2 * DisplayTiming::kFrameNs);
  }
  const int64_t retrace = m->now_ns();
  EXPECT_EQ(DisplayTiming().status(retrace) & kRetrace, kRetrace);
  while ((platform::inportb(0x3DA) & kRetrace) != 0) {
    ASSERT_LT(m->now_ns() - retrace, DisplayTiming::kFrameNs / 50);
  }
}

}  // namespace
