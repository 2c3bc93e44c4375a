// SPDX-License-Identifier: Zlib
// The kivmenu program as users run it: options, exit statuses, messages, snapshots.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kivlib/version.h"
#include "support/files.h"
#include "support/folders.h"
#include "support/run_command.h"

namespace {

using kivtest::contents;
using kivtest::names_in;

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;  // stdout and stderr together
};

// Runs kivmenu (the build's, or `menu`); its stderr goes into `out` too unless `stdout_only`.
// A run that has not ended after 20 s is stopped and fails with status 124, so that a hang
// shows as a failure.
Result run(const std::string& args, const std::string& env = "", bool stdout_only = false,
           const std::string& menu = KIVMENU_BINARY) {
  const kivtest::CommandResult r = kivtest::run_command(env + " timeout 20 " + menu + " " + args +
                                                        (stdout_only ? " 2>/dev/null" : " 2>&1"));
  return {r.status, r.out};
}

std::string temp_path(const std::string& name) {
  return testing::TempDir() + std::to_string(getpid()) + "_" + name;
}

std::string write_script(const std::string& name, const std::string& text) {
  const std::string path = temp_path(name);
  std::ofstream(path) << text;
  return path;
}

// A fresh empty folder, by its real path (the one the program sees after moving into it).
std::string fresh_dir(const std::string& name) {
  const std::string dir = temp_path(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return fs::canonical(dir).string();
}

bool is_png(const std::string& path) { return contents(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

// Straight to the exit zone.
constexpr char kToExit[] = "wait 300\nmove 560 420\nclick left\nwait 500\n";

TEST(Kivmenu, HelpAndBadOptions) {
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--script", "--snapshots", "--scale", "--fullscreen",
                             "--pictures", "--trace", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Result version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("kivmenu ") + KIVLIB_VERSION + "\n");
  const std::string to_exit = write_script("to_exit.txt", kToExit);
  struct Case {
    std::string args;
    const char* says;
  } bad[] = {
      {"--bogus", "unknown option"},
      {"--scale 0", "--scale takes"},
      {"--scale x", "--scale takes"},
      {"--script /nonexistent", "--script and --snapshots go with --headless"},
      {"--snapshots /tmp", "--script and --snapshots go with --headless"},
      {"--headless", "--headless needs --script FILE"},
      {"--headless --script /nonexistent/s.txt",
       "cannot read the script /nonexistent/s.txt: No such file or directory"},
      {"--headless --script /", "cannot read the script /: Is a directory"},
      {"--headless --script " + to_exit + " --pictures /nonexistent",
       "cannot open the pictures folder"},
  };
  for (const Case& c : bad) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
  const std::string broken = write_script("broken.txt", "wait 10\njump 3 4\n");
  const Result r = run("--headless --script " + broken);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
}

// A script that is there and readable but holds no step gives the menu nothing to do.
TEST(Kivmenu, EmptyScriptIsRefused) {
  for (const char* text : {"", "\n\n", "# nothing but a comment\n   \n"}) {
    const std::string script = write_script("empty.txt", text);
    const Result r = run("--headless --script " + script);
    EXPECT_EQ(r.status, 2) << '"' << text << '"';
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "kivmenu: the script " + script + " is empty: it has no steps")
        << r.out;
  }
}

TEST(Kivmenu, ScriptedRunToTheExitZoneWritesSnapshots) {
  const std::string dir = fresh_dir("kivmenu_snaps");
  const std::string script =
      write_script("to_exit.txt",
                   "wait 300\nmove 300 250\nwait 50\nsnapshot menu.png\nmove 560 420\n"
                   "click left\nwait 500\n");
  const Result r = run("--headless --trace --script " + script + " --snapshots " + dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "picture mu.pcx\nclick menu zone 10\n");
  EXPECT_TRUE(is_png(dir + "/menu.png"));
}

// The README's own example names a folder that may not be there yet: refused before the run,
// not one failed snapshot after another once the menu has gone its way.
TEST(Kivmenu, SnapshotFolderThatCannotTakeThemIsRefusedAtStart) {
  const std::string dir = fresh_dir("kivmenu_snap_folders");
  std::ofstream(dir + "/file") << "x";
  const std::string script =
      write_script("one_snap.txt", std::string("snapshot a.png\n") + kToExit);
  struct Case {
    std::string folder;
    const char* why;
  } cases[] = {{dir + "/shots/", "No such file or directory"}, {dir + "/file", "Not a directory"}};
  for (const Case& c : cases) {
    const Result r = run("--headless --script " + script + " --snapshots " + c.folder);
    EXPECT_EQ(r.status, 2) << c.folder;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "kivmenu: cannot write snapshots in " + c.folder + ": " + c.why);
  }
  // A script without snapshots writes nothing there: no reason to refuse it.
  const std::string none = write_script("no_snap.txt", kToExit);
  EXPECT_EQ(run("--headless --script " + none + " --snapshots " + dir + "/shots/").status, 0);
}

