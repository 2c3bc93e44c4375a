// SPDX-License-Identifier: Zlib
// kivsoak: the menu clicked at random for many picture changes, headless, with the heap, the
// resident memory and the host time per change printed every 1000 changes.
//
//   kivsoak [--changes N] [--seed S] [--pictures DIR]
//
// Exit status 0 when the menu reached its exit zone with the heap in use the same at the last
// sample as at the baseline (change 100, or later once every screen has been shown); 1 when
// it did not; 2 for bad options.
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "soak/soak.h"

namespace {

constexpr uint32_t kReportEvery = 1000;
constexpr uint32_t kBaseline = 100;  // no sample before this change is the baseline

bool parse_count(const char* text, uint32_t& value) {
  char* end = nullptr;
  errno = 0;
  const unsigned long parsed = std::strtoul(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < 1 || parsed > 100'000'000) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

bool parse_options(int argc, char** argv, kivsoak::Settings& settings, std::string& pictures) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--changes" && parse_count(argv[i + 1], settings.changes)) continue;
    if (arg == "--seed" && parse_count(argv[i + 1], settings.seed)) continue;
    if (arg == "--pictures") {
      pictures = argv[i + 1];
      continue;
    }
    return false;
  }
  return argc % 2 == 1;
}

double ms(int64_t ns) { return static_cast<double>(ns) / 1e6; }

void print_row(const kivsoak::Sample& s, const kivsoak::Sample& previous) {
  const uint32_t changes = s.change - previous.change;
  const double per_change = changes > 0 ? ms(s.host_ns - previous.host_ns) / changes : 0.0;
  std::printf("%8" PRIu32 " %12zu %10zu %12.3f\n", s.change, s.heap_bytes, s.resident_bytes / 1024,
              per_change);
}

// The baseline sample and those at every multiple of 1000 and the last, each with the time per
// change since the row before. Answers the baseline.
const kivsoak::Sample* report(const kivsoak::Result& r) {
  const kivsoak::Sample* baseline = nullptr;
  const kivsoak::Sample* previous = nullptr;
  std::printf("%8s %12s %10s %12s\n", "changes", "heap bytes", "RSS KiB", "ms/change");
  for (const kivsoak::Sample& s : r.samples) {
    if (baseline == nullptr && s.change >= kBaseline && s.screens_seen == kivsoak::screen_count()) {
      baseline = previous = &s;
    }
    if (previous == nullptr) continue;
    if (&s == baseline || s.change / kReportEvery != previous->change / kReportEvery ||
        &s == &r.samples.back()) {
      print_row(s, *previous);
      previous = &s;
    }
  }
  return baseline;
}

}  // namespace

int main(int argc, char** argv) {
  kivsoak::Settings settings;
  std::string pictures = KIVSOAK_PICTURES;
  if (!parse_options(argc, argv, settings, pictures)) {
    std::fputs("usage: kivsoak [--changes N] [--seed S] [--pictures DIR]\n", stderr);
    return 2;
  }
  if (chdir(pictures.c_str()) != 0) {
    std::fprintf(stderr, "kivsoak: cannot open %s: %s\n", pictures.c_str(), std::strerror(errno));
    return 2;
  }
  kivsoak::Soak soak(settings);
  const kivsoak::Result r = soak.run();
  const kivsoak::Sample* baseline = report(r);
  std::printf("status %d after %" PRIu32 " changes and %" PRIu32 " clicks\n", r.status, r.changes,
              r.clicks);
  if (baseline == nullptr || r.status != 0) return 1;
  const kivsoak::Sample& last = r.samples.back();
  std::printf("heap %zu -> %zu bytes, RSS %zu -> %zu KiB from change %" PRIu32 " to %" PRIu32 "\n",
              baseline->heap_bytes, last.heap_bytes, baseline->resident_bytes / 1024,
              last.resident_bytes / 1024, baseline->change, last.change);
  return last.heap_bytes == baseline->heap_bytes ? 0 : 1;
}
