// True-colour pictures to 256 colours, with libimagequant.
#pragma once

#include <string>

#include "tools/png_image.h"

namespace tools {

// Turns an RGB `image` into an indexed one of at most 256 colours. Levels are chosen on the
// DAC's 6-bit steps, since the menu cannot show finer ones. `dither` spreads the error.
bool quantise(PngImage& image, bool dither, std::string& error);

}  // namespace tools
