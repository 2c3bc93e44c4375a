// SPDX-License-Identifier: Zlib
// The I/O ports of the machine: 3C0h-3DFh, the VGA's. The DAC answers 3C6h-3C9h and the display
// timing 3DAh (read only); any other port reads FFh and ignores writes, as an empty ISA bus
// does. The machine routes them inline, as a fade makes some 70,000 accesses per picture.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct PortTable {
  static constexpr uint16_t kFirst = 0x3C0;
  static constexpr size_t kCount = 0x20;

  // Whether `port` lies in the range of the table.
  static constexpr bool holds(uint16_t port) { return port >= kFirst && port < kFirst + kCount; }
};

}  // namespace platform
