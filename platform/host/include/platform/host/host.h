// SPDX-License-Identifier: Zlib
// What a program tells the host that shows it, the same way whatever shows it: the window, the
// web page, or headless (which shows nothing and does nothing with what it is told). The program
// asks for it through program_host() (platform/program.h) and never needs to know which it got.
#pragma once

#include <vector>

#include "platform/host/zone_route.h"

namespace platform {

class Host {
 public:
  virtual ~Host() = default;
  // The zones of the screen shown now, in picture pixels: the keys walk them and the host says
  // what the one under the pointer is called. None: the keys do nothing.
  virtual void set_zones(std::vector<HostZone> zones) { (void)zones; }
  // Whether the zones are outlined over the picture (only a host that draws it does).
  virtual void outline_zones(bool on) { (void)on; }
};

}  // namespace platform
