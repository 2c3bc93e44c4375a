// SPDX-License-Identifier: Zlib
// Palette builders on palettes in memory, and the rotation of a range read back from the DAC.
#include "kivlib/palette_builders.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

#include "support/machine_fixture.h"

// Found by argument lookup, so they live with RGBrec.
namespace kivlib {

bool operator==(const RGBrec& a, const RGBrec& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::ostream& operator<<(std::ostream& os, const RGBrec& c) {
  return os << "(" << +c.red << ", " << +c.green << ", " << +c.blue << ")";
}

}  // namespace kivlib

namespace {

using kivlib::Paleta;
using kivlib::RGBrec;

// Entry k gets a colour of its own: red and green together give back k.
RGBrec distinct(int k) {
  return {static_cast<uint8_t>(k & 63), static_cast<uint8_t>(k >> 2),
          static_cast<uint8_t>(63 - (k & 63))};
}

// A palette of distinct colours with a guard entry on each side, so that a write outside the
// 256 entries shows.
struct Guarded {
  RGBrec before{7, 7, 7};
  Paleta pal;
  RGBrec after{9, 9, 9};

  Guarded() {
    for (int k = 0; k < 256; ++k) pal[k] = distinct(k);
  }
  bool guards_intact() const { return before == RGBrec{7, 7, 7} && after == RGBrec{9, 9, 9}; }
};
static_assert(sizeof(Guarded) == 774);

// Entries of `pal` other than lo..hi still hold their distinct colours.
void expect_untouched_outside(const Paleta& pal, int lo, int hi) {
  for (int k = 0; k < 256; ++k) {
    if (k < lo || k > hi) {
      EXPECT_EQ(pal[k], distinct(k)) << "entry " << k;
    }
  }
}

class PaletteBuildersTest : public kivtest::MachineTest {
 protected:
  // The DAC's entry k.
  RGBrec dac(int k) {
    const auto& levels = m->dac().levels();
    return {levels[k * 3u], levels[k * 3u + 1], levels[k * 3u + 2]};
  }
  void expect_dac_holds(const Paleta& pal) {
    for (int k = 0; k < 256; ++k) EXPECT_EQ(dac(k), pal[k]) << "DAC entry " << k;
  }
};

TEST_F(PaletteBuildersTest, GrayColorUsesThirtyTwoBitWeights) {
  // The weights 0.30, 0.59, 0.11 as 32-bit floats sum to 0.9999999851, so a pure grey loses a
  // level: 63 * 0.9999999851 = 62.99999906.
  struct Case {
    RGBrec in;
    uint8_t grey;
  };
  const Case cases[] = {
      {{63, 63, 63}, 62},
      {{1, 1, 1}, 0},
      {{32, 32, 32}, 31},
      {{0, 0, 0}, 0},
      {{63, 0, 0}, 18},
      {{0, 63, 0}, 37},
      {{0, 0, 63}, 6},
      // 12.0000005 + 11.7999995 + 0.77 = 24.57
      {{40, 20, 7}, 24},
  };
  Paleta pal{};
  for (size_t k = 0; k < std::size(cases); ++k) pal[k] = cases[k].in;
  kivlib::GrayColor(pal, 0, 255);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const uint8_t t = cases[k].grey;
    EXPECT_EQ(pal[k], (RGBrec{t, t, t})) << "from " << cases[k].in;
  }
}

TEST_F(PaletteBuildersTest, GrayColorTakesEveryGreyDownOneLevel) {
  Paleta pal;
  for (int k = 0; k < 256; ++k) {
    const auto l = static_cast<uint8_t>(k & 63);
    pal[k] = {l, l, l};
  }
  kivlib::GrayColor(pal, 0, 255);
  for (int k = 0; k < 256; ++k) {
    const auto t = static_cast<uint8_t>((k & 63) == 0 ? 0 : (k & 63) - 1);
    EXPECT_EQ(pal[k], (RGBrec{t, t, t})) << "entry " << k;
  }
}

TEST_F(PaletteBuildersTest, TonePaletteWeighsTruncatesCapsAndPicksComponents) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    RGBrec in;
    float red, green, blue;
    int16_t r, g, b;
    RGBrec out;
  };
  const Case cases[] = {
      {{63, 63, 63}, 2, 2, 2, -1, -1, -1, {63, 63, 63}},  // 378 capped
      {{63, 63, 63}, 2, 2, 2, 1, 0, 5, {63, 0, 63}},      // any non-zero flag fills
      {{40, 20, 7}, 0.5f, 0.5f, 0, -1, 0, 0, {30, 0, 0}},
      {{1, 0, 0}, 0.5f, 0, 0, -1, -1, -1, {0, 0, 0}},   // 0.5 truncated
      {{0, 0, 21}, 0, 0, 3, -1, -1, -1, {63, 63, 63}},  // exactly 63
      {{10, 10, 10}, 1, 1, 1, 0, 0, 0, {0, 0, 0}},      // no component set
      // Weights that give no level: below zero, too large to convert, not a number.
      {{10, 20, 30}, -1, 0.5f, 0, -1, -1, -1, {0, 0, 0}},
      {{1, 1, 1}, 1e30f, 0, 0, -1, -1, -1, {63, 63, 63}},
      {{1, 1, 1}, nan, 0, 0, -1, -1, -1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Paleta pal;
    for (int k = 0; k < 256; ++k) pal[k] = distinct(k);
    pal[255] = c.in;
    kivlib::TonePalette(pal, 255, 255, c.red, c.green, c.blue, c.r, c.g, c.b);
    EXPECT_EQ(pal[255], c.out) << c.in << " weights " << c.red << ", " << c.green << ", " << c.blue;
    expect_untouched_outside(pal, 255, 255);
  }
}

