// SPDX-License-Identifier: Zlib
// kivmenu on menus of one's own: the example menu run end to end from its file, the folders a
// menu file and its pictures are looked up in, and bad menu files refused before anything runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_command.h"

namespace {

using kivtest::contents;

namespace fs = std::filesystem;

const std::string kMuseum = KIVLIB_SOURCE_DIR "/examples/museum/menu.toml";
const std::string kPictures = KIVLIB_SOURCE_DIR "/pictures";

struct Result {
  int status = -1;
  std::string out;  // stdout
  std::string err;  // stderr
};

std::string temp_path(const std::string& name) {
  return testing::TempDir() + "menu_files_" + std::to_string(getpid()) + "_" + name;
}

std::string write_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Runs the build's kivmenu, stopped after 20 s (status 124) so that a hang fails.
Result run(const std::string& args) {
  const std::string err = temp_path("stderr");
  const kivtest::CommandResult r =
      kivtest::run_command("timeout 20 " KIVMENU_BINARY " " + args + " 2>" + err);
  Result result{r.status, r.out, contents(err)};
  fs::remove(err);
  return result;
}

struct Point {
  int x, y;
};

// A script that clicks each point in turn, giving each next picture time to come up.
std::string clicks(const std::vector<Point>& points) {
  std::string script = "wait 300\n";
  for (const Point& p : points) {
    script +=
        "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nclick left\nwait 500\n";
  }
  return script;
}

// Plays `points` headless with the screen log on; the log is stderr.
Result play(const std::string& options, const std::vector<Point>& points) {
  const std::string script = write_file(temp_path("script.txt"), clicks(points));
  Result r = run(options + " --headless --script " + script + " --trace");
  fs::remove(script);
  return r;
}

// The museum's zones, at a point inside each.
constexpr Point kPaintings{170, 200}, kMaps{460, 200}, kVisit{170, 340}, kLeaveHall{545, 435};
constexpr Point kPortrait{120, 240}, kHands{320, 365}, kBack{90, 435}, kLeavePortrait{545, 435};
constexpr Point kCoast{180, 240};

// Through every level of the example menu and back, then out from three screens deep: the exit
// ends the menu at once, and no screen below it is shown again.
TEST(ExampleMenu, RunsEndToEndFromItsFile) {
  const Result r = play("--menu " + kMuseum,
                        {kPaintings, kPortrait, kHands, kBack, kBack, kBack, kVisit, kBack, kMaps,
                         kCoast, kBack, kBack, kPaintings, kPortrait, kLeavePortrait});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "picture hall.pcx\n"
            "click hall zone 1\npicture paint.pcx\n"
            "click paintings zone 1\npicture portrait.pcx\n"
            "click portrait zone 1\npicture hands.pcx\n"
            "click portrait-hands zone 1\npicture portrait.pcx\n"
            "click portrait zone 2\npicture paint.pcx\n"
            "click paintings zone 4\npicture hall.pcx\n"
            "click hall zone 3\npicture visit.pcx\n"
            "click visit zone 1\npicture hall.pcx\n"
            "click hall zone 2\npicture maps.pcx\n"
            "click maps zone 1\npicture coast.pcx\n"
            "click coast zone 1\npicture maps.pcx\n"
            "click maps zone 3\npicture hall.pcx\n"
            "click hall zone 1\npicture paint.pcx\n"
            "click paintings zone 1\npicture portrait.pcx\n"
            "click portrait zone 3\n");
  // Left from the first screen, as the bundled menu is.
  const Result hall = play("--menu " + kMuseum, {kLeaveHall});
  EXPECT_EQ(hall.status, 0) << hall.err;
  EXPECT_EQ(hall.err, "picture hall.pcx\nclick hall zone 4\n");
}

// The menu file comes from --menu, else from the --pictures folder, else the bundled one; the
// pictures from --pictures, else from beside the menu file.
TEST(ExampleMenu, TheMenuFileAndItsPicturesAreFoundWhereTheHelpSays) {
  const std::string copy = temp_path("copy");
  fs::remove_all(copy);
  fs::copy(fs::path(kMuseum).parent_path(), copy);
  // The menu file and its map, without the pictures.
  const std::string moved_dir = temp_path("moved");
  fs::remove_all(moved_dir);
  fs::create_directories(moved_dir);
  const std::string moved = moved_dir + "/menu.toml";
  fs::copy_file(kMuseum, moved);
  fs::copy_file(copy + "/hall.map", moved_dir + "/hall.map");
  const struct {
    const char* name;
    std::string options;
    const char* first;  // the log's first line
  } cases[] = {
      {"menu file", "--menu " + kMuseum, "picture hall.pcx\n"},
      {"pictures folder with its menu.toml", "--pictures " + copy, "picture hall.pcx\n"},
      {"pictures folder without one", "--pictures " + kPictures, "picture mu.pcx\n"},
      {"menu file with pictures elsewhere", "--menu " + moved + " --pictures " + copy,
       "picture hall.pcx\n"},
  };
  for (const auto& c : cases) {
    const Result r = play(c.options, {kLeaveHall});
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.first) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find("cannot show"), std::string::npos) << c.name << ": " << r.err;
  }
  // The moved file alone has none of its pictures beside it: it says so, and nothing starts.
  const Result alone = play("--menu " + moved, {kLeaveHall});
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find(moved + ":12: screen \"hall\": its picture \"" + moved_dir +
                           "/hall.pcx\" cannot be shown: No such file or directory\n"),
            std::string::npos)
      << alone.err;
  fs::remove_all(copy);
  fs::remove_all(moved_dir);
}

