// The menu run in-process on a headless machine playing input scripts: which pictures are
// shown and which zones act, as the screen log records them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/screens.h"
#include "kivlib/kivlib.h"
#include "platform/input_script.h"
#include "platform/machine.h"
#include "support/menu_program.h"

namespace {

struct MenuRun {
  int status = -100;  // app::main's result, or the exit status when the program ended itself
  std::string log;
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(chdir(KIVLIB_SOURCE_DIR "/pictures"), 0); }

  // Plays `script` through the whole program and returns what the screen log said.
  MenuRun play(const std::string& script, platform::MachineConfig config = {},
               const std::string& snapshots = "/tmp") {
    platform::ScriptParse parsed = platform::parse_input_script(script);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    platform::install_machine(std::make_unique<platform::Machine>(
        std::move(config), std::make_unique<platform::ScriptedBackend>(parsed.script, snapshots)));
    char* buffer = nullptr;
    size_t size = 0;
    FILE* log = open_memstream(&buffer, &size);
    MenuRun run;
    run.status = kivtest::run_menu_program(log);
    std::fclose(log);
    run.log.assign(buffer, size);
    std::free(buffer);
    return run;
  }
};

// A click at pixel (x, y), then time for the next picture to come up.
std::string click(int x, int y, const char* button = "left") {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nclick " + button +
         "\nwait 400\n";
}

const std::string kStart = "wait 300\n";
const std::string kExit = click(560, 420);

TEST_F(MenuTest, ZoneEdgesOpenTheModuleTheLowerNumberWins) {
  struct Case {
    int x, y;
    int zone;  // the menu zone that wins there, 1-9: module kModules[zone - 1]
  } cases[] = {
      {91, 250, 2},   // column shared by zones 2 and 3: 6153
      {553, 250, 8},  // zones 8 and 9 overlap: 6159
      {553, 170, 1},  // zones 1 and 9 overlap: 6152
      {600, 300, 9},  // zone 9 alone: QZV
      {14, 148, 1},   // top-left corner of zone 1
  };
  for (const Case& c : cases) {
    const app::ModuleScreen& module = app::kModules[c.zone - 1];
    const MenuRun run =
        play(kStart + click(c.x, c.y) + click(module.back.x, module.back.y) + kExit);
    EXPECT_EQ(run.log, "picture mu.pcx\nclick menu zone " + std::to_string(c.zone) + "\npicture " +
                           module.picture + "\nclick " + module.id +
                           " zone 1\npicture mu.pcx\nclick menu zone 10\n")
        << c.x << "," << c.y;
    EXPECT_EQ(run.status, 0);
  }
}

TEST_F(MenuTest, EveryButtonClicksAndOutsideClicksDoNothing) {
  for (const char* button : {"left", "right", "middle"}) {
    const MenuRun run = play(kStart + click(50, 250, button) + click(540, 410, button) + kExit);
    EXPECT_EQ(run.log,
              "picture mu.pcx\nclick menu zone 2\npicture _3.pcx\nclick 6153 zone 1\n"
              "picture mu.pcx\nclick menu zone 10\n")
        << button;
    EXPECT_EQ(run.status, 0);
  }
  const MenuRun outside = play(kStart + click(5, 5) + click(630, 470) + kExit);
  EXPECT_EQ(outside.log, "picture mu.pcx\nclick menu zone 10\n");
}

TEST_F(MenuTest, TextPageShowsTheModuleAgainAndKeepsItsZones) {
  const MenuRun run = play(kStart + click(150, 250) + click(150, 390) + click(500, 410) +
                           click(150, 390) + click(500, 410) + click(460, 390) + kExit);
  EXPECT_EQ(run.log,
            "picture mu.pcx\nclick menu zone 3\npicture _4.pcx\n"
            "click 6154 zone 2\npicture t_6154.pcx\nclick 6154-text zone 1\npicture _4.pcx\n"
            "click 6154 zone 2\npicture t_6154.pcx\nclick 6154-text zone 1\npicture _4.pcx\n"
            "click 6154 zone 1\npicture mu.pcx\nclick menu zone 10\n");
  EXPECT_EQ(run.status, 0);
}

