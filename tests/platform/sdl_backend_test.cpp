// SPDX-License-Identifier: Zlib
// The window back end on a real display (skipped without one): what the window shows, the
// pointer and buttons as the mouse driver sees them, closing the window, the zone outlines,
// what it tells on stderr; and the video drivers it takes.
#include "platform/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/keyboard_service.h"
#include "platform/machine.h"
#include "platform/vga_dac.h"
#include "support/interrupts.h"

namespace {

using platform::REGS;

constexpr int kScale = 2;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The statuses the program gives the window, as the menu does: closed, display lost.
constexpr platform::SdlExits kExits{0, 1};
// Bounded waits for the display server's answer; each poll waits at most 10 ms.
constexpr int kMaxPolls = 300;

REGS call(int intno, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  return kivtest::interrupt(intno, ax, bx, cx, dx);
}

REGS poll_mouse() { return call(0x33, 3); }

void set_colour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  platform::outportb(0x3C8, index);
  platform::outportb(0x3C9, red);
  platform::outportb(0x3C9, green);
  platform::outportb(0x3C9, blue);
}

uint32_t argb(uint8_t red, uint8_t green, uint8_t blue) {
  return 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}

// What `body` writes to stderr.
std::string stderr_of(const std::function<void()>& body) {
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  const int saved = dup(2);
  dup2(fileno(capture), 2);
  body();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

class SdlBackendTest : public ::testing::Test {
 protected:
  virtual platform::SdlOptions options() const {
    platform::SdlOptions options;
    options.scale = kScale;
    return options;
  }

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    std::string error;
    std::unique_ptr<platform::SdlBackend> backend =
        platform::SdlBackend::open(options(), kExits, error);
    if (backend == nullptr) GTEST_SKIP() << "no window: " << error;
    sdl = backend.get();
    m = &platform::install_machine(
        std::make_unique<platform::Machine>(platform::MachineConfig{}, std::move(backend)));
    m->catch_exits();
  }
  void TearDown() override { platform::reset_headless_machine(); }

  void enter_vesa640() { ASSERT_EQ(call(0x10, 0x4F02, 0x101).x.ax, 0x004F); }

  // Lets machine time reach the next display frame, which the back end then shows.
  void next_frame() {
    m->advance_to(platform::DisplayTiming::next_frame_ns(m->now_ns()));
    platform::inportb(0x3DA);
  }

  // What the window shows, one ARGB value per window pixel.
  std::vector<uint32_t> window_pixels(int& width, int& height) {
    SDL_GetRendererOutputSize(sdl->renderer(), &width, &height);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    EXPECT_EQ(SDL_RenderReadPixels(sdl->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                   pixels.data(), width * 4),
              0)
        << SDL_GetError();
    return pixels;
  }

  // The window pixels of picture pixel (x, y) all show `expected`.
  void expect_shown(int x, int y, uint32_t expected) {
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = window_pixels(width, height);
    for (int dy = 0; dy < kScale; ++dy) {
      for (int dx = 0; dx < kScale; ++dx) {
        const size_t at = static_cast<size_t>(y * kScale + dy) * width + x * kScale + dx;
        EXPECT_EQ(pixels.at(at), expected) << "picture pixel " << x << "," << y;
      }
    }
  }

  platform::Machine* m = nullptr;
  platform::SdlBackend* sdl = nullptr;
};

TEST_F(SdlBackendTest, ShowsThePictureThroughTheDacAtTheChosenScale) {
  enter_vesa640();
  set_colour(1, 63, 0, 0);
  set_colour(2, 10, 20, 30);
  set_colour(3, 0, 63, 1);
  uint8_t* window = platform::display_window();
  window[0] = 1;                // (0, 0)
  window[639] = 2;              // (639, 0)
  window[100 * 640 + 321] = 3;  // (321, 100), still in the first bank
  next_frame();

  int width = 0;
  int height = 0;
  window_pixels(width, height);
  EXPECT_EQ(width, kWidth * kScale);
  EXPECT_EQ(height, kHeight * kScale);
  EXPECT_EQ(sdl->scale(), kScale);
  // 6-bit levels widened so that 63 is 255 and the low bits repeat the high ones.
  expect_shown(0, 0, argb(255, 0, 0));
  expect_shown(639, 0, argb(40, 81, 121));
  expect_shown(321, 100, argb(0, 255, 4));
  expect_shown(320, 100, argb(0, 0, 0));
  expect_shown(639, 479, argb(0, 0, 0));
}

