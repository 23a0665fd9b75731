# Every third-party library is found here, once, into the interface target nimbo_deps. On Linux
# pkg-config gives the static link line for the fully static programs and the ordinary one for
# everything else; the Windows build has its own stack (DependenciesWindows.cmake).
find_package(Threads REQUIRED)
find_program(PROTOC protoc REQUIRED)
find_program(GRPC_CPP_PLUGIN grpc_cpp_plugin REQUIRED)

add_library(nimbo_deps INTERFACE)
# {fmt}'s compiled part is built here, once, from the library's headers: Debian ships it as a
# shared library only, which the static programs cannot link (third_party/fmt/format.cc).
add_library(nimbo_fmt STATIC ${CMAKE_CURRENT_LIST_DIR}/../third_party/fmt/format.cc)
target_link_libraries(nimbo_deps INTERFACE nimbo_fmt)
# nlohmann-json and Boost (Beast, Asio) are header-only here.

if(WIN32)
  include(DependenciesWindows)
  return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(NIMBO_DEPS REQUIRED grpc++ protobuf re2 openssl)
pkg_check_modules(NIMBO_FMT REQUIRED fmt)

target_include_directories(nimbo_deps SYSTEM INTERFACE ${NIMBO_DEPS_INCLUDE_DIRS})
target_compile_options(nimbo_deps INTERFACE ${NIMBO_DEPS_CFLAGS_OTHER})
target_include_directories(nimbo_deps SYSTEM INTERFACE ${NIMBO_FMT_INCLUDE_DIRS})
target_include_directories(nimbo_fmt SYSTEM PRIVATE ${NIMBO_FMT_INCLUDE_DIRS})
if(NIMBO_STATIC)
  target_link_libraries(nimbo_deps INTERFACE ${NIMBO_DEPS_STATIC_LDFLAGS} Threads::Threads)
else()
  target_link_libraries(nimbo_deps INTERFACE ${NIMBO_DEPS_LDFLAGS} Threads::Threads)
endif()
