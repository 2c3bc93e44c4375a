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

struct Result {
  int status = -1;
  std::string out;  // stdout and stderr together
};

// Runs kivmenu; its stderr goes into `out` too unless `stdout_only`.
Result run(const std::string& args, const std::string& env = "", bool stdout_only = false) {
  const std::string command =
      env + " " KIVMENU_BINARY " " + args + (stdout_only ? " 2>/dev/null" : " 2>&1");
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

std::string write_script(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
  std::ofstream(path) << text;
  return path;
}

TEST(Kivmenu, HelpAndBadOptions) {
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--script", "--snapshots", "--scale", "--fullscreen",
                             "--pictures", "--trace"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  struct Case {
    const char* args;
    const char* says;
  } bad[] = {
      {"--bogus", "unknown option"},
      {"--scale 0", "--scale takes"},
      {"--scale x", "--scale takes"},
      {"--script /nonexistent", "--script goes with --headless"},
      {"--headless --script /nonexistent/s.txt", "cannot read the script"},
      {"--headless --pictures /nonexistent", "cannot open the pictures folder"},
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

TEST(Kivmenu, ScriptedRunToTheExitZoneWritesSnapshots) {
  const std::string dir = testing::TempDir() + "kivmenu_snaps_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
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

TEST(Kivmenu, ScriptThatEndsFirstStopsTheMenu) {
  const std::string script = write_script("short.txt", "wait 100\nmove 10 10\n");
  const Result r = run("--headless --script " + script);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("script ended"), std::string::npos) << r.out;
}

TEST(Kivmenu, NoDisplayPrintsTheStartUpMessage) {
  // No display for the window: the VESA mode cannot be set, as on a PC without one.
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11";
  const Result out = run("--scale 1", env, true);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "No se ha podido inicializar");
  const Result err = run("--scale 1", env);
  EXPECT_NE(err.out.find("no display"), std::string::npos) << err.out;
}

}  // namespace
