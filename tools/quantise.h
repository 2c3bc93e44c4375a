// SPDX-License-Identifier: Zlib
// Colour numbers for pictures: true colour reduced to 256 colours with libimagequant, pictures
// mapped onto a palette they must share, and the choice of colour 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/png_image.h"

namespace tools {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The colour of pixel `i` (row by row) of an RGB or indexed image.
Rgb colour_at(const PngImage& image, size_t i);

// The colour that most of the pixels `at` have (every pixel when `at` is empty); of colours as
// frequent, the lowest as a 0xRRGGBB number.
Rgb most_frequent(const PngImage& image, const std::vector<size_t>& at);

// Turns an RGB `image` into an indexed one of at most 256 colours, with `zero` as colour 0:
// kept in the palette and taken by every pixel of exactly that colour. Levels are chosen on the
// DAC's 6-bit steps, since the menu cannot show finer ones. `dither` spreads the error.
bool quantise(PngImage& image, bool dither, Rgb zero, std::string& error);
// The same for a set of RGB images, which end up sharing one palette made for all of them.
bool quantise_set(const std::vector<PngImage*>& images, bool dither, Rgb zero, std::string& error);

// The RGB image of the colours of `image` (RGB or indexed).
PngImage as_rgb(const PngImage& image);

// How far a picture's colours are from those it was made from: the distance of each pixel's
// colour in 8-bit levels of red, green and blue (0 to 441).
struct ColourError {
  double mean = 0;
  double worst = 0;
};
// `mapped`, an indexed image, as the menu shows it (its palette cut to the DAC's 6-bit levels
// and widened back, as the window does) against `original`, pixel by pixel.
ColourError colour_error(const PngImage& original, const PngImage& mapped);
// A mean error above this is far: reducing to 256 colours stays below it even for a picture
// that fills the whole cube of colours (about 19; flat painted areas about 2), while a picture
// mapped onto a palette that lacks its colours, a green turned grey, lies far above (about 75).
inline constexpr double kFarMeanError = 24.0;

// Gives the first palette entry of colour `zero` the number 0 and the old colour 0 its number,
// the pixels following; false when an indexed `image` has no entry of that colour.
bool make_colour_zero(PngImage& image, Rgb zero);

// Maps `image` (RGB or indexed) onto `palette`, 256 entries of 8-bit levels: each pixel takes the
// nearest colour, the lowest number of those as near. `dither` spreads the error to the pixels
// right and below (Floyd-Steinberg).
void map_onto_palette(PngImage& image, const std::array<uint8_t, 768>& palette, bool dither);

}  // namespace tools
