// SPDX-License-Identifier: Zlib
// Palette cycling and tone ramps. The top half of the screen is a grey ramp that runs sideways,
// yet no pixel is ever redrawn: each frame Cicle rotates the palette entries the bars are drawn
// in. The bottom half is a tone ramp made from the same greys with TonePalette. A left click
// turns the cycling round; the right button ends the program.
//
//   palette_cycle [machine options]      (--help lists them)
#include <kivlib/kivlib.h>
#include <platform/dos.h>
#include <platform/program.h>

#include <cstdint>
#include <utility>

namespace {

using namespace kivlib;

constexpr int16_t kLevels = 64;                       // one bar per DAC level, 0 to 63
constexpr int16_t kBarWidth = 640 / kLevels;          // the bars fill the 640 columns
constexpr int16_t kRampEntry = 32;                    // first entry of the cycled grey ramp
constexpr int16_t kToneEntry = kRampEntry + kLevels;  // first entry of the tone ramp
constexpr uint8_t kLeft = 1;
constexpr uint8_t kRight = 2;

// Waits for the start of the next vertical retrace (bit 3 of the input status port, 3DAh): one
// step of the cycle a frame. WaitVBL only waits for the display to show pixels, which it
// does most of the time, so it cannot pace a frame.
void WaitFrame() {
  constexpr uint16_t kStatusPort = 0x3DA;
  constexpr uint8_t kRetrace = 8;
  while (platform::inportb(kStatusPort) & kRetrace) {
  }
  while (!(platform::inportb(kStatusPort) & kRetrace)) {
  }
}

// Entries kRampEntry on hold the greys 0 to 63. The tone ramp starts as the same greys and
// becomes yellow half as bright again, capped at 63: TonePalette makes each entry's tone red x
// 1.5 and puts it in the red and green components only.
void BuildPalette(RGBrec* pal) {
  for (int16_t level = 0; level < kLevels; ++level) {
    const auto grey = static_cast<uint8_t>(level);
    pal[kRampEntry + level] = {grey, grey, grey};
    pal[kToneEntry + level] = {grey, grey, grey};
  }
  TonePalette(pal, kToneEntry, kToneEntry + kLevels - 1, 1.5f, 0.0f, 0.0f, -1, -1, 0);
}

// Bar k of each half in entry k of its ramp; the pixels stay as they are from here on.
void DrawBars() {
  for (int16_t bar = 0; bar < kLevels; ++bar) {
    const auto left = static_cast<int16_t>(bar * kBarWidth);
    const auto right = static_cast<int16_t>(left + kBarWidth - 1);
    Box(left, 0, right, 239, static_cast<uint8_t>(kRampEntry + bar));
    Box(left, 240, right, 479, static_cast<uint8_t>(kToneEntry + bar));
  }
}

int CyclePalette(const platform::ProgramArguments&) {
  if (InitGraphMode(VESA640) == 0) return platform::kProgramFailed;
  Screen screen;
  NewRealVesa(screen);
  SetOut(screen);
  uint16_t buttons = 0;
  InitMouse(&buttons);

  Paleta pal{};
  BuildPalette(pal);
  ArrayPal(pal);
  DrawBars();

  // Cicle(pal, from, to) moves the colour of entry `from` to entry `to` and every entry between
  // one place towards `from`: from the low end, each bar takes the colour of the bar on its
  // right and the ramp runs left; swapped, it runs right.
  int16_t from = kRampEntry;
  int16_t to = kRampEntry + kLevels - 1;
  uint8_t held = 0;
  for (;;) {
    Cicle(pal, from, to);
    WaitFrame();
    const uint8_t now = Kmouse();
    if (now & kRight) break;
    if ((now & kLeft) && !(held & kLeft)) std::swap(from, to);  // on the press, once
    held = now;
  }
  SetCO80();  // back to text mode, as a DOS program leaves the screen
  return platform::kProgramDone;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Program program{
      "palette_cycle",
      "Palette cycling and tone ramps: a grey ramp that runs by rotating its palette entries\n"
      "(left click: the other way round; right button: end), over a tone ramp.",
      {},
      ""};
  return platform::run_program(argc, argv, program, CyclePalette);
}
