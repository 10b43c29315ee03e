# What `cmake --install` lays out under the prefix, and the .deb CPack makes
# of the same layout. The program reads its data beside its executable
# ("data/", "PlugIns"), so executable and data sit together in
# lib/orvane/, and bin/Orvane is a symbolic link to it: the kernel resolves
# the link, and the program finds its folder from /proc/self/exe.
#
#   lib/orvane/Orvane, lib/orvane/data/...    the program and its data
#   bin/Orvane -> ../lib/orvane/Orvane        on the PATH
#   share/applications/org.norvik.Orvane.desktop
#   share/mime/packages/org.norvik.Orvane.xml  the ".ov" project type
#   share/metainfo/org.norvik.Orvane.metainfo.xml
#   share/icons/hicolor/{256x256,scalable}/apps/org.norvik.Orvane.{png,svg}

set(ORVANE_INSTALL_PROGRAM_DIR "lib/orvane")
set(_packaging "${PROJECT_SOURCE_DIR}/packaging/linux")

install(TARGETS Orvane RUNTIME DESTINATION "${ORVANE_INSTALL_PROGRAM_DIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/data/" DESTINATION "${ORVANE_INSTALL_PROGRAM_DIR}/data"
    PATTERN ".gitkeep" EXCLUDE)
install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(REMOVE \"\${_bin}/Orvane\")
    file(CREATE_LINK \"../${ORVANE_INSTALL_PROGRAM_DIR}/Orvane\" \"\${_bin}/Orvane\" SYMBOLIC)
    message(STATUS \"Installing: \${_bin}/Orvane -> ../${ORVANE_INSTALL_PROGRAM_DIR}/Orvane\")
")
install(FILES "${_packaging}/org.norvik.Orvane.desktop" DESTINATION share/applications)
install(FILES "${_packaging}/org.norvik.Orvane.xml" DESTINATION share/mime/packages)
install(FILES "${_packaging}/org.norvik.Orvane.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${_packaging}/org.norvik.Orvane.png" DESTINATION share/icons/hicolor/256x256/apps)
install(FILES "${_packaging}/org.norvik.Orvane.svg" DESTINATION share/icons/hicolor/scalable/apps)

# `cpack -G DEB` in the build folder: a package of the layout above under
# /usr, its dependencies read off the libraries the program links.
set(CPACK_PACKAGE_NAME "orvane")
set(CPACK_PACKAGE_VENDOR "Norvik")
set(CPACK_PACKAGE_CONTACT "Orvane developers <orvane@norvik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Projection mapping and real-time visuals")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded at run time, not linked: the QML modules the views import, the
# software rasteriser, the programs the exports and tests call, and the
# libraries opened at their first use (FFmpeg's, at the versions built
# against, and libcurl), which the package's library scan cannot see.
find_package(PkgConfig REQUIRED)
set(_ov_opened_packages "libcurl4")
foreach(_ov_library IN ITEMS avformat avcodec swscale swresample avutil)
    pkg_check_modules(_OV_${_ov_library} REQUIRED lib${_ov_library})
    string(REGEX MATCH "^[0-9]+" _ov_major "${_OV_${_ov_library}_VERSION}")
    string(APPEND _ov_opened_packages ", lib${_ov_library}${_ov_major}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml-module-qtquick2, qml-module-qtquick-window2, qml-module-qtquick-layouts, qml-module-qtquick-controls2, qml-module-qtquick-templates2, qml-module-qtqml-models2, libgl1-mesa-dri, ffmpeg, ${_ov_opened_packages}")
set(CPACK_GENERATOR "DEB")
include(CPack)
