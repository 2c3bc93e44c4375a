// SPDX-License-Identifier: Zlib
// Input scripts: the text format, its errors, and the back end that plays them.
#include "platform/input_script.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"

namespace {

using platform::InputEvent;
using platform::parse_input_script;
using platform::REGS;
using Kind = InputEvent::Kind;

// Script times are written in milliseconds while events and the machine clock count nanoseconds,
// so expected times are spelled as a number times this.
constexpr int64_t kMs = 1'000'000;
// The statuses the program gives its back ends, as the menu does.
constexpr platform::ScriptExits kExits{3, 4};
// The base handed to catch_stop_signals: with SIGTERM as 15 and SIGINT as 2, the expected statuses
// are 143 and 130.
constexpr int kSignalBase = 128;

// Makes events comparable and printable by the test macros. The key is left out, so two key events
// of the same time look alike here; the key tests compare the time and the key themselves.
auto as_tuple(const InputEvent& e) { return std::make_tuple(e.at_ns, e.kind, e.x, e.y, e.buttons); }

std::vector<std::tuple<int64_t, Kind, int, int, uint8_t>> tuples(
    const std::vector<InputEvent>& events) {
  std::vector<std::tuple<int64_t, Kind, int, int, uint8_t>> out;
  for (const InputEvent& e : events) out.push_back(as_tuple(e));
  return out;
}

// Takes mouse units, not the pixels of the `move` command: at 8 units a pixel, `move 10 20` is
// expected as 80, 160.
InputEvent move(int64_t at_ns, int x, int y) { return {at_ns, Kind::MoveTo, x, y}; }
// The mask is the whole state after the event, not the button that changed: 1 is left, 2 right and
// 4 middle, so right pressed while left is held gives 3.
InputEvent buttons(int64_t at_ns, uint8_t mask) { return {at_ns, Kind::Buttons, 0, 0, mask}; }

TEST(InputScriptParse, EveryCommandBecomesTimedEvents) {
  struct Case {
    const char* text;
    std::vector<InputEvent> events;
    int64_t end_ns;
  };
  // A click is a press, then a release 50 ms later, and it moves the script clock by as much. So
  // `wait 250`, `click middle`, `wait 7` press at 250 ms, release at 300 and end at 307. Buttons
  // already held stay in both masks of a click, and releasing a button that is not held still
  // gives an event.
  const std::vector<Case> cases = {
      {"move 10 20", {move(0, 80, 160)}, 0},
      {"move -3 4095", {move(0, -24, 32760)}, 0},
      {"move-units 5 -32768", {move(0, 5, -32768)}, 0},
      {"down left\ndown right\nup left\ndown middle\nup middle",
       {buttons(0, 1), buttons(0, 3), buttons(0, 2), buttons(0, 6), buttons(0, 2)},
       0},
      {"up right", {buttons(0, 0)}, 0},
      {"down right\nclick left", {buttons(0, 2), buttons(0, 3), buttons(50 * kMs, 2)}, 50 * kMs},
      {"wait 250\nmove 1 1\nwait 0\nclick middle\nwait 7",
       {move(250 * kMs, 8, 8), buttons(250 * kMs, 4), buttons(300 * kMs, 0)},
       307 * kMs},
      // Comments, blank lines, tabs, CRLF line ends and a missing last newline.
      {"# start\n\n   \t\n  move 1 2 # to the corner\r\n\twait\t5\r\n#end",
       {move(0, 8, 16)},
       5 * kMs},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    const platform::ScriptParse parse = parse_input_script(c.text);
    ASSERT_TRUE(parse.ok()) << c.text << ": " << parse.error;
    EXPECT_EQ(tuples(parse.script.events), tuples(c.events)) << c.text;
    EXPECT_EQ(parse.script.end_ns, c.end_ns) << c.text;
    // Snapshots are kept in a list apart from the events, so none may turn up for scripts that ask
    // for none.
    EXPECT_TRUE(parse.script.snapshots.empty()) << c.text;
  }
}

// A snapshot takes no script time of its own. The second is due at 90 ms: 40 of the wait and 50 of
// the click before it.
TEST(InputScriptParse, SnapshotsHappenAtTheScriptClock) {
  const platform::ScriptParse parse =
      parse_input_script("snapshot start.png\nwait 40\nclick left\nsnapshot menu_2-b.v1.png\n");
  ASSERT_TRUE(parse.ok()) << parse.error;
  ASSERT_EQ(parse.script.snapshots.size(), 2u);
  EXPECT_EQ(parse.script.snapshots[0].at_ns, 0);
  EXPECT_EQ(parse.script.snapshots[0].name, "start.png");
  EXPECT_EQ(parse.script.snapshots[1].at_ns, 90 * kMs);
  EXPECT_EQ(parse.script.snapshots[1].name, "menu_2-b.v1.png");
}

TEST(InputScriptParse, ErrorsNameTheFirstBadLine) {
  struct Case {
    // A std::string and not a C string, as the last case has a zero byte inside: its explicit
    // length of 9 keeps the text from ending there.
    std::string text;
    int line;
    const char* says;
  };
  // The limits of `move` are those of `move-units` divided by 8: 4095 pixels are 32760 units,
  // while 4096 would be 32768, one past the 16-bit range. A number too long for any integer type
  // is still reported as outside the range, not as malformed. The 24 hours bound the script clock
  // and not just one wait: after 86399990 ms only 10 are left, too few for the 50 of a click.
  const std::vector<Case> cases = {
      {"jump 1 2", 1, "unknown command 'jump'"},
      {"MOVE 1 2", 1, "unknown command"},
      {"\n\nmove 1", 3, "missing arguments: expected 'move X Y'"},
      {"move 1 2 3", 1, "too many arguments"},
      {"move x 2", 1, "'x' is not a whole number"},
      {"move 1 +2", 1, "'+2' is not a whole number"},
      {"move 4096 0", 1, "'4096' is outside -4096..4095"},
      {"move 0 -4097", 1, "outside"},
      {"move 99999999999999999999 0", 1, "'99999999999999999999' is outside"},
      {"move-units 0 32768", 1, "'32768' is outside -32768..32767"},
      {"down thumb", 1, "unknown button 'thumb'"},
      {"up", 1, "missing arguments: expected 'up BUTTON'"},
      {"# ok\nmove 1 2\nclick\n", 3, "expected 'click BUTTON'"},
      {"wait -1", 1, "outside 0..86400000"},
      {"wait 1.5", 1, "'1.5' is not a whole number"},
      {"wait 86400000\nwait 1", 2, "past 24 hours"},
      {"wait 86399990\nclick left", 2, "past 24 hours"},
      {"snapshot shot.bmp", 1, "must be NAME.png"},
      {"snapshot .png", 1, "must be NAME.png"},
      {"snapshot .hidden.png", 1, "must be NAME.png"},
      {"snapshot a..png", 1, "must be NAME.png"},
      {"snapshot ../up.png", 1, "'../up.png' has a character other than"},
      {"snapshot", 1, "expected 'snapshot NAME.png'"},
      {"jump\njump", 1, "unknown command"},
      {std::string("move 1 2\x01", 9), 1, "'2\\x01' is not a whole number"},
      {std::string("wait 5\n\0\n", 9), 2, "unknown command '\\x00'"},
  };
  for (const Case& c : cases) {
    const platform::ScriptParse parse = parse_input_script(c.text);
    EXPECT_FALSE(parse.ok()) << c.text;
    EXPECT_EQ(parse.error_line, c.line) << c.text;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the line number.
    EXPECT_EQ(parse.error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << parse.error;
    EXPECT_NE(parse.error.find(c.says), std::string::npos) << c.text << " gave: " << parse.error;
  }
}

// Keys go to the BIOS buffer at the script's clock; typed text a key each 20 ms after the last.
TEST(InputScriptParse, KeysAndTypedTextBecomeKeyEvents) {
  using Keys = std::vector<std::pair<int64_t, uint16_t>>;
  struct Case {
    const char* text;
    Keys keys;
    int64_t end_ns;
  };
  // A key is the word int 16h returns, scan code in the high byte and character in the low one:
  // `h` is 0x2368, and F1, which has no character, is 0x3B00. The clock stops at the last typed
  // key and not 20 ms after it, so two letters end at 20 ms and an empty text takes no time.
  const std::vector<Case> cases = {
      {"key Return", {{0, 0x1C0D}}, 0},
      {"wait 5\nkey Ctrl+C\nkey F1 # help", {{5 * kMs, 0x2E03}, {5 * kMs, 0x3B00}}, 5 * kMs},
      {"type \"hI\"", {{0, 0x2368}, {20 * kMs, 0x1749}}, 20 * kMs},
      // Quotes and backslashes escaped, a '#' inside the text, a comment after it.
      {"  type  \"#\\\\\\\"\"  # the three",
       {{0, 0x0423}, {20 * kMs, 0x2B5C}, {40 * kMs, 0x2822}},
       40 * kMs},
      {"type \"\"", {}, 0},
  };
  for (const Case& c : cases) {
    const platform::ScriptParse parse = parse_input_script(c.text);
    ASSERT_TRUE(parse.ok()) << c.text << ": " << parse.error;
    Keys keys;
    for (const InputEvent& e : parse.script.events) {
      // Checked here because the comparison below covers only times and key words.
      EXPECT_EQ(e.kind, Kind::Key) << c.text;
      keys.emplace_back(e.at_ns, e.key);
    }
    EXPECT_EQ(keys, c.keys) << c.text;
    EXPECT_EQ(parse.script.end_ns, c.end_ns) << c.text;
  }
  // Key names are matched exactly, so `a` is refused though `A` is a name. Typed text is taken
  // byte by byte: an accented letter in UTF-8 is reported by its first byte, 0xC3.
  const struct {
    const char* text;
    const char* says;
  } bad[] = {
      {"key", "missing arguments: expected 'key NAME'"},
      {"key Enter", "unknown key 'Enter'"},
      {"key a", "unknown key 'a'"},
      {"key A B", "too many arguments"},
      {"type hi", "missing text"},
      {"type", "missing text"},
      {"type \"hi", "no closing"},
      {"type \"hi\" there", "too many arguments"},
      {"type \"caf\xC3\xA9\"", "no key types '\\xC3'"},
      {"type \"a\tb\"", "no key types '\\x09'"},
  };
  for (const auto& c : bad) {
    const platform::ScriptParse parse = parse_input_script(c.text);
    EXPECT_FALSE(parse.ok()) << c.text;
    EXPECT_NE(parse.error.find(c.says), std::string::npos) << c.text << " gave: " << parse.error;
  }
}

// A press right after a release of the same button would reach the driver with it, and the
// program would see the button held throughout: it comes 10 ms later, and the clock moves with
// it. A press of another button, or one later already, is not moved.
TEST(InputScriptParse, APressRightAfterAReleaseOfItsButtonComesLater) {
  struct Case {
    const char* text;
    std::vector<InputEvent> events;
    int64_t end_ns;
  };
  // Traced for the second case: the release is at 0, so the click's press moves to 10 ms, its
  // release to 60, and the move after it also happens at 60. In the third, the press would come at
  // 54 ms, only 4 after the release at 50, and is put off to 60; with a wait of 20 it is at 70
  // already and stays.
  const std::vector<Case> cases = {
      {"click left\ndown left",
       {buttons(0, 1), buttons(50 * kMs, 0), buttons(60 * kMs, 1)},
       60 * kMs},
      {"down left\nup left\nclick left\nmove 1 1",
       {buttons(0, 1), buttons(0, 0), buttons(10 * kMs, 1), buttons(60 * kMs, 0),
        move(60 * kMs, 8, 8)},
       60 * kMs},
      {"click left\nwait 4\ndown left",
       {buttons(0, 1), buttons(50 * kMs, 0), buttons(60 * kMs, 1)},
       60 * kMs},
      {"click left\nwait 20\ndown left",
       {buttons(0, 1), buttons(50 * kMs, 0), buttons(70 * kMs, 1)},
       70 * kMs},
      {"click left\ndown right",
       {buttons(0, 1), buttons(50 * kMs, 0), buttons(50 * kMs, 2)},
       50 * kMs},
  };
  for (const Case& c : cases) {
    const platform::ScriptParse parse = parse_input_script(c.text);
    ASSERT_TRUE(parse.ok()) << c.text << ": " << parse.error;
    EXPECT_EQ(tuples(parse.script.events), tuples(c.events)) << c.text;
    EXPECT_EQ(parse.script.end_ns, c.end_ns) << c.text;
  }
}

// Any bytes give a script or an error naming a line that exists, in printable words.
TEST(InputScriptParse, GarbageBytesNeverBreakIt) {
  // Fragments of valid commands, mixed with random bytes below, so that some texts get past the
  // command name and reach the argument checks. The zero byte needs the counted constructor, as a
  // literal would be taken as empty.
  const std::string words[] = {
      "move ",     "move-units ", "wait ", "click ", "down ",  "up ",
      "snapshot ", "left",        "1",     "-40",    "99999",  " ",
      "\n",        "#",           "\r",    ".png",   "\xFF",   std::string(1, '\0'),
      "key ",      "type ",       "\"",    "\\",     "Return", "Ctrl+"};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  // A linear congruential generator on wrapping 32-bit arithmetic. Its lowest bits repeat after
  // very few steps, which is why the callers shift them away.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  int parsed = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // The shift leaves 16 bits, so the conversion to int cannot turn negative and the count is 0
    // to 39.
    const int pieces = static_cast<int>(next() >> 16) % 40;
    for (int i = 0; i < pieces; ++i) {
      // Bit 0 picks between a word and a raw byte; the bits above it choose which one.
      const uint32_t r = next() >> 8;
      text +=
          (r & 1) ? words[(r >> 1) % std::size(words)] : std::string(1, static_cast<char>(r >> 4));
    }
    const platform::ScriptParse parse = parse_input_script(text);
    if (parse.ok()) {
      ++parsed;
      // A script that parses must have its events in order of time, none before 0; equal times are
      // allowed.
      int64_t last = 0;
      for (const InputEvent& e : parse.script.events) {
        EXPECT_GE(e.at_ns, last);
        last = e.at_ns;
      }
      continue;
    }
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_GE(parse.error_line, 1);
    EXPECT_LE(parse.error_line, lines);
    // The test holds whether char is signed or not: a byte of 0x80 or more is either negative or
    // above 0x7E, and fails both ways.
    for (char c : parse.error) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << parse.error;
  }
  EXPECT_GT(parsed, 0);  // the generator does reach good scripts too
}

// A machine playing a script, exits caught, put back to a plain headless one afterwards.
class ScriptedBackendTest : public ::testing::Test {
 protected:
  // The int86 and port calls name no machine and act on the installed one, so a scripted machine
  // left in place would play on into the next test.
  void TearDown() override { platform::reset_headless_machine(); }

