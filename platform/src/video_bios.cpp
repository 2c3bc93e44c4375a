// SPDX-License-Identifier: Zlib
// The video BIOS services of interrupt 10h:
//   AH=00h  set BIOS mode (AL = 13h or 03h; bit 7 keeps display memory)
//   AH=02h  set page BH's cursor to row DH, column DL;  AH=03h  read it into DX (CX = 0607h)
//   AH=09h  AL written CX times at the cursor in colour BL;  AH=0Ah  the same (in these
//           modes a character has no colour but the one BL gives it)
//   AH=0Eh  teletype AL in colour BL;  AH=13h  write string ES:BP (int86x's far buffer), CX
//           characters, at DH, DL, colour BL (AL bit 1: a colour after each character; bit 0:
//           the cursor moves)
//   AX=1130h  font information: no answer, as from a BIOS without the tables (the machine has
//           no memory the program could address them in)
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
#include "platform/video_bios.h"

#include <algorithm>
#include <cstring>

#include "platform/default_palette.h"
#include "platform/machine.h"
#include "platform/text_output.h"

namespace platform {

namespace {

// What a call costs in machine time, roughly as on a 486 with an ISA card: a few microseconds.
constexpr int64_t kVideoBiosNs = 5'000;

constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kVbeFailed = 0x014F;
constexpr uint16_t kVbeUnsupported = 0x4F00;
constexpr uint16_t kKeepMemory = 0x8000;
constexpr uint16_t kModeNumber = 0x01FF;   // the flags above bit 8 do not name the mode
constexpr uint16_t kCursorShape = 0x0607;  // scan lines 6-7, what AH=03h reports

void put16(uint8_t* block, int at, uint16_t value) {
  block[at] = static_cast<uint8_t>(value & 0xFF);
  block[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A 256-colour mode set: the card shows the mode, the DAC gets the standard palette.
void enter_256_colour_mode(Machine& machine, uint16_t mode, int width, int height, bool clear) {
  machine.card().enter_mode(mode, width, height, clear);
  machine.dac().load(kDefaultPalette);
}

void bios_set_mode(Machine& machine, const REGS& regs) {
  const bool clear = (regs.h.al & 0x80) == 0;
  switch (regs.h.al & 0x7F) {
    case 0x13:
      enter_256_colour_mode(machine, 0x13, 320, 200, clear);
      break;
    case 0x03:
      machine.card().enter_mode(0x03, 0, 0, clear);
      break;
    default:
      break;  // other BIOS modes are not part of this card
  }
}

void vbe_controller_info(const VesaCard& card, REGS& regs, void* es_di) {
  if (es_di != nullptr) {
    auto* block = static_cast<uint8_t*>(es_di);
    std::memset(block, 0, 256);
    const uint8_t signature[4] = {'V', 'E', 'S', 'A'};  // not a C string: no terminator
    std::memcpy(block, signature, sizeof signature);
    put16(block, 4, 0x0200);
    put16(block, 18, static_cast<uint16_t>(card.memory_bytes() >> 16));
  }
  regs.x.ax = kVbeOk;
}

void vbe_mode_info(const VesaCard& card, REGS& regs, void* es_di) {
  const VesaCard::ModeInfo* mode = card.find_vesa_mode(regs.x.cx & kModeNumber);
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
    put16(block, 0x04, card.granularity_kb());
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
    const uint32_t pages = card.memory_bytes() / (uint32_t{mode->width} * mode->height);
    block[0x1D] = static_cast<uint8_t>(std::min<uint32_t>(pages - 1, 0xFF));  // image pages
    block[0x1E] = 1;
  }
  regs.x.ax = kVbeOk;
}

void vbe_set_mode(Machine& machine, REGS& regs) {
  const uint16_t number = regs.x.bx & kModeNumber;
  const VesaCard::ModeInfo* mode = machine.card().find_vesa_mode(number);
  if (mode == nullptr || machine.card().refuses(number)) {
    regs.x.ax = kVbeFailed;
    return;
  }
  enter_256_colour_mode(machine, number, mode->width, mode->height, (regs.x.bx & kKeepMemory) == 0);
  regs.x.ax = kVbeOk;
}

void vbe_window(VesaCard& card, REGS& regs) {
  if (regs.x.bx == 0x0100) {
    regs.x.dx = card.window_position();
    regs.x.ax = kVbeOk;
    return;
  }
  if (regs.x.bx != 0x0000) {
    regs.x.ax = kVbeFailed;  // window B does not exist
    return;
  }
  // In 64 bits: a large position times a large granularity must not wrap back into memory.
  if (uint64_t{regs.x.dx} * card.granularity_kb() * 1024u >= card.memory_bytes()) {
    regs.x.ax = kVbeFailed;  // past display memory: the window stays where it was
    return;
  }
  card.move_window(regs.x.dx);
  regs.x.ax = kVbeOk;
}

void vbe(Machine& machine, REGS& regs, void* es_di) {
  VesaCard& card = machine.card();
  switch (regs.h.al) {
    case 0x00:
      vbe_controller_info(card, regs, es_di);
      break;
    case 0x01:
      vbe_mode_info(card, regs, es_di);
      break;
    case 0x02:
      vbe_set_mode(machine, regs);
      break;
    case 0x03:
      regs.x.bx = card.mode();
      regs.x.ax = kVbeOk;
      break;
    case 0x05:
      vbe_window(card, regs);
      break;
    default:
      regs.x.ax = kVbeUnsupported;
      break;
  }
}

}  // namespace

VideoBios::VideoBios() : InterruptService("10h", kVideoBiosNs) {}

void VideoBios::count(const REGS& regs) {
  if (regs.h.ah != 0x4F) return;
  ++counters_.vbe_calls[regs.h.al];
  if (regs.h.al == 0x05 && regs.x.bx == 0x0000) ++counters_.bank_switches;
}

// The text services (a mode set sends the cursors home).
void VideoBios::text_call(Machine& machine, InterruptCall& call) {
  REGS& regs = call.regs;
  VesaCard& card = machine.card();
  const uint8_t page = regs.h.bh;
  switch (regs.h.ah) {
    case 0x02:
      text_.set_cursor(page, {regs.h.dh, regs.h.dl});
      break;
    case 0x03:
      regs.h.dh = text_.cursor(page).row;
      regs.h.dl = text_.cursor(page).column;
      regs.x.cx = kCursorShape;
      break;
    case 0x09:
    case 0x0A:
      text_.write_characters(card, page, regs.h.al, regs.h.bl, regs.x.cx);
      break;
    case 0x0E:
      text_.teletype(card, page, regs.h.al, regs.h.bl);
      break;
    case 0x13:
      if (call.es_di == nullptr) break;
      text_.write_string(card, page, {regs.h.dh, regs.h.dl},
                         static_cast<const uint8_t*>(call.es_di), regs.x.cx, regs.h.bl,
                         (regs.h.al & 0x02) != 0, (regs.h.al & 0x01) != 0);
      break;
    default:
      break;
  }
}

Poll VideoBios::call(Machine& machine, InterruptCall& call) {
  count(call.regs);
  const uint8_t function = call.regs.h.ah;
  const bool vbe_mode_set = call.regs.x.ax == 0x4F02;
  if (function == 0x00) {
    bios_set_mode(machine, call.regs);
    text_.reset();
  } else if (function == 0x4F) {
    vbe(machine, call.regs, call.es_di);
    if (vbe_mode_set && call.regs.x.ax == kVbeOk) text_.reset();
  } else {
    text_call(machine, call);
  }
  return Poll::kNone;
}

}  // namespace platform
