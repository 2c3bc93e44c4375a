// SPDX-License-Identifier: Zlib
// What presenting one changed frame costs in the SDL2 window at scales 1 to 6 (run it on a
// display, e.g. under xvfb-run with a screen of 3840x2160 or more): each iteration changes one
// pixel of the banked screen, or one colour of the DAC, moves machine time on by one display
// frame and makes one BIOS call, on which the back end compares the picture, converts what
// changed and presents it. CPU time of this process, all its threads: the X server's share is
// not counted, and the pacing's sleeps are not work.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kivlib/kivlib.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/sdl_backend.h"

namespace {

constexpr int64_t kFrameNs = 1'000'000'000 / 70;

enum class Changed { kPixel, kColour };

void present_frames(benchmark::State& state, Changed changed) {
  platform::SdlOptions options;
  options.scale = static_cast<int>(state.range(0));
  std::string error;
  std::unique_ptr<platform::SdlBackend> backend =
      platform::SdlBackend::open(options, {0, 1}, error);
  if (!backend) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  platform::Machine& machine = platform::install_machine(
      std::make_unique<platform::Machine>(platform::MachineConfig{}, std::move(backend)));
  kivlib::detail::reset_library();
  kivlib::InitGraphMode(kivlib::VESA640);
  kivlib::Screen screen;
  kivlib::NewRealVesa(screen);
  kivlib::SetOut(screen);
  kivlib::Box(0, 0, 639, 479, 7);
  // Machine time on by a display frame, and a BIOS call, on which the back end presents.
  const auto next_frame = [&machine] {
    machine.advance_to(machine.now_ns() + kFrameNs);
    kivlib::SetBank(kivlib::LastBank);
  };
  next_frame();  // the mode's first frame, drawn whole, is not one of those measured
  uint8_t value = 0;
  for (auto _ : state) {
    ++value;
    if (changed == Changed::kPixel) {
      kivlib::PutByte(320, 240, value);
    } else {
      platform::outportb(0x3C8, 7);
      for (int i = 0; i < 3; ++i) platform::outportb(0x3C9, value & 63);
    }
    next_frame();
  }
  platform::reset_headless_machine();
}

void BM_PresentPixel(benchmark::State& state) { present_frames(state, Changed::kPixel); }
void BM_PresentColour(benchmark::State& state) { present_frames(state, Changed::kColour); }

// The process's CPU time, so that a renderer's own threads (Mesa's llvmpipe has some) count.
void scales(benchmark::internal::Benchmark* bench) {
  for (const int scale : {1, 2, 4, 6}) bench->Arg(scale);
  bench->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PresentPixel)->Apply(scales);
BENCHMARK(BM_PresentColour)->Apply(scales);

}  // namespace
