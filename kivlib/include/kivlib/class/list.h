// Linked lists and ordered lists.
#pragma once

#include <cstdint>

namespace kivlib {

}  // namespace kivlib
