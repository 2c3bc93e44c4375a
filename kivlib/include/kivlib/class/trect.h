// Points and rectangles.
#pragma once

#include <cstdint>

namespace kivlib {

}  // namespace kivlib