TEST_F(SdlBackendTest, DrawsAgainOnlyWhenThePictureOrTheDacChanged) {
  enter_vesa640();
  set_colour(1, 63, 63, 63);
  platform::display_window()[5] = 1;
  // The first frames also answer the window's map and expose, which the X server may send
  // late on a busy machine: give it time before painting over the window.
  for (int i = 0; i < 20; ++i) {
    next_frame();
    SDL_Delay(10);
  }
  expect_shown(5, 0, argb(255, 255, 255));

  // Paint over what the back end drew: an unchanged machine must leave the paint alone.
  SDL_SetRenderDrawColor(sdl->renderer(), 1, 2, 3, 255);
  SDL_RenderClear(sdl->renderer());
  next_frame();
  expect_shown(5, 0, argb(1, 2, 3));

  set_colour(1, 0, 0, 63);
  next_frame();
  expect_shown(5, 0, argb(0, 0, 255));
  expect_shown(6, 0, argb(0, 0, 0));

  platform::display_window()[6] = 1;
  next_frame();
  expect_shown(6, 0, argb(0, 0, 255));

  // Drawn through the window moved to the second 64 KiB: offset 10000h is pixel (256, 102).
  call(0x10, 0x4F05, 0, 0, 1);
  next_frame();
  platform::display_window()[0] = 1;
  next_frame();
  expect_shown(256, 102, argb(0, 0, 255));
  expect_shown(6, 0, argb(0, 0, 255));
}

TEST_F(SdlBackendTest, WindowFollowsTheModeSize) {
  struct Case {
    uint16_t ax, bx;
    int width, height;
  };
  const std::array<Case, 3> cases{
      {{0x0013, 0, 320, 200}, {0x4F02, 0x101, 640, 480}, {0x0003, 0, 640, 480}}};
  for (const Case& c : cases) {
    call(0x10, c.ax, c.bx);
    next_frame();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdl->window(), &width, &height);
    EXPECT_EQ(width, c.width * kScale) << "mode " << std::hex << c.ax;
    EXPECT_EQ(height, c.height * kScale) << "mode " << std::hex << c.ax;
  }
}

TEST_F(SdlBackendTest, HostPointerGivesPicturePixelTimesEight) {
  enter_vesa640();
  call(0x33, 7, 0, 0, 5119);
  call(0x33, 8, 0, 0, 3839);
  next_frame();
  struct Pixel {
    int x, y;
  };
  const std::array<Pixel, 5> pixels{{{320, 240}, {0, 0}, {639, 479}, {1, 478}, {123, 45}}};
  for (const Pixel& p : pixels) {
    // The middle of the picture pixel's square of window pixels.
    SDL_WarpMouseInWindow(sdl->window(), p.x * kScale + kScale / 2, p.y * kScale + kScale / 2);
    REGS answer = poll_mouse();
    for (int i = 0; i < kMaxPolls && (answer.x.cx != p.x * 8 || answer.x.dx != p.y * 8); ++i) {
      answer = poll_mouse();
    }
    EXPECT_EQ(answer.x.cx, p.x * 8) << "pixel " << p.x << "," << p.y;
    EXPECT_EQ(answer.x.dx, p.y * 8) << "pixel " << p.x << "," << p.y;
  }
}

