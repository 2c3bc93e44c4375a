# SPDX-License-Identifier: Zlib
# Warnings for our own targets; third-party code keeps its own settings.
function(kivlib_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
  if(KIVLIB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
