# VYNMarkdownRenderer: the checks of exported markup (tests/support/reference/VYNExportMarkup.h)
# with a real Markdown renderer behind them, GitHub's CommonMark (libcmark-gfm) and its table,
# autolink and strikethrough extensions. Debian ships the extensions' library without a
# development link, so it is found by its file name.
if(NOT TARGET VYNMarkdownRenderer)
  find_path(VYN_CMARK_GFM_INCLUDE cmark-gfm-extension_api.h PATH_SUFFIXES cmark-gfm)
  find_library(VYN_CMARK_GFM_LIBRARY cmark-gfm)
  file(GLOB VYN_CMARK_GFM_EXTENSIONS /usr/lib/*/libcmark-gfm-extensions.so* /usr/lib/libcmark-gfm-extensions.so*)
  if(NOT VYN_CMARK_GFM_INCLUDE OR NOT VYN_CMARK_GFM_LIBRARY OR NOT VYN_CMARK_GFM_EXTENSIONS)
    message(FATAL_ERROR "libcmark-gfm not found: install libcmark-gfm-dev (scripts/install-deps.sh)")
  endif()
  list(GET VYN_CMARK_GFM_EXTENSIONS 0 VYN_CMARK_GFM_EXTENSIONS)
  add_library(VYNMarkdownRenderer INTERFACE)
  target_include_directories(VYNMarkdownRenderer INTERFACE ${CMAKE_SOURCE_DIR}/tests/support/reference
                             ${VYN_CMARK_GFM_INCLUDE})
  target_link_libraries(VYNMarkdownRenderer INTERFACE ${VYN_CMARK_GFM_EXTENSIONS} ${VYN_CMARK_GFM_LIBRARY})
endif()
