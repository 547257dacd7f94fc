# The installed package: the two libraries with their headers, the programs, the catalogs,
# the sample knowledge base, and the CMake package that finds them:
#
#   find_package(VYNLQBrowser 0.2 CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE VYNLQBrowser::Module)   # brings VYNLQBrowser::Host
#
# Every path in the package is relative to the installation prefix.
include(CMakePackageConfigHelpers)

set(VYN_INSTALL_KBDIR ${VYN_INSTALL_DATADIR}/kb)

install(TARGETS VYNHost VYNLQBrowser EXPORT VYNLQBrowserTargets
  LIBRARY DESTINATION ${VYN_INSTALL_LIBDIR})
install(TARGETS vynlq-kb vynlq-drive vynlq-lsp RUNTIME DESTINATION ${VYN_INSTALL_BINDIR})
if(TARGET vynlq-app)
  install(TARGETS vynlq-app RUNTIME DESTINATION ${VYN_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/kb/ DESTINATION ${VYN_INSTALL_KBDIR})

install(EXPORT VYNLQBrowserTargets NAMESPACE VYNLQBrowser:: DESTINATION ${VYN_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VYNLQBrowserConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VYNLQBrowserConfig.cmake
  INSTALL_DESTINATION ${VYN_INSTALL_CMAKEDIR}
  PATH_VARS VYN_INSTALL_KBDIR VYN_INSTALL_RESOURCEDIR)
# Before 1.0 a minor version may break what the one before offered.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VYNLQBrowserConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VYNLQBrowserConfig.cmake ${PROJECT_BINARY_DIR}/VYNLQBrowserConfigVersion.cmake
  DESTINATION ${VYN_INSTALL_CMAKEDIR})
