// SPDX-License-Identifier: Zlib
// toml++'s parse, its nesting checked first and, before toml++ 3.4, the text swapped for it.
#include "app/toml_text.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "app/diagnostic.h"
#include "app/escaped.h"

namespace app {
namespace {

#if KIVMENU_TOML_SWAP

// toml++ 3.3 asks whether a character is whitespace wherever one may stand between two tokens
// (and while it looks ahead over a malformed value), and for the characters below its answer is
// undefined: it runs into code it marks as unreachable. Among them are á, é, ñ and the rest of
// Latin-1, Greek and Cyrillic. So toml++ is given the text with each of them swapped for a
// character of plane 15's private use area, which it takes as it takes any other letter, and
// every text taken back from it is swapped back.
bool WhitespaceTestFails(char32_t c) {
  return (c >= 0xa1 && c <= 0x499) || (c >= 0x2c5e && c <= 0x2fff) ||
         (c >= 0x3001 && c <= 0x3057) || (c >= 0xfb26 && c <= 0xfefe);
}
constexpr char32_t kSwapOffset = 0xf0000;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  const int tail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  static constexpr unsigned char kLead[] = {0, 0xc0, 0xe0, 0xf0};
  out += static_cast<char>(kLead[tail] | (c >> (6 * tail)));
  for (int k = tail - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3f));
}

// `text` with every such character swapped, or the message for the line where it already holds
// a character they are swapped for.
bool SwapForToml(std::string_view text, const std::string& path, std::string& swapped,
                 Diagnostic& error) {
  swapped.clear();
  swapped.reserve(text.size() + text.size() / 2);
  int line = 1;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const char32_t c = DecodeUtf8(text, i, length);
    if (c >= kSwapOffset && WhitespaceTestFails(c - kSwapOffset)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%X", static_cast<unsigned>(c));
      error = {path, line, 0,
               std::string("the private use character ") + code + " cannot be read in a menu file"};
      return false;
    }
    if (WhitespaceTestFails(c)) {
      AppendUtf8(swapped, c + kSwapOffset);
    } else {
      swapped.append(text.substr(i, length));
    }
    line += c == '\n';
    i += length;
  }
  return true;
}

#endif

// Nesting as toml++ builds it. Its parser takes dotted keys and table headers in a loop, but
// then walks and frees the tables they make one call per level, and arrays and inline tables
// it parses one call per level up to 256: deep enough, any of them overflows the stack. So the
// text is scanned for them first, in one pass, as toml++ would split it: strings and comments
// are skipped, and a level is counted for each part of a key or header and each array or
// inline table open around it.
class NestingScan {
 public:
  explicit NestingScan(std::string_view text) : text_(text) {}

  // The line where the nesting first goes deeper than kMaxTomlNesting, or 0.
  int TooDeepLine() {
    StartKey();
    for (; i_ < text_.size() && depth_ <= kMaxTomlNesting; ++i_) Take(text_[i_]);
    return depth_ > kMaxTomlNesting ? line_ : 0;
  }

 private:
  struct Open {
    int depth;   // the level of the array or inline table itself
    bool table;  // an inline table: keys follow its '{' and each ','
  };

  // A key may begin, its parts counted as they end ('.', '=').
  void StartKey() {
    depth_ = open_.empty() ? table_depth_ : open_.back().depth;
    in_key_ = true;
  }

  void Take(char c) {
    switch (c) {
      case '\n':
        ++line_;
        if (open_.empty()) StartKey();
        break;
      case '#':
        while (i_ + 1 < text_.size() && text_[i_ + 1] != '\n') ++i_;
        break;
      case '"':
      case '\'':
        SkipString(c);
        break;
      case '.':
        if (in_key_) ++depth_;
        break;
      case '=':
        if (in_key_) ++depth_;
        in_key_ = false;
        break;
      case '[':
        if (!in_key_) {
          OpenValue(false);
        } else if (open_.empty() && !header_) {
          StartHeader();
        }
        break;
      case '{':
        if (!in_key_) {
          OpenValue(true);
          StartKey();
        }
        break;
      case ',':
        if (!open_.empty()) {
          if (open_.back().table) {
            StartKey();
          } else {
            depth_ = open_.back().depth;
          }
        }
        break;
      case ']':
      case '}':
        Close(c == '}');
        break;
      default:
        break;
    }
  }

