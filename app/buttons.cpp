// SPDX-License-Identifier: Zlib
#include "app/buttons.h"

#include <cstdlib>

#include "app/cursor.h"
#include "kivlib/kivlib.h"
#include "platform/machine.h"

namespace app {

namespace {

// The usual double-click time, and how far the pointer may be from the first click for the
// second to count as its double.
constexpr int64_t kDoubleClickNs = 400'000'000;
constexpr int kDoubleClickPixels = 4;

// Where and when a press began, in machine time.
struct Press {
  int64_t at_ns = -kDoubleClickNs;
  int x = -1'000'000;
  int y = -1'000'000;
};

// Screens nest, and only the innermost one polls: one state serves them all.
bool g_seen_up = true;
bool g_down = false;  // the last query saw a button down
Press g_last;         // the latest press to begin
Press g_changed;      // the press that was latest when the screen shown appeared

int64_t Now() { return platform::machine().now_ns(); }

// The second click of a double click, aimed at the screen the first one left.
bool SecondOfDouble(const Press& p) {
  return p.at_ns - g_changed.at_ns < kDoubleClickNs &&
         std::abs(p.x - g_changed.x) <= kDoubleClickPixels &&
         std::abs(p.y - g_changed.y) <= kDoubleClickPixels;
}

}  // namespace

// The press is placed where the driver had the pointer when it answered: the cursor may not have
// caught up with a move that came with the press.
uint8_t Buttons() {
  uint16_t state = 0;
  int16_t x = 0;
  int16_t y = 0;
  kivlib::MouseStatus(&state, &x, &y);
  if (state == 0) g_seen_up = true;
  if (state != 0 && !g_down) {
    g_last = {Now(), x / kUnitsPerPixel, y / kUnitsPerPixel};
    // Taken as a button held over the change of screen: ignored until it is let go.
    if (g_seen_up && SecondOfDouble(g_last)) g_seen_up = false;
  }
  g_down = state != 0;
  return static_cast<uint8_t>(state);
}

void IgnoreHeldButtons() {
  g_seen_up = false;
  g_changed = g_last;
}

bool Pressed() { return Buttons() != 0 && g_seen_up; }

void ForgetPresses() {
  g_seen_up = true;
  g_down = false;
  g_last = {};
  g_changed = {};
}

}  // namespace app
