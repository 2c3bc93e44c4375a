// SPDX-License-Identifier: Zlib
// A touch screen's fingers as pointer moves and taps: a tap clicks where it landed, a swipe and a
// touch joined by a second finger do not, and only the first finger moves the pointer.
#include "platform/host/touch_taps.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using platform::TouchAction;
using platform::TouchTaps;
using Kind = TouchAction::Kind;

// One finger event and the action TouchTaps must answer it with. Rows of a case run in order
// against the same object, so each expected action depends on the rows before it.
struct Touch {
  enum { kDown, kMove, kUp, kCancel } what;
  int64_t finger;
  // Position of the event in the same units as the expected action; a kCancel row's position is
  // never passed on, since cancel() takes the finger alone.
  int x, y;
  TouchAction then;
};

// The value-initialised action stands for an event that neither moves the pointer nor clicks.
constexpr TouchAction kNothing{};
constexpr TouchAction move(int x, int y) { return {Kind::kMove, x, y}; }
constexpr TouchAction tap(int x, int y) { return {Kind::kTap, x, y}; }

// The rows pin the default limit per axis: a shake of 6 across and 6 up, about 8.5 in a straight
// line, still taps, while 7 along one axis is a swipe. A tap reports the landing point, so the
// shaken one lifted at (104, 48) clicks at (100, 50). Once a touch has gone too far, coming back
// does not make it a tap again.
TEST(TouchTaps, TapsClickWhereTheyLandedSwipesAndSecondFingersDoNot) {
  const struct {
    const char* name;
    std::vector<Touch> touches;
  } cases[] = {
      {"a tap",
       {{Touch::kDown, 7, 100, 50, move(100, 50)}, {Touch::kUp, 7, 100, 50, tap(100, 50)}}},
      {"a tap that shook a little",
       {{Touch::kDown, 7, 100, 50, move(100, 50)},
        {Touch::kMove, 7, 106, 44, move(106, 44)},
        {Touch::kUp, 7, 104, 48, tap(100, 50)}}},
      {"a swipe",
       {{Touch::kDown, 7, 100, 50, move(100, 50)},
        {Touch::kMove, 7, 107, 50, move(107, 50)},
        {Touch::kUp, 7, 107, 50, kNothing}}},
      {"a swipe that came back",
       {{Touch::kDown, 7, 100, 50, move(100, 50)},
        {Touch::kMove, 7, 100, 90, move(100, 90)},
        {Touch::kMove, 7, 100, 50, move(100, 50)},
        {Touch::kUp, 7, 100, 50, kNothing}}},
      {"lifted far from where it landed, with no move between",
       {{Touch::kDown, 7, 100, 50, move(100, 50)}, {Touch::kUp, 7, 300, 50, kNothing}}},
      {"a second finger joins: neither clicks, only the first moves the pointer",
       {{Touch::kDown, 7, 100, 50, move(100, 50)},
        {Touch::kDown, 8, 200, 50, kNothing},
        {Touch::kMove, 8, 210, 50, kNothing},
        {Touch::kMove, 7, 101, 50, move(101, 50)},
        {Touch::kUp, 8, 210, 50, kNothing},
        {Touch::kUp, 7, 101, 50, kNothing}}},
      {"the first lifted before the second: the second is no tap",
       {{Touch::kDown, 7, 100, 50, move(100, 50)},
        {Touch::kDown, 8, 200, 50, kNothing},
        {Touch::kUp, 7, 100, 50, kNothing},
        {Touch::kUp, 8, 200, 50, kNothing},
        {Touch::kDown, 9, 30, 40, move(30, 40)},
        {Touch::kUp, 9, 30, 40, tap(30, 40)}}},
      {"taps one after another",
       {{Touch::kDown, 1, 10, 10, move(10, 10)},
        {Touch::kUp, 1, 10, 10, tap(10, 10)},
        {Touch::kDown, 2, 20, 20, move(20, 20)},
        {Touch::kUp, 2, 20, 20, tap(20, 20)}}},
      {"taken away by the host where it landed: no tap, and the next one taps",
       {{Touch::kDown, 7, 100, 50, move(100, 50)},
        {Touch::kCancel, 7, 100, 50, kNothing},
        {Touch::kDown, 8, 30, 40, move(30, 40)},
        {Touch::kUp, 8, 30, 40, tap(30, 40)}}},
      {"a finger never seen down",
       {{Touch::kMove, 3, 5, 5, kNothing}, {Touch::kUp, 3, 5, 5, kNothing}}},
  };
  for (const auto& c : cases) {
    // A new object for each case, because finger 7 recurs and a touch left over from one case
    // would change the answers of the next.
    platform::TouchTaps taps;
    int step = 0;
    for (const Touch& t : c.touches) {
      const TouchAction got = t.what == Touch::kDown   ? taps.down(t.finger, t.x, t.y)
                              : t.what == Touch::kMove ? taps.moved(t.finger, t.x, t.y)
                              : t.what == Touch::kUp   ? taps.up(t.finger, t.x, t.y)
                                                       : taps.cancel(t.finger);
      // A mismatch does not stop the case, so later steps may fail only as a consequence; the
      // lowest step reported, counted from 0, is the one to look at first.
      EXPECT_EQ(got, t.then) << c.name << ", step " << step;
      ++step;
    }
  }
}

// A back end that shows picture pixels small asks for a longer swipe: the same shake taps there.
TEST(TouchTaps, TheSwipeDistanceIsTheBackEndsToSay) {
  // The same 10-pixel drag is judged twice: past the default distance it gives nothing, within 16
  // it clicks at the landing point (100, 50).
  for (const auto& [swipe, then] :
       {std::pair{TouchTaps::kSwipePixels, kNothing}, std::pair{16, tap(100, 50)}}) {
    TouchTaps taps;
    // Set before the finger lands, so the whole touch is judged by one distance.
    taps.set_swipe_pixels(swipe);
    taps.down(7, 100, 50);
    taps.moved(7, 110, 50);
    EXPECT_EQ(taps.up(7, 110, 50), then) << "swipe distance " << swipe;
  }
}

}  // namespace
