// SPDX-License-Identifier: Zlib
// The operations of our benchmarks done with Allegro 4 on 8-bit memory bitmaps, on the same
// pictures, shapes and positions (bench_inputs.h). Prints one line per operation:
// "name<TAB>nanoseconds per operation", the mean over at least --min-time seconds.
//   kivlib_allegro_peer [--min-time SECONDS] [--filter SUBSTRING]
#include <allegro.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_inputs.h"

namespace {

double g_min_seconds = 0.5;
const char* g_filter = "";

// Runs `op` in growing batches until a batch lasts g_min_seconds; prints the mean of that batch.
void Measure(const std::string& name, const std::function<void()>& op) {
  // The filter is tested before the warm-up call, so an operation left out never runs. The setup
  // around it in the callers still does: the pictures are loaded whatever the filter, and a
  // missing one ends the program.
  if (std::strstr(name.c_str(), g_filter) == nullptr) return;
  using Clock = std::chrono::steady_clock;
  op();  // warm the caches and the allocator
  // Only the last batch counts towards the mean. An operation of 100 ms with a minimum of 0.5 s
  // runs in batches of 1, 2, 4 and 8; the last takes about 0.8 s and is divided by 8. The upper
  // bound on the batch ends the loop even if the time is never reached.
  for (long batch = 1;; batch *= 2) {
    const auto start = Clock::now();
    for (long i = 0; i < batch; ++i) op();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (seconds >= g_min_seconds || batch >= (1L << 40)) {
      std::printf("%s\t%.1f\n", name.c_str(), seconds * 1e9 / static_cast<double>(batch));
      std::fflush(stdout);
      return;
    }
  }
}

// The caller owns the bitmap. A new bitmap's pixels are undefined, hence the clearing, which the
// flood fill of the empty screen depends on.
BITMAP* NewScreen() {
  BITMAP* bmp = create_bitmap_ex(8, bench::kWidth, bench::kHeight);
  clear_to_color(bmp, 0);
  return bmp;
}

// Never returns null, since a picture that cannot be read ends the program. The palette is
// dropped, and the caller destroys the bitmap.
BITMAP* LoadPicture(const char* name) {
  PALETTE pal;
  BITMAP* bmp = load_pcx(bench::Picture(name).c_str(), pal);
  if (bmp == nullptr) {
    std::fprintf(stderr, "allegro peer: cannot read %s\n", bench::Picture(name).c_str());
    std::exit(1);
  }
  return bmp;
}

void PcxOperations() {
  for (const char* picture : {"photo", "menu"}) {
    const std::string file = std::string(picture) + ".pcx";
    // Building the path, allocating the bitmap and freeing it are all part of the measured time.
    Measure("LoadPcx/" + std::string(picture), [&] {
      PALETTE pal;
      destroy_bitmap(load_pcx(bench::Picture(file.c_str()).c_str(), pal));
    });
    BITMAP* bmp = LoadPicture(file.c_str());
    PALETTE pal;
    // This is Allegro's current palette, not the picture's, which LoadPicture does not hand back.
    get_palette(pal);
    const std::string out = "/tmp/kivlib-allegro-peer-" + std::string(picture) + ".pcx";
    Measure("SavePcx/" + std::string(picture), [&] { save_pcx(out.c_str(), bmp, pal); });
    std::remove(out.c_str());
    destroy_bitmap(bmp);
  }
}

void ShapeOperations() {
  BITMAP* bmp = NewScreen();
  Measure("Box/screen/memory", [&] { rectfill(bmp, 0, 0, 639, 479, 15); });
  Measure("Line/memory", [&] { line(bmp, 0, 0, 639, 479, 15); });
  Measure("Circle/memory", [&] { circle(bmp, 320, 240, 100, 15); });
  Measure("FillCircle/memory", [&] { circlefill(bmp, 320, 240, 100, 15); });
  Measure("Ellipse/memory", [&] { ellipse(bmp, 320, 240, 200, 100, 15); });
  Measure("FillEllipse/memory", [&] { ellipsefill(bmp, 320, 240, 200, 100, 15); });
  destroy_bitmap(bmp);
}

// A colour that no pixel of `bmp` has.
int UnusedColour(BITMAP* bmp) {
  bool used[256] = {};
  for (int y = 0; y < bmp->h; ++y) {
    for (int x = 0; x < bmp->w; ++x) used[bmp->line[y][x]] = true;
  }
  // 0 is the fallback when 1 to 255 are all taken.
  for (int c = 255; c > 0; --c) {
    if (!used[c]) return c;
  }
  return 0;
}

// Fills the seed's area in two colours by turns, so every pass recolours it whole.
void MeasureFlood(const std::string& name, BITMAP* bmp, bench::Seed seed) {
  // The second colour is absent from the picture, so a fill never merges with a neighbouring area
  // and the next one can undo it exactly. On the empty screen the fills alternate 255, 0, 255;
  // starting with colours[0] would change nothing.
  const int colours[2] = {getpixel(bmp, seed.x, seed.y), UnusedColour(bmp)};
  int turn = 1;
  Measure(name, [&] {
    floodfill(bmp, seed.x, seed.y, colours[turn]);
    turn ^= 1;
  });
  // The bitmap passed in is owned here and freed even when the filter skips the operation.
  destroy_bitmap(bmp);
}

void FillOperations() {
  MeasureFlood("Paint/empty/memory", NewScreen(), bench::kEmptySeed);
  MeasureFlood("Paint/discs/memory", LoadPicture("circles.pcx"), bench::kPictureSeed);
  MeasureFlood("Paint/maze/memory", LoadPicture("maze.pcx"), bench::kPictureSeed);

  BITMAP* bmp = NewScreen();
  for (const auto& [name, shape] : {std::pair{"AreaFill/star/memory", bench::Star()},
                                    std::pair{"AreaFill/random/memory", bench::RandomPolygon()}}) {
    std::vector<int> points;
    for (const bench::Vertex& v : shape) {
      points.push_back(v.x);
      points.push_back(v.y);
    }
    const int count = static_cast<int>(shape.size());
    // Our AreaFill draws the outline too: the fill, then the edges in colour 15.
    Measure(name, [&] {
      polygon(bmp, count, points.data(), 9);
      for (int i = 0; i < count; ++i) {
        // Closes the outline: with 20 vertices, i = 19 gives j = 0, an edge from points[38],
        // points[39] back to points[0], points[1].
        const int j = (i + 1) % count;
        line(bmp, points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1], 15);
      }
    });
  }
  destroy_bitmap(bmp);
}

