// SPDX-License-Identifier: Zlib
#include "tools/file_io.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/host/safe_file.h"

namespace tools {

namespace {

// Called once regular files and folders are ruled out, so the last return covers only what none of
// the tests above it match.
const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// The reason for a failed call that set errno: `path`'s kind when it is no regular file (an
// open refused for that says only "Invalid argument"), else errno's own text.
std::string failure_reason(const std::string& path) {
  // Saved first, because the stat inside not_a_file_reason may overwrite errno.
  const int error = errno;
  const std::string kind = not_a_file_reason(path);
  return kind.empty() ? std::strerror(error) : kind;
}

}  // namespace

std::string not_a_file_reason(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a regular file passes. A failed stat also gives an empty
  // reason, which leaves the open that follows to report the error.
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
  if (S_ISDIR(info.st_mode)) return "is a folder";
  return std::string("is not a regular file but ") + kind_of(info.st_mode);
}

std::FILE* open_input(const std::string& path, std::string& error) {
  std::FILE* file = platform::open_regular_file(path.c_str());
  if (file == nullptr) error = failure_reason(path);
  return file;
}

bool read_input(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                std::string& error) {
  std::FILE* file = open_input(path, error);
  if (file == nullptr) return false;
  struct stat info {};
  // The size is taken from the open stream, not the path, so it belongs to the file being read
  // even if the path is replaced meanwhile.
  bool ok = ::fstat(::fileno(file), &info) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (static_cast<uint64_t>(info.st_size) > limit) {
    error = "larger than any picture (" + std::to_string(info.st_size) + " bytes)";
    ok = false;
  } else {
    bytes.resize(static_cast<size_t>(info.st_size));
    // An empty file succeeds with 0 of 0 bytes. A file that shrank after fstat gives a short count
    // without a stream error, hence the second message below.
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!ok) error = std::ferror(file) != 0 ? std::strerror(errno) : "cannot be read to its end";
  }
  std::fclose(file);
  return ok;
}

bool may_write(const std::string& path, std::string& error) {
  error = not_a_file_reason(path);
  return error.empty();
}

std::FILE* open_output(const std::string& path, std::string& error) {
  // A path with nothing there passes this check, so a new file can be created; a folder, device or
  // FIFO stops here before anything is opened.
  if (!may_write(path, error)) return nullptr;
  std::FILE* file = platform::open_replacement(path.c_str());
  if (file == nullptr) error = std::strerror(errno);
  return file;
}

bool commit_output(std::FILE* file, std::string& error) {
  if (platform::commit_replacement(file)) return true;
  error = std::strerror(errno);
  return false;
}

}  // namespace tools
