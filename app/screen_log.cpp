#include "app/screen_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "kivlib/kivlib.h"

namespace app {

namespace {

std::FILE* g_log = nullptr;
std::set<std::string> g_failed_pictures;  // warned about already

struct ZoneState {
  ZoneListener listener;
  std::string picture;                                       // shown last
  std::map<std::string, std::vector<ShownZone>> by_picture;  // as each screen set them
};
ZoneState g_zones;

void tell_listener() {
  if (g_zones.listener) g_zones.listener(g_zones.by_picture[g_zones.picture]);
}

// Why LoadPcx could not show the file, which it answers only with a yes or a no.
std::string why_not_shown(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return std::strerror(errno);
  const int first = std::fgetc(file);
  std::fclose(file);
  constexpr int kPcxSignature = 0x0A;
  kivlib::PcxHeader head;
  if (first != kPcxSignature) return "not a PCX file";
  if (kivlib::GetPcxHeader(name, head) == 0) return "damaged (shorter than a PCX header)";
  if (head.BitsPerPixel != 8 || head.NPlanos != 1) return "not an 8-bit PCX picture";
  return "damaged (cut short, or a picture window that ends before it starts)";
}

// The menu reads its pictures from the current folder: the warning says which one that is.
std::string full_path(const char* name) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? name : (here / name).string();
}

}  // namespace

void SetScreenLog(std::FILE* out) { g_log = out; }

void LogPicture(const char* name) {
  if (g_log != nullptr) std::fprintf(g_log, "picture %s\n", name);
  g_zones.picture = name;
  tell_listener();
}

void LogPictureFailed(const char* name) {
  const std::string why = why_not_shown(name);
  if (g_log != nullptr) std::fprintf(g_log, "picture %s not shown: %s\n", name, why.c_str());
  if (g_failed_pictures.insert(name).second) {
    std::fprintf(stderr, "kivmenu: cannot show the picture %s: %s\n", full_path(name).c_str(),
                 why.c_str());
  }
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
