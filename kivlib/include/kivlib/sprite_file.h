// Sprite files: ranges of the sprite bank saved and loaded.
#pragma once

#include <cstdint>

namespace kivlib {

}  // namespace kivlib
