// SPDX-License-Identifier: Zlib
// One libFuzzer target per check of fuzz_checks.h and menu_checks.h; KIVFUZZ_CHECK names it (see
// CMakeLists.txt).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_checks.h"
#include "fuzz/menu_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = kivfuzz::KIVFUZZ_CHECK(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "kivfuzz: %s\n", fault.c_str());
    std::abort();  // libFuzzer keeps the input as a crash
  }
  return 0;
}
