// SPDX-License-Identifier: Zlib
#include "platform/host/messages.h"

#include <cstdio>

namespace platform {

// Passes both texts as arguments, so percent signs in them print literally.
void tell(const std::string& program, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), what.c_str());
}

}  // namespace platform
