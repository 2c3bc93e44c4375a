// SPDX-License-Identifier: Zlib
// Sprites from a sprite file, moved with the mouse over a picture that is never redrawn: before
// the sprite is drawn, the pixels it will cover are saved with GetBlock, and they are put back
// with PutBlock before it moves on. A left click leaves the sprite where it is, part of the
// picture, and takes up the next one of the file; the right button ends the program.
//
//   sprites [--sprites FILE] [machine options]      (--help lists them)
//
// make_sprites writes a sprite file for it; the palette here gives that file's entries their
// colours.
#include <kivlib/kivlib.h>
#include <platform/mouse_driver.h>
#include <platform/program.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace kivlib;

constexpr int16_t kWidth = 640;
constexpr int16_t kHeight = 480;
constexpr int16_t kTile = 32;
// The bank's slots, the most sprites a file may hold: LoadSprite ends the program on more.
constexpr uint16_t kSlots = 256;
constexpr uint16_t kLeft = 1;
constexpr uint16_t kRight = 2;

// Entries 1 and 2: the picture's two blues; 3 to 8: the sprites of make_sprites.
constexpr RGBrec kColours[] = {{0, 0, 0},   {8, 16, 40}, {12, 24, 48}, {56, 8, 8}, {24, 0, 0},
                               {60, 52, 8}, {32, 24, 0}, {16, 52, 16}, {0, 24, 0}};

void SetColours() {
  Paleta pal{};
  for (size_t k = 0; k < sizeof kColours / sizeof kColours[0]; ++k) pal[k] = kColours[k];
  ArrayPal(pal);
}

// The picture the sprites move over: a checkerboard of the two blues.
void DrawPicture() {
  for (int16_t y = 0; y < kHeight; y += kTile) {
    for (int16_t x = 0; x < kWidth; x += kTile) {
      const uint8_t colour = (x / kTile + y / kTile) % 2 == 0 ? 1 : 2;
      Box(x, y, static_cast<int16_t>(x + kTile - 1), static_cast<int16_t>(y + kTile - 1), colour);
    }
  }
}

// Why sprite `sprite` cannot follow the pointer, or null when it can: it must fit the screen,
// and so must the block that saves what it covers, and be held by a point of its own.
const char* Unusable(const Spr& sprite) {
  if (sprite.AX > kWidth || sprite.AY > kHeight) return "is larger than the screen";
  if (uint32_t{sprite.AX} * sprite.AY + sizeof(Spr) > 0xFFFF) return "is too large for a block";
  if (sprite.HotX < 0 || sprite.HotX >= sprite.AX || sprite.HotY < 0 || sprite.HotY >= sprite.AY) {
    return "has its hot spot outside it";
  }
  return nullptr;
}

// Loads the file into slots 0 on and gives how many it filled; 0, told on stderr, when the file
// cannot be used. A file that is there but is no sprite file, or is damaged, ends the program in
// LoadSprite with status -1 (255), before any slot is filled.
uint16_t LoadSprites(const std::string& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    std::fprintf(stderr, "sprites: %s: no such file (make_sprites writes one)\n", file.c_str());
    return 0;
  }
  SetMaxSpriteBank(kSlots);
  LoadSprite(file.c_str(), 0);
  uint16_t count = 0;
  for (; count < kSlots && SpritePtr(count) != nullptr; ++count) {
    if (const char* why = Unusable(*SpritePtr(count))) {
      std::fprintf(stderr, "sprites: %s: sprite %u %s\n", file.c_str(), count, why);
      return 0;
    }
  }
  return count;
}

struct Pointer {
  int16_t x = 0;  // pixels
  int16_t y = 0;
  uint16_t buttons = 0;

  bool operator==(const Pointer&) const = default;
  bool pressed(const Pointer& before, uint16_t button) const {
    return (buttons & button) && !(before.buttons & button);
  }
};

Pointer ReadPointer() {
  Pointer now;
  MouseStatus(&now.buttons, &now.x, &now.y);
  now.x = static_cast<int16_t>(now.x / platform::kUnitsPerPixel);
  now.y = static_cast<int16_t>(now.y / platform::kUnitsPerPixel);
  return now;
}

