// SPDX-License-Identifier: Zlib
#include "support/machine_fixture.h"

namespace kivtest {

// Gives each test a reset machine and library, lends it screens, and filters the machine's trace
// for it. SetUp turns on the catching of exits, which lets exit_status receive a program's end as
// an exception.
int exit_status(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::ExitRequest& exit) {
    return exit.status;
  }
  ADD_FAILURE() << "the program did not end";
  return 0;
}

void MachineTest::SetUp() {
  m = &platform::reset_headless_machine(config());
  m->catch_exits();
  kivlib::detail::reset_library();
}

void MachineTest::TearDown() {
  // The library must release each screen while its Screen object still exists, so this comes
  // before the clear.
  for (auto& screen : screens_) kivlib::ClearScreen(*screen);
  screens_.clear();
}

void MachineTest::enter_vesa640() {
  // A failed ASSERT returns from this helper only; the test itself goes on, with vesa not set up.
  ASSERT_EQ(kivlib::InitGraphMode(kivlib::VESA640), -1);
  kivlib::NewRealVesa(vesa);
  kivlib::SetOut(vesa);
}

kivlib::Screen& MachineTest::memory_screen(uint16_t w, uint16_t h) {
  auto screen = std::make_unique<kivlib::Screen>();
  EXPECT_EQ(kivlib::NewScreen(*screen, w, h), 1);
  kivlib::SetOut(*screen);
  // Only the pointer moves, so references handed out earlier stay valid when the vector grows.
  screens_.push_back(std::move(screen));
  return *screens_.back();
}

uint8_t MachineTest::vram(uint32_t off) { return m->card().memory().at(off); }

std::vector<platform::TraceEvent> MachineTest::traced(uint8_t intno) const {
  std::vector<platform::TraceEvent> events;
  for (const platform::TraceEvent& e : m->trace()) {
    if (e.kind == platform::TraceEvent::Kind::Interrupt && e.intno == intno) events.push_back(e);
  }
  return events;
}

std::vector<uint16_t> MachineTest::bank_switches() const {
  std::vector<uint16_t> positions;
  for (const platform::TraceEvent& e : traced(0x10)) {
    // 4F05h is the VESA window control function, which takes the window position in DX.
    if (e.a == 0x4F05) positions.push_back(e.d);
  }
  return positions;
}

}  // namespace kivtest
