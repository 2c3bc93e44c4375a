// PNG snapshots of a frame, through the DAC's 6-bit levels widened to 8 bits.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/headless.h"
#include "platform/machine.h"

namespace platform {

namespace {

bool write_rows(FILE* file, const Frame& frame) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> row(static_cast<size_t>(frame.width) * 3);
  bool ok = false;
  // libpng reports an error by jumping back here, which skips the block and leaves ok false. The
  // row buffer is built before this point so that the jump passes over no destructor.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
                 static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        // Offset of the pixel's colour triple in the DAC: pixel value 5 reads entries 15, 16 and
        // 17.
        const unsigned index = frame.pixels[static_cast<size_t>(y) * frame.width + x] * 3u;
        for (int c = 0; c < 3; ++c) row[x * 3 + c] = widen_level(frame.dac[index + c]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return ok;
}

}  // namespace

bool write_png(const std::string& path, const Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0) return false;
  // write_rows indexes pixels unchecked; a 320x200 frame needs 64000 of them.
  if (frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = write_rows(file, frame);
  // Closing comes first in the test so that it happens even after a failed write. It also flushes
  // buffered data, so a full disk may show only here.
  if (std::fclose(file) != 0 || !ok) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
