// SPDX-License-Identifier: Zlib
// The SDL2 window back end: the window, its events, pacing, screenshots. Its dealings with Xlib
// (sdl_x11.cpp) and the zone outlines (sdl_zone_outlines.cpp) have files of their own.
#include "platform/sdl_backend.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/host/messages.h"
#include "platform/host/stop_signals.h"
#include "platform/machine.h"
#include "platform/pc_keys.h"
#include "platform/png_snapshot.h"
#include "sdl_x11.h"
#include "sdl_zone_outlines.h"

namespace platform {

namespace {

// The texture's ARGB8888: alpha, red, green, blue from the top byte down.
constexpr FrameWatch::ColourLayout kArgb{16, 8, 0};

int64_t host_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Drivers that open no window anyone can see. SDL falls back to them when no display answers,
// and the program would then run unseen until killed.
bool shows_nothing(const char* driver) {
  for (const char* name : {"offscreen", "dummy", "evdev"}) {
    if (SDL_strcasecmp(driver, name) == 0) return true;
  }
  return false;
}

// libwayland looks for the compositor's socket in XDG_RUNTIME_DIR unless WAYLAND_DISPLAY is a
// path or WAYLAND_SOCKET an open socket. Without any of them there is nothing to connect to,
// and asking would only print libwayland's complaint about the missing folder.
bool wayland_reachable() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return std::getenv("XDG_RUNTIME_DIR") != nullptr || std::getenv("WAYLAND_SOCKET") != nullptr ||
         (display != nullptr && display[0] == '/');
}

// SDL's drivers, in SDL's order, less those that show nothing or cannot reach their display.
std::string drivers_that_show() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (shows_nothing(driver)) continue;
    if (SDL_strcasecmp(driver, "wayland") == 0 && !wayland_reachable()) continue;
    if (!list.empty()) list += ',';
    list += driver;
  }
  return list;
}

// The displays the environment names, as a message on why none opened tells them: the one
// tried is the first thing to check. Control characters are shown as '?'.
std::string displays_tried() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string shown = value;
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    named += (named.empty() ? "" : ", ") + std::string(variable) + "=" + shown;
  }
  return named.empty() ? "DISPLAY and WAYLAND_DISPLAY unset" : "tried " + named;
}

// Starts SDL's video on a driver that shows a window. Drivers the user named in SDL_VIDEODRIVER
// (one, or a list separated by commas) are tried as named, whatever they show.
bool start_video(std::string& error) {
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (named == nullptr || *named == '\0') {
    const std::string drivers = drivers_that_show();
    if (drivers.empty()) {
      error = "this SDL has no video driver that shows a window";
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string(SDL_GetError()) + "; " + displays_tried();
    return false;
  }
  return true;
}

uint8_t button_bit(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

// SDL's key as the host's; none for a key the host does not know.
std::optional<HostKey> host_key(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_TAB:
      return HostKey::kTab;
    case SDLK_RIGHT:
      return HostKey::kRight;
    case SDLK_DOWN:
      return HostKey::kDown;
    case SDLK_LEFT:
      return HostKey::kLeft;
    case SDLK_UP:
      return HostKey::kUp;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return HostKey::kEnter;
    case SDLK_SPACE:
      return HostKey::kSpace;
    case SDLK_ESCAPE:
      return HostKey::kEscape;
    default:
      return std::nullopt;
  }
}

// The BIOS's shift flags (Keyboard::set_shift_flags) from SDL's.
uint16_t shift_flags(SDL_Keymod mod) {
  const std::pair<int, uint16_t> flags[] = {
      {KMOD_RSHIFT, 0x0001}, {KMOD_LSHIFT, 0x0002}, {KMOD_CTRL, 0x0004},  {KMOD_ALT, 0x0008},
      {KMOD_NUM, 0x0020},    {KMOD_CAPS, 0x0040},   {KMOD_LCTRL, 0x0100}, {KMOD_LALT, 0x0200},
      {KMOD_RCTRL, 0x0400},  {KMOD_RALT, 0x0800}};
  uint16_t bios = 0;
  for (const auto& [sdl, flag] : flags) {
    if ((mod & sdl) != 0) bios = static_cast<uint16_t>(bios | flag);
  }
  return bios;
}

// The usable part of the screen the window is on (without panels); empty when SDL cannot tell.
SDL_Rect usable_screen(SDL_Window* window) {
  SDL_Rect bounds{0, 0, 0, 0};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0) return {0, 0, 0, 0};
  return bounds;
}

