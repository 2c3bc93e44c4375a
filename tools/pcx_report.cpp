// SPDX-License-Identifier: Zlib
#include "tools/pcx_report.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "tools/pcx_file.h"

namespace tools {

namespace {

using Bytes = std::vector<uint8_t>;

// Where the pixel data ends when read the way the menu's reader reads it (rows of exactly
// Width pixels, a run never carried into the next row), and how many runs pass a row's end.
struct RasterWalk {
  uint64_t end = 0;  // 0: the file ended first
  uint64_t crossing_runs = 0;
};

// Follows the run-length items without storing pixels. With width 10, a run of 5 met at x = 8
// takes x to 13: it counts as crossing, its 3 surplus pixels are dropped, and the next item starts
// a new row at x = 0.
RasterWalk walk_raster(const Bytes& bytes, uint16_t width, uint16_t height) {
  RasterWalk walk;
  uint64_t at = kivlib::kPcxHeaderSize;
  uint32_t x = 0;
  uint32_t y = 0;
  while (y < height && at < bytes.size()) {
    uint32_t count = 1;
    if (bytes[at] >= kivlib::kPcxRunFlags) {
      // A run byte with no value byte after it leaves y below height, so `end` stays 0 as for any
      // other missing row.
      if (at + 1 >= bytes.size()) break;
      count = bytes[at] & kivlib::kPcxRunCount;
      ++at;
    }
    ++at;
    // A run that stops exactly at the row's end does not cross: x + count equals width there.
    if (x + count > width) ++walk.crossing_runs;
    x += count;
    if (x >= width) {
      x = 0;
      ++y;
    }
  }
  // `at` starts past the header, so a real end can never be mistaken for the 0 that means missing
  // rows.
  if (y >= height) walk.end = at;
  return walk;
}

void warn(PcxReport& r, const char* code, std::string text, bool changes_pixels) {
  r.warnings.push_back({code, std::move(text), changes_pixels});
}

std::string window_text(const kivlib::PcxHeader& h) {
  return std::to_string(h.X) + "," + std::to_string(h.Y) + " to " + std::to_string(h.X1) + "," +
         std::to_string(h.Y1);
}

// Compares the stored fields with what the reader assumes. The last argument of warn decides
// whether PcxReport::exact can still be true: an unusual version or a window that starts away from
// 0,0 leaves the pixels as they are, the other three do not.
void check_header(PcxReport& r) {
  const kivlib::PcxHeader& h = r.header;
  if (h.Encoding != kivlib::kPcxEncoding) {
    warn(r, "encoding",
         "encoding " + std::to_string(h.Encoding) + ": the reader always decodes run-length data",
         true);
  }
  if (h.BitsPerPixel != kivlib::kPcxBitsPerPixel) {
    warn(r, "bits", std::to_string(h.BitsPerPixel) + " bits per pixel: the reader takes 8", true);
  }
  if (h.NPlanos != kivlib::kPcxPlanes) {
    warn(r, "planes",
         std::to_string(h.NPlanos) +
             " planes: the reader takes one, so the planes of a row become "
             "pixels of the following rows",
         true);
  }
  if (h.Version != kivlib::kPcxVersion) {
    warn(r, "version",
         "version " + std::to_string(h.Version) +
             ": 256-colour palettes came with version 5, so other programs may "
             "show it otherwise",
         false);
  }
  if (h.X != 0 || h.Y != 0) {
    // report_pcx_bytes uses the code "window" too, for a window that ends before it starts. One
    // file can get both warnings, and only that one changes pixels.
    warn(r, "window",
         "the picture window starts at " + std::to_string(h.X) + "," + std::to_string(h.Y) +
             ", not 0,0: the menu draws it at 0,0",
         false);
  }
}

void check_data(PcxReport& r, const Bytes& bytes) {
  const kivlib::PcxHeader& h = r.header;
  // Asked only of one-plane files, since the "planes" warning already covers the others. With
  // width 101 and BytesPerLine 102, the spare byte of the first row becomes the first pixel of the
  // second, and the shift grows by one with each row.
  if (h.NPlanos == kivlib::kPcxPlanes && h.BytesPerLine != h.Width) {
    warn(r, "padded-rows",
         "BytesPerLine " + std::to_string(h.BytesPerLine) + " but width " +
             std::to_string(h.Width) +
             ": the reader reads rows of the width, so the padding becomes "
             "pixels of the next row",
         true);
  }
  const RasterWalk walk = walk_raster(bytes, h.Width, h.Heigth);
  r.data_end = walk.end;
  if (walk.end == 0) {
    // The file size is compared with the palette size before the subtraction, which is unsigned
    // and would wrap for a shorter file. In a file of 1000 bytes the palette starts at offset 232:
    // pixel data may end at 232, but 233 gives the warning.
    warn(r, "truncated", "the pixel data ends before the last row: the reader refuses it", true);
  } else if (r.file_size < kivlib::kPcxPaletteSize ||
             walk.end > r.file_size - kivlib::kPcxPaletteSize) {
    warn(r, "truncated", "the pixel data runs into the last 768 bytes: the palette is missing",
         true);
  }
  if (walk.crossing_runs > 0) {
    warn(r, "run-crosses-row",
         std::to_string(walk.crossing_runs) +
             (walk.crossing_runs == 1 ? " run passes" : " runs pass") +
             " the end of a row: the reader drops the surplus",
         true);
  }
  // The size test keeps the index inside the file. For 1000 bytes the marker is looked for at
  // offset 231.
  r.marker = r.file_size >= kivlib::kPcxPaletteSize + 1 &&
             bytes[r.file_size - kivlib::kPcxPaletteSize - 1] == kivlib::kPcxPaletteMarker;
  // When rows are missing, the "truncated" warning has already told the damage, so the marker is
  // not mentioned as well.
  if (!r.marker && walk.end != 0) {
    warn(r, "no-marker",
         "no 0x0C before the last 768 bytes: they may not be a palette, but "
         "the reader takes them as one",
         true);
  }
}

// LoadPcx itself, on a screen of one pixel: what matters is whether it accepts the file.
bool loads(const Bytes& bytes) {
  kivlib::Screen dot;
  // Lack of memory counts as a refusal. RGB256 has not been touched yet, so there is nothing to
  // restore.
  if (kivlib::NewScreen(dot, 1, 1) != 1) return false;
  kivlib::RGBrec palette[256];
  // Loading writes the file's palette into the shared RGB256. It is saved here and put back
  // whether or not the load succeeds, so making a report leaves the caller's palette unchanged.
  std::memcpy(palette, kivlib::RGB256, sizeof palette);
  const bool ok = kivlib::LoadPcxMemory(bytes.data(), bytes.size(), dot, 0, 0) != 0;
  std::memcpy(kivlib::RGB256, palette, sizeof palette);
  kivlib::ClearScreen(dot);
  return ok;
}

// The length of the UTF-8 sequence that starts `s` (n bytes left), or 0 when it starts none:
// a stray continuation byte, a sequence cut short, an overlong form, a surrogate, or a code
// point past U+10FFFF.
size_t utf8_length(const unsigned char* s, size_t n) {
  // Reads s[0] without looking at n, so the caller must have at least one byte left.
  if (s[0] < 0x80) return 1;
  struct Lead {
    unsigned char first, last;  // lead bytes
    unsigned char low, high;    // the byte after them
    size_t length;
  };
  // Each row pairs a range of lead bytes with the range allowed for the second byte, which is
  // narrower after E0, ED, F0 and F4. Leads found in no row, such as C0 or F5, fall through to 0.
  static const Lead kLeads[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  for (const Lead& lead : kLeads) {
    if (s[0] < lead.first || s[0] > lead.last) continue;
    // The length is tested first so that s[1] is read only when it exists. E2 82 AC gives 3, but
    // the same lead with only one byte after it gives 0.
    if (n < lead.length || s[1] < lead.low || s[1] > lead.high) return 0;
    for (size_t i = 2; i < lead.length; ++i) {
      if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    }
    return lead.length;
  }
  return 0;
}

// A JSON string of `s`. File names are bytes: a byte that is not part of valid UTF-8 becomes
// U+FFFD, so that the output is always valid JSON.
std::string json_string(const std::string& s) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = bytes[i];
    const size_t length = utf8_length(bytes + i, s.size() - i);
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out.append(s, i, length);
    }
    i += length;
  }
  return out + "\"";
}

}  // namespace

