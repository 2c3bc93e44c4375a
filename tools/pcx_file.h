// Menu pictures on disk through the library's own reader and writer, so that a tool sees a
// file exactly as the menu will.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
  uint8_t at(int x, int y) const { return screen_.Lines[y][x]; }

 private:
  kivlib::Screen screen_;
};

// Why the file beginning with `bytes` is no PCX file, in the words an author needs; empty when
// it begins as one.
std::string not_pcx_reason(const uint8_t* bytes, size_t size);

// Decodes `path` with LoadPcx into `screen` (made as large as the picture; pictures larger
// than kMaxPcxSide on a side are refused) and its palette into RGB256.
inline constexpr uint16_t kMaxPcxSide = 4096;
bool load_pcx(const std::string& path, OwnedScreen& screen, std::string& error);

// Writes all of `screen` with SavePcx and RGB256, through a temporary file that is read back
// and compared before it takes the name.
bool save_pcx(const std::string& path, kivlib::Screen& screen, std::string& error);

}  // namespace tools
