# SPDX-License-Identifier: Zlib
# What the desktop and `man` show of the menu: the man pages of kivmenu, kivpcx and kivpictures,
# made from their own --help at every build (scripts/make_man.py) so that the two never
# disagree, the desktop entry, and the icon kivpictures draws. All are built into share/ of the
# build folder, laid out as they are installed; the pages are installed compressed, as Debian
# has them (gzip -9n: no name or time in the file, so that every build gives the same bytes).
include(GNUInstallDirs)
find_package(Python3 COMPONENTS Interpreter)

set(kivmenu_built_share ${PROJECT_BINARY_DIR}/share)

# share/man/man1/PROGRAM.1 and PROGRAM.1.gz from man/PROGRAM.1.in and `PROGRAM --help`; the
# further arguments go to make_man.py.
function(kivmenu_man_page program)
  set(page_dir ${kivmenu_built_share}/man/man1)
  set(page ${page_dir}/${program}.1)
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${page_dir}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/make_man.py
            --program $<TARGET_FILE:${program}> --template ${PROJECT_SOURCE_DIR}/man/${program}.1.in
            --output ${page} --version ${PROJECT_VERSION} ${ARGN}
    COMMAND ${KIVLIB_GZIP} -9nkf ${page}
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/scripts/make_man.py
            ${PROJECT_SOURCE_DIR}/man/${program}.1.in
    COMMENT "Writing the man page of ${program}"
    VERBATIM)
  add_custom_target(${program}_man_page ALL DEPENDS ${page} ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

if(Python3_Interpreter_FOUND)
  # The help names the bundled pictures where this build has them; the page, where an
  # installed tree has them.
  kivmenu_man_page(kivmenu --replace ${PROJECT_SOURCE_DIR}/pictures
                   PREFIX/${CMAKE_INSTALL_DATADIR}/kivmenu/pictures)
  if(TARGET kivpcx)
    kivmenu_man_page(kivpcx --commands)
  endif()
  if(TARGET kivpictures)
    kivmenu_man_page(kivpictures)
  endif()
else()
  message(STATUS "python3 not found: the man pages are not made")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/share/applications/kivmenu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon at the sizes desktops ask for most.
if(TARGET kivpictures)
  set(icons "")
  foreach(size 48 64 128)
    set(icon_dir ${kivmenu_built_share}/icons/hicolor/${size}x${size}/apps)
    add_custom_command(
      OUTPUT ${icon_dir}/kivmenu.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
      COMMAND kivpictures --icon ${icon_dir}/kivmenu.png ${size}
      DEPENDS kivpictures
      COMMENT "Drawing the menu's icon at ${size}x${size}"
      VERBATIM)
    list(APPEND icons ${icon_dir}/kivmenu.png)
    install(FILES ${icon_dir}/kivmenu.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(kivmenu_icons ALL DEPENDS ${icons})
else()
  message(STATUS "kivpictures is not built: the menu has no icon")
endif()
