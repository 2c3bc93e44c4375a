// SPDX-License-Identifier: Zlib
// A score line over a picture, written with the video BIOS's teletype output (int 10h, 0Eh)
// the way a DOS game wrote its status line: the cursor set to the top row (02h), then one
// character a call. The picture is bands of colour drawn with the library; each left click
// scores 10 and the line is written again over itself; the right button ends the program.
//
//   score_line [machine options]      (--help lists them)
#include <kivlib/kivlib.h>
#include <platform/dos.h>
#include <platform/program.h>

#include <cstdint>
#include <cstdio>

namespace {

using namespace kivlib;

constexpr int kVideoBios = 0x10;
constexpr uint8_t kWhite = 15;      // of the standard palette the mode set loads
constexpr int16_t kFirstBand = 32;  // the palette's first ramp of hues
constexpr int16_t kBands = 24;
constexpr int16_t kBandHeight = 480 / kBands;
constexpr uint8_t kLeft = 1;
constexpr uint8_t kRight = 2;

void SetCursor(uint8_t row, uint8_t column) {
  platform::REGS regs{};
  regs.h.ah = 0x02;
  regs.h.bh = 0;  // page 0
  regs.h.dh = row;
  regs.h.dl = column;
  platform::int86(kVideoBios, &regs, &regs);
}

// Each character through 0Eh in colour `colour`; the cursor moves on as it goes.
void Teletype(const char* text, uint8_t colour) {
  for (const char* c = text; *c != '\0'; ++c) {
    platform::REGS regs{};
    regs.h.ah = 0x0E;
    regs.h.al = static_cast<uint8_t>(*c);
    regs.h.bl = colour;  // in a 256-colour mode the colour itself, bit 7 included
    platform::int86(kVideoBios, &regs, &regs);
  }
}

// The picture: one band of the palette's hue ramp every kBandHeight lines.
void DrawPicture() {
  for (int16_t band = 0; band < kBands; ++band) {
    const auto top = static_cast<int16_t>(band * kBandHeight);
    Box(0, top, 639, static_cast<int16_t>(top + kBandHeight - 1),
        static_cast<uint8_t>(kFirstBand + band));
  }
}

// The line takes the top row of 8x16 cells; only the cells it writes cover the picture.
void ShowScore(int score, int hits) {
  char line[40];
  std::snprintf(line, sizeof line, "SCORE %05d  HITS %d", score, hits);
  SetCursor(0, 0);
  Teletype(line, kWhite);
}

int ScoreLine(const platform::ProgramArguments&) {
  if (InitGraphMode(VESA640) == 0) return platform::kProgramFailed;
  Screen screen;
  NewRealVesa(screen);
  SetOut(screen);
  uint16_t buttons = 0;
  InitMouse(&buttons);

  DrawPicture();
  int score = 0;
  int hits = 0;
  ShowScore(score, hits);
  uint8_t held = 0;
  for (;;) {
    const uint8_t now = Kmouse();
    if (now & kRight) break;
    if ((now & kLeft) && !(held & kLeft)) {  // on the press, once
      score += 10;
      ++hits;
      ShowScore(score, hits);
    }
    held = now;
  }
  SetCO80();
  return platform::kProgramDone;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Program program{
      "score_line",
      "A score line written with the video BIOS's teletype output over a picture (left click:\n"
      "10 more; right button: end).",
      {},
      ""};
  return platform::run_program(argc, argv, program, ScoreLine);
}
