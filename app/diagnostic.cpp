// SPDX-License-Identifier: Zlib
#include "app/diagnostic.h"

#include <cerrno>
#include <cstring>

#include "app/escaped.h"

namespace app {

std::string FormatDiagnostic(const Diagnostic& fault) {
  std::string text = fault.file;
  // Appended piece by piece, as in Quote.
  if (fault.line > 0) text.append(1, ':').append(std::to_string(fault.line));
  return text.append(": ").append(fault.what);
}

std::vector<std::string> Diagnostics::errors() const {
  std::vector<std::string> texts;
  texts.reserve(faults.size());
  for (const Diagnostic& fault : faults) texts.push_back(FormatDiagnostic(fault));
  return texts;
}

std::string Shortened(std::string_view text) {
  if (text.size() <= kMostQuoted) return std::string(text);
  // Backs up while the first byte dropped is a continuation byte: a two-byte character at bytes 79
  // and 80 moves the cut from 80 to 79, so it is left out whole.
  size_t end = kMostQuoted;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

std::string Quote(std::string_view text) {
  std::string out;
  for (const char c : Shortened(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  // Appended piece by piece: GCC 12 warns about its own char_traits in "\"" + std::string.
  std::string quoted(1, '"');
  // Controls are escaped last, or the backslash of each \xNN would itself be doubled.
  quoted += EscapeControls(out);
  return quoted.append(1, '"');
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

char32_t DecodeUtf8(std::string_view text, size_t i, size_t& length) {
  const auto byte = [&](size_t k) -> char32_t {
    // Past the end reads as 0, which is no continuation byte, so a sequence cut short by the end
    // of the text fails below.
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
  };
  const char32_t lead = byte(0);
  length = lead < 0x80   ? 1
           : lead < 0xc2 ? 0
           : lead < 0xe0 ? 2
           : lead < 0xf0 ? 3
           : lead < 0xf5 ? 4
                         : 0;
  // Keeps the lead byte's payload bits: for length 3 the mask is 0x7f >> 3 = 0x0f, so 0xe2 gives
  // 2.
  char32_t c = length < 2 ? lead : lead & (0x7fu >> length);
  for (size_t k = 1; k < length; ++k) {
    // A length of 0 marks the sequence as broken and also ends the loop.
    if ((byte(k) & 0xc0) != 0x80) length = 0;
    c = (c << 6) | (byte(k) & 0x3f);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (length == 0 || c < kLeast[length] || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) {
    length = 1;
    return 0;
  }
  return c;
}

size_t FindBadUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // ASCII is passed over here because a NUL byte decodes to 0, which is also what DecodeUtf8
    // returns for a broken sequence.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t length = 1;
    if (DecodeUtf8(text, i, length) == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

const char* CannotReadReason(int error) {
  switch (error) {
    case EISDIR:
      return "it is a folder";
    case EINVAL:
      return "not a regular file";
    default:
      return std::strerror(error);
  }
}

}  // namespace app
