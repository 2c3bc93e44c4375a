// SPDX-License-Identifier: Zlib
// Types shared by the whole library.
//
// The library keeps the widths of the 16-bit machine it was written for: `int` and `unsigned`
// there are int16_t and uint16_t here, `long` is int32_t. Wrap-around and truncation happen
// where they happened there.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace kivlib {

// The register record of int86 (16-bit x.ax ... x.flags, 8-bit h.al ... h.dh) and the register
// pack of intr (r_ax ... r_flags, with the segment registers).
using REGS = platform::REGS;
using REGPACK = platform::REGPACK;

// The one register record of the library's interrupt calls, shared by the mouse interface and
// the video-mode calls.
extern REGS Regs;

}  // namespace kivlib
