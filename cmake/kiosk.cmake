# SPDX-License-Identifier: Zlib
# The kiosk's guide and its examples, in the menu's package: a systemd user unit and an XDG
# autostart entry, both naming the program where it is installed.
include(GNUInstallDirs)
set(KIVMENU_BINARY ${CMAKE_INSTALL_FULL_BINDIR}/kivmenu)
set(kivmenu_kiosk_examples ${PROJECT_BINARY_DIR}/share/kiosk)
foreach(example kivmenu-kiosk.service kivmenu-kiosk.desktop)
  configure_file(${PROJECT_SOURCE_DIR}/share/kiosk/${example}.in
                 ${kivmenu_kiosk_examples}/${example} @ONLY)
  install(FILES ${kivmenu_kiosk_examples}/${example}
          DESTINATION ${kivlib_doc_kivmenu}/examples/kiosk COMPONENT kivmenu)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/kiosk.md DESTINATION ${kivlib_doc_kivmenu}
        COMPONENT kivmenu)
