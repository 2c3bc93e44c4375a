// SPDX-License-Identifier: Zlib
// The PCX pixel data decoder: items found a chunk of 64 bytes at a time where rows are decoded
// whole and copied to the screen, one by one where they are drawn through the write mode, and
// only told apart on rows that can no longer reach the clip rectangle.
#include "detail/pcx_raster.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "detail/byte_masks.h"
#include "detail/pcx_chunks.h"
#include "kivlib/pixels.h"
#include "kivlib/shapes.h"
#include "kivlib/vga_pcx.h"

namespace kivlib::detail {

namespace {

// Pixels that decoding a row may store past its end: a run from the row's last pixel is stored
// whole, and literals and runs are stored in fixed lengths of up to this many.
constexpr uint32_t kRowSlack = 64;

// Whether rows may be decoded whole and copied to the output screen: under the G_PUT routines
// the pixels and runs of a row leave exactly its decoded bytes on the screen, in the same order
// and with the same bank switches, provided no column or row wraps at 16 bits.
bool rows_can_be_copied(uint16_t Width, uint16_t Heigth, int16_t PX, int16_t PY) {
  if (PixelMode != PutByte || PaintMode != _fmemPUT || PaintModeVesa != _fmemsetVESA) {
    return false;
  }
  return Width > 0 && int32_t{PX} + Width + kPcxLongestRun <= INT16_MAX &&
         int32_t{PY} + Heigth <= INT16_MAX + 1;
}

// Decodes items into `row` from column x until the row is full or too few bytes are left for a
// whole chunk. The items of a chunk are found from its mask of count flags, which a few bit
// operations step through: the next item's place does not wait for a byte to be loaded, and
// literals between runs need no branch each. Literals are stored sixteen at a time and runs at
// a fixed length: what lands past an item's end is overwritten by the next ones, or lies past
// the row.
uint32_t decode_chunks(const uint8_t*& in, const uint8_t* end, uint8_t* row, uint32_t x,
                       uint32_t width) {
  const uint8_t* chunk = in;
  uint32_t pos = 0;  // in the chunk; past its end after a count in its last byte
  for (; end - chunk >= kPcxChunkReach; chunk += kPcxChunk, pos -= kPcxChunk) {
    const uint64_t flags = top_two_bits(chunk);  // count bytes, unless colours
    while (pos < kPcxChunk) {
      const uint32_t k = static_cast<uint32_t>(std::countr_zero(flags & ~uint64_t{0} << pos));
      const uint32_t literals = std::min(k - pos, kPcxLiterals);
      std::memcpy(row + x, chunk + pos, kPcxLiterals);
      if (literals >= width - x) {
        in = chunk + pos + (width - x);
        return width;
      }
      pos += literals;
      x += literals;
      if (pos < k) continue;
      if (k == kPcxChunk) break;
      const uint32_t count = chunk[k] & kPcxRunCount;
      std::memset(row + x, chunk[k + 1], kRowSlack / 2);  // most runs end in the first half
      if (count > kRowSlack / 2) std::memset(row + x + kRowSlack / 2, chunk[k + 1], kRowSlack / 2);
      x += count;
      pos = k + 2;
      if (x >= width) {
        in = chunk + pos;
        return x;
      }
    }
  }
  in = chunk + pos;
  return x;
}

// Where the decoder puts what it finds when it draws through the write mode: each literal by
// PixelModeClip, each run by HLine. Its column and row are the picture's.
struct PixelSink {
  int16_t px;
  int16_t py;

  uint16_t many(const uint8_t*&, const uint8_t*, uint16_t x) const { return x; }
  void literal(uint16_t x, uint16_t y, uint8_t b) const {
    PixelModeClip(static_cast<int16_t>(px + x), static_cast<int16_t>(py + y), b);
  }
  void run(uint16_t x, uint16_t y, uint8_t count, uint8_t Valor) const {
    // A count of 0 has consumed its colour and paints nothing.
    if (count == 0) return;
    const auto X = static_cast<int16_t>(px + x);
    HLine(X, static_cast<int16_t>(py + y), static_cast<int16_t>(X + count - 1), Valor);
  }
  void row_done(uint16_t, uint16_t) const {}
  void block_done(uint16_t, uint16_t) const {}
};

// Where the decoder puts what it finds when whole rows are copied: into the row buffer, whose
// pixels from `stored` on are stored when the row is complete or the block ends.
struct RowSink {
  uint8_t* row;
  uint16_t width;
  int16_t px;
  int16_t py;
  uint32_t& stored;

  uint16_t many(const uint8_t*& in, const uint8_t* end, uint16_t x) const {
    return static_cast<uint16_t>(decode_chunks(in, end, row, x, width));
  }
  void literal(uint16_t x, uint16_t, uint8_t b) const { row[x] = b; }
  void run(uint16_t x, uint16_t, uint8_t count, uint8_t Valor) const {
    std::memset(row + x, Valor, count);
  }
  void row_done(uint16_t y, uint16_t x) const {
    store(y, x);
    stored = 0;
  }
  void block_done(uint16_t y, uint16_t x) const {
    store(y, x);
    stored = x;
  }

