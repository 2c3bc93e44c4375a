// SPDX-License-Identifier: Zlib
// A mouse driver answering the services of software interrupt 33h from host input.
//
// Positions are the driver's virtual coordinates, clamped to the ranges set with services 7
// and 8. The host side reports absolute positions in those units (a back end maps its pointer's
// picture pixel to kUnitsPerPixel units) or relative motion in mickeys. The driver's own cursor is
// never drawn: in the VESA modes a real driver does not draw one either.
//
// Buttons are latched: a host delivers its events in batches, so a quick click can arrive as a
// press and a release together, between two queries of the program. A press the host released
// before any query reported it is reported down by service 3 (and by the state word of 5h/6h)
// for kShortestPressNs of machine time from the first query that reports it; a press a query
// has reported is reported as the host holds it, its release as soon as it happens, but never
// sooner than kSeenPressNs after that first report (and only then counted by service 6). A
// program that reads the buttons several times in one pass (the menu does) sees a quick click
// in all of them, as it would a real one, even when the host hands the release over between
// two of its reads.
#pragma once

#include <array>
#include <cstdint>

#include "platform/dos.h"

namespace platform {

// Driver units per picture pixel: the ranges a program sets span 8 units a pixel of its mode
// (0-5119 for 640 pixels), so host pointers, scripts and recordings map pixels this way.
inline constexpr int kUnitsPerPixel = 8;

class MouseDriver {
 public:
  // How long the driver reports a press at the least, in machine time: as long as a quick
  // click on a real mouse.
  static constexpr int64_t kShortestPressNs = 50'000'000;
  // How long a press a query has reported stays down at the least: shorter than a frame, so
  // its release shows by the next one, and longer than one pass of a program over the buttons.
  static constexpr int64_t kSeenPressNs = 5'000'000;

  explicit MouseDriver(bool installed = true);

  // One interrupt-33h call at machine time `now_ns`: AX holds the service, the answer is left in
  // `regs`.
  void service(REGS& regs, int64_t now_ns);

  // Host side.
  void move_to(int x, int y);                  // absolute, in driver units; clamped to the range
  void move_by(int mickeys_x, int mickeys_y);  // relative motion in mickeys
  void set_buttons(uint8_t mask);              // bit 0 left, bit 1 right, bit 2 middle

  bool installed() const { return installed_; }
  int16_t x() const { return x_; }
  int16_t y() const { return y_; }
  uint8_t buttons() const { return buttons_; }  // as the host holds them
  // A button the host has released is still reported down, for the shortest press: until then
  // nothing needs the host to change what the program sees.
  bool release_pending() const { return (latched_ | held_) != 0; }
  int16_t min_x() const { return min_x_; }
  int16_t max_x() const { return max_x_; }
  int16_t min_y() const { return min_y_; }
  int16_t max_y() const { return max_y_; }
  // Mickeys per 8 driver units, as set with service 0Fh.
  int16_t mickeys_x() const { return mickeys_x_; }
  int16_t mickeys_y() const { return mickeys_y_; }
  bool cursor_shown() const { return visible_ == 0; }
  // Threshold set with service 13h (mickeys per second above which speed doubles).
  uint16_t double_speed_threshold() const { return threshold_; }

 private:
  struct ButtonLog {
    uint16_t count = 0;  // presses (or releases) since the last query of that kind
    int16_t x = 0;       // position at the last one
    int16_t y = 0;
  };

  void reset();
  void set_position(int x, int y);
  void clamp();
  void count_motion(int units_x, int units_y);
  void button_query(REGS& regs, std::array<ButtonLog, 3>& logs, uint8_t state);
  uint8_t reported_buttons(int64_t now_ns);
  void count_held_release(unsigned button);

  bool installed_;
  int16_t x_ = 0, y_ = 0;
  int16_t min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  int16_t mickeys_x_ = 8, mickeys_y_ = 16;
  int32_t motion_x_ = 0, motion_y_ = 0;        // mickeys since the last service 0Bh
  int32_t remainder_x_ = 0, remainder_y_ = 0;  // eighths of mickeys not yet counted
  int32_t travel_x_ = 0, travel_y_ = 0;        // mickeys x 8 not yet turned into whole units
  uint8_t buttons_ = 0;
  uint8_t unreported_ = 0;  // pressed by the host, not yet in any answer
  uint8_t latched_ = 0;     // released unseen by the host, still reported down
  uint8_t held_ = 0;        // released seen, too soon: down, its release uncounted
  std::array<ButtonLog, 3> held_releases_{};  // where each held release came
  std::array<int64_t, 3> reported_at_ns_{};   // first answer that reported each one's press
  std::array<ButtonLog, 3> presses_{};
  std::array<ButtonLog, 3> releases_{};
  int16_t visible_ = -1;  // the driver's show counter: -1 after a reset, shown at 0
  uint16_t threshold_ = 64;
  uint16_t sens_x_ = 50, sens_y_ = 50, sens_threshold_ = 50;
};

}  // namespace platform
