// SPDX-License-Identifier: Zlib
// The VESA card: display memory and the banked display window.
#include "platform/vesa_card.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"

namespace platform {

namespace {

// One fixed window for the whole process: the library keeps its address for ever (StartVGA),
// whichever machine is current.
alignas(64) uint8_t g_window[VesaCard::kWindowBytes];

// Copies one window's worth. One block copy is the fastest way, except on processors where a
// block copy whose destination lies less than 64 bytes past its source, counted modulo 4 KiB,
// runs some twenty times slower. Display memory comes from the heap at any offset within a
// page, so that can happen; copies of 2 KiB each never take the slow path.
void copy_window_bytes(uint8_t* to, const uint8_t* from) {
  const uintptr_t ahead =
      (reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from)) % 4096;
  if (ahead == 0 || ahead >= 64) {
    std::memcpy(to, from, VesaCard::kWindowBytes);
    return;
  }
  constexpr uint32_t kPiece = 2048;
  for (uint32_t at = 0; at < VesaCard::kWindowBytes; at += kPiece) {
    std::memcpy(to + at, from + at, kPiece);
  }
}

}  // namespace

uint8_t* display_window() { return g_window; }

VesaCard::VesaCard(uint32_t memory_bytes, uint16_t granularity_kb)
    : memory_(size_t{memory_bytes} + kWindowBytes, 0),
      memory_bytes_(memory_bytes),
      own_window_(kWindowBytes, 0),
      window_(own_window_.data()),
      granularity_kb_(granularity_kb) {}

void VesaCard::attach_display_window() {
  if (window_ == g_window) return;
  std::memcpy(g_window, window_, kWindowBytes);
  window_ = g_window;
  own_window_ = {};
}

std::span<const VesaCard::ModeInfo> VesaCard::vesa_modes() {
  static constexpr ModeInfo kModes[] = {
      {0x100, 640, 400},  {0x101, 640, 480},   {0x103, 800, 600},
      {0x105, 1024, 768}, {0x107, 1280, 1024},
  };
  return kModes;
}

// A mode is on offer when one page of it fits in display memory, as a card lists only those.
const VesaCard::ModeInfo* VesaCard::find_vesa_mode(uint16_t number) const {
  for (const ModeInfo& mode : vesa_modes()) {
    if (mode.number == number) {
      return uint32_t{mode.width} * mode.height <= memory_bytes_ ? &mode : nullptr;
    }
  }
  return nullptr;
}

void VesaCard::refuse_mode(uint16_t mode) { refused_.push_back(mode); }

bool VesaCard::refuses(uint16_t mode) const {
  return std::find(refused_.begin(), refused_.end(), mode) != refused_.end();
}

void VesaCard::set_granularity(uint16_t kb) {
  flush_window();
  granularity_kb_ = kb;
  position_ = 0;
  load_window();
  ++version_;
}

void VesaCard::enter_mode(uint16_t mode, int width, int height, bool clear) {
  if (clear) {
    std::fill(memory_.begin(), memory_.end(), uint8_t{0});
    std::memset(window_, 0, kWindowBytes);
  }
  move_window(0);
  mode_ = mode;
  width_ = width;
  height_ = height;
  ++version_;
}

uint32_t VesaCard::window_base() const { return uint32_t{position_} * granularity_kb_ * 1024u; }

void VesaCard::flush_window() { copy_window_bytes(memory_.data() + window_base(), window_); }

void VesaCard::load_window() { copy_window_bytes(window_, memory_.data() + window_base()); }

// The window holds the newest bytes of its part of memory: moving it to where it already is
// changes nothing, and costs nothing.
void VesaCard::move_window(uint16_t position) {
  if (position == position_) return;
  flush_window();
  position_ = position;
  load_window();
  ++version_;
}

uint8_t VesaCard::read_byte(uint32_t address) const {
  const uint32_t in_window = address - window_base();  // past the window when below it too
  return in_window < kWindowBytes ? window_[in_window] : memory_[address];
}

void VesaCard::write_byte(uint32_t address, uint8_t value) {
  const uint32_t in_window = address - window_base();
  if (in_window < kWindowBytes) {
    window_[in_window] = value;
    return;
  }
  memory_[address] = value;
  ++version_;
}

const std::vector<uint8_t>& VesaCard::memory() {
  flush_window();
  return memory_;
}

}  // namespace platform