// A snapshot that fails during the run says why, and the run fails there: the display still
// in text mode (before the menu set its mode), or the error of the write itself. The folder is
// named with a final '/', as users type it; paths come out with single slashes.
TEST(Kivmenu, FailedSnapshotNamesItsCauseAndEndsTheRun) {
  const std::string dir = fresh_dir("kivmenu_snap_fail");
  fs::create_directory(dir + "/taken.png");
  struct Case {
    const char* first_steps;
    std::string says;
  } cases[] = {
      {"snapshot early.png\n",
       "snapshot " + dir + "/early.png not written: the display is in text mode\n"},
      {"wait 300\nsnapshot taken.png\n",
       "snapshot " + dir + "/taken.png not written: Is a directory\n"},
  };
  for (const Case& c : cases) {
    const std::string script =
        write_script("failing_snap.txt",
                     std::string(c.first_steps) + "wait 300\nsnapshot after.png\n" + kToExit);
    const Result r = run("--headless --script " + script + " --snapshots " + dir + "/");
    EXPECT_EQ(r.status, 4) << c.first_steps;
    EXPECT_EQ(r.out, c.says);
    EXPECT_FALSE(fs::exists(dir + "/after.png")) << "the run went on after " << c.first_steps;
  }
}

// A fresh folder of its own with `source` mounted on it, unmounted at the end; dir() is empty
// when mounting is refused (not root, or no such file system here).
class Mounted {
 public:
  Mounted(const std::string& name, const char* source, const char* type, unsigned long flags,
          const char* data)
      : dir_(fresh_dir(name)) {
    if (mount(source, dir_.c_str(), type, flags, data) != 0) dir_.clear();
  }
  ~Mounted() {
    if (!dir_.empty()) umount2(dir_.c_str(), MNT_DETACH);
  }
  Mounted(const Mounted&) = delete;
  Mounted& operator=(const Mounted&) = delete;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// On a full disk the new snapshot cannot be written whole: the old one of that name stays as
// it was, nothing half-written is left beside it, and the run fails with the status for it.
TEST(Kivmenu, SnapshotOnAFullDiskKeepsTheOldOne) {
  const kivtest::SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string old_png = disk.path() + "/menu.png";
  std::ofstream(old_png) << "the old snapshot";
  disk.fill();
  const std::string script =
      write_script("full_disk.txt",
                   "wait 300\nmove 300 250\nwait 50\nsnapshot menu.png\n" + std::string(kToExit));
  const std::string args = "--headless --script " + script + " --snapshots " + disk.path();
  const Result full = run(args);
  EXPECT_EQ(full.status, 4) << full.out;
  EXPECT_EQ(full.out, "snapshot " + old_png + " not written: No space left on device\n");
  EXPECT_EQ(contents(old_png), "the old snapshot");
  EXPECT_EQ(names_in(disk.path()), (std::vector<std::string>{"filler", "menu.png"}));
  // With room again the same run replaces it.
  fs::remove(disk.path() + "/filler");
  const Result roomy = run(args);
  EXPECT_EQ(roomy.status, 0) << roomy.out;
  EXPECT_TRUE(is_png(old_png));
}

// kivmenu started with `args`, its stderr read through `err`. `ignore_sigint` starts it as a
// shell starts a background job: with SIGINT ignored.
struct Started {
  pid_t pid = -1;
  int err = -1;
};
Started start(const std::vector<std::string>& args, bool ignore_sigint) {
  int err[2];
  if (pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 2);
    close(err[0]);
    close(err[1]);
    std::signal(SIGINT, ignore_sigint ? SIG_IGN : SIG_DFL);
    std::vector<char*> argv{const_cast<char*>(KIVMENU_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(KIVMENU_BINARY, argv.data());
    _exit(127);
  }
  close(err[1]);
  return {pid, err[0]};
}

// What `fd` gives within `ms` milliseconds, up to the first `until` (all of it when empty).
std::string read_for(int fd, int ms, const std::string& until = "") {
  std::string text;
  pollfd ready{fd, POLLIN, 0};
  char block[512];
  while (poll(&ready, 1, ms) == 1) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got <= 0) break;
    text.append(block, static_cast<size_t>(got));
    if (!until.empty() && text.find(until) != std::string::npos) break;
  }
  return text;
}

