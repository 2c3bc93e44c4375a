// The mouse driver's services on interrupt 33h, one function each. Coordinates are the
// driver's own units, passed through unchanged.
#pragma once

#include <cstdint>

#include "kivlib/tipos.h"

namespace kivlib {

// -1 when a driver is installed, 0 when not; *Buttons = the driver's button count.
int16_t InitMouse(uint16_t* Buttons);
int16_t InitMouseController(uint16_t* Buttons);
int16_t Xmouse();
int16_t Ymouse();
uint8_t Kmouse();  // bit 0 left, bit 1 right, bit 2 middle
uint16_t MouseBufferStatus();
void MouseStatus(uint16_t* Button, int16_t* PosX, int16_t* PosY);
void ShowMouse();
void HideMouse();
void ButtonStatus(uint16_t Mode, uint16_t Button, uint16_t* Status, uint16_t* Counter,
                  int16_t* LastX, int16_t* LastY);
void LimitMouse(int16_t X, int16_t Y, int16_t X1, int16_t Y1);
void MouseImage(uint16_t X, uint16_t Y, uint16_t Segm, uint16_t Off);
void MouseText(uint16_t Mode, uint16_t Dat1, uint16_t Dat2);
void MouseCounterXY(int16_t* X, int16_t* Y);
void SetViewMouse(uint16_t X, uint16_t Y, uint16_t X1, uint16_t Y1);
void SpeedMouse(int16_t X, int16_t Y);
void AccelerateMouse(uint16_t V);
void SingleSpeed();
void SetMouse(int16_t X, int16_t Y);
void SetSensibility(uint16_t X, uint16_t Y, uint16_t V);
void GetSensibility(uint16_t* X, uint16_t* Y, uint16_t* V);

}  // namespace kivlib

namespace kivlib::detail {
// Clears Regs, as at program load.
void reset_mouse();
}  // namespace kivlib::detail
