// Spans, boxes, rectangles, lines, circles and ellipses on the output screen.
#pragma once

#include <cstdint>

namespace kivlib {

}  // namespace kivlib
