// SPDX-License-Identifier: Zlib
// The window back end's dealings with Xlib itself, where SDL leaves the program without a way.
#include "sdl_x11.h"

#include <SDL.h>
#ifdef KIVLIB_HAVE_XLIB
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "platform/host/messages.h"

namespace platform {

namespace {

#ifdef KIVLIB_HAVE_XLIB
// What Xlib's handlers below need to know: they are called with no way back to the back end.
struct XWatch {
  std::string program;
  int status = 0;  // the program's status for a lost display
  Window window = 0;
};
XWatch g_x_watch;

// Called from inside Xlib, with no way back to the program's loop: the program ends here, with
// its output flushed. With the server gone the window could not be torn down anyway: SDL would
// wait forever for the server's replies, spinning a core.
[[noreturn]] void end_with(const std::string& why) {
  tell(g_x_watch.program, why);
  std::fflush(nullptr);
  std::_Exit(g_x_watch.status);
}

// Xlib calls this when the connection to the X server breaks, and ends the program itself if
// it returns.
int display_lost(Display*) { end_with("the connection to the display was lost"); }

// Xlib's own handler prints the failed request over six lines and ends the program. The one
// refusal a user causes is a window destroyed from outside (xdotool windowclose).
int request_refused(Display* display, XErrorEvent* event) {
  if (event->error_code == BadWindow && event->resourceid == g_x_watch.window) {
    end_with("the window was closed from outside");
  }
  char text[160];
  XGetErrorText(display, event->error_code, text, sizeof text);
  end_with(std::string("the display refused a request: ") + text);
}

// What SDL knows of the window under X11; false under another video driver.
bool x11_window_info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}
#endif

}  // namespace

int x11_connection(SDL_Window* window) {
#ifdef KIVLIB_HAVE_XLIB
  SDL_SysWMinfo info;
  if (x11_window_info(window, info)) return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

void end_when_the_window_is_lost(SDL_Window* window, const std::string& program, int status) {
#ifdef KIVLIB_HAVE_XLIB
  SDL_SysWMinfo info;
  if (!x11_window_info(window, info)) return;
  g_x_watch = {program, status, info.info.x11.window};
  XSetIOErrorHandler(display_lost);
  XSetErrorHandler(request_refused);
#else
  (void)window;
  (void)program;
  (void)status;
#endif
}

bool set_x11_title(SDL_Window* window, const std::string& title) {
#ifdef KIVLIB_HAVE_XLIB
  SDL_SysWMinfo info;
  if (!x11_window_info(window, info)) return false;
  Display* display = info.info.x11.display;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const auto* text = reinterpret_cast<const unsigned char*>(title.data());
  const int length = static_cast<int>(title.size());
  for (const Atom name : {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME}) {
    XChangeProperty(display, info.info.x11.window, name, utf8, 8, PropModeReplace, text, length);
  }
  XFlush(display);
  return true;
#else
  (void)window;
  (void)title;
  return false;
#endif
}

}  // namespace platform
