// SPDX-License-Identifier: Zlib
// Banked fills and copies of a whole 640x480 screen against plain memset/memcpy of the same
// 307,200 bytes, single pixels over a whole memory screen and the banked one, and one bank
// switch.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_surface.h"

namespace {

constexpr int32_t kScreenBytes = 640 * 480;

// kScreenBytes of `value` in `storage`, placed so that the copy's source lies `apart` bytes
// past `destination` within a 4 KiB page. glibc's memcpy runs many times slower when the two
// share their page offset (apart 0), so both copies are measured at 0 and at half a page.
const uint8_t* copy_source(std::vector<uint8_t>& storage, const uint8_t* destination,
                           uintptr_t apart, uint8_t value) {
  constexpr uintptr_t kPage = 4096;
  storage.assign(kScreenBytes + kPage, value);
  const auto base = reinterpret_cast<uintptr_t>(storage.data());
  const uintptr_t want = (reinterpret_cast<uintptr_t>(destination) + apart) % kPage;
  return storage.data() + (want + kPage - base % kPage) % kPage;
}

void count_screen_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}

void BM_fmemsetVESA(benchmark::State& state) {
  bench::Surface surface(bench::Kind::Vesa);
  uint8_t value = 0;
  for (auto _ : state) {
    kivlib::_fmemsetVESA(0, ++value, kScreenBytes);
    benchmark::ClobberMemory();
  }
  count_screen_bytes(state);
}
BENCHMARK(BM_fmemsetVESA);

void BM_memset(benchmark::State& state) {
  std::vector<uint8_t> memory(kScreenBytes);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(memory.data(), ++value, memory.size());
    benchmark::DoNotOptimize(memory.data());
    benchmark::ClobberMemory();
  }
  count_screen_bytes(state);
}
BENCHMARK(BM_memset);

void BM_fmemcpyVESA(benchmark::State& state) {
  bench::Surface surface(bench::Kind::Vesa);
  std::vector<uint8_t> storage;
  const uint8_t* source =
      copy_source(storage, kivlib::StartVGA, static_cast<uintptr_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    kivlib::_fmemcpyVESA(0, source, kScreenBytes);
    benchmark::ClobberMemory();
  }
  count_screen_bytes(state);
}
BENCHMARK(BM_fmemcpyVESA)->Arg(0)->Arg(2048);

void BM_memcpy(benchmark::State& state) {
  std::vector<uint8_t> memory(kScreenBytes);
  std::vector<uint8_t> storage;
  const uint8_t* source =
      copy_source(storage, memory.data(), static_cast<uintptr_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    std::memcpy(memory.data(), source, memory.size());
    benchmark::DoNotOptimize(memory.data());
    benchmark::ClobberMemory();
  }
  count_screen_bytes(state);
}
BENCHMARK(BM_memcpy)->Arg(0)->Arg(2048);

void BM_fmemcpyFromVESA(benchmark::State& state) {
  bench::Surface surface(bench::Kind::Vesa);
  std::vector<uint8_t> destination(kScreenBytes);
  for (auto _ : state) {
    kivlib::_fmemcpyFromVESA(destination.data(), 0, kScreenBytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  count_screen_bytes(state);
}
BENCHMARK(BM_fmemcpyFromVESA);

void BM_PutByte(benchmark::State& state, bench::Kind kind) {
  bench::Surface surface(kind);
  uint8_t value = 0;
  for (auto _ : state) {
    ++value;
    for (int16_t y = 0; y < 480; ++y) {
      for (int16_t x = 0; x < 640; ++x) kivlib::PutByte(x, y, value);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
// Names like "empty/memory" are the table keys of bench/compare.py: keep them unspaced.
// clang-format off
BENCHMARK_CAPTURE(BM_PutByte, screen/memory, bench::Kind::Memory);
BENCHMARK_CAPTURE(BM_PutByte, screen/vesa, bench::Kind::Vesa);
// clang-format on

void BM_GetByte(benchmark::State& state, bench::Kind kind) {
  bench::Surface surface(kind);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int16_t y = 0; y < 480; ++y) {
      for (int16_t x = 0; x < 640; ++x) sum += kivlib::GetByte(x, y);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
// clang-format off
BENCHMARK_CAPTURE(BM_GetByte, screen/memory, bench::Kind::Memory);
BENCHMARK_CAPTURE(BM_GetByte, screen/vesa, bench::Kind::Vesa);
// clang-format on

void BM_SetBank(benchmark::State& state) {
  bench::Surface surface(bench::Kind::Vesa);
  uint16_t bank = 0;
  for (auto _ : state) {
    bank ^= 1;
    kivlib::SetBank(bank);
  }
}
BENCHMARK(BM_SetBank);

}  // namespace
