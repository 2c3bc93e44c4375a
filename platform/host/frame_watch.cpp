// SPDX-License-Identifier: Zlib
#include "platform/host/frame_watch.h"

#include <algorithm>
#include <cstring>

#include "platform/vesa_card.h"
#include "platform/vga_dac.h"

namespace platform {

FrameWatch::Change FrameWatch::look(VesaCard& card, const VgaDac& dac) {
  Change change;
  if (card.width() != width_ || card.height() != height_) {
    take_mode(card.width(), card.height());
    change.mode = true;
  }
  change.picture = change.mode;
  if (width_ == 0) return change;  // text mode: nothing to show
  if (take_colours(dac)) change.picture = true;
  if (take_pixels(card)) change.picture = true;
  return change;
}

void FrameWatch::take_mode(int width, int height) {
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // The first look at a mode takes all of it, whatever the DAC and memory held before.
  card_version_ = ~uint64_t{0};
  dac_version_ = ~uint64_t{0};
}

bool FrameWatch::take_colours(const VgaDac& dac) {
  if (dac.version() == dac_version_) return false;
  const std::array<uint8_t, 768>& levels = dac.levels();
  for (size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] = 0xFF000000u | uint32_t{widen_level(levels[i * 3])} << layout_.red_shift |
                  uint32_t{widen_level(levels[i * 3 + 1])} << layout_.green_shift |
                  uint32_t{widen_level(levels[i * 3 + 2])} << layout_.blue_shift;
  }
  dac_version_ = dac.version();
  return true;
}

bool FrameWatch::take_pixels(VesaCard& card) {
  if (card.version() == card_version_) return take_window(card);
  card_version_ = card.version();
  const uint8_t* memory = card.memory().data();
  if (std::memcmp(pixels_.data(), memory, pixels_.size()) == 0) return false;
  std::memcpy(pixels_.data(), memory, pixels_.size());
  return true;
}

// Since the last whole look only the window can have been written, and what it holds is the
// newest of its part of memory.
bool FrameWatch::take_window(VesaCard& card) {
  const size_t base = card.window_base();
  if (base >= pixels_.size()) return false;
  const size_t length = std::min<size_t>(VesaCard::kWindowBytes, pixels_.size() - base);
  uint8_t* shown = pixels_.data() + base;
  if (std::memcmp(shown, card.window(), length) == 0) return false;
  std::memcpy(shown, card.window(), length);
  return true;
}

}  // namespace platform
