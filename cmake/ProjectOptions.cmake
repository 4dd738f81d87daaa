# Settings every target of the project shares: warnings, large-file offsets and,
# when asked for, the sanitizers. Targets opt in by linking marrowby_project_options.

add_library(marrowby_project_options INTERFACE)
add_library(marrowby::options ALIAS marrowby_project_options)

# The warnings the code is kept clean of; the toolkit's headers are SYSTEM
# includes and stay out of them. MARROWBY_WERROR (./dev.sh test turns it on)
# makes each one an error.
target_compile_options(marrowby_project_options INTERFACE
                       -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast)
option(MARROWBY_WERROR "Treat the project's warnings as errors" OFF)
if(MARROWBY_WERROR)
  target_compile_options(marrowby_project_options INTERFACE -Werror)
endif()

# The source folder's own path stays out of what is built (the toolkit's
# asserts keep __FILE__), so a build does not depend on where the clone lives.
target_compile_options(marrowby_project_options INTERFACE
                       -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

# wx-config adds this only where the toolkit is linked; the display-free code must
# see the same struct stat and off_t as the window code.
target_compile_definitions(marrowby_project_options INTERFACE _FILE_OFFSET_BITS=64)

if(MARROWBY_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(marrowby_project_options INTERFACE ${_san})
  target_link_options(marrowby_project_options INTERFACE ${_san})
endif()
