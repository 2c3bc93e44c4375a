// SPDX-License-Identifier: Zlib
// What a PCX file holds and whether the menu's reader decodes it as the file means: the
// header fields, where the pixel data ends, and a warning for each way the reader and the
// file can disagree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kivlib/kivlib.h"

namespace tools {

struct PcxWarning {
  const char* code;  // short, stable: "padded-rows", "planes", ...
  std::string text;
  bool changes_pixels;  // the picture shown can differ from the one the file means
};

struct PcxReport {
  std::string error;  // set when the file cannot be read or is no PCX file; nothing else is then
  uint64_t file_size = 0;
  kivlib::PcxHeader header;  // as stored, with Width and Heigth worked out from the window
  bool marker = false;       // 0x0C just before the last 768 bytes
  uint64_t data_end = 0;     // offset just past the last pixel item; 0 when rows are missing
  bool decodes = false;      // LoadPcx accepts it
  std::vector<PcxWarning> warnings;

  bool exact() const;  // decodes, and no warning that changes pixels
};

// The report on the picture file `path`, read with one open.
PcxReport report_pcx(const std::string& path);
// The report on a picture file already read whole.
PcxReport report_pcx_bytes(const std::vector<uint8_t>& bytes);

std::string format_report(const std::string& path, const PcxReport& report);
std::string format_json(const std::string& path, const PcxReport& report);

}  // namespace tools
