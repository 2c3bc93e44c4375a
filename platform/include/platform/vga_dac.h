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
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class PortTable;

// A 6-bit DAC level as an 8-bit colour component, the way every picture of the machine shows
// it: the high bits repeat in the low ones, so 63 becomes 255 and 0 stays 0.
constexpr uint8_t widen_level(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

class VgaDac {
 public:
  static constexpr uint16_t kPelMaskPort = 0x3C6;
  static constexpr uint16_t kReadIndexPort = 0x3C7;
  static constexpr uint16_t kWriteIndexPort = 0x3C8;
  static constexpr uint16_t kDataPort = 0x3C9;

  // Answers its ports through `ports` from now on.
  void register_ports(PortTable& ports);

  uint8_t read(uint16_t port);
  void write(uint16_t port, uint8_t value);

  // The 768 levels (red, green, blue per entry), 0-63 each.
  const std::array<uint8_t, 768>& levels() const { return levels_; }
  // Changes whenever a level is written, so back ends can cache their colour table.
  uint64_t version() const { return version_; }

 private:
  std::array<uint8_t, 768> levels_{};
  uint64_t version_ = 0;
  uint8_t write_index_ = 0;
  uint8_t write_component_ = 0;
  uint8_t read_index_ = 0;
  uint8_t read_component_ = 0;
  bool last_was_read_ = false;  // what 3C7h reads back as the DAC state
};

}  // namespace platform
