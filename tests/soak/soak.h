// SPDX-License-Identifier: Zlib
// The soak: the real menu (app::main) on a headless machine, clicked at random until it has
// changed pictures a given number of times, then led back to its exit zone. The clicks come
// from a seeded generator that answers the program whenever it waits on a still mouse, aimed
// mostly into the zones of the screen shown (read from the screen log) and sometimes anywhere,
// never into the menu's exit zone before the end. Heap bytes in use, resident memory and host
// time are sampled when the menu picture has come back and the program waits for the next
// click with no input queued, so that every sample is taken in the same state: the menu shown,
// every module's zones released, the input queue empty (a queue holding a click may own one
// more block than an empty one).
//
// Used by the kivsoak program (tests/soak/kivsoak.cpp) and by tests/app/soak_test.cpp.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "app/cursor.h"
#include "app/layout.h"
#include "app/menu_file.h"
#include "kivlib/kivlib.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "support/menu_program.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIVSOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KIVSOAK_ASAN 1
#endif
#ifdef KIVSOAK_ASAN
// The sanitizer runtime's count (declared here: not every compiler ships its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kivsoak {

// Bytes the program holds on the heap now, from whichever allocator is in use.
inline size_t heap_in_use() {
#ifdef KIVSOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

inline size_t resident_bytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

struct Sample {
  uint32_t change;  // picture changes so far
  size_t heap_bytes;
  size_t resident_bytes;
  int64_t host_ns;   // since the run began
  int screens_seen;  // distinct screens shown so far, of the bundled menu's
};

// The bundled menu's screens: the menu, its modules and their text pages.
inline const app::MenuFile& menu() { return kivtest::bundled_menu(); }
inline int screen_count() { return static_cast<int>(menu().screens.size()); }

struct Result {
  int status = -100;     // app::main's answer, or the status the program ended with
  uint32_t changes = 0;  // pictures shown after the first
  uint32_t clicks = 0;
  std::vector<Sample> samples;  // the first return to the menu at or after each multiple of `every`
};

struct Settings {
  uint32_t changes = 10000;
  uint32_t seed = 1;
  uint32_t every = 100;  // sampling period, in changes
};

// The clicks, and what the screen log says the program shows.
class Soak {
 public:
  static constexpr int kStuckStatus = 4;  // the menu stopped changing pictures

  explicit Soak(const Settings& settings) : settings_(settings), random_(settings.seed) {
    // Room for every sample up front: the samples must not move the heap they measure.
    result_.samples.reserve(settings.changes / settings.every + 2);
  }

  // Runs the program to its end; the current directory holds the pictures.
  Result run();

  // The screen log's stream: a line at a time into on_line().
  ssize_t write(const char* text, size_t size);
  // Takes a sample when one is due, then queues the next click on `input`, which is empty.
  void click(platform::Machine& machine, platform::HeadlessBackend& input);

 private:
  struct Point {
    int x, y;
  };
  void on_line(std::string_view line);
  void on_picture(std::string_view name);
  void take_sample();
  Point pick();
  Point inside(const app::ZoneRect& r);
  Point centre(const app::ZoneRect& r) const;
  Point way_out() const;
  bool on_menu() const { return screen_ == 0; }

  Settings settings_;
  std::mt19937 random_;
  Result result_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  char line_[128] = {};
  size_t line_size_ = 0;
  bool started_ = false;
  int screen_ = 0;     // shown, in menu().screens
  uint32_t seen_ = 0;  // bit n: menu().screens[n] shown
  uint32_t next_sample_ = 0;
  bool sample_due_ = false;
};

// The machine's back end: headless input, and a new click whenever the program waits on a
// still mouse with nothing left to deliver.
class SoakBackend : public platform::Backend {
 public:
  explicit SoakBackend(Soak& soak) : soak_(soak) {}
  void tick(platform::Machine& machine) override { input_.tick(machine); }
  void idle(platform::Machine& machine) override {
    if (!input_.input_pending()) soak_.click(machine, input_);
    input_.idle(machine);
  }

 private:
  Soak& soak_;
  platform::HeadlessBackend input_;
};

inline ssize_t Soak::write(const char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (text[i] == '\n') {
      on_line(std::string_view(line_, line_size_));
      line_size_ = 0;
    } else if (line_size_ < sizeof line_) {
      line_[line_size_++] = text[i];
    }
  }
  return static_cast<ssize_t>(size);
}

