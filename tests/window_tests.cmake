# The main window on a real display: its controls, layout and reactions, and
# the listing display.
marrowby_gui_test(window_test window_test.cpp)
marrowby_gui_test(listing_test listing_test.cpp)
# The listing test reads the screen's pixels from the X server (with the X11
# helpers of the end-to-end tests).
target_link_libraries(listing_test PRIVATE marrowby_e2e_support X11::X11)
# The window tests click, double-click and type through wxUIActionSimulator.
marrowby_uses_real_input(window_test)
# Contrast and layout read from the screen, under the default theme, a dark
# theme and large text (1.5 times the font size).
marrowby_gui_test(appearance_test appearance_test.cpp support/screen_pixels.cpp)
target_link_libraries(appearance_test PRIVATE X11::X11)
add_test(NAME appearance_test_dark COMMAND appearance_test)
set_tests_properties(appearance_test_dark PROPERTIES LABELS gui TIMEOUT 600
                     ENVIRONMENT "LC_ALL=C.UTF-8;GTK_THEME=Adwaita:dark")
add_test(NAME appearance_test_large_text COMMAND appearance_test)
set_tests_properties(appearance_test_large_text PROPERTIES LABELS gui TIMEOUT 600
                     ENVIRONMENT "LC_ALL=C.UTF-8;GDK_DPI_SCALE=1.5")
