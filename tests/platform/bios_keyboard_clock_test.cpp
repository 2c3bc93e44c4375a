// SPDX-License-Identifier: Zlib
// The BIOS keyboard (int 16h) and clock (int 1Ah, int 15h 86h): the keys of the US layout, the
// type-ahead buffer, the waits, and the answers a reference BIOS gave to the same calls
// (tests/fixtures/bios/probe16.asm, its output beside it).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/clock_service.h"
#include "platform/headless.h"
#include "platform/keyboard_service.h"
#include "platform/machine.h"
#include "platform/pc_keys.h"
#include "support/interrupts.h"

namespace {

using kivtest::interrupt;
using platform::InputEvent;
using platform::kNsPerMs;

constexpr int64_t kSecondNs = 1000 * kNsPerMs;

class BiosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<platform::HeadlessBackend>();
    headless = backend.get();
    m = &platform::install_machine(
        std::make_unique<platform::Machine>(platform::MachineConfig{}, std::move(backend)));
  }
  void key_at(int64_t at_ns, uint16_t key) {
    InputEvent event{at_ns, InputEvent::Kind::Key};
    event.key = key;
    headless->schedule(event);
  }
  bool zero_flag(const platform::REGS& regs) { return (regs.x.flags & platform::kZeroFlag) != 0; }

  platform::Machine* m = nullptr;
  platform::HeadlessBackend* headless = nullptr;
};

std::map<std::string, unsigned> read_probe_output(const std::string& path) {
  std::ifstream in(path);
  std::map<std::string, unsigned> values;
  std::string name, hex;
  while (in >> name >> hex) values[name] = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
  return values;
}

// The probe's calls, made on the emulated PC, give what they gave on the reference.
TEST_F(BiosTest, AnswersAsTheReferenceBiosDid) {
  std::map<std::string, unsigned> got;
  got["empty_01h_zf"] = interrupt(0x16, 0x0100).x.flags & platform::kZeroFlag;
  interrupt(0x16, 0x0500, 0, 0x4BE0);
  got["look_01h_left"] = interrupt(0x16, 0x0100).x.ax;
  got["look_11h_left"] = interrupt(0x16, 0x1100).x.ax;
  got["take_00h_left"] = interrupt(0x16, 0x0000).x.ax;
  interrupt(0x16, 0x0500, 0, 0x4BE0);
  got["take_10h_left"] = interrupt(0x16, 0x1000).x.ax;
  interrupt(0x16, 0x0500, 0, 0x8500);
  interrupt(0x16, 0x0500, 0, 0x2368);
  got["take_00h_after_f11"] = interrupt(0x16, 0x0000).x.ax;
  got["empty_after_zf"] = interrupt(0x16, 0x0100).x.flags & platform::kZeroFlag;
  unsigned stored = 0;
  while (stored < 20 && interrupt(0x16, 0x0500, 0, 0x1E61).h.al == 0) ++stored;
  got["capacity"] = stored;
  unsigned drained = 0;
  while (!zero_flag(interrupt(0x16, 0x1100))) {
    interrupt(0x16, 0x1000);
    ++drained;
  }
  got["drained"] = drained;
  // Not in the probe: the keypad's Enter and '/', as the older and the extended functions give
  // them.
  interrupt(0x16, 0x0500, 0, 0xE00D);
  EXPECT_EQ(interrupt(0x16, 0x0000).x.ax, 0x1C0D);
  interrupt(0x16, 0x0500, 0, 0xE02F);
  EXPECT_EQ(interrupt(0x16, 0x0100).x.ax, 0x352F);
  EXPECT_EQ(interrupt(0x16, 0x1000).x.ax, 0xE02F);
  const platform::REGS before = interrupt(0x1A, 0x0000);
  const platform::REGS wait = interrupt(0x15, 0x8600, 0, 0x000F, 0x4240);
  const platform::REGS after = interrupt(0x1A, 0x0000);
  got["midnight_flag"] = after.h.al;
  got["wait_86h_cf"] = wait.x.flags & 1;
  got["wait_86h_ah"] = wait.h.ah;
  const unsigned ticks = after.x.dx - before.x.dx;

  std::map<std::string, unsigned> reference =
      read_probe_output(KIVLIB_SOURCE_DIR "/tests/fixtures/bios/probe16.txt");
  ASSERT_EQ(reference.size(), 13u);
  // A second of ticks is 18 or 17, as the second starts in a tick.
  EXPECT_NEAR(ticks, reference["ticks_over_1s_wait"], 1);
  reference.erase("ticks_over_1s_wait");
  EXPECT_EQ(got, reference);
}

