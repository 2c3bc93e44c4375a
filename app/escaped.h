// SPDX-License-Identifier: Zlib
// Text read from a menu file or an image map, as a message, a window's title or a screen reader
// shows it.
#pragma once

#include <string>
#include <string_view>

namespace app {

// `text` with each control character written as \xNN: as it is, a line break or an escape
// sequence would break the message's line or drive the terminal it is shown on.
inline std::string EscapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// A zone's label as a title bar and a screen reader take it: each control character a space (a
// line break would end the title), and no spaces or tabs at its ends.
inline std::string LabelText(std::string_view text) {
  std::string label(text);
  for (char& c : label) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  const size_t first = label.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return label.substr(first, label.find_last_not_of(' ') - first + 1);
}

}  // namespace app
