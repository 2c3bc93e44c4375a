/*
 * Names temporary files by process number, then renames them into place or deletes them.
 */
#include "tools/safe_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

std::string temporary_name(const std::string& path) {
  return path + ".part-" + std::to_string(::getpid());
}

bool commit_file(const std::string& from, const std::string& to, std::string& error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  // Read before discard_file, whose remove call could overwrite errno.
  error = std::strerror(errno);
  discard_file(from);
  return false;
}

void discard_file(const std::string& path) { std::remove(path.c_str()); }

}  // namespace tools
