# Where the program keeps GTK and GLib from launching a session bus (no
# display needed).
marrowby_unit_test(session_bus_test session_bus_test.cpp)
target_link_libraries(session_bus_test PRIVATE marrowby_session marrowby_fixture_tree)
