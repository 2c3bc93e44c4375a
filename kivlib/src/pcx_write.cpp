// SPDX-License-Identifier: Zlib
// Writing a screen area as a PCX picture: the header, each row in runs found from masks of
// 64 pixels, the marker and the palette, gathered in large blocks.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "detail/byte_masks.h"
#include "detail/keep_output.h"
#include "detail/pcx_chunks.h"
#include "detail/pcx_header.h"
#include "kivlib/paletas.h"
#include "kivlib/pixels.h"
#include "kivlib/vga_pcx.h"
#include "platform/host/safe_file.h"

namespace kivlib {

namespace {

using detail::kPcxChunk;
using detail::kPcxChunkReach;
using detail::kPcxLiterals;
using detail::kPcxLongestRun;

// 0 stays 0 so that black is stored as black; any other level is raised to the top of its step.
uint8_t level_to_8bit(uint8_t c) { return c == 0 ? 0 : static_cast<uint8_t>(c * 4 + 3); }

// Collects the file's bytes, header to palette, and writes them a block at a time: each write to
// the file system costs tens of microseconds, so the block is large, with a small one in reserve
// for when memory is short, and the stream is unbuffered, since its own buffer would split each
// block in more writes. Writers store from a position `at` in the block and hand back the new
// end, so that the position stays in a register rather than in a member each store may alias.
class BlockWriter {
 public:
  explicit BlockWriter(std::FILE* f)
      : f_(f),
        large_(new (std::nothrow) uint8_t[kLarge]),
        block_(large_ ? large_.get() : small_),
        end_(block_ + (large_ ? kLarge : sizeof small_)) {
    std::setvbuf(f_, nullptr, _IONBF, 0);
  }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  uint8_t* start() { return block_; }
  // Where n more bytes fit (n at most the small block): `at`, or the start after writing the
  // block out.
  uint8_t* room(uint8_t* at, size_t n) {
    if (static_cast<size_t>(end_ - at) >= n) return at;
    return flush(at);
  }
  // Writes the bytes before `at`; returns the start.
  uint8_t* flush(uint8_t* at) {
    const auto n = static_cast<size_t>(at - block_);
    if (std::fwrite(block_, 1, n, f_) != n) failed_ = true;
    return block_;
  }
  // Whether every block went out whole.
  bool ok() const { return !failed_; }

