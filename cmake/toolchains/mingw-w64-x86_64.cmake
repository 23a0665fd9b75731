# Cross-builds nimbo for 64-bit Windows with Debian's MinGW-w64 GCC, against the committed
# library stack (third_party/windows-stack). The compilers and search rules are those the stack
# was built with, so they come from its recipe's toolchain file; this adds where the stack is.
#
# The stack prefix is NIMBO_WINDOWS_STACK (cache or environment) when given; otherwise
# scripts/unpack-windows-stack unpacks the committed tarball (once) and names it.
set(_nimbo_root ${CMAKE_CURRENT_LIST_DIR}/../..)
if(NOT NIMBO_WINDOWS_STACK AND NOT DEFINED ENV{NIMBO_WINDOWS_STACK})
  execute_process(COMMAND ${_nimbo_root}/scripts/unpack-windows-stack
    OUTPUT_VARIABLE _nimbo_stack OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _nimbo_rc)
  if(NOT _nimbo_rc EQUAL 0)
    message(FATAL_ERROR "scripts/unpack-windows-stack failed; see its message above")
  endif()
  set(NIMBO_WINDOWS_STACK "${_nimbo_stack}" CACHE PATH "Prefix of the Windows library stack")
endif()
include(${_nimbo_root}/scripts/windows-stack/mingw-w64-x86_64.cmake)
