// SPDX-License-Identifier: Zlib
// A fresh headless machine with an output screen of one of the VESA modes' sizes, 640x480 unless
// told: a memory screen, or the banked VESA screen of that mode, where every bank switch is a
// BIOS call of the emulated machine.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "kivlib/kivlib.h"
#include "platform/machine.h"
#include "platform/video_bios.h"

namespace bench {

enum class Kind { Memory, Vesa };

struct Mode {
  kivlib::ScrMode number;
  uint16_t width;
  uint16_t height;
};
constexpr Mode kVesa640{kivlib::VESA640, 640, 480};
constexpr Mode kVesa800{kivlib::VESA800, 800, 600};
constexpr Mode kVesa1024{kivlib::VESA1024, 1024, 768};
constexpr Mode kVesa1280{kivlib::VESA1280, 1280, 1024};

class Surface {
 public:
  explicit Surface(Kind kind, Mode mode = kVesa640)
      : machine_(platform::reset_headless_machine()), kind_(kind) {
    kivlib::detail::reset_library();
    if (kind_ == Kind::Vesa) {
      kivlib::InitGraphMode(mode.number);
      kivlib::NewRealVesa(screen_);
    } else {
      kivlib::NewScreen(screen_, mode.width, mode.height);
    }
    kivlib::SetOut(screen_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface() {
    if (kind_ == Kind::Memory) kivlib::ClearScreen(screen_);
  }

  kivlib::Screen& screen() { return screen_; }
  platform::Machine& machine() { return machine_; }
  uint64_t bank_switches() const {
    return machine_.service<platform::VideoBios>(0x10).counters().bank_switches;
  }
  const char* label() const { return kind_ == Kind::Vesa ? "vesa" : "memory"; }

 private:
  platform::Machine& machine_;
  Kind kind_;
  kivlib::Screen screen_;
};

// FNV-1a-64 of the output screen's 640x480 pixels, as bench/data/checksums.txt lists them.
inline uint64_t ScreenChecksum() {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (int16_t y = 0; y < 480; ++y) {
    for (int16_t x = 0; x < 640; ++x) {
      hash = (hash ^ kivlib::GetByte(x, y)) * 0x100000001b3ull;
    }
  }
  return hash;
}

}  // namespace bench
