// SPDX-License-Identifier: Zlib
// A range of palette entries, shared by the DAC module and the palette builders.
#pragma once

#include <cstdint>

namespace kivlib::detail {

// Calls `visit(i)` for the entries i = Ci..Cf. The counter is wider than the entries so that
// Cf = 255 ends the range.
template <typename Visit>
void each_entry(uint8_t Ci, uint8_t Cf, Visit visit) {
  for (int16_t i = Ci; i <= Cf; ++i) visit(i);
}

}  // namespace kivlib::detail
