// One interrupt call with the registers a test cares about; the answer comes back.
#pragma once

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

}  // namespace kivtest
