# End-to-end tests: the real program under real X input (run under xvfb-run).
# They move the one pointer and type on the one keyboard of the display, so
# they never run alongside other tests.

add_library(marrowby_e2e_support STATIC e2e/x11_windows.cpp)
target_include_directories(marrowby_e2e_support PUBLIC e2e)
target_link_libraries(marrowby_e2e_support PUBLIC X11::X11 PRIVATE marrowby::options)

# The built executable: started with and without arguments, ended by a click
# on Quit or by the window manager's close message; exit status and output.
marrowby_gui_test(e2e_binary e2e/binary_test.cpp)
target_link_libraries(e2e_binary PRIVATE marrowby_e2e_support marrowby_watchdog X11::Xtst)
target_compile_definitions(e2e_binary PRIVATE MARROWBY_BINARY="$<TARGET_FILE:marrowby>")
add_dependencies(e2e_binary marrowby)
set_tests_properties(e2e_binary PROPERTIES LABELS "gui;e2e" TIMEOUT 180 RUN_SERIAL TRUE)

# The program's own application class run by wxEntry with a driver attached,
# walking a fixture tree with real input: picker, Start, a sub-folder, "..",
# a file's details box, Quit; the list is checked after every step, and the
# process must end with the program's exit status, 255. The same program, with
# --show, stays on a scanned folder for tools/screenshot.sh.
add_executable(marrowby_e2e_driver
  e2e/driver_main.cpp
  e2e/driver_log.cpp
  e2e/listing_check.cpp
  e2e/box_watcher.cpp
  e2e/step_driver.cpp
  e2e/user_input.cpp
  e2e/walk_plan.cpp
  e2e/steps.cpp
  e2e/browse_steps.cpp)
target_link_libraries(marrowby_e2e_driver PRIVATE marrowby_app marrowby_window_access marrowby_e2e_support
                      marrowby_fixture_tree marrowby_watchdog X11::Xtst marrowby::options)
add_test(NAME e2e_navigation
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:marrowby_e2e_driver> -DEXPECTED=255
                 -DTIMEOUT=150 -P ${CMAKE_CURRENT_SOURCE_DIR}/e2e/expect_status.cmake)
set_tests_properties(e2e_navigation PROPERTIES LABELS "gui;e2e" TIMEOUT 180 RUN_SERIAL TRUE
                     ENVIRONMENT "LC_ALL=C.UTF-8")

# The same tree, its path typed into the picker's text field key by key.
add_test(NAME e2e_typing
         COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:marrowby_e2e_driver>;--typing"
                 -DEXPECTED=255 -DTIMEOUT=150 -P ${CMAKE_CURRENT_SOURCE_DIR}/e2e/expect_status.cmake)
set_tests_properties(e2e_typing PROPERTIES LABELS "gui;e2e" TIMEOUT 180 RUN_SERIAL TRUE
                     ENVIRONMENT "LC_ALL=C.UTF-8")

# The folder dialog opened and cancelled, then opened and a folder chosen and
# scanned, in two runs with an empty home folder, which must stay empty.
add_test(NAME e2e_empty_home
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/e2e/empty_home.sh
                 $<TARGET_FILE:marrowby_e2e_driver>)
set_tests_properties(e2e_empty_home PROPERTIES LABELS "gui;e2e" TIMEOUT 330 RUN_SERIAL TRUE
                     ENVIRONMENT "LC_ALL=C.UTF-8")

# No session bus: on fresh displays of their own, with empty home folders and
# no bus in the environment, two walks must write nothing and leave no
# process running; with a bus the test starts, the accessibility bridge must
# register the program.
add_test(NAME e2e_no_session_bus
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/e2e/no_session_bus.sh
                 $<TARGET_FILE:marrowby_e2e_driver>)
set_tests_properties(e2e_no_session_bus PROPERTIES LABELS "gui;e2e" TIMEOUT 500 RUN_SERIAL TRUE
                     SKIP_RETURN_CODE 77)

marrowby_uses_real_input(e2e_binary e2e_navigation e2e_typing e2e_empty_home)
