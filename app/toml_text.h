// SPDX-License-Identifier: Zlib
// toml++ as menu files are read with it, and what it needs done around it: nesting deep enough
// to overflow its stack is refused before it sees the text, and under toml++ 3.3 the letters its
// whitespace test cannot take are swapped before it reads the text and back in what it gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Parse errors come back as a value, so none can escape as an exception.
#define TOML_EXCEPTIONS 0
// toml++ writes some of its parser's expectations of the text as assertions, which a build with
// NDEBUG lets the compiler assume; a malformed table header ("[[[1]]]") breaks one before the
// parser reaches its own error for it. Included as in a debug build with its assertions
// turned off, toml++ neither aborts nor assumes, and such text gets its parse error.
#pragma push_macro("NDEBUG")
#undef NDEBUG
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")

#include "app/diagnostic.h"

// toml++ 3.4 mended the whitespace test that the swap works around; with it the swap goes.
#if TOML_LIB_MAJOR == 3 && TOML_LIB_MINOR < 4
#define KIVMENU_TOML_SWAP 1
#else
#define KIVMENU_TOML_SWAP 0
#endif

namespace app {

// The most levels keys, tables and arrays may nest, counted as toml++ builds them (each part of
// a dotted key or table header, each array and inline table): a menu uses about three.
inline constexpr int kMaxTomlNesting = 64;

struct TomlRead {
  std::optional<toml::table> table;  // set when the text could be read
  Diagnostic error;                  // else what is wrong, and where
};

// The TOML `text` of the file named `path` in messages.
TomlRead ParseToml(std::string_view text, const std::string& path);

// Text toml++ gives back (a string, a key, a message), as the file has it.
#if KIVMENU_TOML_SWAP
std::string TomlText(std::string_view text);
#else
inline std::string TomlText(std::string_view text) { return std::string(text); }
#endif
// A string node's text as the file has it.
inline std::string TomlText(const toml::node& node) { return TomlText(node.as_string()->get()); }

}  // namespace app
