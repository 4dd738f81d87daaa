# Installation (GNU directory layout, DESTDIR-aware) and the Debian package.
#
# Every desktop-integration file is named after the application id, so that the
# launcher, its Icon= key and the metainfo <id>/<launchable> all agree.
#
#   cmake --install build --prefix /usr/local          (or DESTDIR=/tmp/stage ...)
#   cd build && cpack -G DEB                            -> marrowby_<version>-1_<arch>.deb

include(GNUInstallDirs)

set(MARROWBY_APP_ID org.marrowby.Marrowby)
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS marrowby RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${_pkg}/${MARROWBY_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pkg}/${MARROWBY_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon theme looks in hicolor/<size>/apps; the PNGs are rendered from the
# SVG ahead of time (packaging/icons/render-pngs.sh) and kept in the tree.
install(FILES ${_pkg}/icons/${MARROWBY_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(_size 48x48 128x128)
  install(FILES ${_pkg}/icons/${_size}/${MARROWBY_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}/apps)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README goes along when the tree has one (looked for at install time, so
# adding it needs no new configure run); the install tests know the rule.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)

# ---- Debian package ---------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marrowby)
set(CPACK_PACKAGE_VENDOR QUORIX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Marrowby developers <dev@marrowby.invalid>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://marrowby.example/)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "graphical viewer of where the disk space under a folder goes")
set(CPACK_PACKAGE_DESCRIPTION
    "Marrowby lists the sub-folders of a chosen folder with the total size of
everything beneath each one, and its files with their sizes, every row
coloured by its size class. Double-clicking a sub-folder looks inside it.
The program only reads the file system.")
# The binary is built with debug information (RelWithDebInfo); the package
# ships it stripped, as Debian packages do.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Depends: is worked out from the binary's shared libraries (dpkg-shlibdeps,
# package dpkg-dev), so it names the toolkit's runtime package of this release.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The file name CPack's DEB-DEFAULT would give, spelt out so the tests can find it.
find_program(MARROWBY_DPKG dpkg)
if(MARROWBY_DPKG)
  execute_process(COMMAND ${MARROWBY_DPKG} --print-architecture
                  OUTPUT_VARIABLE _deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  set(_deb_arch unknown)
endif()
set(CPACK_DEBIAN_FILE_NAME
    "${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}_${_deb_arch}.deb")
set(MARROWBY_DEB_FILE ${PROJECT_BINARY_DIR}/${CPACK_DEBIAN_FILE_NAME})

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/_[^/]*/" "\\.swp$")

include(CPack)
