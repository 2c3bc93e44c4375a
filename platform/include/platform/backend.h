// SPDX-License-Identifier: Zlib
// What a back end does for the machine: feed it host input and take its picture.
//
// Call order: the machine calls tick() after a platform call once machine time has reached
// next_tick_ns(), and after every call while a stop signal is pending; idle() when the program
// polls the mouse and has got the same answer Machine::kSettledPolls times in a row. Neither is
// called re-entrantly.
#pragma once

#include <cstdint>

namespace platform {

class Machine;

class Backend {
 public:
  virtual ~Backend() = default;
  // Machine time has moved on: deliver due input, present a frame when one is due.
  virtual void tick(Machine& machine) = 0;
  // The program is waiting on a still mouse: a back end may block until input or a frame is
  // due, and may move machine time on to match (Machine::advance_to).
  virtual void idle(Machine& machine) = 0;
  // The program waits until machine time `ns` (int 15h, 86h). By default machine time goes
  // straight there, the back end ticked whenever its work falls due on the way: right for a back
  // end whose time is virtual. One that paces to the host rests instead.
  virtual void rest_until(Machine& machine, int64_t ns);

  // Machine time from which tick() may have work to do. The machine reads it after every call,
  // so it is a plain value: a port access then costs a compare instead of a call.
  int64_t next_tick_ns() const { return next_tick_ns_; }

 protected:
  // A back end keeps this at or before the time its next work falls due; a tick that comes
  // early finds nothing to do. One that never sets it is ticked after every call.
  void tick_from(int64_t ns) { next_tick_ns_ = ns; }

 private:
  int64_t next_tick_ns_ = 0;
};

}  // namespace platform