// Whether process `pid` sleeps in a system call, within 5 s.
bool sleeps(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line((std::istreambuf_iterator<char>(stat)), {});
    const size_t after_name = line.rfind(')');
    if (after_name != std::string::npos && line.compare(after_name, 3, ") S") == 0) return true;
    usleep(10'000);
  }
  return false;
}

// Its exit status if it ends within `ms` milliseconds; -1 when it was killed by a signal, -2 when
// it was still running (and is killed now).
int status_within(pid_t pid, int ms) {
  for (int waited = 0; waited <= ms; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(10'000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -2;
}

// Headless runs take no time of their own: the one that lasts is held up writing a snapshot into
// a named pipe that nobody reads. Asked to stop, it ends at once with 128 + the signal, as shells
// expect, SIGINT too in a background job, and says nothing more.
TEST(Kivmenu, StopSignalsEndTheRunWith128PlusTheSignal) {
  const std::string dir = fresh_dir("kivmenu_stop");
  ASSERT_EQ(mkfifo((dir + "/held.png").c_str(), 0644), 0);
  const std::string script =
      write_script("held.txt", "wait 300\nsnapshot held.png\n" + std::string(kToExit));
  struct Case {
    int signal;
    bool ignore_sigint;
    int status;
  } cases[] = {
      {SIGTERM, false, 143}, {SIGINT, false, 130}, {SIGINT, true, 130}, {SIGTERM, true, 143}};
  for (const Case& c : cases) {
    const std::string what =
        std::to_string(c.signal) + (c.ignore_sigint ? ", SIGINT ignored at start" : "");
    const Started menu =
        start({"--headless", "--trace", "--script", script, "--snapshots", dir}, c.ignore_sigint);
    ASSERT_GT(menu.pid, 0);
    EXPECT_EQ(read_for(menu.err, 5000, "\n"), "picture mu.pcx\n") << what;
    EXPECT_TRUE(sleeps(menu.pid)) << what;
    kill(menu.pid, c.signal);
    EXPECT_EQ(status_within(menu.pid, 1000), c.status) << what;
    EXPECT_EQ(read_for(menu.err, 0), "") << what;
    close(menu.err);
  }
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"held.png"});
}

TEST(Kivmenu, ScriptThatEndsFirstStopsTheMenu) {
  const std::string script = write_script("short.txt", "wait 100\nmove 10 10\n");
  const Result r = run("--headless --script " + script);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("script ended"), std::string::npos) << r.out;
}