TEST_F(SdlBackendTest, HostButtonsReachTheDriver) {
  enter_vesa640();
  next_frame();
  struct Case {
    uint8_t sdl_button;
    uint16_t mask;
  };
  const std::array<Case, 3> cases{
      {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 4}}};
  for (const Case& c : cases) {
    for (const bool down : {true, false}) {
      SDL_Event event{};
      event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      event.button.windowID = SDL_GetWindowID(sdl->window());
      event.button.button = c.sdl_button;
      event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      ASSERT_EQ(SDL_PushEvent(&event), 1);
      const uint16_t expected = down ? c.mask : 0;
      // A release shows once the press has been reported for the driver's shortest press.
      const int64_t until =
          platform::machine().now_ns() + platform::MouseDriver::kShortestPressNs + 20'000'000;
      REGS answer = poll_mouse();
      while (answer.x.bx != expected && platform::machine().now_ns() < until) {
        answer = poll_mouse();
      }
      EXPECT_EQ(answer.x.bx, expected) << "button " << int{c.sdl_button} << " down " << down;
    }
  }
}

// A program that reads the keyboard gets the window's keys: those that type by their text (the
// key event itself gives nothing), the others by the key.
TEST_F(SdlBackendTest, KeysAndTextReachAProgramThatReadsTheKeyboard) {
  EXPECT_NE(call(0x16, 0x0100).x.flags & platform::kZeroFlag, 0);
  const auto key_down = [&](SDL_Keycode sym) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(sdl->window());
    event.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  };
  key_down(SDLK_RETURN);
  key_down(SDLK_h);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = SDL_GetWindowID(sdl->window());
  std::strcpy(text.text.text, "h!");
  ASSERT_EQ(SDL_PushEvent(&text), 1);
  key_down(SDLK_LEFT);
  for (const uint16_t key : {0x1C0D, 0x2368, 0x0221, 0x4BE0}) {
    EXPECT_EQ(call(0x16, 0x1000).x.ax, key);
  }
  EXPECT_NE(call(0x16, 0x1100).x.flags & platform::kZeroFlag, 0);
}

TEST_F(SdlBackendTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
  SDL_Event event{};
  event.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  try {
    for (int i = 0; i < kMaxPolls; ++i) poll_mouse();
    FAIL() << "the program went on after the window closed";
  } catch (const platform::ExitRequest& exit) {
    EXPECT_EQ(exit.status, 0);
  }
}

// Whether closing ends the program is the host policy's to say: one that keeps it (a kiosk's)
// takes the close request and the program goes on.
TEST_F(SdlBackendTest, AClosedWindowEndsNothingUnderAPolicyThatKeepsTheProgram) {
  class KeepOpen : public platform::HostPolicy {
    bool close_ends() const override { return false; }
  };
  sdl->set_policy(std::make_unique<KeepOpen>());
  SDL_Event event{};
  event.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  // Frames, not polls of a still mouse: those would wait for input that never comes.
  try {
    for (int i = 0; i < 3; ++i) next_frame();
  } catch (const platform::ExitRequest& exit) {
    FAIL() << "the program ended with " << exit.status;
  }
  EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 0)
      << "the close request was never taken";
}

// Touches, as SDL gives them: finger events, and mouse events made from them (which the back end
// leaves alone, as it takes the fingers themselves). A tap clicks where it landed; a swipe and a
// touch joined by a second finger move the pointer but do not click.
TEST_F(SdlBackendTest, ATapClicksWhereItLandsASwipeOrASecondFingerDoesNot) {
  enter_vesa640();
  call(0x33, 7, 0, 0, 5119);
  call(0x33, 8, 0, 0, 3839);
  next_frame();
  const auto finger = [&](uint32_t type, int64_t id, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = id;
    // The middle of the picture pixel's square of window pixels, as a fraction of the window.
    event.tfinger.x = (static_cast<float>(x * kScale) + kScale / 2.0f) / (640.0f * kScale);
    event.tfinger.y = (static_cast<float>(y * kScale) + kScale / 2.0f) / (480.0f * kScale);
    event.tfinger.windowID = SDL_GetWindowID(sdl->window());
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  };
  const auto made_from_touch = [&](uint32_t type) {
    SDL_Event event{};
    event.type = type;
    event.button.which = SDL_TOUCH_MOUSEID;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 10;
    event.button.y = 10;
    event.button.windowID = SDL_GetWindowID(sdl->window());
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  };
  // The left button's presses since the last look, and where the pointer is now.
  const auto presses = [&] {
    next_frame();
    next_frame();
    return call(0x33, 5, 0).x.bx;
  };
  const auto pointer = [] {
    const REGS answer = poll_mouse();
    return std::pair(answer.x.cx / 8, answer.x.dx / 8);
  };

  finger(SDL_FINGERDOWN, 1, 100, 50);
  made_from_touch(SDL_MOUSEBUTTONDOWN);
  finger(SDL_FINGERUP, 1, 100, 50);
  made_from_touch(SDL_MOUSEBUTTONUP);
  EXPECT_EQ(presses(), 1) << "a tap";
  EXPECT_EQ(pointer(), std::pair(100, 50));

  finger(SDL_FINGERDOWN, 2, 200, 100);
  finger(SDL_FINGERMOTION, 2, 230, 100);
  finger(SDL_FINGERUP, 2, 230, 100);
  EXPECT_EQ(presses(), 0) << "a swipe";
  EXPECT_EQ(pointer(), std::pair(230, 100));

  finger(SDL_FINGERDOWN, 3, 300, 200);
  finger(SDL_FINGERDOWN, 4, 400, 200);
  finger(SDL_FINGERMOTION, 4, 420, 200);
  finger(SDL_FINGERUP, 4, 420, 200);
  finger(SDL_FINGERUP, 3, 300, 200);
  EXPECT_EQ(presses(), 0) << "two fingers";
  EXPECT_EQ(pointer(), std::pair(300, 200));
}

