// SPDX-License-Identifier: Zlib
// The VGA input status register 1 (port 3DAh) as a function of machine time.
//
//   bit 0  display disabled: horizontal or vertical blanking
//   bit 3  vertical retrace
//
// The display refreshes 70 times a second; a frame is 525 lines of which 480 are visible,
// vertical retrace takes 2 lines, the last 18% of every line is horizontal blanking. That gives
// the proportions a real card shows: bit 3 set in about 0.4% of reads, bit 0 in about 25%.
//
// The port reads what status() gives; it takes no writes. The timing attaches it to the
// machine's port table itself.
#pragma once

#include <cstdint>

#include "platform/port_table.h"

namespace platform {

class DisplayTiming final : public PortDevice {
 public:
  static constexpr uint16_t kStatusPort = 0x3DA;
  static constexpr int64_t kFrameNs = 1'000'000'000 / 70;
  static constexpr int kLines = 525;
  static constexpr int kVisibleLines = 480;
  static constexpr int kRetraceFirstLine = 490;
  static constexpr int kRetraceLines = 2;

  // The value port 3DAh reads at machine time `now_ns`. Inline: a program waiting for retrace
  // reads it thousands of times a frame.
  static uint8_t status(int64_t now_ns) {
    const int64_t in_frame = now_ns % kFrameNs;
    // Position in lines, in 1/1000 of a line, without floating point.
    const int64_t line_permille = in_frame * kLines * 1000 / kFrameNs;
    const int64_t line = line_permille / 1000;
    uint8_t value = 0;
    if (line >= kVisibleLines || line_permille % 1000 >= kHBlankStartPermille) {
      value |= kDisplayDisabled;
    }
    if (line >= kRetraceFirstLine && line < kRetraceFirstLine + kRetraceLines) {
      value |= kVerticalRetrace;
    }
    return value;
  }
  void attach(PortTable& ports) { ports.attach(kStatusPort, 1, *this); }
  uint8_t read_port(uint16_t /*port*/, int64_t at_ns) override { return status(at_ns); }
  void write_port(uint16_t /*port*/, uint8_t /*value*/) override {}

  // Machine time at which the next frame starts (the first visible line after `now_ns`).
  static int64_t next_frame_ns(int64_t now_ns);

 private:
  static constexpr uint8_t kDisplayDisabled = 0x01;
  static constexpr uint8_t kVerticalRetrace = 0x08;
  // Horizontal blanking starts this far into every line (in 1/1000 of a line).
  static constexpr int64_t kHBlankStartPermille = 820;
};

}  // namespace platform
