# Size classes, the legend and the summary line (no display needed).
marrowby_unit_test(sizes_test sizes_test.cpp)
# The texts with numbers once more under a locale that writes numbers
# otherwise (de_DE.UTF-8, made by the test itself).
add_test(NAME sizes_test_german_locale
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/with_german_locale.sh
                 ${CMAKE_CURRENT_BINARY_DIR}/locale $<TARGET_FILE:sizes_test>
                 --gtest_filter=SizeSummary.*)
set_tests_properties(sizes_test_german_locale PROPERTIES LABELS unit SKIP_RETURN_CODE 77)
