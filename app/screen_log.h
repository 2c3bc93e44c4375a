// SPDX-License-Identifier: Zlib
// An optional log of what the menu does (pictures shown or failed, zones acted on), one line
// each, for scripted runs and their tests. Off unless a stream is set.
//
// The same calls tell a listener which zones are set over the picture shown now, for a window
// that outlines them. A screen sets its zones after showing its picture; a screen shown again
// (a module after its text page, the menu after a module) keeps the zones it set before.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/menu_file.h"
#include "platform/host/zone_route.h"

namespace app {

struct ShownZone {
  int16_t number;
  ZoneRect rect;
  std::string label;  // what the window's title and a screen reader say over it
  bool back;          // it goes back to the screen that opened this one
};
using ZoneListener = std::function<void(const std::vector<ShownZone>&)>;
using ScreenListener = std::function<void(const MenuScreen&)>;

void SetScreenLog(std::FILE* out);
// The picture of `s`, screen `screen` of the menu, is shown.
void LogPicture(int screen, const MenuScreen& s);
// After LoadPcx failed on `name`: one warning on stderr, the first time for each file, with
// the reason found in the file itself; and a line in the log each time.
void LogPictureFailed(const char* name);
// A click on zone `zone` of `s` is acted on.
void LogZone(const MenuScreen& s, int16_t zone);
// The menu goes back to its first screen after a time with no input.
void LogIdleReturn();

// The zones as a host's window or page takes them, for its keys, title and screen reader.
std::vector<platform::HostZone> HostZones(const std::vector<ShownZone>& zones);

// Called with the zones of the picture shown whenever they change; none to stop.
void SetZoneListener(ZoneListener listener);
// Called with each screen whose picture is shown, before its zones; none to stop.
void SetScreenListener(ScreenListener listener);
// Zone `n` of the screen shown last is set.
void LogZoneSet(int16_t n);
// A new menu: no screen has set its zones yet.
void ForgetZones();

}  // namespace app
