// SPDX-License-Identifier: Zlib
// Puts the output screen back when an operation returns, whichever way it returns.
#pragma once

#include "kivlib/vgabase.h"

namespace kivlib::detail {

// The output screen at construction, made current again at destruction; it may be none at all.
class KeepOutput {
 public:
  KeepOutput() : saved_(GetOut()) {}
  ~KeepOutput() { VGAOUT = saved_; }
  KeepOutput(const KeepOutput&) = delete;
  KeepOutput& operator=(const KeepOutput&) = delete;

 private:
  Screen* saved_;
};

}  // namespace kivlib::detail
