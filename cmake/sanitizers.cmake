# SPDX-License-Identifier: Zlib
# One switch for the whole tree, so the library, the platform and the tests agree on the runtime.
if(KIVLIB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
