// SPDX-License-Identifier: Zlib
// PNG snapshots of a frame, through the DAC's 6-bit levels widened to 8 bits.
#include "platform/png_snapshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/safe_file.h"
#include "platform/host/stop_signals.h"
#include "platform/machine.h"

namespace platform {

namespace {

// libpng's own handlers print to stderr; a failed write is told once, by the caller.
void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

// Every row, or false when a stop signal comes first: the program is about to end, and the
// rest of the picture would only keep it waiting. libpng may longjmp out of here, so nothing
// here may need destroying: `row` belongs to the caller.
bool encode(png_structp png, png_infop info, FILE* file, const Frame& frame,
            std::vector<uint8_t>& row) {
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    if (stop_signal() != 0) return false;
    for (int x = 0; x < frame.width; ++x) {
      const unsigned index = frame.pixels[static_cast<size_t>(y) * frame.width + x] * 3u;
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = widen_level(frame.dac[index + c]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

bool write_rows(FILE* file, const Frame& frame) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> row(static_cast<size_t>(frame.width) * 3);
  bool ok = false;
  // Only the call runs between setjmp and a longjmp out of libpng, so no local changes then.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) ok = encode(png, info, file, frame, row);
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return ok;
}

}  // namespace

bool write_png(const std::string& path, const Frame& frame) {
  errno = 0;
  if (frame.width <= 0 || frame.height <= 0) return false;
  if (frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height) return false;
  FILE* file = open_replacement(path.c_str());
  if (file == nullptr) return false;
  errno = 0;  // what opening tried and got past is no reason for a failure that follows
  if (!write_rows(file, frame)) {
    const int error = errno;
    discard_replacement(file);
    errno = error;
    return false;
  }
  return commit_replacement(file);
}

const char* why_png_not_written(const Frame& frame) {
  if (frame.width <= 0) return "the display is in text mode";
  return errno != 0 ? std::strerror(errno) : "the PNG could not be encoded";
}

}  // namespace platform
