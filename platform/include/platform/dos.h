// SPDX-License-Identifier: Zlib
// The PC as DOS code saw it: software interrupts with a register record, the I/O ports,
// the 64 KB display window at segment A000h, and program exit.
//
// This is the one header of the platform through which the library reaches the machine (beside
// it, platform/host/safe_file.h gives the library's file I/O its safe forms). Every call lands on
// the current emulated machine (platform/machine.h); a program that sets none up gets a headless
// one on its first call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The 16-bit register record of the interrupt calls, readable as words (x) or as the 8-bit
// halves (h), as the DOS compilers laid it out.
struct WORDREGS {
  uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
  uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
  WORDREGS x;
  BYTEREGS h;
};
static_assert(sizeof(REGS) == 16);

// The register pack of the interrupt calls that need segment registers.
struct REGPACK {
  uint16_t r_ax, r_bx, r_cx, r_dx, r_bp, r_si, r_di, r_ds, r_es, r_flags;
};

// Issues software interrupt `intno` with `in`, stores the answer in `out` (which may be `in`)
// and returns out->x.ax.
int int86(int intno, REGS* in, REGS* out);

// The same for services that take a far buffer in ES:DI (VBE 4F01h): real-mode code passed a
// segment and offset, here the host pointer `es_di` stands in for them.
int int86x(int intno, REGS* in, REGS* out, void* es_di);

// Issues software interrupt `intno` with the register pack, in and out.
void intr(int intno, REGPACK* pack);

uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);

// One byte for one port.
struct PortWrite {
  uint16_t port;
  uint8_t value;
};
// Makes the writes in order, as a run of OUT instructions does, and reads `port` `count` times
// into `data`, as REP INSB does: the same accesses as as many outportb and inportb calls, in
// one call (a palette write of 1,024 bytes is then cheap on the host).
void outportb_each(const PortWrite* writes, size_t count);
void inportsb(uint16_t port, uint8_t* data, size_t count);

// Start of the 64 KB display-memory window at A000h:0000h. The address never changes; what the
// window shows is selected by VBE 4F05h.
uint8_t* display_window();

// Ends the program with `status`, as DOS exit() did. Goes through the machine's exit hook, so a
// test or a fuzz build can catch it instead of losing the process.
[[noreturn]] void dos_exit(int status);

}  // namespace platform
