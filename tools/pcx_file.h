// SPDX-License-Identifier: Zlib
// Menu pictures on disk through the library's own reader and writer, so that a tool sees a
// file exactly as the menu will.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kivlib/kivlib.h"

namespace tools {

inline constexpr uint16_t kMenuWidth = 640;
inline constexpr uint16_t kMenuHeight = 480;

// A memory screen that releases its rows with the object.
class OwnedScreen {
 public:
  OwnedScreen() = default;
  ~OwnedScreen() { kivlib::ClearScreen(screen_); }
  OwnedScreen(const OwnedScreen&) = delete;
  OwnedScreen& operator=(const OwnedScreen&) = delete;

  bool create(uint16_t width, uint16_t height);
  kivlib::Screen& get() { return screen_; }
  const kivlib::Screen& get() const { return screen_; }
  uint8_t at(int x, int y) const { return screen_.Lines[y][x]; }

 private:
  kivlib::Screen screen_;
};

// Why the file `bytes` is no PCX file, in the words an author needs; empty when it begins
// with a PCX header.
std::string not_pcx_reason(const uint8_t* bytes, size_t size);

// Files above this size cannot be menu pictures (a 640x480 one is at most about 600 KB) and
// are not read.
inline constexpr uint64_t kMaxPcxFileBytes = 64u << 20;

// The whole of the picture file `path`, read with one open; false with the reason in `error`.
bool read_pcx_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Decodes the picture file `bytes` with the library's reader into `screen` (made as large as
// the picture; pictures larger than kMaxPcxSide on a side are refused) and its palette into
// RGB256.
inline constexpr uint16_t kMaxPcxSide = 4096;
bool decode_pcx(const std::vector<uint8_t>& bytes, OwnedScreen& screen, std::string& error);

// read_pcx_file, then decode_pcx.
bool load_pcx(const std::string& path, OwnedScreen& screen, std::string& error);

// Writes all of `screen` with SavePcx and RGB256, replacing the file whole; refused, before
// anything is written, when `path` is no regular file.
bool save_pcx(const std::string& path, kivlib::Screen& screen, std::string& error);

}  // namespace tools
