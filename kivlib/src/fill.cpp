// SPDX-License-Identifier: Zlib
// Flood fill and polygon fill.
//
// Paint works a row at a time. From a seed it walks left, then right over the seed's colour,
// and pushes the first pixel of each stretch of that colour directly above and below the run,
// in the order a walk to the right looking above, then below, would meet them; the run is then
// drawn with one HLine. Runs and stretches are searched for a word at a time, within one bank on
// the banked screen. A pushed seed whose run was filled meanwhile reads another colour and draws
// nothing. Memory for a seed can run out: the fill then ends, keeping what it drew, rather than
// leave holes at random.
//
// AreaFill scan-converts. Every non-horizontal edge covers its top row and not its bottom one,
// so a vertex shared by a falling and a rising edge counts once, a local minimum twice and a
// local maximum not at all. An edge's crossing starts at its top end and moves by its inverse
// slope in float, one addition per row, from the edge's top even above the clip rectangle, so
// that clipping never shifts a crossing. The rows are done one after another in one reused
// crossing list: each row's crossings, kept sorted, pair left to right into spans; the outline
// comes last.
#include "kivlib/fill.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "kivlib/class/stack.h"
#include "kivlib/pixels.h"
#include "kivlib/shapes.h"
#include "kivlib/vgabase.h"

namespace kivlib {

namespace {

bool InClipRows(const Screen& s, int32_t Y) { return s.ClipY <= Y && Y <= s.ClipY1; }

bool InClip(const Screen& s, int32_t X, int32_t Y) {
  return s.ClipX <= X && X <= s.ClipX1 && InClipRows(s, Y);
}

// Searches of the bytes p[x], p[x + 1] ... of one run of bytes, a word at a time; no word reaches
// past the bytes searched.
class ByteRun {
 public:
  // The first index from x on, before end, of a byte col; end if none.
  static int32_t Same(const uint8_t* p, int32_t x, int32_t end, uint8_t col) {
    if (x >= end) return end;
    const void* at = std::memchr(p + x, col, static_cast<size_t>(end - x));
    return at == nullptr ? end : static_cast<int32_t>(static_cast<const uint8_t*>(at) - p);
  }

  // The first index from x on, before end, of a byte other than col; end if none.
  static int32_t Other(const uint8_t* p, int32_t x, int32_t end, uint8_t col) {
    const uint64_t pattern = Broadcast(col);
    for (; x + 8 <= end; x += 8) {
      if (const uint64_t diff = Word(p + x) ^ pattern) return x + LowBytesEqual(diff);
    }
    while (x < end && p[x] == col) ++x;
    return x;
  }

  // The least index, not before begin, from which the bytes up to x - 1 are all col.
  static int32_t StartOf(const uint8_t* p, int32_t x, int32_t begin, uint8_t col) {
    const uint64_t pattern = Broadcast(col);
    for (; x - 8 >= begin; x -= 8) {
      if (const uint64_t diff = Word(p + x - 8) ^ pattern) return x - HighBytesEqual(diff);
    }
    while (x - 1 >= begin && p[x - 1] == col) --x;
    return x;
  }

 private:
  static uint64_t Broadcast(uint8_t col) { return 0x0101010101010101u * col; }
  static uint64_t Word(const uint8_t* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  // How many bytes at the lower, or higher, addresses of a word match: diff is the word xor the
  // pattern, not zero.
  static int32_t LowBytesEqual(uint64_t diff) {
    return (std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                       : std::countl_zero(diff)) /
           8;
  }
  static int32_t HighBytesEqual(uint64_t diff) {
    return (std::endian::native == std::endian::little ? std::countl_zero(diff)
                                                       : std::countr_zero(diff)) /
           8;
  }
};

// One row of the output screen, searched for the fill's colour. Searches cover columns
// [x, end) and answer end when they find nothing. Walks use 32-bit columns so that a clip edge
// at 32767 cannot wrap; every pixel read is inside the clip rectangle and so fits 16 bits.
//
// A row of a screen with a row table is one run of bytes, which is all GetByte reads there.
class MemoryRow {
 public:
  MemoryRow(const Screen& s, int32_t Y) : row_(s.Lines[Y]) {}

  // The first column of colour col.
  int32_t FindSame(int32_t x, int32_t end, uint8_t col) const {
    return ByteRun::Same(row_, x, end, col);
  }
  // The first column of another colour than col.
  int32_t FindOther(int32_t x, int32_t end, uint8_t col) const {
    return ByteRun::Other(row_, x, end, col);
  }
  // The leftmost column, not before begin, from which the row is col up to x - 1.
  int32_t StartOf(int32_t x, int32_t begin, uint8_t col) const {
    return ByteRun::StartOf(row_, x, begin, col);
  }

