// SPDX-License-Identifier: Zlib
// Folders for tests of writes: a fresh one removed with all it holds, a small file system of
// its own to fill up, and a child process without the powers of root.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace kivtest {

// A fresh folder, removed with all it holds.
class Folder {
 public:
  Folder() {
    std::string name = ::testing::TempDir() + "kivlib_safe_file_XXXXXX";
    path_ = mkdtemp(name.data());
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder or in its subfolder `sub`: what was left behind shows here.
  std::set<std::string> names(const std::string& sub = "") const {
    std::set<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(path_ + "/" + sub)) {
      found.insert(e.path().filename());
    }
    return found;
  }

 private:
  std::string path_;
};

// A 64 KB file system of its own, to fill up; mounting it needs the right to mount.
class SmallDisk {
 public:
  SmallDisk()
      : mounted_(mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                       "size=64k") == 0) {}
  ~SmallDisk() {
    if (mounted_) umount2(folder_.path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return folder_.path(); }
  std::string operator/(const std::string& name) const { return folder_ / name; }
  std::set<std::string> names() const { return folder_.names(); }
  // Fills what is left of the disk with the file "filler".
  void fill() const {
    std::ofstream filler(folder_ / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }

 private:
  Folder folder_;
  bool mounted_;
};

// Runs `body` in a child process without the powers of root, which ignores permissions, as
// the user nobody (65534); true when it answered true.
inline bool as_ordinary_user(const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    const bool dropped = geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
    _exit(dropped && body() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace kivtest
