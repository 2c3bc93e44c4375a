// SPDX-License-Identifier: Zlib
// The flood fill and the polygon fill on a memory screen and on the banked VESA screen, 640x480
// unless the name gives another size.
//
// Each Paint iteration fills the same area, in two colours by turns, so every pass recolours it
// whole. The discs and the maze are the pictures circles.pcx and maze.pcx ($KIVLIB_BENCH_DATA,
// else bench/data), filled from the seed listed next to them; a larger screen holds them side by
// side and row under row, as many as it takes to cover it, the last ones cut by the screen's edge.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_inputs.h"
#include "bench_surface.h"

namespace {

using bench::Kind;
using bench::Mode;
using namespace kivlib;

// Calls visit(colour) for every pixel of the output screen.
template <class Visit>
void EachPixel(Visit visit) {
  const Screen& s = *GetOut();
  for (int16_t y = 0; y < s.AY; ++y) {
    for (int16_t x = 0; x < s.AX; ++x) visit(GetByte(x, y));
  }
}

// A colour that no pixel of the output screen has, so that filling with it and back never
// spills into a neighbouring area.
uint8_t UnusedColour() {
  bool used[256] = {};
  EachPixel([&](uint8_t c) { used[c] = true; });
  for (int c = 255; c > 0; --c) {
    if (!used[c]) return static_cast<uint8_t>(c);
  }
  return 0;
}

int32_t CountColour(uint8_t colour) {
  int32_t count = 0;
  EachPixel([&](uint8_t c) { count += c == colour ? 1 : 0; });
  return count;
}

// Covers the screen with copies of the picture; false when it cannot be read.
bool Tile(Screen& screen, const std::string& path) {
  for (int y = 0; y < screen.AY; y += bench::kHeight) {
    for (int x = 0; x < screen.AX; x += bench::kWidth) {
      if (LoadPcx(path.c_str(), screen, static_cast<int16_t>(x), static_cast<int16_t>(y)) != -1) {
        return false;
      }
    }
  }
  return true;
}

// picture: a file of the bench data, or null for an empty screen.
void BM_Paint(benchmark::State& state, Kind kind, Mode mode, const char* picture,
              bench::Seed seed) {
  bench::Surface surface(kind, mode);
  if (picture != nullptr) {
    const std::string path = bench::Picture(picture);
    if (!Tile(surface.screen(), path)) {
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

// "/800x600" and so on; nothing at 640x480.
std::string SizeSuffix(Mode mode) {
  if (mode.number == VESA640) return {};
  std::string suffix = "/";
  suffix += std::to_string(mode.width);
  suffix += 'x';
  suffix += std::to_string(mode.height);
  return suffix;
}

struct Scene {
  const char* name;
  const char* picture;
  bench::Seed seed;
};

// Every scene on every screen size, a memory screen beside the banked one: "Paint/empty/memory"
// and so on at 640x480, the size added to the name at the others. Names like "empty/memory" are
// the table keys of bench/compare.py: keep them unspaced.
const bool kPaintRegistered = [] {
  const Scene scenes[] = {{"empty", nullptr, bench::kEmptySeed},
                          {"discs", "circles.pcx", bench::kPictureSeed},
                          {"maze", "maze.pcx", bench::kPictureSeed}};
  for (const Mode mode : {bench::kVesa640, bench::kVesa800, bench::kVesa1024, bench::kVesa1280}) {
    for (const Scene& scene : scenes) {
      for (const Kind kind : {Kind::Memory, Kind::Vesa}) {
        std::string name = "BM_Paint/";
        name += scene.name;
        name += kind == Kind::Vesa ? "/vesa" : "/memory";
        name += SizeSuffix(mode);
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
          BM_Paint(state, kind, mode, scene.picture, scene.seed);
        });
      }
    }
  }
  return true;
}();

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
