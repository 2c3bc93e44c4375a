// SPDX-License-Identifier: Zlib
#include "sdl_zone_outlines.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// Digits 3 pixels wide and 5 high, one row a nibble (bit 2 leftmost), for the zone numbers.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
// Each digit pixel is a square of this many picture pixels, so that numbers read at scale 1.
constexpr int kDigitPixel = 2;

// The black plate of a number, at (0, 0): four digit pixels a digit, and a border of one.
SDL_Rect number_plate(const std::string& digits) {
  return {0, 0, static_cast<int>(digits.size()) * 4 * kDigitPixel + kDigitPixel, 7 * kDigitPixel};
}

void draw_number(SDL_Renderer* renderer, const std::string& digits, const SDL_Rect& plate) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderFillRect(renderer, &plate);
  SDL_SetRenderDrawColor(renderer, 255, 255, 0, 255);
  for (size_t i = 0; i < digits.size(); ++i) {
    const uint8_t* rows = kDigits[digits[i] - '0'];
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        if ((rows[row] >> (2 - col) & 1) == 0) continue;
        const SDL_Rect dot{plate.x + kDigitPixel * (1 + static_cast<int>(i) * 4 + col),
                           plate.y + kDigitPixel * (1 + row), kDigitPixel, kDigitPixel};
        SDL_RenderFillRect(renderer, &dot);
      }
    }
  }
}

}  // namespace

// In picture pixels: the renderer's logical size scales the outlines with the picture. Each
// zone gets a yellow outline on its edge pixels, a black one inside it so that it shows on
// any picture, and its number on a tab just above its top-left corner, where it covers nothing
// of the button's own label (moved onto the picture for a zone at its edge).
void draw_zone_outlines(SDL_Renderer* renderer, const std::vector<HostZone>& zones, int width,
                        int height) {
  for (const HostZone& z : zones) {
    const SDL_Rect edge{z.x, z.y, z.width, z.height};
    const SDL_Rect inner{z.x + 1, z.y + 1, z.width - 2, z.height - 2};
    SDL_SetRenderDrawColor(renderer, 255, 255, 0, 255);
    SDL_RenderDrawRect(renderer, &edge);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderDrawRect(renderer, &inner);
    const std::string digits = std::to_string(z.number);
    SDL_Rect plate = number_plate(digits);
    plate.x = std::clamp(z.x, 0, std::max(0, width - plate.w));
    plate.y = std::clamp(z.y - plate.h, 0, std::max(0, height - plate.h));
    draw_number(renderer, digits, plate);
  }
}

}  // namespace platform
