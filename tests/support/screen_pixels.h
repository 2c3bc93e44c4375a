// SPDX-License-Identifier: Zlib
// The pixels of a screen with a row table, row after row, as tests compare them.
#pragma once

#include <cstdint>
#include <vector>

#include "kivlib/vgabase.h"

namespace kivtest {

// Every pixel of `s`, row by row, into `into`, emptied first; its room is kept from call to call.
inline void rows_into(const kivlib::Screen& s, std::vector<uint8_t>& into) {
  into.clear();
  for (uint16_t y = 0; y < s.AY; ++y) into.insert(into.end(), s.Lines[y], s.Lines[y] + s.AX);
}

inline std::vector<uint8_t> rows_of(const kivlib::Screen& s) {
  std::vector<uint8_t> pixels;
  rows_into(s, pixels);
  return pixels;
}

}  // namespace kivtest
