// SPDX-License-Identifier: Zlib
// The menu cursor's work: drawing its 15x19 sprite inside the screen (the fast path) and across
// the right edge (the clipped path), and saving and restoring the 15x19 block under it, on a
// 640x480 memory screen and on the banked VESA screen. The positions cross a bank end there.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_inputs.h"
#include "bench_surface.h"

namespace {

using bench::Kind;

// `kind` as the output screen, the cursor arrow in sprite slot 1 and a block of its size.
class CursorScene {
 public:
  explicit CursorScene(Kind kind) : surface_(kind) {
    kivlib::SetMaxSpriteBank(3);
    for (int16_t r = 0; r < bench::kSpriteHeight; ++r) {
      for (int16_t c = 0; c < bench::kSpriteWidth; ++c) {
        kivlib::PutByte(static_cast<int16_t>(19 + c), static_cast<int16_t>(10 + r),
                        static_cast<uint8_t>(bench::SpritePixel(c, r)));
      }
    }
    kivlib::GetSprite(1, 19, 10, 33, 28, 0);
    block_ = kivlib::ReserveBlock(bench::kSpriteWidth, bench::kSpriteHeight);
  }
  CursorScene(const CursorScene&) = delete;
  CursorScene& operator=(const CursorScene&) = delete;
  ~CursorScene() {
    std::free(block_);
    kivlib::ClearSpriteBank();
  }

  kivlib::Spr* block() { return block_; }

 private:
  bench::Surface surface_;
  kivlib::Spr* block_ = nullptr;
};

void BM_PutSprite(benchmark::State& state, Kind kind, bench::Seed at) {
  CursorScene scene(kind);
  const auto x = static_cast<int16_t>(at.x);
  const auto y = static_cast<int16_t>(at.y);
  for (auto _ : state) {
    kivlib::PutSprite(1, x, y);
    benchmark::ClobberMemory();
  }
}
// Names like "empty/memory" are the table keys of bench/compare.py: keep them unspaced.
// clang-format off
BENCHMARK_CAPTURE(BM_PutSprite, inside/memory, Kind::Memory, bench::kSpriteInside);
BENCHMARK_CAPTURE(BM_PutSprite, edge/memory, Kind::Memory, bench::kSpriteEdge);
BENCHMARK_CAPTURE(BM_PutSprite, inside/vesa, Kind::Vesa, bench::kSpriteInside);
BENCHMARK_CAPTURE(BM_PutSprite, edge/vesa, Kind::Vesa, bench::kSpriteEdge);
// clang-format on

void BM_GetBlockPutBlock(benchmark::State& state, Kind kind) {
  CursorScene scene(kind);
  const auto x = static_cast<int16_t>(bench::kSpriteInside.x);
  const auto y = static_cast<int16_t>(bench::kSpriteInside.y);
  for (auto _ : state) {
    kivlib::GetBlock(scene.block(), x, y);
    kivlib::PutBlock(scene.block(), x, y);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_GetBlockPutBlock, memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_GetBlockPutBlock, vesa, Kind::Vesa);

}  // namespace
