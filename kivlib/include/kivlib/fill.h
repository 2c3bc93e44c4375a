// Flood fill and polygon fill.
#pragma once

#include <cstdint>

namespace kivlib {

}  // namespace kivlib
