// SPDX-License-Identifier: Zlib
// The one router of host input: the pointer and buttons reach the back end's pointer path as
// they came, and the policy decides where each key goes and whether closing ends the program.
// A sink of the test's own records what the router asks of the back end.
#include "platform/host/host_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/machine.h"

namespace {

using platform::HostEvent;
using platform::HostKey;
using platform::KeyGoes;
using platform::KeyPress;

// What the router asked, one entry a call: "pointer X Y", "buttons B", "follow X Y", "close".
class RecordingSink final : public platform::InputSink {
 public:
  ~RecordingSink() = default;
  std::vector<std::string> calls;

  void pointer_to(platform::Machine& machine, int x, int y) override {
    machine.mouse().move_to(x * platform::kUnitsPerPixel, y * platform::kUnitsPerPixel);
    calls.push_back("pointer " + std::to_string(x) + " " + std::to_string(y));
  }
  void buttons_to(platform::Machine&, uint8_t buttons) override {
    calls.push_back("buttons " + std::to_string(buttons));
  }
  void key_moved_pointer(int x, int y) override {
    calls.push_back("follow " + std::to_string(x) + " " + std::to_string(y));
  }
  void close(platform::Machine&) override { calls.push_back("close"); }
};

// A policy that sends every key to one place and may keep the program open when closed.
class FixedPolicy : public platform::HostPolicy {
 public:
  FixedPolicy(KeyGoes goes, bool close_ends) : goes_(goes), close_ends_(close_ends) {}
  KeyGoes key_goes(const KeyPress&) const override { return goes_; }
  bool close_ends() const override { return close_ends_; }

 private:
  KeyGoes goes_;
  bool close_ends_;
};

class HostInputTest : public ::testing::Test {
 protected:
  HostInputTest() {
    router.route().set_zones({{100, 40, 20, 10, 1, "uno"}, {300, 200, 40, 40, 2, "dos", true}});
    router.route().set_picture_size(640, 480);
    // The mouse's range over the whole picture, as a program in a 640x480 mode sets it.
    for (const uint16_t service : {7, 8}) {
      platform::REGS regs{};
      regs.x.ax = service;
      regs.x.dx = static_cast<uint16_t>((service == 7 ? 639 : 479) * platform::kUnitsPerPixel);
      machine.mouse().service(regs, 0);
    }
  }
  std::vector<std::string> take(const HostEvent& event) {
    sink.calls.clear();
    router.take(machine, event);
    return sink.calls;
  }