  // Plays with the platform's own PNG writer. Call it, or play_with, before using `m`.
  void play(const std::string& text) {
    play_with(text, {platform::write_png, platform::why_png_not_written});
  }

  // Installs a new machine for the script, and may be called again in one test. A script that does
  // not parse fails the test here and returns before `m` is set. With exits caught, the end of a
  // run reaches the test as a thrown ExitRequest instead of ending the process.
  void play_with(const std::string& text, platform::SnapshotWriter writer) {
    const platform::ScriptParse parse = parse_input_script(text);
    ASSERT_TRUE(parse.ok()) << parse.error;
    m = &platform::install_machine(std::make_unique<platform::Machine>(
        platform::MachineConfig{},
        std::make_unique<platform::ScriptedBackend>(parse.script, dir.string(), kExits, writer)));
    m->catch_exits();
  }

  // Calls the int 33h driver with the function number in ax; the answer comes back in the same
  // registers. Function 3 returns the buttons in bx and the position in cx and dx.
  static REGS mouse(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    REGS regs{};
    regs.x.ax = ax;
    regs.x.cx = cx;
    regs.x.dx = dx;
    platform::int86(0x33, &regs, &regs);
    return regs;
  }

  // Polls the mouse until its answer differs from `last`; the machine time of that answer.
  int64_t poll_until_change(REGS& last) {
    // Polling itself moves machine time on, which is what brings the next step nearer. The bound
    // turns a step that never comes into a failure instead of an endless loop.
    for (int i = 0; i < 100'000; ++i) {
      const REGS answer = mouse(3);
      if (answer.x.bx != last.x.bx || answer.x.cx != last.x.cx || answer.x.dx != last.x.dx) {
        last = answer;
        return m->now_ns();
      }
    }
    ADD_FAILURE() << "the mouse never changed";
    return -1;
  }

