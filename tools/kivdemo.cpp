// SPDX-License-Identifier: Zlib
// kivdemo: enters the 640x480 VESA mode of a headless emulated PC, draws a palette ramp, shapes
// and an XOR overlay with the library, and writes what the display shows to a PNG file.
#include <cstdio>
#include <cstring>
#include <string>

#include "kivlib/kivlib.h"
#include "platform/machine.h"
#include "platform/png_snapshot.h"

namespace {

void usage(FILE* out) {
  std::fputs(
      "usage: kivdemo [OUT.png]\n"
      "Draws with KIVLIB on the emulated 640x480x256 VESA display and writes the picture\n"
      "(display memory through the DAC) to OUT.png (default: demo.png).\n",
      out);
}

void set_ramp_palette() {
  using namespace kivlib;
  Paleta pal;
  // Levels are 6-bit, 0 to 63. Red climbs from 0 to 31 over entries 0 to 127, then starts at 63
  // and falls to 32. Entry 128 has level 32, so it becomes red 63, green 384 >> 4 = 24, blue 31.
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<uint8_t>(i >> 2);
    pal[i] = {static_cast<uint8_t>(i < 128 ? level : 63 - (level - 32)),
              static_cast<uint8_t>((i * 3) >> 4 & 63), static_cast<uint8_t>(63 - level)};
  }
  // The ends of the ramp are overwritten before the palette is set, so colours 0 and 255 are black
  // and white for the shapes in draw.
  pal[0] = {0, 0, 0};
  pal[255] = {63, 63, 63};
  ArrayPal(pal);
}

void draw() {
  using namespace kivlib;
  // Scales rows 0 to 479 onto colours 0 to 255: row 240 gets 61200 / 479 = 127.
  for (int16_t y = 0; y < 480; ++y) HLine(0, y, 639, static_cast<uint8_t>(y * 255 / 479));
  Box(40, 40, 240, 180, 255);
  Rectangle(36, 36, 244, 184, 0);
  FillCircle(420, 140, 90, 40, 255);
  FillEllipse(320, 330, 220, 90, 200, 255);
  for (int16_t i = 0; i < 640; i += 16) Line(i, 479, 639 - i, 250, 255);
  // XOR with 0xFF turns colour number n into 255 - n, so 40 becomes 215. The mode is put back
  // afterwards so that later drawing overwrites again.
  SetWriteMode(G_XOR);
  Box(100, 260, 540, 300, 0xFF);
  SetWriteMode(G_PUT);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 ||
      (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
    usage(argc > 2 ? stderr : stdout);
    return argc > 2 ? 2 : 0;
  }
  const std::string out = argc == 2 ? argv[1] : "demo.png";
  // Here -1 means success; any other result is treated as a refusal.
  if (kivlib::InitGraphMode(kivlib::VESA640) != -1) {
    std::fputs("kivdemo: the emulated BIOS refused mode 101h\n", stderr);
    return 1;
  }
  kivlib::Screen scr;
  kivlib::NewRealVesa(scr);
  kivlib::SetOut(scr);
  set_ramp_palette();
  draw();
  const platform::Frame frame = platform::machine().frame();
  if (!platform::write_png(out, frame)) {
    std::fprintf(stderr, "kivdemo: cannot write %s: %s\n", out.c_str(),
                 platform::why_png_not_written(frame));
    return 1;
  }
  std::printf("kivdemo: wrote %s (640x480)\n", out.c_str());
  return 0;
}
