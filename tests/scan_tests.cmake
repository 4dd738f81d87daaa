# GUI tests of the folder scan and of the commands and navigation handlers.
marrowby_gui_test(scan_test scan_test.cpp)
marrowby_gui_test(navigation_test navigation_test.cpp)
target_link_libraries(scan_test PRIVATE marrowby_fixture_tree)
target_link_libraries(navigation_test PRIVATE marrowby_fixture_tree)

# What a scan shows while it runs, read back from the screen; the summary
# line after scans that end and scans that fail.
# Input that comes during a scan is put into GDK's own queue (GTK's headers).
marrowby_gui_test(progress_test progress_test.cpp support/screen_pixels.cpp
                  support/native_input.cpp)
target_link_libraries(progress_test PRIVATE marrowby_fixture_tree X11::X11 PkgConfig::GTK3)
# The same natively on Wayland, on a headless compositor of its own (as user
# 65534 when run as root): what reaches the screen there depends on the main
# loop, not on the drawing calls alone.
add_test(NAME progress_test_wayland
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/run_on_wayland.sh $<TARGET_FILE:progress_test>)
set_tests_properties(progress_test_wayland PROPERTIES LABELS "gui;wayland" TIMEOUT 600
                     SKIP_RETURN_CODE 77)
# And in a locale that writes numbers otherwise (de_DE.UTF-8): the summary
# and progress lines read the same.
add_test(NAME progress_test_german_locale
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/with_german_locale.sh
                 ${CMAKE_CURRENT_BINARY_DIR}/locale $<TARGET_FILE:progress_test>)
set_tests_properties(progress_test_german_locale PROPERTIES LABELS gui TIMEOUT 600
                     SKIP_RETURN_CODE 77)

# The folder picker: long paths through its field and the Browse dialog.
marrowby_gui_test(picker_test picker_test.cpp)
target_link_libraries(picker_test PRIVATE marrowby_fixture_tree PkgConfig::GTK3)

# Root reads every folder whatever its permission bits, so the scan of
# unreadable folders runs once more as the unprivileged user 65534 (when the
# tests run as root), on an X server of its own that any local user may use.
add_test(NAME scan_test_unprivileged
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/run_unprivileged.sh $<TARGET_FILE:scan_test>
                 --gtest_filter=ScanTest.UnreadableFoldersCountNothingAndTheScanGoesOn)
set_tests_properties(scan_test_unprivileged PROPERTIES LABELS gui TIMEOUT 600
                     ENVIRONMENT "LC_ALL=C.UTF-8")
marrowby_uses_real_input(picker_test navigation_test)

# A scan of a tree on slowfs, the benchmark's latency-injecting FUSE file
# system (skipped where FUSE cannot be mounted).
marrowby_gui_test(slowfs_scan_test slowfs_scan_test.cpp)
target_link_libraries(slowfs_scan_test PRIVATE marrowby_fixture_tree marrowby_slowfs_mount)
