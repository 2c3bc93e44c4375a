// SPDX-License-Identifier: Zlib
// Hot zones: screen rectangles that map a position to a zone number.
//
// A zone array is one block of N + 1 records: element 0 is the header (its X holds N), elements
// 1 to N are the zones numbered 1 to N. Zone number 0 stands for "no zone". The array belongs to
// whoever reserved it and is released with ClearZones.
#pragma once

#include <cstdint>

namespace kivlib {

// One zone. Anx and Any are the last column and last row of the rectangle (inclusive), not its
// width and height.
struct Zon {
  int16_t X;       // left column; in element 0, the zone count
  int16_t Y;       // top row
  int16_t Anx;     // right column, inclusive
  int16_t Any;     // bottom row, inclusive
  int16_t Activa;  // -1 active, 0 inactive; any non-zero value counts as active
};
static_assert(sizeof(Zon) == 10);

// A zone array: element 0 the header, elements 1 to N the zones.
using Zona = Zon*;

// A new array of N inactive zones with empty rectangles; null when memory ran out or N < 0.
Zona ReserveZone(int16_t N);
// Releases the array; the caller's pointer is left dangling.
void ClearZones(Zona Z);
// The zone count N.
int16_t MaxZone(Zona Z);
// Sets zone N to the Anx x Any rectangle at (X, Y) and makes it active; N outside 1..N is ignored.
void SetZone(Zona Z, int16_t N, int16_t X, int16_t Y, uint16_t Anx, uint16_t Any);
// The lowest-numbered active zone containing (X, Y), edges included; 0 if none.
int16_t GetZone(Zona Z, int16_t X, int16_t Y);
// 1 if (X, Y) lies in zone N's rectangle, active or not, else 0; N must be a reserved zone.
int16_t Zone(Zona Z, int16_t X, int16_t Y, int16_t N);
// Switches zone N off, keeping its rectangle; N outside 1..N is ignored.
void InactiveZone(Zona Z, int16_t N);
// Switches zone N on; N outside 1..N is ignored.
void ActiveZone(Zona Z, int16_t N);
// Zone N's top-left, width and height into X, Y, Anx, Any; left unchanged for N outside 1..N.
void GetArea(Zona Z, int16_t N, int16_t& X, int16_t& Y, int16_t& Anx, int16_t& Any);

}  // namespace kivlib
