// Palette builders and colour cycling.
#pragma once

#include <cstdint>

namespace kivlib {

}  // namespace kivlib
