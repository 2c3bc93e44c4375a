// SPDX-License-Identifier: Zlib
// The window back end: the machine's picture in an SDL2 window, the host pointer as the mouse,
// and machine time paced to real time.
//
// Pacing: machine time still moves on by what each platform call costs. Whenever it runs more
// than HostPacer::kMaxAheadNs ahead of the host clock the back end sleeps; whenever it falls
// behind, it is moved on to the host clock. So a fade waiting on the status port takes as long as
// on the old hardware, and a slow host never makes the program's waits longer than real time.
//
// Frames: at every display frame (70 a second, machine time) the window is redrawn, but only
// when the frame watch says the picture or the DAC changed since the last one shown, and only the
// rows it says changed are converted; a new mode or palette converts all. Without a GPU the
// software renderer draws just those rows into the window, which keeps the rest, so a frame costs
// what changed at any scale; where a GPU draws (not OpenGL drawn by the CPU, as under Xvfb), the
// accelerated renderer scales the whole picture every frame. Host events are read then too.
//
// Idle: while the program polls a still mouse, the back end waits for a host event or the next
// frame instead of spinning, then moves machine time on to the host clock; once nothing is left
// to show, it waits for a host event alone (PacedBackend).
//
// Pointer: the host pointer is hidden over the window; its position in the picture's pixels,
// times kUnitsPerPixel, goes to the mouse driver, and its buttons as they are. Closing the
// window ends the program with the program's status for it (SdlExits), as the host policy
// (platform/host/host_input.h) has it by default; SIGTERM and SIGINT,
// once caught (catch_stop_signals in platform/host/stop_signals.h), end it within a frame.
//
// Keys, for people who cannot use a mouse (ZoneRoute): Tab and the arrows move the pointer from
// zone to zone, Enter and Space click, Escape clicks the zone that goes back. Each becomes a move
// and a click on the mouse driver, taken (and recorded) as the user's own; a host pointer over the
// window is moved along with it, so that it and the program's cursor stay together. The window's
// title says what the zone under the pointer is called: "LABEL — TITLE", just TITLE over none.
//
// For the people who draw the pictures: the zones the program reports can be outlined and
// numbered over the frame (drawn by the back end on the window only, never into display
// memory), F12 saves the frame as a PNG, and the user's moves and clicks can be recorded as an
// input script that the headless back end plays back to the same screens.
//
// No display: video drivers that show nothing (SDL's offscreen, dummy and evdev ones) are used
// only when the user names them in SDL_VIDEODRIVER; otherwise open() fails, and the program
// runs as on a PC without a display instead of unseen until killed.
//
// The back end itself ends the program, with the program's status for it and one line
// "PROGRAM: why" on stderr, when the connection to the X server is lost or the window is
// destroyed from outside (xdotool windowclose). A scale asked for that makes the window larger than
// the screen is kept, and told once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "platform/host/paced_backend.h"
#include "platform/script_recorder.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
union SDL_Event;
struct SDL_Keysym;
struct SDL_TouchFingerEvent;

namespace platform {

struct SdlOptions {
  // The program's name: each message the back end prints starts with "PROGRAM: ", and F12
  // saves PROGRAM-NNN.png.
  std::string program = "kivlib";
  int scale = 0;            // window pixels per picture pixel; 0: the largest that fits the screen
  bool fullscreen = false;  // at the largest scale that fits the screen, whatever `scale` says
  std::string title = "kivlib";      // the window's; over a zone, "LABEL — TITLE"
  bool show_zones = false;           // outline the zones reported with set_zones()
  std::string screenshot_dir = ".";  // where F12 saves PROGRAM-NNN.png
};

// The program's exit statuses for the ways the window ends it.
struct SdlExits {
  int closed;  // the user closed the window
  int lost;    // the display went away, or the window was destroyed from outside
};

class SdlBackend : public PacedBackend {
 public:
  // The longest single wait for a host event while nothing is left to show.
  static constexpr int kStillWaitMs = 250;

  // Opens the window; nullptr, with the reason in `error`, when there is no display.
  static std::unique_ptr<SdlBackend> open(const SdlOptions& options, SdlExits exits,
                                          std::string& error);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Whether the zones given to set_zones() are outlined (at first as SdlOptions::show_zones).
  void outline_zones(bool on) override;
  // Records the user's input from now on.
  void record_to(std::unique_ptr<ScriptRecorder> recorder) { recorder_ = std::move(recorder); }

  // Window pixels per picture pixel of the mode shown now.
  int scale() const { return scale_; }
  // The window and its renderer, for tests that read back what is shown or move the pointer.
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }

 private:
  SdlBackend(const SdlOptions& options, SdlExits exits);
  bool create(std::string& error);

  void pace(Machine& machine) override;
  void take_input(Machine& machine) override { handle_events(machine, 0); }
  void wait_for_input(Machine& machine, int ms) override;
  void present(FrameWatch::Change change) override;
  void show_label(const std::string& label) override;
  void zones_changed() override;

  // Handles the events that came, waiting up to `wait` ms (0: not at all) for the first; false
  // when none came.
  bool handle_events(Machine& machine, int wait);
  void handle(Machine& machine, const SDL_Event& event);
  void take_key(Machine& machine, const SDL_Keysym& keysym, bool repeat);
  void take_text(Machine& machine, const char* text);
  void key_to(Machine& machine, const KeyPress& press) override;
  // A finger down, moved or up (`type`): SDL's mouse events made from it are not taken.
  void take_touch(Machine& machine, uint32_t type, const SDL_TouchFingerEvent& finger);
  void pointer_to(Machine& machine, int x, int y) override;
  void buttons_to(Machine& machine, uint8_t buttons) override;
  void key_moved_pointer(int x, int y) override;
  void close(Machine& machine) override;
  int picture_x(int x) const;
  int picture_y(int y) const;
  void move_pointer(Machine& machine, int x, int y);
  void set_buttons(Machine& machine, uint8_t buttons);
  void warp_host_pointer(int x, int y);
  bool came_back(int x, int y);
  void save_screenshot(Machine& machine);

  void fit_mode();  // to the watch's mode
  void tell_too_large(const SDL_Rect& screen, int width, int height, int fits);
  void upload(const SDL_Rect& rows);  // of the texture, from the watch
  bool keeps_drawing() const;
  void redraw();
  void redraw_rows(const SDL_Rect& rows);
  void finish_drawing();  // the zone outlines, then the present

  SdlOptions options_;
  SdlExits exits_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_ready_ = false;
  int connection_ = -1;  // the X server's, to wait on for input; -1 under other drivers
  int scale_ = 1;
  bool told_too_large_ = false;

  bool exposed_ = false;  // the window lost its contents and must be drawn again
  uint8_t buttons_ = 0;
  // Where keys have sent the host pointer (picture pixels), oldest first, until its motion
  // events come back: each comes late, maybe after the next key, and must not undo it.
  std::deque<std::pair<int, int>> warps_;
  std::unique_ptr<ScriptRecorder> recorder_;
};

}  // namespace platform
