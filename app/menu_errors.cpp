// SPDX-License-Identifier: Zlib
#include "app/menu_errors.h"

#include <utility>

namespace app {

bool MenuErrors::Hidden(const std::string& file, int line, size_t bytes) {
  // Once one error is hidden, a shorter one that would still fit is hidden too, so those shown
  // have no gaps.
  if (hidden_ == 0 && shown_.faults.size() < kMostErrors && bytes_ + bytes <= kMostErrorBytes) {
    return false;
  }
  if (hidden_++ == 0) {
    first_hidden_ = file;
    first_hidden_line_ = line;
  }
  return true;
}

void MenuErrors::Keep(const std::string& file, int line, Diagnostic fault) {
  const size_t bytes = FormatDiagnostic(fault).size();
  // Error() has already asked with 0 bytes; a false answer counts nothing, so no error is counted
  // twice.
  if (Hidden(file, line, bytes)) return;
  bytes_ += bytes;
  shown_.Add(std::move(fault));
}

void MenuErrors::Finish() {
  if (hidden_ == 0) return;
  // Added past the cap: 130 short errors give 100 shown and this one, saying 30.
  shown_.Add(
      {first_hidden_, first_hidden_line_, 0,
       "and " + std::to_string(hidden_) + " more errors, not shown; the first of them is here"});
}

}  // namespace app