// "a.a.a...": a key of `parts` dotted parts.
std::string dotted_key(int parts) {
  std::string key = "a";
  for (int i = 1; i < parts; ++i) key += ".a";
  return key;
}

// A bad menu file is told with its file and line, and nothing starts: the script is not played
// and no picture is shown.
TEST(ExampleMenu, ABadMenuFileIsRefusedBeforeAnythingRuns) {
  const std::string dir = temp_path("bad");
  fs::remove_all(dir);
  const struct {
    const char* name;
    std::string text;
    const char* map;
    std::string error;  // the first line on stderr, after "kivmenu: FILE"
  } cases[] = {
      {"unknown action",
       "[[screen]]\nid = \"a\"\npicture = \"a.pcx\"\n"
       "zones = [{ rect = [0, 0, 10, 10], action = \"leave\", label = \"Out\" }]\n",
       nullptr, ":4: zone 1's action \"leave\" is none of \"back\", \"exit\" and \"open:ID\""},
      {"no such screen",
       "[[screen]]\nid = \"a\"\npicture = \"a.pcx\"\nzones = [\n"
       "  { rect = [0, 0, 10, 10], action = \"exit\", label = \"Out\" },\n"
       "  { rect = [0, 20, 10, 10], action = \"open:b\", label = \"B\" },\n]\n",
       nullptr, ":6: zone 2 opens \"b\", but no screen has that id"},
      {"off the screen",
       "[[screen]]\nid = \"a\"\npicture = \"a.pcx\"\n"
       "zones = [{ rect = [600, 470, 50, 10], action = \"exit\", label = \"Out\" }]\n",
       nullptr,
       ":4: zone 1 covers columns 600..649 and rows 470..479, outside the screen (columns "
       "0..639, rows 0..479)"},
      {"no way out",
       "[[screen]]\nid = \"a\"\npicture = \"a.pcx\"\nzones = [\n"
       "  { rect = [0, 0, 10, 10], action = \"exit\", label = \"Out\" },\n"
       "  { rect = [0, 20, 10, 10], action = \"open:b\", label = \"B\" },\n]\n"
       "[[screen]]\nid = \"b\"\npicture = \"b.pcx\"\n"
       "zones = [{ rect = [0, 0, 10, 10], action = \"open:a\", label = \"A\" }]\n",
       nullptr, ":8: screen has no zone that leads back or out (\"back\" or \"exit\")"},
      {"duplicate id",
       "[[screen]]\nid = \"a\"\npicture = \"a.pcx\"\n"
       "zones = [{ rect = [0, 0, 10, 10], action = \"exit\", label = \"Out\" }]\n"
       "[[screen]]\nid = \"a\"\npicture = \"b.pcx\"\n"
       "zones = [{ rect = [0, 0, 10, 10], action = \"back\", label = \"Back\" }]\n",
       nullptr, ":6: id \"a\" is already the id of the screen at line 1"},
      // A key of 175,000 dotted parts, 350 KB: toml++ would overflow its stack on it.
      {"nested too deep", dotted_key(175000) + "=1\n", nullptr,
       ":1: keys, tables and arrays nest more than 64 levels deep"},
      {"circle in the map", "[[screen]]\nid = \"a\"\npicture = \"a.pcx\"\nzones = \"a.map\"\n",
       "# Out\nrect exit 0,0 9,9\n# Round\ncircle open:a 50,50 50,60\n", ""},
  };
  for (const auto& c : cases) {
    const std::string menu = write_file(dir + "/menu.toml", c.text);
    std::string file = menu;
    if (c.map != nullptr) file = write_file(dir + "/a.map", c.map);
    const Result r = run("--menu " + menu + " --headless --script /dev/null --trace");
    EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    if (c.map == nullptr) {
      EXPECT_EQ(first, "kivmenu: " + file + c.error) << c.name;
    } else {
      EXPECT_EQ(first.rfind("kivmenu: " + file + ":4: ", 0), 0u) << c.name << ": " << first;
    }
    EXPECT_NE(r.err.find("kivmenu: " + menu + ": nothing was started\n"), std::string::npos)
        << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find("picture "), std::string::npos) << c.name << ": " << r.err;
    fs::remove_all(dir);
  }
}

}  // namespace
