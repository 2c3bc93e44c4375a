#include "platform/display_timing.h"

namespace platform {

namespace {
constexpr uint8_t kDisplayDisabled = 0x01;
constexpr uint8_t kVerticalRetrace = 0x08;
// Horizontal blanking starts this far into every line (in 1/1000 of a line).
constexpr int64_t kHBlankStartPermille = 820;
}  // namespace

uint8_t DisplayTiming::status(int64_t now_ns) const {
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

int64_t DisplayTiming::next_frame_ns(int64_t now_ns) { return (now_ns / kFrameNs + 1) * kFrameNs; }

}  // namespace platform
