// SPDX-License-Identifier: Zlib
// A software interrupt's handler, as the machine's table of interrupts holds it: its name in the
// trace, what a call costs in machine time, and the call itself, which tells whether the program
// was waiting on it.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace platform {

class Machine;

// One call as the program made it: the registers in and out, and the segment registers'
// stand-ins of the call forms that pass them.
struct InterruptCall {
  REGS& regs;
  void* es_di = nullptr;  // the far buffer of int86x (VBE 4F00h, 4F01h)
  uint16_t es = 0;        // ES of intr's register pack
};

// What a call tells of a program that waits for something to change.
enum class Poll : uint8_t {
  kNone,     // not a waiting poll: the program is doing something
  kChanged,  // a poll whose answer differs from the one its query got last
  kSame,     // a poll answered as last time: the program waits
  // Answered as last time, but the answer will change with machine time alone (a quick click
  // still reported down): the host must not rest on it.
  kSameUntilLater,
};

class InterruptService {
 public:
  // `name` as the trace writes it after "int " (a literal: the trace keeps the pointer).
  InterruptService(const char* name, int64_t cost_ns) : name_(name), cost_ns_(cost_ns) {}
  virtual ~InterruptService() = default;
  InterruptService(const InterruptService&) = delete;
  InterruptService& operator=(const InterruptService&) = delete;

  // Answers one call on `machine`, leaving the answer in call.regs.
  virtual Poll call(Machine& machine, InterruptCall& call) = 0;

  const char* name() const { return name_; }
  int64_t cost_ns() const { return cost_ns_; }

 private:
  const char* name_;
  int64_t cost_ns_;
};

}  // namespace platform
