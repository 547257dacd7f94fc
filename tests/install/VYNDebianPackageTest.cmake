# Makes the Debian package with cpack, installs it with dpkg into a throwaway root (never the
# machine's own), checks its desktop entry and AppStream metadata, starts the installed
# application offscreen and checks the installed sample knowledge base with the installed
# tool, then removes the package and checks that it leaves nothing behind.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -P VYNDebianPackageTest.cmake

foreach(variable BUILD_DIR WORK_DIR VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(root ${WORK_DIR}/root)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/packages ${root}/var/lib/dpkg/info ${root}/var/lib/dpkg/updates)
file(TOUCH ${root}/var/lib/dpkg/status ${root}/var/lib/dpkg/available)

include(${CMAKE_CURRENT_LIST_DIR}/VYNInstallRun.cmake)

# --- Make it --------------------------------------------------------------------------------
run("cpack" ${CMAKE_CPACK_COMMAND} -G DEB -B ${WORK_DIR}/packages --config ${BUILD_DIR}/CPackConfig.cmake)
file(GLOB packages ${WORK_DIR}/packages/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${packages}")
endif()
run("dpkg-deb --field" dpkg-deb --field ${packages} Package Version Depends)
if(NOT output MATCHES "Package: vynlq-browser" OR NOT output MATCHES "Version: ${VERSION}" OR NOT output MATCHES "libqt6widgets6")
  message(FATAL_ERROR "the package's control fields:\n${output}")
endif()

# --- Install it into the throwaway root -----------------------------------------------------
# The root holds no other package: what the package depends on is the machine's own. The
# maintainer scripts run outside the root: their ldconfig is one that does nothing, so that the
# machine's own library cache is left alone.
file(WRITE ${WORK_DIR}/bin/ldconfig "#!/bin/sh\nexit 0\n")
file(CHMOD ${WORK_DIR}/bin/ldconfig PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
set(ENV{PATH} "${WORK_DIR}/bin:$ENV{PATH}")
set(dpkg dpkg --root=${root} --force-not-root --force-depends --force-script-chrootless
         --log=${WORK_DIR}/dpkg.log)
run("dpkg -i" ${dpkg} -i ${packages})

set(usr ${root}/usr)
foreach(file
    bin/vynlq-app bin/vynlq-kb bin/vynlq-drive lib/libVYNHost.so lib/libVYNLQBrowser.so
    share/VYNLQBrowser/resources/rsc/VYNLQBrowserDlg.json share/VYNLQBrowser/kb/knowledge.json
    share/applications/org.vynlq.FormulaEditor.desktop share/metainfo/org.vynlq.FormulaEditor.metainfo.xml
    share/icons/hicolor/scalable/apps/org.vynlq.FormulaEditor.svg
    share/icons/hicolor/48x48/apps/org.vynlq.FormulaEditor.png
    share/icons/hicolor/256x256/apps/org.vynlq.FormulaEditor.png)
  if(NOT EXISTS ${usr}/${file})
    message(FATAL_ERROR "not installed: /usr/${file}")
  endif()
endforeach()

run("desktop-file-validate" desktop-file-validate ${usr}/share/applications/org.vynlq.FormulaEditor.desktop)
run("appstreamcli validate" appstreamcli validate --no-net --explain
    ${usr}/share/metainfo/org.vynlq.FormulaEditor.metainfo.xml)

# --- Use it ---------------------------------------------------------------------------------
# The installed programs find their libraries, catalogs and sample beside themselves.
set(ENV{QT_QPA_PLATFORM} offscreen)
unset(ENV{VYN_CATALOG_PATH})
run("the installed vynlq-app --screenshot" ${usr}/bin/vynlq-app --screenshot ${WORK_DIR}/shots)
if(NOT EXISTS ${WORK_DIR}/shots/browser.png)
  message(FATAL_ERROR "the installed application made no screenshot:\n${output}")
endif()
run("the installed vynlq-kb check" ${usr}/bin/vynlq-kb check ${usr}/share/VYNLQBrowser/kb)
if(NOT output MATCHES "^ok: ")
  message(FATAL_ERROR "vynlq-kb check on the installed sample says:\n${output}")
endif()

# --- Remove it ------------------------------------------------------------------------------
run("dpkg -r" ${dpkg} -r vynlq-browser)
file(GLOB_RECURSE left LIST_DIRECTORIES false ${usr}/*)
if(left)
  message(FATAL_ERROR "left behind after removal:\n${left}")
endif()
run("dpkg -l" ${dpkg} -l)
if(output MATCHES "ii +vynlq-browser")
  message(FATAL_ERROR "still installed:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
