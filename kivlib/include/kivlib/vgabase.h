// SPDX-License-Identifier: Zlib
// Video modes, screens, the current output screen and VESA bank switching.
#pragma once

#include <cstdint>

#include "kivlib/tipos.h"

namespace kivlib {

// The graphics modes of InitGraphMode: BIOS mode 13h (320x200) and the VESA 256-colour modes
// 640x480, 800x600, 1024x768 and 1280x1024, by their VESA numbers.
enum ScrMode : uint16_t {
  VGA320 = 0,
  VESA640 = 257,   // 101h
  VESA800 = 259,   // 103h
  VESA1024 = 261,  // 105h
  VESA1280 = 263,  // 107h
};

// One row of a screen: AX pixel bytes, left to right.
using ScreenLines = uint8_t*;

// A drawing surface: a memory screen or the VGA real screen (row table), or the banked VESA
// real screen (Lines null). The clip rectangle is inclusive on all four edges.
struct Screen {
  uint16_t AX = 0;               // width in pixels, also bytes per row
  uint16_t AY = 0;               // height in rows
  int16_t ClipX = 0;             // clip rectangle: left column
  int16_t ClipY = 0;             // top row
  int16_t ClipX1 = 0;            // right column
  int16_t ClipY1 = 0;            // bottom row
  ScreenLines* Lines = nullptr;  // AY row pointers; null for the banked VESA screen
};

// The VBE mode information block (4F01h fills the first 256 bytes) and the bank count.
#pragma pack(push, 1)
struct VesaInfoBlock {
  int16_t Attrib;        // mode attributes
  uint8_t AtrA;          // window A attributes
  uint8_t AtrB;          // window B attributes
  uint16_t Granularity;  // KB: the unit of window positions, used by SetBank
  uint16_t Size;         // KB; the window is taken as 64 KB whatever it says
  uint16_t Seg1;         // window A segment; the window is taken at StartVGA
  uint16_t Seg2;         // window B segment
  uint16_t BankOff;      // the BIOS's window routine, offset and segment; never called
  uint16_t BankSeg;
  uint16_t nBytes;        // bytes per scan line; rows are taken as Width bytes
  uint16_t Width;         // pixels
  uint16_t Height;        // rows
  uint16_t Buffer[126];   // the rest of the BIOS block and 18 bytes beyond it
  uint8_t NumberOfBanks;  // Width * Height / 65536, truncated, worked out by SetVESA
};
#pragma pack(pop)
static_assert(sizeof(VesaInfoBlock) == 275);

extern Screen* VGAOUT;             // the current output screen
extern uint8_t LastBank;           // the bank last selected by SetBank
extern uint8_t* StartVGA;          // the 64 KB display window at A000h:0000h
extern uint16_t VgaOut_AX;         // row length of the banked real screen
extern uint16_t RealScreenWidth;   // largest x of the current mode
extern uint16_t RealScreenHeight;  // largest y of the current mode
extern VesaInfoBlock InfoVesa;     // the mode information SetVESA read last

// Enters `Modo`: -1 when the mode is set (always for VGA320, and for an unknown value, which
// changes nothing), 0 when the BIOS refused a VESA mode, which then keeps the mode last entered.
int16_t InitGraphMode(ScrMode Modo);
// The mode last entered by InitGraphMode (VESA640 before any).
ScrMode GetGraphMode();
// BIOS mode 13h, 320x200 in 256 colours.
void SetVGA256();
// Enters VESA mode `Modo` and reads its information into InfoVesa: 004Fh when the mode was set,
// 0 when not. Leaves no output screen either way.
int16_t SetVESA(uint16_t Modo);
// BIOS mode 3, 80x25 colour text.
void SetCO80();
// Builds an AX x AY memory screen of zeroed rows, clipped to the whole: 1 on success, 0 when
// memory ran out (all released again) or the row table would not fit 64 KB (AY >= 16384); when
// no row table was obtained only Lines (null) changes.
int16_t NewScreen(Screen& SCR, uint16_t AX, uint16_t AY);
// Releases the rows and row table of a memory screen; the fields keep their values.
void ClearScreen(Screen& SCR);
// Describes the 320x200 VGA display through a row table into the window. Without memory for the
// table, Lines is null and no row is set.
void NewRealVga(Screen& SCR);
// Describes the banked display of the mode last entered (no table) and sets VgaOut_AX to its
// width; under VGA320 the sizes are left as they are.
void NewRealVesa(Screen& SCR);
// Releases the row table of a real screen; the rows themselves are display memory.
void ClearRealVga(Screen& SCR);
// Makes SCR, which must outlive its use, the screen all drawing goes to.
void SetOut(Screen& SCR);
// The current output screen; null before SetOut and after a VESA mode switch.
Screen* GetOut();
// Selects bank `n` (64 KB units) for window A, always through the BIOS, and records it in
// LastBank. With a granularity of 0 (no VESA mode entered yet) the window is taken as 64 KB
// granular.
void SetBank(uint16_t n);

// Linear offset of pixel (X, Y) on the banked real screen: Y * VgaOut_AX + X in 32 bits.
inline int32_t VesaOffset(int16_t X, int16_t Y) { return int32_t{Y} * VgaOut_AX + X; }

// Makes the bank of linear offset `off` (bits 16-23) visible, calling SetBank only when it is
// not the one selected already; returns the byte's offset within the window (bits 0-15).
inline uint16_t SelectBank(int32_t off) {
  const auto bank = static_cast<uint8_t>(off >> 16);
  if (bank != LastBank) SetBank(bank);
  return static_cast<uint16_t>(off);
}

// The byte of display memory at linear offset `off`, reached through the window.
inline uint8_t* VesaByte(int32_t off) { return StartVGA + SelectBank(off); }

namespace detail {
// Puts the module back as at program load (for tests).
void reset_vgabase();
}  // namespace detail

}  // namespace kivlib
