// SPDX-License-Identifier: Zlib
// The library's memory helpers.
#pragma once

#include <cstdint>

namespace kivlib {

// `size` bytes from the standard allocation, not cleared; null when memory ran out.
void* DosMemAlloc(uint32_t size);
// Releases a block of DosMemAlloc; always -1.
int16_t DosFreeMem(void* P);

}  // namespace kivlib
