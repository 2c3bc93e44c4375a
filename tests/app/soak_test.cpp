// SPDX-License-Identifier: Zlib
// A short soak: the menu clicked at random for a few hundred picture changes must end at its
// exit zone, and hold no more heap once every screen has been shown than it did then. The
// heap figure is exact and the run deterministic (seeded clicks, machine time), so the
// comparison is equality; LeakSanitizer, where it runs, also checks the process's end.
#include "soak/soak.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The first sample at or after `change` taken once every screen had been shown.
const kivsoak::Sample* settled_at(const kivsoak::Result& r, uint32_t change) {
  for (const kivsoak::Sample& s : r.samples) {
    if (s.change >= change && s.screens_seen == kivsoak::screen_count()) return &s;
  }
  return nullptr;
}

TEST(Soak, RandomClicksKeepTheHeapFlat) {
  ASSERT_EQ(chdir(KIVLIB_SOURCE_DIR "/pictures"), 0);
  kivsoak::Soak soak({.changes = 500, .seed = 1, .every = 20});
  const kivsoak::Result r = soak.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_GE(r.changes, 500u);
  const kivsoak::Sample* first = settled_at(r, 100);
  ASSERT_NE(first, nullptr) << "a screen was never shown";
  const kivsoak::Sample* twice = settled_at(r, 2 * first->change);
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->heap_bytes, first->heap_bytes)
      << "changes " << first->change << " and " << twice->change;
  EXPECT_EQ(r.samples.back().heap_bytes, first->heap_bytes);
}

}  // namespace
