// SPDX-License-Identifier: Zlib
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
// putImageData, but only when the frame watch says the picture or the DAC changed since the
// last one drawn.
// Pointer events are taken then too.
//
// Idle: while the program polls a still mouse, the back end waits for a pointer event or the
// next frame, whichever comes first, then moves machine time on to the clock; once nothing is
// left to draw, it waits for a pointer event alone (PacedBackend).
//
// Pointer: a canvas pixel (x, y) goes to the mouse driver as kUnitsPerPixel times (x, y), the
// buttons as they are
// (left, right, middle). Events queue up in the page and are handed over in order; the mouse
// driver keeps a click that the browser reports as one instant down long enough for the program
// to see it.
//
// Keys (ZoneRoute), taken on the canvas while it has the focus and queued in order with the
// pointer's events: Tab and the arrows move the pointer from zone to zone, Enter and Space click,
// Escape clicks the zone that goes back. Tab past the last zone and Shift+Tab before the first
// leave the canvas for the page's other controls; the arrows go round. A click focuses the canvas.
// The page is told what the zone under the pointer is called (Module.showZoneLabel, with "" over
// none), for a screen reader; Module.web.press(KEY) is a key as if pressed on the canvas.
//
// Touch: the first finger moves the pointer; lifted where it landed it clicks there. A swipe or
// a second finger clicks nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/paced_backend.h"

namespace platform {

class WebBackend : public PacedBackend {
 public:
  // Listens to the pointer over Module.canvas and shows it black at the blank screen's size.
  WebBackend();

  // Draws the picture now if it changed: the last one of a program that has ended.
  void flush(Machine& machine) { present_now(machine); }
  // The page is told the screen shown (what it is called and its text) and the menu's language.
  void show_screen(const std::string& name, const std::string& text) override;
  void set_language(const std::string& lang) override;

 private:
  void start(Machine& machine) override;
  void pace(Machine& machine) override;
  void take_input(Machine& machine) override;
  void wait_for_input(Machine& machine, int ms) override;
  void present(FrameWatch::Change change) override;
  void show_label(const std::string& label) override;
  void show_ends(ZoneEnds ends) override;
  void pointer_to(Machine& machine, int x, int y) override;
  void buttons_to(Machine& machine, uint8_t buttons) override;
  void sleep_ms(int ms);
  void draw();

  int64_t last_yield_ns_ = 0;   // page's clock, as machine time, when the page last had a turn
  std::vector<uint32_t> rgba_;  // the canvas's pixels
};

}  // namespace platform
