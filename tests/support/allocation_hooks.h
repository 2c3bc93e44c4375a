// SPDX-License-Identifier: Zlib
// Replaces the program's allocation functions so that a test can refuse nothrow allocations
// and watch which blocks are released. Include it in exactly one file of a test program (each
// test file is a program of its own). Every block goes through malloc and free, so it is
// released the way it was obtained.
#pragma once

#include <cstdlib>
#include <new>
#include <vector>

namespace kivtest::alloc {

inline int nothrow_left = -1;  // nothrow allocations still granted; -1: no limit
inline int refused = 0;        // nothrow allocations refused so far
inline int granted = 0;        // nothrow allocations granted so far
inline bool watch_deletes = false;
inline std::vector<void*> deleted;  // reserve it first: recording never allocates

inline void* obtain(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

// Out of line, so that the compiler does not pair a free with an inlined operator new.
[[gnu::noinline]] inline void release(void* p) {
  if (watch_deletes && p != nullptr && deleted.size() < deleted.capacity()) deleted.push_back(p);
  std::free(p);
}

inline void* obtain_nothrow(std::size_t size) {
  if (nothrow_left == 0) {
    ++refused;
    return nullptr;
  }
  if (nothrow_left > 0) --nothrow_left;
  ++granted;
  return obtain(size);
}

}  // namespace kivtest::alloc

void* operator new(std::size_t size) {
  if (void* p = kivtest::alloc::obtain(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return kivtest::alloc::obtain_nothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return kivtest::alloc::obtain_nothrow(size);
}
void operator delete(void* p) noexcept { kivtest::alloc::release(p); }
void operator delete[](void* p) noexcept { kivtest::alloc::release(p); }
void operator delete(void* p, std::size_t) noexcept { kivtest::alloc::release(p); }
void operator delete[](void* p, std::size_t) noexcept { kivtest::alloc::release(p); }
