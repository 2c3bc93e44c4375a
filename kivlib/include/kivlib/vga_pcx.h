// PCX pictures: reading into the output screen and writing a screen area.
//
// The files hold one plane of 8 bits per pixel, run-length encoded, and end in a 256-colour
// palette of 8-bit levels. Reading never touches the DAC: the palette goes into RGB256.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kivlib/vgabase.h"

namespace kivlib {

// The 128-byte file header. The file is read and written field by field, little-endian; this
// record only has the same layout.
struct PcxHeader {
  uint8_t ID = 0;
  uint8_t Version = 0;
  uint8_t Encoding = 0;
  uint8_t BitsPerPixel = 0;
  uint16_t X = 0;  // picture window, inclusive on all four edges
  uint16_t Y = 0;
  uint16_t X1 = 0;
  uint16_t Y1 = 0;
  uint16_t HDpi = 0;
  uint16_t VDpi = 0;
  uint8_t ColorMap[48] = {};
  uint8_t Reservado = 0;
  uint8_t NPlanos = 0;
  uint16_t BytesPerLine = 0;
  uint16_t PaletteInfo = 0;
  uint16_t Width = 0;   // after GetPcxHeader: X1 - X + 1
  uint16_t Heigth = 0;  // after GetPcxHeader: Y1 - Y + 1
  uint8_t Nothing[54] = {};
};
static_assert(sizeof(PcxHeader) == 128);

// Fills `Head` from the file's header, with Width and Heigth worked out from the window; 0 when
// the file cannot be opened or is shorter than a header, else -1.
int16_t GetPcxHeader(const char* Name, PcxHeader& Head);

// Draws the picture at (PX, PY) of `OUT` (-1 centres it on that axis) and loads its palette into
// RGB256 as 6-bit levels; -1 on success, 0 when the file cannot be read or is damaged.
int16_t LoadPcx(const char* Name, Screen& OUT, int16_t PX, int16_t PY);

// Writes the AX x AY rectangle at (X, Y) of `SCR` and RGB256 as a picture file; 0 when the file
// cannot be created, else -1.
int16_t SavePcx(const char* Name, Screen& SCR, uint16_t X, uint16_t Y, uint16_t AX, uint16_t AY);

namespace detail {

constexpr size_t kPcxHeaderSize = 128;
constexpr size_t kPcxPaletteSize = 768;
constexpr size_t kPcxBufferSize = 10000;

// Reads the header fields from the first 128 bytes of a file, as they are stored.
void DecodePcxHeader(const uint8_t* bytes, PcxHeader& Head);
// Whether the header's window can be read: a far edge before its near one would wrap to a huge
// size, except one just before it, which is a picture of size 0 on that axis.
bool PcxWindowOk(const PcxHeader& Head);
// Writes the header fields as the first 128 bytes of a file.
void EncodePcxHeader(const PcxHeader& Head, uint8_t* bytes);

// The pixel data decoder, fed block by block: a run count that ends one block takes its colour
// from the start of the next. It draws on the output screen through the write mode's routines,
// as it finds the screen and the mode when it is made.
class PcxRaster {
 public:
  PcxRaster(uint16_t Width, uint16_t Heigth, int16_t PX, int16_t PY);
  // Decodes the items of one block until the last row is complete; the rest is left unread.
  // What it decoded is on the screen when it returns.
  void Feed(const uint8_t* block, size_t size);
  // True once every row is decoded.
  bool Done() const { return y_ >= heigth_; }
  // The bytes of data decoded so far, of all blocks.
  uint64_t Consumed() const { return consumed_; }
  // Whether the rows still to come cannot reach the clip rectangle: they are only read.
  bool Skipping() const { return y_ > last_reaching_; }
  // Takes up to `n` zero bytes of data without looking at them (only while skipping); answers
  // how many it took, fewer once the last row is complete.
  uint64_t SkipZeros(uint64_t n);

 private:
  // The items of one block, handed to `sink`: one by one, or many at once where it can.
  template <class Sink>
  void Decode(const uint8_t* block, size_t size, Sink& sink);

  uint16_t width_;
  uint16_t heigth_;
  int16_t px_;
  int16_t py_;
  uint16_t x_ = 0;
  uint16_t y_ = 0;
  bool LastCounter = false;  // a count byte ended the last block
  uint8_t CounterValue = 0;
  // Under the G_PUT routines the current row is decoded here and stored with one copy; null
  // when pixels and runs go to the screen one by one.
  std::unique_ptr<uint8_t[]> row_;
  uint32_t stored_ = 0;  // the row's pixels before this one are on the screen
  uint64_t consumed_ = 0;
  int32_t last_reaching_;  // rows after it cannot reach the clip rectangle: they are only read
};

// LoadPcx on a whole file held in memory, with the same results and the same block reads.
int16_t LoadPcxBytes(const uint8_t* data, size_t size, Screen& OUT, int16_t PX, int16_t PY);

}  // namespace detail

}  // namespace kivlib