// Warnings alone do not make a file inexact: one whose only warning is "version" is still exact.
bool PcxReport::exact() const {
  if (!error.empty() || !decodes) return false;
  for (const PcxWarning& w : warnings) {
    if (w.changes_pixels) return false;
  }
  return true;
}

PcxReport report_pcx(const std::string& path) {
  Bytes bytes;
  PcxReport r;
  // This `r` is returned only when reading fails; otherwise report_pcx_bytes builds a fresh
  // report.
  if (!read_pcx_file(path, bytes, r.error)) return r;
  return report_pcx_bytes(bytes);
}

// The order matters: not_pcx_reason guarantees a full header before it is parsed, and check_data
// needs both the header and file_size. Once the header is accepted, later findings only add
// warnings, and loads runs whatever they say.
PcxReport report_pcx_bytes(const Bytes& bytes) {
  PcxReport r;
  r.file_size = bytes.size();
  r.error = not_pcx_reason(bytes.data(), bytes.size());
  if (!r.error.empty()) return r;
  kivlib::GetPcxHeaderMemory(bytes.data(), bytes.size(), r.header);
  const kivlib::PcxHeader& h = r.header;
  check_header(r);
  if (!kivlib::PcxWindowOk(h)) {
    warn(r, "window",
         "the picture window " + window_text(h) +
             " ends before it starts: the reader takes it as " + std::to_string(h.Width) + " x " +
             std::to_string(h.Heigth),
         true);
  }
  check_data(r, bytes);
  r.decodes = loads(bytes);
  return r;
}

