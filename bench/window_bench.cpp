// SPDX-License-Identifier: Zlib
// What presenting one changed frame costs in the SDL2 window at scale 1 and 2 (run it on a
// display, e.g. under xvfb-run): each iteration changes one pixel of the banked screen, moves
// machine time on by one display frame and makes one BIOS call, on which the back end compares
// the picture, converts it and presents it. CPU time of this process only: the X server's
// share is not counted, and the pacing's sleeps are not work.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kivlib/kivlib.h"
#include "platform/machine.h"
#include "platform/sdl_backend.h"

namespace {

constexpr int64_t kFrameNs = 1'000'000'000 / 70;

void BM_PresentFrame(benchmark::State& state) {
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
  uint8_t value = 0;
  for (auto _ : state) {
    kivlib::PutByte(320, 240, ++value);
    machine.advance_to(machine.now_ns() + kFrameNs);
    kivlib::SetBank(kivlib::LastBank);
  }
  platform::reset_headless_machine();
}
BENCHMARK(BM_PresentFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
