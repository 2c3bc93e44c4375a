// The kivmenu program as users run it: options, exit statuses, messages, snapshots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;  // stdout and stderr together
};

// Runs kivmenu; its stderr goes into `out` too unless `stdout_only`. A run that has not ended
// after 20 s is stopped and fails with status 124, so that a hang shows as a failure.
Result run(const std::string& args, const std::string& env = "", bool stdout_only = false) {
  const std::string command =
      env + " timeout 20 " KIVMENU_BINARY " " + args + (stdout_only ? " 2>/dev/null" : " 2>&1");
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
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

// Straight to the exit zone.
constexpr char kToExit[] = "wait 300\nmove 560 420\nclick left\nwait 500\n";

TEST(Kivmenu, HelpAndBadOptions) {
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--script", "--snapshots", "--scale", "--fullscreen",
                             "--pictures", "--trace"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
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
  std::ifstream png(dir + "/menu.png", std::ios::binary);
  std::array<char, 8> magic{};
  png.read(magic.data(), magic.size());
  EXPECT_EQ(std::string(magic.data(), 8), "\x89PNG\r\n\x1a\n");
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

// A snapshot that fails during the run says why: the display still in text mode (before the
// menu set its mode), or the error of the write itself. The folder is named with a final '/',
// as users type it; paths come out with single slashes.
TEST(Kivmenu, FailedSnapshotNamesItsCause) {
  const std::string dir = fresh_dir("kivmenu_snap_fail");
  fs::create_directory(dir + "/taken.png");
  const std::string script = write_script(
      "failing_snaps.txt", std::string("snapshot early.png\nwait 300\nsnapshot taken.png\n"
                                       "snapshot menu.png\n") +
                               kToExit);
  const Result r = run("--headless --script " + script + " --snapshots " + dir + "/");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "snapshot " + dir + "/early.png not written: the display is in text mode\n" +
                       "snapshot " + dir + "/taken.png not written: Is a directory\n");
  EXPECT_TRUE(fs::exists(dir + "/menu.png"));
}

TEST(Kivmenu, ScriptThatEndsFirstStopsTheMenu) {
  const std::string script = write_script("short.txt", "wait 100\nmove 10 10\n");
  const Result r = run("--headless --script " + script);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("script ended"), std::string::npos) << r.out;
}

// "No display" is DISPLAY and WAYLAND_DISPLAY unset and nothing else: SDL's drivers that show
// nothing must not stand in for a display. Drivers the user names are tried as named.
TEST(Kivmenu, NoDisplayPrintsTheStartUpMessage) {
  for (const char* named : {"", "SDL_VIDEODRIVER=x11", "SDL_VIDEODRIVER=x11,wayland"}) {
    const std::string env = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + named;
    const Result out = run("--scale 1", env, true);
    EXPECT_EQ(out.status, 1) << named;
    EXPECT_EQ(out.out, "No se ha podido inicializar") << named;
    const Result err = run("--scale 1", env);
    EXPECT_NE(err.out.find("kivmenu: no display ("), std::string::npos) << named << err.out;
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

// A menu folder whose mu.pcx cannot be shown, visited twice (the menu, a module whose picture
// is missing, the menu again), then left: each bad file is told once on stderr with its
// reason, and the trace shows every failed load.
TEST(Kivmenu, PictureThatCannotBeShownIsToldOncePerFile) {
  std::ifstream bundled(KIVLIB_SOURCE_DIR "/pictures/mu.pcx", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(bundled)), {});
  ASSERT_GT(good.size(), 5000u);
  std::string one_bit = good.substr(0, 128);
  one_bit[3] = 1;  // BitsPerPixel
  struct Case {
    const char* what;
    std::string bytes;  // of mu.pcx; empty: no such file
    const char* why;
  } cases[] = {
      {"missing", "", "No such file or directory"},
      {"a PNG renamed", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(900, '\0'),
       "not a PCX file"},
      {"shorter than a header", std::string("\x0a\x05\x01\x08", 4) + std::string(40, '\0'),
       "damaged (shorter than a PCX header)"},
      {"a 1-bit picture", one_bit, "not an 8-bit PCX picture"},
      {"cut short", good.substr(0, 5000),
       "damaged (cut short, or a picture window that ends before it starts)"},
  };
  const std::string script =
      write_script("visit.txt",
                   "wait 300\nmove 50 250\nclick left\nwait 500\nmove 540 410\nclick left\n"
                   "wait 500\nmove 560 420\nclick left\nwait 500\n");
  for (const Case& c : cases) {
    const std::string dir = fresh_dir("kivmenu_bad_pictures");
    if (!c.bytes.empty()) std::ofstream(dir + "/mu.pcx", std::ios::binary) << c.bytes;
    const Result r = run("--headless --trace --script " + script + " --pictures " + dir);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.out;
    const std::string mu_failed = std::string("picture mu.pcx not shown: ") + c.why + "\n";
    const std::string missing = "No such file or directory";
    EXPECT_EQ(r.out, "picture mu.pcx\n" + mu_failed + "kivmenu: cannot show the picture " + dir +
                         "/mu.pcx: " + c.why + "\n" + "click menu zone 2\npicture _3.pcx\n" +
                         "picture _3.pcx not shown: " + missing + "\n" +
                         "kivmenu: cannot show the picture " + dir + "/_3.pcx: " + missing + "\n" +
                         "click 6153 zone 1\npicture mu.pcx\n" + mu_failed + "click menu zone 10\n")
        << c.what;
  }
}

}  // namespace
