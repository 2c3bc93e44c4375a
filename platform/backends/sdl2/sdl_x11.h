// SPDX-License-Identifier: Zlib
// What the window back end does with the X server behind SDL's back. Under another video driver,
// or in a build without Xlib, each does nothing.
#pragma once

#include <string>

struct SDL_Window;

namespace platform {

// The connection to the X server that shows `window`, to wait on; -1 under other drivers.
int x11_connection(SDL_Window* window);

// Ends the program at once, with `status` and one line "PROGRAM: why" on stderr, if the display
// goes away or the window is destroyed under it. Xlib would otherwise end the program itself,
// or SDL wait forever on the dead connection.
void end_when_the_window_is_lost(SDL_Window* window, const std::string& program, int status);

// SDL passes a title through Xlib's conversion to the program's locale, and in the C locale the
// program runs in that fails for any letter beyond ASCII: _NET_WM_NAME, the title that window
// managers and screen readers show, would stay as it was, and WM_NAME would read as Latin-1.
// SDL also keeps what the failed conversion allocated, a few bytes at each new title. Both are
// set here as the UTF-8 they are; false under a video driver other than X11.
bool set_x11_title(SDL_Window* window, const std::string& title);

}  // namespace platform
