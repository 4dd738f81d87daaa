# The folder listing, file sizes and folder totals, on fixture trees.

find_package(Threads REQUIRED)
marrowby_unit_test(disk_test disk_test.cpp)
target_link_libraries(disk_test PRIVATE marrowby_fixture_tree marrowby_forked_child marrowby_watchdog
                      Threads::Threads)
