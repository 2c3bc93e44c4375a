/*
 * Answers the palette ports of a VGA DAC. register_ports ties read and write to the port table,
 * and both work on levels_, three entries per colour. A program picks a colour through an index
 * port, then streams data bytes; each third byte moves on to the next colour. Reads and writes
 * keep separate positions, but choosing either index resets both.
 */
#include "platform/vga_dac.h"

#include "platform/port_table.h"

namespace platform {

// The PEL mask is read only: writes to it change nothing here.
void VgaDac::register_ports(PortTable& ports) {
  for (uint16_t port : {kPelMaskPort, kReadIndexPort, kWriteIndexPort, kDataPort}) {
    ports.on_read(port, [this](uint16_t at) { return read(at); });
  }
  for (uint16_t port : {kReadIndexPort, kWriteIndexPort, kDataPort}) {
    ports.on_write(port, [this](uint16_t at, uint8_t value) { write(at, value); });
  }
}

uint8_t VgaDac::read(uint16_t port) {
  switch (port) {
    case kPelMaskPort:
      return 0xFF;
    case kReadIndexPort:
      return last_was_read_ ? 0x03 : 0x00;  // DAC state: 3 reading, 0 writing
    case kWriteIndexPort:
      return write_index_;
    case kDataPort: {
      // Index 2 with component 1 is levels_[7].
      const uint8_t level = levels_[read_index_ * 3u + read_component_];
      if (++read_component_ == 3) {
        read_component_ = 0;
        ++read_index_;  // 255 wraps to 0
      }
      return level;
    }
    default:
      return 0xFF;
  }
}

void VgaDac::write(uint16_t port, uint8_t value) {
  switch (port) {
    case kReadIndexPort:
      read_index_ = value;
      read_component_ = 0;
      // Choosing 7 for reading leaves the write index at 8; 255 gives 0.
      write_index_ = static_cast<uint8_t>(value + 1);
      write_component_ = 0;
      last_was_read_ = true;
      break;
    case kWriteIndexPort:
      write_index_ = value;
      write_component_ = 0;
      read_index_ = value;
      read_component_ = 0;
      last_was_read_ = false;
      break;
    case kDataPort: {
      uint8_t& level = levels_[write_index_ * 3u + write_component_];
      // Masked before comparing: 0xFF is kept as 0x3F, and writing it again must not raise
      // version_.
      const uint8_t stored = value & 0x3F;
      if (level != stored) {
        level = stored;
        ++version_;
      }
      if (++write_component_ == 3) {
        write_component_ = 0;
        ++write_index_;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace platform
