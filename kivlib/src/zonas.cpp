// SPDX-License-Identifier: Zlib
// Hot zones. All coordinates are signed 16-bit and every comparison is signed, so zones may lie
// partly or wholly at negative positions.
#include "kivlib/zonas.h"

#include <cstdlib>

namespace kivlib {

namespace {

constexpr int16_t kActive = -1;

bool in_range(Zona Z, int16_t N) { return N > 0 && N <= MaxZone(Z); }

bool contains(const Zon& zone, int16_t X, int16_t Y) {
  return zone.X <= X && X <= zone.Anx && zone.Y <= Y && Y <= zone.Any;
}

}  // namespace

Zona ReserveZone(int16_t N) {
  if (N < 0) return nullptr;
  auto* Z = static_cast<Zona>(std::malloc((static_cast<size_t>(N) + 1) * sizeof(Zon)));
  if (Z == nullptr) return nullptr;
  Z[0].X = N;
  // A zone that is switched on before it was ever set must match no position: its last column
  // lies left of its first.
  for (int a = 1; a <= N; ++a) Z[a] = Zon{0, 0, -1, -1, 0};
  return Z;
}

void ClearZones(Zona Z) { std::free(Z); }

int16_t MaxZone(Zona Z) { return Z[0].X; }

void SetZone(Zona Z, int16_t N, int16_t X, int16_t Y, uint16_t Anx, uint16_t Any) {
  if (!in_range(Z, N)) return;
  // Width and height become the last column and row, wrapping in 16 bits.
  Z[N] = Zon{X, Y, static_cast<int16_t>(X + Anx - 1), static_cast<int16_t>(Y + Any - 1), kActive};
}

int16_t GetZone(Zona Z, int16_t X, int16_t Y) {
  const int count = MaxZone(Z);
  for (int a = 1; a <= count; ++a) {
    if (Z[a].Activa != 0 && contains(Z[a], X, Y)) return static_cast<int16_t>(a);
  }
  return 0;
}

int16_t Zone(Zona Z, int16_t X, int16_t Y, int16_t N) { return contains(Z[N], X, Y) ? 1 : 0; }

void InactiveZone(Zona Z, int16_t N) {
  if (in_range(Z, N)) Z[N].Activa = 0;
}

void ActiveZone(Zona Z, int16_t N) {
  if (in_range(Z, N)) Z[N].Activa = kActive;
}

void GetArea(Zona Z, int16_t N, int16_t& X, int16_t& Y, int16_t& Anx, int16_t& Any) {
  if (!in_range(Z, N)) return;
  const Zon& zone = Z[N];
  X = zone.X;
  Y = zone.Y;
  Anx = static_cast<int16_t>(zone.Anx - zone.X + 1);
  Any = static_cast<int16_t>(zone.Any - zone.Y + 1);
}

}  // namespace kivlib