// The keys typed at the reference PC (keys16_typed.txt, by SDL's names) as its int 16h 10h gave
// them (keys16.txt).
TEST(PcKeys, TheKeysTypedAtTheReferenceAreTheSame) {
  std::ifstream names(KIVLIB_SOURCE_DIR "/tests/fixtures/bios/keys16_typed.txt");
  std::ifstream keys(KIVLIB_SOURCE_DIR "/tests/fixtures/bios/keys16.txt");
  std::string name, hex;
  int compared = 0;
  while (std::getline(names, name) && std::getline(keys, hex)) {
    const auto key = static_cast<uint16_t>(std::stoul(hex, nullptr, 16));
    EXPECT_EQ(platform::pc_key_of_name(name), key) << name;
    ++compared;
  }
  EXPECT_EQ(compared, 35);
}

TEST(PcKeys, NamesAndCharactersGiveTheKeysOfAUsLayout) {
  const struct {
    const char* name;
    std::optional<uint16_t> key;
  } named[] = {{"H", 0x2368},
               {"Shift+H", 0x2348},
               {"Return", 0x1C0D},
               {"Escape", 0x011B},
               {"Space", 0x3920},
               {"Backspace", 0x0E08},
               {"Tab", 0x0F09},
               {"Shift+Tab", 0x0F00},
               {"Left", 0x4BE0},
               {"Up", 0x48E0},
               {"Delete", 0x53E0},
               {"F1", 0x3B00},
               {"F10", 0x4400},
               {"F12", 0x8600},
               {"1", 0x0231},
               {"Shift+1", 0x0221},
               {"Ctrl+C", 0x2E03},
               {"Alt+X", 0x2D00},
               {"Ctrl+Shift+A", 0x1E01},
               {"-", 0x0C2D},
               {"/", 0x352F},
               {"h", std::nullopt},
               {"Shift+", std::nullopt},
               {"Keypad 5", std::nullopt}};
  for (const auto& c : named) EXPECT_EQ(platform::pc_key_of_name(c.name), c.key) << c.name;

  const struct {
    char c;
    std::optional<uint16_t> key;
  } typed[] = {{'h', 0x2368}, {'A', 0x1E41}, {'!', 0x0221},        {' ', 0x3920},
               {'"', 0x2822}, {'~', 0x297E}, {'\n', std::nullopt}, {'\x7F', std::nullopt}};
  for (const auto& c : typed) EXPECT_EQ(platform::pc_key_typing(c.c), c.key) << int{c.c};
}

// What the recorder writes for a key is what the player reads back.
TEST(PcKeys, EveryKeyNamedIsReadBackFromItsName) {
  for (const char* name : {"A", "Shift+A", "Ctrl+A", "Alt+A", "Return", "Left", "F11", "Escape",
                           "Shift+Tab", "=", "Shift+="}) {
    const std::optional<uint16_t> key = platform::pc_key_of_name(name);
    ASSERT_TRUE(key) << name;
    EXPECT_EQ(platform::pc_key_of_name(platform::name_of_pc_key(*key)), key) << name;
  }
  EXPECT_EQ(platform::name_of_pc_key(0x2368), "H");
  EXPECT_EQ(platform::name_of_pc_key(0x0F00), "Shift+Tab");
  EXPECT_EQ(platform::name_of_pc_key(0x7F00), "");
}

// 00h waits for a key that comes later, the host resting meanwhile: machine time moves on in the
// back end's idle steps, a few calls and no spinning.
TEST_F(BiosTest, ReadingAKeyWaitsUntilOneComes) {
  key_at(300 * kNsPerMs, 0x2368);
  key_at(300 * kNsPerMs, 0x1C0D);
  EXPECT_EQ(interrupt(0x16, 0x0000).x.ax, 0x2368);
  EXPECT_GE(m->now_ns(), 300 * kNsPerMs);
  EXPECT_LT(m->now_ns(), 301 * kNsPerMs);
  EXPECT_EQ(interrupt(0x16, 0x1000).x.ax, 0x1C0D);  // there already: no wait
  EXPECT_LT(m->now_ns(), 301 * kNsPerMs);
  EXPECT_EQ(m->counters().calls(0x16), 2u);
}

// A program looking for a key in a loop lets the host rest once the answer repeats; a look does
// not take the key.
TEST_F(BiosTest, LookingForAKeyIsAWaitingPoll) {
  key_at(500 * kNsPerMs, 0x011B);
  int looks = 0;
  platform::REGS answer{};
  do {
    answer = interrupt(0x16, 0x1100);
    ++looks;
  } while (zero_flag(answer) && looks < 1000);
  EXPECT_EQ(answer.x.ax, 0x011B);
  EXPECT_LT(looks, 100);  // 10 ms idle steps, not 5 us calls
  EXPECT_GE(m->now_ns(), 500 * kNsPerMs);
  EXPECT_FALSE(zero_flag(interrupt(0x16, 0x0100)));
  EXPECT_EQ(interrupt(0x16, 0x0000).x.ax, 0x011B);
  EXPECT_TRUE(zero_flag(interrupt(0x16, 0x0100)));
}

