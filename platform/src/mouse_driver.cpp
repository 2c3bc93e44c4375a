// SPDX-License-Identifier: Zlib
// The interrupt-33h services:
//   00h reset (AX=FFFFh, BX=3 buttons)   01h show cursor   02h hide cursor
//   03h position and buttons (BX buttons, CX x, DX y)    04h set position (CX, DX)
//   05h/06h press/release data of button BX (AX state, BX count, CX, DX where)
//   07h/08h horizontal/vertical range (CX min, DX max)   09h/0Ah cursor shapes
//   0Bh motion counters in mickeys (CX, DX)   0Fh mickeys per 8 units (CX, DX)
//   10h exclusion area   13h double-speed threshold (DX)
//   1Ah/1Bh set/get sensitivity (BX, CX, DX)   21h software reset
// Unknown services change no register.
#include "platform/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {
constexpr uint16_t kInstalled = 0xFFFF;
constexpr uint16_t kButtonCount = 3;
constexpr uint16_t kMaxSensitivity = 100;

int16_t to_signed(uint16_t value) { return static_cast<int16_t>(value); }
uint16_t to_word(int value) { return static_cast<uint16_t>(value); }
}  // namespace

MouseDriver::MouseDriver(bool installed) : installed_(installed) { reset(); }

void MouseDriver::reset() {
  // The range set with 7h/8h survives a reset. The position goes to (max + 1) / 2 on each axis,
  // which is the centre of a range that starts at 0, as drivers compute it; a range starting
  // further up keeps the position inside it.
  set_position((max_x_ + 1) / 2, (max_y_ + 1) / 2);
  mickeys_x_ = 8;
  mickeys_y_ = 16;
  motion_x_ = motion_y_ = 0;
  remainder_x_ = remainder_y_ = 0;
  travel_x_ = travel_y_ = 0;
  presses_ = {};
  releases_ = {};
  visible_ = -1;
  threshold_ = 64;
}

void MouseDriver::clamp() {
  x_ = std::clamp(x_, min_x_, max_x_);
  y_ = std::clamp(y_, min_y_, max_y_);
}

void MouseDriver::set_position(int x, int y) {
  x_ = static_cast<int16_t>(std::clamp(x, int{min_x_}, int{max_x_}));
  y_ = static_cast<int16_t>(std::clamp(y, int{min_y_}, int{max_y_}));
}

// What the program is told: the buttons the host holds, and those it released before they had
// been reported for the shortest press (unseen) or for kSeenPressNs (seen). A press is timed
// from the first answer that reports it.
uint8_t MouseDriver::reported_buttons(int64_t now_ns) {
  for (unsigned button = 0; button < reported_at_ns_.size(); ++button) {
    const uint8_t bit = static_cast<uint8_t>(1u << button);
    const int64_t reported_for = now_ns - reported_at_ns_[button];
    if ((unreported_ & bit) != 0) {
      reported_at_ns_[button] = now_ns;
    } else if ((latched_ & bit) != 0 && reported_for >= kShortestPressNs) {
      latched_ = static_cast<uint8_t>(latched_ & ~bit);
    } else if ((held_ & bit) != 0 && reported_for >= kSeenPressNs) {
      count_held_release(button);
    }
  }
  unreported_ = 0;
  return static_cast<uint8_t>(buttons_ | latched_ | held_);
}

// A held release is over: it is reported, and counted where it came.
void MouseDriver::count_held_release(unsigned button) {
  held_ = static_cast<uint8_t>(held_ & ~(1u << button));
  ButtonLog& log = releases_[button];
  ++log.count;
  log.x = held_releases_[button].x;
  log.y = held_releases_[button].y;
}

void MouseDriver::button_query(REGS& regs, std::array<ButtonLog, 3>& logs, uint8_t state) {
  const uint16_t button = regs.x.bx;
  regs.x.ax = state;
  if (button >= logs.size()) {
    regs.x.bx = 0;
    regs.x.cx = to_word(x_);
    regs.x.dx = to_word(y_);
    return;
  }
  ButtonLog& log = logs[button];
  regs.x.bx = log.count;
  regs.x.cx = to_word(log.x);
  regs.x.dx = to_word(log.y);
  log.count = 0;
}

