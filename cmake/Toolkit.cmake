# wxWidgets as two INTERFACE targets.
#
# CMake 3.25's FindwxWidgets has no imported target, and include(${wxWidgets_USE_FILE})
# would spread the toolkit's flags over every directory. Wrapping the results in
# targets of our own keeps them where they are linked, and marking the include
# directories SYSTEM keeps -Wall -Wextra quiet about the toolkit's headers.
#
#   marrowby::wxbase  the non-GUI base library (strings, containers, file names)
#   marrowby::wxgui   base + core (windows, controls, images)

function(_marrowby_wx_target name)
  add_library(${name} INTERFACE)
  set(defs ${wxWidgets_DEFINITIONS})
  list(REMOVE_DUPLICATES defs)
  target_include_directories(${name} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${name} INTERFACE ${defs})
  target_compile_options(${name} INTERFACE ${wxWidgets_CXX_FLAGS})
  set(libs ${wxWidgets_LIBRARIES})
  list(REMOVE_ITEM libs "")
  target_link_libraries(${name} INTERFACE ${libs})
endfunction()

find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
_marrowby_wx_target(marrowby_wxbase)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
_marrowby_wx_target(marrowby_wxgui)

add_library(marrowby::wxbase ALIAS marrowby_wxbase)
add_library(marrowby::wxgui ALIAS marrowby_wxgui)
