// SPDX-License-Identifier: Zlib
// Video modes, screens, the output screen and bank switching of window A.
//
// Interrupt 10h services used here:
//   AX=0013h  BIOS mode 13h, 320x200x256        AX=0003h  BIOS mode 3, 80x25 colour text
//   AX=4FFFh  DX=0001h, issued before every VESA mode switch; its answer is not looked at
//   AX=4F02h  BX=mode: set VESA mode; AX=004Fh when set
//   AX=4F01h  CX=mode, ES:DI=buffer: 256 bytes of mode information
//   AX=4F05h  BX=0000h, DX=position in granularity units: move window A
#include "kivlib/vgabase.h"

#include <cstdlib>
#include <cstring>

#include "kivlib/pixels.h"

namespace kivlib {

namespace {

constexpr int kVideoInt = 0x10;
constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kBankKb = 64;
// A row table of 4-byte pointers had to be one block of less than 64 KB.
constexpr uint32_t kMaxRows = 0x10000 / 4;

struct ModeSize {
  ScrMode mode;
  uint16_t width;
  uint16_t height;
};

constexpr ModeSize kVesaModes[] = {
    {VESA640, 640, 480},
    {VESA800, 800, 600},
    {VESA1024, 1024, 768},
    {VESA1280, 1280, 1024},
};

const ModeSize* find_vesa_mode(uint16_t mode) {
  for (const ModeSize& size : kVesaModes) {
    if (size.mode == mode) return &size;
  }
  return nullptr;
}

ScrMode VESAMODE = VESA640;

void video_call(uint16_t ax) {
  Regs.x.ax = ax;
  platform::int86(kVideoInt, &Regs, &Regs);
}

// The standard allocation answers a request of 0 bytes with a 1-byte block.
void* allocate(size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void release_rows(Screen& SCR) {
  for (uint32_t y = 0; y < SCR.AY; ++y) std::free(SCR.Lines[y]);
  std::free(SCR.Lines);
}

}  // namespace

Screen* VGAOUT = nullptr;
uint8_t LastBank = 0;
uint8_t* StartVGA = platform::display_window();
uint16_t VgaOut_AX = 640;
uint16_t RealScreenWidth = 0;
uint16_t RealScreenHeight = 0;
VesaInfoBlock InfoVesa{};

int16_t InitGraphMode(ScrMode Modo) {
  if (Modo == VGA320) {
    SetVGA256();
    VESAMODE = VGA320;
    RealScreenWidth = 319;
    RealScreenHeight = 199;
    return -1;
  }
  const ModeSize* size = find_vesa_mode(Modo);
  if (size == nullptr) return -1;
  RealScreenWidth = static_cast<uint16_t>(size->width - 1);
  RealScreenHeight = static_cast<uint16_t>(size->height - 1);
  if (SetVESA(Modo) == 0) return 0;
  VESAMODE = Modo;
  return -1;
}

ScrMode GetGraphMode() { return VESAMODE; }

void SetVGA256() { video_call(0x0013); }

int16_t SetVESA(uint16_t Modo) {
  Regs.x.dx = 0x0001;
  video_call(0x4FFF);
  Regs.x.bx = Modo;
  video_call(0x4F02);
  const bool set = Regs.x.ax == kVbeOk;
  if (set) {
    LastBank = 0;  // the card's window is back at bank 0 after a mode set
    Regs.x.ax = 0x4F01;
    Regs.x.cx = Modo;
    platform::int86x(kVideoInt, &Regs, &Regs, &InfoVesa);
    InfoVesa.NumberOfBanks =
        static_cast<uint8_t>(uint32_t{InfoVesa.Width} * InfoVesa.Height / 0x10000);
  }
  VGAOUT = nullptr;
  return set ? static_cast<int16_t>(kVbeOk) : 0;
}

void SetCO80() { video_call(0x0003); }

int16_t NewScreen(Screen& SCR, uint16_t AX, uint16_t AY) {
  // Refuse a table whose 16-bit size would wrap instead of allocating a too-small one.
  SCR.Lines =
      AY < kMaxRows ? static_cast<ScreenLines*>(allocate(AY * sizeof(ScreenLines))) : nullptr;
  if (SCR.Lines == nullptr) return 0;
  SCR.AX = AX;
  SCR.AY = AY;
  ResetClip(SCR);
  bool complete = true;
  for (uint32_t y = 0; y < AY; ++y) {
    SCR.Lines[y] = static_cast<ScreenLines>(allocate(AX));
    if (SCR.Lines[y] == nullptr) {
      complete = false;
    } else {
      std::memset(SCR.Lines[y], 0, AX);
    }
  }
  if (complete) return 1;
  release_rows(SCR);
  return 0;
}

void ClearScreen(Screen& SCR) { release_rows(SCR); }

void NewRealVga(Screen& SCR) {
  SCR.AX = 320;
  SCR.AY = 200;
  SCR.Lines = static_cast<ScreenLines*>(allocate(SCR.AY * sizeof(ScreenLines)));
  // Without a table there is nothing to fill; Lines stays null for the caller to see.
  if (SCR.Lines != nullptr) {
    for (uint32_t y = 0; y < SCR.AY; ++y) SCR.Lines[y] = StartVGA + y * SCR.AX;
  }
  ResetClip(SCR);
}

void NewRealVesa(Screen& SCR) {
  if (const ModeSize* size = find_vesa_mode(VESAMODE)) {
    SCR.AX = size->width;
    SCR.AY = size->height;
  }
  SCR.Lines = nullptr;
  VgaOut_AX = SCR.AX;
  ResetClip(SCR);
}

void ClearRealVga(Screen& SCR) { std::free(SCR.Lines); }

void SetOut(Screen& SCR) { VGAOUT = &SCR; }

Screen* GetOut() { return VGAOUT; }

void SetBank(uint16_t n) {
  LastBank = static_cast<uint8_t>(n);
  // Before any VESA mode the granularity is still 0; take the window as 64 KB granular then.
  const uint16_t granularity = InfoVesa.Granularity != 0 ? InfoVesa.Granularity : kBankKb;
  REGS regs{};
  regs.x.ax = 0x4F05;
  regs.x.bx = 0x0000;
  regs.x.dx = static_cast<uint16_t>(static_cast<uint16_t>(n * kBankKb) / granularity);
  platform::int86(kVideoInt, &regs, &regs);
}

namespace detail {

void reset_vgabase() {
  VGAOUT = nullptr;
  VESAMODE = VESA640;
  LastBank = 0;
  VgaOut_AX = 640;
  RealScreenWidth = 0;
  RealScreenHeight = 0;
  InfoVesa = VesaInfoBlock{};
}

}  // namespace detail

}  // namespace kivlib
