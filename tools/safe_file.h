// Files that appear complete or not at all.
#pragma once

#include <string>

namespace tools {

// Calls `write(temporary)` to write a file next to `path`, then gives it the name `path`; when
// the writer fails (it sets `error`) or the rename does, the temporary file is removed and the
// file at `path`, if any, is left as it was.
template <typename Writer>
bool write_safely(const std::string& path, std::string& error, Writer write);

// The temporary name used for `path`: same folder, so that the rename cannot cross devices.
std::string temporary_name(const std::string& path);
// Renames `from` to `to`, or removes `from` and sets `error`.
bool commit_file(const std::string& from, const std::string& to, std::string& error);
void discard_file(const std::string& path);

template <typename Writer>
bool write_safely(const std::string& path, std::string& error, Writer write) {
  const std::string temporary = temporary_name(path);
  if (!write(temporary)) {
    discard_file(temporary);
    return false;
  }
  return commit_file(temporary, path, error);
}

}  // namespace tools
