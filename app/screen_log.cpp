#include "app/screen_log.h"

namespace app {

namespace {
std::FILE* g_log = nullptr;
}  // namespace

void SetScreenLog(std::FILE* out) { g_log = out; }

void LogPicture(const char* name) {
  if (g_log != nullptr) std::fprintf(g_log, "picture %s\n", name);
}

void LogZone(const char* screen, int16_t zone) {
  if (g_log != nullptr) std::fprintf(g_log, "click %s zone %d\n", screen, zone);
}

}  // namespace app
