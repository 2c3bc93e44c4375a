// SPDX-License-Identifier: Zlib
#include "platform/host/frame_watch.h"

#include <algorithm>
#include <cstring>

#include "platform/vesa_card.h"
#include "platform/vga_dac.h"

namespace platform {

namespace {

// Compared a block at a time, as memcmp is fast; only the block that differs byte by byte.
constexpr size_t kBlock = 512;

// Where `a` and `b` of `length` bytes first differ; `length` when they do not.
size_t first_difference(const uint8_t* a, const uint8_t* b, size_t length) {
  size_t at = 0;
  while (at + kBlock <= length && std::memcmp(a + at, b + at, kBlock) == 0) at += kBlock;
  while (at < length && a[at] == b[at]) ++at;
  return at;
}

// Just past where `a` and `b` of `length` bytes last differ; 0 when they do not.
size_t end_of_difference(const uint8_t* a, const uint8_t* b, size_t length) {
  size_t end = length;
  while (end >= kBlock && std::memcmp(a + end - kBlock, b + end - kBlock, kBlock) == 0) {
    end -= kBlock;
  }
  while (end > 0 && a[end - 1] == b[end - 1]) --end;
  return end;
}

}  // namespace

FrameWatch::Change FrameWatch::look(VesaCard& card, const VgaDac& dac) {
  Change change;
  if (card.width() != width_ || card.height() != height_) {
    take_mode(card.width(), card.height());
    change.mode = true;
  }
  change.picture = change.mode;
  if (width_ == 0) return change;  // text mode: nothing to show
  change.colours = take_colours(dac);
  if (take_pixels(card, change) || change.colours) change.picture = true;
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

bool FrameWatch::take_pixels(VesaCard& card, Change& change) {
  if (card.version() == card_version_) return take_window(card, change);
  card_version_ = card.version();
  return take_span(0, card.memory().data(), pixels_.size(), change);
}

// Since the last whole look only the window can have been written, and what it holds is the
// newest of its part of memory.
bool FrameWatch::take_window(VesaCard& card, Change& change) {
  const size_t base = card.window_base();
  if (base >= pixels_.size()) return false;
  const size_t length = std::min<size_t>(VesaCard::kWindowBytes, pixels_.size() - base);
  return take_span(base, card.window(), length, change);
}

// Takes what differs in `length` bytes of the picture at `offset` from `source`, and the rows
// it lies on; false when nothing differs.
bool FrameWatch::take_span(size_t offset, const uint8_t* source, size_t length, Change& change) {
  uint8_t* shown = pixels_.data() + offset;
  const size_t first = first_difference(shown, source, length);
  if (first == length) return false;
  const size_t end = first + end_of_difference(shown + first, source + first, length - first);
  std::memcpy(shown + first, source + first, end - first);
  const auto width = static_cast<size_t>(width_);
  change.first_row = static_cast<int>((offset + first) / width);
  change.end_row = static_cast<int>((offset + end - 1) / width + 1);
  return true;
}

}  // namespace platform
