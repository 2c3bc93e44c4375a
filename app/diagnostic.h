// SPDX-License-Identifier: Zlib
// What the readers of menu files and image maps say about a file: each fault with its place,
// and the few pieces of text their messages are made of.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// One fault in a file.
struct Diagnostic {
  std::string file;
  int line = 0;    // 0: the fault is the whole file's, which no line holds
  int column = 0;  // 0: not known (only toml++ tells columns); not printed, for callers to point
  std::string what;
};

// "FILE:LINE: what", or "FILE: what" for a fault of the whole file.
std::string FormatDiagnostic(const Diagnostic& fault);

// What a reader found wrong in a file: each fault, in order.
struct Diagnostics {
  std::vector<Diagnostic> faults;

  void Add(Diagnostic fault) { faults.push_back(std::move(fault)); }
  // Each fault as it is printed.
  std::vector<std::string> errors() const;
};

// How much of a text from a file a message quotes.
inline constexpr size_t kMostQuoted = 80;

// `text`, or its first kMostQuoted bytes (never half a UTF-8 character) and "...".
std::string Shortened(std::string_view text);
// Any text from a file, quoted for a message: shortened, a quote or backslash in it escaped
// with a backslash, each control character written as \xNN.
std::string Quote(std::string_view text);

// Whether `text` is nothing but white space: spaces, tabs and line ends (what a screen reader
// would say nothing over, and what an empty file holds).
bool IsBlank(std::string_view text);

// The code point of the well-formed UTF-8 sequence at text[i] and its length, or 0 and a length
// of 1 when there is none there. Overlong forms, surrogates and code points past U+10FFFF count
// as broken, as they do for every reader of UTF-8.
char32_t DecodeUtf8(std::string_view text, size_t i, size_t& length);
// Where UTF-8 breaks in `text`, or npos.
size_t FindBadUtf8(std::string_view text);

// Why a file could not be read, from the errno its read left.
const char* CannotReadReason(int error);

}  // namespace app
