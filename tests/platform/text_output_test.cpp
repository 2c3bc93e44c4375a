// SPDX-License-Identifier: Zlib
// Text in the graphics modes through interrupt 10h: the glyphs drawn, the cursor, wrapping and
// scrolling, the colour in BL, and the same steps as the DOSBox probe in
// tests/fixtures/bios/text_probe.asm, compared with what DOSBox drew and answered.
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/interrupts.h"
#include "support/machine_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kWidth13 = 320;

Bytes read_fixture(const char* name) {
  const std::string path = std::string(KIVLIB_SOURCE_DIR "/tests/fixtures/bios/") + name;
  std::ifstream file(path, std::ios::binary);
  Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(bytes.empty()) << "reading " << path;
  return bytes;
}

void set_cursor(uint8_t row, uint8_t column, uint8_t page = 0) {
  kivtest::interrupt(0x10, 0x0200, uint16_t{page} << 8, 0, uint16_t(row << 8 | column));
}

// Row (DH) and column (DL) of page's cursor.
uint16_t cursor(uint8_t page = 0) {
  return kivtest::interrupt(0x10, 0x0300, uint16_t{page} << 8).x.dx;
}

void put(uint8_t function, char character, uint8_t colour, uint16_t count = 1) {
  kivtest::interrupt(0x10, uint16_t(function << 8 | uint8_t(character)), colour, count);
}

void tty(char character, uint8_t colour) { put(0x0E, character, colour); }

void tty(const char* text, uint8_t colour) {
  for (const char* c = text; *c != '\0'; ++c) tty(*c, colour);
}

void write_string(uint8_t mode, uint8_t row, uint8_t column, uint8_t colour, const char* text,
                  uint16_t length) {
  kivtest::interrupt(0x10, 0x1300 | mode, colour, length, uint16_t(row << 8 | column),
                     const_cast<char*>(text));
}

class TextOutputTest : public kivtest::MachineTest {
 protected:
  void mode13() { kivtest::interrupt(0x10, 0x0013); }
  // The 8x8 cell at `row`, `column` of mode 13h, one byte a pixel, as the program drew it.
  Bytes cell13(int row, int column) {
    Bytes pixels;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x)
        pixels.push_back(vram(uint32_t((row * 8 + y) * kWidth13 + column * 8 + x)));
    }
    return pixels;
  }
  Bytes screen13() {
    const std::vector<uint8_t>& memory = m->card().memory();
    return {memory.begin(), memory.begin() + 64000};
  }
};

// The cell's pixels as rows of bits, bit 7 the leftmost: a pixel counts when it is `colour`.
std::vector<uint8_t> bits(const Bytes& pixels, int width, uint8_t colour) {
  std::vector<uint8_t> rows(pixels.size() / width, 0);
  for (size_t k = 0; k < pixels.size(); ++k) {
    if (pixels[k] == colour) rows[k / width] |= uint8_t(0x80 >> (k % width));
  }
  return rows;
}

TEST_F(TextOutputTest, WriteCharacterDrawsTheGlyphOfACapitalAInMode13h) {
  mode13();
  set_cursor(2, 3);
  put(0x09, 'A', 0x2C);
  EXPECT_EQ(bits(cell13(2, 3), 8, 0x2C),
            (std::vector<uint8_t>{0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}));
  EXPECT_EQ(bits(cell13(2, 3), 8, 0x00),
            (std::vector<uint8_t>{0xC7, 0x93, 0x39, 0x01, 0x39, 0x39, 0x39, 0xFF}));
  EXPECT_EQ(cursor(), 0x0203) << "09h leaves the cursor";
}

