// SPDX-License-Identifier: Zlib
// Cicle of the whole palette: 255 entries moved, then all 256 written to the DAC with its three
// waits on the status register of the emulated machine.
#include <benchmark/benchmark.h>

#include "kivlib/kivlib.h"
#include "platform/machine.h"

namespace {

void BM_CicleWholePalette(benchmark::State& state) {
  platform::reset_headless_machine();
  kivlib::detail::reset_library();
  kivlib::Paleta pal;
  for (int k = 0; k < 256; ++k) {
    pal[k] = {static_cast<uint8_t>(k & 63), static_cast<uint8_t>(k >> 2), 0};
  }
  for (auto _ : state) {
    kivlib::Cicle(pal, 0, 255);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CicleWholePalette);

}  // namespace
