// SPDX-License-Identifier: Zlib
// The I/O ports of the machine: each device attaches the ports it answers, and the table routes
// every access to its owner. A port no device owns reads FFh and ignores writes, as an empty ISA
// bus does. The table covers the ISA's 10-bit port space, 000h-3FFh: a PC card decodes no more,
// so a port above it reaches no device either.
//
// The machine routes accesses inline, as a fade makes some 70,000 of them per picture; a device
// takes runs of writes or reads whole, so that a palette write costs what the DAC's own work does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "platform/dos.h"

namespace platform {

// What a device that owns I/O ports answers. The runs default to one access after another.
class PortDevice {
 public:
  // A read of `port` at machine time `at_ns`.
  virtual uint8_t read_port(uint16_t port, int64_t at_ns) = 0;
  virtual void write_port(uint16_t port, uint8_t value) = 0;
  // The writes in order, every one to a port of this device.
  virtual void write_ports(const PortWrite* writes, size_t count) {
    for (size_t k = 0; k < count; ++k) write_port(writes[k].port, writes[k].value);
  }
  // `count` reads of `port`, the first at `at_ns` and each next one `step_ns` later.
  virtual void read_ports(uint16_t port, uint8_t* data, size_t count, int64_t at_ns,
                          int64_t step_ns) {
    for (size_t k = 0; k < count; ++k) {
      data[k] = read_port(port, at_ns + static_cast<int64_t>(k) * step_ns);
    }
  }

 protected:
  ~PortDevice() = default;
};

class PortTable {
 public:
  static constexpr size_t kPorts = 0x400;

  // Makes `device` answer ports first .. first + count - 1 from now on; it must outlive the
  // table. A port already owned, or one past the table, is a mistake in the machine's making.
  void attach(uint16_t first, uint16_t count, PortDevice& device) {
    if (size_t{first} + count > kPorts) throw std::out_of_range("port past the ISA range");
    size_t slot = 1;
    while (slot < devices_.size() && devices_[slot] != nullptr && devices_[slot] != &device) {
      ++slot;
    }
    if (slot == devices_.size()) throw std::length_error("too many port devices");
    devices_[slot] = &device;
    for (size_t port = first; port < size_t{first} + count; ++port) {
      if (slots_[port] != 0) throw std::logic_error("port attached twice");
      slots_[port] = static_cast<uint8_t>(slot);
    }
  }

  // The device that answers `port`, or none.
  PortDevice* owner(uint16_t port) const {
    return port < kPorts ? devices_[slots_[port]] : nullptr;
  }

  uint8_t read(uint16_t port, int64_t at_ns) const {
    PortDevice* device = owner(port);
    return device != nullptr ? device->read_port(port, at_ns) : 0xFF;
  }
  void write(uint16_t port, uint8_t value) const {
    if (PortDevice* device = owner(port)) device->write_port(port, value);
  }

  // Whether one device owns all the ports of `ports`, bit n of which stands for first + n.
  bool one_owner(uint16_t first, uint8_t ports) const {
    const PortDevice* device = owner(first);
    for (uint16_t n = 1; n < 8; ++n) {
      if ((ports >> n & 1) != 0 && owner(static_cast<uint16_t>(first + n)) != device) return false;
    }
    return device != nullptr;
  }
  // Where the run of writes from `first` that one owner takes ends (at most `end`).
  size_t same_owner_end(const PortWrite* writes, size_t first, size_t end) const {
    const PortDevice* device = owner(writes[first].port);
    size_t k = first + 1;
    while (k < end && owner(writes[k].port) == device) ++k;
    return k;
  }
  // Writes of one owner (see same_owner_end) handed over whole.
  void write_run(const PortWrite* writes, size_t count) const {
    if (PortDevice* device = owner(writes[0].port)) device->write_ports(writes, count);
  }
  void read_run(uint16_t port, uint8_t* data, size_t count, int64_t at_ns, int64_t step_ns) const {
    if (PortDevice* device = owner(port)) {
      device->read_ports(port, data, count, at_ns, step_ns);
    } else {
      for (size_t k = 0; k < count; ++k) data[k] = 0xFF;
    }
  }

 private:
  // Slot 0 is the empty bus.
  std::array<PortDevice*, 8> devices_{};
  std::array<uint8_t, kPorts> slots_{};
};

}  // namespace platform
