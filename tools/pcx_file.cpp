// SPDX-License-Identifier: Zlib
#include "tools/pcx_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/file_io.h"

namespace tools {

namespace {

// Turns the bytes of a PCX file into a memory screen, and a screen back into a file, with the
// reason for a refusal in `error`. Loading reads the whole file first; decode_pcx then runs
// not_pcx_reason and window_problem before it creates the screen, so a bad header costs no
// allocation. Both helpers return an empty string when they find nothing wrong. The palette
// travels apart from the screen, in the library's shared RGB256.
std::string window_problem(const kivlib::PcxHeader& head) {
  if (head.X1 >= head.X && head.Y1 >= head.Y && head.Width <= kMaxPcxSide &&
      head.Heigth <= kMaxPcxSide) {
    return "";
  }
  return "picture window " + std::to_string(head.X) + "," + std::to_string(head.Y) + " to " +
         std::to_string(head.X1) + "," + std::to_string(head.Y1) + " cannot be a picture";
}

}  // namespace

std::string not_pcx_reason(const uint8_t* bytes, size_t size) {
  static const uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= sizeof kPngSignature &&
      std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0) {
    return "not a PCX file but a PNG file: convert it with kivpcx from-png";
  }
  // The PNG test has to come first, as a PNG would also fail here and lose its hint. Empty input
  // skips both tests and is told as "0 bytes" below.
  if (size > 0 && bytes[0] != kivlib::kPcxId) {
    return "not a PCX file (it does not begin with the byte 0x0A)";
  }
  if (size < kivlib::kPcxHeaderSize) {
    return "shorter than a PCX header (" + std::to_string(size) + " bytes)";
  }
  return "";
}

bool OwnedScreen::create(uint16_t width, uint16_t height) {
  // Releases the rows of an earlier create, so one object can take several pictures in turn.
  kivlib::ClearScreen(screen_);
  return kivlib::NewScreen(screen_, width, height) == 1;
}

bool read_pcx_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  return read_input(path, kMaxPcxFileBytes, bytes, error);
}

bool decode_pcx(const std::vector<uint8_t>& bytes, OwnedScreen& screen, std::string& error) {
  error = not_pcx_reason(bytes.data(), bytes.size());
  if (!error.empty()) return false;
  kivlib::PcxHeader head;
  kivlib::GetPcxHeaderMemory(bytes.data(), bytes.size(), head);
  error = window_problem(head);
  if (!error.empty()) return false;
  if (!screen.create(head.Width, head.Heigth)) {
    error = "out of memory";
    return false;
  }
  if (kivlib::LoadPcxMemory(bytes.data(), bytes.size(), screen.get(), 0, 0) == 0) {
    error = "damaged: the pixel data or the palette ends early";
    return false;
  }
  return true;
}

bool load_pcx(const std::string& path, OwnedScreen& screen, std::string& error) {
  std::vector<uint8_t> bytes;
  return read_pcx_file(path, bytes, error) && decode_pcx(bytes, screen, error);
}

bool save_pcx(const std::string& path, kivlib::Screen& screen, std::string& error) {
  if (!may_write(path, error)) return false;
  // SavePcx may fail without setting errno; clearing it keeps an older error from being reported
  // as the cause.
  errno = 0;
  if (kivlib::SavePcx(path.c_str(), screen, 0, 0, screen.AX, screen.AY) == 0) {
    error = errno != 0 ? std::strerror(errno) : "cannot be written";
    return false;
  }
  return true;
}

}  // namespace tools
