// Text read from a menu file or an image map, as a message shows it.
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

}  // namespace app
