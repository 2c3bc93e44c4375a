// SPDX-License-Identifier: Zlib
#include "kivlib/dpmint.h"

#include <cstdlib>

namespace kivlib {

void* DosMemAlloc(uint32_t size) { return std::malloc(size); }

// Since free accepts null, a null P also answers -1.
int16_t DosFreeMem(void* P) {
  std::free(P);
  return -1;
}

}  // namespace kivlib