TEST_F(PaletteBuildersTest, RangeOperationsTouchOnlyTheirRange) {
  struct Range {
    uint8_t ci, cf;
    int lo, hi;  // entries that change
  };
  const Range ranges[] = {{0, 255, 0, 255}, {250, 255, 250, 255}, {7, 7, 7, 7},
                          {0, 0, 0, 0},     {20, 10, 1, 0},       {255, 0, 1, 0}};
  Paleta source;
  for (int k = 0; k < 256; ++k) source[k] = {1, 2, static_cast<uint8_t>(k & 63)};
  for (const Range& r : ranges) {
    SCOPED_TRACE(testing::Message() << "range " << +r.ci << ".." << +r.cf);
    Guarded fill, copy, tone;
    kivlib::PaletteRange(fill.pal, r.ci, r.cf, 5, 6, 7);
    kivlib::CopyPal(source, copy.pal, r.ci, r.cf);
    kivlib::TonePalette(tone.pal, r.ci, r.cf, 0, 0, 0, -1, -1, -1);
    for (int k = r.lo; k <= r.hi; ++k) {
      EXPECT_EQ(fill.pal[k], (RGBrec{5, 6, 7})) << "entry " << k;
      EXPECT_EQ(copy.pal[k], source[k]) << "entry " << k;
      EXPECT_EQ(tone.pal[k], (RGBrec{0, 0, 0})) << "entry " << k;
    }
    for (const Guarded* g : {&fill, &copy, &tone}) {
      expect_untouched_outside(g->pal, r.lo, r.hi);
      EXPECT_TRUE(g->guards_intact());
    }
  }
}

TEST_F(PaletteBuildersTest, CicleRotatesByOneEntryEitherWay) {
  const RGBrec a = distinct(10), b = distinct(11), c = distinct(12);
  struct Case {
    int16_t i, f;
    RGBrec at10, at11, at12;
  };
  const Case cases[] = {{10, 12, b, c, a}, {12, 10, c, a, b}, {11, 11, a, b, c}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "Cicle(" << k.i << ", " << k.f << ")");
    Guarded g;
    kivlib::BlackPal();
    const uint64_t index_writes = m->counters().port_writes(0x3C8);
    kivlib::Cicle(g.pal, k.i, k.f);
    EXPECT_EQ(g.pal[10], k.at10);
    EXPECT_EQ(g.pal[11], k.at11);
    EXPECT_EQ(g.pal[12], k.at12);
    expect_untouched_outside(g.pal, 10, 12);
    // The whole palette goes to the DAC, even when nothing moved.
    EXPECT_EQ(m->counters().port_writes(0x3C8) - index_writes, 256u);
    expect_dac_holds(g.pal);
  }
}

TEST_F(PaletteBuildersTest, CicleOfTheWholePaletteStaysInside) {
  Guarded up, down;
  kivlib::Cicle(up.pal, 0, 255);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(up.pal[k], distinct((k + 1) % 256)) << "entry " << k;
  EXPECT_TRUE(up.guards_intact());

  kivlib::Cicle(down.pal, 255, 0);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(down.pal[k], distinct((k + 255) % 256)) << "entry " << k;
  EXPECT_TRUE(down.guards_intact());
  expect_dac_holds(down.pal);

  // 255 more turns bring the palette back where it started.
  for (int turn = 0; turn < 255; ++turn) kivlib::Cicle(up.pal, 0, 255);
  expect_untouched_outside(up.pal, 1, 0);
  expect_dac_holds(up.pal);
}

}  // namespace
