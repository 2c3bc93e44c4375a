// PCX pictures: reading into the output screen and writing a screen area.
//
// File layout, multi-byte values little-endian:
//
//   0            128 bytes  header (below)
//   128          ...        pixel data, rows top to bottom, each row left to right
//   length-769   1 byte     0x0C, written but never looked at on reading
//   length-768   768 bytes  palette: 256 x red, green, blue, 8-bit levels
//
// Header:
//
//    0 ID             1    4 X    2    12 HDpi      2    65 NPlanos       1   72 Heigth   2
//    1 Version        1    6 Y    2    14 VDpi      2    66 BytesPerLine  2   74 Nothing  54
//    2 Encoding       1    8 X1   2    16 ColorMap  48   68 PaletteInfo   2
//    3 BitsPerPixel   1   10 Y1   2    64 Reservado 1    70 Width         2
//
// Only the window X, Y, X1, Y1 matters on reading; the picture is placed by the caller. A data
// byte of 0xC0 or more is a run of (byte & 0x3F) pixels of the colour in the next byte, any
// other byte one pixel. A row holds exactly Width pixels: BytesPerLine is not consulted, and a
// run passing the end of a row is painted whole on that row (clipped like any drawing).
#include "kivlib/vga_pcx.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "detail/byte_masks.h"
#include "kivlib/paletas.h"
#include "kivlib/pixels.h"
#include "kivlib/shapes.h"
#include "platform/safe_file.h"

