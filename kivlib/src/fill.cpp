// Flood fill and polygon fill.
//
// Paint works a row at a time. From a seed it walks left, then right over the seed's colour,
// and on the way right it pushes the first pixel of each stretch of that colour it passes
// directly above and below; the walked run is then drawn with one HLine. A pushed seed whose run
// was filled meanwhile reads another colour and draws nothing. Memory for a seed can run out:
// the fill then ends, keeping what it drew, rather than leave holes at random.
//
// AreaFill scan-converts. Every non-horizontal edge covers its top row and not its bottom one,
// so a vertex shared by a falling and a rising edge counts once, a local minimum twice and a
// local maximum not at all. An edge's crossing starts at its top end and moves by its inverse
// slope in float, one addition per row, from the edge's top even above the clip rectangle, so
// that clipping never shifts a crossing. Each row's crossings, kept sorted, pair left to right
// into spans; the outline comes last.
#include "kivlib/fill.h"

#include <algorithm>
#include <memory>
#include <new>

#include "kivlib/class/stack.h"
#include "kivlib/pixels.h"
#include "kivlib/shapes.h"
#include "kivlib/vgabase.h"

namespace kivlib {

namespace {

bool InClip(const Screen& s, int32_t X, int32_t Y) {
  return s.ClipX <= X && X <= s.ClipX1 && s.ClipY <= Y && Y <= s.ClipY1;
}

// The pixels of one row of the output screen. On a screen with a row table a pixel is read
// through the row pointer, which is all GetByte does there; on the banked screen every read goes
// through GetByte, since it may switch banks. Walks use 32-bit columns so that a clip edge at
// 32767 cannot wrap; every pixel read is inside the clip rectangle and so fits 16 bits.
class MemoryRow {
 public:
  MemoryRow(const Screen& s, int32_t Y) : row_(s.Lines[Y]) {}
  uint8_t operator()(int32_t X) const { return row_[X]; }

 private:
  const uint8_t* row_;
};

class BankedRow {
 public:
  BankedRow(const Screen&, int32_t Y) : y_(static_cast<int16_t>(Y)) {}
  uint8_t operator()(int32_t X) const { return GetByte(static_cast<int16_t>(X), y_); }

 private:
  int16_t y_;
};

// Pushes a new seed (X, Y); false when memory ran out.
bool PushSeed(Stack& SP, int32_t X, int32_t Y) {
  Aux* seed = new (std::nothrow) Aux{static_cast<int16_t>(X), static_cast<int16_t>(Y)};
  if (seed == nullptr) return false;
  const int32_t before = SP.Elems;
  SP.Push(seed);
  return SP.Elems != before;
}

// Looks at (X, Y) in the row next to the run: the first pixel of each stretch of Col is pushed.
// Change is non-zero while the pixel before was not Col. False when memory ran out.
template <class Row>
bool WatchNeighbour(Stack& SP, const Row& row, int32_t X, int32_t Y, uint8_t Col,
                    int16_t& Change) {
  if (row(X) != Col) {
    Change = -1;
    return true;
  }
  if (Change == 0) return true;
  Change = 0;
  return PushSeed(SP, X, Y);
}

// Fills the run of Col through (X, Y) of row Y, pushing the stretches of Col above and below
// it; false when memory ran out, before the run is drawn.
template <class Row>
bool FillRun(Stack& SP, const Screen& s, int32_t X, int32_t Y, uint8_t Col, uint8_t C) {
  const Row row(s, Y);
  while (X - 1 >= s.ClipX && row(X - 1) == Col) --X;
  const int32_t Xl = X;
  const bool up = Y - 1 >= s.ClipY;
  const bool down = Y + 1 <= s.ClipY1;
  // A neighbour row outside the clip rectangle may be off the screen: its reader reads row Y
  // instead and is never used.
  const Row above(s, up ? Y - 1 : Y);
  const Row below(s, down ? Y + 1 : Y);
  int16_t ChangeUp = -1;
  int16_t ChangeDown = -1;
  for (; X <= s.ClipX1 && row(X) == Col; ++X) {
    if (up && !WatchNeighbour(SP, above, X, Y - 1, Col, ChangeUp)) return false;
    if (down && !WatchNeighbour(SP, below, X, Y + 1, Col, ChangeDown)) return false;
  }
  if (X > Xl) {
    HLine(static_cast<int16_t>(Xl), static_cast<int16_t>(Y), static_cast<int16_t>(X - 1), C);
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

// Adds crossing column x to a row; false when memory ran out.
bool AddCrossing(MyOrder& row, int16_t x) {
  int16_t* crossing = new (std::nothrow) int16_t{x};
  if (crossing == nullptr) return false;
  if (row.Insert(crossing) == 0) {
    delete crossing;
    return false;
  }
  return true;
}

// Puts each edge's crossing on every row from MinY to MaxY that it covers; false when memory
// ran out.
bool AddCrossings(List& Bordes, MyOrder* ScanY, int32_t MinY, int32_t MaxY) {
  Bordes.ResetIterate();
  for (int32_t k = 0; k < Bordes.Elems; ++k, Bordes.IncIterate()) {
    const Zaux& edge = *static_cast<const Zaux*>(Bordes.GetIterate());
    float Xk = edge.Xo;
    for (int32_t j = edge.Yo; j < edge.Dy && j <= MaxY; ++j, Xk += edge.m) {
      if (j >= MinY && !AddCrossing(ScanY[j - MinY], Truncate16(Xk))) return false;
    }
  }
  return true;
}

int16_t CurrentColumn(const MyOrder& row) { return *static_cast<const int16_t*>(row.GetIterate()); }

// Draws each row's crossings as spans, two at a time; an odd last one pairs with itself, which
// falls out of the iterator staying on the last node.
void DrawSpans(MyOrder* ScanY, int32_t MinY, int32_t MaxY, uint8_t Color) {
  for (int32_t y = MinY; y <= MaxY; ++y) {
    MyOrder& row = ScanY[y - MinY];
    row.ResetIterate();
    for (int32_t k = 0; k < row.Elems; k += 2) {
      const int16_t a = CurrentColumn(row);
      row.IncIterate();
      const int16_t b = CurrentColumn(row);
      row.IncIterate();
      HLine(a, static_cast<int16_t>(y), b, Color);
    }
  }
}

// The polygon's inside, rows clipped to the output screen; nothing when memory runs out.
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
  const std::unique_ptr<MyOrder[]> ScanY(new (std::nothrow)
                                             MyOrder[static_cast<size_t>(MaxY - MinY + 1)]);
  if (ScanY == nullptr || !CollectEdges(AP, MaxPoint, Bordes) ||
      !AddCrossings(Bordes, ScanY.get(), MinY, MaxY)) {
    return;
  }
  DrawSpans(ScanY.get(), MinY, MaxY, Color);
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
