// SPDX-License-Identifier: Zlib
// A colouring book: a drawing in outlines, partly filled as it is drawn (the roof and the star
// with AreaFill, the sun with Paint), the rest left for the user. A left click fills the area
// under the pointer with Paint, in the next of five colours each time; the right button ends
// the program. The pointer is a cross drawn in XOR: drawn again, it is gone, with nothing kept
// of what it covered.
//
//   colouring [machine options]      (--help lists them)
#include <kivlib/kivlib.h>
#include <platform/mouse_driver.h>
#include <platform/program.h>

#include <cstdint>

namespace {

using namespace kivlib;

constexpr uint8_t kPaper = 0;
constexpr uint8_t kInk = 1;
constexpr uint8_t kRoof = 2;
constexpr uint8_t kSun = 3;
constexpr uint8_t kStar = 4;
constexpr uint8_t kFirstCrayon = 5;
constexpr uint8_t kCrayons = 5;
constexpr uint8_t kCross = 0xFF;  // XORed in: entry c under the cross shows entry 255 - c
constexpr uint16_t kRight = 2;

// Paper, ink, the three colours of the drawing and the five crayons.
constexpr RGBrec kColours[] = {{60, 60, 52}, {0, 0, 0},   {48, 8, 8},   {63, 56, 0},  {8, 24, 56},
                               {8, 44, 8},   {63, 32, 0}, {40, 16, 48}, {24, 48, 63}, {32, 20, 8}};
constexpr uint8_t kUsed = sizeof kColours / sizeof kColours[0];

// Each colour, and at 255 - its entry its inverse, which is what the cross shows over it.
void SetColours() {
  Paleta pal{};
  for (uint8_t c = 0; c < kUsed; ++c) {
    const RGBrec colour = kColours[c];
    pal[c] = colour;
    pal[kCross - c] = {static_cast<uint8_t>(63 - colour.red),
                       static_cast<uint8_t>(63 - colour.green),
                       static_cast<uint8_t>(63 - colour.blue)};
  }
  ArrayPal(pal);
}

void DrawHouse() {
  Rectangle(80, 240, 300, 420, kInk);   // the walls
  Rectangle(170, 330, 210, 420, kInk);  // the door
  Rectangle(230, 280, 270, 320, kInk);  // a window
  const AreaPoints roof[] = {{70, 240}, {190, 130}, {310, 240}};
  AreaFill(roof, 3, kRoof, kInk);
}

void DrawStar() {
  const AreaPoints star[] = {{480, 240}, {501, 301}, {566, 302}, {514, 341}, {533, 403},
                             {480, 366}, {427, 403}, {446, 341}, {394, 302}, {459, 301}};
  AreaFill(star, 10, kStar, kInk);
}

void DrawSun() {
  Circle(520, 100, 50, kInk);
  Paint(520, 100, kSun);
}

void DrawPage() {
  Box(0, 0, 639, 479, kPaper);
  Line(0, 420, 639, 420, kInk);  // the ground: the page is two areas to fill, sky and earth
  DrawHouse();
  DrawStar();
  DrawSun();
}

// Four arms around (x, y), the point itself left as it is, so that it shows what a click fills.
void ToggleCross(int16_t x, int16_t y) {
  SetWriteMode(G_XOR);
  Line(static_cast<int16_t>(x - 6), y, static_cast<int16_t>(x - 2), y, kCross);
  Line(static_cast<int16_t>(x + 2), y, static_cast<int16_t>(x + 6), y, kCross);
  Line(x, static_cast<int16_t>(y - 6), x, static_cast<int16_t>(y - 2), kCross);
  Line(x, static_cast<int16_t>(y + 2), x, static_cast<int16_t>(y + 6), kCross);
  SetWriteMode(G_PUT);
}

struct Mouse {
  uint16_t buttons = 0;
  int16_t x = 0;  // driver units
  int16_t y = 0;

  bool operator==(const Mouse&) const = default;
  int16_t column() const { return static_cast<int16_t>(x / platform::kUnitsPerPixel); }
  int16_t row() const { return static_cast<int16_t>(y / platform::kUnitsPerPixel); }
};

Mouse ReadMouse() {
  Mouse now;
  MouseStatus(&now.buttons, &now.x, &now.y);
  return now;
}

// Whether the left button was pressed since the driver was last asked, and where: the place of
// the last press, which the driver keeps, not where the pointer has gone since.
bool TakeClick(int16_t& column, int16_t& row) {
  uint16_t state = 0;
  uint16_t presses = 0;
  int16_t x = 0;
  int16_t y = 0;
  ButtonStatus(5, 0, &state, &presses, &x, &y);  // 05h: presses of the left button
  column = static_cast<int16_t>(x / platform::kUnitsPerPixel);
  row = static_cast<int16_t>(y / platform::kUnitsPerPixel);
  return presses > 0;
}

int ColourIn(const platform::ProgramArguments&) {
  if (InitGraphMode(VESA640) == 0) return platform::kProgramFailed;
  Screen screen;
  NewRealVesa(screen);
  SetOut(screen);
  uint16_t buttons = 0;
  InitMouse(&buttons);
  const int units = platform::kUnitsPerPixel;
  LimitMouse(0, 0, static_cast<int16_t>(639 * units), static_cast<int16_t>(479 * units));
  SetColours();
  DrawPage();

  uint8_t crayon = 0;
  Mouse last = ReadMouse();
  ToggleCross(last.column(), last.row());
  for (;;) {
    // Waiting on the driver as a DOS program did: the machine rests while nothing changes.
    Mouse now;
    do {
      now = ReadMouse();
    } while (now == last);
    if ((now.buttons & kRight) && !(last.buttons & kRight)) break;
    ToggleCross(last.column(), last.row());  // off, so that Paint sees only the page
    int16_t column = 0;
    int16_t row = 0;
    if (TakeClick(column, row)) {
      Paint(column, row, static_cast<uint8_t>(kFirstCrayon + crayon));
      crayon = static_cast<uint8_t>((crayon + 1) % kCrayons);
    }
    ToggleCross(now.column(), now.row());
    last = now;
  }
  SetCO80();  // back to text mode, as a DOS program leaves the screen
  return platform::kProgramDone;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Program program{
      "colouring",
      "A colouring book: a left click fills the area under the pointer with Paint, in the\n"
      "next of five colours; right button: end.",
      {},
      ""};
  return platform::run_program(argc, argv, program, ColourIn);
}
