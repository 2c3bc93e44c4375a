// SPDX-License-Identifier: Zlib
// The PCX pixel data decoder, which LoadPcx feeds block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kivlib::detail {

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

}  // namespace kivlib::detail
