# SPDX-License-Identifier: Zlib
# What each package keeps in /usr/share/doc/PACKAGE, as Debian packages do: the copyright file
# (machine-readable, cmake/debian/copyright, the same for both), the changelog (gzip -9n, as
# changelog.Debian.gz), and the guides: menus, authoring and the web page with the menu and its
# example menu; the programmer's guide and the example programs, with the CMakeLists.txt that
# builds them on the installed library, with the library.
include(GNUInstallDirs)
find_program(KIVLIB_GZIP gzip REQUIRED)

# The changelog's latest entry is this version: PROJECT_VERSION, then the packaging revision.
# The revision is the changelog's alone; the version is project()'s, and a release that moves it
# needs a new entry.
set(kivlib_changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kivlib_changelog})
file(STRINGS ${kivlib_changelog} kivlib_changelog_top LIMIT_COUNT 1)
if(NOT kivlib_changelog_top MATCHES "^[a-z0-9.+-]+ \\(([^)-]+)-([^)]+)\\)")
  message(FATAL_ERROR "${kivlib_changelog} does not start with an entry \"NAME (VERSION-REVISION)\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${kivlib_changelog}: its latest entry is ${CMAKE_MATCH_1}, the project "
                      "${PROJECT_VERSION}; write an entry for ${PROJECT_VERSION}")
endif()
set(KIVLIB_DEBIAN_REVISION ${CMAKE_MATCH_2})

set(kivlib_built_doc ${PROJECT_BINARY_DIR}/share/doc)
add_custom_command(
  OUTPUT ${kivlib_built_doc}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${kivlib_changelog} ${kivlib_built_doc}/changelog.Debian
  COMMAND ${KIVLIB_GZIP} -9nf ${kivlib_built_doc}/changelog.Debian
  DEPENDS ${kivlib_changelog}
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(kivlib_changelog ALL DEPENDS ${kivlib_built_doc}/changelog.Debian.gz)

# Each package's own folder, and its install component.
set(kivlib_doc_kivmenu ${CMAKE_INSTALL_DATAROOTDIR}/doc/kivmenu)
set(kivlib_doc_dev ${CMAKE_INSTALL_DATAROOTDIR}/doc/libkivlib-dev)
# What lintian is told to take as it is, and why (cmake/debian/lintian-overrides), in each.
set(kivlib_package_kivmenu kivmenu)
set(kivlib_package_dev libkivlib-dev)
foreach(component kivmenu dev)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
                ${kivlib_built_doc}/changelog.Debian.gz
          DESTINATION ${kivlib_doc_${component}} COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME ${kivlib_package_${component}} COMPONENT ${component})
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/docs/menus.md ${PROJECT_SOURCE_DIR}/docs/authoring.md
              ${PROJECT_SOURCE_DIR}/docs/web.md
        DESTINATION ${kivlib_doc_kivmenu} COMPONENT kivmenu)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/museum
        DESTINATION ${kivlib_doc_kivmenu}/examples COMPONENT kivmenu)

install(FILES ${PROJECT_SOURCE_DIR}/docs/library.md DESTINATION ${kivlib_doc_dev} COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${kivlib_doc_dev}/examples
        COMPONENT dev PATTERN museum EXCLUDE)
