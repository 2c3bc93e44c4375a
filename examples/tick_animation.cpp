// SPDX-License-Identifier: Zlib
// An animation timed by the BIOS clock: a square steps 8 pixels to the right at every timer tick
// (int 1Ah, 00h: 18.2 a second), whatever the machine's speed, and comes round again at the right
// edge. The program waits for each tick by reading the count again, which lets the host rest. Any
// key (int 16h) ends it.
//
//   tick_animation [machine options]      (--help lists them)
#include <kivlib/kivlib.h>
#include <platform/dos.h>
#include <platform/program.h>

#include <cstdint>

namespace {

using namespace kivlib;

constexpr uint8_t kBlack = 0;
constexpr uint8_t kRed = 4;
constexpr int16_t kSide = 16;
constexpr int16_t kStep = 8;
constexpr int16_t kTop = 232;
constexpr uint32_t kPlaces = 640 / kStep;

// The timer ticks since midnight.
uint32_t Ticks() {
  platform::REGS regs{};
  regs.h.ah = 0x00;
  platform::int86(0x1A, &regs, &regs);
  return (uint32_t{regs.x.cx} << 16) | regs.x.dx;
}

bool KeyWaiting() {
  platform::REGS regs{};
  regs.h.ah = 0x01;
  platform::int86(0x16, &regs, &regs);
  return (regs.x.flags & 0x40) == 0;
}

void DrawSquare(uint32_t place, uint8_t colour) {
  const auto left = static_cast<int16_t>(place * kStep);
  Box(left, kTop, static_cast<int16_t>(left + kSide - 1), kTop + kSide - 1, colour);
}

int Animate(const platform::ProgramArguments&) {
  if (InitGraphMode(VESA640) == 0) return platform::kProgramFailed;
  Screen screen;
  NewRealVesa(screen);
  SetOut(screen);
  const uint32_t start = Ticks();
  uint32_t place = 0;
  DrawSquare(place, kRed);
  while (!KeyWaiting()) {
    const uint32_t now = Ticks();
    // The place the tick count gives; the count goes back to 0 at midnight.
    const uint32_t due = (now >= start ? now - start : now) % kPlaces;
    if (due == place) continue;
    DrawSquare(place, kBlack);
    place = due;
    DrawSquare(place, kRed);
  }
  SetCO80();
  return platform::kProgramDone;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Program program{
      "tick_animation",
      "A square that steps right at every BIOS timer tick, 18.2 a second; any key ends.",
      {},
      ""};
  return platform::run_program(argc, argv, program, Animate);
}
