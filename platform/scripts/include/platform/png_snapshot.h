// SPDX-License-Identifier: Zlib
// Frames as PNG files: the snapshots of input scripts and the window's screenshots.
#pragma once

#include <string>

namespace platform {

struct Frame;

// Writes `frame` through its DAC as an 8-bit RGB PNG. The old file at `path` is replaced only
// by a whole new one: false, with the old file as it was and nothing left beside it, when the
// file cannot be written, the frame is empty or has fewer pixels than its size, or a stop
// signal comes before the picture is complete.
bool write_png(const std::string& path, const Frame& frame);
// Why write_png just failed for `frame`, for a message.
const char* why_png_not_written(const Frame& frame);

}  // namespace platform
