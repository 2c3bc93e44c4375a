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

extern Screen* VGAOUT;            // the current output screen
extern uint8_t LastBank;          // the bank last selected by SetBank
extern uint8_t* StartVGA;         // the 64 KB display window at A000h:0000h
extern uint16_t VgaOut_AX;        // row length of the banked real screen
extern uint16_t RealScreenWidth;  // largest x of the current mode
extern uint16_t RealScreenHeight; // largest y of the current mode
extern VesaInfoBlock InfoVesa;

// -1 when the mode is set, 0 when the BIOS refused a VESA mode.
int16_t InitGraphMode(ScrMode Modo);
ScrMode GetGraphMode();
void SetVGA256();
// The BIOS status 004Fh when the VESA mode was set, 0 when not.
int16_t SetVESA(uint16_t Modo);
void SetCO80();
// 1 on success, 0 when memory ran out (or the row table would not fit 64 KB).
int16_t NewScreen(Screen& SCR, uint16_t AX, uint16_t AY);
void ClearScreen(Screen& SCR);
void NewRealVga(Screen& SCR);
void NewRealVesa(Screen& SCR);
void ClearRealVga(Screen& SCR);
void SetOut(Screen& SCR);
Screen* GetOut();
void SetBank(uint16_t n);

namespace detail {
// Puts the module back as at program load (for tests).
void reset_vgabase();
}  // namespace detail

}  // namespace kivlib
