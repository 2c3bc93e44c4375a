// SPDX-License-Identifier: Zlib
// An outside program with a window of its own: it includes Xlib before the library, whose macros
// (Status, Bool, True, None, ...) the library's headers must not trip over. It prints the version
// the installed headers give, as a string and as its three numbers.
#include <X11/Xlib.h>
#include <kivlib/kivlib.h>

#include <cstdio>

int main() {
  std::printf("%s %d.%d.%d\n", KIVLIB_VERSION, KIVLIB_VERSION_MAJOR, KIVLIB_VERSION_MINOR,
              KIVLIB_VERSION_PATCH);
  return 0;
}
