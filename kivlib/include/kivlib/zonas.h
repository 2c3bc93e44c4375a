// Hot zones: screen rectangles that map a position to a zone number.
#pragma once

#include <cstdint>

namespace kivlib {

}  // namespace kivlib
