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

# The desktop: the application's menu entry, its icon (the SVG and PNGs made from it at the
# usual sizes) and its AppStream metadata, where the desktop looks for them under the prefix.
if(TARGET vynlq-app)
  set(VYN_DESKTOP_ID org.vynlq.FormulaEditor)
  set(VYN_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/app/desktop)
  install(FILES ${VYN_DESKTOP_DIR}/${VYN_DESKTOP_ID}.desktop DESTINATION share/applications)
  configure_file(${VYN_DESKTOP_DIR}/${VYN_DESKTOP_ID}.metainfo.xml
    ${PROJECT_BINARY_DIR}/desktop/${VYN_DESKTOP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/desktop/${VYN_DESKTOP_ID}.metainfo.xml DESTINATION share/metainfo)
  install(FILES ${VYN_DESKTOP_DIR}/${VYN_DESKTOP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
  find_program(VYN_RSVG_CONVERT rsvg-convert)
  if(VYN_RSVG_CONVERT)
    set(icons)
    foreach(size 16 24 32 48 64 128 256)
      set(icon ${PROJECT_BINARY_DIR}/desktop/icons/${size}x${size}/${VYN_DESKTOP_ID}.png)
      add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/desktop/icons/${size}x${size}
        COMMAND ${VYN_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${VYN_DESKTOP_DIR}/${VYN_DESKTOP_ID}.svg
        DEPENDS ${VYN_DESKTOP_DIR}/${VYN_DESKTOP_ID}.svg VERBATIM)
      install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
      list(APPEND icons ${icon})
    endforeach()
    add_custom_target(VYNDesktopIcons ALL DEPENDS ${icons})
  else()
    message(WARNING "rsvg-convert not found (Debian package librsvg2-bin): the package has the SVG icon only")
  endif()
endif()

# `cpack` in the build folder makes a Debian package of everything above, installed under /usr:
#
#   cmake --build build && (cd build && cpack)        # build/vynlq-browser_0.2.0_amd64.deb
#   sudo apt install ./build/vynlq-browser_0.2.0_amd64.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vynlq-browser)
set(CPACK_PACKAGE_VENDOR "VYNLQBrowser")
set(CPACK_PACKAGE_CONTACT "VYNLQBrowser developers <vynlq-browser@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Knowledge-language formula editor with a dictionary browser")
set(CPACK_PACKAGE_DESCRIPTION "The VYNLQBrowser module, its stand-in host and reference libraries, \
the desktop formula editor vynlq-app, the tools vynlq-kb and vynlq-drive, their catalogs and a \
sample knowledge base.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Other packages do not link its libraries: it declares none of them.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES OFF)
include(CPack)