std::string format_report(const std::string& path, const PcxReport& r) {
  std::ostringstream out;
  out << path << ":\n";
  if (!r.error.empty()) {
    out << "  error: " << r.error << "\n";
    return out.str();
  }
  const kivlib::PcxHeader& h = r.header;
  // int{...} makes the stream print the header fields as numbers; a byte-sized field would
  // otherwise come out as a character.
  out << "  size            " << h.Width << " x " << h.Heigth << " (window " << window_text(h)
      << ")\n"
      << "  file            " << r.file_size << " bytes, pixel data ends at "
      << (r.data_end != 0 ? std::to_string(r.data_end) : std::string("(never)")) << "\n"
      << "  version         " << int{h.Version} << ", encoding " << int{h.Encoding} << ", "
      << int{h.BitsPerPixel} << " bits per pixel, " << int{h.NPlanos} << " plane(s)\n"
      << "  BytesPerLine    " << h.BytesPerLine << "\n"
      << "  palette marker  " << (r.marker ? "0x0C" : "missing") << "\n";
  for (const PcxWarning& w : r.warnings) out << "  warning: " << w.text << "\n";
  // exact() implies `decodes`, so it has to be asked first, or the middle answer would hide it.
  out << "  menu reader     "
      << (r.exact()   ? "decodes it exactly"
          : r.decodes ? "decodes it, but not as the file means"
                      : "refuses it")
      << "\n";
  return out.str();
}

// Gives one object with no newline after it. On an error it holds just "file" and "error", so a
// consumer must look for "error" before reading other keys. Invalid UTF-8 in the path is replaced,
// so "file" may differ from the name on disk.
std::string format_json(const std::string& path, const PcxReport& r) {
  std::ostringstream out;
  out << "{\"file\": " << json_string(path);
  if (!r.error.empty()) {
    out << ", \"error\": " << json_string(r.error) << "}";
    return out.str();
  }
  const kivlib::PcxHeader& h = r.header;
  out << ", \"size\": " << r.file_size << ", \"width\": " << h.Width << ", \"height\": " << h.Heigth
      << ", \"window\": [" << h.X << ", " << h.Y << ", " << h.X1 << ", " << h.Y1
      << "], \"version\": " << int{h.Version} << ", \"encoding\": " << int{h.Encoding}
      << ", \"bits_per_pixel\": " << int{h.BitsPerPixel} << ", \"planes\": " << int{h.NPlanos}
      << ", \"bytes_per_line\": " << h.BytesPerLine
      << ", \"palette_marker\": " << (r.marker ? "true" : "false")
      << ", \"data_end\": " << r.data_end << ", \"decodes\": " << (r.decodes ? "true" : "false")
      << ", \"exact\": " << (r.exact() ? "true" : "false") << ", \"warnings\": [";
  // The warnings' changes_pixels is not written out; "exact" carries its combined effect. With no
  // warnings the list is [].
  for (size_t i = 0; i < r.warnings.size(); ++i) {
    out << (i > 0 ? ", " : "") << "{\"code\": " << json_string(r.warnings[i].code)
        << ", \"text\": " << json_string(r.warnings[i].text) << "}";
  }
  out << "]}";
  return out.str();
}

}  // namespace tools
