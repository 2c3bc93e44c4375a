# SPDX-License-Identifier: Zlib
# Debian packages of the build, made by CPack: `make package`, or `cpack` in the build folder.
# One package per install component (cmake/install.cmake):
#   kivmenu        the menu, kivpcx and kivpictures on PATH, the bundled pictures, what the
#                  desktop shows, the guides; `sudo apt install ./kivmenu_*.deb`
#   libkivlib-dev  the library for programs of one's own: headers, static libraries, the CMake
#                  package, the pkg-config files, the programmer's guide and the examples. Apart,
#                  as a user of the menu needs none of it, and it needs the -dev packages of what
#                  it links, which the menu does not.
# Both carry the copyright file and the changelog (cmake/docs.cmake), whose latest entry gives the
# packaging revision: the package's version is PROJECT_VERSION-REVISION.
# Only for a build of this project itself: within another project, packaging is that project's.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivmenu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KIVLIB_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "KIVLIB maintainers")
set(CPACK_PACKAGE_CONTACT "KIVLIB maintainers <kivlib@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_KIVLIB_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/strip_package.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Each package's description starts with its own summary line; one for the whole project would
# be put before both. CPack starts each further line with the space the control file needs.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

set(CPACK_DEBIAN_KIVMENU_PACKAGE_NAME kivmenu)
set(CPACK_DEBIAN_KIVMENU_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_KIVMENU_DESCRIPTION
    "full-screen, mouse-driven picture menu on an emulated PC
kivmenu shows a menu of pictures on an emulated 640x480x256 VESA PC, in an
SDL2 window or headless on an input script. kivpictures draws a first set of
pictures for a menu file of one's own, and kivpcx converts and checks them.")
# What the programs link, found from the binaries themselves by dpkg-shlibdeps (dpkg-dev):
# SDL2 and libpng, and FreeType and libimagequant for kivpcx, at the versions they need. Added to
# them, what no binary names: the font kivpictures and `kivpcx template` draw their lettering with.
set(CPACK_DEBIAN_KIVMENU_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_KIVMENU_PACKAGE_DEPENDS fonts-dejavu-core)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkivlib-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "KIVLIB graphics library on an emulated PC (development files)
Headers, static libraries, the CMake package (find_package(kivlib)) and the
pkg-config files (kivlib, kivlib-window) for programs of one's own on KIVLIB,
with the programmer's guide and example programs.")
# Static libraries: a program built on them links what the package config finds.
set(kivlib_dev_depends "libpng-dev")
if(KIVLIB_WINDOW_BUILT)
  string(APPEND kivlib_dev_depends ", libsdl2-dev")
endif()
if(KIVLIB_WINDOW_NEEDS_X11)
  string(APPEND kivlib_dev_depends ", libx11-dev")
endif()
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS ${kivlib_dev_depends})

include(CPack)
