# The inventory store's operations (no display needed).
marrowby_unit_test(store_test store_test.cpp)
# Opening a folder for a drill-down through the tree only (no display needed).
marrowby_unit_test(drilldown_test drilldown_test.cpp)
target_link_libraries(drilldown_test PRIVATE marrowby_fixture_tree)