  // Row indexes stored..x-1 of row y, as far as they lie in the clip rectangle.
  void store(uint16_t y, uint16_t x) const {
    const Screen& out = *VGAOUT;
    const int32_t Y = int32_t{py} + y;
    if (Y < out.ClipY || Y > out.ClipY1) return;
    const int32_t first = std::max(static_cast<int32_t>(stored), out.ClipX - px);
    const int32_t last = std::min(int32_t{x}, out.ClipX1 - px + 1);
    if (first >= last) return;
    const auto X = static_cast<int16_t>(px + first);
    const auto count = static_cast<size_t>(last - first);
    if (out.Lines != nullptr) {
      std::memcpy(out.Lines[Y] + X, row + first, count);
    } else {
      _fmemcpyVESA(VesaOffset(X, static_cast<int16_t>(Y)), row + first,
                   static_cast<int32_t>(count));
    }
  }
};

// Where the decoder puts the rows that can no longer reach the clip rectangle: nowhere. They are
// only read, as fast as their items can be told apart; a stretch of 64 literals, the common case
// of a picture far larger than the screen, is one test of its count flags.
struct SkipSink {
  uint16_t width;

  uint16_t many(const uint8_t*& in, const uint8_t* end, uint16_t x) const {
    while (end - in >= static_cast<ptrdiff_t>(kPcxChunk) && uint32_t{width} - x >= kPcxChunk &&
           top_two_bits(in) == 0) {
      in += kPcxChunk;
      x = static_cast<uint16_t>(x + kPcxChunk);
    }
    return x;
  }
  void literal(uint16_t, uint16_t, uint8_t) const {}
  void run(uint16_t, uint16_t, uint8_t, uint8_t) const {}
  void row_done(uint16_t, uint16_t) const {}
  void block_done(uint16_t, uint16_t) const {}
};

// The last row of a picture placed at row PY whose pixels can land in the clip rectangle of
// the output screen (rows wrap at 16 bits as the drawing does); -1 when none can.
int32_t last_row_reaching(uint16_t Heigth, int16_t PY) {
  if (VGAOUT == nullptr) return int32_t{Heigth} - 1;
  int32_t last = -1;
  for (int32_t r = VGAOUT->ClipY; r <= VGAOUT->ClipY1; ++r) {
    const auto y = static_cast<uint16_t>(r - PY);
    if (y < Heigth) last = std::max<int32_t>(last, y);
  }
  return last;
}

}  // namespace

PcxRaster::PcxRaster(uint16_t Width, uint16_t Heigth, int16_t PX, int16_t PY)
    : width_(Width),
      heigth_(Heigth),
      px_(PX),
      py_(PY),
      last_reaching_(last_row_reaching(Heigth, PY)) {
  if (rows_can_be_copied(Width, Heigth, PX, PY)) {
    row_.reset(new (std::nothrow) uint8_t[Width + kRowSlack]);
  }
}

// Each zero byte is a literal of colour 0 (a pending count takes the first as its colour), so
// zeros fill rows whole: no need to look at them. Rows being skipped draw nothing.
uint64_t PcxRaster::SkipZeros(uint64_t n) {
  uint64_t used = 0;
  if (LastCounter && n > 0 && !Done()) {
    const uint8_t zero = 0;
    Feed(&zero, 1);
    used = 1;
  }
  if (Done() || width_ == 0) return used;
  const uint64_t to_end = (width_ - x_) + uint64_t{width_} * (heigth_ - y_ - 1u);
  const uint64_t take = std::min(n - used, to_end);
  const uint64_t pixels = x_ + take;
  y_ = static_cast<uint16_t>(y_ + pixels / width_);
  x_ = static_cast<uint16_t>(pixels % width_);
  consumed_ += take;
  return used + take;
}

// Every load spends its time in the decoding loops inlined here. Placed on a 64-byte line they
// run at one speed whatever else the program holds; where the linker happens to put them, their
// speed varied by 15% from one build to the next.
[[gnu::aligned(64)]] void PcxRaster::Feed(const uint8_t* block, size_t size) {
  if (Skipping()) {
    SkipSink skip{width_};
    Decode(block, size, skip);
  } else if (row_) {
    RowSink rows{row_.get(), width_, px_, py_, stored_};
    Decode(block, size, rows);
  } else {
    PixelSink pixels{px_, py_};
    Decode(block, size, pixels);
  }
}

// The loop keeps its position in locals: the sink's stores may alias any member, which would
// otherwise be read back after each one.
template <class Sink>
void PcxRaster::Decode(const uint8_t* block, size_t size, Sink& sink) {
  const uint8_t* in = block;
  const uint8_t* const end = block + size;
  const uint16_t width = width_;
  const uint16_t heigth = heigth_;
  uint16_t x = x_;
  uint16_t y = y_;
  auto run = [&](uint8_t count, uint8_t Valor) {
    sink.run(x, y, count, Valor);
    x = static_cast<uint16_t>(x + count);
  };
  // Ends the row once its column reaches or passes the width.
  auto end_row_if_full = [&] {
    if (x < width) return;
    sink.row_done(y, x);
    x = 0;
    ++y;
  };
  if (LastCounter && in != end && y < heigth) {
    LastCounter = false;
    run(CounterValue, *in++);
    end_row_if_full();
  }
  while (in != end && y < heigth) {
    x = sink.many(in, end, x);
    if (x < width && in != end) {
      const uint8_t b = *in++;
      if (b < kPcxRunFlags) {
        sink.literal(x, y, b);
        ++x;
      } else if (in != end) {
        run(b & kPcxRunCount, *in++);
      } else {
        LastCounter = true;
        CounterValue = b & kPcxRunCount;
      }
    }
    end_row_if_full();
  }
  sink.block_done(y, x);
  x_ = x;
  y_ = y;
  consumed_ += static_cast<uint64_t>(in - block);
}

}  // namespace kivlib::detail
