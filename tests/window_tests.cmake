# The main window on a real display: its controls, layout and reactions, and
# the listing display.
marrowby_gui_test(window_test window_test.cpp)
marrowby_gui_test(listing_test listing_test.cpp)
# The listing test reads the screen's pixels from the X server (with the X11
# helpers of the end-to-end tests).
target_link_libraries(listing_test PRIVATE marrowby_e2e_support X11::X11)
# The window tests click, double-click and type through wxUIActionSimulator.
marrowby_uses_real_input(window_test)
