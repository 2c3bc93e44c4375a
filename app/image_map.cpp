#include "app/image_map.h"

namespace app {

MapRead ReadImageMap(const std::string& path) { return ParseImageMap("", path); }

MapRead ParseImageMap(std::string_view, const std::string& path) {
  return {{}, {path + ":1: image maps are not read yet"}};
}

MapFormat DetectMapFormat(std::string_view) { return MapFormat::kNcsa; }

}  // namespace app
