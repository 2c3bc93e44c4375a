// PCX pictures: reading into the output screen and writing a screen area.
#pragma once

#include <cstdint>

namespace kivlib {

}  // namespace kivlib
