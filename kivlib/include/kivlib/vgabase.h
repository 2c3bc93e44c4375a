// Video modes, screens, the current output screen and VESA bank switching.
#pragma once

#include <cstdint>

#include "kivlib/tipos.h"

namespace kivlib {

enum ScrMode : uint16_t {
  VGA320 = 0,
  VESA640 = 257,   // 101h
  VESA800 = 259,   // 103h
  VESA1024 = 261,  // 105h
  VESA1280 = 263,  // 107h
};

using ScreenLines = uint8_t*;

// A drawing surface: a memory screen or the VGA real screen (row table), or the banked VESA
// real screen (Lines null). The clip rectangle is inclusive on all four edges.
struct Screen {
  uint16_t AX = 0;  // width in pixels, also bytes per row
  uint16_t AY = 0;  // height in rows
  int16_t ClipX = 0;
  int16_t ClipY = 0;
  int16_t ClipX1 = 0;
  int16_t ClipY1 = 0;
  ScreenLines* Lines = nullptr;
};

// The VBE mode information block (4F01h fills the first 256 bytes) and the bank count.
#pragma pack(push, 1)
struct VesaInfoBlock {
  int16_t Attrib;
  uint8_t AtrA;
  uint8_t AtrB;
  uint16_t Granularity;  // KB
  uint16_t Size;         // KB
  uint16_t Seg1;
  uint16_t Seg2;
  uint16_t BankOff;
  uint16_t BankSeg;
  uint16_t nBytes;
  uint16_t Width;
  uint16_t Height;
  uint16_t Buffer[126];
  uint8_t NumberOfBanks;
};
#pragma pack(pop)
static_assert(sizeof(VesaInfoBlock) == 275);

extern Screen* VGAOUT;             // the current output screen
extern uint8_t LastBank;           // the bank last selected by SetBank
extern uint8_t* StartVGA;          // the 64 KB display window at A000h:0000h
extern uint16_t VgaOut_AX;         // row length of the banked real screen
extern uint16_t RealScreenWidth;   // largest x of the current mode
extern uint16_t RealScreenHeight;  // largest y of the current mode
extern VesaInfoBlock InfoVesa;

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
