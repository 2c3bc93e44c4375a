// SPDX-License-Identifier: Zlib
// The VGA DAC: 256 colour registers of three 6-bit levels, reached through
//
//   3C6h  PEL mask (reads FFh)
//   3C7h  write: start reading at entry n; read: DAC state
//   3C8h  write: start writing at entry n; read: the write index
//   3C9h  data: three components per entry, red, green, blue, then the index moves on
//
// Writes are stored masked to 6 bits as soon as each component arrives; 255 wraps to 0.
// A write to 3C8h = n also sets the read index to n; a write to 3C7h = n sets the write index
// to n + 1.
//
// The DAC attaches its four ports to the machine's port table itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/dos.h"
#include "platform/port_table.h"

namespace platform {

// A 6-bit DAC level as an 8-bit colour component, the way every picture of the machine shows
// it: the high bits repeat in the low ones, so 63 becomes 255 and 0 stays 0.
constexpr uint8_t widen_level(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

class VgaDac final : public PortDevice {
 public:
  static constexpr uint16_t kPelMaskPort = 0x3C6;
  static constexpr uint16_t kReadIndexPort = 0x3C7;
  static constexpr uint16_t kWriteIndexPort = 0x3C8;
  static constexpr uint16_t kDataPort = 0x3C9;

  void attach(PortTable& ports) { ports.attach(kPelMaskPort, 4, *this); }

  uint8_t read_port(uint16_t port, int64_t /*at_ns*/) override { return read(port); }
  void write_port(uint16_t port, uint8_t value) override { write(port, value); }
  void write_ports(const PortWrite* writes, size_t count) override { write_each(writes, count); }
  void read_ports(uint16_t port, uint8_t* data, size_t count, int64_t /*at_ns*/,
                  int64_t /*step_ns*/) override {
    for (size_t k = 0; k < count; ++k) data[k] = read(port);
  }

  // Any port but its own reads FFh and ignores writes; so does a write to the PEL mask. Inline:
  // every palette write of a fade comes through here.
  uint8_t read(uint16_t port) {
    switch (port) {
      case kPelMaskPort:
        return 0xFF;
      case kReadIndexPort:
        return indices_.last_was_read ? 0x03 : 0x00;  // DAC state: 3 reading, 0 writing
      case kWriteIndexPort:
        return indices_.write_index;
      case kDataPort: {
        const uint8_t level = levels_[indices_.read_index * 3u + indices_.read_component];
        if (++indices_.read_component == 3) {
          indices_.read_component = 0;
          ++indices_.read_index;  // 255 wraps to 0
        }
        return level;
      }
      default:
        return 0xFF;
    }
  }

  void write(uint16_t port, uint8_t value) { write(indices_, port, value); }
  // The same writes in order, with the indices held in registers meanwhile: a palette write
  // then costs what storing its levels does.
  void write_each(const PortWrite* writes, size_t count) {
    Indices indices = indices_;
    size_t k = 0;
    while (k < count) {
      if (count - k >= 4 && is_entry(writes + k)) {
        write_entry(indices, writes + k);
        k += 4;
      } else {
        write(indices, writes[k].port, writes[k].value);
        ++k;
      }
    }
    indices_ = indices;
  }

  // What the BIOS does to load a whole palette: entry 0 to 3C8h, then all 768 levels to 3C9h.
  // The indices end as those writes leave them: reading and writing at entry 0, state writing.
  void load(const std::array<uint8_t, 768>& levels) {
    write(kWriteIndexPort, 0);
    for (uint8_t level : levels) write(kDataPort, level);
  }

  // The 768 levels (red, green, blue per entry), 0-63 each.
  const std::array<uint8_t, 768>& levels() const { return levels_; }
  // Changes whenever a level is written, so back ends can cache their colour table.
  uint64_t version() const { return version_; }

 private:
  // Where the next data read and write go, and what 3C7h reads back as the DAC state.
  struct Indices {
    uint8_t write_index = 0;
    uint8_t write_component = 0;
    uint8_t read_index = 0;
    uint8_t read_component = 0;
    bool last_was_read = false;
  };

  // The usual palette write of one entry: its index to 3C8h, then red, green and blue.
  static bool is_entry(const PortWrite* w) {
    return w[0].port == kWriteIndexPort && w[1].port == kDataPort && w[2].port == kDataPort &&
           w[3].port == kDataPort;
  }
  // What those four writes do, at once: the index ends one entry on, the read index at it.
  void write_entry(Indices& at, const PortWrite* w) {
    const uint8_t entry = w[0].value;
    uint8_t* level = &levels_[entry * 3u];
    for (int c = 0; c < 3; ++c) {
      const uint8_t stored = w[1 + c].value & 0x3F;
      version_ += level[c] != stored;
      level[c] = stored;
    }
    at = {static_cast<uint8_t>(entry + 1), 0, entry, 0, false};
  }

  void write(Indices& at, uint16_t port, uint8_t value) {
    switch (port) {
      case kReadIndexPort:
        at = {static_cast<uint8_t>(value + 1), 0, value, 0, true};
        break;
      case kWriteIndexPort:
        at = {value, 0, value, 0, false};
        break;
      case kDataPort: {
        uint8_t& level = levels_[at.write_index * 3u + at.write_component];
        const uint8_t stored = value & 0x3F;
        if (level != stored) {
          level = stored;
          ++version_;
        }
        if (++at.write_component == 3) {
          at.write_component = 0;
          ++at.write_index;
        }
        break;
      }
      default:
        break;
    }
  }

  std::array<uint8_t, 768> levels_{};
  uint64_t version_ = 0;
  Indices indices_;
};

}  // namespace platform