 private:
  const uint8_t* row_;
};

// On the banked screen a row is read through the window, a bank at a time: inside one bank the
// window's bytes are the row's. Window(x) selects x's bank first (SelectBank, as GetByte does),
// and the searches call it only for a pixel they are about to read, so that the fill selects a
// bank just where reading pixel by pixel with GetByte would: the same bank switches in the same
// order.
class BankedRow {
 public:
  BankedRow(const Screen&, int32_t Y) : row_(VesaOffset(0, static_cast<int16_t>(Y))) {}

  int32_t FindSame(int32_t x, int32_t end, uint8_t col) const {
    return Find(x, end, [col](const uint8_t* p, int32_t n) { return ByteRun::Same(p, 0, n, col); });
  }
  int32_t FindOther(int32_t x, int32_t end, uint8_t col) const {
    return Find(x, end,
                [col](const uint8_t* p, int32_t n) { return ByteRun::Other(p, 0, n, col); });
  }
  int32_t StartOf(int32_t x, int32_t begin, uint8_t col) const {
    while (x > begin) {
      // Pixels x - n .. x - 1 lie in the bank of pixel x - 1.
      const int32_t n = std::min(x - begin, InBank(x - 1) + 1);
      const uint8_t* first = Window(x - 1) - (n - 1);
      const int32_t start = ByteRun::StartOf(first, n, 0, col);
      if (start > 0) return x - n + start;
      x -= n;
    }
    return begin;
  }

 private:
  static constexpr int32_t kBankBytes = 0x10000;

  // The first column in [x, end) where search(bytes, count) stops short of its count, searching
  // from x to the end of its bank, then on in the next.
  template <class Search>
  int32_t Find(int32_t x, int32_t end, Search search) const {
    while (x < end) {
      const int32_t n = std::min(end - x, kBankBytes - InBank(x));
      const int32_t at = search(Window(x), n);
      if (at < n) return x + at;
      x += n;
    }
    return end;
  }

  const uint8_t* Window(int32_t x) const { return VesaByte(row_ + x); }
  // Pixel x's place in its bank.
  int32_t InBank(int32_t x) const { return (row_ + x) & (kBankBytes - 1); }

  int32_t row_;  // the linear offset of the row's column 0
};

// The first column of each stretch of Col within [x, end) of row Y, next to a run of row
// runY: the seeds that run pushes there, left to right. A row outside the clip rectangle has
// none; it may be off the screen, so its reader reads row runY instead and is never used.
template <class Row>
class Stretches {
 public:
  Stretches(const Screen& s, int32_t runY, int32_t Y, int32_t x, int32_t end, uint8_t Col)
      : row_(s, InClipRows(s, Y) ? Y : runY),
        y_(Y),
        end_(end),
        col_(Col),
        next_(InClipRows(s, Y) ? row_.FindSame(x, end, Col) : end) {}

  bool Done() const { return next_ == end_; }
  int32_t Next() const { return next_; }
  int32_t Y() const { return y_; }
  void Advance() { next_ = row_.FindSame(row_.FindOther(next_, end_, col_), end_, col_); }