  platform::Machine machine{platform::MachineConfig{},
                            std::make_unique<platform::HeadlessBackend>()};
  RecordingSink sink;
  platform::InputRouter router{sink};
};

using Calls = std::vector<std::string>;

// The default policy is the window's and the page's behaviour: each key the zones know walks
// them, as a move the host pointer follows and a left click; Shift turns Tab round; a key held
// with Ctrl, Alt or the system key is the desktop's and does nothing; closing ends the program.
TEST_F(HostInputTest, TheDefaultPolicyWalksTheZonesAndClosingEnds) {
  struct Case {
    const char* what;
    HostEvent event;
    Calls calls;
  } cases[] = {
      {"pointer", HostEvent::pointer(5, 6), {"pointer 5 6"}},
      {"buttons", HostEvent::buttons_held(3), {"buttons 3"}},
      {"Tab from no zone",
       HostEvent::pressed({HostKey::kTab}),
       {"pointer 110 45", "follow 110 45"}},
      {"Right", HostEvent::pressed({HostKey::kRight}), {"pointer 320 220", "follow 320 220"}},
      {"Shift+Tab", HostEvent::pressed({HostKey::kTab, true}), {"pointer 110 45", "follow 110 45"}},
      {"Enter", HostEvent::pressed({HostKey::kEnter}), {"buttons 1", "buttons 0"}},
      {"Escape",
       HostEvent::pressed({HostKey::kEscape}),
       {"pointer 320 220", "follow 320 220", "buttons 1", "buttons 0"}},
      {"Ctrl+Tab", HostEvent::pressed({HostKey::kTab, false, true}), {}},
      {"held Space", HostEvent::pressed({HostKey::kSpace, false, false, true}), {}},
      {"close", HostEvent::close(), {"close"}},
  };
  for (const Case& c : cases) EXPECT_EQ(take(c.event), c.calls) << c.what;
}

// Another policy can keep keys from the zones (for the program's own keyboard, or for none) and
// keep the program open when the window is closed; the pointer reaches the mouse all the same.
TEST_F(HostInputTest, APolicyDecidesWhereKeysGoAndWhetherClosingEnds) {
  for (const KeyGoes goes : {KeyGoes::kProgram, KeyGoes::kNowhere}) {
    router.set_policy(std::make_unique<FixedPolicy>(goes, false));
    EXPECT_EQ(take(HostEvent::pressed({HostKey::kTab})), Calls{});
    EXPECT_EQ(take(HostEvent::pressed({HostKey::kEnter})), Calls{});
    EXPECT_EQ(take(HostEvent::close()), Calls{});
    EXPECT_EQ(take(HostEvent::pointer(7, 8)), Calls{"pointer 7 8"});
  }
  router.set_policy(std::make_unique<FixedPolicy>(KeyGoes::kZones, true));
  EXPECT_EQ(take(HostEvent::pressed({HostKey::kTab, false, true})),
            (Calls{"pointer 110 45", "follow 110 45"}));
  EXPECT_EQ(take(HostEvent::close()), Calls{"close"});
}

// Until the program has read the keyboard, keys walk the zones and the others go nowhere; once it
// has (any int 16h call), every key goes to its buffer and none to the zones. A key whose text
// comes apart (pc 0) carries nothing for the program.
TEST_F(HostInputTest, AProgramThatReadsTheKeyboardGetsEveryKey) {
  const KeyPress enter{HostKey::kEnter, false, false, false, 0x1C0D};
  const KeyPress letter{HostKey::kOther, false, false, false, 0x2368};
  const KeyPress ctrl_tab{HostKey::kTab, false, true, false, 0x0F09};
  const KeyPress space_before_its_text{HostKey::kSpace};
  platform::Keyboard& keyboard = machine.keyboard();
  EXPECT_EQ(take(HostEvent::pressed(enter)), (Calls{"buttons 1", "buttons 0"}));
  EXPECT_EQ(take(HostEvent::pressed(letter)), Calls{});
  EXPECT_TRUE(keyboard.empty());

  platform::REGS regs{};
  regs.h.ah = 0x01;
  platform::InterruptCall look{regs};
  machine.interrupt(0x16, look);
  for (const KeyPress& press : {enter, letter, ctrl_tab, space_before_its_text}) {
    EXPECT_EQ(take(HostEvent::pressed(press)), Calls{});
  }
  ASSERT_EQ(keyboard.size(), 3u);
  for (const uint16_t key : {0x1C0D, 0x2368, 0x0F09}) EXPECT_EQ(keyboard.take(), key);
}

// The kiosk's policy: closing the window does nothing, the operator's chord
// (Ctrl+Shift+Escape) ends the program as closing would otherwise, and every other key goes
// where the default policy sends it.
TEST_F(HostInputTest, TheKioskPolicyKeepsTheWindowAndEndsOnTheOperatorsChord) {
  router.set_policy(std::make_unique<platform::KioskPolicy>());
  struct Case {
    const char* what;
    HostEvent event;
    Calls calls;
  } cases[] = {
      {"close", HostEvent::close(), {}},
      {"Ctrl+Shift+Escape", HostEvent::pressed({HostKey::kEscape, true, true}), {"close"}},
      {"held Ctrl+Shift+Escape", HostEvent::pressed({HostKey::kEscape, true, true, true}), {}},
      {"Ctrl+Escape", HostEvent::pressed({HostKey::kEscape, false, true}), {}},
      {"Shift+Escape",
       HostEvent::pressed({HostKey::kEscape, true}),
       {"pointer 320 220", "follow 320 220", "buttons 1", "buttons 0"}},
      {"Ctrl+Shift+Tab", HostEvent::pressed({HostKey::kTab, true, true}), {}},
      {"Tab", HostEvent::pressed({HostKey::kTab}), {"pointer 110 45", "follow 110 45"}},
  };
  for (const Case& c : cases) EXPECT_EQ(take(c.event), c.calls) << c.what;
}

}  // namespace
