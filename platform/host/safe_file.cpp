// SPDX-License-Identifier: Zlib
#include "platform/host/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

namespace {

// A stream writing a temporary file, and the file it is to replace. The folder is held open
// from the start, so that the names stay those of the same folder whatever the program does
// meanwhile (it may change its current folder).
struct Pending {
  int folder = -1;        // -1 for a stream writing its target directly
  std::string target;     // the file's name in the folder
  std::string temporary;  // the temporary file's name there; empty while it has none (O_TMPFILE)
};

// The streams that write temporary files; any other stream writes its target directly.
class PendingStreams {
 public:
  void add(std::FILE* file, Pending pending) {
    const std::lock_guard<std::mutex> hold(lock_);
    streams_.emplace(file, std::move(pending));
  }
  // The stream's entry, removed; an empty one (no folder) for a stream writing directly.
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

// Devices and FIFOs, written as fopen would but never made the controlling terminal.
std::FILE* open_in_place(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) keeping_errno([fd] { ::close(fd); });
  return file;
}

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

// How the names of the temporary files for the file `name` start: ".NAME.part-", cut to leave
// room for the suffix within a file name's 255 bytes.
std::string temporary_stem(const std::string& name) {
  constexpr size_t kLongestName = 200;
  std::string stem = ".";
  stem += name.substr(0, kLongestName);
  stem += ".part-";
  return stem;
}

// A name for a temporary file that nobody can guess beforehand: 64 random bits.
bool random_suffix(std::string& suffix) {
  uint64_t bits = 0;
  ssize_t got = 0;
  do {
    got = getrandom(&bits, sizeof bits, 0);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof bits)) return false;
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, bits);
  suffix = text;
  return true;
}

// Calls `make(name)` with fresh random names after `stem` until one is not taken (it answers
// false with errno EEXIST for a name in use): names that others made in the folder, however
// many, only cost a try each. False with errno set, and `name` empty, when `make` fails
// otherwise.
template <typename Make>
bool on_a_free_name(const std::string& stem, std::string& name, Make make) {
  constexpr int kAttempts = 64;  // each a 1 in 2^64 guess for anyone who wants to block it
  std::string suffix;
  for (int attempt = 0; attempt < kAttempts && random_suffix(suffix); ++attempt) {
    name = stem + suffix;
    if (make(name)) return true;
    if (errno != EEXIST) break;
  }
  name.clear();  // never one that someone else holds
  return false;
}

// Every temporary file is held under an exclusive lock from before it has a name until it has
// been renamed and closed; the lock goes with the process that holds it, however it ends.
bool hold_lock(int fd) {
  int held = 0;
  do {
    held = flock(fd, LOCK_EX);
  } while (held != 0 && errno == EINTR);
  return held == 0;
}

// Removes what earlier writes of the file left in `folder` when they were killed between giving
// the temporary file its name and renaming it: names after `stem` of our own temporary files,
// of the user or of the file's owner, whose lock nobody holds. Anything else is left alone.
void remove_leftovers(int folder, const std::string& stem, uid_t owner) {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* names = listing < 0 ? nullptr : fdopendir(listing);
  if (names == nullptr) {
    if (listing >= 0) ::close(listing);
    return;
  }
  while (const dirent* entry = readdir(names)) {
    const std::string name = entry->d_name;
    if (!name.starts_with(stem)) continue;
    const int fd =
        openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_uid == geteuid() || st.st_uid == owner) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlinkat(folder, name.c_str(), 0);  // under the lock: no live write can hold this name now
    }
    ::close(fd);
  }
  closedir(names);
}

// A named temporary file, for file systems without unnamed ones. Its lock comes just after the
// name: if the name went meanwhile (taken for a leftover), another one is tried.
int create_named(Pending& pending) {
  int fd = -1;
  const int folder = pending.folder;
  on_a_free_name(temporary_stem(pending.target), pending.temporary,
                 [&fd, folder](const std::string& name) {
                   fd = openat(folder, name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
                   if (fd < 0) return false;
                   struct stat mine, named;
                   if (hold_lock(fd) && fstat(fd, &mine) == 0 &&
                       fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                       mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
                     return true;
                   }
                   ::close(fd);
                   fd = -1;
                   errno = EEXIST;
                   return false;
                 });
  return fd;
}

// The owner, group and permission bits of the file replaced. The owner only where the process
// may give it (root); else the group where it may (one of its own), else it stays the writer's.
void take_owner_and_mode(int fd, const struct stat& existing) {
  const bool owned = fchown(fd, existing.st_uid, existing.st_gid) == 0 ||
                     fchown(fd, static_cast<uid_t>(-1), existing.st_gid) == 0;
  (void)owned;  // neither given: the file is the writer's, as any file it makes
  (void)fchmod(fd, existing.st_mode & 07777);  // after fchown, which drops set-id bits
}

// Holds the folder of `path` open in `pending`, with the file's name in it. False with errno
// set when the folder cannot be opened.
bool hold_folder(const std::string& path, Pending& pending) {
  const size_t cut = path.rfind('/') + 1;  // 0 when there is no folder part
  const std::string folder = cut == 0 ? "." : path.substr(0, cut);
  pending.folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  pending.target = path.substr(cut);
  return pending.folder >= 0;
}

// A new file beside the target in the folder held: unnamed where the file system has such (a
// killed write then leaves nothing), else named. -1 with errno set when the folder takes no
// new file.
int create_beside(Pending& pending, const struct stat* existing) {
  remove_leftovers(pending.folder, temporary_stem(pending.target),
                   existing != nullptr ? existing->st_uid : geteuid());
  int fd = openat(pending.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0 && !hold_lock(fd)) {
    keeping_errno([fd] { ::close(fd); });
    return -1;
  }
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    fd = create_named(pending);
  }
  if (fd >= 0 && existing != nullptr) take_owner_and_mode(fd, *existing);
  return fd;
}