// "No display" is DISPLAY and WAYLAND_DISPLAY unset and nothing else: SDL's drivers that show
// nothing must not stand in for a display. (A driver the user names is tried as named:
// SdlBackendOpen.TakesADriverThatShowsNothingWhenNamed.)
TEST(Kivmenu, NoDisplayPrintsTheStartUpMessage) {
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY";
  const Result out = run("--scale 1", env, true);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "No se ha podido inicializar");
  const Result err = run("--scale 1", env);
  EXPECT_NE(err.out.find("kivmenu: no display ("), std::string::npos) << err.out;
}

// A display named but not there: the message names the one tried, and stdout stays the
// program's own words, exactly.
TEST(Kivmenu, NoDisplayNamesTheDisplayItTried) {
  const struct {
    std::string env;
    std::string says;
  } cases[] = {
      {"env -u DISPLAY -u WAYLAND_DISPLAY", "; DISPLAY and WAYLAND_DISPLAY unset); try --headless"},
      {"env -u WAYLAND_DISPLAY DISPLAY=:9876", "; tried DISPLAY=:9876); try --headless"},
  };
  for (const auto& c : cases) {
    const Result out = run("--scale 1", c.env, true);
    EXPECT_EQ(out.status, 1) << c.env;
    EXPECT_EQ(out.out, "No se ha podido inicializar") << c.env;
    const Result err = run("--scale 1", c.env);
    EXPECT_NE(err.out.find(c.says), std::string::npos) << c.env << ": " << err.out;
  }
}

// Both options are taken; the one that wins says so, before the window is even tried.
TEST(Kivmenu, FullscreenSaysItOverridesTheScale) {
  const Result r = run("--fullscreen --scale 2", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("kivmenu: --fullscreen takes the largest scale that fits the screen; "
                       "--scale 2 is ignored\n"),
            std::string::npos)
      << r.out;
}

// The bundled pictures copied into a fresh folder, to spoil one of them there; the bundled menu
// runs on them.
std::string copied_pictures(const std::string& name) {
  const std::string dir = fresh_dir(name);
  fs::copy(KIVLIB_SOURCE_DIR "/pictures", dir);
  fs::remove(dir + "/menu.toml");
  return dir;
}

// mu.pcx cut to its first 20000 bytes: whole enough to pass the check at start (its header, a
// palette's room and data enough for its size), but its pixel data ends before the last row.
std::string cut_short_mu() {
  const std::string good = contents(KIVLIB_SOURCE_DIR "/pictures/mu.pcx");
  EXPECT_GT(good.size(), 21000u);
  return good.substr(0, 20000);
}

constexpr char kCutShort[] = "damaged (cut short: the pixel data ends before the last row)";

// A picture that cannot be shown at start, each with its reason: told with its screen's line of
// the menu file, and nothing starts, nothing is drawn (no trace line).
TEST(Kivmenu, PictureThatCannotBeShownAtStartStopsTheMenu) {
  const std::string good = contents(KIVLIB_SOURCE_DIR "/pictures/mu.pcx");
  ASSERT_GT(good.size(), 5000u);
  std::string one_bit = good.substr(0, 128);
  one_bit[3] = 1;  // BitsPerPixel
  struct Case {
    const char* what;
    std::string bytes;  // of mu.pcx; empty: no such file
    const char* why;
    bool fifo = false;  // mu.pcx a FIFO that nothing writes to
  } cases[] = {
      {"missing", "", "No such file or directory"},
      {"a PNG renamed", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(900, '\0'),
       "not a PCX file"},
      {"shorter than a header", std::string("\x0a\x05\x01\x08", 4) + std::string(40, '\0'),
       "damaged (shorter than a PCX header)"},
      {"a 1-bit picture", one_bit, "not an 8-bit PCX picture"},
      {"cut far short", good.substr(0, 5000), "damaged (too short for a picture of 640 x 480)"},
      {"a FIFO", "", "not a regular file", true},
  };
  const std::string script = write_script("visit.txt", kToExit);
  for (const Case& c : cases) {
    const std::string dir = copied_pictures("kivmenu_bad_pictures");
    fs::remove(dir + "/mu.pcx");
    if (!c.bytes.empty()) std::ofstream(dir + "/mu.pcx", std::ios::binary) << c.bytes;
    if (c.fifo) {
      ASSERT_EQ(mkfifo((dir + "/mu.pcx").c_str(), 0600), 0);
    }
    const Result r = run("--headless --trace --script " + script + " --pictures " + dir);
    EXPECT_EQ(r.status, 2) << c.what << ": " << r.out;
    EXPECT_EQ(r.out, "kivmenu: menu.toml (bundled):10: screen \"menu\": its picture \"" + dir +
                         "/mu.pcx\" cannot be shown: " + c.why +
                         "\nkivmenu: menu.toml (bundled): nothing was started\n")
        << c.what;
  }
}

