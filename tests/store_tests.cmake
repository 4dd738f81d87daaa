# The inventory store's operations (no display needed).
marrowby_unit_test(store_test store_test.cpp)
