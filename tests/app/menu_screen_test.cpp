// SPDX-License-Identifier: Zlib
// What the user sees of the menu, run in-process on a headless machine playing an input script:
// each screen's whole frame, colour by colour, against its picture file decoded here with the
// cursor drawn over it, and every palette write of every change of picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kivlib/kivlib.h"
#include "platform/input_script.h"
#include "platform/machine.h"
#include "platform/vga_dac.h"
#include "support/menu_program.h"
#include "support/screen_pixels.h"

namespace {

using Levels = std::array<uint8_t, 768>;  // red, green, blue of 256 entries, 6-bit
using Frames = std::map<std::string, platform::Frame>;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Where the menu picture keeps the cursor image, and the area the menu clears around it.
constexpr int kImageX = 19, kImageY = 10, kImageX1 = 33, kImageY1 = 28;
constexpr int kClearX1 = 35, kClearY1 = 29;

// A picture file as the display should show it: its indices, and its palette as the DAC takes
// it, the file's last 768 bytes in 6-bit levels.
struct Picture {
  std::vector<uint8_t> pixels;  // kWidth x kHeight, row by row
  Levels levels{};
};

Picture read_picture(const std::string& name) {
  Picture p;
  kivlib::Screen s;
  EXPECT_EQ(kivlib::NewScreen(s, kWidth, kHeight), 1);
  EXPECT_EQ(kivlib::LoadPcx(name.c_str(), s, 0, 0), -1) << name;
  kivtest::rows_into(s, p.pixels);
  kivlib::ClearScreen(s);
  std::ifstream in(name, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  EXPECT_GE(file.size(), p.levels.size()) << name;
  if (file.size() < p.levels.size()) return p;
  const auto palette = file.end() - static_cast<std::ptrdiff_t>(p.levels.size());
  for (size_t i = 0; i < p.levels.size(); ++i) p.levels[i] = palette[i] >> 2;
  return p;
}

// `shown` with the cursor at (mx, my) over it: the opaque pixels of the menu picture's cursor
// image, cut at the screen's edges. On the menu itself the image's area is cleared to 0 first.
std::vector<uint8_t> with_cursor(const Picture& shown, const Picture& menu, bool is_menu, int mx,
                                 int my) {
  std::vector<uint8_t> pixels = shown.pixels;
  if (is_menu) {
    for (int y = kImageY; y <= kClearY1; ++y)
      for (int x = kImageX; x <= kClearX1; ++x) pixels[y * kWidth + x] = 0;
  }
  for (int y = kImageY; y <= kImageY1; ++y) {
    for (int x = kImageX; x <= kImageX1; ++x) {
      const uint8_t c = menu.pixels[y * kWidth + x];
      const int sx = mx + x - kImageX;
      const int sy = my + y - kImageY;
      if (c != 0 && sx < kWidth && sy < kHeight) pixels[sy * kWidth + sx] = c;
    }
  }
  return pixels;
}

// "" when every pixel of `frame` shows, through its DAC, the colour that `expected` shows through
// `levels`; else how many differ and the first few.
std::string colour_differences(const platform::Frame& frame, const std::vector<uint8_t>& expected,
                               const Levels& levels) {
  if (frame.width != kWidth || frame.height != kHeight) {
    return "a frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height);
  }
  std::ostringstream first;
  int differing = 0;
  for (size_t k = 0; k < expected.size(); ++k) {
    const uint8_t* got = &frame.dac[3 * size_t{frame.pixels[k]}];
    const uint8_t* want = &levels[3 * size_t{expected[k]}];
    if (std::equal(got, got + 3, want)) continue;
    if (++differing <= 3) {
      first << " (" << k % kWidth << ", " << k / kWidth << "): index " << +frame.pixels[k]
            << " for " << +expected[k] << ";";
    }
  }
  if (differing == 0) return "";
  return std::to_string(differing) + " pixels differ:" + first.str();
}

// Plays a script as the headless back end does, but keeps the frame of each snapshot in memory
// instead of writing it as a file.
class FrameKeeper : public platform::Backend {
 public:
  FrameKeeper(const platform::InputScript& script, Frames& frames)
      : shots_(script.snapshots),
        inner_(without_snapshots(script), "", platform::ScriptExits{3, 4}),
        frames_(frames) {}

  void tick(platform::Machine& m) override {
    inner_.tick(m);
    keep_due(m);
  }
  void idle(platform::Machine& m) override {
    inner_.idle(m);
    keep_due(m);
  }

 private:
  static platform::InputScript without_snapshots(platform::InputScript script) {
    script.snapshots.clear();
    return script;
  }
  void keep_due(platform::Machine& m) {
    for (; next_ < shots_.size() && shots_[next_].at_ns <= m.now_ns(); ++next_) {
      frames_[shots_[next_].name] = m.frame();
    }
  }

  std::vector<platform::ScriptSnapshot> shots_;
  size_t next_ = 0;
  platform::ScriptedBackend inner_;
  Frames& frames_;
};

// What one run of the program left: the frames of its snapshots, and the whole palette after
// every 256 entries written to the DAC, in order.
struct Seen {
  int status = -100;
  Frames frames;
  std::vector<Levels> palettes;
};

// The DAC's writes replayed on a DAC of their own, its levels taken after each 768 data bytes.
std::vector<Levels> palette_writes(const std::vector<platform::TraceEvent>& trace) {
  std::vector<Levels> palettes;
  platform::VgaDac dac;
  size_t data_bytes = 0;
  for (const platform::TraceEvent& e : trace) {
    if (e.kind != platform::TraceEvent::Kind::PortOut || e.a < 0x3C7 || e.a > 0x3C9) continue;
    dac.write(e.a, static_cast<uint8_t>(e.b));
    if (e.a == 0x3C9 && ++data_bytes % 768 == 0) palettes.push_back(dac.levels());
  }
  return palettes;
}

class MenuScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(chdir(KIVLIB_SOURCE_DIR "/pictures"), 0); }