// A button still held when a screen appears is ignored there until every button has been up:
// a long press on "back" returns to the screen before and stays there. (Each run ends through
// the exit zone: a run the script ends inside a screen leaves its zones to the process's end.)
TEST_F(MenuTest, AButtonHeldOverAChangeOfScreenActsOnlyAfterItIsReleased) {
  const std::string kMenuAgain =
      "picture mu.pcx\nclick menu zone 2\npicture _3.pcx\n"
      "click 6153 zone 1\npicture mu.pcx\n";
  // Held on 6153's back zone at (540, 400), which lies in the menu's exit zone too. Had the
  // menu acted on it, the program would end there and the second visit would not be logged.
  const std::string held = kStart + click(50, 250) + "move 540 400\ndown left\nwait 2000\n";
  const MenuRun stays =
      play(held + "up left\nwait 300\n" + click(50, 250) + click(540, 410) + kExit);
  EXPECT_EQ(stays.log, kMenuAgain +
                           "click menu zone 2\npicture _3.pcx\nclick 6153 zone 1\n"
                           "picture mu.pcx\nclick menu zone 10\n");
  EXPECT_EQ(stays.status, 0);
  // Released and pressed again without moving: the menu has seen the button up and acts.
  const MenuRun then_exit = play(held + "up left\nwait 300\nclick left\nwait 300\n");
  EXPECT_EQ(then_exit.log, kMenuAgain + "click menu zone 10\n");
  EXPECT_EQ(then_exit.status, 0);

  // Held on the back zone of the text page of 6154 at (480, 400), where 6154's back zone is too:
  // the module screen comes back and stays.
  const MenuRun page =
      play(kStart + click(150, 250) + click(150, 390) +
           "move 480 400\ndown left\nwait 1500\nup left\nwait 300\n" + click(460, 390) + kExit);
  EXPECT_EQ(page.log,
            "picture mu.pcx\nclick menu zone 3\npicture _4.pcx\nclick 6154 zone 2\n"
            "picture t_6154.pcx\nclick 6154-text zone 1\npicture _4.pcx\nclick 6154 zone 1\n"
            "picture mu.pcx\nclick menu zone 10\n");
  EXPECT_EQ(page.status, 0);
}

// A press and release in one moment, as a window delivers a quick click, acts like any click;
// one made while the next picture is still coming up is not acted on there.
TEST_F(MenuTest, QuickClicksActAndClicksDuringAPictureChangeDoNot) {
  const MenuRun quick = play(kStart + "move 50 250\nwait 100\ndown left\nup left\nwait 1200\n" +
                             "move 540 410\ndown left\nup left\nwait 1200\n" +
                             "move 560 420\ndown left\nup left\nwait 300\n");
  EXPECT_EQ(quick.log,
            "picture mu.pcx\nclick menu zone 2\npicture _3.pcx\nclick 6153 zone 1\n"
            "picture mu.pcx\nclick menu zone 10\n");
  EXPECT_EQ(quick.status, 0);

  // A quick click on 6153's back zone while its picture comes up: had it acted, the menu would
  // be back, and the click on the text zone that follows would open nothing.
  const MenuRun early = play(kStart + "move 50 250\nwait 100\nclick left\nwait 20\n" +
                             "move 540 410\ndown left\nup left\nwait 1500\n" + click(100, 400) +
                             click(450, 400) + click(540, 410) + kExit);
  EXPECT_EQ(early.log,
            "picture mu.pcx\nclick menu zone 2\npicture _3.pcx\nclick 6153 zone 2\n"
            "picture t_6153.pcx\nclick 6153-text zone 1\npicture _3.pcx\nclick 6153 zone 1\n"
            "picture mu.pcx\nclick menu zone 10\n");
  EXPECT_EQ(early.status, 0);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(MenuTest, AMissingPictureKeepsThePreviousOneWithTheNewZones) {
  const std::string dir = testing::TempDir() + "kivmenu_missing_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/snaps");
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename() != "_3.pcx") std::filesystem::copy(entry.path(), dir);
  }
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const MenuRun run = play(kStart + "move 50 250\nwait 100\nsnapshot before.png\n" +
                               click(50, 250) + "snapshot after.png\n" + click(540, 410) + kExit,
                           {}, dir + "/snaps");
  EXPECT_EQ(run.log,
            "picture mu.pcx\nclick menu zone 2\npicture _3.pcx\n"
            "picture _3.pcx not shown: No such file or directory\nclick 6153 zone 1\n"
            "picture mu.pcx\nclick menu zone 10\n");
  const std::string before = read_file(dir + "/snaps/before.png");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(read_file(dir + "/snaps/after.png"), before);
  std::filesystem::remove_all(dir);
}

TEST_F(MenuTest, StartUpFailures) {
  platform::MachineConfig no_mouse;
  no_mouse.mouse_driver = false;
  MenuRun run = play(kStart, no_mouse);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.log, "");

  platform::MachineConfig no_vesa;
  no_vesa.refused_modes = {0x101};
  testing::internal::CaptureStdout();
  run = play(kStart, no_vesa);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No se ha podido inicializar");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.log, "");
  // Only the two calls of the mode switch: the text mode is not set again on this path.
  EXPECT_EQ(platform::machine().counters().int10_calls, 2u);
}

}  // namespace
