# The folder listing, file sizes and folder totals, on fixture trees.

# Fixture trees in a fresh temporary folder; other test programs link it too.
add_library(marrowby_fixture_tree STATIC fixture_tree.cpp)
target_include_directories(marrowby_fixture_tree PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(marrowby_fixture_tree PRIVATE marrowby::options)

find_package(Threads REQUIRED)
marrowby_unit_test(disk_test disk_test.cpp)
target_link_libraries(disk_test PRIVATE marrowby_fixture_tree Threads::Threads)

# Entries sized relative to the listed folder; kernel interface file systems.
marrowby_unit_test(listed_folder_test listed_folder_test.cpp)
target_link_libraries(listed_folder_test PRIVATE marrowby_fixture_tree)
marrowby_unit_test(kernel_fs_test kernel_fs_test.cpp)
target_link_libraries(kernel_fs_test PRIVATE marrowby_fixture_tree)
