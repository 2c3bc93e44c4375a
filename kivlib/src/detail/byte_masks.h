// SPDX-License-Identifier: Zlib
// Masks over 64 bytes at once, bit k for byte k, for the PCX reader and writer: which bytes have
// their top two bits set, and where a byte differs from the next. The word forms work eight
// bytes at a time anywhere; where SSE2 is there (on every x86-64) the vector forms do the same
// sixteen at a time, and are the ones used.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kivlib::detail {

// Bytes p[0..8) as a number, byte k in bits 8k to 8k + 7, whatever the host's byte order.
inline uint64_t load_bytes8(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Bit k (k < 8) of the result is bit 8k of `spread`, whose other bits are clear.
inline uint64_t gather8(uint64_t spread) {
  constexpr uint64_t kGather = 0x0102040810204080;  // moves bit 8k to bit 56 + k
  return spread * kGather >> 56;
}

// Bit k set where p[k] (k < 64) is 0xC0 or more.
inline uint64_t top_two_bits_words(const uint8_t* p) {
  constexpr uint64_t kTopBits = 0x8080808080808080;
  uint64_t flags = 0;
  for (int w = 0; w < 8; ++w) {
    const uint64_t word = load_bytes8(p + 8 * w);
    // Bit 6 of each byte shifted up meets bit 7 in place.
    flags |= gather8((word & word << 1 & kTopBits) >> 7) << (8 * w);
  }
  return flags;
}

// Bit k set where p[k] differs from p[k + 1] (k < 64); reads p[0..64].
inline uint64_t differences_words(const uint8_t* p) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  constexpr uint64_t kOnes = 0x0101010101010101;
  uint64_t ends = 0;
  for (int w = 0; w < 8; ++w) {
    const uint64_t x = load_bytes8(p + 8 * w) ^ load_bytes8(p + 8 * w + 1);
    // A byte's top bit set when any of its bits is: the low seven carried up, or bit 7 itself.
    ends |= gather8((((x & kLow7) + kLow7) | x) >> 7 & kOnes) << (8 * w);
  }
  return ends;
}

#ifdef __SSE2__
inline __m128i load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The top bits of the sixteen bytes of v, byte 0 lowest.
inline uint64_t top_bits16(__m128i v) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(v)) & 0xFFFF);
}

inline uint64_t top_two_bits_vectors(const uint8_t* p) {
  uint64_t flags = 0;
  for (int w = 0; w < 4; ++w) {
    const __m128i v = load16(p + 16 * w);
    flags |= top_bits16(_mm_and_si128(v, _mm_add_epi8(v, v))) << (16 * w);
  }
  return flags;
}

inline uint64_t differences_vectors(const uint8_t* p) {
  uint64_t equal = 0;
  for (int w = 0; w < 4; ++w) {
    equal |= top_bits16(_mm_cmpeq_epi8(load16(p + 16 * w), load16(p + 16 * w + 1))) << (16 * w);
  }
  return ~equal;
}
#endif

// The forms the coder uses.
#ifdef __SSE2__
inline constexpr auto top_two_bits = top_two_bits_vectors;
inline constexpr auto differences = differences_vectors;
#else
inline constexpr auto top_two_bits = top_two_bits_words;
inline constexpr auto differences = differences_words;
#endif

}  // namespace kivlib::detail
