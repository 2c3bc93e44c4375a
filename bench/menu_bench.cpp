// SPDX-License-Identifier: Zlib
// What one change of picture in the menu costs the host: the palette to black, the picture
// into the banked screen, and the fade of colour 0 to the new palette, on the headless machine
// (whose clock is virtual, so the fade's waits on the status port cost only their calls). The
// picture is pictures/mu.pcx, or $KIVMENU_BENCH_PICTURE.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench_surface.h"

namespace {

std::string MenuPicture() {
  if (const char* path = std::getenv("KIVMENU_BENCH_PICTURE")) return path;
  return KIVLIB_PICTURES_DIR "/mu.pcx";
}

void BM_PictureChange(benchmark::State& state) {
  bench::Surface surface(bench::Kind::Vesa);
  const std::string path = MenuPicture();
  for (auto _ : state) {
    kivlib::BlackPal();
    if (kivlib::LoadPcx(path.c_str(), surface.screen(), 0, 0) != -1) {
      state.SkipWithError(("cannot read " + path).c_str());
      return;
    }
    kivlib::FadeTo(kivlib::RGB256, 0, 0, 5);
  }
  state.counters["machine_ms"] = benchmark::Counter(
      static_cast<double>(surface.machine().now_ns()) / 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PictureChange)->Unit(benchmark::kMillisecond);

}  // namespace
