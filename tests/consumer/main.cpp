// SPDX-License-Identifier: Zlib
// An outside program: draws on the emulated VESA screen and reads back what it drew. It sets
// up no machine, so it runs on the default headless one. Built with CMake, it also checks that
// the package's version (find_package) is the one its headers give.
#include <kivlib/kivlib.h>

#include <cstdio>
#include <cstring>

int main() {
  using namespace kivlib;
  if (InitGraphMode(VESA640) != -1) return 1;
  Screen screen;
  NewRealVesa(screen);
  SetOut(screen);
  PutByte(0, 103, 7);    // in bank 1
  PutByte(639, 479, 9);  // in bank 4
  if (GetByte(0, 103) != 7 || GetByte(639, 479) != 9 || GetByte(1, 103) != 0) return 2;
#ifdef KIVLIB_PACKAGE_VERSION
  if (std::strcmp(KIVLIB_VERSION, KIVLIB_PACKAGE_VERSION) != 0) return 3;
#endif
  std::puts("consumer: drew and read back on the VESA screen");
  return 0;
}