void SpriteOperations() {
  BITMAP* bmp = NewScreen();
  BITMAP* arrow = create_bitmap_ex(8, bench::kSpriteWidth, bench::kSpriteHeight);
  for (int r = 0; r < bench::kSpriteHeight; ++r) {
    for (int c = 0; c < bench::kSpriteWidth; ++c) putpixel(arrow, c, r, bench::SpritePixel(c, r));
  }
  // Colour 0 is the transparent one in 8-bit bitmaps, so the surroundings of the arrow are skipped
  // when it is drawn.
  RLE_SPRITE* sprite = get_rle_sprite(arrow);
  Measure("PutSprite/inside/memory",
          [&] { draw_rle_sprite(bmp, sprite, bench::kSpriteInside.x, bench::kSpriteInside.y); });
  // From x = 630 the 15 columns reach 644, so the last five are clipped at the screen's edge.
  Measure("PutSprite/edge/memory",
          [&] { draw_rle_sprite(bmp, sprite, bench::kSpriteEdge.x, bench::kSpriteEdge.y); });
  BITMAP* block = create_bitmap_ex(8, bench::kSpriteWidth, bench::kSpriteHeight);
  const bench::Seed at = bench::kSpriteInside;
  // The block goes back where it came from, so every pass finds the same pixels.
  Measure("GetBlock+PutBlock/memory", [&] {
    blit(bmp, block, at.x, at.y, 0, 0, bench::kSpriteWidth, bench::kSpriteHeight);
    blit(block, bmp, 0, 0, at.x, at.y, bench::kSpriteWidth, bench::kSpriteHeight);
  });
  destroy_bitmap(block);
  destroy_rle_sprite(sprite);
  destroy_bitmap(arrow);
  destroy_bitmap(bmp);
}

void PixelOperations() {
  BITMAP* bmp = NewScreen();
  int value = 0;
  Measure("PutByte/screen/memory", [&] {
    ++value;
    for (int y = 0; y < bench::kHeight; ++y) {
      for (int x = 0; x < bench::kWidth; ++x) putpixel(bmp, x, y, value & 0xFF);
    }
  });
  Measure("GetByte/screen/memory", [&] {
    unsigned sum = 0;
    for (int y = 0; y < bench::kHeight; ++y) {
      for (int x = 0; x < bench::kWidth; ++x) sum += static_cast<unsigned>(getpixel(bmp, x, y));
    }
    // Gives the sum a use outside the lambda, so that the reads are not dropped as dead code.
    value += static_cast<int>(sum & 1);
  });
  destroy_bitmap(bmp);
}

}  // namespace

int main(int argc, char** argv) {
  // Options come in pairs; an unknown one is skipped with its value, and a last one without a
  // value is ignored. A time that atof cannot parse becomes 0, which ends each measurement after a
  // batch of one.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--min-time") == 0) g_min_seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--filter") == 0) g_filter = argv[i + 1];
  }
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    std::fprintf(stderr, "allegro peer: install_allegro failed\n");
    return 1;
  }
  set_color_depth(8);
  // Pictures must stay 8-bit as loaded, because UnusedColour reads each byte of a line as one
  // pixel's colour.
  set_color_conversion(COLORCONV_NONE);
  PcxOperations();
  ShapeOperations();
  FillOperations();
  SpriteOperations();
  PixelOperations();
  return 0;
}
