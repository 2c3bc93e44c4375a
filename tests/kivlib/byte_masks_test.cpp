// SPDX-License-Identifier: Zlib
// The 64-byte masks of the PCX coder against their plain meaning, byte by byte, in both forms.
#include "detail/byte_masks.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

using namespace kivlib::detail;

using Buffer = std::array<uint8_t, 65>;

uint64_t top_two_bits_by_byte(const Buffer& b) {
  uint64_t m = 0;
  for (int k = 0; k < 64; ++k) m |= uint64_t{b[k] >= 0xC0} << k;
  return m;
}

uint64_t differences_by_byte(const Buffer& b) {
  uint64_t m = 0;
  for (int k = 0; k < 64; ++k) m |= uint64_t{b[k] != b[k + 1]} << k;
  return m;
}

TEST(ByteMasks, EveryFormGivesTheMaskByteByByte) {
  std::mt19937 rng(3);
  // Values next to the edges the bit tricks work on, and runs so that neighbours are often equal.
  const uint8_t edges[] = {0x00, 0x01, 0x3F, 0x40, 0x7F, 0x80, 0xBF, 0xC0, 0xC1, 0xFE, 0xFF};
  for (int round = 0; round < 2000; ++round) {
    Buffer b;
    for (size_t k = 0; k < b.size(); ++k) {
      if (k > 0 && rng() % 3 == 0) {
        b[k] = b[k - 1];
      } else {
        b[k] = rng() % 2 == 0 ? edges[rng() % std::size(edges)] : static_cast<uint8_t>(rng());
      }
    }
    SCOPED_TRACE(round);
    ASSERT_EQ(top_two_bits_words(b.data()), top_two_bits_by_byte(b));
    ASSERT_EQ(differences_words(b.data()), differences_by_byte(b));
#ifdef __SSE2__
    ASSERT_EQ(top_two_bits_vectors(b.data()), top_two_bits_by_byte(b));
    ASSERT_EQ(differences_vectors(b.data()), differences_by_byte(b));
#endif
  }
}

}  // namespace