// The largest whole factor at which a picture of width x height fits `screen`; 0 when none.
int fitting_scale(const SDL_Rect& screen, int width, int height) {
  return std::min(screen.w / width, screen.h / height);
}

// The first PROGRAM-NNN.png not yet in `dir`; empty when all thousand are taken.
std::string free_screenshot_name(const std::string& dir, const std::string& program) {
  for (int n = 0; n < 1000; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%03d.png", n);
    std::string name = program + number;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(dir) / name, error)) return name;
  }
  return "";
}

// A machine whose kernel drives no GPU has no render node, and its OpenGL would be drawn by the
// CPU; asking for it there would only cost the start a GL context.
bool has_gpu() {
  std::error_code error;
  std::filesystem::directory_iterator entry("/dev/dri", error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (entry->path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

// OpenGL that Mesa draws on the CPU (under Xvfb, or with no driver for the GPU) scales the
// picture more slowly than the software renderer, which draws only the rows that changed.
bool drawn_by_gpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
    return false;
  }
  if (SDL_strncmp(info.name, "opengl", 6) != 0) return true;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = get_string != nullptr ? get_string(GL_RENDERER) : nullptr;
  if (name == nullptr) return false;
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (SDL_strstr(reinterpret_cast<const char*>(name), cpu) != nullptr) return false;
  }
  return true;
}

// Where a GPU draws, it scales the whole picture every frame for next to nothing; elsewhere the
// software renderer does, into a window that keeps what it drew. A render driver the user names
// in SDL_RENDER_DRIVER is SDL's to take, whichever it is.
SDL_Renderer* open_renderer(SDL_Window* window) {
  if (has_gpu()) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr && drawn_by_gpu(renderer)) return renderer;
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  }
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::open(const SdlOptions& options, SdlExits exits,
                                             std::string& error) {
  std::unique_ptr<SdlBackend> backend(new SdlBackend(options, exits));
  if (!backend->create(error)) return nullptr;
  return backend;
}

SdlBackend::SdlBackend(const SdlOptions& options, SdlExits exits)
    : PacedBackend(host_now_ns, kArgb), options_(options), exits_(exits) {}

