#include "tools/pcx_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/safe_file.h"

namespace tools {

namespace {

bool same_pixels(const kivlib::Screen& a, OwnedScreen& b) {
  for (uint16_t y = 0; y < a.AY; ++y) {
    if (std::memcmp(a.Lines[y], b.get().Lines[y], a.AX) != 0) return false;
  }
  return true;
}

// SavePcx cannot see a failed write (a full disk); reading the file back can.
bool written_as_meant(const std::string& path, kivlib::Screen& screen, std::string& error) {
  kivlib::RGBrec palette[256];
  std::memcpy(palette, kivlib::RGB256, sizeof palette);
  OwnedScreen back;
  const bool same = load_pcx(path, back, error) && back.get().AX == screen.AX &&
                    back.get().AY == screen.AY && same_pixels(screen, back) &&
                    std::memcmp(palette, kivlib::RGB256, sizeof palette) == 0;
  std::memcpy(kivlib::RGB256, palette, sizeof palette);
  if (!same) error = "the file written does not read back as the picture (disk full?)";
  return same;
}

// The first bytes of `path`, as many as it has up to `size`; false when it cannot be opened.
bool read_start(const std::string& path, uint8_t* bytes, size_t& size) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  size = std::fread(bytes, 1, size, file);
  std::fclose(file);
  return true;
}

}  // namespace

std::string not_pcx_reason(const uint8_t* bytes, size_t size) {
  static const uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= sizeof kPngSignature &&
      std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0) {
    return "not a PCX file but a PNG file: convert it with kivpcx from-png";
  }
  if (size > 0 && bytes[0] != 0x0A) return "not a PCX file (it does not begin with the byte 0x0A)";
  return "";
}

bool OwnedScreen::create(uint16_t width, uint16_t height) {
  kivlib::ClearScreen(screen_);
  return kivlib::NewScreen(screen_, width, height) == 1;
}

bool load_pcx(const std::string& path, OwnedScreen& screen, std::string& error) {
  uint8_t start[8];
  size_t got = sizeof start;
  if (read_start(path, start, got)) {
    error = not_pcx_reason(start, got);
    if (!error.empty()) return false;
  }
  kivlib::PcxHeader head;
  errno = 0;
  if (kivlib::GetPcxHeader(path.c_str(), head) == 0) {
    error = errno != 0 ? std::strerror(errno) : "shorter than a PCX header";
    return false;
  }
  if (head.X1 < head.X || head.Y1 < head.Y || head.Width > kMaxPcxSide ||
      head.Heigth > kMaxPcxSide) {
    error = "picture window " + std::to_string(head.X) + "," + std::to_string(head.Y) + " to " +
            std::to_string(head.X1) + "," + std::to_string(head.Y1) + " cannot be a picture";
    return false;
  }
  if (!screen.create(head.Width, head.Heigth)) {
    error = "out of memory";
    return false;
  }
  if (kivlib::LoadPcx(path.c_str(), screen.get(), 0, 0) == 0) {
    error = "damaged: the pixel data or the palette ends early";
    return false;
  }
  return true;
}

bool save_pcx(const std::string& path, kivlib::Screen& screen, std::string& error) {
  return write_safely(path, error, [&](const std::string& temporary) {
    if (kivlib::SavePcx(temporary.c_str(), screen, 0, 0, screen.AX, screen.AY) == 0) {
      error = std::strerror(errno);
      return false;
    }
    return written_as_meant(temporary, screen, error);
  });
}

}  // namespace tools
