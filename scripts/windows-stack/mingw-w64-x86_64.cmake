# CMake toolchain for cross-building to 64-bit Windows with Debian's MinGW-w64 GCC
# (POSIX threads flavour, msvcrt runtime). Used by scripts/build-windows-stack and by
# any project that links the stack it packs.
#
# The stack prefix (the folder scripts/unpack-windows-stack prints) is taken from the
# cache variable NIMBO_WINDOWS_STACK or, failing that, the environment variable of the
# same name. Libraries, headers and CMake packages are then looked up only in the MinGW
# sysroot and that prefix; programs (protoc, grpc_cpp_plugin) only on the build host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_nimbo_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_nimbo_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_nimbo_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_nimbo_mingw}-windres)
set(CMAKE_AR ${_nimbo_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_nimbo_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT NIMBO_WINDOWS_STACK AND DEFINED ENV{NIMBO_WINDOWS_STACK})
  set(NIMBO_WINDOWS_STACK "$ENV{NIMBO_WINDOWS_STACK}")
endif()
# try_compile projects read this file again: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NIMBO_WINDOWS_STACK)

set(CMAKE_FIND_ROOT_PATH /usr/${_nimbo_mingw})
if(NIMBO_WINDOWS_STACK)
  list(APPEND CMAKE_FIND_ROOT_PATH "${NIMBO_WINDOWS_STACK}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
