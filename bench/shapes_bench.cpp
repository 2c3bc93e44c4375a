// Lines and shapes on a 640x480 memory screen (argument 0) and on the banked VESA screen
// (argument 1), where every bank switch is a BIOS call of the emulated machine.
#include <benchmark/benchmark.h>

#include "kivlib/kivlib.h"
#include "platform/machine.h"

namespace {

using namespace kivlib;

// A fresh machine with a 640x480 output screen of the kind the benchmark asks for.
class Surface {
 public:
  explicit Surface(bool vesa) : vesa_(vesa) {
    platform::reset_headless_machine();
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

 private:
  bool vesa_;
  Screen screen_;
};

template <class Draw>
void run(benchmark::State& state, Draw draw) {
  const bool vesa = state.range(0) != 0;
  Surface surface(vesa);
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.SetLabel(vesa ? "vesa" : "memory");
}

void BM_Line(benchmark::State& state) {
  run(state, [] { Line(0, 0, 639, 479, 15); });
}
void BM_Circle(benchmark::State& state) {
  run(state, [] { Circle(320, 240, 100, 15); });
}
void BM_FillCircle(benchmark::State& state) {
  run(state, [] { FillCircle(320, 240, 100, 15, 200); });
}
void BM_Ellipse(benchmark::State& state) {
  run(state, [] { Ellipse(320, 240, 200, 100, 15); });
}
void BM_FillEllipse(benchmark::State& state) {
  run(state, [] { FillEllipse(320, 240, 200, 100, 15, 200); });
}
void BM_BoxWholeScreen(benchmark::State& state) {
  run(state, [] { Box(0, 0, 639, 479, 15); });
}

BENCHMARK(BM_Line)->Arg(0)->Arg(1);
BENCHMARK(BM_Circle)->Arg(0)->Arg(1);
BENCHMARK(BM_FillCircle)->Arg(0)->Arg(1);
BENCHMARK(BM_Ellipse)->Arg(0)->Arg(1);
BENCHMARK(BM_FillEllipse)->Arg(0)->Arg(1);
BENCHMARK(BM_BoxWholeScreen)->Arg(0)->Arg(1);

}  // namespace
