// SPDX-License-Identifier: Zlib
// The DOS-side calls, each landing on the current machine.
#include "platform/dos.h"

#include "platform/machine.h"

namespace platform {

namespace {
// `es` is the ES of a register pack (the mouse driver's cursor shape, 09h, which it ignores as
// it draws no cursor); `es_di` is the far buffer of the video BIOS. A number past 255 names no
// interrupt and changes nothing.
void dispatch(int intno, REGS& regs, void* es_di, uint16_t es) {
  if (intno < 0 || intno > 0xFF) return;
  InterruptCall call{regs, es_di, es};
  machine().interrupt(static_cast<uint8_t>(intno), call);
}
}  // namespace

int int86(int intno, REGS* in, REGS* out) { return int86x(intno, in, out, nullptr); }

int int86x(int intno, REGS* in, REGS* out, void* es_di) {
  REGS regs = *in;
  dispatch(intno, regs, es_di, 0);
  *out = regs;
  return out->x.ax;
}

void intr(int intno, REGPACK* pack) {
  REGS regs{};
  regs.x.ax = pack->r_ax;
  regs.x.bx = pack->r_bx;
  regs.x.cx = pack->r_cx;
  regs.x.dx = pack->r_dx;
  regs.x.si = pack->r_si;
  regs.x.di = pack->r_di;
  regs.x.flags = pack->r_flags;
  dispatch(intno, regs, nullptr, pack->r_es);
  pack->r_ax = regs.x.ax;
  pack->r_bx = regs.x.bx;
  pack->r_cx = regs.x.cx;
  pack->r_dx = regs.x.dx;
  pack->r_si = regs.x.si;
  pack->r_di = regs.x.di;
  pack->r_flags = regs.x.flags;
}

uint8_t inportb(uint16_t port) { return machine().in(port); }

void outportb(uint16_t port, uint8_t value) { machine().out(port, value); }

void outportb_each(const PortWrite* writes, size_t count) { machine().out_each(writes, count); }

void inportsb(uint16_t port, uint8_t* data, size_t count) {
  machine().in_string(port, data, count);
}

void dos_exit(int status) { machine().exit(status); }

}  // namespace platform
