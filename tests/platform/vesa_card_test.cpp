// SPDX-License-Identifier: Zlib
// The VESA card as the program sees it through interrupt 10h and the window at A000h.
#include <algorithm>
#include <array>
#include <cstring>

#include "support/interrupts.h"
#include "support/machine_fixture.h"

namespace {

using platform::REGS;

constexpr uint16_t kOk = 0x004F;
constexpr uint16_t kFailed = 0x014F;

REGS int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, void* es_di = nullptr) {
  return kivtest::interrupt(0x10, ax, bx, cx, dx, es_di);
}

uint16_t word_at(const uint8_t* block, int at) {
  return static_cast<uint16_t>(block[at] | block[at + 1] << 8);
}

uint16_t set_mode(uint16_t mode) { return int10(0x4F02, mode).x.ax; }
uint16_t set_window(uint16_t position) { return int10(0x4F05, 0x0000, 0, position).x.ax; }
uint16_t window_position() { return int10(0x4F05, 0x0100).x.dx; }
uint16_t current_mode() { return int10(0x4F03).x.bx; }

class VesaCardTest : public kivtest::MachineTest {};

struct ModeCase {
  uint16_t mode;
  uint16_t width;
  uint16_t height;
};
constexpr ModeCase kModes[] = {
    {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}, {0x107, 1280, 1024}};

TEST_F(VesaCardTest, ModeInformationOfEveryVesaMode) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.mode);
    std::array<uint8_t, 256> block;
    block.fill(0xCC);
    EXPECT_EQ(int10(0x4F01, 0, c.mode, 0, block.data()).x.ax, kOk);
    EXPECT_EQ(word_at(block.data(), 0x00), 0x009B);   // mode attributes
    EXPECT_EQ(block[0x02], 0x07);                     // window A attributes
    EXPECT_EQ(block[0x03], 0x00);                     // window B attributes
    EXPECT_EQ(word_at(block.data(), 0x04), 64);       // granularity
    EXPECT_EQ(word_at(block.data(), 0x06), 64);       // window size
    EXPECT_EQ(word_at(block.data(), 0x08), 0xA000);   // window A segment
    EXPECT_EQ(word_at(block.data(), 0x0A), 0x0000);   // window B segment
    EXPECT_EQ(word_at(block.data(), 0x10), c.width);  // bytes per scan line
    EXPECT_EQ(word_at(block.data(), 0x12), c.width);
    EXPECT_EQ(word_at(block.data(), 0x14), c.height);
    EXPECT_EQ(block[0x18], 1);  // planes
    EXPECT_EQ(block[0x19], 8);  // bits per pixel
    EXPECT_EQ(block[0x1B], 4);  // packed pixel
    EXPECT_TRUE(std::all_of(block.begin() + 0x32, block.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST_F(VesaCardTest, UnknownModeIsRefusedAndChangesNothing) {
  std::array<uint8_t, 256> block;
  block.fill(0xCC);
  EXPECT_EQ(int10(0x4F01, 0, 0x1FF, 0, block.data()).x.ax, kFailed);
  EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0xCC; }));

  ASSERT_EQ(set_mode(0x101), kOk);
  platform::display_window()[100] = 0x5A;
  EXPECT_EQ(set_mode(0x1FF), kFailed);
  EXPECT_EQ(current_mode(), 0x101);
  EXPECT_EQ(vram(100), 0x5A);  // not cleared either
}

TEST_F(VesaCardTest, UndefinedFunctionsAnswerNotSupportedAndLeaveTheRest) {
  for (uint16_t function : {uint16_t{0x4FFF}, uint16_t{0x4F20}}) {
    SCOPED_TRACE(function);
    REGS regs{};
    regs.x.ax = function;
    regs.x.bx = 0x1111;
    regs.x.cx = 0x2222;
    regs.x.dx = 0x0001;
    regs.x.si = 0x3333;
    regs.x.di = 0x4444;
    REGS out = regs;
    platform::int86(0x10, &regs, &out);
    EXPECT_EQ(out.x.ax, 0x4F00);
    kivtest::expect_registers_kept(regs, out);
  }
}

TEST_F(VesaCardTest, WindowPositionsUpToTheEndOfTwoMegabytes) {
  ASSERT_EQ(set_mode(0x101), kOk);
  for (uint16_t position = 0; position < 32; ++position) {
    EXPECT_EQ(set_window(position), kOk) << position;
    EXPECT_EQ(window_position(), position);
  }
  for (uint16_t past : {uint16_t{32}, uint16_t{33}, uint16_t{0xFFFF}}) {
    EXPECT_EQ(set_window(past), kFailed) << past;
    EXPECT_EQ(window_position(), 31);
  }
  EXPECT_EQ(int10(0x4F05, 0x0100).x.ax, kOk);
}

