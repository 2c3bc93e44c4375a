// SPDX-License-Identifier: Zlib
// PNG files for the tools: read any PNG as indices or as RGB, write an indexed or RGB one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct PngImage {
  int width = 0;
  int height = 0;
  bool indexed = false;         // pixels are palette indices, one byte each; else RGB triples
  std::vector<uint8_t> pixels;  // rows top to bottom, no padding
  std::array<uint8_t, 768> palette{};  // indexed: 8-bit levels, red, green, blue
  int colours = 0;                     // indexed: entries in the file's palette
};

// The largest side read: a menu picture is 640x480, and this keeps a hostile header from
// asking for gigabytes.
inline constexpr int kMaxPngSide = 4096;

// Reads `path`. Palette files keep their indices (low bit depths widened to a byte each);
// everything else becomes 8-bit RGB, alpha dropped and 16-bit levels cut to 8. False, with the
// reason in `error`, for a file that cannot be read, is no regular file or is damaged.
bool read_png(const std::string& path, PngImage& image, std::string& error);

// Writes `image` to `path`, replacing the file whole; refused, before anything is written, when
// `path` is no regular file.
bool write_png(const std::string& path, const PngImage& image, std::string& error);

}  // namespace tools