void MouseDriver::service(REGS& regs, int64_t now_ns) {
  switch (regs.x.ax) {
    case 0x00:  // reset driver and read status
    case 0x21:  // software reset
      reset();
      regs.x.ax = kInstalled;
      regs.x.bx = kButtonCount;
      break;
    case 0x01:
      if (visible_ < 0) ++visible_;
      break;
    case 0x02:
      --visible_;
      break;
    case 0x03:
      regs.x.bx = reported_buttons(now_ns);
      regs.x.cx = to_word(x_);
      regs.x.dx = to_word(y_);
      break;
    case 0x04:
      set_position(to_signed(regs.x.cx), to_signed(regs.x.dx));
      break;
    case 0x05:
      button_query(regs, presses_, reported_buttons(now_ns));
      break;
    case 0x06:
      button_query(regs, releases_, reported_buttons(now_ns));
      break;
    case 0x07:
    case 0x08: {
      int16_t low = to_signed(regs.x.cx);
      int16_t high = to_signed(regs.x.dx);
      if (low > high) std::swap(low, high);
      if (regs.x.ax == 0x07) {
        min_x_ = low;
        max_x_ = high;
      } else {
        min_y_ = low;
        max_y_ = high;
      }
      clamp();
      break;
    }
    case 0x0B:
      regs.x.cx = to_word(motion_x_);
      regs.x.dx = to_word(motion_y_);
      motion_x_ = motion_y_ = 0;
      break;
    case 0x0F:
      // A ratio of 0 or less would divide by zero when motion is scaled: such values are ignored.
      if (to_signed(regs.x.cx) > 0) mickeys_x_ = to_signed(regs.x.cx);
      if (to_signed(regs.x.dx) > 0) mickeys_y_ = to_signed(regs.x.dx);
      break;
    case 0x13:
      threshold_ = regs.x.dx;
      break;
    case 0x1A:
      sens_x_ = std::min(regs.x.bx, kMaxSensitivity);
      sens_y_ = std::min(regs.x.cx, kMaxSensitivity);
      sens_threshold_ = std::min(regs.x.dx, kMaxSensitivity);
      break;
    case 0x1B:
      regs.x.bx = sens_x_;
      regs.x.cx = sens_y_;
      regs.x.dx = sens_threshold_;
      break;
    default:
      break;  // 09h, 0Ah, 10h and unknown services: no register changes
  }
}

// Motion in driver units becomes mickeys by the ratio of service 0Fh (mickeys per 8 units);
// the remainders carry over so that slow motion is not lost.
void MouseDriver::count_motion(int units_x, int units_y) {
  remainder_x_ += units_x * mickeys_x_;
  remainder_y_ += units_y * mickeys_y_;
  motion_x_ += remainder_x_ / 8;
  motion_y_ += remainder_y_ / 8;
  remainder_x_ %= 8;
  remainder_y_ %= 8;
}

void MouseDriver::move_to(int x, int y) {
  const int16_t old_x = x_;
  const int16_t old_y = y_;
  set_position(x, y);
  count_motion(x_ - old_x, y_ - old_y);
}

// Mickeys become driver units by the same ratio the other way; what falls short of a whole
// unit carries over, so that slow motion still moves the position.
void MouseDriver::move_by(int mickeys_x, int mickeys_y) {
  motion_x_ += mickeys_x;
  motion_y_ += mickeys_y;
  travel_x_ += mickeys_x * 8;
  travel_y_ += mickeys_y * 8;
  const int units_x = travel_x_ / mickeys_x_;
  const int units_y = travel_y_ / mickeys_y_;
  travel_x_ %= mickeys_x_;
  travel_y_ %= mickeys_y_;
  set_position(x_ + units_x, y_ + units_y);
}

// The release of a press no answer has reported yet is latched until the press has been
// reported long enough (reported_buttons); once an answer has reported the press, its release
// is reported as it happens. A press is new, and timed anew, even while an earlier one is still
// latched.
void MouseDriver::set_buttons(uint8_t mask) {
  for (unsigned button = 0; button < presses_.size(); ++button) {
    const uint8_t bit = static_cast<uint8_t>(1u << button);
    if ((mask & bit) == (buttons_ & bit)) continue;
    const bool pressed = (mask & bit) != 0;
    const bool seen = (unreported_ & bit) == 0;
    if (pressed && (held_ & bit) != 0) count_held_release(button);
    ButtonLog& log = pressed ? presses_[button] : seen ? held_releases_[button] : releases_[button];
    if (pressed || !seen) ++log.count;
    log.x = x_;
    log.y = y_;
    if (pressed) {
      unreported_ = static_cast<uint8_t>(unreported_ | bit);
      latched_ = static_cast<uint8_t>(latched_ & ~bit);
    } else if (!seen) {
      latched_ = static_cast<uint8_t>(latched_ | bit);
    } else {
      held_ = static_cast<uint8_t>(held_ | bit);
    }
  }
  buttons_ = mask & 0x07;
}

}  // namespace platform