// The character sets are in the PC's order: box drawing, blocks and the pictures of 01h-1Fh
// where code page 437 has them, in both sizes.
TEST_F(TextOutputTest, CharactersAreInCodePage437Order) {
  struct Case {
    uint8_t character;
    uint8_t row_of_8, of_16;        // a row of the 8x8 and the 8x16 cell
    uint8_t bits_of_8, bits_of_16;  // what that row must show
  };
  const Case cases[] = {
      {0xC4, 4, 7, 0xFF, 0xFF},   // a horizontal line through the middle
      {0xB3, 0, 0, 0x18, 0x18},   // a vertical one, top to bottom
      {0xDB, 7, 15, 0xFF, 0xFF},  // the full block
      {0x20, 3, 7, 0x00, 0x00},   // space
  };
  for (const Case& c : cases) {
    mode13();
    set_cursor(0, 0);
    put(0x09, static_cast<char>(c.character), 0x0F);
    EXPECT_EQ(bits(cell13(0, 0), 8, 0x0F)[c.row_of_8], c.bits_of_8) << int{c.character};
    ASSERT_EQ(kivtest::interrupt(0x10, 0x4F02, 0x0101).x.ax, 0x004F);
    set_cursor(0, 0);
    put(0x09, static_cast<char>(c.character), 0x0F);
    Bytes row;
    for (int x = 0; x < 8; ++x) row.push_back(vram(uint32_t(c.of_16 * 640 + x)));
    EXPECT_EQ(bits(row, 8, 0x0F)[0], c.bits_of_16) << int{c.character};
  }
  mode13();
  put(0x09, '\x01', 0x0F);  // the smiling face has a mouth
  EXPECT_NE(bits(cell13(0, 0), 8, 0x0F)[4], 0);
}

// In a VESA mode the cells are 8x16: row 4 of 640x480 spans lines 64-79, and row 6 (lines
// 96-111) crosses the first 64 KiB, where the window ends.
TEST_F(TextOutputTest, VesaModesDrawEightBySixteenCellsAcrossTheWindowsEnd) {
  ASSERT_EQ(kivtest::interrupt(0x10, 0x4F02, 0x0101).x.ax, 0x004F);
  for (uint8_t row : {4, 6}) {
    set_cursor(row, 79);
    put(0x09, 'A', 0x0F);
    Bytes pixels;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) pixels.push_back(vram(uint32_t((row * 16 + y) * 640 + 632 + x)));
    }
    EXPECT_EQ(bits(pixels, 8, 0x0F),
              (std::vector<uint8_t>{0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6,
                                    0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}))
        << "row " << int{row};
  }
  EXPECT_EQ(m->card().window_position(), 0) << "the program's window stays where it was";
}

// What the program wrote through its window stays, and the BIOS's text beside it shows in the
// window where the window covers it.
TEST_F(TextOutputTest, TextGoesThroughTheProgramsWindow) {
  ASSERT_EQ(kivtest::interrupt(0x10, 0x4F02, 0x0101).x.ax, 0x004F);
  ASSERT_EQ(kivtest::interrupt(0x10, 0x4F05, 0x0000, 0, 1).x.ax, 0x004F);  // bytes 64K-128K
  platform::display_window()[0] = 0x33;
  set_cursor(0, 0);
  put(0x09, 'A', 0x0F);  // in bank 0, behind the window
  set_cursor(29, 0);     // line 464 = 296,960: in bank 4
  put(0x09, 'A', 0x0E);
  set_cursor(7, 0);  // lines 112-127: in bank 1, in the window
  put(0x09, 'A', 0x0D);
  EXPECT_EQ(platform::display_window()[(112 + 2) * 640 + 3 - 65536], 0x0D);
  EXPECT_EQ(vram(65536), 0x33);
  EXPECT_EQ(vram(2 * 640 + 3), 0x0F);
  EXPECT_EQ(vram((464 + 2) * 640 + 3), 0x0E);
  EXPECT_EQ(m->card().window_position(), 1);
}

TEST_F(TextOutputTest, ColourIsTheWholeOfBlAndDrawsOverWhatWasThere) {
  struct Case {
    uint8_t first, second;
  };
  const Case cases[] = {{0x0F, 0x8C}, {0x8C, 0x0F}, {0xFF, 0x80}, {0x01, 0x7F}};
  for (uint8_t function : {0x09, 0x0A, 0x0E}) {
    for (const Case& c : cases) {
      mode13();
      put(0x09, 'A', c.first);
      set_cursor(0, 0);
      put(function, 'A', c.second);
      const Bytes pixels = cell13(0, 0);
      EXPECT_EQ(std::set<uint8_t>(pixels.begin(), pixels.end()),
                (std::set<uint8_t>{0x00, c.second}))
          << "function " << int{function} << ", " << int{c.first} << " then " << int{c.second};
    }
  }
}

