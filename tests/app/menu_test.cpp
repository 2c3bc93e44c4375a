// SPDX-License-Identifier: Zlib
// The menu run in-process on a headless machine playing input scripts: which pictures are
// shown and which zones act, as the screen log records them.
#include "app/menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/cursor.h"
#include "app/globals.h"
#include "app/screen_log.h"
#include "app/startup.h"
#include "kivlib/kivlib.h"
#include "platform/input_script.h"
#include "platform/machine.h"
#include "support/files.h"
#include "support/menu_program.h"

namespace {

// The statuses kivmenu gives its script runs: the script ended first, a snapshot failed.
constexpr platform::ScriptExits kExits{3, 4};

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
    return run(script, std::move(config), snapshots, kivtest::run_menu_program);
  }

  // Plays `script` through one screen of the bundled menu, run on its own after start-up as if
  // `caller` had opened it.
  MenuRun play_screen(const std::string& script, const std::string& id, const std::string& caller) {
    return run(script, {}, "/tmp", [&](FILE* log) {
      app::UseMenu(kivtest::bundled_menu());
      platform::machine().catch_exits();
      kivlib::detail::reset_library();
      EXPECT_EQ(app::IniciaSistema(), -1);
      // A cursor image, which the menu would have taken from its picture.
      kivlib::Box(0, 0, 14, 18, 9);
      kivlib::GetSprite(app::kCursorSprite, 0, 0, 14, 18, 0);
      app::SetScreenLog(log);
      app::RunScreen(app::FindScreen(app::CurrentMenu(), id),
                     app::FindScreen(app::CurrentMenu(), caller));
      app::SetScreenLog(nullptr);
      kivlib::ClearSpriteBank();
      std::free(app::BackMouse);
      app::BackMouse = nullptr;
      kivlib::detail::reset_library();
      return 0;
    });
  }

 private:
  MenuRun run(const std::string& script, platform::MachineConfig config,
              const std::string& snapshots, const std::function<int(FILE*)>& program) {
    platform::ScriptParse parsed = platform::parse_input_script(script);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    platform::install_machine(std::make_unique<platform::Machine>(
        std::move(config),
        std::make_unique<platform::ScriptedBackend>(parsed.script, snapshots, kExits)));
    char* buffer = nullptr;
    size_t size = 0;
    FILE* log = open_memstream(&buffer, &size);
    MenuRun run;
    run.status = program(log);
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

// The bundled menu's screens, as the menu runs them.
const app::MenuFile& menu() { return kivtest::bundled_menu(); }
const app::MenuScreen& screen(std::string_view id) {
  return menu().screens[app::FindScreen(menu(), id)];
}
// The screen that zone `n` of `s` opens.
const app::MenuScreen& opened_by(const app::MenuScreen& s, int n) {
  return menu().screens[s.zones[n - 1].opens];
}
const std::string kExit = click(560, 420);

TEST_F(MenuTest, ZoneEdgesOpenTheModuleTheLowerNumberWins) {
  struct Case {
    int x, y;
    int zone;  // the menu zone that wins there, 1-9: the module it opens
  } cases[] = {
      {91, 250, 2},   // column shared by zones 2 and 3: 6153
      {553, 250, 8},  // zones 8 and 9 overlap: 6159
      {553, 170, 1},  // zones 1 and 9 overlap: 6152
      {600, 300, 9},  // zone 9 alone: QZV
      {14, 148, 1},   // top-left corner of zone 1
  };
  for (const Case& c : cases) {
    const app::MenuScreen& module = opened_by(screen("menu"), c.zone);
    const app::ZoneRect& back = module.zones[0].rect;
    const MenuRun run = play(kStart + click(c.x, c.y) + click(back.x, back.y) + kExit);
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

// Every screen of the graph: each module opened from its menu zone, its text page from its
// text zone, and each left by its back zone, which shows the screen that opened it again.
TEST_F(MenuTest, EveryScreenOpensFromItsZoneAndGoesBackToItsCaller) {
  const auto centre = [](const app::ZoneRect& r) {
    return click(r.x + r.width / 2, r.y + r.height / 2);
  };
  std::string script = kStart;
  std::string expected = "picture mu.pcx\n";
  const app::MenuScreen& first = screen("menu");
  for (int k = 1; k < static_cast<int>(first.zones.size()); ++k) {
    const app::MenuScreen& m = opened_by(first, k);
    script += centre(first.zones[k - 1].rect);
    expected += "click menu zone " + std::to_string(k) + "\npicture " + m.picture + "\n";
    if (m.zones.size() == 2) {
      const app::MenuScreen& page = opened_by(m, 2);
      script += centre(m.zones[1].rect) + centre(page.zones[0].rect);
      expected += "click " + m.id + " zone 2\npicture " + page.picture + "\nclick " + page.id +
                  " zone 1\npicture " + m.picture + "\n";
    }
    script += centre(m.zones[0].rect);
    expected += "click " + m.id + " zone 1\npicture mu.pcx\n";
  }
  const MenuRun run = play(script + kExit);
  EXPECT_EQ(run.log, expected + "click menu zone 10\n");
  EXPECT_EQ(run.status, 0);
}

// Each screen runs on its own, and leaving it by its back zone shows the screen that opens it
// again.
TEST_F(MenuTest, EachScreenProcedureRunsItsScreen) {
  struct Case {
    const char* caller;
    const char* picture;
    const char* name;  // in the log
    int back_x, back_y;
    const char* caller_picture;
  } cases[] = {
      {"menu", "_ltext.pcx", "6152", 442, 342, "mu.pcx"},
      {"menu", "_3.pcx", "6153", 505, 390, "mu.pcx"},
      {"menu", "_4.pcx", "6154", 432, 367, "mu.pcx"},
      {"menu", "_5.pcx", "6155", 408, 391, "mu.pcx"},
      {"menu", "_6.pcx", "6156", 431, 376, "mu.pcx"},
      {"menu", "t_6157.pcx", "6157", 414, 360, "mu.pcx"},
      {"menu", "_8.pcx", "6158", 407, 349, "mu.pcx"},
      {"menu", "_9.pcx", "6159", 391, 381, "mu.pcx"},
      {"menu", "t_qzv.pcx", "QZV", 456, 368, "mu.pcx"},
      {"6153", "t_6153.pcx", "6153-text", 434, 386, "_3.pcx"},
      {"6154", "t_6154.pcx", "6154-text", 472, 387, "_4.pcx"},
      {"6155", "t_6155.pcx", "6155-text", 458, 359, "_5.pcx"},
      {"6156", "t_6156.pcx", "6156-text", 442, 374, "_6.pcx"},
      {"6158", "t_6158.pcx", "6158-text", 425, 359, "_8.pcx"},
      {"6159", "t_6159.pcx", "6159-text", 423, 362, "_9.pcx"},
  };
  for (const Case& c : cases) {
    const MenuRun run = play_screen(kStart + click(c.back_x, c.back_y), c.name, c.caller);
    EXPECT_EQ(run.log, std::string("picture ") + c.picture + "\nclick " + c.name +
                           " zone 1\npicture " + c.caller_picture + "\n")
        << c.name;
  }
}

// The zones a window outlines: those the screen shown has set. A screen shown again (the module
// after its text page, the menu after a module) sets none, yet has all of its own again.
TEST_F(MenuTest, TheZoneListenerHearsTheZonesOfTheScreenShown) {
  const std::string menu =
      "1@14,148 2@14,200 3@91,200 4@168,200 5@245,200 6@322,200 7@399,200 8@476,200 9@552,147 "
      "10@531,396 ";
  const std::string module = "1@432,367 2@110,361 ";  // 6154
  const std::string page = "1@472,387 ";              // its text page
  // Whole lists only, each once however often it is heard in a row: a screen setting its zones
  // is heard at each zone, and one shown before in this process has them from the start.
  std::vector<std::string> heard;
  app::SetZoneListener([&](const std::vector<app::ShownZone>& zones) {
    std::string text;
    for (const app::ShownZone& z : zones) {
      text += std::to_string(z.number) + "@" + std::to_string(z.rect.x) + "," +
              std::to_string(z.rect.y) + " ";
    }
    const bool whole = text == menu || text == module || text == page;
    if (whole && (heard.empty() || heard.back() != text)) heard.push_back(text);
  });
  const MenuRun run =
      play(kStart + click(150, 250) + click(150, 390) + click(500, 410) + click(460, 390) + kExit);
  app::SetZoneListener(nullptr);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{menu, module, page, module, menu}));
}

// A page names each screen as it is shown, before its zones are heard: the same walk as above.
TEST_F(MenuTest, TheScreenListenerHearsEachScreenShownBeforeItsZones) {
  std::vector<std::string> heard;
  app::SetScreenListener([&](const app::MenuScreen& s) { heard.push_back(s.id + ":" + s.title); });
  app::SetZoneListener([&](const std::vector<app::ShownZone>&) {
    if (!heard.empty() && heard.back() != "zones") heard.push_back("zones");
  });
  const MenuRun run =
      play(kStart + click(150, 250) + click(150, 390) + click(500, 410) + click(460, 390) + kExit);
  app::SetScreenListener(nullptr);
  app::SetZoneListener(nullptr);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"menu:Menú principal", "zones", "6154:Módulo 6154",
                                             "zones", "6154-text:Texto del módulo 6154", "zones",
                                             "6154:Módulo 6154", "zones", "menu:Menú principal",
                                             "zones"}));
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
  const std::string before = kivtest::contents(dir + "/snaps/before.png");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(kivtest::contents(dir + "/snaps/after.png"), before);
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
  EXPECT_EQ(platform::machine().counters().calls(0x10), 2u);
}

}  // namespace
