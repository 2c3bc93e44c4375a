// SPDX-License-Identifier: Zlib
// The DAC port sequences, the waits on the status register and the two fades, read back from
// the machine's trace and its DAC.
#include "kivlib/paletas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "support/machine_fixture.h"

namespace {

using kivlib::RGBrec;
using platform::TraceEvent;
using Levels = std::array<uint8_t, 768>;

// Judges the palette routines by the port traffic they cause and by the levels left in the DAC.
// decode() turns the machine's trace into a string of letters, which runs() shortens and the tests
// compare with strings built from kWholeWrite and kWholeRead. The fixture loads the DAC through
// the ports and then clears trace and counters, so that only the library's own traffic is counted.
// Tests that look at the palette after each fade step call remember_dac() between the load and the
// fade, because decode() replays the writes onto that copy. Tests that set no fade speed count on
// a step of 1.
constexpr uint16_t kReadIndex = 0x3C7;
constexpr uint16_t kWriteIndex = 0x3C8;
// Three bytes here, red, green and blue, make one entry, after which the DAC moves on to the next
// index by itself. load_dac() relies on this to set the index just once.
constexpr uint16_t kData = 0x3C9;
// Bit 0 is set while the display is blanked, horizontally or vertically; bit 3 is set during
// vertical retrace.
constexpr uint16_t kStatus = 0x3DA;

// What the trace shows, one letter per token: W a wait that ended (a status read with bit 0
// clear; the reads with it set are the polls of that wait), E an entry written (index then three
// data bytes), P the read index set, r a data byte read, ? anything else.
struct Decoded {
  std::string tokens;
  std::vector<uint8_t> indices;  // entry of each E, in order
  std::vector<RGBrec> colours;   // bytes of each E as written to the port
  std::vector<Levels> palettes;  // the DAC as written, at each write of entry 0
};

// The dac argument is the state before the trace began. It is a private copy that takes each write
// in turn, so entries not yet written keep their starting levels.
Decoded decode(const std::vector<TraceEvent>& trace, Levels dac) {
  Decoded out;
  auto is_out = [&](size_t k, uint16_t port) {
    // The bounds test comes first because the look-ahead below asks for k + 1 to k + 3, which may
    // lie past the end of the trace.
    return k < trace.size() && trace[k].kind == TraceEvent::Kind::PortOut && trace[k].a == port;
  };
  for (size_t k = 0; k < trace.size(); ++k) {
    const TraceEvent& e = trace[k];
    const bool in = e.kind == TraceEvent::Kind::PortIn;
    if (in && e.a == kStatus) {
      // Polls with bit 0 set add no letter, so the string does not depend on how long a wait
      // lasted.
      if ((e.b & 1) == 0) out.tokens += 'W';
    } else if (in && e.a == kData) {
      out.tokens += 'r';
    } else if (is_out(k, kReadIndex)) {
      out.tokens += 'P';
    } else if (is_out(k, kWriteIndex) && is_out(k + 1, kData) && is_out(k + 2, kData) &&
               is_out(k + 3, kData)) {
      const uint8_t i = static_cast<uint8_t>(e.b);
      const RGBrec c{static_cast<uint8_t>(trace[k + 1].b), static_cast<uint8_t>(trace[k + 2].b),
                     static_cast<uint8_t>(trace[k + 3].b)};
      out.tokens += 'E';
      out.indices.push_back(i);
      out.colours.push_back(c);
      // The DAC keeps six bits, so 200 written is 8 kept, while colours holds the raw 200. Entry 5
      // lands at levels 15, 16 and 17.
      dac[i * 3u] = c.red & 63;
      dac[i * 3u + 1] = c.green & 63;
      dac[i * 3u + 2] = c.blue & 63;
      // The library writes entries from 255 down to 0, so entry 0 completes a palette and the copy
      // is one whole step.
      if (i == 0) out.palettes.push_back(dac);
      // With the loop's own increment this passes all four events of the entry.
      k += 3;
    } else {
      // Stray events leave a mark, so traffic that a test does not expect breaks the comparison
      // instead of going unseen.
      out.tokens += '?';
    }
  }
  return out;
}

// "WEEE" as "W E*3", so that a failing comparison stays readable.
std::string runs(const std::string& tokens) {
  std::string out;
  for (size_t k = 0; k < tokens.size();) {
    // A run is at least one letter long, so k moves on in every round.
    size_t n = 1;
    while (k + n < tokens.size() && tokens[k + n] == tokens[k]) ++n;
    if (!out.empty()) out += ' ';
    out += tokens[k];
    if (n > 1) out += '*' + std::to_string(n);
    k += n;
  }
  return out;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

// Three waited groups of 85 cover entries 255-171, 170-86 and 85-1. Entry 0 follows the last group
// without a wait of its own, so runs() shows that group as E*86.
const std::string kWholeWrite =
    "W" + repeat("E", 85) + "W" + repeat("E", 85) + "W" + repeat("E", 85) + "E";
const std::string kWholeRead = "P" + repeat("r", 768);

// A palette whose every level differs from its neighbours', as the DAC keeps it (0-63).
Levels pattern() {
  Levels levels{};
  // Steps of 7 modulo 64 go through all 64 values before repeating: 3, 10, 17 for entry 0, then
  // 24, 31, 38. A shift by one level or one entry therefore shows.
  for (size_t k = 0; k < levels.size(); ++k) levels[k] = static_cast<uint8_t>((k * 7 + 3) % 64);
  return levels;
}

RGBrec entry(const Levels& levels, int i) {
  return {levels[i * 3u], levels[i * 3u + 1], levels[i * 3u + 2]};
}

void to_paleta(const Levels& levels, kivlib::Paleta& pal) {
  for (int i = 0; i < 256; ++i) pal[i] = entry(levels, i);
}

bool same(const RGBrec& a, const RGBrec& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class PaletasTest : public kivtest::MachineTest {
 protected:
  // Loads the DAC behind the library's back, then starts a clean trace and clean counters.
  void load_dac(const Levels& levels) {
    platform::outportb(kWriteIndex, 0);
    for (uint8_t v : levels) platform::outportb(kData, v);
    // Comes after the load, so its 768 data writes are not counted as the library's.
    start_trace();
  }
  void start_trace() {
    m->counters() = {};
    m->trace().clear();
    m->set_tracing(true);
  }
  // Without remember_dac() the replay starts from black: tokens, indices and colours still hold,
  // but palettes has wrong levels for entries not yet written.
  Decoded traced() const { return decode(m->trace(), before_); }
  Levels dac() const { return m->dac().levels(); }
  uint64_t waits() const {
    uint64_t n = 0;
    for (const TraceEvent& e : m->trace()) {
      // A wait ends at its first read with bit 0 clear, so counting those reads counts waits,
      // however many polls came before.
      n += e.kind == TraceEvent::Kind::PortIn && e.a == kStatus && (e.b & 1) == 0;
    }
    return n;
  }
  // Machine time at line `line` of the next frame, `permille` of the way into that line.
  int64_t next_frame_at(int line, int permille) const {
    // Counting from the next frame keeps the target ahead of the present time.
    const int64_t frame = platform::DisplayTiming::next_frame_ns(m->now_ns());
    const int64_t in_line = (line * 1000 + permille) * platform::DisplayTiming::kFrameNs /
                            (platform::DisplayTiming::kLines * 1000);
    return frame + in_line;
  }
  // Call it after load_dac() and before the library call under test.
  void remember_dac() { before_ = dac(); }

 private:
  Levels before_{};
};

// Raw bytes, some above 63, to see that they reach the port as they are.
TEST_F(PaletasTest, ArrayPalWritesEachEntryByIndexTopDownInThreeWaitedGroups) {
  kivlib::Paleta pal;
  for (int i = 0; i < 256; ++i) {
    // Each channel follows a rule of its own, so swapped channels show: entry 200 is 200, 55, 157.
    pal[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
              static_cast<uint8_t>(i ^ 0x55)};
  }
  start_trace();
  kivlib::ArrayPal(pal);

  const Decoded d = traced();
  EXPECT_EQ(runs(d.tokens), runs(kWholeWrite));
  ASSERT_EQ(d.indices.size(), 256u);
  for (size_t k = 0; k < 255; ++k) EXPECT_EQ(d.indices[k], 255 - k) << "write " << k;
  EXPECT_EQ(d.indices[255], 0);
  for (size_t k = 0; k < 256; ++k) {
    EXPECT_TRUE(same(d.colours[k], pal[d.indices[k]])) << "entry " << int{d.indices[k]};
  }
  for (int i = 0; i < 256; ++i) {
    // The port got the raw bytes, but the DAC holds their low six bits.
    EXPECT_TRUE(same(entry(dac(), i), {static_cast<uint8_t>(pal[i].red & 63),
                                       static_cast<uint8_t>(pal[i].green & 63),
                                       static_cast<uint8_t>(pal[i].blue & 63)}))
        << "entry " << i;
  }
  EXPECT_EQ(m->counters().port_writes(kData), 768u);
  // One index write per entry: the DAC's own advance goes upwards and is no help to a palette
  // written downwards.
  EXPECT_EQ(m->counters().port_writes(kWriteIndex), 256u);
  EXPECT_EQ(m->counters().port_writes(kReadIndex), 0u);
  EXPECT_EQ(m->counters().port_reads(kData), 0u);
}

TEST_F(PaletasTest, ArrayPalStartsEachGroupOnlyAfterTheBlankingEnds) {
  m->advance_to(next_frame_at(485, 0));  // vertical blanking: the first wait has to poll
  start_trace();
  kivlib::Paleta pal{};
  kivlib::ArrayPal(pal);

  const std::vector<TraceEvent>& t = m->trace();
  // Counts the status reads that open the trace with bit 0 set, the polls of the first wait.
  size_t polls = 0;
  while (polls < t.size() && t[polls].a == kStatus && (t[polls].b & 1) != 0) ++polls;
  // At that rate one whole line gives about 27 reads, so more than 100 cannot come from horizontal
  // blanking alone.
  EXPECT_GT(polls, 100u);  // 40 blank lines of about 27 us, one read a microsecond
  ASSERT_LT(polls, t.size());
  EXPECT_EQ(t[polls].a, kStatus);
  EXPECT_EQ(t[polls].b & 1, 0);
  ASSERT_LT(polls + 1, t.size());
  EXPECT_EQ(t[polls + 1].a, kWriteIndex);
  EXPECT_EQ(t[polls + 1].b, 255);
}

TEST_F(PaletasTest, PalArraySetsTheReadIndexOnceAndReadsAllEntriesUpwardsWithoutWaiting) {
  const Levels levels = pattern();
  load_dac(levels);
  kivlib::Paleta pal;
  kivlib::PalArray(pal);

  const std::vector<TraceEvent>& t = m->trace();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0].kind, TraceEvent::Kind::PortOut);
  EXPECT_EQ(t[0].a, kReadIndex);
  EXPECT_EQ(t[0].b, 0);
  // The exact match also rules out waiting, since a wait that ended would show as a W.
  EXPECT_EQ(runs(traced().tokens), runs(kWholeRead));
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(same(pal[i], entry(levels, i))) << "entry " << i;
}

TEST_F(PaletasTest, BlackPalWritesAWholeBlackPalette) {
  // Starts from colours, so that the black found afterwards is BlackPal's doing.
  load_dac(pattern());
  kivlib::BlackPal();

  EXPECT_EQ(runs(traced().tokens), runs(kWholeWrite));
  EXPECT_EQ(dac(), Levels{});
  kivlib::Paleta back;
  // Filled with 0xFF so that the zeros checked below must have come from PalArray.
  std::memset(back, 0xFF, sizeof back);
  kivlib::PalArray(back);
  for (const RGBrec& e : back) EXPECT_TRUE(same(e, {0, 0, 0}));
}

TEST_F(PaletasTest, WaitVBLPollsOnlyWhileBlankedAndIgnoresTheRetraceBit) {
  struct Case {
    int line, permille;
    bool polls;
  };
  const Case cases[] = {
      {100, 100, false},  // showing pixels: one read
      {100, 900, true},   // horizontal blanking
      {491, 0, true},     // vertical retrace, bit 3 set
      {500, 0, true},     // vertical blanking after the retrace
  };
  for (const Case& c : cases) {
    m->advance_to(next_frame_at(c.line, c.permille));
    start_trace();
    kivlib::WaitVBL();
    const std::vector<TraceEvent>& t = m->trace();
    ASSERT_FALSE(t.empty());
    for (size_t k = 0; k < t.size(); ++k) {
      EXPECT_EQ(t[k].a, kStatus);
      // All reads but the last must see bit 0 set, and the last must see it clear: the wait stops
      // at the first chance. With a single read, that read is the last.
      EXPECT_EQ(t[k].b & 1, k + 1 == t.size() ? 0 : 1) << "line " << c.line << " read " << k;
    }
    EXPECT_EQ(t.size() > 1, c.polls) << "line " << c.line;
  }
}

TEST_F(PaletasTest, WRETRACEWaitsNTimesAndNotAtAllForZeroOrLess) {
  // The lowest 16-bit value is here because, taken as unsigned, it would mean 32768 waits.
  const std::pair<int16_t, uint64_t> cases[] = {{-32768, 0}, {-3, 0}, {0, 0}, {1, 1}, {5, 5}};
  for (const auto& [n, expected] : cases) {
    start_trace();
    kivlib::WRETRACE(n);
    EXPECT_EQ(waits(), expected) << "n = " << n;
    if (expected == 0) {
      // Stricter than a count of zero waits: not even one poll is allowed.
      EXPECT_TRUE(m->trace().empty()) << "n = " << n;
    }
  }
}

TEST_F(PaletasTest, SetRGBReadsAndRewritesTheWholeDacChangingOneEntry) {
  const Levels levels = pattern();
  load_dac(levels);
  kivlib::SetRGB(5, 63, 0, 0);

  // Changing one entry costs a full read and a full write with its three waits.
  EXPECT_EQ(runs(traced().tokens), runs(kWholeRead + kWholeWrite));
  Levels expected = levels;
  expected[15] = 63;
  expected[16] = 0;
  expected[17] = 0;
  EXPECT_EQ(dac(), expected);
}

TEST_F(PaletasTest, GetRGBReadsTheDacWithoutWritingIt) {
  const Levels levels = pattern();
  load_dac(levels);
  for (int col : {0, 5, 128, 255}) {
    // No level in the DAC goes above 63, so 0xFF left in place would show as an answer not given.
    uint8_t r = 0xFF, g = 0xFF, b = 0xFF;
    kivlib::GetRGB(static_cast<uint8_t>(col), &r, &g, &b);
    EXPECT_TRUE(same({r, g, b}, entry(levels, col))) << "entry " << col;
  }
  EXPECT_EQ(m->counters().port_writes(kData), 0u);
  EXPECT_EQ(m->counters().port_writes(kWriteIndex), 0u);
  EXPECT_EQ(m->counters().port_reads(kStatus), 0u);
  EXPECT_EQ(dac(), levels);
}

TEST_F(PaletasTest, SetRGBThenGetRGBGivesTheLevelsBack) {
  const int cases[][4] = {{0, 1, 2, 3}, {5, 63, 0, 0}, {200, 0, 63, 17}, {255, 63, 63, 63}};
  for (const auto& c : cases) {
    const auto col = static_cast<uint8_t>(c[0]);
    kivlib::SetRGB(col, static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
                   static_cast<uint8_t>(c[3]));
    uint8_t r = 0, g = 0, b = 0;
    kivlib::GetRGB(col, &r, &g, &b);
    EXPECT_EQ(r, c[1]) << "entry " << c[0];
    EXPECT_EQ(g, c[2]) << "entry " << c[0];
    EXPECT_EQ(b, c[3]) << "entry " << c[0];
  }
}

// What the menu does after drawing a picture on a black DAC.
TEST_F(PaletasTest, FadeToOfEntryZeroRaisesOnlyItThenWritesTheWholeTarget) {
  Levels target = pattern();
  // One level that arrives early, one that never moves and one that needs 63 steps.
  target[0] = 10;
  target[1] = 0;
  target[2] = 63;
  to_paleta(target, kivlib::RGB256);
  load_dac(Levels{});
  remember_dac();
  kivlib::FadeTo(kivlib::RGB256, 0, 0, 5);

  const Decoded d = traced();
  // The start is read once. Each of the 64 steps is a whole write plus the 5 waits asked for, and
  // a last write puts down the full target.
  EXPECT_EQ(runs(d.tokens), runs(kWholeRead + repeat(kWholeWrite + "WWWWW", 64) + kWholeWrite));
  ASSERT_EQ(d.palettes.size(), 65u);
  for (int step = 1; step <= 64; ++step) {
    Levels expected{};
    // Red stops at 10 from step 10 on, while blue is still 10 there and reaches 63 at step 63. All
    // entries but 0 stay black until the last write.
    expected[0] = static_cast<uint8_t>(std::min(step, 10));
    expected[2] = static_cast<uint8_t>(std::min(step, 63));
    EXPECT_EQ(d.palettes[step - 1], expected) << "step " << step;
  }
  EXPECT_EQ(d.palettes.back(), target);
  EXPECT_EQ(dac(), target);
  EXPECT_EQ(m->counters().port_writes(kData), 65u * 768u);
  // 64 steps of 3 + 5 waits and 3 for the last write: 515.
  EXPECT_EQ(waits(), 64u * 8u + 3u);
}

TEST_F(PaletasTest, FadeToWithAnEmptyRangeRewritesTheStartThenWritesTheTarget) {
  const Levels start = pattern();
  Levels target{};
  // 63 - v never equals v for a whole number, so every level of the target differs from the start.
  for (size_t k = 0; k < target.size(); ++k) target[k] = static_cast<uint8_t>(63 - start[k]);
  kivlib::Paleta pal;
  to_paleta(target, pal);
  load_dac(start);
  remember_dac();
  kivlib::FadeTo(pal, 200, 100, 0);

  const Decoded d = traced();
  EXPECT_EQ(runs(d.tokens), runs(kWholeRead + repeat(kWholeWrite, 65)));
  ASSERT_EQ(d.palettes.size(), 65u);
  // No entry lies in 200 to 100, so nothing moves during the steps; the closing write then sets
  // all entries, whatever the range.
  for (size_t k = 0; k < 64; ++k) EXPECT_EQ(d.palettes[k], start) << "step " << k + 1;
  EXPECT_EQ(dac(), target);
}

// One level of entry 7 stepped alone: what each of the first steps leaves.
struct LevelCase {
  uint8_t speed, start, target;
  // Just the first steps; the fade may make more than are listed.
  std::vector<uint8_t> steps;
};

TEST_F(PaletasTest, FadeToStepsALevelBySpeedWithoutPassingTheTarget) {
  // From 40 to 37 by 2 the levels are 38, then 37, since 36 would pass the target. From 60 by 200
  // the sum is 260, which is 4 in eight bits, yet the level must stop at 63.
  const LevelCase cases[] = {
      {1, 0, 3, {1, 2, 3, 3}},   {1, 5, 2, {4, 3, 2, 2}},   {2, 1, 0, {0, 0}}, {2, 0, 1, {1, 1}},
      {2, 40, 37, {38, 37, 37}}, {3, 10, 63, {13, 16, 19}}, {100, 60, 3, {3}}, {64, 0, 63, {63}},
      {200, 60, 63, {63}},  // a step that would wrap an 8-bit level
      {255, 62, 63, {63}},
  };
  for (const LevelCase& c : cases) {
    Levels start = pattern();
    start[7 * 3] = c.start;
    // Start and target differ in one level alone, the red of entry 7 at index 21.
    Levels target = start;
    target[7 * 3] = c.target;
    kivlib::Paleta pal;
    to_paleta(target, pal);
    kivlib::SetSpeedFade(c.speed);
    load_dac(start);
    remember_dac();
    kivlib::FadeTo(pal, 7, 7, 0);

    const Decoded d = traced();
    // Strictly more, because the last palette is the closing write of the target and not a step.
    // Speed 100 makes one step and so two palettes.
    ASSERT_GT(d.palettes.size(), c.steps.size());
    for (size_t k = 0; k < c.steps.size(); ++k) {
      EXPECT_EQ(d.palettes[k][7 * 3], c.steps[k])
          << "speed " << int{c.speed} << " from " << int{c.start} << " step " << k + 1;
    }
    EXPECT_EQ(dac(), target);
  }
}

TEST_F(PaletasTest, FadeOffStepsALevelDownBySpeedToBlack) {
  // From 10 by 3 the levels are 7, 4, 1 and then 0: the last step would go below zero and is cut.
  const LevelCase cases[] = {
      {1, 3, 0, {2, 1, 0, 0}}, {2, 1, 0, {0, 0}}, {3, 10, 0, {7, 4, 1, 0}},
      {63, 63, 0, {0}},        {255, 63, 0, {0}},
  };
  for (const LevelCase& c : cases) {
    Levels start = pattern();
    start[7 * 3 + 1] = c.start;
    kivlib::SetSpeedFade(c.speed);
    load_dac(start);
    remember_dac();
    kivlib::FadeOff(7, 7, 0);

    const Decoded d = traced();
    ASSERT_GT(d.palettes.size(), c.steps.size());
    for (size_t k = 0; k < c.steps.size(); ++k) {
      EXPECT_EQ(d.palettes[k][7 * 3 + 1], c.steps[k])
          << "speed " << int{c.speed} << " from " << int{c.start} << " step " << k + 1;
    }
  }
}

TEST_F(PaletasTest, FadeOffBlacksItsRangeAndLeavesTheOtherEntries) {
  struct Case {
    uint8_t ci, cf;
  };
  // The whole palette, an inner range, one ending at the top entry and an empty one.
  for (const Case c : {Case{0, 255}, Case{10, 20}, Case{250, 255}, Case{30, 29}}) {
    const Levels start = pattern();
    load_dac(start);
    remember_dac();
    kivlib::FadeOff(c.ci, c.cf, 0);

    // The traffic is the same for every range, the empty one too: 64 steps at speed 1 and a
    // closing write.
    EXPECT_EQ(runs(traced().tokens), runs(kWholeRead + repeat(kWholeWrite, 65)))
        << "range " << int{c.ci} << "-" << int{c.cf};
    Levels expected = start;
    // An int counter, since an 8-bit one could never pass a cf of 255.
    for (int i = c.ci; i <= c.cf; ++i) {
      expected[i * 3u] = expected[i * 3u + 1] = expected[i * 3u + 2] = 0;
    }
    EXPECT_EQ(dac(), expected) << "range " << int{c.ci} << "-" << int{c.cf};
  }
}

// Both fades make floor(63 / speed) + 1 steps; 0 is taken as 1 so that a fade still ends.
TEST_F(PaletasTest, SetSpeedFadeSetsTheNumberOfStepsOfBothFades) {
  const std::pair<uint8_t, uint64_t> cases[] = {{1, 64}, {2, 32}, {3, 22},  {4, 16},
                                                {63, 2}, {64, 1}, {255, 1}, {0, 64}};
  kivlib::Paleta pal{};
  for (const auto& [speed, steps] : cases) {
    kivlib::SetSpeedFade(speed);
    start_trace();
    // The counts do not depend on the colours, so it does not matter that the DAC is already black
    // after the first round.
    kivlib::FadeTo(pal, 0, 255, 2);
    EXPECT_EQ(m->counters().port_writes(kData), (steps + 1) * 768) << "FadeTo speed " << +speed;
    // Each step waits 3 times for its write and 2 for the delay; the closing write adds 3. Speed 3
    // gives 22 * 5 + 3 = 113.
    EXPECT_EQ(waits(), steps * 5 + 3) << "FadeTo speed " << +speed;

    start_trace();
    kivlib::FadeOff(0, 255, 0);
    EXPECT_EQ(m->counters().port_writes(kData), (steps + 1) * 768) << "FadeOff speed " << +speed;
    // With no delay only the writes wait, 3 times each: speed 4 gives 17 * 3 = 51.
    EXPECT_EQ(waits(), (steps + 1) * 3) << "FadeOff speed " << +speed;
  }
}

TEST_F(PaletasTest, ResetClearsRGB256AndPutsTheFadeStepBackToOne) {
  // Both pieces of state are moved off their defaults first, or the reset would have nothing to
  // undo.
  kivlib::SetSpeedFade(4);
  kivlib::RGB256[3] = {1, 2, 3};
  kivlib::detail::reset_library();

  for (const RGBrec& e : kivlib::RGB256) EXPECT_TRUE(same(e, {0, 0, 0}));
  start_trace();
  kivlib::FadeOff(0, 0, 0);
  // 64 steps and the closing write mean a step of 1; the speed of 4 would have given 17 writes.
  EXPECT_EQ(m->counters().port_writes(kData), 65u * 768u);
}

}  // namespace
