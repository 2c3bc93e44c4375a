// SPDX-License-Identifier: Zlib
// Reading the benchmark pictures, from their files and from their bytes in memory, into a
// 640x480 memory screen and into the banked VESA screen, and writing them back out. The
// pictures are photo.pcx (mostly literal pixels) and menu.pcx (large flat areas) of
// $KIVLIB_BENCH_DATA, else bench/data. The label shows the FNV-1a-64 of the pixels read, to
// tell at a glance that both screens got the same picture.
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "bench_surface.h"

namespace {

using bench::Kind;

// Loads `picture` into the surface; false, with the benchmark marked failed, when it cannot.
bool LoadChecked(benchmark::State& state, const std::string& picture, bench::Surface& surface) {
  const std::string path = bench::Picture(picture.c_str());
  if (kivlib::LoadPcx(path.c_str(), surface.screen(), 0, 0) != -1) {
    state.SkipWithError(("cannot read " + path).c_str());
    return false;
  }
  char label[32];
  std::snprintf(label, sizeof label, "fnv1a64=%016" PRIx64, bench::ScreenChecksum());
  state.SetLabel(label);
  return true;
}

void BM_LoadPcx(benchmark::State& state, const char* picture, Kind kind) {
  bench::Surface surface(kind);
  if (!LoadChecked(state, picture, surface)) return;
  const std::string path = bench::Picture(picture);
  for (auto _ : state) {
    kivlib::LoadPcx(path.c_str(), surface.screen(), 0, 0);
    benchmark::ClobberMemory();
  }
}
// Names like "empty/memory" are the table keys of bench/compare.py: keep them unspaced.
// clang-format off
BENCHMARK_CAPTURE(BM_LoadPcx, photo/memory, "photo.pcx", Kind::Memory);
BENCHMARK_CAPTURE(BM_LoadPcx, photo/vesa, "photo.pcx", Kind::Vesa);
BENCHMARK_CAPTURE(BM_LoadPcx, menu/memory, "menu.pcx", Kind::Memory);
BENCHMARK_CAPTURE(BM_LoadPcx, menu/vesa, "menu.pcx", Kind::Vesa);
// clang-format on

// The whole of the file at `path`; empty when it cannot be read.
std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same load from the file's bytes held in memory: the decoding without the file system.
void BM_LoadPcxMemory(benchmark::State& state, const char* picture, Kind kind) {
  bench::Surface surface(kind);
  if (!LoadChecked(state, picture, surface)) return;
  const std::vector<uint8_t> file = ReadWhole(bench::Picture(picture));
  if (kivlib::LoadPcxMemory(file.data(), file.size(), surface.screen(), 0, 0) != -1) {
    state.SkipWithError("cannot read the picture from memory");
    return;
  }
  for (auto _ : state) {
    kivlib::LoadPcxMemory(file.data(), file.size(), surface.screen(), 0, 0);
    benchmark::ClobberMemory();
  }
}
// clang-format off
BENCHMARK_CAPTURE(BM_LoadPcxMemory, photo/memory, "photo.pcx", Kind::Memory);
BENCHMARK_CAPTURE(BM_LoadPcxMemory, photo/vesa, "photo.pcx", Kind::Vesa);
BENCHMARK_CAPTURE(BM_LoadPcxMemory, menu/memory, "menu.pcx", Kind::Memory);
BENCHMARK_CAPTURE(BM_LoadPcxMemory, menu/vesa, "menu.pcx", Kind::Vesa);
// clang-format on

void BM_SavePcx(benchmark::State& state, const char* picture) {
  bench::Surface surface(Kind::Memory);
  if (!LoadChecked(state, picture, surface)) return;
  const std::string out = "/tmp/kivlib-bench-" + std::string(picture);
  for (auto _ : state) {
    kivlib::SavePcx(out.c_str(), surface.screen(), 0, 0, 640, 480);
  }
  std::remove(out.c_str());
}
BENCHMARK_CAPTURE(BM_SavePcx, photo, "photo.pcx");
BENCHMARK_CAPTURE(BM_SavePcx, menu, "menu.pcx");

// The same save to /dev/null: the encoding alone, without the file system's part.
void BM_SavePcxEncoding(benchmark::State& state, const char* picture) {
  bench::Surface surface(Kind::Memory);
  if (!LoadChecked(state, picture, surface)) return;
  for (auto _ : state) {
    kivlib::SavePcx("/dev/null", surface.screen(), 0, 0, 640, 480);
  }
}
BENCHMARK_CAPTURE(BM_SavePcxEncoding, photo, "photo.pcx");
BENCHMARK_CAPTURE(BM_SavePcxEncoding, menu, "menu.pcx");

}  // namespace
