// SPDX-License-Identifier: Zlib
// The VESA card: video BIOS services and the banked display window.
//
// Interrupt 10h as answered here:
//   AH=00h  set BIOS mode (AL = 13h or 03h; bit 7 keeps display memory)
//   4F00h   controller information into ES:DI (VBE 2.00, memory in 64 KB units)
//   4F01h   mode information for CX into ES:DI (256 bytes)
//   4F02h   set VESA mode BX (bit 15 keeps display memory)
//   4F03h   current mode into BX
//   4F05h   BX=0000h: move window A to DX; BX=0100h: read its position into DX
//   other   AX=4F00h: function not supported
// Status: AX=004Fh success, 014Fh failure (unknown mode, position past display memory).
// Setting mode 13h or a VESA mode (every one of them has 256 colours) loads the standard palette
// into the DAC, also when display memory is kept; mode 3 leaves the DAC alone, and so does a
// mode set that fails.
#include "platform/vesa_card.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kVbeFailed = 0x014F;
constexpr uint16_t kVbeUnsupported = 0x4F00;
constexpr uint16_t kKeepMemory = 0x8000;
constexpr uint16_t kModeNumber = 0x01FF;  // the flags above bit 8 do not name the mode

// One fixed window for the whole process: the library keeps its address for ever (StartVGA),
// whichever machine is current.
alignas(64) uint8_t g_window[VesaCard::kWindowBytes];

void put16(uint8_t* block, int at, uint16_t value) {
  block[at] = static_cast<uint8_t>(value & 0xFF);
  block[at + 1] = static_cast<uint8_t>(value >> 8);
}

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

void VesaCard::set_granularity(uint16_t kb) {
  flush_window();
  granularity_kb_ = kb;
  position_ = 0;
  load_window();
  ++version_;
}

bool VesaCard::service(REGS& regs, void* es_di) {
  if (regs.h.ah == 0x00) return bios_set_mode(regs);
  if (regs.h.ah == 0x4F) return vbe(regs, es_di);
  return false;
}

bool VesaCard::bios_set_mode(REGS& regs) {
  const bool clear = (regs.h.al & 0x80) == 0;
  switch (regs.h.al & 0x7F) {
    case 0x13:
      enter_mode(0x13, 320, 200, clear);
      return true;
    case 0x03:
      enter_mode(0x03, 0, 0, clear);
      return false;
    default:
      return false;  // other BIOS modes are not part of this card
  }
}

bool VesaCard::vbe(REGS& regs, void* es_di) {
  switch (regs.h.al) {
    case 0x00:
      vbe_controller_info(regs, es_di);
      break;
    case 0x01:
      vbe_mode_info(regs, es_di);
      break;
    case 0x02:
      return vbe_set_mode(regs);
    case 0x03:
      regs.x.bx = mode_;
      regs.x.ax = kVbeOk;
      break;
    case 0x05:
      vbe_window(regs);
      break;
    default:
      regs.x.ax = kVbeUnsupported;
      break;
  }
  return false;
}

void VesaCard::vbe_controller_info(REGS& regs, void* es_di) {
  if (es_di != nullptr) {
    auto* block = static_cast<uint8_t*>(es_di);
    std::memset(block, 0, 256);
    const uint8_t signature[4] = {'V', 'E', 'S', 'A'};  // not a C string: no terminator
    std::memcpy(block, signature, sizeof signature);
    put16(block, 4, 0x0200);
    put16(block, 18, static_cast<uint16_t>(memory_bytes_ >> 16));
  }
  regs.x.ax = kVbeOk;
}

void VesaCard::vbe_mode_info(REGS& regs, void* es_di) {
  const ModeInfo* mode = find_vesa_mode(regs.x.cx & kModeNumber);
  if (mode == nullptr) {
    regs.x.ax = kVbeFailed;
    return;
  }
  if (es_di != nullptr) {
    auto* block = static_cast<uint8_t*>(es_di);
    std::memset(block, 0, 256);
    put16(block, 0x00, 0x009B);  // supported, colour, graphics, windowed
    block[0x02] = 0x07;          // window A: exists, readable, writable
    block[0x03] = 0x00;          // no window B
    put16(block, 0x04, granularity_kb_);
    put16(block, 0x06, 64);
    put16(block, 0x08, 0xA000);
    put16(block, 0x10, mode->width);
    put16(block, 0x12, mode->width);
    put16(block, 0x14, mode->height);
    block[0x16] = 8;  // character cell
    block[0x17] = 16;
    block[0x18] = 1;  // planes
    block[0x19] = 8;  // bits per pixel
    block[0x1A] = 1;  // banks
    block[0x1B] = 4;  // packed pixel
    const uint32_t pages = memory_bytes_ / (uint32_t{mode->width} * mode->height);
    block[0x1D] = static_cast<uint8_t>(std::min<uint32_t>(pages - 1, 0xFF));  // image pages
    block[0x1E] = 1;
  }
  regs.x.ax = kVbeOk;
}

bool VesaCard::vbe_set_mode(REGS& regs) {
  const uint16_t number = regs.x.bx & kModeNumber;
  const ModeInfo* mode = find_vesa_mode(number);
  if (mode == nullptr || std::find(refused_.begin(), refused_.end(), number) != refused_.end()) {
    regs.x.ax = kVbeFailed;
    return false;
  }
  enter_mode(number, mode->width, mode->height, (regs.x.bx & kKeepMemory) == 0);
  regs.x.ax = kVbeOk;
  return true;
}

void VesaCard::vbe_window(REGS& regs) {
  if (regs.x.bx == 0x0100) {
    regs.x.dx = position_;
    regs.x.ax = kVbeOk;
    return;
  }
  if (regs.x.bx != 0x0000) {
    regs.x.ax = kVbeFailed;  // window B does not exist
    return;
  }
  // In 64 bits: a large position times a large granularity must not wrap back into memory.
  if (uint64_t{regs.x.dx} * granularity_kb_ * 1024u >= memory_bytes_) {
    regs.x.ax = kVbeFailed;  // past display memory: the window stays where it was
    return;
  }
  move_window(regs.x.dx);
  regs.x.ax = kVbeOk;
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

const std::vector<uint8_t>& VesaCard::memory() {
  flush_window();
  return memory_;
}

}  // namespace platform