TEST_F(BiosTest, ShiftFlagsComeAsTheHostHoldsThem) {
  m->keyboard().set_shift_flags(0x0106);  // left Shift and Ctrl, left Ctrl held
  const platform::REGS old = interrupt(0x16, 0x0200);
  EXPECT_EQ(old.h.al, 0x06);
  EXPECT_EQ(old.h.ah, 0x02);  // left as it was
  EXPECT_EQ(interrupt(0x16, 0x1200).x.ax, 0x0106);
}

// Past 15 keys the buffer drops what comes, and keeps the first 15 in order.
TEST_F(BiosTest, TheTypeAheadBufferHoldsFifteenKeys) {
  platform::Keyboard& keyboard = m->keyboard();
  for (uint16_t k = 1; k <= 15; ++k) EXPECT_TRUE(keyboard.push(k)) << k;
  EXPECT_FALSE(keyboard.push(16));
  for (uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(interrupt(0x16, 0x1000).x.ax, k);
  EXPECT_TRUE(keyboard.push(17));  // room again
  EXPECT_EQ(interrupt(0x16, 0x1000).x.ax, 17);
}

TEST(BiosTicks, CountMachineTimeAt18Point2065ASecond) {
  const struct {
    int64_t seconds;
    int64_t ticks;
  } cases[] = {{0, 0}, {1, 18}, {10, 182}, {3600, 65543}, {86400, 1573040}, {86401, 1573058}};
  for (const auto& c : cases) EXPECT_EQ(platform::bios_ticks(c.seconds * kSecondNs), c.ticks);
  EXPECT_EQ(platform::bios_ticks(kSecondNs - 1), 18);  // 18.2: the 18th tick came at 0.989 s
  EXPECT_EQ(platform::bios_ticks(988 * kNsPerMs), 17);
  for (const int64_t tick : {1, 18, 19, 65543, 1573040, 1573041, 100'000'000}) {
    const int64_t start = platform::tick_start_ns(tick);
    EXPECT_EQ(platform::bios_ticks(start), tick) << tick;
    EXPECT_EQ(platform::bios_ticks(start - 1), tick - 1) << tick;
  }
}

// The count goes back to 0 after 24 hours; the read after a midnight says so, once.
TEST_F(BiosTest, TheTickCountWrapsAtMidnightAndTellsItOnce) {
  m->advance_to(3600 * kSecondNs);
  platform::REGS regs = interrupt(0x1A, 0x0000);
  EXPECT_EQ((uint32_t{regs.x.cx} << 16) | regs.x.dx, 65543u);
  EXPECT_EQ(regs.h.al, 0);
  m->advance_to((86400 + 1) * kSecondNs);
  regs = interrupt(0x1A, 0x0000);
  EXPECT_EQ((uint32_t{regs.x.cx} << 16) | regs.x.dx, 18u);
  EXPECT_NE(regs.h.al, 0);
  EXPECT_EQ(interrupt(0x1A, 0x0000).h.al, 0);
}

// A program waiting for the next tick polls int 1Ah: the host rests on the repeated answer.
TEST_F(BiosTest, WaitingForTheNextTickRestsTheHost) {
  const uint16_t first = interrupt(0x1A, 0x0000).x.dx;
  int reads = 1;
  while (interrupt(0x1A, 0x0000).x.dx == first && reads < 100'000) ++reads;
  EXPECT_LE(reads, platform::Machine::kSettledPolls + 1);
  EXPECT_GE(m->now_ns(), platform::tick_start_ns(1));
  EXPECT_LT(m->now_ns(), platform::tick_start_ns(1) + 10'000);  // the wait and a call or two
}

// 15h/86h waits the microseconds asked, and input that comes meanwhile is taken on the way.
TEST_F(BiosTest, AWaitPassesThatMuchMachineTimeAndTakesInput) {
  key_at(400 * kNsPerMs, 0x2368);
  const int64_t start = m->now_ns();
  const platform::REGS regs = interrupt(0x15, 0x8600, 0, 0x0007, 0xA120);  // 500,000 us
  EXPECT_EQ(m->now_ns() - start, 500 * kNsPerMs + 5'000);  // and the call's own cost
  EXPECT_EQ(regs.x.cflag, 0);
  EXPECT_EQ(m->keyboard().size(), 1u);
  EXPECT_EQ(headless->input_pending(), false);
}

}  // namespace
