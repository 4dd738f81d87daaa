# The folder listing, file sizes and folder totals, on fixture trees.

find_package(Threads REQUIRED)
marrowby_unit_test(disk_test disk_test.cpp)
target_link_libraries(disk_test PRIVATE marrowby_fixture_tree marrowby_forked_child marrowby_watchdog
                      Threads::Threads)

# Entries sized relative to the listed folder; kernel interface file systems.
marrowby_unit_test(listed_folder_test listed_folder_test.cpp)
target_link_libraries(listed_folder_test PRIVATE marrowby_fixture_tree marrowby_forked_child)
marrowby_unit_test(kernel_fs_test kernel_fs_test.cpp)
target_link_libraries(kernel_fs_test PRIVATE marrowby_fixture_tree marrowby_forked_child)

# The walk on slowfs, the benchmark's latency-injecting FUSE file system
# (skipped where FUSE cannot be mounted).
marrowby_unit_test(slowfs_test slowfs_test.cpp)
target_link_libraries(slowfs_test PRIVATE marrowby_fixture_tree marrowby_slowfs_mount
                      marrowby_watchdog)
