#include "app/screen_log.h"

#include <algorithm>
#include <map>
#include <string>

namespace app {

namespace {

std::FILE* g_log = nullptr;

struct ZoneState {
  ZoneListener listener;
  std::string picture;                                       // shown last
  std::map<std::string, std::vector<ShownZone>> by_picture;  // as each screen set them
};
ZoneState g_zones;

void tell_listener() {
  if (g_zones.listener) g_zones.listener(g_zones.by_picture[g_zones.picture]);
}

}  // namespace

void SetScreenLog(std::FILE* out) { g_log = out; }

void LogPicture(const char* name) {
  if (g_log != nullptr) std::fprintf(g_log, "picture %s\n", name);
  g_zones.picture = name;
  tell_listener();
}

void LogZone(const char* screen, int16_t zone) {
  if (g_log != nullptr) std::fprintf(g_log, "click %s zone %d\n", screen, zone);
}

void SetZoneListener(ZoneListener listener) { g_zones.listener = std::move(listener); }

void LogZoneSet(int16_t n, const ZoneRect& r) {
  std::vector<ShownZone>& zones = g_zones.by_picture[g_zones.picture];
  const auto at =
      std::find_if(zones.begin(), zones.end(), [n](const ShownZone& z) { return z.number >= n; });
  if (at != zones.end() && at->number == n) {
    at->rect = r;
  } else {
    zones.insert(at, {n, r});
  }
  tell_listener();
}

}  // namespace app
