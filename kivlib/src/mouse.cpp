// SPDX-License-Identifier: Zlib
// The mouse interface: each function loads its service into Regs, calls interrupt 33h with
// Regs in and out, and hands back the registers of the answer. No state, scaling or checks.
#include "kivlib/mouse.h"

namespace kivlib {

// Shared by the calls that go through call(): a register that a function does not load still holds
// what the previous interrupt left there.
REGS Regs{};

namespace {

constexpr int kMouseInt = 0x33;

// Arguments must be in Regs beforehand; the answer overwrites them, so results have to be read
// before the next call.
void call(uint16_t service) {
  Regs.x.ax = service;
  platform::int86(kMouseInt, &Regs, &Regs);
}

// A reset (service 0 or 21h); the button count goes to `Buttons` unless it is null.
int16_t reset(uint16_t service, uint16_t* Buttons) {
  call(service);
  if (Buttons != nullptr) *Buttons = Regs.x.bx;
  return static_cast<int16_t>(Regs.x.ax);
}

}  // namespace

int16_t InitMouse(uint16_t* Buttons) { return reset(0x00, Buttons); }

int16_t InitMouseController(uint16_t* Buttons) { return reset(0x21, Buttons); }

int16_t Xmouse() {
  call(0x03);
  return static_cast<int16_t>(Regs.x.cx);
}

int16_t Ymouse() {
  call(0x03);
  return static_cast<int16_t>(Regs.x.dx);
}

uint8_t Kmouse() {
  call(0x03);
  return Regs.h.bl;
}

uint16_t MouseBufferStatus() {
  call(0x21);
  return Regs.x.bx;
}

// One interrupt gives buttons and position from the same moment, whereas Xmouse followed by Ymouse
// asks twice and the pointer may move in between.
void MouseStatus(uint16_t* Button, int16_t* PosX, int16_t* PosY) {
  call(0x03);
  *Button = Regs.x.bx;
  *PosX = static_cast<int16_t>(Regs.x.cx);
  *PosY = static_cast<int16_t>(Regs.x.dx);
}

void ShowMouse() { call(0x01); }

// The driver counts hides, so each one needs its own ShowMouse before the pointer reappears.
void HideMouse() { call(0x02); }

void ButtonStatus(uint16_t Mode, uint16_t Button, uint16_t* Held, uint16_t* Counter, int16_t* LastX,
                  int16_t* LastY) {
  Regs.x.bx = Button;
  call(Mode);
  *Held = Regs.x.ax;
  *Counter = Regs.x.bx;
  *LastX = static_cast<int16_t>(Regs.x.cx);
  *LastY = static_cast<int16_t>(Regs.x.dx);
}

void LimitMouse(int16_t X, int16_t Y, int16_t X1, int16_t Y1) {
  Regs.x.cx = static_cast<uint16_t>(X);
  Regs.x.dx = static_cast<uint16_t>(X1);
  call(0x07);
  // CX and DX are loaded again because the horizontal call has replaced them with its answer.
  Regs.x.cx = static_cast<uint16_t>(Y);
  Regs.x.dx = static_cast<uint16_t>(Y1);
  call(0x08);
}

// Its service takes ES, so it goes through a register pack of its own instead of Regs.
void MouseImage(uint16_t X, uint16_t Y, uint16_t Segm, uint16_t Off) {
  REGPACK pack{};
  pack.r_ax = 0x09;
  pack.r_bx = X;
  pack.r_cx = Y;
  pack.r_dx = Off;
  pack.r_es = Segm;
  platform::intr(kMouseInt, &pack);
}

void MouseText(uint16_t Mode, uint16_t Dat1, uint16_t Dat2) {
  Regs.x.bx = Mode;
  Regs.x.cx = Dat1;
  Regs.x.dx = Dat2;
  call(0x0A);
}

// Reading clears the driver's counters, so these are signed movements since the previous call.
void MouseCounterXY(int16_t* X, int16_t* Y) {
  call(0x0B);
  *X = static_cast<int16_t>(Regs.x.cx);
  *Y = static_cast<int16_t>(Regs.x.dx);
}

void SetViewMouse(uint16_t X, uint16_t Y, uint16_t X1, uint16_t Y1) {
  Regs.x.cx = X;
  Regs.x.dx = Y;
  Regs.x.si = X1;
  Regs.x.di = Y1;
  call(0x10);
}

void SpeedMouse(int16_t X, int16_t Y) {
  Regs.x.cx = static_cast<uint16_t>(X);
  Regs.x.dx = static_cast<uint16_t>(Y);
  call(0x0F);
}

void AccelerateMouse(uint16_t V) {
  Regs.x.dx = V;
  call(0x13);
}

// A threshold of 32767 mickeys per second is practically out of reach, so pointer speed never
// doubles.
void SingleSpeed() { AccelerateMouse(0x7FFF); }

void SetMouse(int16_t X, int16_t Y) {
  Regs.x.cx = static_cast<uint16_t>(X);
  Regs.x.dx = static_cast<uint16_t>(Y);
  call(0x04);
}

void SetSensibility(uint16_t X, uint16_t Y, uint16_t V) {
  Regs.x.bx = X;
  Regs.x.cx = Y;
  Regs.x.dx = V;
  call(0x1A);
}

void GetSensibility(uint16_t* X, uint16_t* Y, uint16_t* V) {
  call(0x1B);
  *X = Regs.x.bx;
  *Y = Regs.x.cx;
  *V = Regs.x.dx;
}

}  // namespace kivlib

namespace kivlib::detail {

// Clears only the register copy; the driver keeps its settings.
void reset_mouse() { Regs = REGS{}; }

}  // namespace kivlib::detail
