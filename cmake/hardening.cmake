# SPDX-License-Identifier: Zlib
# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all): a stack
# protector, checked C library calls, format checks, and relocations made read-only and bound at
# start. For every target of an optimised build, so that what the tests run is what is packaged.
# Not under the sanitizers and the fuzzers, which bring checks of their own, nor in the page.
if(KIVLIB_SANITIZE OR KIVLIB_FUZZ OR EMSCRIPTEN)
  return()
endif()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# The checked calls need optimisation; a compiler that already sets a level is told ours.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
