// SPDX-License-Identifier: Zlib
// The VGA DAC and the fades.
//
//   3C8h  write: index of the entry the next three data writes set
//   3C7h  write: index of the entry the next three data reads return
//   3C9h  data: red, green, blue of the current entry; the DAC moves on after the third
//   3DAh  read: input status, bit 0 set while the display is blanked
//
// Every DAC write goes through ArrayPal, which always writes all 256 entries. The fades keep a
// working copy of the DAC on the stack, change a range of it a step at a time and write it
// whole after each step.
#include "kivlib/paletas.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "detail/palette_span.h"
#include "kivlib/palette_builders.h"
#include "platform/dos.h"

namespace kivlib {

Paleta RGB256{};

namespace {

using detail::each_entry;

constexpr uint16_t kReadIndex = 0x3C7;
constexpr uint16_t kWriteIndex = 0x3C8;
constexpr uint16_t kData = 0x3C9;
constexpr uint16_t kStatus = 0x3DA;
constexpr uint8_t kDisplayDisabled = 0x01;

constexpr int16_t kGroupSize = 85;
constexpr int16_t kLastStep = 63;

struct State {
  uint8_t Fspeed = 1;  // levels per fade step, and the growth of the step counter
};
State state;

// Writes `count` entries from `first` down, each as its index and then red, green and blue. One
// call for the lot: the same port writes, far cheaper on the host than one call each.
void write_entries(const RGBrec* colores, int16_t first, int16_t count) {
  std::array<platform::PortWrite, kGroupSize * 4> writes;
  size_t n = 0;
  for (int16_t index = first; index > first - count; --index) {
    const RGBrec& colour = colores[index];
    writes[n++] = {kWriteIndex, static_cast<uint8_t>(index)};
    writes[n++] = {kData, colour.red};
    writes[n++] = {kData, colour.green};
    writes[n++] = {kData, colour.blue};
  }
  platform::outportb_each(writes.data(), n);
}

// One fade: `step` changes the working palette, which is then written with `Time` extra waits;
// as many steps as it takes the counter to pass 63 by Fspeed.
template <typename Step>
void fade(RGBrec* work, uint8_t Time, Step step) {
  for (int16_t j = 0; j <= kLastStep; j = static_cast<int16_t>(j + state.Fspeed)) {
    step();
    ArrayPal(work);
    if (Time > 0) WRETRACE(Time);
  }
}

// One step of level `c` down towards black.
uint8_t darker(uint8_t c, uint8_t speed) { return c > speed ? static_cast<uint8_t>(c - speed) : 0; }

// One step of level `c` towards `t`. The rise is computed wide and capped at the target: an
// 8-bit sum would wrap for steps of 194 or more and send the level away from its target.
uint8_t towards(uint8_t c, uint8_t t, uint8_t speed) {
  if (c > t) {
    const int16_t lower = static_cast<int16_t>(c - speed);
    c = lower > t ? static_cast<uint8_t>(lower) : t;
  }
  if (c < t) {
    const int16_t higher = static_cast<int16_t>(c + speed);
    c = higher > t ? t : static_cast<uint8_t>(higher);
  }
  return c;
}

}  // namespace

void ArrayPal(const RGBrec* colores) {
  int16_t A = 255;
  while (A > 1) {
    WRETRACE(1);
    write_entries(colores, A, kGroupSize);
    A = static_cast<int16_t>(A - kGroupSize);
  }
  write_entries(colores, 0, 1);
}

void PalArray(RGBrec* colores) {
  platform::outportb(kReadIndex, 0);
  std::array<uint8_t, 768> levels;
  platform::inportsb(kData, levels.data(), levels.size());
  for (int16_t i = 0; i < 256; ++i) {
    colores[i] = {levels[i * 3u], levels[i * 3u + 1], levels[i * 3u + 2]};
  }
}

void BlackPal() {
  Paleta black{};
  ArrayPal(black);
}

void SetRGB(uint8_t Col, uint8_t R, uint8_t G, uint8_t B) {
  Paleta pal;
  PalArray(pal);
  pal[Col] = {R, G, B};
  ArrayPal(pal);
}

void GetRGB(uint8_t Col, uint8_t* R, uint8_t* G, uint8_t* B) {
  Paleta pal;
  PalArray(pal);
  *R = pal[Col].red;
  *G = pal[Col].green;
  *B = pal[Col].blue;
}

void FadeOff(uint8_t Ci, uint8_t Cf, uint8_t Time) {
  Paleta FPal;
  PalArray(FPal);
  const uint8_t speed = state.Fspeed;
  fade(FPal, Time, [&] {
    each_entry(Ci, Cf, [&](int16_t i) {
      RGBrec& c = FPal[i];
      c = {darker(c.red, speed), darker(c.green, speed), darker(c.blue, speed)};
    });
  });
  PaletteRange(FPal, Ci, Cf, 0, 0, 0);
  ArrayPal(FPal);
}

void FadeTo(const RGBrec* Pal, uint8_t Ci, uint8_t Cf, uint8_t Time) {
  Paleta TPal;
  PalArray(TPal);
  const uint8_t speed = state.Fspeed;
  fade(TPal, Time, [&] {
    each_entry(Ci, Cf, [&](int16_t i) {
      RGBrec& c = TPal[i];
      const RGBrec& t = Pal[i];
      c = {towards(c.red, t.red, speed), towards(c.green, t.green, speed),
           towards(c.blue, t.blue, speed)};
    });
  });
  ArrayPal(Pal);
}

void SetSpeedFade(uint8_t Speed) { state.Fspeed = Speed > 0 ? Speed : 1; }

void WaitVBL() {
  while ((platform::inportb(kStatus) & kDisplayDisabled) != 0) {
  }
}

void WRETRACE(int16_t n) {
  for (int16_t k = 0; k < n; ++k) WaitVBL();
}

}  // namespace kivlib

namespace kivlib::detail {

void reset_paletas() {
  std::memset(RGB256, 0, sizeof RGB256);
  state = State{};
}

}  // namespace kivlib::detail
