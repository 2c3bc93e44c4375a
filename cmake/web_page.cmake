# SPDX-License-Identifier: Zlib
# The menu's web page, built with emscripten (web/build.sh) beside the native programs where
# emscripten is installed, and installed with kivpcx in share/kivmenu/web: `kivpcx publish`
# copies it, so that publishing a menu needs no emscripten. KIVMENU_WEB_PAGE_DIR is where the
# build puts it, KIVMENU_WEB_PAGE_INSTALL where it is installed.
include(GNUInstallDirs)
set(KIVMENU_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/web/page)
set(KIVMENU_WEB_PAGE_INSTALL ${CMAKE_INSTALL_DATADIR}/kivmenu/web)
find_program(KIVMENU_EMCMAKE emcmake)
if(KIVMENU_EMCMAKE AND KIVLIB_BUILD_TOOLS)
  set(page_default ON)
else()
  set(page_default OFF)
endif()
option(KIVMENU_BUILD_PAGE "Build the menu's web page with emscripten, for kivpcx publish"
       ${page_default})
if(NOT KIVMENU_BUILD_PAGE)
  return()
endif()

# Rebuilt when anything the page is made of changes.
file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kivlib/*.cpp
     ${PROJECT_SOURCE_DIR}/kivlib/*.h ${PROJECT_SOURCE_DIR}/platform/*.cpp
     ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.txt
     ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h ${PROJECT_SOURCE_DIR}/app/*.in
     ${PROJECT_SOURCE_DIR}/app/*.txt ${PROJECT_SOURCE_DIR}/web/*.html
     ${PROJECT_SOURCE_DIR}/web/*.txt ${PROJECT_SOURCE_DIR}/web/*.js
     ${PROJECT_SOURCE_DIR}/web/*.webmanifest ${PROJECT_SOURCE_DIR}/web/icons/*.png
     ${PROJECT_SOURCE_DIR}/web/build.sh
     ${PROJECT_SOURCE_DIR}/pictures/*)
# The page's own files, as tools/publish.cpp copies them (kPageFiles).
set(page_files index.html kivmenu.js kivmenu.wasm sw.js manifest.webmanifest icon-32.png
               icon-192.png icon-256.png)
list(TRANSFORM page_files PREPEND ${KIVMENU_WEB_PAGE_DIR}/ OUTPUT_VARIABLE page_outputs)
add_custom_command(OUTPUT ${page_outputs}
                   COMMAND ${PROJECT_SOURCE_DIR}/web/build.sh ${CMAKE_BINARY_DIR}/web
                   DEPENDS ${page_sources} ${PROJECT_SOURCE_DIR}/CMakeLists.txt
                   COMMENT "Building the menu's web page with emscripten" USES_TERMINAL)
add_custom_target(kivmenu_web_page ALL DEPENDS ${page_outputs})
foreach(file IN LISTS page_outputs)
  install(FILES ${file} ${file}.gz DESTINATION ${KIVMENU_WEB_PAGE_INSTALL} COMPONENT kivmenu)
  install(FILES ${file}.br DESTINATION ${KIVMENU_WEB_PAGE_INSTALL} COMPONENT kivmenu OPTIONAL)
endforeach()