  // Not owned: the machine belongs to the platform once installed, and the next play replaces it.
  platform::Machine* m = nullptr;
  // Named after the running test, so that tests do not find each other's files. Only a test that
  // needs the directory creates it.
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                              ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

// Played, the keys are in the buffer for int 16h at their times.
TEST_F(ScriptedBackendTest, KeysReachTheProgramAtTheirTimes) {
  play("wait 100\ntype \"ok\"\nkey Return\nwait 1000\n");
  // `ok` is typed at 100 and 120 ms, and Return follows at the clock the text left, also 120.
  const std::vector<std::pair<uint16_t, int64_t>> expected = {
      {0x186F, 100 * kMs}, {0x256B, 120 * kMs}, {0x1C0D, 120 * kMs}};
  for (const auto& [key, at_ns] : expected) {
    REGS regs{};
    // Function 10h waits until a key is there, so each call returns at the arrival of its key, or
    // at once if it is already in the buffer.
    regs.h.ah = 0x10;
    platform::int86(0x16, &regs, &regs);
    EXPECT_EQ(regs.x.ax, key);
    EXPECT_GE(m->now_ns(), at_ns);
    EXPECT_LT(m->now_ns(), at_ns + kMs);
  }
}

// `click left` then at once `down left`: the program polling the mouse sees both presses.
TEST_F(ScriptedBackendTest, AClickThenAPressAreTwoPresses) {
  // The click presses at 100 ms and releases at 150; the parser puts the second press at 160,
  // which leaves 10 ms in which a poll can see the button up.
  play("wait 100\nclick left\ndown left\nwait 100\nup left\nwait 100\n");
  REGS last = mouse(3);
  std::vector<uint16_t> states;
  while (states.size() < 4) {
    if (poll_until_change(last) < 0) break;
    states.push_back(last.x.bx);
  }
  EXPECT_EQ(states, (std::vector<uint16_t>{1, 0, 1, 0}));
}

TEST_F(ScriptedBackendTest, DeliversMovesAndButtonsAtTheirTimes) {
  play("wait 100\nmove 10 20\nwait 100\nmove-units 7 9\nclick right\nwait 30\ndown left");
  // Sets the ranges to a 640 by 480 picture in units, 640 * 8 - 1 and 480 * 8 - 1, so that the
  // scripted positions are not clamped.
  mouse(7, 0, 5119);
  mouse(8, 0, 3839);
  REGS last = mouse(3);
  struct Change {
    int64_t at_ns;
    uint16_t buttons, x, y;
  };
  // The move to 7, 9 and the right press share the time 200 ms, so one poll sees both as a single
  // change. The click's release at 250 moves the clock, and 30 ms later comes the left press at
  // 280.
  const Change changes[] = {
      {100 * kMs, 0, 80, 160}, {200 * kMs, 2, 7, 9}, {250 * kMs, 0, 7, 9}, {280 * kMs, 1, 7, 9}};
  for (const Change& c : changes) {
    const int64_t at = poll_until_change(last);
    // Seen by the first poll at or after the step: a poll costs well under a millisecond.
    EXPECT_GE(at, c.at_ns);
    EXPECT_LT(at, c.at_ns + kMs);
    EXPECT_EQ(last.x.bx, c.buttons) << "at " << c.at_ns;
    EXPECT_EQ(last.x.cx, c.x) << "at " << c.at_ns;
    EXPECT_EQ(last.x.dx, c.y) << "at " << c.at_ns;
  }
}

// Decodes an 8-bit RGB PNG; empty when it is not one.
std::vector<uint8_t> read_png(const std::string& path, uint32_t& width, uint32_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it: 3 bytes a pixel here.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, top row first, which is the layout the pixel
  // lookup counts on. Width and height are set only once this has worked.
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  width = image.width;
  height = image.height;
  return rgb;
}

TEST_F(ScriptedBackendTest, WritesSnapshotsWhenMachineTimeReachesThem) {
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "shot.png").string();
  // A file left by an earlier run would fail the check that nothing is written before 20 ms.
  std::filesystem::remove(path);
  play("wait 20\nsnapshot shot.png\nwait 1000\nmove 1 1");

