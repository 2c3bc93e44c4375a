// SPDX-License-Identifier: Zlib
// What a program tells the host that shows it, the same way whatever shows it: the window, the
// web page, or headless (which shows nothing and does nothing with what it is told). The program
// asks for it through program_host() (platform/program.h) and never needs to know which it got.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host_input.h"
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
  // The screen shown now: what it is called and its text, for a host that tells them (the
  // page's title and screen reader).
  virtual void show_screen(const std::string& name, const std::string& text) {
    (void)name;
    (void)text;
  }
  // The language of the program's words (a language tag such as "es"), for a host with words of
  // its own; empty: not said.
  virtual void set_language(const std::string& lang) { (void)lang; }

  // Where keys go and whether closing ends the program, from now on (a host without keys or a
  // close button has nothing to do with it).
  virtual void set_policy(std::unique_ptr<const HostPolicy> policy) { (void)policy; }
  // The program looks at the clock again at machine time `at_ns` (a timeout of its own): a host
  // that rests until input wakes by then. Headless time moves on by itself.
  virtual void wake_by(int64_t at_ns) { (void)at_ns; }
};

}  // namespace platform
