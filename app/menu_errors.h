// SPDX-License-Identifier: Zlib
// The errors a menu file's check shows: the first ones, and past a cap only their count, so that
// no file's messages fill a terminal or the memory.
#pragma once

#include <cstddef>
#include <string>

#include "app/diagnostic.h"

namespace app {

// Where in a file: a line, and its column when toml++ tells it (0 when not). A bare line is
// one too, so that a place with no column can be written as its line.
struct Place {
  Place(int at_line, int at_column = 0) : line(at_line), column(at_column) {}
  int line;
  int column;
};

class MenuErrors {
 public:
  explicit MenuErrors(Diagnostics& shown) : shown_(shown) {}

  // Whether an error at `file`:`line`, of `bytes`, comes after the ones shown: it is then only
  // counted, and so is every error after it. Its message need not be built to ask.
  bool Hidden(const std::string& file, int line, size_t bytes = 0);
  // `fault`, counted at `file`:`line` if it is hidden.
  void Keep(const std::string& file, int line, Diagnostic fault);
  void Error(const std::string& file, Place at, const std::string& what) {
    if (!Hidden(file, at.line)) Keep(file, at.line, {file, at.line, at.column, what});
  }
  // After the check: how many were hidden, and where the first of them is.
  void Finish();

 private:
  // The most errors a check shows, and the most bytes of them.
  static constexpr size_t kMostErrors = 100;
  static constexpr size_t kMostErrorBytes = 60 * 1024;

  Diagnostics& shown_;
  size_t bytes_ = 0;          // of the errors shown
  size_t hidden_ = 0;         // errors counted but not shown
  std::string first_hidden_;  // where the first of them is
  int first_hidden_line_ = 0;
};

}  // namespace app
