// SPDX-License-Identifier: Zlib
// The inputs that our benchmarks and the peer programs share, so that both sides run the same
// operations on the same data: the pictures, the polygons, the sprite and the positions.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace bench {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kScreenBytes = kWidth * kHeight;

// The folder of the benchmark pictures: $KIVLIB_BENCH_DATA, else the bundled bench/data.
inline std::string DataDir() {
  if (const char* dir = std::getenv("KIVLIB_BENCH_DATA")) return dir;
  return KIVLIB_BENCH_DATA_DIR;
}

inline std::string Picture(const char* name) { return DataDir() + "/" + name; }

// Where the fill scenes are seeded: a point of their largest background area.
struct Seed {
  int x, y;
};
constexpr Seed kEmptySeed{320, 240};
constexpr Seed kPictureSeed{3, 3};

struct Vertex {
  int x, y;
};

// A star of 10 points (20 vertices) around the screen's centre.
inline std::vector<Vertex> Star() {
  std::vector<Vertex> star;
  for (int i = 0; i < 20; ++i) {
    const double radius = i % 2 == 0 ? 235.0 : 90.0;
    const double angle = 3.14159265358979 * i / 10.0;
    star.push_back({static_cast<int>(320 + std::lround(radius * std::sin(angle))),
                    static_cast<int>(240 - std::lround(radius * std::cos(angle)))});
  }
  return star;
}

// 20 points spread over the screen by a fixed seed: a self-crossing polygon.
inline std::vector<Vertex> RandomPolygon() {
  std::mt19937 generator(20240601);
  std::vector<Vertex> points;
  for (int i = 0; i < 20; ++i) {
    const int x = static_cast<int>(generator() % kWidth);
    const int y = static_cast<int>(generator() % kHeight);
    points.push_back({x, y});
  }
  return points;
}

// The menu cursor: a 15x19 arrow, row r opaque up to column r * 14 / 18, colour 0 around it.
constexpr int kSpriteWidth = 15;
constexpr int kSpriteHeight = 19;
inline int SpritePixel(int column, int row) {
  return column <= row * 14 / 18 ? 1 + row + column : 0;
}

// Row 102 of the banked screen crosses the end of bank 0 at column 256.
constexpr Seed kSpriteInside{250, 102};
constexpr Seed kSpriteEdge{630, 102};

}  // namespace bench
