# Installation (GNU directory layout, DESTDIR-aware) and the Debian package.
#
# Every desktop-integration file is named after the application id, so that the
# launcher, its Icon= key and the metainfo <id>/<launchable> all agree.
#
#   cmake --install build --prefix /usr/local          (or DESTDIR=/tmp/stage ...)
#   cd build && cpack -G DEB                            -> marrowby_<version>-1_<arch>.deb
#
# The version and release date in the metainfo, the manual page and the
# package changelog come from PROJECT_VERSION and MARROWBY_RELEASE_DATE: their
# sources are templates (*.in) filled in here, into the build tree.

include(GNUInstallDirs)

set(MARROWBY_APP_ID org.marrowby.marrowby)
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_gen ${PROJECT_BINARY_DIR}/packaging)  # made from the templates

# The window is the launcher's: its Wayland app_id and X11 WM_CLASS are the
# application id, and its icon the theme's icon of that name or, where none
# is installed (an uninstalled build), the same PNGs built into the program
# (app_icon.h: MARROWBY_APP_ID and the two images as bytes).
set(_icon_header "// Made by cmake/Install.cmake: the application id and its icon.\n#pragma once\n")
string(APPEND _icon_header "#define MARROWBY_APP_ID \"${MARROWBY_APP_ID}\"\n")
foreach(_size 48 128)
  file(READ ${_pkg}/icons/${_size}x${_size}/${MARROWBY_APP_ID}.png _hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(APPEND _icon_header "inline const unsigned char kAppIcon${_size}[] = {${_bytes}};\n")
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/app_id/app_icon.h CONTENT "${_icon_header}")
target_include_directories(marrowby_mainwindow PUBLIC ${PROJECT_BINARY_DIR}/app_id)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${_pkg}/icons/48x48/${MARROWBY_APP_ID}.png ${_pkg}/icons/128x128/${MARROWBY_APP_ID}.png)

install(TARGETS marrowby RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A plain strip (install --strip, CPack) keeps the .comment and .note sections
# (compiler identification); a distribution's binary packages drop them too.
if(CMAKE_STRIP)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(_bin "\$ENV{DESTDIR}${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:marrowby>")
  else()
    set(_bin "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:marrowby>")
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                              --remove-section=.note \"${_bin}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

install(FILES ${_pkg}/${MARROWBY_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${_pkg}/${MARROWBY_APP_ID}.metainfo.xml.in ${_gen}/${MARROWBY_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${_gen}/${MARROWBY_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon theme looks in hicolor/<size>/apps; the PNGs are rendered from the
# SVG ahead of time (packaging/icons/render-pngs.sh) and kept in the tree.
install(FILES ${_pkg}/icons/${MARROWBY_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(_size 48x48 128x128)
  install(FILES ${_pkg}/icons/${_size}/${MARROWBY_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}/apps)
endforeach()

# The licence goes in the machine-readable copyright file (it holds the whole
# text of LICENSE), the name and format Debian's documentation folders use.
install(FILES ${_pkg}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README goes along when the tree has one (looked for at install time, so
# adding it needs no new configure run); the install tests know the rule.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)

# marrowby_gzip(FILE): FILE.gz, made at build time as manual pages and
# changelogs are shipped: best compression, no name or time stamp inside.
find_program(MARROWBY_GZIP gzip REQUIRED)
set(_gzipped)
function(marrowby_gzip file)
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND ${MARROWBY_GZIP} -9 -n -k -f ${file}
                     DEPENDS ${file} VERBATIM)
  set(_gzipped ${_gzipped} ${file}.gz PARENT_SCOPE)
endfunction()

# The release date as a changelog writes it (RFC 2822, midnight UTC).
execute_process(COMMAND date -u -R -d ${MARROWBY_RELEASE_DATE}
                OUTPUT_VARIABLE MARROWBY_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

configure_file(${PROJECT_SOURCE_DIR}/docs/marrowby.1.in ${PROJECT_BINARY_DIR}/docs/marrowby.1
               @ONLY)
marrowby_gzip(${PROJECT_BINARY_DIR}/docs/marrowby.1)
install(FILES ${PROJECT_BINARY_DIR}/docs/marrowby.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# ---- Debian package ---------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marrowby)
set(CPACK_PACKAGE_VENDOR QUORIX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Marrowby developers <dev@marrowby.invalid>")  # also the changelog's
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

# The Debian changelog and lintian's overrides belong to the package only:
# they are the install component "debian", which a plain cmake --install
# leaves out and the package takes along with the default component (an
# install() with a component of its own must be named here too to reach the
# package).
set(MARROWBY_DEB_VERSION ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
configure_file(${_pkg}/changelog.Debian.in ${_gen}/changelog.Debian @ONLY)
marrowby_gzip(${_gen}/changelog.Debian)
install(FILES ${_gen}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${_pkg}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${CPACK_PACKAGE_NAME} COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME};/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
add_custom_target(marrowby_docs ALL DEPENDS ${_gzipped})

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

# A reproducible package: CPack and the compressors take every time they write
# into the archive from SOURCE_DATE_EPOCH, which cpack sets from the project
# config file below unless the caller's environment already has one. Its value
# is the time of the commit built (or, outside a git checkout, the release
# date), so two builds of one commit give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(MARROWBY_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE MARROWBY_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _git_rc)
  endif()
  if(NOT MARROWBY_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    execute_process(COMMAND date -u +%s -d ${MARROWBY_RELEASE_DATE}
                    OUTPUT_VARIABLE MARROWBY_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()
file(WRITE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
     "  set(ENV{SOURCE_DATE_EPOCH} ${MARROWBY_SOURCE_DATE_EPOCH})\n"
     "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/_[^/]*/" "\\\\.swp$")

include(CPack)
