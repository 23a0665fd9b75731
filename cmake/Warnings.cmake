# Strict warnings for our own code; generated and third-party headers come in as SYSTEM.
add_library(nimbo_warnings INTERFACE)
target_compile_options(nimbo_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(NIMBO_WERROR)
  target_compile_options(nimbo_warnings INTERFACE -Werror)
endif()

# GCC's -Wnull-dereference fires inside Asio's scheduler once it is inlined: a false positive in
# third-party code that SYSTEM includes do not silence. nimbo_asio_sources(<files>) turns it off
# for the sources that use Asio, and only for them.
function(nimbo_asio_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -Wno-null-dereference)
endfunction()