SdlBackend::~SdlBackend() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (video_ready_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlBackend::create(std::string& error) {
  // Without a GPU the software renderer drawing straight into the window's framebuffer is the
  // cheapest way to show a 256-colour picture; left to itself SDL would put software OpenGL
  // under it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL would turn SIGTERM and SIGINT into a quit event, and the program would end as if the
  // window had been closed; the program catches them itself (catch_stop_signals).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!start_video(error)) return false;
  video_ready_ = true;
  // A fullscreen window starts as large as the screen: without a window manager to grant the
  // fullscreen request, the window would keep its first size while SDL draws for the screen's.
  SDL_Rect size{0, 0, watch_.shown_width(), watch_.shown_height()};
  if (options_.fullscreen) SDL_GetDisplayBounds(0, &size);
  const Uint32 flags = options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.w, size.h, flags);
  if (window_ != nullptr) renderer_ = open_renderer(window_);
  if (renderer_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  end_when_the_window_is_lost(window_, options_.program, exits_.lost);
  connection_ = x11_connection(window_);
  SDL_ShowCursor(SDL_DISABLE);
  fit_mode();
  redraw();
  return true;
}

// Waiting for input alone, or long (up to the program's own timeout): SDL's own wait outlasts a
// stop signal, so under X the back end waits on the server's connection itself, and a caught
// signal ends that wait (no SA_RESTART). Each wait is bounded all the same: a signal that comes
// just before it is seen within kStillWaitMs.
void SdlBackend::wait_for_input(Machine& machine, int ms) {
  if (ms != kUntilInput && ms <= kStillWaitMs) {
    handle_events(machine, ms);
    return;
  }
  const int64_t until_ns = ms == kUntilInput ? INT64_MAX : host_now_ns() + int64_t{ms} * 1'000'000;
  while (!handle_events(machine, 0) && stop_signal() == 0) {
    const int64_t left_ns = until_ns - host_now_ns();
    if (left_ns <= 0) return;
    const int step = static_cast<int>(std::min<int64_t>(kStillWaitMs, left_ns / 1'000'000 + 1));
    if (connection_ < 0) {
      if (handle_events(machine, step)) return;
      continue;
    }
    // SDL has read all the server sent (its queue came back empty): what comes next is new.
    pollfd connection{connection_, POLLIN, 0};
    poll(&connection, 1, step);
  }
}

void SdlBackend::pace(Machine& machine) {
  const int64_t ahead = pacer_.catch_up(machine);
  if (ahead > HostPacer::kMaxAheadNs) std::this_thread::sleep_for(std::chrono::nanoseconds(ahead));
}

// Only the rows that changed are converted, and where the window keeps what was drawn, only they
// are drawn again: at scale 4 and more, drawing the whole window costs many times converting it.
void SdlBackend::present(FrameWatch::Change change) {
  if (change.mode) fit_mode();
  if (!change.picture && !exposed_) return;
  const SDL_Rect rows{0, change.whole() ? 0 : change.first_row, watch_.width(),
                      change.whole() ? watch_.height() : change.end_row - change.first_row};
  if (texture_ != nullptr && rows.h > 0) upload(rows);
  if (change.whole() || exposed_ || !keeps_drawing()) {
    redraw();
  } else {
    redraw_rows(rows);
  }
}

bool SdlBackend::handle_events(Machine& machine, int wait) {
  SDL_Event event;
  if (wait > 0 ? SDL_WaitEventTimeout(&event, wait) == 0 : SDL_PollEvent(&event) == 0) {
    return false;
  }
  // What came is the machine's at the host time it came, not at the start of the wait.
  machine.advance_to(pacer_.host_ns());
  do {
    handle(machine, event);
  } while (SDL_PollEvent(&event) != 0);
  return true;
}

void SdlBackend::handle(Machine& machine, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      take(machine, HostEvent::close());
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // taken as the finger it was
      if (came_back(picture_x(event.motion.x), picture_y(event.motion.y))) break;
      take(machine, HostEvent::pointer(picture_x(event.motion.x), picture_y(event.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      take(machine, HostEvent::pointer(picture_x(event.button.x), picture_y(event.button.y)));
      const uint8_t bit = button_bit(event.button.button);
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      take(machine,
           HostEvent::buttons_held(static_cast<uint8_t>(down ? buttons_ | bit : buttons_ & ~bit)));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      take_touch(machine, event.type, event.tfinger);
      break;
    case SDL_KEYDOWN:
      machine.keyboard().set_shift_flags(shift_flags(SDL_GetModState()));
      if (event.key.keysym.sym == SDLK_F12) {
        if (event.key.repeat == 0) save_screenshot(machine);
      } else {
        take_key(machine, event.key.keysym, event.key.repeat != 0);
      }
      break;
    case SDL_KEYUP:
      machine.keyboard().set_shift_flags(shift_flags(SDL_GetModState()));
      break;
    case SDL_TEXTINPUT:
      take_text(machine, event.text.text);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        exposed_ = true;
      }
      break;
    default:
      break;
  }
}

// A finger's place comes as a fraction of the window; the renderer maps it to the picture.
void SdlBackend::take_touch(Machine& machine, uint32_t type, const SDL_TouchFingerEvent& finger) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  float logical_x = 0;
  float logical_y = 0;
  SDL_RenderWindowToLogical(renderer_, static_cast<int>(finger.x * static_cast<float>(width)),
                            static_cast<int>(finger.y * static_cast<float>(height)), &logical_x,
                            &logical_y);
  const int x = picture_x(static_cast<int>(logical_x));
  const int y = picture_y(static_cast<int>(logical_y));
  using Finger = HostEvent::Finger;
  const Finger what = type == SDL_FINGERDOWN ? Finger::kDown
                      : type == SDL_FINGERUP ? Finger::kUp
                                             : Finger::kMove;
  take(machine, HostEvent::touched(what, finger.fingerId, x, y));
}

// A key that types a character gives the program that character by the text event that follows
// (so the host's layout decides what was typed); any other key gives its own.
void SdlBackend::take_key(Machine& machine, const SDL_Keysym& keysym, bool repeat) {
  const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  const bool shortcut = ctrl || alt || (keysym.mod & KMOD_GUI) != 0;
  std::optional<uint16_t> pc = pc_key_named(SDL_GetKeyName(keysym.sym), {shift, ctrl, alt});
  if (pc && !ctrl && !alt && pc_key_typing(static_cast<char>(*pc & 0xFF)) == pc) pc.reset();
  const std::optional<HostKey> key = host_key(keysym.sym);
  if (!key && !pc) return;
  take(machine, HostEvent::pressed(
                    {key.value_or(HostKey::kOther), shift, shortcut, repeat, pc.value_or(0)}));
}

// Each character of US-ASCII, as the key that types it; others are not on the PC's keyboard.
void SdlBackend::take_text(Machine& machine, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    const std::optional<uint16_t> pc = pc_key_typing(*c);
    if (pc) take(machine, HostEvent::pressed({HostKey::kOther, false, false, false, *pc}));
  }
}

