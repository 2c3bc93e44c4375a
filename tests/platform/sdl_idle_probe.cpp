// SPDX-License-Identifier: Zlib
// Measures what a program polling a still mouse costs the host under the window back end:
// enters mode 101h, draws bars, polls interrupt 33h service 3 for a while and prints the share
// of one core it used. Not a test: run it by hand under a display, for instance
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" BUILD/tests/sdl_idle_probe [SECONDS] [SCALE]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/sdl_backend.h"

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sixteen vertical bars of a grey ramp in the first bank, so a screenshot shows it worked.
void draw_bars() {
  platform::outportb(0x3C8, 0);
  for (int i = 0; i < 16; ++i) {
    const auto level = static_cast<uint8_t>(i * 4 + 3);
    for (int c = 0; c < 3; ++c) platform::outportb(0x3C9, level);
  }
  uint8_t* window = platform::display_window();
  for (int offset = 0; offset < 0x10000; ++offset) {
    window[offset] = static_cast<uint8_t>((offset % 640) / 40);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  platform::SdlOptions options;
  options.scale = argc > 2 ? std::atoi(argv[2]) : 0;
  options.title = "sdl_idle_probe";
  std::string error;
  std::unique_ptr<platform::SdlBackend> backend =
      platform::SdlBackend::open(options, {0, 1}, error);
  if (backend == nullptr) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  platform::install_machine(
      std::make_unique<platform::Machine>(platform::MachineConfig{}, std::move(backend)));

  platform::REGS regs{};
  regs.x.ax = 0x4F02;
  regs.x.bx = 0x101;
  platform::int86(0x10, &regs, &regs);
  draw_bars();

  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = cpu_seconds();
  long polls = 0;
  double wall = 0;
  while (wall < seconds) {
    regs.x.ax = 3;
    platform::int86(0x33, &regs, &regs);
    ++polls;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double cpu = cpu_seconds() - cpu_start;
  std::printf("%.1f s: %ld polls, %.3f s of CPU = %.2f%% of a core, machine time %.1f s\n", wall,
              polls, cpu, 100.0 * cpu / wall,
              static_cast<double>(platform::machine().now_ns()) / 1e9);
  return 0;
}
