# Installation and packaging tests, label "install" (ctest -L install).
#
#   install.desktop_file  desktop-file-validate on the launcher
#   install.metainfo      appstreamcli validate --pedantic --no-net on the AppStream
#                         metainfo as the build fills it in
#   install.manpage       man --warnings -l on the manual page as built
#   install.copyright     the machine-readable copyright file: format, MIT licence text
#   install.tree          cmake --install into a temporary DESTDIR: the exact file set
#   install.lintian       lintian --fail-on error,warning on the .deb
#   install.reproducible  the .deb built twice, its inputs touched in between: the
#                         same bytes (times come from SOURCE_DATE_EPOCH)
#   install.deb           the .deb: fields, contents, dpkg -i, run and close, dpkg -r
#                         (root only, skipped otherwise or when a marrowby package
#                         or its files are already installed; needs an X display)
#
# They need the Debian packages desktop-file-utils, appstream, man-db,
# groff-base, python3-debian, lintian, dpkg-dev, file, binutils, libx11-dev and
# xvfb.

set(_install_tests ${CMAKE_CURRENT_SOURCE_DIR}/install)
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)

add_test(NAME install.desktop_file
         COMMAND bash ${_install_tests}/validate_metadata.sh desktop
                 ${_packaging}/org.marrowby.Marrowby.desktop)
add_test(NAME install.metainfo
         COMMAND bash ${_install_tests}/validate_metadata.sh metainfo
                 ${PROJECT_BINARY_DIR}/packaging/org.marrowby.Marrowby.metainfo.xml)
add_test(NAME install.manpage
         COMMAND bash ${_install_tests}/validate_metadata.sh manpage
                 ${PROJECT_BINARY_DIR}/docs/marrowby.1.gz)
add_test(NAME install.copyright
         COMMAND bash ${_install_tests}/validate_metadata.sh copyright
                 ${_packaging}/copyright ${PROJECT_SOURCE_DIR}/LICENSE)
add_test(NAME install.tree
         COMMAND bash ${_install_tests}/check_install_tree.sh
                 ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(install.desktop_file install.metainfo install.manpage install.copyright
                     install.tree
                     PROPERTIES LABELS install TIMEOUT 120)
add_test(NAME install.lintian
         COMMAND bash ${_install_tests}/lintian_deb.sh
                 ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} $<TARGET_FILE:marrowby>)
set_tests_properties(install.lintian PROPERTIES LABELS install TIMEOUT 600)

# Closes a window the way a window manager's close box does (WM_DELETE_WINDOW).
add_executable(install_wm_close install/wm_close.cpp)
target_link_libraries(install_wm_close PRIVATE marrowby_e2e_support marrowby::options)
add_test(NAME install.deb
         COMMAND bash ${_install_tests}/deb_roundtrip.sh
                 ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION}
                 $<TARGET_FILE:marrowby> $<TARGET_FILE:install_wm_close>)
# Serial: it installs and removes a system package.
set_tests_properties(install.deb PROPERTIES LABELS install SKIP_RETURN_CODE 77
                     RUN_SERIAL ON TIMEOUT 300)

add_test(NAME install.reproducible
         COMMAND bash ${_install_tests}/reproducible_deb.sh
                 ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} $<TARGET_FILE:marrowby>)
set_tests_properties(install.reproducible PROPERTIES LABELS install TIMEOUT 600)
