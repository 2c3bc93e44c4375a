// The VGA input status register 1 (port 3DAh) as a function of machine time.
//
//   bit 0  display disabled: horizontal or vertical blanking
//   bit 3  vertical retrace
//
// The display refreshes 70 times a second; a frame is 525 lines of which 480 are visible,
// vertical retrace takes 2 lines, the last 18% of every line is horizontal blanking. That gives
// the proportions a real card shows: bit 3 set in about 0.4% of reads, bit 0 in about 25%.
#pragma once

#include <cstdint>

namespace platform {

class DisplayTiming {
 public:
  static constexpr uint16_t kStatusPort = 0x3DA;
  static constexpr int64_t kFrameNs = 1'000'000'000 / 70;
  static constexpr int kLines = 525;
  static constexpr int kVisibleLines = 480;
  static constexpr int kRetraceFirstLine = 490;
  static constexpr int kRetraceLines = 2;

  // The value port 3DAh reads at machine time `now_ns`.
  uint8_t status(int64_t now_ns) const;
  // Machine time at which the next frame starts (the first visible line after `now_ns`).
  static int64_t next_frame_ns(int64_t now_ns);
};

}  // namespace platform