TEST_F(TextOutputTest, TeletypeWrapsAtTheRowsEndAndScrollsAtTheBottom) {
  mode13();
  set_cursor(24, 38);
  tty("AB", 0x0F);
  EXPECT_EQ(cursor(), 0x1800) << "wrapped onto the bottom row's start: the screen scrolled";
  EXPECT_EQ(bits(cell13(23, 39), 8, 0x0F)[0], 0xFC) << "B moved up a row";
  EXPECT_EQ(cell13(24, 39), Bytes(64, 0)) << "the new row is colour 0";
  tty("\n", 0x0F);
  EXPECT_EQ(bits(cell13(22, 38), 8, 0x0F)[0], 0x38) << "A up two rows";

  ASSERT_EQ(kivtest::interrupt(0x10, 0x4F02, 0x0101).x.ax, 0x004F);
  set_cursor(29, 79);
  tty('A', 0x0F);
  EXPECT_EQ(cursor(), 0x1D00) << "640x480 has 80 x 30 cells";
  EXPECT_EQ(vram((28 * 16 + 3) * 640 + 632 + 3), 0x0F) << "A moved up a row of 16 lines";
}

TEST_F(TextOutputTest, TeletypeControls) {
  struct Case {
    const char* text;
    uint16_t cursor;  // DH row, DL column, from (5, 3)
    bool drawn;       // whether cell (5, 3) shows something
  };
  const Case cases[] = {
      {"\r", 0x0500, false}, {"\n", 0x0603, false},         {"\b", 0x0502, false},
      {"\a", 0x0503, false}, {"x\b\b\b\b\b", 0x0500, true},  // backspace stops at the row's start,
                                                             // erasing nothing
  };
  for (const Case& c : cases) {
    mode13();
    set_cursor(5, 3);
    tty(c.text, 0x0F);
    EXPECT_EQ(cursor(), c.cursor) << "after \"" << c.text << "\"";
    EXPECT_EQ(cell13(5, 3) != Bytes(64, 0), c.drawn) << "after \"" << c.text << "\"";
  }
}

TEST_F(TextOutputTest, CursorsByPageAndHomeAfterAModeSet) {
  mode13();
  set_cursor(20, 5, 1);
  set_cursor(3, 7, 0);
  EXPECT_EQ(cursor(1), 0x1405);
  EXPECT_EQ(cursor(0), 0x0307);
  mode13();
  EXPECT_EQ(cursor(0), 0x0000);
  EXPECT_EQ(cursor(1), 0x0000);
}

TEST_F(TextOutputTest, TextModeMovesTheCursorAndDrawsNothing) {
  kivtest::interrupt(0x10, 0x0003);
  set_cursor(1, 78);
  tty("ab", 0x0F);
  EXPECT_EQ(cursor(), 0x0200);
  const std::vector<uint8_t>& memory = m->card().memory();
  EXPECT_EQ(std::count(memory.begin(), memory.end(), 0), static_cast<long>(memory.size()));
}

TEST_F(TextOutputTest, StringWithNoBufferAndFontInformationAnswerNothing) {
  mode13();
  const platform::REGS none = kivtest::interrupt(0x10, 0x1301, 0x000F, 3, 0x0102);
  EXPECT_EQ(cursor(), 0x0000);
  EXPECT_EQ(screen13(), Bytes(64000, 0));
  EXPECT_EQ(none.x.ax, 0x1301);
  const platform::REGS font = kivtest::interrupt(0x10, 0x1130, 0x0300, 0x1234, 0x5678);
  EXPECT_EQ(font.x.ax, 0x1130);
  EXPECT_EQ(font.x.bx, 0x0300);
  EXPECT_EQ(font.x.cx, 0x1234);
  EXPECT_EQ(font.x.dx, 0x5678);
}

