// SPDX-License-Identifier: Zlib
#include "platform/host/touch_taps.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

TouchAction move(int x, int y) { return {TouchAction::Kind::kMove, x, y}; }

}  // namespace

TouchAction TouchTaps::down(int64_t finger, int x, int y) {
  ++fingers_;
  // After the first finger lifts while a second stays down, first_ is empty but the next landing
  // makes fingers_ 2, so no finger leads until the count is back at 0.
  if (first_ || fingers_ > 1) {
    taps_ = false;  // a second finger: a gesture, not a tap
    return {};
  }
  first_ = finger;
  landed_x_ = x;
  landed_y_ = y;
  taps_ = true;
  return move(x, y);
}

TouchAction TouchTaps::moved(int64_t finger, int x, int y) {
  if (first_ != finger) return {};
  // Sticky: coming back near the landing point does not make it a tap again.
  if (far(x, y)) taps_ = false;
  return move(x, y);
}

TouchAction TouchTaps::up(int64_t finger, int x, int y) {
  fingers_ = std::max(fingers_ - 1, 0);
  if (first_ != finger) return {};
  first_.reset();
  const bool tap = taps_ && !far(x, y);
  taps_ = false;
  return tap ? TouchAction{TouchAction::Kind::kTap, landed_x_, landed_y_} : TouchAction{};
}

TouchAction TouchTaps::cancel(int64_t finger) {
  // Cleared first, so that up() still releases the finger and lowers the count but reports no tap.
  if (first_ == finger) taps_ = false;
  return up(finger, landed_x_, landed_y_);
}

bool TouchTaps::far(int x, int y) const {
  // Each axis counts alone, and a distance of exactly swipe_ is still a tap.
  return std::abs(x - landed_x_) > swipe_ || std::abs(y - landed_y_) > swipe_;
}

}  // namespace platform