// Gives the unnamed file `fd` a fresh name beside the target, through /proc or, without it,
// AT_EMPTY_PATH (which needs CAP_DAC_READ_SEARCH).
bool name_unnamed(int fd, Pending& pending) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int folder = pending.folder;
  return on_a_free_name(
      temporary_stem(pending.target), pending.temporary, [&](const std::string& name) {
        if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          return true;
        }
        return errno == ENOENT && linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
      });
}

// Puts the whole temporary file of `fd` in place of the target. The name comes right before
// the rename: a kill between the two is the one way to leave a name behind, and the next write
// of the same file removes it.
bool put_in_place(int fd, Pending& pending) {
  if (fsync(fd) != 0) return false;  // what the rename puts in place is on the disk
  if (pending.temporary.empty() && !name_unnamed(fd, pending)) return false;
  return renameat(pending.folder, pending.temporary.c_str(), pending.folder,
                  pending.target.c_str()) == 0;
}

// Closes `file` and the folder held for it, removing the temporary file's name unless `placed`.
void close_pending(std::FILE* file, const Pending& pending, bool placed) {
  keeping_errno([&] {
    if (!placed && !pending.temporary.empty()) {
      unlinkat(pending.folder, pending.temporary.c_str(), 0);
    }
    std::fclose(file);  // after the rename: the lock keeps the name from being taken for lost
    ::close(pending.folder);
  });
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
  // A rename would leave the file's other names with the old contents.
  if (exists && st.st_nlink > 1) {
    errno = EMLINK;
    return nullptr;
  }
  const std::string target = replaceable_name(path, exists ? &st : nullptr);
  if (target.empty()) return open_in_place(path);
  Pending pending;
  if (!hold_folder(target, pending)) return nullptr;
  const int fd = create_beside(pending, exists ? &st : nullptr);
  std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (file == nullptr) {
    keeping_errno([&] {
      if (fd >= 0) ::close(fd);
      if (!pending.temporary.empty()) unlinkat(pending.folder, pending.temporary.c_str(), 0);
      ::close(pending.folder);
    });
    return nullptr;
  }
  pending_streams().add(file, std::move(pending));
  return file;
}

bool commit_replacement(std::FILE* file) {
  Pending pending = pending_streams().take(file);
  const bool written = std::ferror(file) == 0 && std::fflush(file) == 0;
  if (pending.folder < 0) return std::fclose(file) == 0 && written;
  const bool placed = written && put_in_place(fileno(file), pending);
  close_pending(file, pending, placed);
  return placed;
}

// Keeps errno, so that a caller can still tell why the write it gives up on failed.
void discard_replacement(std::FILE* file) {
  const Pending pending = pending_streams().take(file);
  if (pending.folder < 0) {
    keeping_errno([file] { std::fclose(file); });
    return;
  }
  close_pending(file, pending, false);
}

std::FILE* open_regular_file(const char* path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting; on a regular file it changes nothing.
  // O_NOCTTY: a terminal named here never becomes the process's controlling terminal.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::FILE* file = is_regular(fd) ? fdopen(fd, "rb") : nullptr;
  if (file == nullptr) keeping_errno([fd] { ::close(fd); });
  return file;
}
// Read a block at a time, so that a small file under a large limit costs what it holds.
bool read_regular_file(const char* path, size_t limit, std::string& text) {
  std::FILE* file = open_regular_file(path);
  if (file == nullptr) return false;
  char block[1 << 16];
  size_t got = 0;
  text.clear();
  while (text.size() <= limit &&
         (got = std::fread(block, 1, std::min(sizeof block, limit + 1 - text.size()), file)) > 0) {
    text.append(block, got);
  }
  const bool failed = std::ferror(file) != 0;
  keeping_errno([file] { std::fclose(file); });
  if (failed) return false;
  if (text.size() > limit) {
    errno = EFBIG;
    return false;
  }
  return true;
}

}  // namespace platform