// An empty pictures folder: every picture of the bundled menu is told, each at its screen's
// line, and nothing starts; the same with no display, where the folder's faults come first.
TEST(Kivmenu, AnEmptyPicturesFolderStopsTheMenuBeforeAnythingShows) {
  const std::string dir = fresh_dir("kivmenu_empty_pictures");
  const std::string script = write_script("to_exit.txt", kToExit);
  const std::string missing = "\" cannot be shown: No such file or directory\n";
  const std::string first = "kivmenu: menu.toml (bundled):10: screen \"menu\": its picture \"" +
                            dir + "/mu.pcx" + missing;
  const std::string module = "kivmenu: menu.toml (bundled):38: screen \"6153\": its picture \"" +
                             dir + "/_3.pcx" + missing;
  for (const std::string& args :
       {"--headless --trace --script " + script + " --pictures " + dir, "--pictures " + dir}) {
    const Result r = run(args, "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(r.status, 2) << args << ": " << r.out;
    EXPECT_EQ(r.out.substr(0, first.size()), first) << r.out;
    EXPECT_NE(r.out.find(module), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("picture mu.pcx"), std::string::npos) << r.out;  // nothing was shown
    EXPECT_EQ(r.out.find("No se ha podido"), std::string::npos) << r.out;
  }
  const Result gone = run("--pictures /nonexistent", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(gone.status, 2);
  EXPECT_EQ(gone.out,
            "kivmenu: cannot open the pictures folder /nonexistent: No such file or directory\n");
}

// A picture that passes the check at start and still fails to load (its data ends too soon),
// visited twice (the menu, a module, the menu again), then left: told once on stderr with its
// reason, and the trace shows every failed load.
TEST(Kivmenu, PictureThatFailsLaterIsToldOncePerFile) {
  const std::string dir = copied_pictures("kivmenu_late_picture");
  std::ofstream(dir + "/mu.pcx", std::ios::binary) << cut_short_mu();
  const std::string script =
      write_script("visit.txt",
                   "wait 300\nmove 50 250\nclick left\nwait 500\nmove 540 410\nclick left\n"
                   "wait 500\nmove 560 420\nclick left\nwait 500\n");
  const Result r = run("--headless --trace --script " + script + " --pictures " + dir);
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string mu_failed = std::string("picture mu.pcx not shown: ") + kCutShort + "\n";
  EXPECT_EQ(r.out, "picture mu.pcx\n" + mu_failed + "kivmenu: cannot show the picture " + dir +
                       "/mu.pcx: " + kCutShort + "\n" + "click menu zone 2\npicture _3.pcx\n" +
                       "click 6153 zone 1\npicture mu.pcx\n" + mu_failed + "click menu zone 10\n");
}

// A picture named with control characters (an escape sequence that would retitle the terminal)
// is told with them written as \xNN: in the check at start, and in the warning and the trace
// of a load that fails later.
TEST(Kivmenu, ControlCharactersInAPictureNameNeverReachTheTerminal) {
  const std::string dir = fresh_dir("kivmenu_control_name");
  std::ofstream(dir + "/menu.toml") << "[[screen]]\nid = \"menu\"\n"
                                       "picture = \"\\u001b]0;pwn\\u0007 x.pcx\"\n"
                                       "zones = [{ rect = [500, 380, 140, 100], action = "
                                       "\"exit\", label = \"Salir\" }]\n";
  const std::string script = write_script("control_name.txt", kToExit);
  const std::string shown = "\\x1b]0;pwn\\x07 x.pcx";
  const Result missing = run("--headless --trace --script " + script + " --pictures " + dir);
  EXPECT_EQ(missing.status, 2) << missing.out;
  EXPECT_EQ(missing.out, "kivmenu: " + dir + "/menu.toml:1: screen \"menu\": its picture \"" + dir +
                             "/" + shown + "\" cannot be shown: No such file or directory\n" +
                             "kivmenu: " + dir + "/menu.toml: nothing was started\n");
  std::ofstream(dir + "/\x1b]0;pwn\x07 x.pcx", std::ios::binary) << cut_short_mu();
  const Result r = run("--headless --trace --script " + script + " --pictures " + dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "picture " + shown + "\npicture " + shown + " not shown: " + kCutShort +
                       "\nkivmenu: cannot show the picture " + dir + "/" + shown + ": " +
                       kCutShort + "\nclick menu zone 1\n");
}

// With SIGPIPE ignored, as some shells and services start programs, a trace into a pipe that
// nobody reads fails on its first line: the run ends there, not at status 0 untraced.
TEST(Kivmenu, ATraceThatCannotBeWrittenEndsTheRun) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  close(err[0]);
  const std::string script = write_script("untraced.txt", kToExit);
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_IGN);
    dup2(err[1], 2);
    close(err[1]);
    execl(KIVMENU_BINARY, KIVMENU_BINARY, "--headless", "--trace", "--script", script.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  EXPECT_EQ(status_within(pid, 20000), 1);
}

// A pictures folder's menu.toml that is there but cannot be read is an error: running the
// bundled menu instead would show the author a menu other than theirs.
TEST(Kivmenu, AFoldersMenuFileThatCannotBeReadIsRefused) {
  enum class Kind { kFifo, kFolder, kDanglingLink };
  struct Case {
    Kind kind;
    const char* why;
  } cases[] = {{Kind::kFifo, "not a regular file"},
               {Kind::kFolder, "it is a folder"},
               {Kind::kDanglingLink, "No such file or directory"}};
  const std::string script = write_script("unread_menu.txt", kToExit);
  for (const Case& c : cases) {
    const std::string dir = fresh_dir("kivmenu_unread_menu");
    const std::string menu = dir + "/menu.toml";
    switch (c.kind) {
      case Kind::kFifo:
        ASSERT_EQ(mkfifo(menu.c_str(), 0600), 0);
        break;
      case Kind::kFolder:
        fs::create_directory(menu);
        break;
      case Kind::kDanglingLink:
        fs::create_symlink(dir + "/nothing.toml", menu);
        break;
    }
    const Result r = run("--headless --trace --script " + script + " --pictures " + dir);
    EXPECT_EQ(r.status, 2) << c.why;
    EXPECT_EQ(r.out, "kivmenu: " + menu + ": cannot read: " + c.why + "\nkivmenu: " + menu +
                         ": nothing was started\n");
  }
}

// ---- where the bundled pictures are found ----

constexpr char kSourcePictures[] = KIVLIB_SOURCE_DIR "/pictures";

// To the first picture and its snapshot, then the exit zone.
constexpr char kSnapshotToExit[] =
    "wait 300\nmove 300 250\nwait 50\nsnapshot menu.png\nmove 560 420\nclick left\nwait 500\n";

// A tree as an install lays it out, under `root`: the program (a copy of the build's) in bin/,
// and the bundled pictures in share/kivmenu/pictures when `with_pictures`.
std::string installed_pictures(const std::string& root, bool with_pictures) {
  fs::create_directories(root + "/bin");
  fs::copy_file(KIVMENU_BINARY, root + "/bin/kivmenu");
  const std::string pictures = root + "/share/kivmenu/pictures";
  if (with_pictures) {
    fs::create_directories(pictures);
    for (const auto& entry : fs::directory_iterator(kSourcePictures)) {
      fs::copy_file(entry.path(), pictures + "/" + entry.path().filename().string());
    }
  }
  return pictures;
}

// What the help of `menu` says of --pictures when it finds the bundled set in `folder`.
bool help_names_bundled(const std::string& menu, const std::string& folder) {
  const Result help = run("--help", "", false, menu);
  return help.status == 0 && help.out.find("(default: the bundled set,\n                    in " +
                                           folder + ")\n") != std::string::npos;
}

// An installed tree finds its own pictures from where its program is, however it is started:
// by its path, or through a link on PATH elsewhere. The run shows them, as the same run of the
// build's program on the source tree's pictures does.
TEST(KivmenuPictures, InstalledTreeFindsItsOwnWhereverItLies) {
  const std::string root = fresh_dir("kivmenu_installed");
  const std::string pictures = installed_pictures(root, true);
  fs::create_directories(root + "/elsewhere");
  fs::create_symlink(root + "/bin/kivmenu", root + "/elsewhere/kivmenu");
  const std::string script = write_script("snap_exit.txt", kSnapshotToExit);
  const std::string expected_dir = fresh_dir("kivmenu_source_shots");
  ASSERT_EQ(run("--headless --script " + script + " --snapshots " + expected_dir + " --pictures " +
                kSourcePictures)
                .status,
            0);
  for (const std::string& menu : {root + "/bin/kivmenu", root + "/elsewhere/kivmenu"}) {
    EXPECT_TRUE(help_names_bundled(menu, pictures)) << menu;
    const std::string shots = fresh_dir("kivmenu_installed_shots");
    const Result r =
        run("--headless --trace --script " + script + " --snapshots " + shots, "", false, menu);
    EXPECT_EQ(r.status, 0) << menu << ": " << r.out;
    EXPECT_EQ(r.out, "picture mu.pcx\nclick menu zone 10\n") << menu;
    EXPECT_EQ(contents(shots + "/menu.png"), contents(expected_dir + "/menu.png")) << menu;
  }
}

// A copy of the program with no pictures beside it does not borrow the source tree's: its help
// and its run say where it looked, the run fails, and --pictures still works.
TEST(KivmenuPictures, NoneInstalledIsToldAndNamesWhereItLooked) {
  const std::string root = fresh_dir("kivmenu_bare");
  const std::string pictures = installed_pictures(root, false);
  const std::string menu = root + "/bin/kivmenu";
  const Result help = run("--help", "", false, menu);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("(needed: the bundled set is\n                    not installed; "
                          "looked in\n                    " +
                          pictures + ")\n"),
            std::string::npos)
      << help.out;
  EXPECT_EQ(help.out.find(kSourcePictures), std::string::npos) << help.out;
  const std::string script = write_script("to_exit.txt", kToExit);
  const Result r = run("--headless --script " + script, "", false, menu);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "kivmenu: the bundled pictures are not installed (looked in " + pictures +
                       "): name a folder with --pictures DIR\n");
  EXPECT_EQ(run("--headless --script " + script + " --pictures " + kSourcePictures, "", false, menu)
                .status,
            0);
}