 private:
  Row row_;
  int32_t y_;
  int32_t end_;
  uint8_t col_;
  int32_t next_;
};

// Pushes a new seed (X, Y); false when memory ran out.
bool PushSeed(Stack& SP, int32_t X, int32_t Y) {
  Aux* seed = new (std::nothrow) Aux{static_cast<int16_t>(X), static_cast<int16_t>(Y)};
  if (seed == nullptr) return false;
  const int32_t before = SP.Elems;
  SP.Push(seed);
  return SP.Elems != before;
}

// Pushes the next seed of a neighbour row and steps past its stretch; false when memory ran out.
template <class Row>
bool PushNext(Stack& SP, Stretches<Row>& row) {
  if (!PushSeed(SP, row.Next(), row.Y())) return false;
  row.Advance();
  return true;
}

// Fills the run of Col through (X, Y) of row Y, pushing the stretches of Col above and below it
// in the order of a walk to the right that looks above, then below, at each column; false when
// memory ran out, before the run is drawn.
template <class Row>
bool FillRun(Stack& SP, const Screen& s, int32_t X, int32_t Y, uint8_t Col, uint8_t C) {
  const Row row(s, Y);
  const int32_t Xl = row.StartOf(X, s.ClipX, Col);
  const int32_t Xr = row.FindOther(X, s.ClipX1 + 1, Col);
  Stretches<Row> above(s, Y, Y - 1, Xl, Xr, Col);
  Stretches<Row> below(s, Y, Y + 1, Xl, Xr, Col);
  while (!above.Done() || !below.Done()) {
    const bool up = !above.Done() && (below.Done() || above.Next() <= below.Next());
    if (!PushNext(SP, up ? above : below)) return false;
  }
  if (Xr > Xl) {
    HLine(static_cast<int16_t>(Xl), static_cast<int16_t>(Y), static_cast<int16_t>(Xr - 1), C);
  }
  return true;
}

// Fills from seed (X, Y) of colour Col. The seed's own run goes first: if it still reads Col
// once drawn, the write mode maps Col to itself, every run would stay fillable for ever, and the
// fill stops there.
template <class Row>
void FloodFrom(const Screen& s, int16_t X, int16_t Y, uint8_t Col, uint8_t C) {
  Stack SP;
  if (!FillRun<Row>(SP, s, X, Y, Col, C) || GetByte(X, Y) == Col) return;
  while (SP.Empty() == 0) {
    const Aux seed = *static_cast<const Aux*>(SP.Top());
    SP.Pop();
    if (InClip(s, seed.X, seed.Y) && !FillRun<Row>(SP, s, seed.X, seed.Y, Col, C)) return;
  }
}

int16_t Wrap16(int32_t value) { return static_cast<int16_t>(value); }

// Truncates towards zero, then keeps the low 16 bits.
int16_t Truncate16(float value) { return static_cast<int16_t>(static_cast<int64_t>(value)); }

const AreaPoints& NextVertex(const AreaPoints* AP, uint16_t MaxPoint, uint16_t i) {
  return AP[i + 1 == MaxPoint ? 0 : i + 1];
}

// The edge from a to b, which lie on different rows. The differences wrap to 16 bits, as the
// machine computed them, and their quotient is rounded once to float.
Zaux MakeEdge(const AreaPoints& a, const AreaPoints& b) {
  const int16_t dx = Wrap16(b.X - a.X);
  const int16_t dy = Wrap16(b.Y - a.Y);
  const AreaPoints& top = a.Y < b.Y ? a : b;
  const AreaPoints& bottom = a.Y < b.Y ? b : a;
  return Zaux{top.X, top.Y, bottom.Y, static_cast<float>(dx) / static_cast<float>(dy)};
}

// Puts every non-horizontal edge of the polygon into Bordes; false when memory ran out.
bool CollectEdges(const AreaPoints* AP, uint16_t MaxPoint, List& Bordes) {
  for (uint16_t i = 0; i < MaxPoint; ++i) {
    const AreaPoints& a = AP[i];
    const AreaPoints& b = NextVertex(AP, MaxPoint, i);
    if (a.Y == b.Y) continue;
    Zaux* edge = new (std::nothrow) Zaux(MakeEdge(a, b));
    if (edge == nullptr) return false;
    if (Bordes.Insert(edge) == 0) {
      delete edge;
      return false;
    }
  }
  return true;
}

// The running crossing of one edge: column Xk on the row in hand, until row Dy. Y is the first
// row it crosses from MinY on, the fill's first row.
struct Crossing {
  float Xk;
  float m;
  int32_t Y;
  int32_t Dy;
};

// The edge's crossing on row MinY, or on its top row below that: from its top it steps by m a
// row, in float, through the rows above the clip rectangle too.
Crossing FirstCrossing(const Zaux& edge, int32_t MinY) {
  Crossing c{static_cast<float>(edge.Xo), edge.m, edge.Yo, edge.Dy};
  for (; c.Y < MinY && c.Y < c.Dy; ++c.Y) c.Xk += c.m;
  return c;
}

// The crossings of one row. Its items are the slots of a column table that the fill owns and
// reuses row after row, so releasing one is nothing to do.
class RowCrossings final : public MyOrder {
 public:
  ~RowCrossings() override { Destroy(); }
  void ClearItem(void*) override {}
};

// Steps the edges down the rows. The edges stand in a table in order of their first rows; the
// crossing of edge k is the item columns_[k]. The edges under way are kept in the order of
// their crossings on the last row, and each row's crossings go into the list from the right,
// so that each insertion mostly stops at the list's head.
class EdgeWalk {
 public:
  // False when memory ran out.
  bool Start(List& Bordes, int32_t MinY) {
    count_ = Bordes.Elems;
    const auto n = static_cast<size_t>(count_);
    edges_.reset(new (std::nothrow) Crossing[n]);
    if (edges_ == nullptr) return false;
    columns_.reset(new (std::nothrow) int16_t[n]);
    if (columns_ == nullptr) return false;
    live_.reset(new (std::nothrow) int32_t[n]);
    if (live_ == nullptr) return false;
    Bordes.ResetIterate();
    for (int32_t k = 0; k < count_; ++k, Bordes.IncIterate()) {
      edges_[k] = FirstCrossing(*static_cast<const Zaux*>(Bordes.GetIterate()), MinY);
    }
    std::sort(edges_.get(), edges_.get() + count_,
              [](const Crossing& a, const Crossing& b) { return a.Y < b.Y; });
    return true;
  }

