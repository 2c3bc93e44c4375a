// SPDX-License-Identifier: Zlib
// Every test starts on a fresh headless machine with the library as at program load.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kivlib/kivlib.h"
#include "platform/machine.h"

namespace kivtest {

// The status the program ended with inside `f` (exits are caught as ExitRequest); a test
// failure, and 0, when it did not end.
int exit_status(const std::function<void()>& f);

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Override to start on a machine configured otherwise.
  virtual platform::MachineConfig config() const { return {}; }

  // Enters mode 101h and makes the 640x480 VESA real screen the output screen.
  void enter_vesa640();
  // A memory screen of w x h made the output screen; released by the fixture.
  kivlib::Screen& memory_screen(uint16_t w, uint16_t h);
  // The byte of display memory at linear offset `off`, as the program drew it.
  uint8_t vram(uint32_t off);
  // The traced calls of interrupt `intno`, in order.
  std::vector<platform::TraceEvent> traced(uint8_t intno) const;
  // The window positions the library asked for while tracing was on, in order.
  std::vector<uint16_t> bank_switches() const;

  platform::Machine* m = nullptr;
  kivlib::Screen vesa;

 public:
  void TearDown() override;

 private:
  std::vector<std::unique_ptr<kivlib::Screen>> screens_;
};

}  // namespace kivtest