class SdlScreenshotTest : public SdlBackendTest {
 protected:
  platform::SdlOptions options() const override {
    platform::SdlOptions options = SdlBackendTest::options();
    options.screenshot_dir = dir_;
    return options;
  }
  void SetUp() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SdlBackendTest::SetUp();
  }
  void TearDown() override {
    SdlBackendTest::TearDown();
    std::filesystem::remove_all(dir_);
  }

  // What the back end says when F12 is pressed.
  std::string press_f12() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_F12;
    EXPECT_EQ(SDL_PushEvent(&event), 1);
    return stderr_of([&] { next_frame(); });
  }

  const std::string dir_ = testing::TempDir() + "sdl_shots_" + std::to_string(getpid());
};

// F12 saves the next free name; one that cannot be saved is told with its reason, and the
// program goes on.
TEST_F(SdlScreenshotTest, F12SavesThePictureOrTellsWhyNot) {
  enter_vesa640();
  EXPECT_EQ(press_f12(), "kivlib: saved " + dir_ + "/kivlib-000.png\n");
  EXPECT_EQ(press_f12(), "kivlib: saved " + dir_ + "/kivlib-001.png\n");
  std::filesystem::remove_all(dir_);
  EXPECT_EQ(press_f12(), "kivlib: cannot save the screenshot " + dir_ +
                             "/kivlib-000.png: No such file or directory\n");
  call(0x10, 0x0003);
  std::filesystem::create_directories(dir_);
  EXPECT_EQ(press_f12(), "kivlib: cannot save the screenshot " + dir_ +
                             "/kivlib-000.png: the display is in text mode\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/kivlib-000.png"));
}

class SdlZoneOutlineTest : public SdlBackendTest {
 protected:
  platform::SdlOptions options() const override {
    platform::SdlOptions options = SdlBackendTest::options();
    options.show_zones = true;
    return options;
  }
};

// A zone's number must not cover the button's own label: every pixel inside the outline shows
// the picture, and the number stands on a tab above the zone's top-left corner, moved down
// onto the picture for a zone at its top edge.
TEST_F(SdlZoneOutlineTest, NumbersStandOutsideTheZones) {
  enter_vesa640();
  set_colour(1, 63, 63, 63);
  std::fill_n(platform::display_window(), platform::VesaCard::kWindowBytes, 1);
  sdl->set_zones({{100, 40, 75, 53, 1}, {300, 0, 40, 40, 7}});  // in the window's first 64 KiB
  next_frame();

  const uint32_t white = argb(255, 255, 255);
  const uint32_t yellow = argb(255, 255, 0);
  int width = 0;
  int height = 0;
  const std::vector<uint32_t> pixels = window_pixels(width, height);
  const auto at = [&](int x, int y) {
    return pixels.at(static_cast<size_t>(y * kScale) * width + x * kScale);
  };
  for (int y = 42; y < 40 + 53 - 2; ++y) {
    for (int x = 102; x < 100 + 75 - 2; ++x) {
      ASSERT_EQ(at(x, y), white) << "inside zone 1 at " << x << "," << y;
    }
  }
  // The digits' top rows, two picture pixels below the top of their plates: 14 pixels above
  // zone 1, and at the top of the picture for zone 7.
  EXPECT_EQ(at(104, 28), yellow);  // the "1": its top row is its middle column
  for (int x = 302; x < 308; ++x) EXPECT_EQ(at(x, 2), yellow) << x;  // the "7": all three
  EXPECT_EQ(at(104, 26), argb(0, 0, 0));                             // its plate is black
}

