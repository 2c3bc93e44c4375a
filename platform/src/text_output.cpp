// SPDX-License-Identifier: Zlib
// Text drawn by the video BIOS into display memory.
#include "platform/text_output.h"

#include "platform/vesa_card.h"
#include "text_font.h"

namespace platform {

namespace {

// Draws characters into the card's display memory, one byte a pixel, and keeps the cursors in
// step. Each public call builds a Grid from the mode the card is in, so cell sizes follow a mode
// change. Teletype and string output go through advance, which obeys control characters, wraps and
// scrolls, while write_characters draws every code as a glyph.
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kReturn = 0x0D;
constexpr int kCellWidth = 8;

// The character cells of the mode the card shows. Text mode has its 80 x 25 for the cursor, but
// nothing of it is drawn.
struct Grid {
  int columns = 80;
  int rows = 25;
  int cell_height = 8;
  const uint8_t* font = kFont8x8.data();
  bool drawn = false;

  // A width of 0 means text mode and keeps the defaults above. Otherwise only whole cells count:
  // 320 x 200 gives 40 x 25, and 800 x 600 gives 100 x 37 with 8 lines left over.
  explicit Grid(const VesaCard& card) {
    if (card.width() == 0) return;
    drawn = true;
    if (card.mode() != 0x13) {
      cell_height = 16;
      font = kFont8x16.data();
    }
    columns = card.width() / kCellWidth;
    rows = card.height() / cell_height;
  }
  bool holds(TextOutput::Cursor at) const { return at.row < rows && at.column < columns; }
};

void draw(VesaCard& card, const Grid& grid, TextOutput::Cursor at, uint8_t character,
          uint8_t colour) {
  // A cursor can be set outside the grid; without this check the address below could fall in
  // another row or past the screen.
  if (!grid.drawn || !grid.holds(at)) return;
  const uint32_t width = static_cast<uint32_t>(card.width());
  const uint8_t* glyph = grid.font + character * grid.cell_height;
  for (int y = 0; y < grid.cell_height; ++y) {
    const uint32_t line = static_cast<uint32_t>(at.row * grid.cell_height + y);
    // In mode 13h, row 2, column 3 starts at 16 * 320 + 24 = 5144.
    const uint32_t start = line * width + at.column * kCellWidth;
    for (int x = 0; x < kCellWidth; ++x) {
      const bool set = (glyph[y] & (0x80 >> x)) != 0;
      // Clear pixels are written as 0, so a character replaces what was in its cell.
      card.write_byte(start + static_cast<uint32_t>(x), set ? colour : 0);
    }
  }
}

// Everything up one row of cells, the bottom row cleared to colour 0.
void scroll_up(VesaCard& card, const Grid& grid) {
  if (!grid.drawn) return;
  const uint32_t width = static_cast<uint32_t>(card.width());
  const uint32_t shift = width * static_cast<uint32_t>(grid.cell_height);
  const uint32_t size = width * static_cast<uint32_t>(card.height());
  // Ascending order matters, since source and destination overlap: each byte is read before the
  // copy reaches it. Going through the card's accessors also picks up bytes that so far exist only
  // in its window.
  for (uint32_t at = 0; at + shift < size; ++at) card.write_byte(at, card.read_byte(at + shift));
  for (uint32_t at = size - shift; at < size; ++at) card.write_byte(at, 0);
}

// The cursor one row down, the screen scrolled when it was on the bottom row (a cursor set
// below the screen stays there).
void next_row(VesaCard& card, const Grid& grid, TextOutput::Cursor& at) {
  if (at.row + 1 < grid.rows) {
    ++at.row;
  } else if (at.row + 1 == grid.rows) {
    scroll_up(card, grid);
  }
}

void advance(VesaCard& card, const Grid& grid, TextOutput::Cursor& at, uint8_t character,
             uint8_t colour) {
  switch (character) {
    case kBell:
      return;
    case kBackspace:
      // Backspace only moves the cursor; it erases nothing and stops at the left edge.
      if (at.column > 0) --at.column;
      return;
    case kLineFeed:
      next_row(card, grid, at);
      return;
    case kReturn:
      at.column = 0;
      return;
    default:
      break;
  }
  draw(card, grid, at, character, colour);
  // The wrap comes right after the last column is drawn, so a character in the bottom right cell
  // scrolls the screen at once.
  if (at.column + 1 < grid.columns) {
    ++at.column;
    return;
  }
  at.column = 0;
  next_row(card, grid, at);
}

}  // namespace

// Works on a copy of the cursor, so the stored one stays put. A run wraps at the right edge but
// ends at the bottom of the grid without scrolling, however large the count.
void TextOutput::write_characters(VesaCard& card, uint8_t page, uint8_t character, uint8_t colour,
                                  uint16_t count) {
  const Grid grid(card);
  Cursor at = cursor(page);
  for (uint16_t k = 0; k < count && grid.holds(at); ++k) {
    draw(card, grid, at, character, colour);
    if (++at.column == grid.columns) {
      at.column = 0;
      ++at.row;
    }
  }
}

void TextOutput::teletype(VesaCard& card, uint8_t page, uint8_t character, uint8_t colour) {
  // A reference, so that advance moves the stored cursor itself; the modulo keeps any page number
  // inside the array.
  Cursor& at = cursors_[page % kPages];
  advance(card, Grid(card), at, character, colour);
}

// The length counts characters, not bytes: with attributes each takes two, and character 2 has its
// code at offset 4 and its colour at 5. Control characters use up an item as well.
void TextOutput::write_string(VesaCard& card, uint8_t page, Cursor at, const uint8_t* text,
                              uint16_t length, uint8_t colour, bool attributes, bool move_cursor) {
  const Grid grid(card);
  const int step = attributes ? 2 : 1;
  for (int k = 0; k < length; ++k) {
    const uint8_t* item = text + k * step;
    advance(card, grid, at, item[0], attributes ? item[1] : colour);
  }
  // The position after the last character is stored only on request; otherwise the page's cursor
  // stays where it was.
  if (move_cursor) set_cursor(page, at);
}

}  // namespace platform
