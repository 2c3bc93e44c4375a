// A fresh headless machine with a 640x480 output screen: a memory screen, or the banked VESA
// screen of mode 101h, where every bank switch is a BIOS call of the emulated machine.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "kivlib/kivlib.h"
#include "platform/machine.h"

namespace bench {

enum class Kind { Memory, Vesa };

class Surface {
 public:
  explicit Surface(Kind kind) : machine_(platform::reset_headless_machine()), kind_(kind) {
    kivlib::detail::reset_library();
    if (kind_ == Kind::Vesa) {
      kivlib::InitGraphMode(kivlib::VESA640);
      kivlib::NewRealVesa(screen_);
    } else {
      kivlib::NewScreen(screen_, 640, 480);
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
  uint64_t bank_switches() const { return machine_.counters().bank_switches; }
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
