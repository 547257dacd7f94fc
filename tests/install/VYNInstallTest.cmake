# Installs the built tree into a fresh prefix, builds the consumer project against it with
# find_package, moves the prefix elsewhere and runs both an installed program and the
# consumer from there, with no catalog path in the environment.
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -DVERSION=...
#         [-DCXX_FLAGS=...] [-DLINKER_FLAGS=...] [-DJOBS=N] -P VYNInstallTest.cmake

foreach(variable BUILD_DIR SOURCE_DIR WORK_DIR GENERATOR CXX VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
if(NOT DEFINED JOBS)
  set(JOBS 4)
endif()

set(prefix ${WORK_DIR}/prefix)
set(moved ${WORK_DIR}/elsewhere/moved-prefix)
set(consumerBuild ${WORK_DIR}/consumer-build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)

include(${CMAKE_CURRENT_LIST_DIR}/VYNInstallRun.cmake)

# --- Install, and check the installed tree -------------------------------------------------
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file
    include/VYNLQBrowser/VYNTypes.h include/VYNLQBrowser/VYNKnowledgeBase.h
    include/VYNLQBrowser/VYNLQBrowserDlg.h include/VYNLQBrowser/VYNVersion.h
    lib/libVYNHost.so lib/libVYNLQBrowser.so bin/vynlq-kb bin/vynlq-drive
    share/VYNLQBrowser/resources/rsc/VYNLqeTypeWizard.json
    share/VYNLQBrowser/resources/rsc/VYNLQBrowserDlg.json
    share/VYNLQBrowser/resources/msg/VYNLQBrowserDlg.json
    share/VYNLQBrowser/kb/knowledge.json
    lib/cmake/VYNLQBrowser/VYNLQBrowserConfig.cmake lib/cmake/VYNLQBrowser/VYNLQBrowserConfigVersion.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# Headers stay in the project's own folder: nothing else lands in include/.
file(GLOB included RELATIVE ${prefix}/include ${prefix}/include/*)
if(NOT included STREQUAL "VYNLQBrowser")
  message(FATAL_ERROR "include/ holds more than VYNLQBrowser/: ${included}")
endif()

# Libraries and programs find the libraries relative to themselves; the package files and
# the catalogs name no folder of the build machine.
file(GLOB_RECURSE binaries ${prefix}/bin/* ${prefix}/lib/*.so*)
foreach(binary ${binaries})
  if(IS_SYMLINK ${binary})
    continue()
  endif()
  file(READ_ELF ${binary} RPATH rpath RUNPATH runpath)
  string(REPLACE ":" ";" paths "${rpath}:${runpath}")
  foreach(path ${paths})
    if(path AND NOT path MATCHES "^\\$ORIGIN")
      message(FATAL_ERROR "${binary} has a run path of the build machine: ${path}")
    endif()
  endforeach()
endforeach()
file(GLOB_RECURSE texts ${prefix}/include/* ${prefix}/lib/cmake/* ${prefix}/share/*)
foreach(text ${texts})
  file(READ ${text} content)
  foreach(folder ${BUILD_DIR} ${SOURCE_DIR})
    string(FIND "${content}" "${folder}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${text} names ${folder}")
    endif()
  endforeach()
endforeach()

# --- Build the consumer against the installed package ----------------------------------------
run("configuring the consumer" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/consumer -B ${consumerBuild}
  -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Debug -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
file(STRINGS ${consumerBuild}/CMakeCache.txt found REGEX "^VYNLQBrowser_DIR:")
if(NOT found STREQUAL "VYNLQBrowser_DIR:PATH=${prefix}/lib/cmake/VYNLQBrowser")
  message(FATAL_ERROR "the consumer found another package: ${found}")
endif()
run("building the consumer" ${CMAKE_COMMAND} --build ${consumerBuild} -j ${JOBS})

# --- Move the prefix, then run from there ----------------------------------------------------
file(RENAME ${prefix} ${moved})
set(env ${CMAKE_COMMAND} -E env --unset=VYN_CATALOG_PATH --unset=LD_LIBRARY_PATH)

run("the moved vynlq-kb" ${env} ${moved}/bin/vynlq-kb check ${moved}/share/VYNLQBrowser/kb)
if(NOT output MATCHES "^ok: ")
  message(FATAL_ERROR "the moved vynlq-kb answered:\n${output}")
endif()

run("the consumer" ${env} LD_LIBRARY_PATH=${moved}/lib ${consumerBuild}/consumer ${moved}/share/VYNLQBrowser/kb)
file(READ ${SOURCE_DIR}/tests/install/consumer/expected.txt expected)
string(CONFIGURE "${expected}" expected @ONLY)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "the consumer printed:\n${output}\ninstead of:\n${expected}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