// The keys the program gets are recorded as the steps that give them again.
void SdlBackend::key_to(Machine& machine, const KeyPress& press) {
  InputSink::key_to(machine, press);
  if (recorder_) recorder_->key(machine.now_ns(), press.pc);
}

// The user's moves and clicks, and those of keys, are recorded alike.
void SdlBackend::pointer_to(Machine& machine, int x, int y) { move_pointer(machine, x, y); }

void SdlBackend::buttons_to(Machine& machine, uint8_t buttons) { set_buttons(machine, buttons); }

// The host pointer follows a key's move.
void SdlBackend::key_moved_pointer(int x, int y) { warp_host_pointer(x, y); }

void SdlBackend::close(Machine& machine) { machine.exit(exits_.closed); }

// The renderer has already mapped the event from window pixels to picture pixels; a pointer
// beyond the picture (the black border of a fullscreen window) stands at its edge.
// True for the motion of the host pointer to where a key sent it, and for those of the warps
// before it; the mouse driver has the pointer where the last key put it already. Any other
// motion is the user's, and no warp is waited for any more.
bool SdlBackend::came_back(int x, int y) {
  const auto warp = std::find(warps_.begin(), warps_.end(), std::pair{x, y});
  if (warp == warps_.end()) {
    warps_.clear();
    return false;
  }
  warps_.erase(warps_.begin(), warp + 1);
  return true;
}

int SdlBackend::picture_x(int x) const { return std::clamp(x, 0, watch_.shown_width() - 1); }
int SdlBackend::picture_y(int y) const { return std::clamp(y, 0, watch_.shown_height() - 1); }

void SdlBackend::move_pointer(Machine& machine, int x, int y) {
  const int px = picture_x(x);
  const int py = picture_y(y);
  machine.mouse().move_to(px * kUnitsPerPixel, py * kUnitsPerPixel);
  if (recorder_) recorder_->move(machine.now_ns(), px, py);
}

void SdlBackend::set_buttons(Machine& machine, uint8_t buttons) {
  if (recorder_) recorder_->buttons(machine.now_ns(), buttons_, buttons);
  buttons_ = buttons;
  machine.mouse().set_buttons(buttons_);
}

// A host pointer elsewhere on the desktop is left there: only one over the window is the menu's.
// It goes to the middle of the picture pixel, whatever the scale and the border around it.
void SdlBackend::warp_host_pointer(int x, int y) {
  if (SDL_GetMouseFocus() != window_) return;
  int window_x = 0;
  int window_y = 0;
  SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                            &window_x, &window_y);
  // A warp whose motion never comes back (the pointer left the window first) is not kept for
  // long: a few keys later it is dropped.
  constexpr size_t kPendingWarps = 16;
  if (warps_.size() == kPendingWarps) warps_.pop_front();
  warps_.emplace_back(x, y);
  SDL_WarpMouseInWindow(window_, window_x, window_y);
}