// What a frame drawn in part shows must be what drawing it whole shows, at any scale and with
// or without the outlines over it: no row left stale, none drawn a pixel off.
struct PartCase {
  int scale;
  bool zones;
};

class SdlPartialDrawTest : public SdlBackendTest, public ::testing::WithParamInterface<PartCase> {
 protected:
  platform::SdlOptions options() const override {
    platform::SdlOptions options = SdlBackendTest::options();
    options.scale = GetParam().scale;
    options.show_zones = GetParam().zones;
    return options;
  }

  // Display memory through the DAC, each picture pixel a square of window pixels.
  std::vector<uint32_t> converted() const {
    const int scale = GetParam().scale;
    const std::array<uint8_t, 768>& levels = m->dac().levels();
    const std::vector<uint8_t>& memory = m->card().memory();
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * scale * kHeight * scale);
    for (size_t at = 0; at < pixels.size(); ++at) {
      const size_t x = at % (kWidth * scale) / scale;
      const size_t y = at / (kWidth * scale) / scale;
      const uint8_t* rgb = &levels[memory[y * kWidth + x] * 3];
      pixels[at] = argb(platform::widen_level(rgb[0]), platform::widen_level(rgb[1]),
                        platform::widen_level(rgb[2]));
    }
    return pixels;
  }

  // What the window shows after the back end draws it whole, as it does when exposed.
  std::vector<uint32_t> drawn_whole() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(sdl->window());
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    EXPECT_EQ(SDL_PushEvent(&event), 1);
    next_frame();
    int width = 0;
    int height = 0;
    return window_pixels(width, height);
  }

  // The window shows the frame exactly: as drawn whole, and without outlines, as converted.
  void expect_frame_shown(const char* after) {
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> shown = window_pixels(width, height);
    ASSERT_EQ(width, kWidth * GetParam().scale);
    const std::vector<uint32_t> expected = GetParam().zones ? drawn_whole() : converted();
    const auto differs = std::mismatch(shown.begin(), shown.end(), expected.begin());
    ASSERT_EQ(shown.size(), expected.size());
    if (differs.first == shown.end()) return;
    const auto at = static_cast<int>(differs.first - shown.begin());
    ADD_FAILURE() << "after " << after << ": window pixel " << at % width << "," << at / width
                  << " shows " << std::hex << *differs.first << " for " << *differs.second;
  }
};

TEST_P(SdlPartialDrawTest, ShowsTheFrameAfterASmallChangeAndAfterANewPalette) {
  enter_vesa640();
  for (uint8_t i = 0; i < 8; ++i) set_colour(i, i * 9, 63 - i * 9, i * 4);
  // Stripes across the first 64 KiB, so that a row drawn a pixel off would show.
  uint8_t* window = platform::display_window();
  for (size_t at = 0; at < platform::VesaCard::kWindowBytes; ++at) window[at] = at / 3 % 8;
  sdl->set_zones({{100, 40, 75, 53, 1}, {300, 0, 40, 40, 7}});
  for (int i = 0; i < 20; ++i) {  // the window's map and expose, however late they come
    next_frame();
    SDL_Delay(10);
  }
  expect_frame_shown("the first frames");

  window[60 * kWidth + 120] = 5;  // inside zone 1
  window[40 * kWidth + 130] = 6;  // under its outline's top edge
  next_frame();
  expect_frame_shown("two pixels changed");

  set_colour(3, 63, 63, 0);
  next_frame();
  expect_frame_shown("a new colour");
}

