// What the back ends that show the machine as it runs (the window, the browser page) share:
// machine time paced to a host clock (HostPacer), and at every display frame host input taken
// and the frame presented, when the frame watch says it changed. A back end of this kind says
// how it paces, takes input and presents; the order of those is kept here.
#pragma once

#include "platform/backend.h"
#include "platform/frame_watch.h"
#include "platform/host_pacer.h"

namespace platform {

class PacedBackend : public Backend {
 public:
  // Looks at the host clock every HostPacer::kPaceStepNs of machine time, and at every display
  // frame takes host input and shows the frame. A stop signal caught ends the program here.
  void tick(Machine& machine) final;

 protected:
  PacedBackend(HostPacer::Clock host_now, FrameWatch::ColourLayout layout)
      : pacer_(host_now), watch_(layout) {}

  // Ties machine time to the host clock at the first look.
  virtual void start(Machine& machine) { pacer_.start(machine); }
  // Keeps machine time near the host clock: waits when it runs ahead.
  virtual void pace(Machine& machine) = 0;
  virtual void take_input(Machine& machine) = 0;
  // Shows what the watch holds; `change` tells what changed since the last call.
  virtual void present(FrameWatch::Change change) = 0;

  // Presents the frame as it is now.
  void present_now(Machine& machine);
  // Presents the frame that is due; the next falls due at the next display frame.
  void show(Machine& machine);

  HostPacer pacer_;
  FrameWatch watch_;
};

}  // namespace platform