  REGS regs{};
  regs.x.ax = 0x13;
  platform::int86(0x10, &regs, &regs);
  platform::outportb(0x3C8, 1);
  // The DAC takes red, green and blue in turn, 6 bits each, for the colour index selected just
  // before.
  for (int level : {63, 32, 0}) platform::outportb(0x3C9, static_cast<uint8_t>(level));
  platform::display_window()[319] = 1;  // top right corner
  m->advance_to(19 * kMs);
  platform::inportb(0x3DA);
  EXPECT_FALSE(std::filesystem::exists(path)) << "written before its time";
  // The port read at 20 ms has to come before the next write to the display, or the picture could
  // hold that write too.
  m->advance_to(20 * kMs);
  platform::inportb(0x3DA);
  platform::display_window()[0] = 1;  // after the snapshot: not in it

  uint32_t width = 0;
  uint32_t height = 0;
  const std::vector<uint8_t> rgb = read_png(path, width, height);
  ASSERT_FALSE(rgb.empty()) << path << " is not a PNG";
  EXPECT_EQ(width, 320u);
  EXPECT_EQ(height, 200u);
  const auto pixel = [&](uint32_t x, uint32_t y) {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return std::make_tuple(rgb[at], rgb[at + 1], rgb[at + 2]);
  };
  // The 6-bit levels are widened to 8 bits: 63 becomes 255 and 32 becomes 130, that is 32 * 4 + 32
  // / 16.
  EXPECT_EQ(pixel(319, 0), std::make_tuple(255, 130, 0));
  EXPECT_EQ(pixel(0, 0), std::make_tuple(0, 0, 0));
  // The opposite corner stays black, which tells a picture stored upside down from a right one.
  EXPECT_EQ(pixel(319, 199), std::make_tuple(0, 0, 0));
}

// A build with no PNG writer gives the player its own: the player writes through it and tells
// its reason when it fails.
struct RefusingWriter {
  // Static because the player is given plain functions, with no object to carry state; a test must
  // clear it before use.
  static inline std::vector<std::string> paths;
  static bool write(const std::string& path, const platform::Frame&) {
    paths.push_back(path);
    return false;
  }
  static const char* why_not(const platform::Frame&) { return "this writer takes none"; }
};

TEST_F(ScriptedBackendTest, WritesSnapshotsThroughTheWriterItIsGiven) {
  RefusingWriter::paths.clear();
  play_with("wait 20\nsnapshot shot.png\nwait 1000\nmove 1 1",
            {RefusingWriter::write, RefusingWriter::why_not});
  ::testing::internal::CaptureStderr();
  int status = -1;
  // The failed write ends the run by an exception out of a machine call. It is caught here so that
  // the capture of stderr is always closed below.
  try {
    m->advance_to(20 * kMs);
    platform::inportb(0x3DA);
  } catch (const platform::ExitRequest& exit) {
    status = exit.status;
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The second of the kExits statuses, told apart from the 3 of a script that ran out.
  EXPECT_EQ(status, 4);
  // One attempt only, with the script's name joined to the player's directory.
  EXPECT_EQ(RefusingWriter::paths, std::vector<std::string>{(dir / "shot.png").string()});
  EXPECT_NE(said.find("shot.png not written: this writer takes none"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

TEST_F(ScriptedBackendTest, EndsWithStatusThreeWhenTheProgramOutwaitsTheScript) {
  play("wait 30\nmove 1 1");
  mouse(3);
  // Work that is not waiting on the mouse does not count towards the grace time.
  m->advance_to(10'000 * kMs);
  ::testing::internal::CaptureStderr();
  // Stays -1 if the run never ends, which the lower bound below then reports.
  int64_t ended_at = -1;
  try {
    for (int i = 0; i < 100'000; ++i) mouse(3);
  } catch (const platform::ExitRequest& exit) {
    EXPECT_EQ(exit.status, 3);
    ended_at = m->now_ns();
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("script ended before the program did"), std::string::npos) << said;
  // If the jump to 10 seconds counted as waiting, the run would end before this bound.
  EXPECT_GE(ended_at, 10'000 * kMs + platform::ScriptedBackend::kGraceNs);
  EXPECT_LT(ended_at, 10'000 * kMs + platform::ScriptedBackend::kGraceNs + 20 * kMs);
}

// A program waiting for a key, or only in BIOS waits, after the last step is ended the same way.
TEST_F(ScriptedBackendTest, EndsWithStatusThreeWhenTheProgramWaitsForAKeyOrTimeAfterTheScript) {
  // The first int 16h call gets the scripted key; the second has none to wait for, so the run must
  // end from inside that call. The int 15h wait is CX:DX microseconds: 0x186A0 is 100,000, or 100
  // ms.
  const struct {
    const char* what;
    uint16_t intno, ax, cx, dx;
  } waits[] = {{"int 16h 00h", 0x16, 0x0000, 0, 0},
               {"int 15h 86h, 100 ms", 0x15, 0x8600, 1, 0x86A0}};
  for (const auto& w : waits) {
    play("wait 30\nkey A\n");
    ::testing::internal::CaptureStderr();
    int64_t ended_at = -1;
    try {
      for (int i = 0; i < 1000; ++i) {
        REGS regs{};
        regs.x.ax = w.ax;
        regs.x.cx = w.cx;
        regs.x.dx = w.dx;
        platform::int86(w.intno, &regs, &regs);
      }
    } catch (const platform::ExitRequest& exit) {
      EXPECT_EQ(exit.status, 3) << w.what;
      ended_at = m->now_ns();
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("script ended before the program did"), std::string::npos) << w.what;
    EXPECT_GE(ended_at, 30 * kMs + platform::ScriptedBackend::kGraceNs) << w.what;
    // The slack is wider than for mouse polls because one BIOS wait may step 100 ms past the end
    // of the grace time.
    EXPECT_LT(ended_at, 30 * kMs + platform::ScriptedBackend::kGraceNs + 200 * kMs) << w.what;
  }
}

TEST_F(ScriptedBackendTest, KeepsRunningWhileStepsRemain) {
  play("wait 20000\nmove 1 1");
  REGS last = mouse(3);
  // To get to 20 seconds within the helper's 100,000 polls, a poll must move the clock by 200
  // microseconds on average.
  const int64_t moved_at = poll_until_change(last);
  EXPECT_GE(moved_at, 20'000 * kMs);
  EXPECT_LT(moved_at, 20'001 * kMs);
  EXPECT_EQ(last.x.cx, 8);
}

}  // namespace

// A run asked to stop ends at the back end's next tick with 128 + the signal, as shells expect:
// SIGINT too when it was ignored at start, as a shell starts a background job.
TEST(StopSignals, EndTheRunWith128PlusTheSignal) {
  struct Case {
    int signal;
    bool ignored_at_start;
    int status;
  } cases[] = {{SIGTERM, false, 143}, {SIGINT, false, 130}, {SIGINT, true, 130}};
  for (const Case& c : cases) {
    // The block runs in a child process, so neither the signal nor its changed handling touches
    // the test run. The order matters: the signal is ignored before catch_stop_signals, as at a
    // background start, and raised after it. The port read then gives the back end its tick;
    // reaching exit(0) would mean that the signal was missed, and fails the case. The ten-minute
    // script cannot run out first.
    EXPECT_EXIT(
        {
          const platform::ScriptParse parse = parse_input_script("wait 600000\n");
          platform::install_machine(std::make_unique<platform::Machine>(
              platform::MachineConfig{},
              std::make_unique<platform::ScriptedBackend>(parse.script, ".", kExits)));
          if (c.ignored_at_start) std::signal(c.signal, SIG_IGN);
          platform::catch_stop_signals(kSignalBase);
          std::raise(c.signal);
          platform::inportb(0x3DA);
          std::exit(0);
        },
        testing::ExitedWithCode(c.status), "")
        << "signal " << c.signal << (c.ignored_at_start ? ", ignored at start" : "");
  }
}