  Seen play(const std::string& script) {
    const platform::ScriptParse parsed = platform::parse_input_script(script);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    Seen seen;
    platform::Machine& m = platform::install_machine(std::make_unique<platform::Machine>(
        platform::MachineConfig{}, std::make_unique<FrameKeeper>(parsed.script, seen.frames)));
    m.set_tracing(true);
    seen.status = kivtest::run_menu_program(nullptr);
    seen.palettes = palette_writes(m.trace());
    platform::reset_headless_machine();  // the run's back end keeps a reference into `seen`
    return seen;
  }
};

// One screen of a tour: the click that brings it up, and where the cursor then stands while
// the screen is looked at.
struct Look {
  int click_x, click_y;  // -1 for the menu as the program starts
  const char* picture;
  int mx, my;
};

// Through a module screen with a text page and back to the menu. The cursor stands on each
// screen's picture, and once partly off its bottom right corner.
const Look kTour[] = {
    {-1, -1, "mu.pcx", 300, 100},       {50, 250, "_3.pcx", 630, 470},  // menu zone 2
    {100, 400, "t_6153.pcx", 200, 100},                                 // its text zone
    {450, 400, "_3.pcx", 450, 400},                                     // the text page's back zone
    {540, 410, "mu.pcx", 540, 410},                                     // the module's back zone
};
constexpr size_t kLooks = std::size(kTour);

std::string snapshot_name(size_t look) { return "look" + std::to_string(look) + ".png"; }

// The tour as a script: each click, time for the picture to come up, the cursor moved and a
// snapshot; then the exit zone.
std::string tour_script() {
  std::ostringstream s;
  s << "wait 300\n";
  for (size_t i = 0; i < kLooks; ++i) {
    const Look& look = kTour[i];
    if (look.click_x >= 0) {
      s << "move " << look.click_x << " " << look.click_y << "\nclick left\nwait 400\n";
    }
    s << "move " << look.mx << " " << look.my << "\nwait 100\nsnapshot " << snapshot_name(i)
      << "\n";
  }
  s << "move 560 420\nclick left\nwait 300\n";
  return s.str();
}

TEST_F(MenuScreenTest, EachScreenShowsItsPictureWithTheCursorOverIt) {
  const Seen seen = play(tour_script());
  EXPECT_EQ(seen.status, 0);
  const Picture menu = read_picture("mu.pcx");
  ASSERT_NE(with_cursor(menu, menu, false, 300, 100), menu.pixels)
      << "the menu picture holds no cursor image to look for";
  for (size_t i = 0; i < kLooks; ++i) {
    const Look& look = kTour[i];
    SCOPED_TRACE(look.picture);
    const auto frame = seen.frames.find(snapshot_name(i));
    ASSERT_NE(frame, seen.frames.end());
    const Picture shown = read_picture(look.picture);
    EXPECT_EQ(frame->second.dac, shown.levels) << "the DAC holds the picture's palette";
    const bool is_menu = std::string(look.picture) == "mu.pcx";
    EXPECT_EQ(colour_differences(frame->second, with_cursor(shown, menu, is_menu, look.mx, look.my),
                                 shown.levels),
              "");
  }
}

// Every change of picture: the whole palette black, then 64 steps in which colour 0 alone rises
// one level a step towards the picture's, then the picture's whole palette at once.
TEST_F(MenuScreenTest, EveryPictureFadesInThroughColourZero) {
  const Seen seen = play(tour_script());
  EXPECT_EQ(seen.status, 0);
  constexpr size_t kWrites = 1 + 64 + 1;  // of each change
  std::vector<Levels> expected;
  for (const Look& look : kTour) {
    const Levels target = read_picture(look.picture).levels;
    expected.push_back(Levels{});
    for (uint8_t step = 1; step <= 64; ++step) {
      Levels rising{};
      for (int c = 0; c < 3; ++c) rising[c] = std::min(step, target[c]);
      expected.push_back(rising);
    }
    expected.push_back(target);
  }
  ASSERT_EQ(seen.palettes.size(), expected.size()) << "palettes written";
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(seen.palettes[i], expected[i])
        << kTour[i / kWrites].picture << " (change " << i / kWrites << "), write " << i % kWrites;
  }
}

}  // namespace
