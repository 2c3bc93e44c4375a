// SPDX-License-Identifier: Zlib
// The platform's safe file writing, under every file the library and the tools write: files
// replaced whole or refused with the old one kept, on a full disk, in a folder that takes no
// new file, under a kill, among names others made, with the owner, group and mode of the old
// file. Also files opened for reading without waiting.
#include "platform/host/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/folders.h"

namespace {

using kivtest::as_ordinary_user;
using kivtest::contents;
using kivtest::Folder;
using kivtest::SmallDisk;

void put_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct stat status_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

mode_t mode_of(const std::string& path) { return status_of(path).st_mode; }

// The mode a new file gets here.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes `text` as the whole of `path` through the safe stream, in blocks of 4 KB as the
// picture writers do.
bool write_replacing(const std::string& path, const std::string& text) {
  std::FILE* file = platform::open_replacement(path.c_str());
  if (file == nullptr) return false;
  for (size_t at = 0; at < text.size(); at += 4096) {
    std::fwrite(text.data() + at, 1, std::min<size_t>(4096, text.size() - at), file);
  }
  return platform::commit_replacement(file);
}

TEST(SafeFileTest, RegularFilesAreReplacedWholeKeepingTheirMode) {
  struct Case {
    const char* what;
    mode_t old_mode;  // 0: no file there before
    bool through_link;
  };
  const Case cases[] = {
      {"a new file", 0, false},
      {"a file of mode 0640", 0640, false},
      {"a file of mode 0604 named by a link in another folder", 0604, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    std::filesystem::create_directory(folder / "data");
    const std::string target = folder / "data/menu.spr";
    if (c.old_mode != 0) {
      put_text(target, "the old contents, longer than the new");
      chmod(target.c_str(), c.old_mode);
    }
    std::string named = target;
    if (c.through_link) {
      std::filesystem::create_directory(folder / "links");
      named = folder / "links/menu.spr";
      std::filesystem::create_symlink("../data/menu.spr", named);
    }
    ASSERT_TRUE(write_replacing(named, "new"));
    EXPECT_EQ(contents(target), "new");
    EXPECT_TRUE(S_ISREG(mode_of(target)));
    EXPECT_EQ(mode_of(target) & 07777, c.old_mode != 0 ? c.old_mode : new_file_mode());
    EXPECT_EQ(folder.names("data"), std::set<std::string>{"menu.spr"});
    if (c.through_link) {
      EXPECT_TRUE(std::filesystem::is_symlink(named));
      EXPECT_EQ(std::filesystem::read_symlink(named), "../data/menu.spr");
      EXPECT_EQ(folder.names("links"), std::set<std::string>{"menu.spr"});
    }
  }
}

TEST(SafeFileTest, DevicesAreWrittenDirectlyAndTheirFailuresSeen) {
  struct Case {
    const char* path;
    bool written;
  };
  for (const Case& c : {Case{"/dev/null", true}, Case{"/dev/full", false}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(write_replacing(c.path, std::string(10000, 'x')), c.written);
    EXPECT_TRUE(S_ISCHR(mode_of(c.path)));
  }
}

TEST(SafeFileTest, AFifoIsWrittenToItsReader) {
  Folder folder;
  const std::string fifo = folder / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = contents(fifo); });
  const bool written = write_replacing(fifo, "through the pipe");
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
  EXPECT_EQ(folder.names(), std::set<std::string>{"pipe"});
}

TEST(SafeFileTest, AWriteThatDoesNotFinishLeavesTheOldFile) {
  Folder folder;
  const std::string path = folder / "menu.spr";
  put_text(path, "old");
  std::FILE* file = platform::open_replacement(path.c_str());
  ASSERT_NE(file, nullptr);
  std::fputs("half of it", file);
  platform::discard_replacement(file);
  EXPECT_EQ(contents(path), "old");
  EXPECT_EQ(folder.names(), std::set<std::string>{"menu.spr"});

  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
  const std::string on_disk = disk / "menu.spr";
  put_text(on_disk, "old");
  EXPECT_FALSE(write_replacing(on_disk, std::string(100000, 'x'))) << "the disk is full";
  EXPECT_EQ(contents(on_disk), "old");
  EXPECT_EQ(disk.names(), std::set<std::string>{"menu.spr"});
}

// A file named relative to the current folder goes where the name led when it was opened,
// though the program moves to another folder before it commits (kivmenu does).
TEST(SafeFileTest, ARelativeNameKeepsItsFolderThroughAChangeOfFolder) {
  Folder folder;
  std::filesystem::create_directory(folder / "data");
  put_text(folder / "data/menu.spr", "old");
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  std::FILE* file = platform::open_replacement("data/menu.spr");
  std::filesystem::current_path(started);
  ASSERT_NE(file, nullptr);
  std::fputs("new", file);
  EXPECT_TRUE(platform::commit_replacement(file));
  EXPECT_EQ(contents(folder / "data/menu.spr"), "new");
  EXPECT_EQ(folder.names("data"), std::set<std::string>{"menu.spr"});
}

// Whether a file may be replaced is whether it may be written and its folder takes the new
// file: written in place instead, it would be lost to a full disk or a kill on the way.
TEST(SafeFileTest, PermissionsAreThoseOfWritingTheFile) {
  struct Case {
    const char* what;
    mode_t folder_mode, file_mode;
    bool written, new_file_written;
  };
  const Case cases[] = {
      {"a writable file in a folder that takes no new file, refused", 0555, 0666, false, false},
      {"a read-only file in a folder open to all", 0777, 0444, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    const std::string path = folder / "menu.spr";
    put_text(path, "old");
    chmod(path.c_str(), c.file_mode);
    chmod(folder.path().c_str(), c.folder_mode);
    EXPECT_EQ(as_ordinary_user([&] { return write_replacing(path, "new"); }), c.written);
    EXPECT_EQ(as_ordinary_user([&] { return write_replacing(folder / "new.spr", "new"); }),
              c.new_file_written);
    chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(contents(path), c.written ? "new" : "old");
    std::set<std::string> names{"menu.spr"};
    if (c.new_file_written) names.insert("new.spr");
    EXPECT_EQ(folder.names(), names);
  }
}

// A picture's worth of bytes that differ along the file, so that a file cut short or mixed
// from two writes shows.
std::string picture_bytes(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

// As users measured it: a 98,304-byte picture over an older one on a full disk, in a folder
// that takes no new file, by an ordinary user. The old file stays byte for byte, with the
// reason told; so it does with room on the disk.
TEST(SafeFileTest, AFolderThatTakesNoNewFileKeepsTheOldFileOnAFullDisk) {
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "a full disk" : "room on the disk");
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
    const std::string path = disk / "pic.pcx";
    const std::string old = picture_bytes(16384, 'o');
    put_text(path, old);
    chmod(path.c_str(), 0666);
    if (full) disk.fill();
    chmod(disk.path().c_str(), 0555);
    const bool refused = as_ordinary_user([&] {
      std::FILE* file = platform::open_replacement(path.c_str());
      return file == nullptr && errno == EACCES;
    });
    EXPECT_TRUE(refused);
    EXPECT_FALSE(
        as_ordinary_user([&] { return write_replacing(path, picture_bytes(98304, 'n')); }));
    const std::string now = contents(path);
    EXPECT_TRUE(now == old) << "the old file is now " << now.size() << " bytes";
    EXPECT_EQ(disk.names().count("pic.pcx"), 1u);
    EXPECT_EQ(disk.names().size(), full ? 2u : 1u);
  }
}

// A file with a second name is refused: a rename would leave that name with the old contents.
TEST(SafeFileTest, AFileWithTwoHardLinksIsRefusedAndKept) {
  Folder folder;
  const std::string path = folder / "pic.pcx";
  const std::string other = folder / "copy.pcx";
  put_text(path, "old");
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  for (const std::string& name : {path, other}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_EQ(platform::open_replacement(name.c_str()), nullptr);
    EXPECT_EQ(errno, EMLINK);
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(contents(other), "old");
    EXPECT_EQ(status_of(path).st_nlink, 2u);
  }
  EXPECT_EQ(folder.names(), (std::set<std::string>{"copy.pcx", "pic.pcx"}));
}

// The replaced file keeps its owner and group where the writer may give them: root always; an
// ordinary user replacing another's file in a folder open to all makes it its own, mode kept.
TEST(SafeFileTest, OwnerGroupAndModeAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  struct Case {
    const char* what;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool by_nobody;
    uid_t new_uid;
    gid_t new_gid;
  };
  const Case cases[] = {
      {"root over nobody's 0640 file", 65534, 65534, 0640, false, 65534, 65534},
      {"root over a file of root's and nobody's group", 0, 65534, 0660, false, 0, 65534},
      {"nobody over root's 0666 file", 0, 0, 0666, true, 65534, 65534},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    chmod(folder.path().c_str(), 0777);
    const std::string path = folder / "pic.pcx";
    put_text(path, "old");
    ASSERT_EQ(chown(path.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    const auto write = [&] { return write_replacing(path, "new"); };
    EXPECT_TRUE(c.by_nobody ? as_ordinary_user(write) : write());
    const struct stat st = status_of(path);
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(st.st_uid, c.new_uid);
    EXPECT_EQ(st.st_gid, c.new_gid);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
}

// Another user who makes, in a folder open to all, every name the writer of a file would once
// have tried for its temporary file does not keep the write from being made; nor are that
// user's files taken away.
TEST(SafeFileTest, NamesOthersMakeNeverBlockAWrite) {
  Folder folder;
  chmod(folder.path().c_str(), 01777);
  const std::string path = folder / "pic.pcx";
  put_text(path, "old");
  std::set<std::string> theirs;
  for (int serial = 0; serial < 2000; ++serial) {
    theirs.insert(".pic.pcx.part-" + std::to_string(getpid()) + "-" + std::to_string(serial));
  }
  ASSERT_TRUE(as_ordinary_user([&] {
    for (const std::string& name : theirs) {
      if (::close(::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)) != 0) {
        return false;
      }
    }
    return true;
  }));
  EXPECT_TRUE(write_replacing(path, "new"));
  EXPECT_EQ(contents(path), "new");
  std::set<std::string> names = theirs;
  names.insert("pic.pcx");
  EXPECT_EQ(folder.names(), names);
}

// Children that write a file and are killed at random points of the write, each one after the
// other: after every kill the file is whole, the old contents or the new, and nothing of the
// killed write is left but, when the kill fell between naming the new file and renaming it,
// that one name, which the next write takes away.
TEST(SafeFileTest, KilledWritesLeaveNothingBehind) {
  constexpr int kWrites = 200;
  constexpr size_t kSize = 64 * 1024;
  constexpr int kBlocks = kSize / 4096;
  Folder folder;
  const std::string path = folder / "pic.pcx";
  std::string whole = picture_bytes(kSize, 'a');
  put_text(path, whole);
  std::mt19937 random(12345);
  int named_leftovers = 0;
  for (int round = 0; round < kWrites; ++round) {
    const std::string next = picture_bytes(kSize, static_cast<char>('b' + round));
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    const pid_t child = fork();
    if (child == 0) {
      ::close(progress[0]);
      std::FILE* file = platform::open_replacement(path.c_str());
      if (file == nullptr) _exit(1);
      for (int block = 0; block < kBlocks; ++block) {
        std::fwrite(next.data() + block * 4096, 1, 4096, file);
        std::fflush(file);
        (void)!::write(progress[1], "b", 1);
      }
      const bool committed = platform::commit_replacement(file);
      (void)!::write(progress[1], "c", 1);
      _exit(committed ? 0 : 1);
    }
    ::close(progress[1]);
    // Kill after a random number of blocks, from none to all of them and the commit.
    const int wait_for = std::uniform_int_distribution<int>(0, kBlocks + 1)(random);
    char got = 0;
    for (int seen = 0; seen < wait_for && ::read(progress[0], &got, 1) == 1; ++seen) {
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ::close(progress[0]);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "write " << round << " failed";
    const std::string now = contents(path);
    ASSERT_TRUE(now == whole || now == next)
        << "write " << round << ": a mix, " << now.size() << " bytes";
    whole = now;
    std::set<std::string> others = folder.names();
    others.erase("pic.pcx");
    ASSERT_LE(others.size(), 1u) << "write " << round << " left " << *others.begin();
    named_leftovers += static_cast<int>(others.size());
  }
  RecordProperty("kills_between_the_name_and_the_rename", named_leftovers);
  ASSERT_TRUE(write_replacing(path, "last"));
  EXPECT_EQ(folder.names(), std::set<std::string>{"pic.pcx"});
}

// A terminal named as a file to read or to write never becomes the controlling terminal of a
// process that has none (a session leader opening a terminal without O_NOCTTY takes it).
TEST(SafeFileTest, ATerminalNamedNeverBecomesTheControllingTerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminals here";
  }
  const std::string terminal = ptsname(master);
  for (const bool for_writing : {false, true}) {
    SCOPED_TRACE(for_writing ? "written" : "read");
    const pid_t child = fork();
    if (child == 0) {
      if (setsid() < 0) _exit(2);
      if (for_writing) {
        std::FILE* file = platform::open_replacement(terminal.c_str());
        if (file == nullptr) _exit(3);
        platform::discard_replacement(file);
      } else if (platform::open_regular_file(terminal.c_str()) != nullptr) {
        _exit(3);
      }
      // /dev/tty opens only for a process with a controlling terminal.
      _exit(::open("/dev/tty", O_RDWR | O_NOCTTY) < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  ::close(master);
}

TEST(SafeFileTest, OnlyRegularFilesAreOpenedForReading) {
  Folder folder;
  const std::string fifo = folder / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  put_text(folder / "file", "bytes");
  for (const std::string& path : {fifo, folder.path(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(platform::open_regular_file(path.c_str()), nullptr);  // and it did not wait
  }
  std::FILE* file = platform::open_regular_file((folder / "file").c_str());
  ASSERT_NE(file, nullptr);
  char read[8] = {};
  EXPECT_EQ(std::fread(read, 1, sizeof read, file), 5u);
  EXPECT_STREQ(read, "bytes");
  std::fclose(file);
}

}  // namespace
