// SPDX-License-Identifier: Zlib
// Sprite capture and drawing, screen blocks.
//
// A sprite record keeps only the opaque runs ("segments") of the captured rectangle, from byte 15:
//   column offset  int16   first pixel's column minus the rectangle's left column
//   row offset     int16   row minus the rectangle's top row
//   count n        uint16
//   n pixel bytes
// so transparency costs nothing when drawing: each segment is one block copy. A block record
// keeps every pixel, AY rows of AX bytes from byte 13.
//
// Records also come from sprite files, so nothing here trusts one: segments are walked only as
// far as the record's Size reaches, and a segment outside the sprite's rectangle is cut like any
// segment on the clipped path, so no record can make a copy leave the screen.
#include "kivlib/sprite_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kivlib/banked.h"
#include "kivlib/pixels.h"
#include "platform/dos.h"

namespace kivlib {

namespace {

constexpr uint32_t kSpriteHeader = 15;
constexpr uint32_t kSegmentHeader = 6;
constexpr uint32_t kBlockPixels = 13;    // a block's pixels start where Itera would be
constexpr uint32_t kMaxRecord = 0xFFFF;  // a record is one allocation of 16-bit size

struct Segment {
  int16_t col;
  int16_t row;
  uint16_t n;
  const uint8_t* pixels;
};

// An inclusive rectangle in 32 bits, so that edges that are moved or summed never wrap.
struct Rect {
  int32_t x, y, x1, y1;
};

int16_t wrap16(int32_t value) { return static_cast<int16_t>(value); }

uint8_t* bytes(Spr& record) { return reinterpret_cast<uint8_t*>(&record); }
const uint8_t* bytes(const Spr& record) { return reinterpret_cast<const uint8_t*>(&record); }

void put_word(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t get_word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

Rect clip_of(const Screen& screen) {
  return {screen.ClipX, screen.ClipY, screen.ClipX1, screen.ClipY1};
}

Rect extent_of(const Screen& screen) { return {0, 0, screen.AX - 1, screen.AY - 1}; }

Rect intersect(const Rect& a, const Rect& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

[[noreturn]] void misuse() { platform::dos_exit(-1); }

Spr& filled_slot(uint16_t N) {
  Spr* sprite = SpritePtr(N);
  if (sprite == nullptr) misuse();
  return *sprite;
}

// Copies n bytes between a sprite or block and a screen row, which never overlap. Rows of
// sprites are short, and for up to 16 bytes two fixed-size moves that may overlap each other
// cost less than the call to memcpy.
void copy_row(uint8_t* to, const uint8_t* from, size_t n) {
  auto pair = [to, from, n](auto word) {
    decltype(word) head;
    decltype(word) tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
  };
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    pair(uint64_t{});
  } else if (n >= 4) {
    pair(uint32_t{});
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Copies n pixels of the output screen from (x, y) on, unclipped.
void read_run(uint8_t* destination, int32_t x, int32_t y, int32_t n) {
  if (VGAOUT->Lines != nullptr) {
    copy_row(destination, VGAOUT->Lines[y] + x, static_cast<size_t>(n));
  } else {
    _fmemcpyFromVESA(destination, VesaOffset(wrap16(x), wrap16(y)), n);
  }
}

// As read_run, but pixels off the screen are stored as 0 instead of being read from memory
// the screen does not own.
void read_on_screen(uint8_t* destination, int32_t x, int32_t y, int32_t n) {
  const bool row_on = y >= 0 && y < VGAOUT->AY;
  const int32_t from = row_on ? std::min(std::max(x, int32_t{0}), x + n) : x + n;
  const int32_t to = row_on ? std::max(from, std::min(x + n, int32_t{VGAOUT->AX})) : x + n;
  if (from > x) std::memset(destination, 0, static_cast<size_t>(from - x));
  if (from < to) read_run(destination + (from - x), from, y, to - from);
  if (to < x + n) std::memset(destination + (to - x), 0, static_cast<size_t>(x + n - to));
}

// Calls draw(write), where write(x, y, source, n) copies n pixels to (x, y) of the output
// screen: into its rows, with the row table read once since copying into rows cannot change it,
// or through the bank window. A function object rather than a function, so that the segment
// loops inline it.
template <typename Draw>
void with_writer(Draw draw) {
  if (ScreenLines* lines = VGAOUT->Lines; lines != nullptr) {
    draw([lines](int32_t x, int32_t y, const uint8_t* source, int32_t n) {
      copy_row(lines[y] + x, source, static_cast<size_t>(n));
    });
  } else {
    draw([](int32_t x, int32_t y, const uint8_t* source, int32_t n) {
      _fmemcpyVESA(VesaOffset(wrap16(x), wrap16(y)), source, n);
    });
  }
}

void fill_run(int32_t x, int32_t y, uint8_t colour, int32_t n) {
  if (VGAOUT->Lines != nullptr) {
    std::memset(VGAOUT->Lines[y] + x, colour, static_cast<size_t>(n));
  } else {
    _fmemsetVESA(VesaOffset(wrap16(x), wrap16(y)), colour, n);
  }
}

// Calls run(i, j, n) for each run of n pixels other than Trans in (X, Y)-(X1, Y1), rows top to
// bottom and runs left to right. Pixels off the clip rectangle read as 0. The counters are 32-bit
// so that a rectangle reaching coordinate 32767 still ends.
template <typename Run>
void for_each_run(int16_t X, int16_t Y, int16_t X1, int16_t Y1, int16_t Trans, Run&& run) {
  auto opaque = [Trans](int32_t i, int32_t j) {
    return PointModeClip(wrap16(i), wrap16(j)) != Trans;
  };
  for (int32_t j = Y; j <= Y1; ++j) {
    int32_t i = X;
    while (i <= X1) {
      if (opaque(i, j)) {
        const int32_t start = i;
        while (i <= X1 && opaque(i, j)) ++i;
        run(start, j, i - start);
      }
      // Without a transparent colour every pixel is opaque and the row is one run.
      if (Trans >= 0) {
        while (i <= X1 && !opaque(i, j)) ++i;
      }
    }
  }
}

// The segments of a sprite in order, ending where a segment's header or pixels would pass the
// end of the record. Meant to live in the drawing loop's own frame, where its few fields stay in
// registers: as far as the compiler knows, the copies into the screen may write anywhere, so
// state kept in memory would be read back after every segment.
class Segments {
 public:
  explicit Segments(const Spr& sprite)
      : at_(bytes(sprite) + kSpriteHeader),
        left_(sprite.Size < kSpriteHeader ? 0 : sprite.Size - kSpriteHeader),
        count_(sprite.Itera) {}

  // Fills `segment` with the next one; false when there is none.
  bool next(Segment& segment) {
    if (count_ == 0 || left_ < kSegmentHeader) return false;
    segment = Segment{static_cast<int16_t>(get_word(at_)), static_cast<int16_t>(get_word(at_ + 2)),
                      get_word(at_ + 4), at_ + kSegmentHeader};
    if (left_ - kSegmentHeader < segment.n) return false;
    at_ += kSegmentHeader + segment.n;
    left_ -= kSegmentHeader + segment.n;
    --count_;
    return true;
  }

 private:
  const uint8_t* at_;
  uint32_t left_;
  uint32_t count_;
};

// Whether a segment lies inside a sprite rectangle of width ax and height ay.
bool inside_rectangle(int32_t ax, int32_t ay, const Segment& segment) {
  return segment.col >= 0 && segment.row >= 0 && segment.row < ay &&
         int32_t{segment.col} + segment.n <= ax;
}

// The sprite's rectangle at (X, Y) lies inside `clip` and off its right and bottom edges, so
// its segments need no tests.
bool rectangle_fits(const Spr& sprite, int16_t X, int16_t Y, const Rect& clip) {
  return X >= clip.x && Y >= clip.y && X + sprite.AX <= clip.x1 && Y + sprite.AY <= clip.y1;
}

// The rectangle at (X, Y) cannot meet the clip rectangle. The sums wrap at 16 bits.
bool rejected(const Spr& sprite, int16_t X, int16_t Y) {
  const Screen& out = *VGAOUT;
  return X > out.ClipX1 || Y > out.ClipY1 ||
         static_cast<uint16_t>(X + sprite.AX) <= static_cast<uint16_t>(out.ClipX) ||
         static_cast<uint16_t>(Y + sprite.AY) <= static_cast<uint16_t>(out.ClipY);
}

// Moves (X, Y) from the hot spot to the rectangle's top-left; false when nothing can show.
bool place(const Spr& sprite, int16_t& X, int16_t& Y) {
  X = wrap16(X - sprite.HotX);
  Y = wrap16(Y - sprite.HotY);
  return !rejected(sprite, X, Y);
}

// Hands put(x, y, pixels, count) the part of a segment at (i, j) that lies in `clip`. False
// when the segment lies below `clip`: segments are stored top to bottom, so no later one shows.
template <typename Put>
bool put_clipped(const Rect& clip, int32_t i, int32_t j, const Segment& segment, Put& put) {
  const int32_t e = i + segment.n;
  if (j < clip.y || j > clip.y1 || e < clip.x || i > clip.x1) return j <= clip.y1;
  const int32_t from = std::max(i, clip.x);
  const int32_t to = std::min(e - 1, clip.x1);
  if (from <= to) put(from, j, segment.pixels + (from - i), to - from + 1);
  return true;
}

// Draws the segments of `sprite` with its rectangle at (X, Y), each moved right by
// shift(row offset) and cut to `clip`. With `whole`, the caller found the rectangle inside
// `clip`, and a segment inside the rectangle is put without tests.
template <typename Shift, typename Put>
void draw_segments(Spr& sprite, int16_t X, int16_t Y, const Rect& clip, bool whole, Shift shift,
                   Put put) {
  const int32_t ax = sprite.AX;
  const int32_t ay = sprite.AY;
  const Rect cut = clip;
  Segments segments(sprite);
  Segment segment;
  while (segments.next(segment)) {
    const int32_t i = X + segment.col + shift(segment.row);
    const int32_t j = Y + segment.row;
    if (whole && inside_rectangle(ax, ay, segment)) {
      put(i, j, segment.pixels, int32_t{segment.n});
    } else if (!put_clipped(cut, i, j, segment, put)) {
      return;
    }
  }
}

// A function object, as the writers are, so that the segment loops inline it.
constexpr auto no_shift = [](int16_t) { return int32_t{0}; };

void silhouette(Spr& sprite, int16_t X, int16_t Y, uint8_t colour) {
  draw_segments(
      sprite, X, Y, clip_of(*VGAOUT), false, no_shift,
      [colour](int32_t x, int32_t y, const uint8_t*, int32_t n) { fill_run(x, y, colour, n); });
}

// Columns that row offset `row` moves right by, each step in 16 bits. A sprite one row high
// has no AY / 2 to divide by and stays unmoved.
int32_t slant_shift(const Spr& sprite, int16_t amount, int16_t row) {
  const auto half = static_cast<int16_t>(sprite.AY / 2);
  if (half == 0) return 0;
  const int16_t product = wrap16(wrap16(row - sprite.HotY) * (amount / 2));
  return wrap16(product / half);
}

void slant(Spr& sprite, int16_t X, int16_t Y, int16_t amount) {
  with_writer([&](auto write) {
    draw_segments(
        sprite, X, Y, clip_of(*VGAOUT), false,
        [&sprite, amount](int16_t row) { return slant_shift(sprite, amount, row); }, write);
  });
}

// Each covered pixel takes the one d columns right and d rows down; the clip rectangle's right
// and bottom edges move in by d so that every pixel read lies inside it.
void displace(Spr& sprite, int16_t X, int16_t Y, int16_t d) {
  Screen& out = *VGAOUT;
  if (d < 0 || out.Lines == nullptr) return;
  Rect clip = clip_of(out);
  clip.x1 -= d;
  clip.y1 -= d;
  draw_segments(sprite, X, Y, clip, false, no_shift,
                [&out, d](int32_t x, int32_t y, const uint8_t*, int32_t n) {
                  std::memmove(out.Lines[y] + x, out.Lines[y + d] + x + d, static_cast<size_t>(n));
                });
}

// A block record long enough for its AX x AY pixels; a block from a file may not be.
bool holds_pixels(const Spr* block) {
  return block != nullptr && uint32_t{block->AX} * block->AY + kBlockPixels <= block->Size;
}

}  // namespace

uint32_t GetSpriteMem(int16_t X, int16_t Y, int16_t X1, int16_t Y1, int16_t Trans) {
  uint32_t size = kSpriteHeader;
  for_each_run(X, Y, X1, Y1, Trans,
               [&size](int32_t, int32_t, int32_t n) { size += kSegmentHeader + uint32_t(n); });
  return size;
}

void GetSprite(uint16_t N, int16_t X, int16_t Y, int16_t X1, int16_t Y1, int16_t Trans) {
  DelSprite(N);
  const uint32_t size = GetSpriteMem(X, Y, X1, Y1, Trans);
  // A record of 64 KB or more cannot be one allocation: refused as a failed allocation is.
  auto* sprite = size <= kMaxRecord ? static_cast<Spr*>(std::malloc(size)) : nullptr;
  if (sprite == nullptr) misuse();
  uint8_t* at = bytes(*sprite) + kSpriteHeader;
  uint16_t segments = 0;
  for_each_run(X, Y, X1, Y1, Trans, [&](int32_t i, int32_t j, int32_t n) {
    put_word(at, static_cast<uint16_t>(i - X));
    put_word(at + 2, static_cast<uint16_t>(j - Y));
    put_word(at + 4, static_cast<uint16_t>(n));
    read_on_screen(at + kSegmentHeader, i, j, n);
    at += kSegmentHeader + uint32_t(n);
    ++segments;
  });
  // Type means nothing here, but the record may be saved to a file: keep it defined.
  sprite->Type = 0;
  sprite->Size = size;
  sprite->AX = static_cast<uint16_t>(X1 - X + 1);
  sprite->AY = static_cast<uint16_t>(Y1 - Y + 1);
  sprite->HotX = 0;
  sprite->HotY = 0;
  sprite->Itera = segments;
  PushSprite(N, sprite);
}

void FastPutSprite(uint16_t N, int16_t X, int16_t Y) {
  Spr& sprite = filled_slot(N);
  const Rect screen = extent_of(*VGAOUT);
  const bool whole = rectangle_fits(sprite, X, Y, screen);
  with_writer([&](auto write) { draw_segments(sprite, X, Y, screen, whole, no_shift, write); });
}

void PutSprite(uint16_t N, int16_t X, int16_t Y) {
  Spr& sprite = filled_slot(N);
  if (!place(sprite, X, Y)) return;
  // Inside the clip rectangle this is FastPutSprite, except that a segment off the sprite's own
  // rectangle (a block handed to the bank, a record written over) is still cut to the clip
  // rectangle rather than only to the screen.
  const Rect clip = clip_of(*VGAOUT);
  const bool whole = rectangle_fits(sprite, X, Y, clip);
  with_writer([&](auto write) { draw_segments(sprite, X, Y, clip, whole, no_shift, write); });
}

void PutSprite(uint16_t N, int16_t X, int16_t Y, Screen& SCR) {
  Spr& sprite = filled_slot(N);
  if (!place(sprite, X, Y)) return;
  Screen& out = *VGAOUT;
  if (out.Lines == nullptr || SCR.Lines == nullptr) return;
  // Reads stay on SCR even when it is smaller than the output screen.
  const Rect clip = intersect(clip_of(out), extent_of(SCR));
  draw_segments(sprite, X, Y, clip, false, no_shift,
                [&out, &SCR](int32_t x, int32_t y, const uint8_t*, int32_t n) {
                  std::memmove(out.Lines[y] + x, SCR.Lines[y] + x, static_cast<size_t>(n));
                });
}

void PutSprite(uint16_t N, int16_t X, int16_t Y, int16_t FX1, int16_t FX2) {
  Spr& sprite = filled_slot(N);
  if (FX1 == 0 && FX2 == 0) {
    PutSprite(N, X, Y);
    return;
  }
  if (!place(sprite, X, Y)) return;
  switch (FX1) {
    case 1:
      silhouette(sprite, X, Y, static_cast<uint8_t>(FX2));
      break;
    case 2:
      slant(sprite, X, Y, FX2);
      break;
    case 3:
      displace(sprite, X, Y, FX2);
      break;
    default:
      break;  // an unknown effect, or effect 0 with a parameter, draws nothing
  }
}

void GetBlock(Spr* Aux, int16_t X, int16_t Y) {
  if (!holds_pixels(Aux)) return;
  uint8_t* row = bytes(*Aux) + kBlockPixels;
  for (int32_t j = Y; j < Y + Aux->AY; ++j, row += Aux->AX) {
    // The banked screen reads on through display memory past its right and bottom edges.
    if (VGAOUT->Lines != nullptr) {
      read_on_screen(row, X, j, Aux->AX);
    } else {
      read_run(row, X, j, Aux->AX);
    }
  }
}

void PutBlock(Spr* S, int16_t X, int16_t Y) {
  if (!holds_pixels(S)) return;
  const Rect cut = intersect(clip_of(*VGAOUT), Rect{X, Y, X + S->AX - 1, Y + S->AY - 1});
  if (cut.x > cut.x1) return;
  const uint8_t* pixels = bytes(*S) + kBlockPixels;
  with_writer([&](auto write) {
    for (int32_t j = cut.y; j <= cut.y1; ++j) {
      write(cut.x, j, pixels + (j - Y) * S->AX + (cut.x - X), cut.x1 - cut.x + 1);
    }
  });
}

}  // namespace kivlib
