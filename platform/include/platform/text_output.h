// SPDX-License-Identifier: Zlib
// Text in the 256-colour graphics modes, as the video BIOS writes it (interrupt 10h 02h, 03h,
// 09h, 0Ah, 0Eh, 13h): characters drawn into display memory from the BIOS's character sets,
// 8x8 cells in mode 13h (40 x 25) and 8x16 in the VESA modes (640 x 480: 80 x 30), and a
// cursor for each of the eight display pages.
//
// As the BIOS does in these modes: the colour is the whole of BL, bit 7 included (no XOR);
// a character's cell is drawn whole, its background in colour 0; the screen scrolls up a row
// when teletype output passes the bottom row, the new row in colour 0. In text mode (mode 3,
// which this card does not show) the cursor moves and nothing is drawn.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class VesaCard;

class TextOutput {
 public:
  struct Cursor {
    uint8_t row = 0;
    uint8_t column = 0;
  };
  static constexpr int kPages = 8;

  // A mode set: every page's cursor goes home.
  void reset() { cursors_ = {}; }

  Cursor cursor(uint8_t page) const { return cursors_[page % kPages]; }
  void set_cursor(uint8_t page, Cursor at) { cursors_[page % kPages] = at; }

  // 09h/0Ah: `count` copies of `character` from page's cursor on, on to the next rows and up to
  // the end of the screen; the cursor stays.
  void write_characters(VesaCard& card, uint8_t page, uint8_t character, uint8_t colour,
                        uint16_t count);
  // 0Eh: one character at the cursor, which moves on; BEL, BS, LF and CR do what they say
  // (BEL nothing: the machine has no speaker), past the last column to the next row, past the
  // bottom row the screen scrolls.
  void teletype(VesaCard& card, uint8_t page, uint8_t character, uint8_t colour);
  // 13h: `length` characters of `text` from `at`, as teletype output; with `attributes` each
  // is followed by its colour in `text`, else all are `colour`. The cursor ends after the
  // string when `move_cursor`, else it stays where it was.
  void write_string(VesaCard& card, uint8_t page, Cursor at, const uint8_t* text, uint16_t length,
                    uint8_t colour, bool attributes, bool move_cursor);

 private:
  std::array<Cursor, kPages> cursors_{};
};

}  // namespace platform
