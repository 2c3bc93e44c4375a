// The browser back end: the machine's picture on the page's <canvas> (Module.canvas), the
// pointer over it as the mouse, and machine time paced to real time. Built with emscripten
// and -sASYNCIFY only: every wait hands the browser its turn through emscripten_sleep.
//
// Pacing: as in the window back end, machine time moves on by what each platform call costs;
// when it runs more than HostPacer::kMaxAheadNs ahead of the page's clock the back end sleeps, and
// when it falls behind it is moved on to the clock. A program running behind still yields once a
// frame, so that the page keeps painting and taking input.
//
// Frames: at every display frame (70 a second, machine time) the canvas is drawn with
// putImageData, but only when the picture or the DAC changed since the last one drawn.
// Pointer events are taken then too.
//
// Idle: while the program polls a still mouse, the back end waits for a pointer event or the
// next frame, whichever comes first, then moves machine time on to the clock.
//
// Pointer: a canvas pixel (x, y) goes to the mouse driver as (8x, 8y), the buttons as they are
// (left, right, middle). Events queue up in the page and are handed over in order; the mouse
// driver keeps a click that the browser reports as one instant down long enough for the program
// to see it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/host_pacer.h"

namespace platform {

class WebBackend : public Backend {
 public:
  // Driver units per canvas pixel.
  static constexpr int kUnitsPerPixel = 8;

  // Listens to the pointer over Module.canvas and shows it black at 640x480.
  WebBackend();

  void tick(Machine& machine) override;
  void idle(Machine& machine) override;
  // Draws the picture now if it changed: the last one of a program that has ended.
  void flush(Machine& machine);

 private:
  void start_clock(const Machine& machine);
  void pace(Machine& machine);
  void sleep_ms(int ms);

  void take_input(Machine& machine);
  void show(Machine& machine);
  bool picture_changed(Machine& machine);
  void fit_mode(int width, int height);
  void rebuild_colours(Machine& machine);
  void draw();

  HostPacer pacer_;
  int64_t last_yield_ns_ = 0;  // page's clock, as machine time, when the page last had a turn

  int width_ = -1;  // of the picture shown: 0 in text mode, -1 before the first
  int height_ = -1;
  std::vector<uint8_t> shown_;  // the palette indices drawn
  uint64_t dac_version_ = ~uint64_t{0};
  std::array<uint32_t, 256> colours_{};  // RGBA bytes of each palette index, in memory order
  std::vector<uint32_t> rgba_;           // the canvas's pixels
};

}  // namespace platform