// Position p shows display memory from p x 64 KB; what is drawn there stays there when the
// window moves on and is found again when it comes back.
TEST_F(VesaCardTest, WindowShowsItsBankAndKeepsWhatWasDrawn) {
  ASSERT_EQ(set_mode(0x101), kOk);
  uint8_t* window = platform::display_window();
  for (uint16_t bank = 0; bank < 5; ++bank) {
    ASSERT_EQ(set_window(bank), kOk);
    window[0] = static_cast<uint8_t>(0x10 + bank);
    window[0xFFFF] = static_cast<uint8_t>(0x20 + bank);
  }
  for (uint16_t bank = 0; bank < 5; ++bank) {
    EXPECT_EQ(vram(bank * 0x10000u), 0x10 + bank);
    EXPECT_EQ(vram(bank * 0x10000u + 0xFFFF), 0x20 + bank);
  }
  ASSERT_EQ(set_window(2), kOk);
  EXPECT_EQ(window[0], 0x12);
  EXPECT_EQ(window[0xFFFF], 0x22);
}

TEST_F(VesaCardTest, EveryModeSetPutsTheWindowAtZeroAndClearsMemory) {
  struct Case {
    uint16_t ax, bx;
    bool clears;
  };
  const Case cases[] = {
      {0x4F02, 0x0101, true}, {0x4F02, 0x0103, true},  {0x4F02, 0x0105, true},
      {0x4F02, 0x0107, true}, {0x4F02, 0x8101, false}, {0x4F02, 0x8107, false},
      {0x0013, 0x0000, true}, {0x0003, 0x0000, true},  {0x0093, 0x0000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.ax << " " << c.bx);
    ASSERT_EQ(set_mode(0x101), kOk);
    platform::display_window()[7] = 0x77;
    ASSERT_EQ(set_window(3), kOk);
    platform::display_window()[9] = 0x99;

    int10(c.ax, c.bx);
    EXPECT_EQ(window_position(), 0);
    EXPECT_EQ(vram(7), c.clears ? 0 : 0x77);
    EXPECT_EQ(vram(3 * 0x10000u + 9), c.clears ? 0 : 0x99);
    EXPECT_EQ(platform::display_window()[7], c.clears ? 0 : 0x77);  // the window shows bank 0
  }
}

TEST_F(VesaCardTest, ModeSetReportsTheModeAndItsSize) {
  for (const ModeCase& c : kModes) {
    ASSERT_EQ(set_mode(c.mode), kOk);
    EXPECT_EQ(current_mode(), c.mode);
    EXPECT_EQ(m->card().width(), c.width);
    EXPECT_EQ(m->card().height(), c.height);
  }
}

// Mode 13h is the first 64000 bytes of memory, seen through the window at position 0.
TEST_F(VesaCardTest, Mode13hShowsTheFirst64000Bytes) {
  int10(0x0013);
  uint8_t* window = platform::display_window();
  for (uint32_t i = 0; i < 64000; ++i) window[i] = static_cast<uint8_t>(i * 7 + i / 320);
  window[64000] = 0xEE;  // past the picture
  const platform::Frame frame = m->frame();
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 200);
  ASSERT_EQ(frame.pixels.size(), 64000u);
  EXPECT_TRUE(std::equal(frame.pixels.begin(), frame.pixels.end(), window));
}

class RefusingCardTest : public kivtest::MachineTest {
  platform::MachineConfig config() const override {
    platform::MachineConfig config;
    config.refused_modes = {0x101, 0x105};
    return config;
  }
};

TEST_F(RefusingCardTest, RefusedModesFailAndTheOthersWork) {
  EXPECT_EQ(set_mode(0x101), kFailed);
  EXPECT_EQ(current_mode(), 0x0003);
  EXPECT_EQ(set_mode(0x8105), kFailed);  // the keep-memory flag does not get past the refusal
  EXPECT_EQ(set_mode(0x103), kOk);
  EXPECT_EQ(current_mode(), 0x103);
  EXPECT_EQ(set_mode(0x101), kFailed);
  EXPECT_EQ(current_mode(), 0x103);
}