// Run in a folder of pictures with no option naming one, the menu takes that folder's when it
// holds the first screen's picture or a menu file of its own, as the menu always did; --help and
// --trace say so. Elsewhere it takes the bundled set.
TEST(KivmenuPictures, TheCurrentFolderIsTakenWhenItHoldsTheMenusPictures) {
  const std::string script = write_script("snap_exit.txt", kSnapshotToExit);
  const std::string here = copied_pictures("kivmenu_here");
  fs::copy_file(here + "/_3.pcx", here + "/mu.pcx", fs::copy_options::overwrite_existing);
  const std::string told = "pictures from the current folder " + here + "\n";
  const std::string in_here = "cd " + here + " &&";
  const std::string shots = fresh_dir("kivmenu_here_shots");
  const Result r = run("--headless --trace --script " + script + " --snapshots " + shots, in_here);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, told + "picture mu.pcx\nclick menu zone 10\n");
  const std::string named = fresh_dir("kivmenu_named_shots");
  ASSERT_EQ(
      run("--headless --script " + script + " --snapshots " + named + " --pictures " + here).status,
      0);
  const std::string bundled = fresh_dir("kivmenu_bundled_shots");
  const std::string elsewhere = "cd " + fresh_dir("kivmenu_no_pictures_here") + " &&";
  const Result away =
      run("--headless --trace --script " + script + " --snapshots " + bundled, elsewhere);
  EXPECT_EQ(away.out, "picture mu.pcx\nclick menu zone 10\n");
  EXPECT_EQ(contents(shots + "/menu.png"), contents(named + "/menu.png"));
  EXPECT_NE(contents(shots + "/menu.png"), contents(bundled + "/menu.png"));
  EXPECT_NE(run("--help", in_here)
                .out.find("(default: the current folder,\n                    " + here + ")\n"),
            std::string::npos);
  EXPECT_TRUE(help_names_bundled(KIVMENU_BINARY, kSourcePictures));
  // A menu file of its own is enough, and then its pictures are the ones checked.
  const std::string own = fresh_dir("kivmenu_own_menu_here");
  std::ofstream(own + "/menu.toml") << "[[screen]]\nid = \"menu\"\npicture = \"hall.pcx\"\n"
                                       "zones = [{ rect = [500, 380, 140, 100], action = "
                                       "\"exit\", label = \"Salir\" }]\n";
  const Result mine = run("--headless --trace --script " + script, "cd " + own + " &&");
  EXPECT_EQ(mine.status, 2);
  EXPECT_NE(mine.out.find(own + "/menu.toml:1: screen \"menu\": its picture \"" + own +
                          "/hall.pcx\" cannot be shown"),
            std::string::npos)
      << mine.out;
}

