// Sprite capture and drawing, screen blocks.
#pragma once

#include <cstdint>

namespace kivlib {

}  // namespace kivlib
