// SPDX-License-Identifier: Zlib
// How the PCX reader and writer step through pixels and data bytes: 64 at a time, each chunk
// by its masks (detail/byte_masks.h), with literals copied sixteen at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivlib/vga_pcx.h"

namespace kivlib::detail {

// The longest run one count byte holds.
inline constexpr uint16_t kPcxLongestRun = kPcxRunCount;

inline constexpr uint32_t kPcxChunk = 64;     // bytes or pixels that one 64-bit mask covers
inline constexpr uint32_t kPcxLiterals = 16;  // literals stored at once
// Bytes a chunk may read: its own, a colour after a count in its last byte, and a store of
// literals from near its end.
inline constexpr ptrdiff_t kPcxChunkReach = kPcxChunk + kPcxLiterals;

}  // namespace kivlib::detail
