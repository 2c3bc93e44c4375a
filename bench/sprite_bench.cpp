// The menu cursor's work: drawing its 15x19 sprite inside the screen (the fast path) and across
// the right edge (the clipped path), and saving and restoring the 15x19 block under it, on a
// 640x480 memory screen and on the banked VESA screen. The VESA positions cross a bank end.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "kivlib/kivlib.h"
#include "platform/machine.h"

namespace {

enum class Kind { Memory, Vesa };

// A fresh machine with `kind` as the output screen and a cursor-like sprite in slot 1.
class CursorScene {
 public:
  explicit CursorScene(Kind kind) {
    platform::reset_headless_machine();
    kivlib::detail::reset_library();
    if (kind == Kind::Vesa) {
      kivlib::InitGraphMode(kivlib::VESA640);
      kivlib::NewRealVesa(screen_);
    } else {
      kivlib::NewScreen(screen_, 640, 480);
    }
    kivlib::SetOut(screen_);
    kivlib::SetMaxSpriteBank(3);
    // An arrow: row r is opaque up to column r * 14 / 18, colour 0 around it.
    for (int16_t r = 0; r < 19; ++r) {
      for (int16_t c = 0; c <= r * 14 / 18; ++c) {
        kivlib::PutByte(static_cast<int16_t>(19 + c), static_cast<int16_t>(10 + r),
                        static_cast<uint8_t>(1 + r + c));
      }
    }
    kivlib::GetSprite(1, 19, 10, 33, 28, 0);
    block_ = kivlib::ReserveBlock(15, 19);
  }
  CursorScene(const CursorScene&) = delete;
  CursorScene& operator=(const CursorScene&) = delete;
  ~CursorScene() {
    std::free(block_);
    kivlib::ClearSpriteBank();
    if (screen_.Lines != nullptr) kivlib::ClearScreen(screen_);
  }

  kivlib::Spr* block() { return block_; }

 private:
  kivlib::Screen screen_;
  kivlib::Spr* block_ = nullptr;
};

void BM_PutSprite(benchmark::State& state, Kind kind, int16_t x, int16_t y) {
  CursorScene scene(kind);
  for (auto _ : state) {
    kivlib::PutSprite(1, x, y);
    benchmark::ClobberMemory();
  }
}
// Row 102 of the banked screen crosses the end of bank 0 at column 256.
BENCHMARK_CAPTURE(BM_PutSprite, memory_inside, Kind::Memory, 250, 102);
BENCHMARK_CAPTURE(BM_PutSprite, memory_right_edge, Kind::Memory, 630, 102);
BENCHMARK_CAPTURE(BM_PutSprite, vesa_inside, Kind::Vesa, 250, 102);
BENCHMARK_CAPTURE(BM_PutSprite, vesa_right_edge, Kind::Vesa, 630, 102);

void BM_GetBlockPutBlock(benchmark::State& state, Kind kind, int16_t x, int16_t y) {
  CursorScene scene(kind);
  for (auto _ : state) {
    kivlib::GetBlock(scene.block(), x, y);
    kivlib::PutBlock(scene.block(), x, y);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_GetBlockPutBlock, memory, Kind::Memory, 250, 102);
BENCHMARK_CAPTURE(BM_GetBlockPutBlock, vesa, Kind::Vesa, 250, 102);

}  // namespace
