// SPDX-License-Identifier: Zlib
// kivday: a day at the kiosk as an input script for kivmenu --headless, and the trace the menu
// must give for it (kivmenu --trace), worked out from the bundled menu file alone.
//
//   kivday [--kiosk] [--seed S] SCRIPT TRACE
//
// About 30,000 clicks at random points of random zones of the screen shown, 1 to 4.6 s apart,
// over 23.5 hours of machine time; then back zones up to the menu and its exit zone. Each click
// does what the lowest-numbered zone under it does. With --kiosk (run kivmenu with --kiosk as
// well) the day also has visitors who leave: now and then no input for longer than the idle
// time, after which the menu shows its first screen again; and the exit zone, clicked now and
// then, shows the first screen again instead of ending. Exit status 0, 2 for bad options or a
// file that could not be written.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/menu_program.h"

namespace {

constexpr int64_t kDayMs = 23 * 3600'000 + 1800'000;
constexpr int kKioskIdleSeconds = 120;  // kivmenu's idle time with --kiosk alone

const app::MenuFile& menu() { return kivtest::bundled_menu(); }

bool holds(const app::ZoneRect& r, int x, int y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// The script and the trace together, with the screens the menu has open.
class Day {
 public:
  Day(uint32_t seed, bool kiosk) : random_(seed), kiosk_(kiosk) {
    picture(0);
    wait(1000);
  }

  void run() {
    while (now_ms_ < kDayMs - 60'000) {
      if (kiosk_ && chance(400)) {
        leave();
      } else {
        click_any();
      }
      wait(between(1000, 4600));
    }
    while (open_.size() > 1) {
      click_zone(first_zone(app::ZoneAction::kBack));
      wait(1000);
    }
    click_zone(first_zone(app::ZoneAction::kExit));
    wait(1000);
  }

  const std::string& script() const { return script_; }
  const std::string& trace() const { return trace_; }
  uint32_t changes() const { return changes_; }
  int64_t now_ms() const { return now_ms_; }

 private:
  const app::MenuScreen& shown() const { return menu().screens[open_.back()]; }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int one_in) { return between(1, one_in) == 1; }

  void wait(int ms) {
    script_ += "wait " + std::to_string(ms) + "\n";
    now_ms_ += ms;
  }

  // `screen` is shown: opened, shown again, or the first screen after the idle return.
  void picture(int screen) {
    if (!trace_.empty()) ++changes_;
    trace_ += "picture " + menu().screens[screen].picture + "\n";
  }

  // A visitor leaves the menu on another screen than the first: it goes back by itself.
  void leave() {
    while (open_.size() == 1) {
      click_any();
      wait(between(1000, 4600));
    }
    wait(kKioskIdleSeconds * 1000 + between(1000, 30'000));
    trace_ += "idle return\n";
    open_.assign(1, 0);
    picture(0);
  }

  size_t first_zone(app::ZoneAction action) const {
    const std::vector<app::MenuZone>& zones = shown().zones;
    for (size_t i = 0; i < zones.size(); ++i) {
      if (zones[i].action == action) return i;
    }
    std::fprintf(stderr, "kivday: screen %s has no way out\n", shown().id.c_str());
    std::exit(2);
  }

  // Any zone but the first screen's exit zone, which ends the day (at a kiosk: now and then).
  void click_any() {
    const std::vector<app::MenuZone>& zones = shown().zones;
    for (;;) {
      const auto i = static_cast<size_t>(between(0, static_cast<int>(zones.size()) - 1));
      const bool exit = zones[i].action == app::ZoneAction::kExit && open_.size() == 1;
      if (exit && !(kiosk_ && chance(20))) continue;
      click_zone(i);
      return;
    }
  }

  // A click at a random point of zone `i`: the lowest-numbered zone there acts.
  void click_zone(size_t i) {
    const app::ZoneRect& r = shown().zones[i].rect;
    const int x = between(r.x, r.x + r.width - 1);
    const int y = between(r.y, r.y + r.height - 1);
    script_ += "move " + std::to_string(x) + " " + std::to_string(y) + "\nclick left\n";
    now_ms_ += 50;
    const std::vector<app::MenuZone>& zones = shown().zones;
    size_t n = 0;
    while (!holds(zones[n].rect, x, y)) ++n;
    trace_ += "click " + shown().id + " zone " + std::to_string(n + 1) + "\n";
    act(zones[n]);
  }

  void act(const app::MenuZone& zone) {
    switch (zone.action) {
      case app::ZoneAction::kOpen:
        open_.push_back(zone.opens);
        break;
      case app::ZoneAction::kBack:
        open_.pop_back();
        break;
      case app::ZoneAction::kExit:
        if (!kiosk_) return;  // the menu ends
        open_.assign(1, 0);
        break;
    }
    picture(open_.back());
  }

  std::mt19937 random_;
  bool kiosk_;
  std::vector<int> open_{0};  // the screens open, the first screen first
  std::string script_;
  std::string trace_;
  uint32_t changes_ = 0;
  int64_t now_ms_ = 0;
};

bool write(const char* path, const std::string& text) {
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  bool kiosk = false;
  uint32_t seed = 1;
  int at = 1;
  for (; at < argc && argv[at][0] == '-'; ++at) {
    if (std::strcmp(argv[at], "--kiosk") == 0) {
      kiosk = true;
    } else if (std::strcmp(argv[at], "--seed") == 0 && at + 1 < argc) {
      seed = static_cast<uint32_t>(std::strtoul(argv[++at], nullptr, 10));
    } else {
      break;
    }
  }
  if (argc - at != 2) {
    std::fputs("usage: kivday [--kiosk] [--seed S] SCRIPT TRACE\n", stderr);
    return 2;
  }
  Day day(seed, kiosk);
  day.run();
  if (!write(argv[at], day.script()) || !write(argv[at + 1], day.trace())) {
    std::fprintf(stderr, "kivday: cannot write %s or %s\n", argv[at], argv[at + 1]);
    return 2;
  }
  std::printf("%" PRIu32 " picture changes over %.2f hours of machine time\n", day.changes(),
              static_cast<double>(day.now_ms()) / 3600'000.0);
  return 0;
}
