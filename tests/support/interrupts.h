// SPDX-License-Identifier: Zlib
// One interrupt call with the registers a test cares about; the answer comes back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dos.h"

namespace kivtest {

inline platform::REGS interrupt(int intno, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                                uint16_t dx = 0, void* es_di = nullptr) {
  platform::REGS regs{};
  regs.x.ax = ax;
  regs.x.bx = bx;
  regs.x.cx = cx;
  regs.x.dx = dx;
  platform::int86x(intno, &regs, &regs, es_di);
  return regs;
}

// Expects BX, CX, DX, SI and DI of the answer `out` as they were in the call `in`.
inline void expect_registers_kept(const platform::REGS& in, const platform::REGS& out) {
  EXPECT_EQ(out.x.bx, in.x.bx);
  EXPECT_EQ(out.x.cx, in.x.cx);
  EXPECT_EQ(out.x.dx, in.x.dx);
  EXPECT_EQ(out.x.si, in.x.si);
  EXPECT_EQ(out.x.di, in.x.di);
}

}  // namespace kivtest
