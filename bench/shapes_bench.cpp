// SPDX-License-Identifier: Zlib
// Lines and shapes on a 640x480 memory screen and on the banked VESA screen. The filled shapes
// draw no outline (CB 0), as the peers' circlefill and ellipsefill do not.
#include <benchmark/benchmark.h>

#include "bench_surface.h"

namespace {

using bench::Kind;
using namespace kivlib;

template <class Draw>
void Run(benchmark::State& state, Kind kind, Draw draw) {
  bench::Surface surface(kind);
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.counters["banks"] = benchmark::Counter(static_cast<double>(surface.bank_switches()),
                                               benchmark::Counter::kAvgIterations);
}

void BM_Line(benchmark::State& state, Kind kind) {
  Run(state, kind, [] { Line(0, 0, 639, 479, 15); });
}
void BM_Circle(benchmark::State& state, Kind kind) {
  Run(state, kind, [] { Circle(320, 240, 100, 15); });
}
void BM_FillCircle(benchmark::State& state, Kind kind) {
  Run(state, kind, [] { FillCircle(320, 240, 100, 15, 0); });
}
void BM_Ellipse(benchmark::State& state, Kind kind) {
  Run(state, kind, [] { Ellipse(320, 240, 200, 100, 15); });
}
void BM_FillEllipse(benchmark::State& state, Kind kind) {
  Run(state, kind, [] { FillEllipse(320, 240, 200, 100, 15, 0); });
}
void BM_Box(benchmark::State& state, Kind kind) {
  Run(state, kind, [] { Box(0, 0, 639, 479, 15); });
}

BENCHMARK_CAPTURE(BM_Line, memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_Line, vesa, Kind::Vesa);
BENCHMARK_CAPTURE(BM_Circle, memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_Circle, vesa, Kind::Vesa);
BENCHMARK_CAPTURE(BM_FillCircle, memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_FillCircle, vesa, Kind::Vesa);
BENCHMARK_CAPTURE(BM_Ellipse, memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_Ellipse, vesa, Kind::Vesa);
BENCHMARK_CAPTURE(BM_FillEllipse, memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_FillEllipse, vesa, Kind::Vesa);
// Names like "empty/memory" are the table keys of bench/compare.py: keep them unspaced.
// clang-format off
BENCHMARK_CAPTURE(BM_Box, screen/memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_Box, screen/vesa, Kind::Vesa);
// clang-format on

}  // namespace
