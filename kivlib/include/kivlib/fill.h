// SPDX-License-Identifier: Zlib
// Flood fill and polygon fill on the output screen.
//
// Both draw their rows with HLine, so they follow the write mode and the output screen's clip
// rectangle. Their work lists live in the containers: Paint keeps pending seeds on a Stack,
// AreaFill its edges in a List and the crossings of each row in a MyOrder.
#pragma once

#include <cstdint>

#include "kivlib/class/list.h"

namespace kivlib {

// A pending seed of Paint, owned by its stack.
struct Aux {
  int16_t X;
  int16_t Y;
};

// One vertex of a polygon.
struct AreaPoints {
  int16_t X;
  int16_t Y;
};

// One non-horizontal polygon edge: it covers rows Yo to Dy - 1, starting at column Xo on row Yo
// and moving m columns a row.
struct Zaux {
  int16_t Xo;
  int16_t Yo;
  int16_t Dy;
  float m;
};
static_assert(sizeof(float) == 4);

// The crossing columns of one scan line, separately allocated int16_t items kept ascending,
// equal values in order of insertion.
class MyOrder : public OrderedList {
 public:
  // An empty list.
  MyOrder() = default;
  // 1 when the column I points to is less than the one L points to, else 0.
  int16_t Compare(void* I, void* L) override;
};

// Fills the 4-connected area of the seed's colour around (X, Y), within the clip rectangle,
// with C. Nothing happens for a seed outside the clip rectangle or already of colour C. The
// fill ends early, keeping the rows drawn so far, when memory runs out or when the write mode
// leaves the seed's colour as it was (G_OR 0, say), since such a fill could never finish.
void Paint(int16_t X, int16_t Y, uint8_t C);

// Fills the closed polygon AP[0] .. AP[MaxPoint - 1] with Color, then draws its outline in
// colour CB (-1: in Color). Fewer than three vertices draw nothing; when memory runs out the
// fill is left out and only the outline is drawn.
void AreaFill(const AreaPoints* AP, uint16_t MaxPoint, uint8_t Color, int16_t CB);

}  // namespace kivlib