inline void Soak::on_line(std::string_view line) {
  constexpr std::string_view kPicture = "picture ";
  if (line.starts_with(kPicture)) on_picture(line.substr(kPicture.size()));
}

inline void Soak::on_picture(std::string_view name) {
  if (started_) ++result_.changes;
  started_ = true;
  for (int i = 0; i < screen_count(); ++i) {
    if (name == menu().screens[i].picture) screen_ = i;
  }
  seen_ |= 1u << screen_;
  sample_due_ = on_menu() && result_.changes >= next_sample_;
}

inline void Soak::take_sample() {
  const auto host_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now() - start_)
                           .count();
  result_.samples.push_back(
      {result_.changes, heap_in_use(), resident_bytes(), host_ns, std::popcount(seen_)});
  next_sample_ = (result_.changes / settings_.every + 1) * settings_.every;
  sample_due_ = false;
}

inline Soak::Point Soak::inside(const app::ZoneRect& r) {
  return {std::uniform_int_distribution<int>(r.x, r.x + r.width - 1)(random_),
          std::uniform_int_distribution<int>(r.y, r.y + r.height - 1)(random_)};
}

inline Soak::Point Soak::centre(const app::ZoneRect& r) const {
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// The zone that leads towards the exit: the exit zone itself on the menu, else a back zone.
inline Soak::Point Soak::way_out() const {
  const std::vector<app::MenuZone>& zones = menu().screens[screen_].zones;
  const auto out = std::find_if(zones.begin(), zones.end(), [](const app::MenuZone& z) {
    return z.action != app::ZoneAction::kOpen;
  });
  return centre(out->rect);
}

// Mostly a zone of the screen shown, at a random point of it; otherwise anywhere but the
// menu's exit zone.
inline Soak::Point Soak::pick() {
  if (std::uniform_int_distribution<int>(0, 4)(random_) == 0) {
    const app::ZoneRect exit = menu().screens[0].zones.back().rect;
    for (;;) {
      const Point p = inside({0, 0, app::kScreenWidth, app::kScreenHeight});
      const bool in_exit =
          p.x >= exit.x && p.x < exit.x + exit.width && p.y >= exit.y && p.y < exit.y + exit.height;
      if (!(on_menu() && in_exit)) return p;
    }
  }
  // Any zone but the exit zone, which the menu keeps after its modules' zones.
  const std::vector<app::MenuZone>& s = menu().screens[screen_].zones;
  const int zones = static_cast<int>(s.size()) - (on_menu() ? 1 : 0);
  const int n = zones == 1 ? 0 : std::uniform_int_distribution<int>(0, zones - 1)(random_);
  return inside(s[n].rect);
}

inline void Soak::click(platform::Machine& machine, platform::HeadlessBackend& input) {
  constexpr int64_t kPressNs = 50'000'000;
  // Each change takes a few clicks at most; far more means the menu no longer answers.
  if (sample_due_) take_sample();
  if (++result_.clicks > 20 * settings_.changes + 100) machine.exit(kStuckStatus);
  const Point p = result_.changes >= settings_.changes ? way_out() : pick();
  const int64_t now = machine.now_ns();
  using Kind = platform::InputEvent::Kind;
  input.schedule({now, Kind::MoveTo, p.x * app::kUnitsPerPixel, p.y * app::kUnitsPerPixel});
  input.schedule({now, Kind::Buttons, 0, 0, 1});
  input.schedule({now + kPressNs, Kind::Buttons, 0, 0, 0});
}

inline Result Soak::run() {
  cookie_io_functions_t io{};
  io.write = [](void* soak, const char* text, size_t size) {
    return static_cast<Soak*>(soak)->write(text, size);
  };
  std::FILE* log = fopencookie(this, "w", io);
  std::setvbuf(log, nullptr, _IONBF, 0);  // each line reaches on_line() as it is written
  platform::install_machine(std::make_unique<platform::Machine>(
      platform::MachineConfig{}, std::make_unique<SoakBackend>(*this)));
  result_.status = kivtest::run_menu_program(log);
  std::fclose(log);
  return result_;
}

}  // namespace kivsoak
