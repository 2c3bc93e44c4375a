// SPDX-License-Identifier: Zlib
// What a back end that shows the machine as it runs presents: the picture of the mode shown, as
// palette indices, and the DAC as a table of 32-bit colours, with what changed since the last
// look.
//
// Display memory changes in two ways: through the video BIOS (a mode set, the window moved),
// which the card counts in its version, and through the window, which the program writes
// directly. So a look compares the whole picture only when the card's version moved, and
// otherwise just the part of it under the window; the colours are rebuilt only when the DAC's
// version moved. A look also tells which rows changed, so that a back end converts and draws
// only those, unless the mode or the colours changed and every pixel may look different.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class VesaCard;
class VgaDac;

class FrameWatch {
 public:
  // What is shown before a graphics mode is set, and in text mode: black at this size.
  static constexpr int kBlankWidth = 640;
  static constexpr int kBlankHeight = 480;

  // Where the 8-bit red, green and blue go in a colour of the table; the top byte is FFh.
  struct ColourLayout {
    int red_shift;
    int green_shift;
    int blue_shift;
  };

  struct Change {
    bool mode = false;     // a new size: the first look, a mode set that changed the size
    bool picture = false;  // pixels or colours (or the mode) changed
    bool colours = false;  // the DAC changed
    // The rows whose pixels changed: [first_row, end_row), empty when none did.
    int first_row = 0;
    int end_row = 0;

    // Every pixel may show another colour than before.
    bool whole() const { return mode || colours; }
  };

  explicit FrameWatch(ColourLayout layout) : layout_(layout) {}

  // Compares the machine's picture with the one of the last look and takes it.
  Change look(VesaCard& card, const VgaDac& dac);

  // Of the mode taken: 0 in text mode, and before the first graphics mode.
  int width() const { return width_; }
  int height() const { return height_; }
  // The size shown: the mode's, or the blank screen's in text mode.
  int shown_width() const { return width_ > 0 ? width_ : kBlankWidth; }
  int shown_height() const { return height_ > 0 ? height_ : kBlankHeight; }
  // width() x height() palette indices, row by row.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // The colour of each palette index, in the layout asked for.
  const std::array<uint32_t, 256>& colours() const { return colours_; }

 private:
  void take_mode(int width, int height);
  bool take_colours(const VgaDac& dac);
  bool take_pixels(VesaCard& card, Change& change);
  bool take_window(VesaCard& card, Change& change);
  bool take_span(std::size_t offset, const uint8_t* source, std::size_t length, Change& change);

  ColourLayout layout_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t card_version_ = ~uint64_t{0};
  uint64_t dac_version_ = ~uint64_t{0};
  std::array<uint32_t, 256> colours_{};
};

}  // namespace platform
