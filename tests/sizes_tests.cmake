# Size classes, the legend and the summary line (no display needed).
marrowby_unit_test(sizes_test sizes_test.cpp)
