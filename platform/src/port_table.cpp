/*
 * Passes port accesses to per-port handlers; without one, or outside the table's range, reads give
 * 0xFF and writes are dropped.
 */
#include "platform/port_table.h"

namespace platform {

uint8_t PortTable::read(uint16_t port) const {
  if (!holds(port)) return 0xFF;
  const Reader& reader = readers_[port - kFirst];
  return reader ? reader(port) : uint8_t{0xFF};
}

void PortTable::write(uint16_t port, uint8_t value) const {
  if (!holds(port)) return;
  const Writer& writer = writers_[port - kFirst];
  if (writer) writer(port, value);
}

}  // namespace platform
