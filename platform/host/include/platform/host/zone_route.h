// SPDX-License-Identifier: Zlib
// The zones of the screen shown, as the program reports them to the back end that shows it, and
// the keyboard's way through them, which the window and the web page share: for people who
// cannot use a mouse, and for a screen reader that says what is under the pointer.
//
// The keys never reach the program. Each one becomes what a mouse user would do: move the
// pointer onto a zone, press and release the left button. The back end applies that through its
// own pointer path, so the program sees ordinary moves and clicks; a press and a release at the
// same instant are kept down by the mouse driver long enough for the program to see them.
//
//   next (Tab, Right, Down)         the pointer to the zone after the one under it, by number;
//                                   from no zone to the first, from the last to the first
//   previous (Shift+Tab, Left, Up)  the zone before; from no zone, or the first, to the last
//   press (Enter, Space)            a click where the pointer is
//   back (Escape)                   a click on the first zone that goes back; none: nothing
//
// With no zones reported no key does anything. A held key repeats the moves, never a click.
//
// Where a key puts the pointer in a zone: its centre (x + width / 2, y + height / 2) when the
// centre is the zone's own, that is when no lower-numbered zone covers it (the lower number wins
// where zones overlap, as in the program). Otherwise the pixel of its own that lies deepest
// inside what it keeps, so that the cursor is seen to stand in it: the farthest from any pixel
// not its own (in steps along rows, columns and diagonals; beyond the picture counts as not its
// own), and of those the nearest to its centre. A zone with no pixel of its own in the picture
// cannot be reached, and the keys pass it.
//
// Focus goes back where it came from, as a browser's Back does: every click on a zone (the
// keys' and the user's own) is noted, and taken as what changed the screen when the zones
// change next. A click on a zone that does not go back opened a screen, and its place is kept;
// a click on a back zone left that screen, and a key's click there takes the pointer back to the
// place of the click that opened it. Otherwise the pointer would stay where the back zone was,
// over whatever the screen shown again has there (the menu's exit zone, for a module's "back").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A zone in picture pixels, both ends included: columns x to x + width - 1, rows y to
// y + height - 1. The label and `back` may be left out where only the rectangle matters.
struct HostZone {
  int x, y, width, height, number;
  std::string label{};  // what the window's title and a screen reader say over it
  bool back = false;    // it goes back to the screen that opened this one
};

enum class ZoneKey {
  kNext,
  kPrevious,
  kPress,
  kBack,
};

// What a key asks of the back end: first the move, if any, then the click, if any.
// A picture pixel the pointer is sent to.
struct ZonePoint {
  int x = 0;
  int y = 0;
};

struct ZoneStep {
  bool move = false;
  int x = 0;  // picture pixel to move the pointer to
  int y = 0;
  bool click = false;  // press and release the left button there

  bool operator==(const ZoneStep&) const = default;
};

class ZoneRoute {
 public:
  // The zones of the screen shown, in any order; kept in number order.
  void set_zones(std::vector<HostZone> zones);
  // The picture the zones lie over; only its pixels can be reached.
  void set_picture_size(int width, int height);

  const std::vector<HostZone>& zones() const { return zones_; }
  // The lowest-numbered zone that holds pixel (x, y); nullptr over none.
  const HostZone* zone_at(int x, int y) const;
  // What `key` does with the pointer at picture pixel (x, y); `repeat`: the key is held and this
  // is its repetition.
  ZoneStep step(ZoneKey key, bool repeat, int x, int y);
  // Whether kNext (kPrevious) from `zone`, one of zones(), goes round from the last zone the keys
  // reach to the first (the first to the last): where a page lets Tab leave for its next control.
  // From no zone (nullptr): whether the keys reach no zone at all.
  bool goes_round(ZoneKey key, const HostZone* zone);

  // A left click at picture pixel (x, y), by a key's click or by the user's own button.
  void clicked(int x, int y, bool by_key);
  // Where focus goes back to after a key's click on a back zone changed the screen; taken once.
  std::optional<ZonePoint> take_return();

 private:
  struct Click {
    ZonePoint at;
    bool by_key;
    bool back;  // on a back zone
  };
  // Deep enough for any menu a person walks; the oldest places go first beyond it.
  static constexpr size_t kMaxOpeners = 64;

  struct Target {
    bool reachable = false;
    int x = 0;
    int y = 0;
  };

  // Where the keys put the pointer in each zone, worked out once for each set of zones.
  void plan();
  // The index of the first zone that can be reached from `from` on, in steps of `by` round the
  // zones; the zone count when none can.
  size_t reachable_from(size_t from, size_t by) const;
  ZoneStep move_to(size_t zone, bool click) const;
  // The zones changed: the click noted last, if any, opened a screen or left one.
  void follow_click();

  std::vector<HostZone> zones_;
  int width_ = 0;
  int height_ = 0;
  bool planned_ = false;
  std::vector<Target> targets_;     // one a zone, once planned
  std::optional<Click> click_;      // the last click on a zone, until the zones change
  std::vector<ZonePoint> openers_;  // the places of the clicks that opened the screens shown
  std::optional<ZonePoint> return_to_;
};

}  // namespace platform
