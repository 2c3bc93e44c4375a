// SPDX-License-Identifier: Zlib
// A touch screen's fingers as the pointer and clicks: the first finger down moves the pointer
// where it lands and along with it; lifted near where it landed, it is a tap, a click there.
// A swipe (the finger moved farther than the swipe distance from where it landed) does not
// click, nor does a touch that another finger joined; fingers other than the first do nothing at
// all. The window and the page feed it alike, through the host's input router.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct TouchAction {
  enum class Kind : uint8_t { kNone, kMove, kTap };
  Kind kind = Kind::kNone;
  int x = 0;  // picture pixel: where the pointer goes, or where the tap clicks
  int y = 0;

  bool operator==(const TouchAction&) const = default;
};

class TouchTaps {
 public:
  // Farther than this from where it landed, in picture pixels on either axis, a finger swipes
  // (unless the back end says otherwise: what a finger moves by chance is a distance on the
  // screen, so a back end that shows a picture pixel small asks for more of them).
  static constexpr int kSwipePixels = 6;
  void set_swipe_pixels(int pixels) { swipe_ = pixels; }

  // Finger `finger` (the host's id for it) at picture pixel (x, y).
  TouchAction down(int64_t finger, int x, int y);
  TouchAction moved(int64_t finger, int x, int y);
  TouchAction up(int64_t finger, int x, int y);
  // The host took the finger away (a gesture of its own): lifted, never a tap.
  TouchAction cancel(int64_t finger);

 private:
  bool far(int x, int y) const;

  int swipe_ = kSwipePixels;
  int fingers_ = 0;               // down now
  std::optional<int64_t> first_;  // the one that moves the pointer
  int landed_x_ = 0;
  int landed_y_ = 0;
  bool taps_ = false;  // lifted now, the first finger would click
};

}  // namespace platform