  // Inserts the crossings of row y into row, which has spare nodes for them all, and steps each
  // crossing to the next row.
  void Cross(int32_t y, MyOrder& row) {
    while (next_ < count_ && edges_[next_].Y <= y) live_[lives_++] = next_++;
    for (int32_t i = lives_ - 1; i >= 0; --i) {
      Crossing& c = edges_[live_[i]];
      if (c.Dy <= y) continue;
      int16_t& column = columns_[live_[i]];
      column = Truncate16(c.Xk);
      row.Insert(&column);
      c.Xk += c.m;
    }
  }

  // Takes the order of the next row's edges from row, the sorted crossings of the last one.
  void Follow(const MyOrder& row) {
    lives_ = 0;
    for (const BaseList::LIST* node = row.Head; node != nullptr; node = node->Sig) {
      live_[lives_++] =
          static_cast<int32_t>(static_cast<const int16_t*>(node->Item) - columns_.get());
    }
  }

 private:
  std::unique_ptr<Crossing[]> edges_;
  std::unique_ptr<int16_t[]> columns_;
  std::unique_ptr<int32_t[]> live_;  // the edges under way
  int32_t count_ = 0;
  int32_t lives_ = 0;
  int32_t next_ = 0;  // the first edge not begun
};

int16_t CurrentColumn(const MyOrder& row) { return *static_cast<const int16_t*>(row.GetIterate()); }

// Draws the row's crossings as spans, two at a time; an odd last one pairs with itself, which
// falls out of the iterator staying on the last node.
void DrawSpans(MyOrder& row, int32_t y, uint8_t Color) {
  row.ResetIterate();
  for (int32_t k = 0; k < row.Elems; k += 2) {
    const int16_t a = CurrentColumn(row);
    row.IncIterate();
    const int16_t b = CurrentColumn(row);
    row.IncIterate();
    HLine(a, static_cast<int16_t>(y), b, Color);
  }
}

// The polygon's inside, rows clipped to the output screen; nothing when memory runs out. All
// memory is taken before the first row, so that a refusal leaves no part filled.
void FillPolygon(const AreaPoints* AP, uint16_t MaxPoint, uint8_t Color) {
  int16_t MinYR = AP[0].Y;
  int16_t MaxYR = AP[0].Y;
  for (uint16_t i = 1; i < MaxPoint; ++i) {
    MinYR = std::min(MinYR, AP[i].Y);
    MaxYR = std::max(MaxYR, AP[i].Y);
  }
  const int32_t MinY = std::max(MinYR, VGAOUT->ClipY);
  const int32_t MaxY = std::min(MaxYR, VGAOUT->ClipY1);
  if (MinY > MaxY) return;

  List Bordes;
  EdgeWalk walk;
  RowCrossings row;
  if (!CollectEdges(AP, MaxPoint, Bordes) || !walk.Start(Bordes, MinY) ||
      row.Reserve(Bordes.Elems) == 0) {
    return;
  }
  for (int32_t y = MinY; y <= MaxY; ++y) {
    walk.Cross(y, row);
    DrawSpans(row, y, Color);
    walk.Follow(row);
    row.Destroy();
  }
}

void Outline(const AreaPoints* AP, uint16_t MaxPoint, uint8_t CB) {
  for (uint16_t i = 0; i < MaxPoint; ++i) {
    const AreaPoints& b = NextVertex(AP, MaxPoint, i);
    Line(AP[i].X, AP[i].Y, b.X, b.Y, CB);
  }
}

}  // namespace

int16_t MyOrder::Compare(void* I, void* L) {
  return *static_cast<const int16_t*>(I) < *static_cast<const int16_t*>(L) ? 1 : 0;
}

void Paint(int16_t X, int16_t Y, uint8_t C) {
  const Screen& s = *VGAOUT;
  if (!InClip(s, X, Y)) return;
  const uint8_t Col = GetByte(X, Y);
  if (Col == C) return;
  if (s.Lines != nullptr) {
    FloodFrom<MemoryRow>(s, X, Y, Col, C);
  } else {
    FloodFrom<BankedRow>(s, X, Y, Col, C);
  }
}

void AreaFill(const AreaPoints* AP, uint16_t MaxPoint, uint8_t Color, int16_t CB) {
  if (MaxPoint < 3) return;
  if (CB == -1) CB = Color;
  FillPolygon(AP, MaxPoint, Color);
  Outline(AP, MaxPoint, static_cast<uint8_t>(CB));
}

}  // namespace kivlib