// The probe's steps, in order; `log` takes the cursor where the probe read it.
class Probe : public TextOutputTest {
 protected:
  void log() {
    const uint16_t dx = cursor();
    cursors.push_back(uint8_t(dx & 0xFF));
    cursors.push_back(uint8_t(dx >> 8));
  }
  void fill(uint32_t from, uint32_t to, int columns) {
    for (uint32_t line = from; line < to; ++line) {
      std::memset(platform::display_window() + line * kWidth13, 5, size_t(columns));
    }
  }
  void run_to_first_dump() {
    mode13();
    set_cursor(0, 0), put(0x09, 'A', 0x0F), log();
    set_cursor(0, 2), put(0x09, 'A', 0x0F), put(0x09, 'A', 0x8C), log();
    set_cursor(0, 4), put(0x0A, 'B', 0x0C, 3), log();
    fill(8, 16, 32);
    set_cursor(1, 0), put(0x09, 'C', 0x0E, 2);
    set_cursor(1, 2), tty('D', 0x0B), log();
    set_cursor(2, 0), tty("Hi\r\n", 0x0D), log();
    tty("x\b", 0x0D), log();
    tty('\b', 0x0D), log();
    tty('\a', 0x0D), log();
    set_cursor(4, 38), tty("WXY", 0x09), log();
    set_cursor(6, 0), tty('A', 0x0F), set_cursor(6, 0), tty('A', 0x8A), log();
    write_string(0, 7, 0, 0x0A, "Str", 3), log();
    write_string(1, 8, 0, 0x0A, "Str", 3), log();
    write_string(2, 9, 0, 0x0A, "S\x0CT\x0E", 2), log();
    write_string(3, 10, 0, 0x0A, "S\x0CT\x0E", 2), log();
    write_string(1, 11, 0, 0x0A, "a\r\nb", 4), log();
    set_cursor(13, 0), put(0x09, 'R', 0x06, 45), log();
    set_cursor(20, 5, 1);
    const uint16_t page1 = cursor(1);
    cursors.push_back(uint8_t(page1 & 0xFF));
    cursors.push_back(uint8_t(page1 >> 8));
    log();
  }
  void run_to_second_dump() {
    fill(192, 200, kWidth13);
    set_cursor(24, 0), tty('Z', 0x0F);
    set_cursor(24, 39), tty('Q', 0x0F), log();
    tty("K\n", 0x0F), log();
  }

  Bytes cursors;
};

using Cells = std::vector<std::set<uint8_t>>;  // 40 x 25, row by row

// The colours in each cell of a mode 13h screen: the glyphs differ from DOSBox's, which cells
// are drawn and in which colours must not.
Cells cell_colours(const Bytes& screen) {
  Cells cells(40 * 25);
  for (size_t k = 0; k < 64000; ++k) {
    cells[(k / kWidth13 / 8) * 40 + (k % kWidth13) / 8].insert(screen[k]);
  }
  return cells;
}

// The same from a list that text_cells.py wrote from a DOSBox screen: each cell it lists with
// its colours, every other one colour 0 alone.
Cells listed_cells(const char* name) {
  const Bytes text = read_fixture(name);
  std::istringstream lines(std::string(text.begin(), text.end()));
  Cells cells(40 * 25, std::set<uint8_t>{0});
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    unsigned row = 0, column = 0, colour = 0;
    fields >> std::hex >> row >> column;
    EXPECT_TRUE(fields && row < 25 && column < 40) << name << ": " << line;
    if (!fields || row >= 25 || column >= 40) continue;
    std::set<uint8_t>& cell = cells[row * 40 + column];
    cell.clear();
    while (fields >> colour) cell.insert(static_cast<uint8_t>(colour));
  }
  return cells;
}

void expect_same_cells(const Bytes& ours, const char* dosbox) {
  const Cells expected = listed_cells(dosbox);
  const Cells got = cell_colours(ours);
  for (size_t c = 0; c < expected.size(); ++c) {
    EXPECT_EQ(got[c], expected[c]) << dosbox << ": row " << c / 40 << ", column " << c % 40;
  }
}

// The cursor read's CX and DX, the first two words DOSBox answered to text_query.asm.
TEST_F(TextOutputTest, CursorReadGivesTheShapeDosBoxGives) {
  const Bytes answers = read_fixture("text_query.bin");
  ASSERT_GE(answers.size(), 4u);
  mode13();
  const platform::REGS read = kivtest::interrupt(0x10, 0x0300);
  EXPECT_EQ(read.x.cx, answers[0] | answers[1] << 8);
  EXPECT_EQ(read.x.dx, answers[2] | answers[3] << 8);
}

TEST_F(Probe, DrawsAndMovesTheCursorAsDosBoxDoes) {
  run_to_first_dump();
  expect_same_cells(screen13(), "text_screen1.txt");
  run_to_second_dump();
  expect_same_cells(screen13(), "text_screen2.txt");
  EXPECT_EQ(cursors, read_fixture("text_cursor.bin"));
}

}  // namespace
