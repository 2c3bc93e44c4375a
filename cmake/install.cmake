# SPDX-License-Identifier: Zlib
# `cmake --install` gives the programs (kivmenu, kivpcx, kivpictures: bin/) with the menu's
# bundled pictures (share/kivmenu/pictures, installed by app/ and tools/ beside their targets),
# and the library: headers, static libraries (shared with BUILD_SHARED_LIBS), a package config
# for find_package(kivlib) and pkg-config files (kivlib.pc, kivlib-window.pc), all in LIBDIR (the
# multiarch folder, top CMakeLists.txt); and each package's documents (cmake/docs.cmake).
#
# Two install components, one Debian package each (cmake/package.cmake): `kivmenu`, what a user
# of the menu needs, and `dev`, the library for programs of one's own.
#
# find_package(kivlib) alone gives the library on its headless machine, kivlib::kivlib and
# kivlib::platform, and needs nothing else. Each component adds its targets and finds what they
# need: `scripts` (kivlib::scripts, input scripts and PNG snapshots: libpng), `window`
# (kivlib::window, the program entry point in the SDL2 window or headless: SDL2, and scripts).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(kivlib_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kivlib)

# One export set per component, so that a program finds only the dependencies it asks for. Each
# target installs its own headers (its HEADERS file set), and only those.
function(kivlib_install export)
  install(TARGETS ${ARGN} EXPORT ${export}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
          FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
  install(EXPORT ${export} NAMESPACE kivlib:: DESTINATION ${kivlib_config_dir} COMPONENT dev)
endfunction()

kivlib_install(kivlibTargets kivlib kivlib_platform)
kivlib_install(kivlibScriptsTargets kivlib_scripts kivlib_snapshots)
# The window component is the entry point with the back end it opens; the back end alone would
# leave a program with no way to set up its machine.
set(KIVLIB_WINDOW_BUILT OFF)
set(KIVLIB_WINDOW_NEEDS_X11 OFF)
if(TARGET kivlib_window)
  kivlib_install(kivlibWindowTargets kivlib_program kivlib_backend_sdl2 kivlib_window)
  set(KIVLIB_WINDOW_BUILT ON)
  get_target_property(window_libraries kivlib_backend_sdl2 LINK_LIBRARIES)
  if("X11::X11" IN_LIST window_libraries)
    set(KIVLIB_WINDOW_NEEDS_X11 ON)
  endif()
endif()

configure_package_config_file(cmake/kivlibConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/kivlibConfig.cmake
  INSTALL_DESTINATION ${kivlib_config_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kivlibConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kivlibConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/kivlibConfigVersion.cmake
        DESTINATION ${kivlib_config_dir} COMPONENT dev)

# The .pc files find the prefix from where they lie, so that an install into any prefix
# (cmake --install --prefix DIR) gives paths that are right there.
set(kivlib_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KIVLIB_PC_TO_PREFIX /prefix/${kivlib_pkgconfig_dir} /prefix)
string(REGEX REPLACE "/$" "" KIVLIB_PC_TO_PREFIX ${KIVLIB_PC_TO_PREFIX})
# A sanitized library needs its runtime at the link, as its CMake targets say too.
set(KIVLIB_PC_LINK_FLAGS "")
if(KIVLIB_SANITIZE)
  set(KIVLIB_PC_LINK_FLAGS " -fsanitize=address,undefined")
endif()
set(kivlib_pc_files kivlib.pc)
if(KIVLIB_WINDOW_BUILT)
  set(KIVLIB_PC_WINDOW_REQUIRES "sdl2, libpng")
  if(KIVLIB_WINDOW_NEEDS_X11)
    string(APPEND KIVLIB_PC_WINDOW_REQUIRES ", x11")
  endif()
  list(APPEND kivlib_pc_files kivlib-window.pc)
endif()
foreach(pc_file ${kivlib_pc_files})
  configure_file(cmake/${pc_file}.in ${CMAKE_CURRENT_BINARY_DIR}/${pc_file} @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc_file} DESTINATION ${kivlib_pkgconfig_dir}
          COMPONENT dev)
endforeach()

# The copyright file, the changelog and the guides of both packages.
include(cmake/docs.cmake)
# The kiosk's guide and examples.
include(cmake/kiosk.cmake)

# The man pages, the desktop entry and its icon: the menu's, in its package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME kivmenu)
include(cmake/desktop.cmake OPTIONAL)
