// SPDX-License-Identifier: Zlib
// A title screen that waits for a key, as DOS programs began. The prompt bar blinks twice a
// second, timed by the BIOS wait (int 15h, 86h), while the program looks for a key (int 16h,
// 01h) between the blinks. The key pressed is shown as a bar as many times 4 pixels long as its
// scan code; Escape then ends the program, any other key shows itself again.
//
//   press_any_key [machine options]      (--help lists them)
#include <kivlib/kivlib.h>
#include <platform/dos.h>
#include <platform/program.h>

#include <cstdint>

namespace {

using namespace kivlib;

// Colours of the standard palette that a 256-colour mode set loads.
constexpr uint8_t kBlue = 1;
constexpr uint8_t kGreen = 2;
constexpr uint8_t kCyan = 3;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kWhite = 15;
constexpr uint8_t kEscape = 0x1B;
constexpr uint32_t kBlinkUs = 250'000;  // the prompt is on for this long, then off as long
constexpr uint32_t kLookUs = 10'000;    // the keyboard is looked at this often meanwhile

// Waits `us` microseconds of the BIOS clock: the host rests, no loop spins.
void WaitUs(uint32_t us) {
  platform::REGS regs{};
  regs.h.ah = 0x86;
  regs.x.cx = static_cast<uint16_t>(us >> 16);
  regs.x.dx = static_cast<uint16_t>(us & 0xFFFF);
  platform::int86(0x15, &regs, &regs);
}

// Whether a key waits in the BIOS buffer (the zero flag clear), without taking it.
bool KeyWaiting() {
  platform::REGS regs{};
  regs.h.ah = 0x01;
  platform::int86(0x16, &regs, &regs);
  return (regs.x.flags & 0x40) == 0;
}

// Takes the next key (waiting for one): the scan code in the high byte, ASCII in the low.
uint16_t ReadKey() {
  platform::REGS regs{};
  regs.h.ah = 0x00;
  platform::int86(0x16, &regs, &regs);
  return regs.x.ax;
}

void DrawTitle() {
  Box(0, 0, 639, 479, kBlue);
  Box(120, 100, 519, 179, kCyan);  // the title's place
}

// The prompt bar blinks until a key is there.
void BlinkUntilAKey() {
  for (bool on = true;; on = !on) {
    Box(220, 320, 419, 343, on ? kYellow : kBlue);
    for (uint32_t waited = 0; waited < kBlinkUs; waited += kLookUs) {
      if (KeyWaiting()) return;
      WaitUs(kLookUs);
    }
  }
}

// The key as a bar: its scan code times 4 pixels, on a green band.
void ShowKey(uint16_t key) {
  const auto scan = static_cast<int16_t>(key >> 8);
  Box(0, 400, 639, 439, kGreen);
  if (scan > 0) Box(0, 410, static_cast<int16_t>(scan * 4 - 1), 429, kWhite);
}

int PressAnyKey(const platform::ProgramArguments&) {
  if (InitGraphMode(VESA640) == 0) return platform::kProgramFailed;
  Screen screen;
  NewRealVesa(screen);
  SetOut(screen);
  DrawTitle();
  BlinkUntilAKey();
  for (uint16_t key = ReadKey();; key = ReadKey()) {
    ShowKey(key);
    if ((key & 0xFF) == kEscape) break;
  }
  SetCO80();
  return platform::kProgramDone;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Program program{
      "press_any_key",
      "A title screen that waits for a key, its prompt blinking by the BIOS clock; each key is\n"
      "shown as a bar of its scan code; Escape ends.",
      {},
      ""};
  return platform::run_program(argc, argv, program, PressAnyKey);
}