// The picture as the program drew it, without the zone outlines: what a user of the menu sees.
void SdlBackend::save_screenshot(Machine& machine) {
  const std::string name = free_screenshot_name(options_.screenshot_dir, options_.program);
  if (name.empty()) {
    tell(options_.program, "cannot save a screenshot in " + options_.screenshot_dir +
                               ": every name up to " + options_.program + "-999.png is taken");
    return;
  }
  const std::string path = (std::filesystem::path(options_.screenshot_dir) / name).string();
  const Frame frame = machine.frame();
  if (!write_png(path, frame)) {
    end_if_stopped(machine);
    tell(options_.program,
         "cannot save the screenshot " + path + ": " + why_png_not_written(frame));
    return;
  }
  tell(options_.program, "saved " + path);
  if (recorder_) recorder_->snapshot(machine.now_ns(), name);
}

void SdlBackend::outline_zones(bool on) {
  if (on != options_.show_zones) exposed_ = true;
  options_.show_zones = on;
}

void SdlBackend::zones_changed() {
  if (options_.show_zones) exposed_ = true;
}

void SdlBackend::show_label(const std::string& label) {
  const std::string title = label.empty() ? options_.title : label + " — " + options_.title;
  if (!set_x11_title(window_, title)) SDL_SetWindowTitle(window_, title.c_str());
}

// A texture per mode, not per frame: creating one costs more than drawing a whole frame.
void SdlBackend::fit_mode() {
  const int width = watch_.width();
  const int height = watch_.height();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (width > 0) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
  }
  const int shown_width = watch_.shown_width();
  const int shown_height = watch_.shown_height();
  if (options_.fullscreen) {
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    scale_ = std::max(1, std::min(output_width / shown_width, output_height / shown_height));
  } else {
    const SDL_Rect screen = usable_screen(window_);
    const int fits = fitting_scale(screen, shown_width, shown_height);
    scale_ = options_.scale > 0 ? options_.scale : std::max(1, fits);
    if (screen.w > 0 && scale_ > fits) tell_too_large(screen, shown_width, shown_height, fits);
    SDL_SetWindowSize(window_, shown_width * scale_, shown_height * scale_);
    // Grown in place the window could reach past the screen, and the pointer with it.
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  // The renderer scales by whole factors and maps pointer events back to picture pixels.
  SDL_RenderSetLogicalSize(renderer_, shown_width, shown_height);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
}

// Once a run: the scale was asked for, and a user who has a larger screen elsewhere may want it.
void SdlBackend::tell_too_large(const SDL_Rect& screen, int width, int height, int fits) {
  if (told_too_large_) return;
  told_too_large_ = true;
  char text[160];
  std::snprintf(text, sizeof text, "at scale %d the %dx%d window is larger than the %dx%d screen",
                scale_, width * scale_, height * scale_, screen.w, screen.h);
  tell(options_.program,
       std::string(text) +
           (fits >= 1 ? "; scale " + std::to_string(fits) + " fits" : "; not even scale 1 fits"));
}

void SdlBackend::upload(const SDL_Rect& rows) {
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &rows, &target, &pitch) != 0) return;
  const int width = watch_.width();
  const int height = rows.h;
  const std::array<uint32_t, 256>& colours = watch_.colours();
  const uint8_t* source = watch_.pixels().data() + static_cast<size_t>(rows.y) * width;
  for (int y = 0; y < height; ++y, source += width) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) +
                                            static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width; ++x) row[x] = colours[source[x]];
  }
  SDL_UnlockTexture(texture_);
}

// The software renderer draws straight into the window's surface, which keeps what was drawn
// from frame to frame; after an accelerated renderer's present its buffer holds nothing sure.
bool SdlBackend::keeps_drawing() const {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void SdlBackend::redraw() {
  exposed_ = false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  finish_drawing();
}

// Over what the window shows already. The outlines are drawn again whole: drawn over themselves
// they change nothing, and they cost little beside the picture.
void SdlBackend::redraw_rows(const SDL_Rect& rows) {
  SDL_RenderCopy(renderer_, texture_, &rows, &rows);
  finish_drawing();
}

void SdlBackend::finish_drawing() {
  if (options_.show_zones && texture_ != nullptr) {
    draw_zone_outlines(renderer_, zones(), watch_.width(), watch_.height());
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace platform
