// SPDX-License-Identifier: Zlib
// The zones outlined and numbered over the window's picture, for the people who draw the
// pictures: drawn by the renderer on the window only, never into display memory.
#pragma once

#include <vector>

#include "platform/host/zone_route.h"

struct SDL_Renderer;

namespace platform {

// Over a picture of width x height, in picture pixels (the renderer's logical size).
void draw_zone_outlines(SDL_Renderer* renderer, const std::vector<HostZone>& zones, int width,
                        int height);

}  // namespace platform