INSTANTIATE_TEST_SUITE_P(ScalesAndOutlines, SdlPartialDrawTest,
                         ::testing::Values(PartCase{1, false}, PartCase{1, true},
                                           PartCase{4, false}, PartCase{4, true}),
                         [](const ::testing::TestParamInfo<PartCase>& param) {
                           return "Scale" + std::to_string(param.param.scale) +
                                  (param.param.zones ? "Outlined" : "Plain");
                         });

// A frame costs what changed: a pixel changed draws its rows again, and leaves the rest of the
// window as it was (here painted over) where the window keeps what was drawn.
TEST_F(SdlBackendTest, ASmallChangeDrawsOnlyItsRowsAgain) {
  SDL_RendererInfo info;
  ASSERT_EQ(SDL_GetRendererInfo(sdl->renderer(), &info), 0) << SDL_GetError();
  if ((info.flags & SDL_RENDERER_SOFTWARE) == 0) GTEST_SKIP() << "a GPU draws every frame whole";
  enter_vesa640();
  set_colour(1, 63, 63, 63);
  for (int i = 0; i < 20; ++i) {
    next_frame();
    SDL_Delay(10);
  }
  SDL_SetRenderDrawColor(sdl->renderer(), 1, 2, 3, 255);
  SDL_RenderClear(sdl->renderer());
  platform::display_window()[100 * kWidth + 5] = 1;
  next_frame();
  expect_shown(5, 100, argb(255, 255, 255));
  expect_shown(6, 100, argb(0, 0, 0));
  expect_shown(5, 99, argb(1, 2, 3));
  expect_shown(5, 101, argb(1, 2, 3));
}

// Each message names the program, and a scale too large for the screen is told once a run,
// with the scale that fits; one that fits is not told.
TEST(SdlBackendOpen, TellsAScaleTooLargeForTheScreenOnce) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &screen), 0) << SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const int fits = std::min(screen.w / kWidth, screen.h / kHeight);
  const int too_large = fits + 1;
  for (const int scale : {fits, too_large}) {
    platform::SdlOptions options;
    options.program = "probe";
    options.scale = scale;
    std::string error;
    std::unique_ptr<platform::SdlBackend> backend;
    const std::string told =
        stderr_of([&] { backend = platform::SdlBackend::open(options, kExits, error); });
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_EQ(backend->scale(), scale);  // asked for: kept
    const std::string expected =
        scale == fits
            ? ""
            : "probe: at scale " + std::to_string(scale) + " the " +
                  std::to_string(kWidth * scale) + "x" + std::to_string(kHeight * scale) +
                  " window is larger than the " + std::to_string(screen.w) + "x" +
                  std::to_string(screen.h) + " screen; scale " + std::to_string(fits) + " fits\n";
    EXPECT_EQ(told, expected);

    platform::Machine& m = platform::install_machine(
        std::make_unique<platform::Machine>(platform::MachineConfig{}, std::move(backend)));
    const std::string later = stderr_of([&] {
      call(0x10, 0x4F02, 0x101);
      m.advance_to(platform::DisplayTiming::next_frame_ns(m.now_ns()));
      platform::inportb(0x3DA);
    });
    EXPECT_EQ(later, "") << "scale " << scale;
    platform::reset_headless_machine();
  }
}

// A driver that shows nothing is taken when the user names it in SDL_VIDEODRIVER.
TEST(SdlBackendOpen, TakesADriverThatShowsNothingWhenNamed) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved_display = display == nullptr ? "" : display;
  unsetenv("DISPLAY");
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  std::unique_ptr<platform::SdlBackend> backend =
      platform::SdlBackend::open(platform::SdlOptions{}, kExits, error);
  const std::string driver = backend ? SDL_GetCurrentVideoDriver() : "";
  backend.reset();
  unsetenv("SDL_VIDEODRIVER");
  if (display != nullptr) setenv("DISPLAY", saved_display.c_str(), 1);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(driver, "offscreen");
}

}  // namespace