// With granularity g, window position p shows display memory from p x g KB on.
TEST_F(VesaCardTest, SmallGranularityPlacesTheWindowInItsUnits) {
  for (uint16_t granularity : {uint16_t{4}, uint16_t{16}}) {
    SCOPED_TRACE(granularity);
    platform::MachineConfig config;
    config.granularity_kb = granularity;
    m = &platform::reset_headless_machine(config);

    std::array<uint8_t, 256> block{};
    int10(0x4F01, 0, 0x101, 0, block.data());
    EXPECT_EQ(word_at(block.data(), 0x04), granularity);

    ASSERT_EQ(set_mode(0x101), kOk);
    uint8_t* window = platform::display_window();
    const uint16_t positions[] = {1, 3, 17, 40};
    for (uint16_t p : positions) {
      ASSERT_EQ(set_window(p), kOk);
      window[0] = static_cast<uint8_t>(p);
      window[0x1234] = static_cast<uint8_t>(p + 1);
    }
    for (uint16_t p : positions) {
      const uint32_t base = uint32_t{p} * granularity * 1024u;
      EXPECT_EQ(vram(base), p) << p;
      EXPECT_EQ(vram(base + 0x1234), p + 1) << p;
    }
    // Windows overlap at this granularity: one position sees what another drew.
    ASSERT_EQ(set_window(0), kOk);
    EXPECT_EQ(window[1u * granularity * 1024u], 1);
    const uint16_t last = static_cast<uint16_t>(2048 / granularity - 1);
    EXPECT_EQ(set_window(last), kOk);
    EXPECT_EQ(set_window(last + 1), kFailed);
  }
}

// At 4 KB granularity the last position leaves 60 KB of the window past display memory: the
// program may write all of it, and only the 4 KB inside memory show up there.
TEST_F(VesaCardTest, WindowAtTheEndOfMemoryStaysInsideTheCard) {
  platform::MachineConfig config;
  config.granularity_kb = 4;
  m = &platform::reset_headless_machine(config);
  ASSERT_EQ(set_mode(0x101), kOk);
  constexpr uint32_t kMemory = 2u << 20;
  ASSERT_EQ(set_window(kMemory / 4096 - 1), kOk);
  std::memset(platform::display_window(), 0xAB, platform::VesaCard::kWindowBytes);
  ASSERT_EQ(set_window(0), kOk);

  const std::vector<uint8_t>& memory = m->card().memory();
  ASSERT_GE(memory.size(), kMemory);
  EXPECT_EQ(memory[kMemory - 4097], 0);
  EXPECT_TRUE(std::all_of(memory.begin() + (kMemory - 4096), memory.begin() + kMemory,
                          [](uint8_t b) { return b == 0xAB; }));
  EXPECT_TRUE(std::all_of(platform::display_window(),
                          platform::display_window() + platform::VesaCard::kWindowBytes,
                          [](uint8_t b) { return b == 0; }));
}

// A large position times a large granularity lies far past memory even where the product does
// not fit in 32 bits.
TEST_F(VesaCardTest, PositionsPastMemoryAtLargeGranularityAreRefused) {
  platform::MachineConfig config;
  config.granularity_kb = 128;
  m = &platform::reset_headless_machine(config);
  ASSERT_EQ(set_mode(0x101), kOk);
  EXPECT_EQ(set_window(15), kOk);
  EXPECT_EQ(set_window(16), kFailed);
  EXPECT_EQ(set_window(0x8000), kFailed);  // 4 GiB: zero in 32 bits
  EXPECT_EQ(window_position(), 15);
}

// A card lists only the modes whose page fits in its memory.
TEST_F(VesaCardTest, ModesLargerThanDisplayMemoryAreNotOffered) {
  platform::MachineConfig config;
  config.display_memory_bytes = 1u << 20;
  m = &platform::reset_headless_machine(config);
  std::array<uint8_t, 256> block{};
  EXPECT_EQ(int10(0x4F01, 0, 0x107, 0, block.data()).x.ax, kFailed);
  EXPECT_EQ(set_mode(0x107), kFailed);
  EXPECT_EQ(current_mode(), 0x0003);
  EXPECT_EQ(set_mode(0x105), kOk);  // 768 KB
  EXPECT_EQ(m->frame().pixels.size(), 1024u * 768u);
  EXPECT_EQ(set_window(15), kOk);
  EXPECT_EQ(set_window(16), kFailed);
}

TEST_F(VesaCardTest, ControllerInformationNamesVbe2AndTheMemory) {
  std::array<uint8_t, 256> block;
  block.fill(0xCC);
  EXPECT_EQ(int10(0x4F00, 0, 0, 0, block.data()).x.ax, kOk);
  EXPECT_EQ(std::memcmp(block.data(), "VESA", 4), 0);
  EXPECT_EQ(word_at(block.data(), 4), 0x0200);
  EXPECT_EQ(word_at(block.data(), 18), 32);  // 2 MB in 64 KB units
}

}  // namespace
