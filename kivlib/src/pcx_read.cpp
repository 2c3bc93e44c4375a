// SPDX-License-Identifier: Zlib
// Reading PCX pictures, from a file or from memory: the header, then the pixel data in blocks
// through the decoder, then the palette from the last 768 bytes.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "detail/keep_output.h"
#include "detail/pcx_raster.h"
#include "kivlib/paletas.h"
#include "kivlib/vga_pcx.h"
#include "platform/host/safe_file.h"

namespace kivlib {

namespace {

constexpr size_t kBufferSize = 10000;  // the read block
constexpr long kHeaderSize = static_cast<long>(kPcxHeaderSize);
constexpr long kPaletteSize = static_cast<long>(kPcxPaletteSize);

// A -1 position centres the picture: the difference is unsigned 16-bit, halved by a shift.
int16_t place(int16_t P, uint16_t extent, uint16_t size) {
  if (P != -1) return P;
  return static_cast<int16_t>(static_cast<uint16_t>(extent - size) >> 1);
}

void palette_from_file(const uint8_t* bytes) {
  for (int i = 0; i < 256; ++i) {
    RGB256[i].red = static_cast<uint8_t>(bytes[3 * i] >> 2);
    RGB256[i].green = static_cast<uint8_t>(bytes[3 * i + 1] >> 2);
    RGB256[i].blue = static_cast<uint8_t>(bytes[3 * i + 2] >> 2);
  }
}

using ReadBuffer = std::unique_ptr<uint8_t[]>;

ReadBuffer new_read_buffer() { return ReadBuffer(new (std::nothrow) uint8_t[kBufferSize]); }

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
  bool failed() const { return std::ferror(f_) != 0; }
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
  bool failed() const { return false; }
  uint64_t zeros_ahead() const { return 0; }
  bool skip(uint64_t) const { return false; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Reads and decodes the header at the start of `src`, as GetPcxHeader answers.
template <typename Source>
int16_t read_header(Source& src, PcxHeader& Head) {
  uint8_t bytes[kPcxHeaderSize];
  return GetPcxHeaderMemory(bytes, src.read(bytes, sizeof bytes), Head);
}

// Draws the pixel data into OUT and loads the palette. A file too short to hold a header and a
// palette fails before anything is drawn; data that ends before the last row fails at the end
// of the file, and so does data that reaches into the 768 bytes taken as the palette (a file
// cut inside its palette), leaving RGB256 as it was.
template <typename Source>
PcxFailure load_picture(Source& src, const PcxHeader& Head, Screen& OUT, int16_t PX, int16_t PY,
                        uint8_t* StartBuff) {
  const long length = src.length();
  if (length < 0) return PcxFailure::kReadError;
  if (length < kHeaderSize + kPaletteSize) return PcxFailure::kNoPalette;
  if (!src.seek(kHeaderSize)) return PcxFailure::kReadError;
  SetOut(OUT);
  detail::PcxRaster raster(Head.Width, Head.Heigth, place(PX, OUT.AX, Head.Width),
                           place(PY, OUT.AY, Head.Heigth));
  while (!raster.Done()) {
    // Rows that can no longer reach the screen cost no more than skipping them: a hole of a
    // sparse file is counted, not read.
    const uint64_t zeros = raster.Skipping() ? src.zeros_ahead() : 0;
    if (zeros > 0) {
      if (!src.skip(raster.SkipZeros(zeros))) return PcxFailure::kReadError;
      continue;
    }
    const size_t Leidos = src.read(StartBuff, kBufferSize);
    if (Leidos == 0) return src.failed() ? PcxFailure::kReadError : PcxFailure::kDataEnds;
    raster.Feed(StartBuff, Leidos);
  }
  if (raster.Consumed() > static_cast<uint64_t>(length - kHeaderSize - kPaletteSize)) {
    return PcxFailure::kIntoPalette;
  }
  uint8_t palette[kPcxPaletteSize];
  if (!src.seek(length - kPaletteSize) || src.read(palette, sizeof palette) != sizeof palette) {
    return PcxFailure::kReadError;
  }
  palette_from_file(palette);
  return PcxFailure::kNone;
}

// A whole load from one source, header first: a file is opened once, so that its header,
// pixels and palette all come from the same file even when it is replaced meanwhile.
template <typename Source>
PcxFailure load_from(Source& src, Screen& OUT, int16_t PX, int16_t PY) {
  detail::KeepOutput AuxScr;
  PcxHeader Head;
  if (read_header(src, Head) == 0) return PcxFailure::kShortHeader;
  const ReadBuffer StartBuff = new_read_buffer();
  if (!StartBuff) return PcxFailure::kNoMemory;
  return load_picture(src, Head, OUT, PX, PY, StartBuff.get());
}

PcxFailure g_last_failure = PcxFailure::kNone;

// The answer of a load, its reason kept for LastPcxFailure.
int16_t answer(PcxFailure failure) {
  g_last_failure = failure;
  return failure == PcxFailure::kNone ? -1 : 0;
}

}  // namespace

int16_t GetPcxHeader(const char* Name, PcxHeader& Head) {
  std::FILE* f = platform::open_regular_file(Name);
  if (f == nullptr) return 0;
  FileSource file(f);
  return read_header(file, Head);
}

int16_t LoadPcx(const char* Name, Screen& OUT, int16_t PX, int16_t PY) {
  std::FILE* f = platform::open_regular_file(Name);
  if (f == nullptr) return answer(PcxFailure::kUnreadable);
  FileSource file(f);
  return answer(load_from(file, OUT, PX, PY));
}

int16_t LoadPcxMemory(const uint8_t* data, size_t size, Screen& OUT, int16_t PX, int16_t PY) {
  ByteSource bytes(data, size);
  return answer(load_from(bytes, OUT, PX, PY));
}

PcxFailure LastPcxFailure() { return g_last_failure; }

const char* PcxFailureText(PcxFailure failure) {
  switch (failure) {
    case PcxFailure::kNone:
      return "no failure";
    case PcxFailure::kUnreadable:
      return "the file cannot be opened";
    case PcxFailure::kShortHeader:
      return "damaged (shorter than a PCX header)";
    case PcxFailure::kNoPalette:
      return "damaged (too short to hold a header and a palette)";
    case PcxFailure::kNoMemory:
      return "out of memory";
    case PcxFailure::kDataEnds:
      return "damaged (cut short: the pixel data ends before the last row)";
    case PcxFailure::kIntoPalette:
      return "damaged (cut short: the pixel data runs into the palette)";
    case PcxFailure::kReadError:
      return "the file cannot be read";
  }
  return "unknown";
}

}  // namespace kivlib
