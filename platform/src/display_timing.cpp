// SPDX-License-Identifier: Zlib
#include "platform/display_timing.h"

namespace platform {

int64_t DisplayTiming::next_frame_ns(int64_t now_ns) { return (now_ns / kFrameNs + 1) * kFrameNs; }

}  // namespace platform
