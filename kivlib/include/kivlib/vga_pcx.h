// SPDX-License-Identifier: Zlib
// PCX pictures: reading into the output screen and writing a screen area.
//
// The files hold one plane of 8 bits per pixel, run-length encoded, and end in a 256-colour
// palette of 8-bit levels. Reading never touches the DAC: the palette goes into RGB256.
//
// File layout, multi-byte values little-endian:
//
//   0            128 bytes  header, PcxHeader
//   128          ...        pixel data, rows top to bottom, each row left to right
//   length-769   1 byte     the palette marker, written but never looked at on reading
//   length-768   768 bytes  palette: 256 x red, green, blue, 8-bit levels
//
// A data byte with both top bits set is a run: its low six bits count the pixels, of the colour
// in the next byte. Any other byte is one pixel. A row holds exactly Width pixels: BytesPerLine
// is not consulted, and a run passing the end of a row is painted whole on that row (clipped
// like any drawing).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivlib/vgabase.h"

namespace kivlib {

inline constexpr size_t kPcxHeaderSize = 128;       // bytes of the header at the start
inline constexpr size_t kPcxPaletteSize = 768;      // bytes of the palette at the end
inline constexpr uint8_t kPcxPaletteMarker = 0x0C;  // the byte just before the palette
inline constexpr uint8_t kPcxRunFlags = 0xC0;       // a data byte at or above it is a run's count
inline constexpr uint8_t kPcxRunCount = 0x3F;       // the count's bits, so a run is at most 63

// The header fields that reading ignores, as SavePcx writes them: a version 5 file of one
// plane of 8 bits, run-length encoded.
inline constexpr uint8_t kPcxId = 0x0A;
inline constexpr uint8_t kPcxVersion = 5;
inline constexpr uint8_t kPcxEncoding = 1;
inline constexpr uint8_t kPcxBitsPerPixel = 8;
inline constexpr uint8_t kPcxPlanes = 1;

// The 128-byte file header. The file is read and written field by field, little-endian; this
// record only has the same layout.
struct PcxHeader {
  uint8_t ID = 0;            // kPcxId
  uint8_t Version = 0;       // kPcxVersion
  uint8_t Encoding = 0;      // kPcxEncoding
  uint8_t BitsPerPixel = 0;  // kPcxBitsPerPixel
  uint16_t X = 0;            // picture window, inclusive on all four edges: all that reading
  uint16_t Y = 0;            // takes from the header, and only as a size (PX, PY place it)
  uint16_t X1 = 0;
  uint16_t Y1 = 0;
  uint16_t HDpi = 0;          // SavePcx: the width of the output screen at the call
  uint16_t VDpi = 0;          // SavePcx: 480
  uint8_t ColorMap[48] = {};  // SavePcx: entries 0-15 of RGB256, 8-bit levels
  uint8_t Reservado = 0;
  uint8_t NPlanos = 0;        // kPcxPlanes
  uint16_t BytesPerLine = 0;  // SavePcx: the width, odd or even; not read
  uint16_t PaletteInfo = 0;   // SavePcx: 1
  uint16_t Width = 0;         // after GetPcxHeader: X1 - X + 1
  uint16_t Heigth = 0;        // after GetPcxHeader: Y1 - Y + 1
  uint8_t Nothing[54] = {};   // zeros
};
static_assert(sizeof(PcxHeader) == kPcxHeaderSize);

// Fills `Head` from the file's header, with Width and Heigth worked out from the window; 0 when
// the file cannot be opened or is shorter than a header, else -1.
int16_t GetPcxHeader(const char* Name, PcxHeader& Head);
// GetPcxHeader on a file held in memory, its `size` bytes at `data`.
int16_t GetPcxHeaderMemory(const uint8_t* data, size_t size, PcxHeader& Head);

// Whether no far edge of this header's window lies before its near one (one just before it is a
// picture of size 0 on that axis). A window that fails this is not refused: its size wraps in
// 16 bits (X = 65534, X1 = 1 is 4 pixels wide), and LoadPcx reads it at that size.
bool PcxWindowOk(const PcxHeader& Head);

// Draws the picture at (PX, PY) of `OUT` (-1 centres it on that axis) and loads its palette into
// RGB256 as 6-bit levels; -1 on success, 0 when the file cannot be read or is damaged
// (LastPcxFailure says which).
int16_t LoadPcx(const char* Name, Screen& OUT, int16_t PX, int16_t PY);
// LoadPcx on a file held in memory, its `size` bytes at `data`: the same answers, pixels and
// palette as LoadPcx gives for a file of those bytes.
int16_t LoadPcxMemory(const uint8_t* data, size_t size, Screen& OUT, int16_t PX, int16_t PY);

// Why the last LoadPcx or LoadPcxMemory answered 0.
enum class PcxFailure : uint8_t {
  kNone,         // it answered -1 (or none was made yet)
  kUnreadable,   // the file could not be opened: missing, not a regular file, no permission
                 // (errno, right after the call, tells which)
  kShortHeader,  // shorter than a header
  kNoPalette,    // too short to hold a header and a palette
  kNoMemory,     // the read buffer could not be allocated
  kDataEnds,     // the pixel data ends before the last row: cut short, or a size larger than
                 // the file holds
  kIntoPalette,  // the pixel data runs into the last 768 bytes, which are the palette
  kReadError,    // the file could not be read through (an error of the device)
};
PcxFailure LastPcxFailure();
// A few words for a failure, for messages ("cut short: the pixel data ends before the last row").
const char* PcxFailureText(PcxFailure failure);

// Writes the AX x AY rectangle at (X, Y) of `SCR` and RGB256 as a picture file; 0 when the file
// cannot be created, else -1.
int16_t SavePcx(const char* Name, Screen& SCR, uint16_t X, uint16_t Y, uint16_t AX, uint16_t AY);

}  // namespace kivlib
