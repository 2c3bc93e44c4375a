#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

namespace {

// A stream writing a temporary file, and the file it is to replace.
struct Pending {
  std::string temporary;
  std::string target;
};

// The streams that write temporary files; any other stream writes its target directly.
class PendingStreams {
 public:
  void add(std::FILE* file, Pending pending) {
    const std::lock_guard<std::mutex> hold(lock_);
    streams_.emplace(file, std::move(pending));
  }
  // The stream's entry, removed; an empty one for a stream writing in place.
  Pending take(std::FILE* file) {
    const std::lock_guard<std::mutex> hold(lock_);
    auto node = streams_.extract(file);
    return node.empty() ? Pending{} : std::move(node.mapped());
  }

 private:
  std::mutex lock_;
  std::map<std::FILE*, Pending> streams_;
};

PendingStreams& pending_streams() {
  static PendingStreams streams;
  return streams;
}

// Runs `undo` without losing errno, which tells the caller why the work failed.
template <typename Undo>
void keeping_errno(Undo undo) {
  const int error = errno;
  undo();
  errno = error;
}

std::FILE* open_in_place(const char* path) { return std::fopen(path, "wb"); }

// The name under which the file `path` can be replaced by a rename: `path` itself, or for a
// symbolic link the file it leads to. "" when there is none: a link to nothing, or a name that
// stands for an open file rather than a place in a folder (/proc/self/fd/N).
std::string replaceable_name(const char* path, const struct stat* existing) {
  struct stat link;
  if (lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  if (existing == nullptr) return "";
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path, nullptr), &std::free);
  struct stat found;
  if (real == nullptr || stat(real.get(), &found) != 0 || found.st_dev != existing->st_dev ||
      found.st_ino != existing->st_ino) {
    return "";
  }
  return real.get();
}

// A new file beside `target`, in its folder so that the rename stays on one file system, with
// the mode of the file it replaces (if the file system keeps modes), else the usual mode of a
// new file. -1 with errno set when the folder takes no new file.
int create_beside(const std::string& target, const struct stat* existing, std::string& name) {
  static std::atomic<unsigned> serial{0};
  const size_t cut = target.rfind('/') + 1;  // 0 when there is no folder part
  std::string stem = target.substr(0, cut);
  stem += '.';
  stem += target.substr(cut);
  stem += ".part-";
  stem += std::to_string(getpid());
  stem += '-';
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + std::to_string(serial++);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (existing != nullptr) (void)fchmod(fd, existing->st_mode & 07777);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool is_regular(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return false;
}

}  // namespace

std::FILE* open_replacement(const char* path) {
  struct stat st;
  const bool exists = stat(path, &st) == 0;
  if (exists ? !S_ISREG(st.st_mode) : errno != ENOENT) return open_in_place(path);
  // The rename needs only the folder's permission: a file that may not be written stays.
  if (exists && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return nullptr;
  const std::string target = replaceable_name(path, exists ? &st : nullptr);
  if (target.empty()) return open_in_place(path);
  std::string temporary;
  const int fd = create_beside(target, exists ? &st : nullptr, temporary);
  if (fd < 0) {
    // A folder without write permission may still hold a file that has it.
    return errno == EACCES || errno == EPERM ? open_in_place(path) : nullptr;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    keeping_errno([&] {
      ::close(fd);
      ::unlink(temporary.c_str());
    });
    return nullptr;
  }
  pending_streams().add(file, {temporary, target});
  return file;
}

bool commit_replacement(std::FILE* file) {
  const Pending pending = pending_streams().take(file);
  const bool written = std::ferror(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (pending.temporary.empty()) return written && closed;
  if (written && closed && std::rename(pending.temporary.c_str(), pending.target.c_str()) == 0) {
    return true;
  }
  keeping_errno([&] { ::unlink(pending.temporary.c_str()); });
  return false;
}

// Keeps errno, so that a caller can still tell why the write it gives up on failed.
void discard_replacement(std::FILE* file) {
  const Pending pending = pending_streams().take(file);
  keeping_errno([&] {
    std::fclose(file);
    if (!pending.temporary.empty()) ::unlink(pending.temporary.c_str());
  });
}

std::FILE* open_regular_file(const char* path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting; on a regular file it changes nothing.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::FILE* file = is_regular(fd) ? fdopen(fd, "rb") : nullptr;
  if (file == nullptr) keeping_errno([fd] { ::close(fd); });
  return file;
}

bool read_regular_file(const char* path, size_t limit, std::string& text) {
  std::FILE* file = open_regular_file(path);
  if (file == nullptr) return false;
  text.resize(limit + 1);
  const size_t got = std::fread(text.data(), 1, text.size(), file);
  const bool failed = std::ferror(file) != 0;
  keeping_errno([file] { std::fclose(file); });
  text.resize(got);
  if (failed) return false;
  if (got > limit) {
    errno = EFBIG;
    return false;
  }
  return true;
}

}  // namespace platform
