#include "tools/quantise.h"

#include <libimagequant.h>

#include <memory>
#include <vector>

namespace tools {

namespace {

struct AttrFree {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct ImageFree {
  void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct ResultFree {
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// Two bits dropped from each 8-bit level: the palette ends up in 6-bit DAC levels anyway.
constexpr int kDacPosterization = 2;

}  // namespace

bool quantise(PngImage& image, bool dither, std::string& error) {
  const size_t count = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = image.pixels[i * 3 + c];
    rgba[i * 4 + 3] = 255;
  }
  std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK ||
      liq_set_min_posterization(attr.get(), kDacPosterization) != LIQ_OK) {
    error = "cannot set up the quantiser";
    return false;
  }
  std::unique_ptr<liq_image, ImageFree> input(
      liq_image_create_rgba(attr.get(), rgba.data(), image.width, image.height, 0));
  liq_result* raw = nullptr;
  if (!input || liq_image_quantize(input.get(), attr.get(), &raw) != LIQ_OK) {
    error = "cannot reduce the picture to 256 colours";
    return false;
  }
  std::unique_ptr<liq_result, ResultFree> result(raw);
  liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);
  std::vector<uint8_t> indices(count);
  if (liq_write_remapped_image(result.get(), input.get(), indices.data(), indices.size()) !=
      LIQ_OK) {
    error = "cannot map the picture onto its palette";
    return false;
  }
  const liq_palette* palette = liq_get_palette(result.get());
  image.indexed = true;
  image.pixels = std::move(indices);
  image.palette = {};
  image.colours = static_cast<int>(palette->count);
  for (unsigned i = 0; i < palette->count; ++i) {
    image.palette[i * 3] = palette->entries[i].r;
    image.palette[i * 3 + 1] = palette->entries[i].g;
    image.palette[i * 3 + 2] = palette->entries[i].b;
  }
  return true;
}

}  // namespace tools
