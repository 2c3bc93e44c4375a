// SPDX-License-Identifier: Zlib
// kivmenu as a kiosk runs it, headless: double clicks that must not go two screens, --kiosk's
// exit zone and the idle return showing the first screen exactly as at start, and the options'
// bad values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/files.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;  // stdout and stderr together
};

// A run that has not ended after 20 s is stopped and fails with status 124.
Result run(const std::string& args) {
  const kivtest::CommandResult r =
      kivtest::run_command("timeout 20 " KIVMENU_BINARY " " + args + " 2>&1");
  return {r.status, r.out};
}

std::string fresh_dir(const std::string& name) {
  const std::string dir = testing::TempDir() + std::to_string(getpid()) + "_" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string write_script(const std::string& dir, const std::string& text) {
  const std::string path = dir + "/script.txt";
  std::ofstream(path) << text;
  return path;
}

// The pointer off every zone, then a snapshot: the picture shown and the cursor over it.
std::string snapshot(const std::string& name) {
  return "move 300 250\nwait 100\nsnapshot " + name + "\n";
}

constexpr char kStart[] = "wait 300\n";
constexpr char kOpen6153[] = "move 53 252\nclick left\nwait 500\n";
// The module's back zone, which lies over the menu's exit zone.
constexpr char kBackFrom6153[] = "move 542 416\nclick left\n";

// A second click soon after the one that changed the screen, at the same place, is the second
// half of a double click: the menu stays. Later, or elsewhere, it is a click of its own.
TEST(Kiosk, TheSecondClickOfADoubleClickDoesNothingOnTheNewScreen) {
  const std::string dir = fresh_dir("double_click");
  const struct {
    const char* name;
    std::string then;  // after the click on the module's back zone
    int status;
    std::string trace_end;
  } cases[] = {
      {"150 ms later", "wait 150\nclick left\nwait 1000\n", 3, "picture mu.pcx\n"},
      {"then 1.2 s later", "wait 150\nclick left\nwait 1150\nclick left\nwait 500\n", 0,
       "picture mu.pcx\nclick menu zone 10\n"},
      {"a few pixels off", "wait 150\nmove 545 419\nclick left\nwait 1000\n", 3,
       "picture mu.pcx\n"},
      {"far off", "wait 150\nmove 560 440\nclick left\nwait 500\n", 0,
       "picture mu.pcx\nclick menu zone 10\n"},
      {"after the double-click time", "wait 400\nclick left\nwait 500\n", 0,
       "picture mu.pcx\nclick menu zone 10\n"},
  };
  for (const auto& c : cases) {
    const std::string script =
        write_script(dir, std::string(kStart) + kOpen6153 + kBackFrom6153 + c.then);
    const Result r = run("--headless --trace --script " + script);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
    const std::string expected =
        "picture mu.pcx\nclick menu zone 2\npicture _3.pcx\n"
        "click 6153 zone 1\n" +
        c.trace_end;
    EXPECT_EQ(r.out.substr(0, expected.size()), expected) << c.name;
  }
}

// At a kiosk the exit zone and the idle return show the first screen again, byte for byte as
// it was at start; without --kiosk the idle return does the same and the exit zone ends.
TEST(Kiosk, ExitZoneAndIdleReturnShowTheFirstScreenAsAtStart) {
  const std::string dir = fresh_dir("kiosk_return");
  const std::string script =
      write_script(dir, std::string(kStart) + snapshot("start.png") +
                            "move 560 420\nclick left\nwait 1000\n" + snapshot("exit.png") +
                            kOpen6153 + "move 300 250\nwait 45000\n" + snapshot("idle.png"));
  const Result r =
      run("--headless --kiosk --idle-return 30 --trace --script " + script + " --snapshots " + dir);
  EXPECT_EQ(r.status, 3) << r.out;  // the script ends first: nothing else ends a kiosk
  EXPECT_EQ(r.out,
            "picture mu.pcx\nclick menu zone 10\npicture mu.pcx\nclick menu zone 2\n"
            "picture _3.pcx\nidle return\npicture mu.pcx\n"
            "input script ended before the program did\n");
  const std::string start = kivtest::contents(dir + "/start.png");
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(kivtest::contents(dir + "/exit.png"), start);
  EXPECT_EQ(kivtest::contents(dir + "/idle.png"), start);

  const std::string plain = write_script(
      dir, std::string(kStart) + kOpen6153 + "move 300 250\nwait 45000\n" + kBackFrom6153);
  const Result idle = run("--headless --idle-return 30 --trace --script " + plain);
  EXPECT_EQ(idle.status, 0) << idle.out;
  EXPECT_EQ(idle.out,
            "picture mu.pcx\nclick menu zone 2\npicture _3.pcx\nidle return\npicture mu.pcx\n"
            "click menu zone 10\n");
}

// Input keeps the menu where it is: the idle time counts from the last move or button.
TEST(Kiosk, InputStartsTheIdleTimeAgain) {
  const std::string dir = fresh_dir("kiosk_input");
  const std::string script =
      write_script(dir, std::string(kStart) + kOpen6153 + "wait 20000\nmove 310 250\nwait 20000\n" +
                            "move 320 250\nwait 20000\n" + kBackFrom6153 + "wait 500\n");
  const Result r = run("--headless --kiosk --idle-return 30 --trace --script " + script);
  EXPECT_EQ(r.out,
            "picture mu.pcx\nclick menu zone 2\npicture _3.pcx\nclick 6153 zone 1\n"
            "picture mu.pcx\ninput script ended before the program did\n");
}

TEST(Kiosk, HelpAndBadIdleTimes) {
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"--kiosk", "--idle-return SECONDS", "Ctrl+Shift+Escape"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  for (const char* value : {"0", "-3", "86401", "ten", "5s", ""}) {
    const Result r =
        run(std::string("--headless --script /dev/null --idle-return '") + value + "'");
    EXPECT_EQ(r.status, 2) << value;
    EXPECT_NE(r.out.find("--idle-return takes a number of seconds from 1 to 86400"),
              std::string::npos)
        << value << ": " << r.out;
  }
}

}  // namespace
