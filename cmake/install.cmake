# `cmake --install` gives headers, static libraries and a package config for find_package(kivlib).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Each exported target installs its own headers (its HEADERS file set), and only those.
install(TARGETS kivlib kivlib_platform EXPORT kivlibTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT kivlibTargets NAMESPACE kivlib:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kivlib)

configure_package_config_file(cmake/kivlibConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/kivlibConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kivlib)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kivlibConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kivlibConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/kivlibConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kivlib)
