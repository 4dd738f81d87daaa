# GUI tests of the folder scan and of the commands and navigation handlers.
marrowby_gui_test(scan_test scan_test.cpp)
marrowby_gui_test(navigation_test navigation_test.cpp)
target_link_libraries(scan_test PRIVATE marrowby_fixture_tree)
target_link_libraries(navigation_test PRIVATE marrowby_fixture_tree)

# What a scan shows while it runs, read back from the screen; the summary
# line after scans that end and scans that fail.
find_package(X11 REQUIRED)
marrowby_gui_test(progress_test progress_test.cpp support/screen_pixels.cpp)
target_link_libraries(progress_test PRIVATE marrowby_fixture_tree X11::X11)

# The folder picker: long paths through its field and the Browse dialog.
marrowby_gui_test(picker_test picker_test.cpp)
target_link_libraries(picker_test PRIVATE marrowby_fixture_tree)

# Root reads every folder whatever its permission bits, so the scan of
# unreadable folders runs once more as the unprivileged user 65534 (when the
# tests run as root), on an X server of its own that any local user may use.
add_test(NAME scan_test_unprivileged
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/run_unprivileged.sh $<TARGET_FILE:scan_test>
                 --gtest_filter=ScanTest.UnreadableFoldersCountNothingAndTheScanGoesOn)
set_tests_properties(scan_test_unprivileged PROPERTIES LABELS gui TIMEOUT 600
                     ENVIRONMENT "LC_ALL=C.UTF-8")
marrowby_uses_real_input(picker_test)

# A scan of a tree on slowfs, the benchmark's latency-injecting FUSE file
# system (skipped where FUSE cannot be mounted; not built without libfuse3).
if(MARROWBY_HAVE_SLOWFS)
  marrowby_gui_test(slowfs_scan_test slowfs_scan_test.cpp)
  target_link_libraries(slowfs_scan_test PRIVATE marrowby_fixture_tree marrowby_slowfs_mount)
endif()
