// The stack.
#pragma once

#include <cstdint>

namespace kivlib {

}  // namespace kivlib
