// SPDX-License-Identifier: Zlib
#include "app/picture_check.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "kivlib/vga_pcx.h"
#include "platform/host/safe_file.h"

namespace app {

namespace {

// The fewest data bytes a row of `width` pixels takes: runs of 63 for two bytes each, and
// what is left by one or two single pixels, or by one more run when that is shorter.
uint64_t least_row_bytes(uint16_t width) {
  const uint64_t runs = width / kivlib::kPcxRunCount;
  const uint64_t rest = width % kivlib::kPcxRunCount;
  return 2 * runs + (rest < 2 ? rest : 2);
}

std::string size_text(const kivlib::PcxHeader& head) {
  return std::to_string(head.Width) + " x " + std::to_string(head.Heigth);
}

// What the header and the file's length tell of a picture.
std::string size_fault(std::FILE* file, const kivlib::PcxHeader& head) {
  if (std::fseek(file, 0, SEEK_END) != 0) return std::strerror(errno);
  const long length = std::ftell(file);
  if (length < 0) return std::strerror(errno);
  const uint64_t whole = kivlib::kPcxHeaderSize + kivlib::kPcxPaletteSize;
  if (static_cast<uint64_t>(length) < whole) {
    return kivlib::PcxFailureText(kivlib::PcxFailure::kNoPalette);
  }
  if (head.Width == 0 || head.Heigth == 0)
    return "a picture of no pixels (" + size_text(head) + ")";
  if (least_row_bytes(head.Width) * head.Heigth > static_cast<uint64_t>(length) - whole) {
    return "damaged (too short for a picture of " + size_text(head) + ")";
  }
  return {};
}

// A file that cannot be shown is told by what it is when its header says it is no picture of
// this kind: that is what its author has to mend, more than the size it would have.
std::string header_fault(std::FILE* file) {
  uint8_t bytes[kivlib::kPcxHeaderSize];
  const size_t got = std::fread(bytes, 1, sizeof bytes, file);
  kivlib::PcxHeader head;
  const bool whole = kivlib::GetPcxHeaderMemory(bytes, got, head) != 0;
  const std::string fault =
      whole ? size_fault(file, head) : kivlib::PcxFailureText(kivlib::PcxFailure::kShortHeader);
  if (fault.empty()) return fault;
  if (got == 0 || bytes[0] != kivlib::kPcxId) return "not a PCX file";
  if (whole &&
      (head.BitsPerPixel != kivlib::kPcxBitsPerPixel || head.NPlanos != kivlib::kPcxPlanes)) {
    return "not an 8-bit PCX picture";
  }
  return fault;
}

}  // namespace

std::string PictureFault(const std::string& path) {
  std::FILE* file = platform::open_regular_file(path.c_str());
  if (file == nullptr) return CannotReadReason(errno);
  std::string fault = header_fault(file);
  std::fclose(file);
  return fault;
}

Diagnostics CheckMenuPictures(const MenuFile& menu, const std::string& folder) {
  Diagnostics found;
  for (const MenuScreen& s : menu.screens) {
    const std::string path = (std::filesystem::path(folder) / s.picture).string();
    const std::string fault = PictureFault(path);
    if (fault.empty()) continue;
    found.Add(
        {menu.path, s.line, 0,
         "screen " + Quote(s.id) + ": its picture " + Quote(path) + " cannot be shown: " + fault});
  }
  return found;
}

}  // namespace app
