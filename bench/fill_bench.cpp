// The flood fill and the polygon fill on a 640x480 memory screen and on the banked VESA screen.
//
// Each Paint iteration fills the same area, in two colours by turns, so every pass recolours it
// whole. The discs and the maze are the pictures circles.pcx and maze.pcx ($KIVLIB_BENCH_DATA,
// else bench/data), filled from the seed listed next to them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_inputs.h"
#include "bench_surface.h"

namespace {

using bench::Kind;
using namespace kivlib;

// A colour that no pixel of the output screen has, so that filling with it and back never
// spills into a neighbouring area.
uint8_t UnusedColour() {
  bool used[256] = {};
  for (int16_t y = 0; y < 480; ++y) {
    for (int16_t x = 0; x < 640; ++x) used[GetByte(x, y)] = true;
  }
  for (int c = 255; c > 0; --c) {
    if (!used[c]) return static_cast<uint8_t>(c);
  }
  return 0;
}

int32_t CountColour(uint8_t c) {
  int32_t count = 0;
  for (int16_t y = 0; y < 480; ++y) {
    for (int16_t x = 0; x < 640; ++x) count += GetByte(x, y) == c ? 1 : 0;
  }
  return count;
}

// picture: a file of the bench data, or null for an empty screen.
void BM_Paint(benchmark::State& state, Kind kind, const char* picture, bench::Seed seed) {
  bench::Surface surface(kind);
  if (picture != nullptr) {
    const std::string path = bench::Picture(picture);
    if (LoadPcx(path.c_str(), surface.screen(), 0, 0) != -1) {
      state.SkipWithError(("cannot read " + path).c_str());
      return;
    }
  }
  const auto x = static_cast<int16_t>(seed.x);
  const auto y = static_cast<int16_t>(seed.y);
  const uint8_t colours[2] = {GetByte(x, y), UnusedColour()};
  Paint(x, y, colours[1]);
  state.counters["pixels"] = static_cast<double>(CountColour(colours[1]));
  Paint(x, y, colours[0]);
  const uint64_t banks_before = surface.bank_switches();
  int turn = 1;
  for (auto _ : state) {
    Paint(x, y, colours[turn]);
    turn ^= 1;
    benchmark::ClobberMemory();
  }
  state.counters["banks"] =
      benchmark::Counter(static_cast<double>(surface.bank_switches() - banks_before),
                         benchmark::Counter::kAvgIterations);
}

// Names like "empty/memory" are the table keys of bench/compare.py: keep them unspaced.
// clang-format off
BENCHMARK_CAPTURE(BM_Paint, empty/memory, Kind::Memory, nullptr, bench::kEmptySeed);
BENCHMARK_CAPTURE(BM_Paint, empty/vesa, Kind::Vesa, nullptr, bench::kEmptySeed);
BENCHMARK_CAPTURE(BM_Paint, discs/memory, Kind::Memory, "circles.pcx", bench::kPictureSeed);
BENCHMARK_CAPTURE(BM_Paint, discs/vesa, Kind::Vesa, "circles.pcx", bench::kPictureSeed);
BENCHMARK_CAPTURE(BM_Paint, maze/memory, Kind::Memory, "maze.pcx", bench::kPictureSeed);
BENCHMARK_CAPTURE(BM_Paint, maze/vesa, Kind::Vesa, "maze.pcx", bench::kPictureSeed);
// clang-format on

std::vector<AreaPoints> Points(const std::vector<bench::Vertex>& shape) {
  std::vector<AreaPoints> points;
  for (const bench::Vertex& v : shape) {
    points.push_back({static_cast<int16_t>(v.x), static_cast<int16_t>(v.y)});
  }
  return points;
}

void BM_AreaFill(benchmark::State& state, Kind kind, std::vector<bench::Vertex> shape) {
  bench::Surface surface(kind);
  const std::vector<AreaPoints> polygon = Points(shape);
  for (auto _ : state) {
    AreaFill(polygon.data(), static_cast<uint16_t>(polygon.size()), 9, 15);
    benchmark::ClobberMemory();
  }
}

// clang-format off
BENCHMARK_CAPTURE(BM_AreaFill, star/memory, Kind::Memory, bench::Star());
BENCHMARK_CAPTURE(BM_AreaFill, star/vesa, Kind::Vesa, bench::Star());
BENCHMARK_CAPTURE(BM_AreaFill, random/memory, Kind::Memory, bench::RandomPolygon());
BENCHMARK_CAPTURE(BM_AreaFill, random/vesa, Kind::Vesa, bench::RandomPolygon());
BENCHMARK_CAPTURE(BM_AreaFill, screen/memory, Kind::Memory,
                  std::vector<bench::Vertex>{{0, 0}, {639, 0}, {639, 479}, {0, 479}});
// clang-format on

}  // namespace