namespace kivlib {

namespace {

constexpr uint8_t kRunFlags = 0xC0;
constexpr uint8_t kRunCount = 0x3F;
constexpr uint16_t kLongestRun = 63;
constexpr uint8_t kPaletteMarker = 0x0C;
constexpr uint32_t kChunk = 64;  // bytes or pixels that one 64-bit mask covers
constexpr long kHeaderSize = static_cast<long>(detail::kPcxHeaderSize);
constexpr long kPaletteSize = static_cast<long>(detail::kPcxPaletteSize);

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
  return Width > 0 && int32_t{PX} + Width + kLongestRun <= INT16_MAX &&
         int32_t{PY} + Heigth <= INT16_MAX + 1;
}

constexpr uint32_t kLiterals = 16;  // literals stored at once
// Bytes a chunk may read: its own, a colour after a count in its last byte, and a store of
// literals from near its end.
constexpr ptrdiff_t kChunkReach = kChunk + kLiterals;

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
  for (; end - chunk >= kChunkReach; chunk += kChunk, pos -= kChunk) {
    const uint64_t flags = detail::top_two_bits(chunk);  // count bytes, unless colours
    while (pos < kChunk) {
      const uint32_t k = static_cast<uint32_t>(std::countr_zero(flags & ~uint64_t{0} << pos));
      const uint32_t literals = std::min(k - pos, kLiterals);
      std::memcpy(row + x, chunk + pos, kLiterals);
      if (literals >= width - x) {
        in = chunk + pos + (width - x);
        return width;
      }
      pos += literals;
      x += literals;
      if (pos < k) continue;
      if (k == kChunk) break;
      const uint32_t count = chunk[k] & kRunCount;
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

// Calls `visit(offset, field)` for every header field in file order.
template <typename Header, typename Visit>
void each_field(Header& h, Visit visit) {
  visit(0, h.ID);
  visit(1, h.Version);
  visit(2, h.Encoding);
  visit(3, h.BitsPerPixel);
  visit(4, h.X);
  visit(6, h.Y);
  visit(8, h.X1);
  visit(10, h.Y1);
  visit(12, h.HDpi);
  visit(14, h.VDpi);
  visit(16, h.ColorMap);
  visit(64, h.Reservado);
  visit(65, h.NPlanos);
  visit(66, h.BytesPerLine);
  visit(68, h.PaletteInfo);
  visit(70, h.Width);
  visit(72, h.Heigth);
  visit(74, h.Nothing);
}

// Width and height of the window, in the 16-bit arithmetic of the stored fields.
void work_out_size(PcxHeader& Head) {
  Head.Width = static_cast<uint16_t>(Head.X1 - Head.X + 1);
  Head.Heigth = static_cast<uint16_t>(Head.Y1 - Head.Y + 1);
}

// A -1 position centres the picture: the difference is unsigned 16-bit, halved by a shift.
int16_t place(int16_t P, uint16_t extent, uint16_t size) {
  if (P != -1) return P;
  return static_cast<int16_t>(static_cast<uint16_t>(extent - size) >> 1);
}

// 0 stays 0 so that black is stored as black; any other level is raised to the top of its step.
uint8_t level_to_8bit(uint8_t c) { return c == 0 ? 0 : static_cast<uint8_t>(c * 4 + 3); }

void palette_from_file(const uint8_t* bytes) {
  for (int i = 0; i < 256; ++i) {
    RGB256[i].red = static_cast<uint8_t>(bytes[3 * i] >> 2);
    RGB256[i].green = static_cast<uint8_t>(bytes[3 * i + 1] >> 2);
    RGB256[i].blue = static_cast<uint8_t>(bytes[3 * i + 2] >> 2);
  }
}

// Puts the output screen back when the operation returns, whichever way it returns; it may
// have been none at all.
class KeepOutput {
 public:
  KeepOutput() : saved_(GetOut()) {}
  ~KeepOutput() { VGAOUT = saved_; }
  KeepOutput(const KeepOutput&) = delete;
  KeepOutput& operator=(const KeepOutput&) = delete;

 private:
  Screen* saved_;
};

using ReadBuffer = std::unique_ptr<uint8_t[]>;

ReadBuffer new_read_buffer() {
  return ReadBuffer(new (std::nothrow) uint8_t[detail::kPcxBufferSize]);
}

// A file opened for reading, closed with the object. Unbuffered: every read is of a whole
// block or record already, which the stream's own buffer would only copy once more and split in
// two system calls.
class FileSource {
 public:
  explicit FileSource(std::FILE* f) : f_(f) { std::setvbuf(f_, nullptr, _IONBF, 0); }
  ~FileSource() { std::fclose(f_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // -1 when the length cannot be found.
  long length() {
    if (std::fseek(f_, 0, SEEK_END) != 0) return -1;
    return std::ftell(f_);
  }
  bool seek(long pos) { return std::fseek(f_, pos, SEEK_SET) == 0; }
  size_t read(uint8_t* to, size_t n) { return std::fread(to, 1, n, f_); }
  // Bytes from the read position on that the file system knows to be zeros without reading
  // them: a hole of a sparse file. 0 where it cannot tell.
  uint64_t zeros_ahead() {
#ifdef SEEK_DATA
    const long pos = std::ftell(f_);
    if (pos < 0) return 0;
    const off_t data = ::lseek(::fileno(f_), pos, SEEK_DATA);
    // No data after the position (ENXIO): a hole up to the end of the file.
    const long end = data < 0 && errno == ENXIO ? length() : static_cast<long>(data);
    if (!seek(pos) || end <= pos) return 0;
    return static_cast<uint64_t>(end - pos);
#else
    return 0;  // a system that cannot tell where holes are: every byte is read
#endif
  }
  bool skip(uint64_t n) {
    const long pos = std::ftell(f_);
    return pos >= 0 && seek(pos + static_cast<long>(n));
  }

 private:
  std::FILE* f_;
};

// A file held in memory, read the same way.
class ByteSource {
 public:
  ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  long length() const { return static_cast<long>(size_); }
  bool seek(long pos) {
    if (pos < 0 || static_cast<size_t>(pos) > size_) return false;
    pos_ = static_cast<size_t>(pos);
    return true;
  }
  size_t read(uint8_t* to, size_t n) {
    const size_t got = std::min(n, size_ - pos_);
    std::copy(data_ + pos_, data_ + pos_ + got, to);
    pos_ += got;
    return got;
  }
  uint64_t zeros_ahead() const { return 0; }
  bool skip(uint64_t) const { return false; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Where the decoder puts the rows that can no longer reach the clip rectangle: nowhere. They are
// only read, as fast as their items can be told apart; a stretch of 64 literals, the common case
// of a picture far larger than the screen, is one test of its count flags.
struct SkipSink {
  uint16_t width;

  uint16_t many(const uint8_t*& in, const uint8_t* end, uint16_t x) const {
    while (end - in >= static_cast<ptrdiff_t>(kChunk) && uint32_t{width} - x >= kChunk &&
           detail::top_two_bits(in) == 0) {
      in += kChunk;
      x = static_cast<uint16_t>(x + kChunk);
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

// Draws the pixel data into OUT and loads the palette. A file too short to hold a header and a
// palette fails before anything is drawn; data that ends before the last row fails at the end
// of the file, and so does data that reaches into the 768 bytes taken as the palette (a file
// cut inside its palette), leaving RGB256 as it was.
template <typename Source>
int16_t load_picture(Source& src, const PcxHeader& Head, Screen& OUT, int16_t PX, int16_t PY,
                     uint8_t* StartBuff) {
  const long length = src.length();
  if (length < kHeaderSize + kPaletteSize || !src.seek(kHeaderSize)) return 0;
  SetOut(OUT);
  detail::PcxRaster raster(Head.Width, Head.Heigth, place(PX, OUT.AX, Head.Width),
                           place(PY, OUT.AY, Head.Heigth));
  while (!raster.Done()) {
    // Rows that can no longer reach the screen cost no more than skipping them: a hole of a
    // sparse file is counted, not read.
    const uint64_t zeros = raster.Skipping() ? src.zeros_ahead() : 0;
    if (zeros > 0) {
      if (!src.skip(raster.SkipZeros(zeros))) return 0;
      continue;
    }
    const size_t Leidos = src.read(StartBuff, detail::kPcxBufferSize);
    if (Leidos == 0) return 0;
    raster.Feed(StartBuff, Leidos);
  }
  if (raster.Consumed() > static_cast<uint64_t>(length - kHeaderSize - kPaletteSize)) return 0;
  uint8_t palette[detail::kPcxPaletteSize];
  if (!src.seek(length - kPaletteSize) || src.read(palette, sizeof palette) != sizeof palette) {
    return 0;
  }
  palette_from_file(palette);
  return -1;
}

// A whole load from one source, header first: a file is opened once, so that its header,
// pixels and palette all come from the same file even when it is replaced meanwhile.
template <typename Source>
int16_t load_from(Source& src, Screen& OUT, int16_t PX, int16_t PY) {
  KeepOutput AuxScr;
  uint8_t bytes[detail::kPcxHeaderSize];
  if (src.read(bytes, sizeof bytes) != sizeof bytes) return 0;
  PcxHeader Head;
  detail::DecodePcxHeader(bytes, Head);
  work_out_size(Head);
  if (!detail::PcxWindowOk(Head)) return 0;
  const ReadBuffer StartBuff = new_read_buffer();
  if (!StartBuff) return 0;
  return load_picture(src, Head, OUT, PX, PY, StartBuff.get());
}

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
  const bool lone = length == 1 && v < kRunFlags;
  at[0] = lone ? v : static_cast<uint8_t>(kRunFlags | length);
  at[1] = v;
  return at + 2 - unsigned{lone};
}

// The most that the runs ending in a chunk take, and a store of literals from their end.
constexpr size_t kChunkRoom = 2 * kChunk + kLiterals;

// Stores the front of a run longer than 63 as pieces of 63 and leaves in `length` what is left
// of it, 1 to 63; the block then has room for a chunk again.
uint8_t* put_pieces(BlockWriter& out, uint8_t* at, uint32_t& length, uint8_t v) {
  for (; length > kLongestRun; length -= kLongestRun) {
    at = stage_run(out.room(at, 2), kLongestRun, v);
  }
  return out.room(at, kChunkRoom);
}

// Bit k set where pixel k of the chunk p[0..n) ends a run: the next differs, or, when `last`,
// the row ends. p[0..64] are readable; what lies past the row is left out.
uint64_t run_ends(const uint8_t* p, uint32_t n, bool last) {
  const uint32_t compared = last ? n - 1 : n;  // pixels whose next one is in the row
  const uint64_t in_row = compared == kChunk ? ~uint64_t{0} : (uint64_t{1} << compared) - 1;
  const uint64_t ends = detail::differences(p) & in_row;
  return last ? ends | uint64_t{1} << (n - 1) : ends;
}

// Stores a row of AX pixels in runs, never joined to the next row. chunk(base, n) gives pixels
// base to base + n - 1 of the row, n at most kChunk + 1, in a buffer of kChunkReach bytes; no
// pixel past the row is asked for. The work goes by stretch of lone literals (runs of one pixel
// below 0xC0, each its own byte), copied at once, and by other run, all found from masks.
template <typename Chunk>
uint8_t* put_row(BlockWriter& out, uint8_t* at, uint16_t AX, Chunk chunk) {
  uint32_t start = 0;  // first pixel of the run under way
  for (uint32_t base = 0; base < AX; base += kChunk) {
    const uint32_t n = std::min<uint32_t>(kChunk, AX - base);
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
      for (uint32_t j = 0; j == 0 || j < m; j += kLiterals) {
        std::memcpy(at + j, p + i + j, kLiterals);
      }
      at += m;
      i += m;
      start += m;
      if (i == kChunk) break;
      const uint64_t rest = ends >> i;
      if (rest == 0) break;
      const uint32_t k = i + static_cast<uint32_t>(std::countr_zero(rest));
      uint32_t length = base + k + 1 - start;
      if (length > kLongestRun) {
        at = put_pieces(out, at, length, p[k]);
        at = stage_run(at, length, p[k]);
      } else {
        // Not a lone literal, or the stretch would have taken it: a count and the colour.
        at[0] = static_cast<uint8_t>(kRunFlags | length);
        at[1] = p[k];
        at += 2;
      }
      i = k + 1;
      start = base + i;
      if (i == kChunk) break;
    }
  }
  return at;
}

// Row j of the rectangle at (X, Y) of the output screen: straight from the row table where it
// has one, otherwise through GetByte and the bank window.
uint8_t* put_screen_row(BlockWriter& out, uint8_t* at, uint16_t X, uint16_t Y, uint16_t AX,
                        uint16_t j) {
  const auto row = static_cast<int16_t>(Y + j);
  uint8_t read[kChunkReach] = {};
  if (VGAOUT->Lines != nullptr) {
    const uint8_t* pixels = VGAOUT->Lines[row] + static_cast<int16_t>(X);
    return put_row(out, at, AX, [&read, pixels, AX](uint32_t base, uint32_t n) {
      if (base + kChunkReach <= AX) return pixels + base;  // the row itself reaches far enough
      std::memcpy(read, pixels + base, n);
      return static_cast<const uint8_t*>(read);
    });
  }
  return put_row(out, at, AX, [&read, X, row](uint32_t base, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) read[k] = GetByte(static_cast<int16_t>(X + base + k), row);
    return static_cast<const uint8_t*>(read);
  });
}

// The marker and the palette, 8-bit levels.
uint8_t* put_palette(BlockWriter& out, uint8_t* at) {
  at = out.room(at, 1 + detail::kPcxPaletteSize);
  *at++ = kPaletteMarker;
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
  Head.ID = 10;
  Head.Version = 5;
  Head.Encoding = 1;
  Head.BitsPerPixel = 8;
  Head.X1 = static_cast<uint16_t>(AX - 1);
  Head.Y1 = static_cast<uint16_t>(AY - 1);
  Head.HDpi = VGAOUT != nullptr ? VGAOUT->AX : 0;
  Head.VDpi = 480;
  for (int i = 0; i < 16; ++i) {
    Head.ColorMap[3 * i] = level_to_8bit(RGB256[i].red);
    Head.ColorMap[3 * i + 1] = level_to_8bit(RGB256[i].green);
    Head.ColorMap[3 * i + 2] = level_to_8bit(RGB256[i].blue);
  }
  Head.NPlanos = 1;
  Head.BytesPerLine = AX;
  Head.PaletteInfo = 1;
  Head.Width = AX;
  Head.Heigth = AY;
  return Head;
}

}  // namespace

int16_t GetPcxHeader(const char* Name, PcxHeader& Head) {
  std::FILE* f = platform::open_regular_file(Name);
  if (f == nullptr) return 0;
  FileSource file(f);
  uint8_t bytes[detail::kPcxHeaderSize];
  if (file.read(bytes, sizeof bytes) != sizeof bytes) return 0;
  detail::DecodePcxHeader(bytes, Head);
  work_out_size(Head);
  return -1;
}

int16_t LoadPcx(const char* Name, Screen& OUT, int16_t PX, int16_t PY) {
  std::FILE* f = platform::open_regular_file(Name);
  if (f == nullptr) return 0;
  FileSource file(f);
  return load_from(file, OUT, PX, PY);
}

int16_t SavePcx(const char* Name, Screen& SCR, uint16_t X, uint16_t Y, uint16_t AX, uint16_t AY) {
  KeepOutput AuxScr;
  // Written beside the old file and put in its place only when whole: a full disk or a failed
  // write leaves the old picture as it was.
  std::FILE* f = platform::open_replacement(Name);
  if (f == nullptr) return 0;
  const PcxHeader Head = saved_header(AX, AY);
  SetOut(SCR);
  BlockWriter out(f);
  uint8_t* at = out.start();
  detail::EncodePcxHeader(Head, at);
  at += detail::kPcxHeaderSize;
  for (uint16_t j = 0; j < AY; ++j) at = put_screen_row(out, at, X, Y, AX, j);
  out.flush(put_palette(out, at));
  if (!out.ok()) {
    platform::discard_replacement(f);
    return 0;
  }
  return platform::commit_replacement(f) ? -1 : 0;
}

namespace detail {

void DecodePcxHeader(const uint8_t* bytes, PcxHeader& Head) {
  each_field(Head, [bytes](size_t at, auto& field) {
    using Field = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_array_v<Field>) {
      std::copy(bytes + at, bytes + at + sizeof field, field);
    } else if constexpr (sizeof(Field) == 2) {
      field = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    } else {
      field = bytes[at];
    }
  });
}

namespace {
// One axis of the window: its far edge at or after its near one, or just before it (empty).
bool edges_ok(uint16_t near, uint16_t far) {
  return far >= near || static_cast<uint16_t>(far + 1) == near;
}
}  // namespace

bool PcxWindowOk(const PcxHeader& Head) {
  return edges_ok(Head.X, Head.X1) && edges_ok(Head.Y, Head.Y1);
}

void EncodePcxHeader(const PcxHeader& Head, uint8_t* bytes) {
  each_field(Head, [bytes](size_t at, const auto& field) {
    using Field = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_array_v<Field>) {
      std::copy(field, field + sizeof field, bytes + at);
    } else if constexpr (sizeof(Field) == 2) {
      bytes[at] = static_cast<uint8_t>(field);
      bytes[at + 1] = static_cast<uint8_t>(field >> 8);
    } else {
      bytes[at] = field;
    }
  });
}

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

void PcxRaster::Feed(const uint8_t* block, size_t size) {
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
      if (b < kRunFlags) {
        sink.literal(x, y, b);
        ++x;
      } else if (in != end) {
        run(b & kRunCount, *in++);
      } else {
        LastCounter = true;
        CounterValue = b & kRunCount;
      }
    }
    end_row_if_full();
  }
  sink.block_done(y, x);
  x_ = x;
  y_ = y;
  consumed_ += static_cast<uint64_t>(in - block);
}

int16_t LoadPcxBytes(const uint8_t* data, size_t size, Screen& OUT, int16_t PX, int16_t PY) {
  ByteSource bytes(data, size);
  return load_from(bytes, OUT, PX, PY);
}

}  // namespace detail

}  // namespace kivlib
