// The flood fill and the polygon fill on a 640x480 memory screen (argument 0) and on the banked
// VESA screen (argument 1).
//
// Each Paint iteration fills the same area, in two colours by turns, so every pass recolours it
// whole. The maze is the benchmark picture maze.pcx, filled from the seed listed next to it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "kivlib/kivlib.h"
#include "platform/machine.h"

namespace {

using namespace kivlib;

// The benchmark pictures sit next to the checkout: ../shared/bench from the source tree.
std::string MazePath() {
  const std::string source = __FILE__;
  return source.substr(0, source.rfind('/')) + "/../../shared/bench/maze.pcx";
}

// A fresh machine with a 640x480 output screen of the kind the benchmark asks for.
class Surface {
 public:
  explicit Surface(bool vesa) : machine_(platform::reset_headless_machine()), vesa_(vesa) {
    detail::reset_library();
    if (vesa_) {
      InitGraphMode(VESA640);
      NewRealVesa(screen_);
    } else {
      NewScreen(screen_, 640, 480);
    }
    SetOut(screen_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface() {
    if (!vesa_) ClearScreen(screen_);
  }
  Screen& screen() { return screen_; }
  uint64_t bank_switches() const { return machine_.counters().bank_switches; }

 private:
  platform::Machine& machine_;
  bool vesa_;
  Screen screen_;
};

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

void RunPaint(benchmark::State& state, int16_t x, int16_t y, bool maze) {
  const bool vesa = state.range(0) != 0;
  Surface surface(vesa);
  if (maze && LoadPcx(MazePath().c_str(), surface.screen(), 0, 0) != -1) {
    state.SkipWithError(("cannot read " + MazePath()).c_str());
    return;
  }
  const uint8_t colours[2] = {GetByte(x, y), UnusedColour()};
  const uint64_t banks_before = surface.bank_switches();
  Paint(x, y, colours[1]);
  state.counters["banks"] = static_cast<double>(surface.bank_switches() - banks_before);
  state.counters["pixels"] = static_cast<double>(CountColour(colours[1]));
  Paint(x, y, colours[0]);
  int turn = 1;
  for (auto _ : state) {
    Paint(x, y, colours[turn]);
    turn ^= 1;
    benchmark::ClobberMemory();
  }
  state.SetLabel(vesa ? "vesa" : "memory");
}

void BM_PaintEmptyScreen(benchmark::State& state) { RunPaint(state, 320, 240, false); }
void BM_PaintMaze(benchmark::State& state) { RunPaint(state, 3, 3, true); }

void RunAreaFill(benchmark::State& state, const std::vector<AreaPoints>& polygon) {
  const bool vesa = state.range(0) != 0;
  Surface surface(vesa);
  for (auto _ : state) {
    AreaFill(polygon.data(), static_cast<uint16_t>(polygon.size()), 9, 15);
    benchmark::ClobberMemory();
  }
  state.SetLabel(vesa ? "vesa" : "memory");
}

// A star of 10 points (20 vertices) around the screen's centre.
std::vector<AreaPoints> Star() {
  std::vector<AreaPoints> star;
  for (int i = 0; i < 20; ++i) {
    const double radius = i % 2 == 0 ? 235.0 : 90.0;
    const double angle = 3.14159265358979 * i / 10.0;
    star.push_back({static_cast<int16_t>(320 + std::lround(radius * std::sin(angle))),
                    static_cast<int16_t>(240 - std::lround(radius * std::cos(angle)))});
  }
  return star;
}

void BM_AreaFillStar(benchmark::State& state) { RunAreaFill(state, Star()); }
void BM_AreaFillScreen(benchmark::State& state) {
  RunAreaFill(state, {{0, 0}, {639, 0}, {639, 479}, {0, 479}});
}

}  // namespace

BENCHMARK(BM_PaintEmptyScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintMaze)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaFillStar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaFillScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
