// SPDX-License-Identifier: Zlib
// What the worst files up to their caps cost the readers of menu files and image maps: an HTML
// map as large as it may be, all one element crowded with attributes (libxml2 compares each
// with every one before it); a menu file of 1 MiB that is one chain of screens with long ids
// whose last screen loops back from every zone; and a key nested as deep as 1 MiB allows.
#include <benchmark/benchmark.h>

#include <string>

#include "app/image_map.h"
#include "app/menu_file.h"

namespace {

// A map of `bytes` bytes whose one area carries distinct names of up to four letters.
std::string CrowdedHtmlMap(size_t bytes) {
  std::string text = "<map><area coords=\"1,2,3,4\" href=a";
  for (int i = 0; text.size() + 12 < bytes; ++i) {
    text += ' ';
    for (int n = i; n > 0 || text.back() == ' '; n /= 26) text += static_cast<char>('a' + n % 26);
  }
  text.append(bytes - 7 - text.size(), ' ');
  return text + "></map>";
}

// Screens with ids of 1,500 characters, each opening the next; the last one's zones all reopen
// the first, filling the file to `bytes`.
std::string LoopingChainMenu(size_t bytes) {
  const auto id = [](int n) { return std::to_string(n) + std::string(1500, 'i'); };
  const auto screen = [](const std::string& self, const std::string& zones) {
    return "[[screen]]\nid = \"" + self + "\"\npicture = \"p.pcx\"\nzones = [" + zones + "]\n";
  };
  const std::string back = "{ rect = [0, 0, 9, 9], action = \"back\", label = \"b\" },";
  std::string text;
  for (int n = 0; n < 179; ++n) {
    text += screen(id(n), back + "{ rect = [0, 0, 9, 9], action = \"open:" + id(n + 1) +
                              "\", label = \"o\" }");
  }
  std::string zones = back;
  const std::string loop =
      "{ rect = [0, 0, 9, 9], action = \"open:" + id(0) + "\", label = \"l\" },";
  while (text.size() + zones.size() + loop.size() + 2000 < bytes) zones += loop;
  return text + screen(id(179), zones);
}

std::string DeepKey(size_t bytes) {
  std::string text = "a";
  while (text.size() + 4 < bytes) text += ".a";
  return text + "=1\n";
}

void BM_CrowdedHtmlMapAtItsCap(benchmark::State& state) {
  const std::string text = CrowdedHtmlMap(app::kMaxHtmlMapBytes);
  for (auto _ : state) benchmark::DoNotOptimize(app::ParseImageMap(text, "crowded.html"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CrowdedHtmlMapAtItsCap)->Unit(benchmark::kMillisecond);

void BM_LoopingChainMenuOf1MiB(benchmark::State& state) {
  const std::string text = LoopingChainMenu(app::kMaxMenuFileBytes);
  size_t message_bytes = 0;
  for (auto _ : state) {
    const app::MenuRead read = app::ParseMenu(text, "chain.toml");
    message_bytes = 0;
    for (const std::string& error : read.errors()) message_bytes += error.size() + 1;
  }
  state.counters["message_bytes"] = static_cast<double>(message_bytes);
}
BENCHMARK(BM_LoopingChainMenuOf1MiB)->Unit(benchmark::kMillisecond);

void BM_DeepKeyOf1MiB(benchmark::State& state) {
  const std::string text = DeepKey(app::kMaxMenuFileBytes);
  for (auto _ : state) benchmark::DoNotOptimize(app::ParseMenu(text, "deep.toml"));
}
BENCHMARK(BM_DeepKeyOf1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
