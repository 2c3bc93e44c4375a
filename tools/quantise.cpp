// SPDX-License-Identifier: Zlib
#include "tools/quantise.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/vga_dac.h"

namespace tools {

namespace {

// libimagequant hands out C objects, each kind with its own destroy call. Deleters like this one
// let unique_ptr free them on every early return of quantise_set.
struct AttrFree {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct ImageFree {
  void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct ResultFree {
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};
struct HistogramFree {
  void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
};

// Two bits dropped from each 8-bit level: the palette ends up in 6-bit DAC levels anyway.
constexpr int kDacPosterization = 2;

// Red sits highest, so sorting these numbers orders colours by red, then green, then blue.
// Distinct colours give distinct numbers, which lets them serve as map keys too.
uint32_t packed(Rgb c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

Rgb entry(const std::array<uint8_t, 768>& palette, int i) {
  return {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
}

// The distance is left squared, since nearest only compares and the order stays the same;
// colour_error takes the root. The largest value, 3 * 255 * 255 = 195075, fits an int.
int distance(const int* want, Rgb c) {
  const int dr = want[0] - c.r;
  const int dg = want[1] - c.g;
  const int db = want[2] - c.b;
  return dr * dr + dg * dg + db * db;
}

// The number of the colour of `palette` nearest to `want`, the lowest of those as near.
int nearest(const std::array<uint8_t, 768>& palette, int count, const int* want) {
  int best = 0;
  int best_distance = distance(want, entry(palette, 0));
  // An exact match ends the search at once, as nothing can be nearer. The strict comparison below
  // keeps the lower number on a tie.
  for (int i = 1; i < count && best_distance > 0; ++i) {
    const int d = distance(want, entry(palette, i));
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// Colour numbers `a` and `b` trade places, in the palette and in the pixels.
void swap_colours(PngImage& image, uint8_t a, uint8_t b) {
  // When `a` and `b` are equal, both the palette swap and the pixel loop change nothing, so
  // callers need not test for it.
  for (int c = 0; c < 3; ++c) std::swap(image.palette[a * 3 + c], image.palette[b * 3 + c]);
  for (uint8_t& p : image.pixels) {
    if (p == a) {
      p = b;
    } else if (p == b) {
      // This has to be an else branch: a second separate test would turn the pixels just changed
      // to `b` back into `a`.
      p = a;
    }
  }
}

// A pixel's error spread to its neighbours right and below, as Floyd and Steinberg weighed it.
void spread_error(std::vector<int>& levels, int width, int height, int x, int y, const int* error) {
  // The weights add up to 16. The shares go only to pixels that a walk from left to right and top
  // to bottom has yet to reach, so no number already chosen is affected.
  static constexpr struct {
    int dx, dy, weight;
  } kShare[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
  for (const auto& s : kShare) {
    const int nx = x + s.dx;
    const int ny = y + s.dy;
    // Shares that fall outside the picture are dropped. `ny` needs no lower check because no `dy`
    // is negative.
    if (nx < 0 || nx >= width || ny >= height) continue;
    const size_t at = (static_cast<size_t>(ny) * width + nx) * 3;
    // Division cuts towards zero, so a little error is lost: 10 is shared out as 4, 1, 3 and 0.
    // Sums may leave 0 to 255 here; map_onto_palette clamps them when it reaches the pixel.
    for (int c = 0; c < 3; ++c) levels[at + c] += error[c] * s.weight / 16;
  }
}

}  // namespace

Rgb colour_at(const PngImage& image, size_t i) {
  if (image.indexed) return entry(image.palette, image.pixels[i]);
  return {image.pixels[i * 3], image.pixels[i * 3 + 1], image.pixels[i * 3 + 2]};
}

Rgb most_frequent(const PngImage& image, const std::vector<size_t>& at) {
  const size_t count = at.empty() ? static_cast<size_t>(image.width) * image.height : at.size();
  std::vector<uint32_t> colours(count);
  for (size_t i = 0; i < count; ++i) colours[i] = packed(colour_at(image, at.empty() ? i : at[i]));
  // Sorting puts equal colours side by side, so counting becomes measuring runs.
  std::sort(colours.begin(), colours.end());
  uint32_t best = 0;
  size_t best_run = 0;
  for (size_t i = 0; i < count;) {
    size_t end = i;
    while (end < count && colours[end] == colours[i]) ++end;
    // Only a longer run replaces the best, so the lowest of equally frequent colours wins: 5, 5,
    // 7, 9, 9 gives 5. With no pixels at all the result stays black.
    if (end - i > best_run) {
      best = colours[i];
      best_run = end - i;
    }
    i = end;
  }
  return {static_cast<uint8_t>(best >> 16), static_cast<uint8_t>(best >> 8),
          static_cast<uint8_t>(best)};
}

namespace {

// An RGB image in the quantiser's RGBA, opaque.
std::vector<uint8_t> rgba_of(const PngImage& image) {
  const size_t count = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) {
    // Reads three bytes per pixel, so the image must still be RGB, not indexed.
    for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = image.pixels[i * 3 + c];
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

// `image` turned into the colour numbers `indices` of `palette`, `zero` given colour 0.
void take_palette(PngImage& image, std::vector<uint8_t> indices, const liq_palette& palette,
                  Rgb zero) {
  std::array<uint8_t, 768> levels{};
  for (unsigned i = 0; i < palette.count; ++i) {
    levels[i * 3] = palette.entries[i].r;
    levels[i * 3 + 1] = palette.entries[i].g;
    levels[i * 3 + 2] = palette.entries[i].b;
  }
  const int want[3] = {zero.r, zero.g, zero.b};
  // Searching for the nearest entry, not an equal one, gives a usable number even if the palette
  // holds `zero` slightly altered.
  const auto zero_index =
      static_cast<uint8_t>(nearest(levels, static_cast<int>(palette.count), want));
  for (size_t i = 0; i < indices.size(); ++i) {
    // This must run before the image is switched to indexed below, while colour_at still reads the
    // original colours. It overrides whatever number the mapping, with its dithering, gave these
    // pixels.
    if (colour_at(image, i) == zero) indices[i] = zero_index;
  }
  image.indexed = true;
  image.pixels = std::move(indices);
  image.palette = levels;
  image.colours = static_cast<int>(palette.count);
  // Comes last because it works on the new palette and pixels. If `zero_index` is 37, entries 37
  // and 0 trade places, and pixels numbered 37 become 0 and the reverse.
  swap_colours(image, zero_index, 0);
}

}  // namespace

bool quantise(PngImage& image, bool dither, Rgb zero, std::string& error) {
  return quantise_set({&image}, dither, zero, error);
}

// The palette is made from the histogram of every image, so that it serves them all; then each
// is mapped onto it.
bool quantise_set(const std::vector<PngImage*>& images, bool dither, Rgb zero, std::string& error) {
  std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK ||
      liq_set_min_posterization(attr.get(), kDacPosterization) != LIQ_OK) {
    error = "cannot set up the quantiser";
    return false;
  }
  std::unique_ptr<liq_histogram, HistogramFree> histogram(liq_histogram_create(attr.get()));
  if (!histogram ||
      liq_histogram_add_fixed_color(histogram.get(), {zero.r, zero.g, zero.b, 255}, 0) != LIQ_OK) {
    error = "cannot set up the quantiser";
    return false;
  }
  std::vector<std::vector<uint8_t>> rgba;  // the quantiser reads them until the last is mapped
  std::vector<std::unique_ptr<liq_image, ImageFree>> inputs;
  for (const PngImage* image : images) {
    // The library keeps a pointer to these bytes. Growing the outer vector moves the inner ones
    // without moving their buffers, so earlier pointers stay valid.
    rgba.push_back(rgba_of(*image));
    inputs.emplace_back(
        liq_image_create_rgba(attr.get(), rgba.back().data(), image->width, image->height, 0));
    if (!inputs.back() ||
        liq_histogram_add_image(histogram.get(), attr.get(), inputs.back().get()) != LIQ_OK) {
      error = "cannot reduce the picture to 256 colours";
      return false;
    }
  }
  liq_result* raw = nullptr;
  if (liq_histogram_quantize(histogram.get(), attr.get(), &raw) != LIQ_OK) {
    error = "cannot reduce the picture to 256 colours";
    return false;
  }
  std::unique_ptr<liq_result, ResultFree> result(raw);
  liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);
  // Images are replaced one after another, so if mapping fails at one, those before it are already
  // indexed.
  for (size_t n = 0; n < images.size(); ++n) {
    std::vector<uint8_t> indices(rgba[n].size() / 4);
    if (liq_write_remapped_image(result.get(), inputs[n].get(), indices.data(), indices.size()) !=
        LIQ_OK) {
      error = "cannot map the picture onto its palette";
      return false;
    }
    take_palette(*images[n], std::move(indices), *liq_get_palette(result.get()), zero);
  }
  return true;
}

PngImage as_rgb(const PngImage& image) {
  PngImage rgb;
  rgb.width = image.width;
  rgb.height = image.height;
  const size_t count = static_cast<size_t>(image.width) * image.height;
  rgb.pixels.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const Rgb c = colour_at(image, i);
    rgb.pixels.insert(rgb.pixels.end(), {c.r, c.g, c.b});
  }
  return rgb;
}

ColourError colour_error(const PngImage& original, const PngImage& mapped) {
  std::array<uint8_t, 768> shown{};
  for (size_t i = 0; i < shown.size(); ++i) {
    // Dropping two bits gives the 6-bit level: 200 and 203 both become 50.
    shown[i] = platform::widen_level(static_cast<uint8_t>(mapped.palette[i] >> 2));
  }
  const size_t count = static_cast<size_t>(original.width) * original.height;
  ColourError found;
  // An empty picture returns zero errors here, before the mean would divide by zero.
  if (count == 0) return found;
  double sum = 0;
  for (size_t i = 0; i < count; ++i) {
    const Rgb c = colour_at(original, i);
    const int want[3] = {c.r, c.g, c.b};
    const double d = std::sqrt(static_cast<double>(distance(want, entry(shown, mapped.pixels[i]))));
    sum += d;
    found.worst = std::max(found.worst, d);
  }
  found.mean = sum / static_cast<double>(count);
  return found;
}

bool make_colour_zero(PngImage& image, Rgb zero) {
  for (int i = 0; i < image.colours; ++i) {
    if (entry(image.palette, i) == zero) {
      swap_colours(image, static_cast<uint8_t>(i), 0);
      return true;
    }
  }
  return false;
}

void map_onto_palette(PngImage& image, const std::array<uint8_t, 768>& palette, bool dither) {
  const size_t count = static_cast<size_t>(image.width) * image.height;
  // Ints, not bytes, because spread error can push a level below 0 or above 255 until its pixel's
  // turn comes.
  std::vector<int> levels(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const Rgb c = colour_at(image, i);
    levels[i * 3] = c.r;
    levels[i * 3 + 1] = c.g;
    levels[i * 3 + 2] = c.b;
  }
  std::unordered_map<uint32_t, uint8_t> known;  // pictures repeat their colours: look each up once
  std::vector<uint8_t> indices(count);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const size_t i = static_cast<size_t>(y) * image.width + x;
      int* want = &levels[i * 3];
      // Clamping comes before the key and the error are made: 263 becomes 255, so the byte casts
      // are exact and the excess is not passed on.
      for (int c = 0; c < 3; ++c) want[c] = std::clamp(want[c], 0, 255);
      const Rgb key{static_cast<uint8_t>(want[0]), static_cast<uint8_t>(want[1]),
                    static_cast<uint8_t>(want[2])};
      // The 0 is a placeholder, stored only if the colour is new; `second` tells that, and the
      // search then fills it in.
      const auto found = known.try_emplace(packed(key), 0);
      if (found.second) found.first->second = static_cast<uint8_t>(nearest(palette, 256, want));
      indices[i] = found.first->second;
      if (!dither) continue;
      const Rgb got = entry(palette, indices[i]);
      // With 100 wanted and 84 found, the error of 16 is shared out as 7, 3, 5 and 1.
      const int error[3] = {want[0] - got.r, want[1] - got.g, want[2] - got.b};
      spread_error(levels, image.width, image.height, x, y, error);
    }
  }
  image.indexed = true;
  image.pixels = std::move(indices);
  // Entries keep their numbers, with no swap for colour 0, so pictures mapped onto the same
  // palette agree on them.
  image.palette = palette;
  image.colours = 256;
}

}  // namespace tools
