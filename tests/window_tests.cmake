# The main window on a real display: its controls, layout and reactions, and
# the listing display.
marrowby_gui_test(window_test window_test.cpp)
marrowby_gui_test(listing_test listing_test.cpp)
# The window tests click, double-click and type through wxUIActionSimulator.
marrowby_uses_real_input(window_test)