 private:
  static constexpr size_t kLarge = 512 * 1024;
  std::FILE* f_;
  std::unique_ptr<uint8_t[]> large_;
  uint8_t small_[1024];
  uint8_t* block_;
  uint8_t* end_;
  bool failed_ = false;
};

// Stores one run of 1 to 63 pixels of colour v at `at`, which has room for two bytes, and
// returns its end: a lone pixel below 0xC0 is its own byte, anything else a count and the
// colour. Arithmetic rather than branches: in a photo, which case comes next is a coin toss.
uint8_t* stage_run(uint8_t* at, uint32_t length, uint8_t v) {
  const bool lone = length == 1 && v < kPcxRunFlags;
  at[0] = lone ? v : static_cast<uint8_t>(kPcxRunFlags | length);
  at[1] = v;
  return at + 2 - unsigned{lone};
}

// The most that the runs ending in a chunk take, and a store of literals from their end.
constexpr size_t kChunkRoom = 2 * kPcxChunk + kPcxLiterals;

// Stores the front of a run longer than 63 as pieces of 63 and leaves in `length` what is left
// of it, 1 to 63; the block then has room for a chunk again.
uint8_t* put_pieces(BlockWriter& out, uint8_t* at, uint32_t& length, uint8_t v) {
  for (; length > kPcxLongestRun; length -= kPcxLongestRun) {
    at = stage_run(out.room(at, 2), kPcxLongestRun, v);
  }
  return out.room(at, kChunkRoom);
}

// Bit k set where pixel k of the chunk p[0..n) ends a run: the next differs, or, when `last`,
// the row ends. p[0..64] are readable; what lies past the row is left out.
uint64_t run_ends(const uint8_t* p, uint32_t n, bool last) {
  const uint32_t compared = last ? n - 1 : n;  // pixels whose next one is in the row
  const uint64_t in_row = compared == kPcxChunk ? ~uint64_t{0} : (uint64_t{1} << compared) - 1;
  const uint64_t ends = detail::differences(p) & in_row;
  return last ? ends | uint64_t{1} << (n - 1) : ends;
}

// Stores a row of AX pixels in runs, never joined to the next row. chunk(base, n) gives pixels
// base to base + n - 1 of the row, n at most kPcxChunk + 1, in a buffer of kPcxChunkReach bytes; no
// pixel past the row is asked for. The work goes by stretch of lone literals (runs of one pixel
// below 0xC0, each its own byte), copied at once, and by other run, all found from masks.
template <typename Chunk>
uint8_t* put_row(BlockWriter& out, uint8_t* at, uint16_t AX, Chunk chunk) {
  uint32_t start = 0;  // first pixel of the run under way
  for (uint32_t base = 0; base < AX; base += kPcxChunk) {
    const uint32_t n = std::min<uint32_t>(kPcxChunk, AX - base);
    const bool last = base + n == AX;
    const uint8_t* p = chunk(base, last ? n : n + 1);
    const uint64_t ends = run_ends(p, n, last);
    if (ends == 0) continue;  // the run under way goes on through the chunk
    const uint64_t lone = ends & (ends << 1 | uint64_t{start == base}) & ~detail::top_two_bits(p);
    at = out.room(at, kChunkRoom);
    uint32_t i = 0;  // the chunk's first pixel not yet stored
    for (;;) {
      // A stretch of lone literals, perhaps empty, then the run that ends next, if any.
      const auto m = static_cast<uint32_t>(std::countr_one(lone >> i));
      for (uint32_t j = 0; j == 0 || j < m; j += kPcxLiterals) {
        std::memcpy(at + j, p + i + j, kPcxLiterals);
      }
      at += m;
      i += m;
      start += m;
      if (i == kPcxChunk) break;
      const uint64_t rest = ends >> i;
      if (rest == 0) break;
      const uint32_t k = i + static_cast<uint32_t>(std::countr_zero(rest));
      uint32_t length = base + k + 1 - start;
      if (length > kPcxLongestRun) {
        at = put_pieces(out, at, length, p[k]);
        at = stage_run(at, length, p[k]);
      } else {
        // Not a lone literal, or the stretch would have taken it: a count and the colour.
        at[0] = static_cast<uint8_t>(kPcxRunFlags | length);
        at[1] = p[k];
        at += 2;
      }
      i = k + 1;
      start = base + i;
      if (i == kPcxChunk) break;
    }
  }
  return at;
}

bool on_screen(int16_t x, int16_t y) {
  return x >= 0 && y >= 0 && x < VGAOUT->AX && y < VGAOUT->AY;
}

// Row j of the rectangle at (X, Y) of the output screen: straight from the row table where it
// has one and the row lies on the screen whole, otherwise a pixel at a time through GetByte and
// the bank window. GetByte never checks its point, so what lies off the screen is never read:
// it is saved as colour 0, as PointModeClip gives it.
uint8_t* put_screen_row(BlockWriter& out, uint8_t* at, uint16_t X, uint16_t Y, uint16_t AX,
                        uint16_t j) {
  const auto row = static_cast<int16_t>(Y + j);
  uint8_t read[kPcxChunkReach] = {};
  // The whole row on the screen, with no 16-bit wrap on the way.
  if (VGAOUT->Lines != nullptr && on_screen(0, row) && uint32_t{X} + AX <= VGAOUT->AX) {
    const uint8_t* pixels = VGAOUT->Lines[row] + X;
    return put_row(out, at, AX, [&read, pixels, AX](uint32_t base, uint32_t n) {
      if (base + kPcxChunkReach <= AX) return pixels + base;  // the row itself reaches far enough
      std::memcpy(read, pixels + base, n);
      return static_cast<const uint8_t*>(read);
    });
  }
  return put_row(out, at, AX, [&read, X, row](uint32_t base, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
      const auto column = static_cast<int16_t>(X + base + k);
      read[k] = on_screen(column, row) ? GetByte(column, row) : 0;
    }
    return static_cast<const uint8_t*>(read);
  });
}

// The marker and the palette, 8-bit levels.
uint8_t* put_palette(BlockWriter& out, uint8_t* at) {
  at = out.room(at, 1 + kPcxPaletteSize);
  *at++ = kPcxPaletteMarker;
  for (const RGBrec& c : RGB256) {
    *at++ = level_to_8bit(c.red);
    *at++ = level_to_8bit(c.green);
    *at++ = level_to_8bit(c.blue);
  }
  return at;
}

// The header SavePcx writes; HDpi is the width of the output screen, none giving 0.
PcxHeader saved_header(uint16_t AX, uint16_t AY) {
  PcxHeader Head;
  Head.ID = kPcxId;
  Head.Version = kPcxVersion;
  Head.Encoding = kPcxEncoding;
  Head.BitsPerPixel = kPcxBitsPerPixel;
  Head.X1 = static_cast<uint16_t>(AX - 1);
  Head.Y1 = static_cast<uint16_t>(AY - 1);
  Head.HDpi = VGAOUT != nullptr ? VGAOUT->AX : 0;
  Head.VDpi = 480;
  for (int i = 0; i < 16; ++i) {
    Head.ColorMap[3 * i] = level_to_8bit(RGB256[i].red);
    Head.ColorMap[3 * i + 1] = level_to_8bit(RGB256[i].green);
    Head.ColorMap[3 * i + 2] = level_to_8bit(RGB256[i].blue);
  }
  Head.NPlanos = kPcxPlanes;
  Head.BytesPerLine = AX;
  Head.PaletteInfo = 1;
  Head.Width = AX;
  Head.Heigth = AY;
  return Head;
}

}  // namespace

int16_t SavePcx(const char* Name, Screen& SCR, uint16_t X, uint16_t Y, uint16_t AX, uint16_t AY) {
  detail::KeepOutput AuxScr;
  // Written beside the old file and put in its place only when whole: a full disk or a failed
  // write leaves the old picture as it was.
  std::FILE* f = platform::open_replacement(Name);
  if (f == nullptr) return 0;
  const PcxHeader Head = saved_header(AX, AY);
  SetOut(SCR);
  BlockWriter out(f);
  uint8_t* at = out.start();
  detail::EncodePcxHeader(Head, at);
  at += kPcxHeaderSize;
  for (uint16_t j = 0; j < AY; ++j) at = put_screen_row(out, at, X, Y, AX, j);
  out.flush(put_palette(out, at));
  if (!out.ok()) {
    platform::discard_replacement(f);
    return 0;
  }
  return platform::commit_replacement(f) ? -1 : 0;
}

}  // namespace kivlib
