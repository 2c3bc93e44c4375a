// SPDX-License-Identifier: Zlib
// The mouse driver's services on interrupt 33h, one function each. Coordinates are the
// driver's own units, passed through unchanged. The range is 0-639 x 0-199 until the program
// sets one (a reset keeps it); the window and input scripts give the pointer as 8 units a pixel,
// so a program sets LimitMouse(0, 0, 8 * (width - 1), 8 * (height - 1)) and divides by 8.
// The driver never draws a cursor of its own: services 9, 0Ah and 10h change nothing.
#pragma once

#include <cstdint>

#include "kivlib/tipos.h"

namespace kivlib {

// Resets the driver (service 0): -1 when a driver is installed, 0 when not; *Buttons = the
// driver's button count (3), unless Buttons is null (the count not wanted). The position goes to
// the middle of the range (320, 100 at first).
int16_t InitMouse(uint16_t* Buttons);
// The software reset (21h): the same answers as InitMouse.
int16_t InitMouseController(uint16_t* Buttons);
// The x position, in driver units (service 3).
int16_t Xmouse();
// The y position, in driver units (service 3).
int16_t Ymouse();
// The buttons down (service 3): bit 0 left, bit 1 right, bit 2 middle; 0 for none.
uint8_t Kmouse();
// BX of the software reset (21h), which resets the driver as InitMouse does: the button count.
uint16_t MouseBufferStatus();
// Buttons, x and y from one query (service 3), so the three belong to the same moment.
void MouseStatus(uint16_t* Button, int16_t* PosX, int16_t* PosY);
// Shows the driver's own cursor (service 1): counts only, as none is ever drawn.
void ShowMouse();
// Hides the driver's own cursor (service 2).
void HideMouse();
// Mode 5: presses, 6: releases of button `Button` (0 left, 1 right, 2 middle). *Held = the
// buttons down now, as Kmouse; *Counter = presses (releases) of that button since the last
// such query, which starts the count again; *LastX, *LastY = where the last one happened.
// Another Button gives a count of 0 and the position now.
void ButtonStatus(uint16_t Mode, uint16_t Button, uint16_t* Held, uint16_t* Counter, int16_t* LastX,
                  int16_t* LastY);
// Sets the ranges of x (X to X1, service 7) and y (Y to Y1, service 8), in driver units, and
// moves the position into them; a minimum above its maximum is swapped.
void LimitMouse(int16_t X, int16_t Y, int16_t X1, int16_t Y1);
// Sets the driver's graphics cursor (service 9): hot spot (X, Y), masks at Segm:Off.
void MouseImage(uint16_t X, uint16_t Y, uint16_t Segm, uint16_t Off);
// Sets the driver's text cursor (service 0Ah).
void MouseText(uint16_t Mode, uint16_t Dat1, uint16_t Dat2);
// The motion in mickeys since the last call (service 0Bh), which starts the count again.
void MouseCounterXY(int16_t* X, int16_t* Y);
// The area (X, Y)-(X1, Y1) where the driver hides its own cursor (service 10h).
void SetViewMouse(uint16_t X, uint16_t Y, uint16_t X1, uint16_t Y1);
// Mickeys per 8 driver units, horizontally and vertically (service 0Fh).
void SpeedMouse(int16_t X, int16_t Y);
// The speed in mickeys a second above which motion counts double (service 13h).
void AccelerateMouse(uint16_t V);
// AccelerateMouse(32767): motion never counts double.
void SingleSpeed();
// Moves the position to (X, Y), in driver units, kept within the ranges (service 4).
void SetMouse(int16_t X, int16_t Y);
// Sets the sensitivity: horizontal, vertical and the double-speed threshold, each capped at 100
// (service 1Ah).
void SetSensibility(uint16_t X, uint16_t Y, uint16_t V);
// The sensitivity as SetSensibility set it, 50, 50, 50 at first (service 1Bh).
void GetSensibility(uint16_t* X, uint16_t* Y, uint16_t* V);

}  // namespace kivlib

namespace kivlib::detail {
// Clears Regs, as at program load.
void reset_mouse();
}  // namespace kivlib::detail
