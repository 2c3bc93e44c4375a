// SPDX-License-Identifier: Zlib
#include "app/screen_log.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/escaped.h"
#include "app/picture_check.h"
#include "kivlib/kivlib.h"
#include "platform/dos.h"
#include "platform/host/messages.h"

namespace app {

namespace {

std::FILE* g_log = nullptr;
std::set<std::string> g_failed_pictures;  // warned about already

struct ZoneState {
  ZoneListener listener;
  int screen = -1;                        // shown last
  const MenuScreen* shown = nullptr;      // and its zones
  std::vector<std::vector<bool>> set_by;  // by screen: zone n is set_by[screen][n - 1]
};
ZoneState g_zones;
ScreenListener g_screen_listener;

// A screen shown again keeps the zones it set before; until it sets them it has none.
void tell_listener() {
  if (!g_zones.listener || g_zones.shown == nullptr) return;
  const std::vector<bool>& set = g_zones.set_by[g_zones.screen];
  std::vector<ShownZone> zones;
  for (size_t i = 0; i < set.size(); ++i) {
    if (!set[i]) continue;
    const MenuZone& z = g_zones.shown->zones[i];
    zones.push_back({static_cast<int16_t>(i + 1), z.rect, z.label, z.action == ZoneAction::kBack});
  }
  g_zones.listener(zones);
}

// A trace that cannot be written ends the run, with the status of a failed start: a run that
// goes on untraced would look, to whoever reads the trace, like one that did something else.
constexpr int kTraceLost = 1;

void log_line(const std::string& line) {
  if (std::fprintf(g_log, "%s\n", line.c_str()) >= 0 && std::fflush(g_log) == 0) return;
  platform::tell("kivmenu", std::string("cannot write the trace: ") + std::strerror(errno));
  platform::dos_exit(kTraceLost);
}

// Why LoadPcx could not show the file: what the file itself shows, else the reason LoadPcx
// gave (data that ends too soon, say).
std::string why_not_shown(const char* name) {
  const std::string fault = PictureFault(name);
  return fault.empty() ? kivlib::PcxFailureText(kivlib::LastPcxFailure()) : fault;
}

// The menu reads its pictures from the current folder: the warning says which one that is.
std::string full_path(const char* name) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? name : (here / name).string();
}

}  // namespace

void SetScreenLog(std::FILE* out) { g_log = out; }

void LogPicture(int screen, const MenuScreen& s) {
  if (g_log != nullptr) log_line("picture " + EscapeControls(s.picture));
  if (g_zones.set_by.size() <= static_cast<size_t>(screen)) g_zones.set_by.resize(screen + 1);
  g_zones.set_by[screen].resize(s.zones.size());
  g_zones.screen = screen;
  g_zones.shown = &s;
  if (g_screen_listener) g_screen_listener(s);
  tell_listener();
}

void LogPictureFailed(const char* name) {
  const bool first_time = g_failed_pictures.insert(name).second;
  if (g_log == nullptr && !first_time) return;  // told already: no need to look at the file again
  const std::string why = why_not_shown(name);
  if (g_log != nullptr) log_line("picture " + EscapeControls(name) + " not shown: " + why);
  if (first_time) {
    std::fprintf(stderr, "kivmenu: cannot show the picture %s: %s\n",
                 EscapeControls(full_path(name)).c_str(), why.c_str());
  }
}

void LogZone(const MenuScreen& s, int16_t zone) {
  if (g_log == nullptr) return;
  log_line("click " + s.id + " zone " + std::to_string(zone));
}

void LogIdleReturn() {
  if (g_log == nullptr) return;
  log_line("idle return");
}

std::vector<platform::HostZone> HostZones(const std::vector<ShownZone>& zones) {
  std::vector<platform::HostZone> host;
  for (const ShownZone& z : zones) {
    host.push_back({z.rect.x, z.rect.y, z.rect.width, z.rect.height, z.number, z.label, z.back});
  }
  return host;
}

void SetZoneListener(ZoneListener listener) { g_zones.listener = std::move(listener); }

void SetScreenListener(ScreenListener listener) { g_screen_listener = std::move(listener); }

void LogZoneSet(int16_t n) {
  if (g_zones.shown == nullptr) return;  // zones are set over a picture shown before them
  g_zones.set_by[g_zones.screen][n - 1] = true;
  tell_listener();
}

void ForgetZones() {
  g_zones.screen = -1;
  g_zones.shown = nullptr;
  g_zones.set_by.clear();
}

}  // namespace app
