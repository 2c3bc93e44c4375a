// SPDX-License-Identifier: Zlib
// Writes the sprite file of the sprites example: a ball, a diamond and a frame, 32 x 32 pixels
// each, drawn with the library's shapes on a memory screen and captured with colour 0
// transparent, their hot spots at the centre. It uses the library alone: no window, no machine
// options, only kivlib (pkg-config kivlib).
//
//   make_sprites FILE
//
// The sprites are palette entries 3 to 8; the sprites example sets the colours they are seen in.
#include <kivlib/kivlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using namespace kivlib;

constexpr int16_t kSize = 32;
constexpr int16_t kLast = kSize - 1;
constexpr uint8_t kClear = 0;  // transparent in every sprite

void DrawBall() { FillCircle(16, 16, 14, 3, 4); }

void DrawDiamond() {
  const AreaPoints corners[] = {{16, 1}, {30, 16}, {16, 30}, {1, 16}};
  AreaFill(corners, 4, 5, 6);
}

// A frame with a hole in the middle, where whatever the sprite is put on shows through.
void DrawFrame() {
  Box(2, 2, 29, 29, 7);
  Box(9, 9, 22, 22, kClear);
  Rectangle(2, 2, 29, 29, 8);
}

using Drawing = void (*)();
constexpr Drawing kDrawings[] = {DrawBall, DrawDiamond, DrawFrame};
constexpr uint16_t kSprites = sizeof kDrawings / sizeof kDrawings[0];

void Usage(std::FILE* to) {
  std::fputs(
      "usage: make_sprites FILE\n"
      "Writes a sprite file of three 32 x 32 sprites (a ball, a diamond, a frame) in palette\n"
      "entries 3 to 8, colour 0 transparent, hot spots at the centre.\n",
      to);
}

// SaveSprite ends the program with status -1 and no word when it cannot write the file; a
// folder that cannot be written is the usual reason, so it is told first.
bool FolderWritable(const char* file) {
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    Usage(stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    Usage(stderr);
    return 2;
  }
  if (!FolderWritable(argv[1])) {
    std::fprintf(stderr, "make_sprites: cannot write in the folder of %s: %s\n", argv[1],
                 std::strerror(errno));
    return 1;
  }

  // Each sprite is drawn alone on a screen of its own size, then captured whole.
  Screen canvas;
  if (NewScreen(canvas, kSize, kSize) == 0 || SetMaxSpriteBank(kSprites) == 0) {
    std::fputs("make_sprites: out of memory\n", stderr);
    return 1;
  }
  SetOut(canvas);
  for (uint16_t n = 0; n < kSprites; ++n) {
    Box(0, 0, kLast, kLast, kClear);
    kDrawings[n]();
    GetSprite(n, 0, 0, kLast, kLast, kClear);
    // The sprite's record keeps its hot spot, and the file keeps the record: the pointer holds
    // each sprite by its centre.
    SpritePtr(n)->HotX = kSize / 2;
    SpritePtr(n)->HotY = kSize / 2;
  }
  SaveSprite(argv[1], 0, static_cast<int16_t>(kSprites - 1));
  ClearScreen(canvas);
  return 0;
}
