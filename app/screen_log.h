// An optional log of what the menu does (pictures shown, zones acted on), one line each, for
// scripted runs and their tests. Off unless a stream is set.
#pragma once

#include <cstdint>
#include <cstdio>

namespace app {

void SetScreenLog(std::FILE* out);
void LogPicture(const char* name);
void LogZone(const char* screen, int16_t zone);

}  // namespace app
