// SPDX-License-Identifier: Zlib
// What the back ends that show the machine as it runs (the window, the browser page) share:
// machine time paced to a host clock (HostPacer), and at every display frame host input taken
// and the frame presented, when the frame watch says it changed. A back end of this kind says
// how it paces, waits for and takes input, and presents; the order of those is kept here.
//
// A due frame waits while the program answers a changed mouse (Machine::answering_mouse), so
// that no frame shows its cursor taken away and not yet drawn back. On a still mouse the back
// end first shows the frame that is due, then waits for input until the next frame; once a frame
// has shown nothing new and the program has done nothing between two waits but poll the same
// answer, nothing can change until the host sends input, and it waits for that alone.
//
// Input: the back end maps its native input to host events and hands each to take(); one
// InputRouter (host_input.h) takes them to the mouse driver through the back end's pointer path
// (InputSink), and its policy says where each key goes and whether closing ends the program.
//
// Zones: the program reports the zones of the screen shown (set_zones). The keys walk them
// (ZoneRoute), and whenever the zone under the pointer changes, by a move, a key or new zones, the
// back end is told what it is called (show_label), for a title or a screen reader, and whether
// the next or previous key would go round from it past the end (show_ends), for a page whose Tab
// leaves for its next control there. The pointer is
// where the mouse driver has it: where the program draws its cursor.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/host/frame_watch.h"
#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/host/host_pacer.h"

namespace platform {

class PacedBackend : public Backend, public Host, protected InputSink {
 public:
  // The wait for input that lasts until input comes (wait_for_input).
  static constexpr int kUntilInput = -1;

  // Looks at the host clock every HostPacer::kPaceStepNs of machine time, and at every display
  // frame takes host input and shows the frame. A stop signal caught ends the program here.
  void tick(Machine& machine) final;
  // The program polls a still mouse.
  void idle(Machine& machine) final;
  // A BIOS wait: frames shown and input taken as they fall due, the host resting in between.
  void rest_until(Machine& machine, int64_t ns) final;

  // The zones of the screen shown now, in picture pixels; none: the keys do nothing.
  void set_zones(std::vector<HostZone> zones) final;
  // Where keys go and whether closing ends the program, from now on (at first HostPolicy's).
  void set_policy(std::unique_ptr<const HostPolicy> policy) final {
    router_.set_policy(std::move(policy));
  }
  // A wait for input alone ends by machine time `at_ns` (the latest one told counts); after it,
  // until the next is told, the waits end with each frame.
  void wake_by(int64_t at_ns) final { wake_ns_ = at_ns; }

 protected:
  PacedBackend(HostPacer::Clock host_now, FrameWatch::ColourLayout layout)
      : pacer_(host_now), watch_(layout), router_(*this) {}

  // Ties machine time to the host clock at the first look.
  virtual void start(Machine& machine) { pacer_.start(machine); }
  // Keeps machine time near the host clock: waits when it runs ahead.
  virtual void pace(Machine& machine) = 0;
  virtual void take_input(Machine& machine) = 0;
  // Waits for host input up to `ms` milliseconds (kUntilInput: for as long as it takes, or until
  // a stop signal), and takes what came.
  virtual void wait_for_input(Machine& machine, int ms) = 0;
  // Shows what the watch holds; `change` tells what changed since the last call.
  virtual void present(FrameWatch::Change change) = 0;

  // The zone under the pointer is another one: `label` is what it is called, empty over none.
  virtual void show_label(const std::string& label) { (void)label; }
  // Whether the key to the next zone (the previous) would go round from the zone under the
  // pointer; over none, whether the keys reach no zone at all.
  struct ZoneEnds {
    bool last = false;
    bool first = false;
    bool operator==(const ZoneEnds&) const = default;
  };
  virtual void show_ends(ZoneEnds ends) { (void)ends; }
  // set_zones() was called: zones() holds the new ones.
  virtual void zones_changed() {}

  const std::vector<HostZone>& zones() const { return router_.route().zones(); }
  // One host event, as the back end maps its native input. A key the policy gives the zones does
  // what it asks with the pointer where the mouse driver has it, as the user's own pointer would:
  // a move through pointer_to() (then key_moved_pointer()), then the left button pressed and
  // released through buttons_to(), the other buttons kept as the host holds them.
  void take(Machine& machine, const HostEvent& event);
  // How far a finger moves, in picture pixels, to swipe instead of tap (TouchTaps).
  void set_swipe_pixels(int pixels) { router_.touch().set_swipe_pixels(pixels); }

  // Presents the frame as it is now.
  void present_now(Machine& machine);
  // Presents the frame that is due; the next falls due at the next display frame.
  void show(Machine& machine);

  HostPacer pacer_;
  FrameWatch watch_;

 private:
  bool shown_unchanged_ = false;   // the last frame shown had nothing new
  bool shown_since_wait_ = false;  // a frame was shown since the last wait for input
  uint64_t idle_activity_ = 0;     // Machine::activity() when that wait ended
  int64_t wake_ns_ = -1;           // the program's own timeout, in machine time; none below 0

  int until_input_or_wake(const Machine& machine) const;
  // Tells show_label() when the zone under the pointer has another label.
  void follow_pointer(Machine& machine);

  InputRouter router_;
  std::string label_;  // the last one shown
  ZoneEnds ends_;      // the last ones shown
};

}  // namespace platform
