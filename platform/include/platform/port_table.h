// The I/O ports of the machine, 3C0h-3DFh (the VGA's), and the device that answers each: every
// device registers the ports it decodes. A port that no device answers reads FFh and ignores
// writes, as an empty ISA bus does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

class PortTable {
 public:
  static constexpr uint16_t kFirst = 0x3C0;
  static constexpr size_t kCount = 0x20;

  using Reader = std::function<uint8_t(uint16_t port)>;
  using Writer = std::function<void(uint16_t port, uint8_t value)>;

  // Whether `port` lies in the range of the table.
  static constexpr bool holds(uint16_t port) { return port >= kFirst && port < kFirst + kCount; }

  // `port` must lie in the range; a second registration replaces the first.
  void on_read(uint16_t port, Reader reader) { readers_.at(port - kFirst) = std::move(reader); }
  void on_write(uint16_t port, Writer writer) { writers_.at(port - kFirst) = std::move(writer); }

  uint8_t read(uint16_t port) const;
  void write(uint16_t port, uint8_t value) const;

 private:
  std::array<Reader, kCount> readers_;
  std::array<Writer, kCount> writers_;
};

}  // namespace platform