// Polls until the pointer moves or a button changes, as a DOS program waited on its driver.
Pointer NextPointer(const Pointer& last) {
  Pointer now;
  do {
    now = ReadPointer();
  } while (now == last);
  return now;
}

// The sprite that follows the pointer and what it covers.
class Carried {
 public:
  Carried() = default;
  Carried(const Carried&) = delete;
  Carried& operator=(const Carried&) = delete;
  ~Carried() { std::free(under_); }

  // Takes up sprite `slot`, a usable one; false when memory ran out. The pointer's range keeps
  // the whole sprite on the screen, so that the block under it is all display.
  bool take(uint16_t slot) {
    const Spr& sprite = *SpritePtr(slot);
    std::free(under_);
    under_ = ReserveBlock(sprite.AX, sprite.AY);
    if (under_ == nullptr) return false;
    slot_ = slot;
    const int units = platform::kUnitsPerPixel;
    LimitMouse(static_cast<int16_t>(sprite.HotX * units), static_cast<int16_t>(sprite.HotY * units),
               static_cast<int16_t>((kWidth - sprite.AX + sprite.HotX) * units),
               static_cast<int16_t>((kHeight - sprite.AY + sprite.HotY) * units));
    return true;
  }
  // Saves what the sprite will cover at the pointer, then draws it there.
  void show(const Pointer& at) {
    const Spr& sprite = *SpritePtr(slot_);
    x_ = static_cast<int16_t>(at.x - sprite.HotX);
    y_ = static_cast<int16_t>(at.y - sprite.HotY);
    GetBlock(under_, x_, y_);
    PutSprite(slot_, at.x, at.y);
  }
  // Puts back what the sprite covered.
  void hide() const { PutBlock(under_, x_, y_); }

 private:
  uint16_t slot_ = 0;
  Spr* under_ = nullptr;  // from ReserveBlock: ours to free
  int16_t x_ = 0;         // where `under_` was taken
  int16_t y_ = 0;
};

int OutOfMemory() {
  std::fputs("sprites: out of memory\n", stderr);
  return platform::kProgramFailed;
}

int MoveSprites(const platform::ProgramArguments& arguments) {
  const auto given = arguments.find("--sprites");
  const std::string file = given != arguments.end() ? given->second : "sprites.spr";
  const uint16_t count = LoadSprites(file);
  if (count == 0) return platform::kProgramUsage;
  if (InitGraphMode(VESA640) == 0) return platform::kProgramFailed;
  Screen screen;
  NewRealVesa(screen);
  SetOut(screen);
  uint16_t buttons = 0;
  InitMouse(&buttons);
  SetColours();
  DrawPicture();

  Carried carried;
  uint16_t slot = 0;
  if (!carried.take(slot)) return OutOfMemory();
  Pointer last = ReadPointer();
  carried.show(last);
  for (;;) {
    const Pointer now = NextPointer(last);
    if (now.pressed(last, kRight)) break;
    const bool drop = now.pressed(last, kLeft);
    last = now;
    if (drop) {
      // Left where it is: what it covers stays covered, and the next sprite is taken up. Its
      // pointer range may move the pointer; the buttons stay as seen.
      slot = static_cast<uint16_t>((slot + 1) % count);
      if (!carried.take(slot)) return OutOfMemory();
      const Pointer moved = ReadPointer();
      last.x = moved.x;
      last.y = moved.y;
    } else {
      carried.hide();
    }
    carried.show(last);
  }
  ClearSpriteBank();
  SetCO80();  // back to text mode, as a DOS program leaves the screen
  return platform::kProgramDone;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Program program{
      "sprites",
      "Sprites from a sprite file moved with the mouse over a saved background.\n"
      "Left click: leave the sprite there and take up the next one; right button: end.",
      {{"--sprites", "FILE", "the sprite file (default: sprites.spr; make_sprites writes one)"}},
      ""};
  return platform::run_program(argc, argv, program, MoveSprites);
}