  // "[a.b]" or "[[a.b]]": the table the keys after it go in, counted from the top.
  void StartHeader() {
    header_ = true;
    depth_ = 0;
    if (i_ + 1 < text_.size() && text_[i_ + 1] == '[') {
      ++i_;
      ++depth_;  // the array of tables
    }
  }

  void OpenValue(bool table) {
    ++depth_;
    // Never longer than the nesting allowed: the scan stops past it.
    open_.push_back({depth_, table});
  }

  void Close(bool table) {
    if (header_ && !table) {
      header_ = false;
      table_depth_ = ++depth_;
    } else if (!open_.empty() && open_.back().table == table) {
      depth_ = open_.back().depth - 1;
      open_.pop_back();
      in_key_ = false;
    }
  }

  // From the quote at text_[i_] to the last character of its string ("..." or '...', either
  // also tripled, where up to two more quotes before the closing three belong to the text).
  // A one-line string ends at the end of its line, where toml++ refuses it.
  void SkipString(char quote) {
    const std::string_view triple = quote == '"' ? R"(""")" : "'''";
    const bool multi_line = text_.substr(i_, 3) == triple;
    i_ += multi_line ? 3 : 1;
    for (; i_ < text_.size(); ++i_) {
      const char c = text_[i_];
      if (c == '\n') {
        if (!multi_line) {
          --i_;  // the line's end is taken as any other
          return;
        }
        ++line_;
      } else if (c == '\\' && quote == '"' && i_ + 1 < text_.size() && text_[i_ + 1] != '\n') {
        ++i_;  // an escaped character, a quote among them
      } else if (c == quote && !multi_line) {
        return;
      } else if (c == quote && text_.substr(i_, 3) == triple) {
        i_ += 2;
        for (int extra = 0; extra < 2 && i_ + 1 < text_.size() && text_[i_ + 1] == quote; ++extra) {
          ++i_;
        }
        return;
      }
    }
  }

  std::string_view text_;
  size_t i_ = 0;
  int line_ = 1;
  int depth_ = 0;
  int table_depth_ = 0;  // the levels of the last table header
  bool in_key_ = true;
  bool header_ = false;
  std::vector<Open> open_;
};

}  // namespace

TomlRead ParseToml(std::string_view text, const std::string& path) {
  TomlRead read;
#if KIVMENU_TOML_SWAP
  std::string swapped;
  if (!SwapForToml(text, path, swapped, read.error)) return read;
#else
  const std::string_view swapped = text;
#endif
  if (const int line = NestingScan(text).TooDeepLine(); line != 0) {
    read.error = {path, line, 0,
                  "keys, tables and arrays nest more than " + std::to_string(kMaxTomlNesting) +
                      " levels deep"};
    return read;
  }
  toml::parse_result parsed = toml::parse(swapped, std::string_view(path));
  if (!parsed) {
    const toml::source_position& at = parsed.error().source().begin;
    read.error = {path, static_cast<int>(at.line), static_cast<int>(at.column),
                  EscapeControls(TomlText(parsed.error().description()))};
    return read;
  }
  read.table = std::move(parsed).table();
  return read;
}

#if KIVMENU_TOML_SWAP

std::string TomlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const char32_t c = DecodeUtf8(text, i, length);
    if (c >= kSwapOffset && WhitespaceTestFails(c - kSwapOffset)) {
      AppendUtf8(out, c - kSwapOffset);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

#endif

}  // namespace app