// The build's own program, with nothing installed beside it, runs on the source tree's.
TEST(KivmenuPictures, BuildsProgramTakesTheSourceTrees) {
  EXPECT_TRUE(help_names_bundled(KIVMENU_BINARY, kSourcePictures));
}

// The build's program seen in a tree of its own (its folder mounted there): pictures installed
// in that tree come before the source tree's, which it takes when there are none.
TEST(KivmenuPictures, InstalledComeBeforeTheSourceTrees) {
  const std::string build_dir = fs::path(KIVMENU_BINARY).parent_path().string();
  const Mounted bin("kivmenu_build_tree/bin", build_dir.c_str(), nullptr, MS_BIND, nullptr);
  if (bin.dir().empty()) GTEST_SKIP() << "cannot bind-mount a folder here";
  const std::string menu = bin.dir() + "/kivmenu";
  const std::string root = fs::path(bin.dir()).parent_path().string();
  EXPECT_TRUE(help_names_bundled(menu, kSourcePictures));
  const std::string installed = root + "/share/kivmenu/pictures";
  fs::create_directories(installed);  // empty: each picture is missing there
  EXPECT_TRUE(help_names_bundled(menu, installed));
  const std::string script = write_script("to_exit.txt", kToExit);
  const Result r = run("--headless --script " + script, "", false, menu);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            "kivmenu: menu.toml (bundled):10: screen \"menu\": its picture \"" + installed +
                "/mu.pcx\" cannot be shown: No such file or directory\n");
}

}  // namespace
