// SPDX-License-Identifier: Zlib
// The machine's tables: a service installed for an interrupt answers it, is counted and traced
// by its own name and costs its own time; a waiting poll of any service lets the host rest; a
// port answers only through the device that attached it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/headless.h"
#include "platform/interrupt_service.h"
#include "platform/machine.h"
#include "support/interrupts.h"
#include "support/machine_fixture.h"

namespace {

using platform::InterruptCall;
using platform::Machine;
using platform::Poll;

// A service as a later BIOS call would be: AH=00h reads the tick count (machine time in
// milliseconds, into CX:DX), AH=01h polls and answers what the test says of a waiting program.
class ProbeService final : public platform::InterruptService {
 public:
  static constexpr int64_t kCostNs = 7'000;
  ProbeService() : InterruptService("1Ah", kCostNs) {}
  Poll call(Machine& machine, InterruptCall& call) override {
    if (call.regs.h.ah == 0x00) {
      const int64_t ms = machine.now_ns() / platform::kNsPerMs;
      call.regs.x.cx = static_cast<uint16_t>(ms >> 16);
      call.regs.x.dx = static_cast<uint16_t>(ms);
      return Poll::kNone;
    }
    return poll;
  }
  Poll poll = Poll::kSame;
};

class ServiceTableTest : public kivtest::MachineTest {
 protected:
  ProbeService& install_probe() {
    auto probe = std::make_unique<ProbeService>();
    ProbeService& installed = *probe;
    m->install(0x1A, std::move(probe));
    return installed;
  }
};

TEST_F(ServiceTableTest, AnInterruptWithoutServiceChangesNothing) {
  m->set_tracing(true);
  const platform::REGS answer = kivtest::interrupt(0x60, 0x0000, 1, 2, 3);
  EXPECT_EQ(answer.x.ax, 0x0000);
  EXPECT_EQ(answer.x.dx, 3);
  EXPECT_EQ(m->counters().calls(0x60), 0u);
  EXPECT_TRUE(m->trace().empty());
  EXPECT_EQ(m->now_ns(), 0);
  kivtest::interrupt(0x1000 + 0x10, 0x4F02, 0x101);  // no interrupt number: not int 10h
  EXPECT_EQ(m->card().mode(), 3);
}

TEST_F(ServiceTableTest, AnInstalledServiceAnswersIsCountedTracedAndCharged) {
  install_probe();
  m->advance_to(70'000 * platform::kNsPerMs);
  m->set_tracing(true);
  const int64_t before = m->now_ns();
  const platform::REGS answer = kivtest::interrupt(0x1A, 0x0000, 0, 0, 0x1234);
  EXPECT_EQ((uint32_t{answer.x.cx} << 16) | answer.x.dx, 70'000u);
  EXPECT_EQ(m->now_ns() - before, ProbeService::kCostNs);
  EXPECT_EQ(m->counters().calls(0x1A), 1u);
  ASSERT_EQ(m->trace().size(), 1u);
  EXPECT_EQ(m->trace()[0].intno, 0x1A);
  EXPECT_EQ(to_string(m->trace()[0]), "int 1Ah ax=0000 bx=0000 cx=0000 dx=1234");
}

// What the service says of a poll decides whether the host may rest: machine time skips to the
// next input event once kSettledPolls answers came back the same, and only then.
TEST_F(ServiceTableTest, AWaitingPollOfAnyServiceLetsTheHostRest) {
  constexpr int64_t kAt = 3'000'000'000;
  struct Case {
    Poll poll;
    bool rests;
  } cases[] = {
      {Poll::kSame, true},
      {Poll::kSameUntilLater, false},
      {Poll::kChanged, false},
      {Poll::kNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.poll));
    m = &platform::reset_headless_machine();
    dynamic_cast<platform::HeadlessBackend&>(m->backend())
        .schedule({kAt, platform::InputEvent::Kind::Buttons, 0, 0, 1});
    install_probe().poll = c.poll;
    const uint64_t activity = m->activity();
    constexpr int kPolls = 1000;
    for (int i = 0; i < kPolls; ++i) kivtest::interrupt(0x1A, 0x0100);
    EXPECT_EQ(m->now_ns() >= kAt, c.rests);
    const bool repeated = c.poll == Poll::kSame || c.poll == Poll::kSameUntilLater;
    EXPECT_EQ(m->activity() - activity, repeated ? 0u : uint64_t{kPolls});
  }
}

// A device that takes any byte and answers the last one, as a keyboard controller's data port
// would be attached.
class LatchDevice final : public platform::PortDevice {
 public:
  uint8_t read_port(uint16_t, int64_t) override { return last; }
  void write_port(uint16_t, uint8_t value) override {
    last = value;
    ++writes;
  }
  uint8_t last = 0;
  int writes = 0;
};

TEST_F(ServiceTableTest, PortsAnswerThroughTheDeviceThatAttachedThem) {
  LatchDevice latch;
  m->ports().attach(0x60, 1, latch);
  // A run that goes to the latch, the DAC and nowhere, in one call: each write to its owner.
  const std::vector<platform::PortWrite> writes = {{0x3C8, 5}, {0x3C9, 1}, {0x60, 0xAB}, {0x3C9, 2},
                                                   {0x3C9, 3}, {0x61, 9},  {0x60, 0xCD}};
  platform::outportb_each(writes.data(), writes.size());
  EXPECT_EQ(latch.writes, 2);
  EXPECT_EQ(platform::inportb(0x60), 0xCD);
  EXPECT_EQ(platform::inportb(0x61), 0xFF);
  EXPECT_EQ(m->dac().levels()[15], 1);
  EXPECT_EQ(m->dac().levels()[17], 3);
  EXPECT_EQ(m->counters().port_writes(0x60), 2u);
  EXPECT_EQ(m->counters().port_writes(0x61), 1u);
  EXPECT_EQ(m->counters().port_writes(0x3C9), 3u);
  EXPECT_EQ(m->counters().port_reads(0x60), 1u);
}

TEST_F(ServiceTableTest, APortIsAttachedOnceAndInsideTheIsaRange) {
  LatchDevice latch;
  EXPECT_THROW(m->ports().attach(0x3C9, 1, latch), std::logic_error);  // the DAC's
  EXPECT_THROW(m->ports().attach(0x3FF, 2, latch), std::out_of_range);
  m->ports().attach(0x3FF, 1, latch);
  platform::outportb(0x3FF, 0x11);
  EXPECT_EQ(platform::inportb(0x3FF), 0x11);
  EXPECT_EQ(platform::inportb(0x13FF), 0xFF) << "only ten address lines reach a card";
}

}  // namespace
