// What a back end does for the machine: feed it host input and take its picture.
//
// Call order: the machine calls tick() after every platform call (cheap: a back end checks
// the clock and returns), and idle() when the program polls the mouse and has got the same answer
// Machine::kSettledPolls times in a row. Neither is called re-entrantly.
#pragma once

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
};

}  // namespace platform
