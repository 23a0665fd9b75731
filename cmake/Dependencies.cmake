# Every third-party library is found here, once. pkg-config gives the static link line
# for the fully static programs and the ordinary one for everything else.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_program(PROTOC protoc REQUIRED)
find_program(GRPC_CPP_PLUGIN grpc_cpp_plugin REQUIRED)

pkg_check_modules(NIMBO_DEPS REQUIRED grpc++ protobuf re2 openssl)
pkg_check_modules(NIMBO_FMT REQUIRED fmt)

add_library(nimbo_deps INTERFACE)
target_include_directories(nimbo_deps SYSTEM INTERFACE ${NIMBO_DEPS_INCLUDE_DIRS})
target_compile_options(nimbo_deps INTERFACE ${NIMBO_DEPS_CFLAGS_OTHER})
# Debian ships {fmt} as a shared library only; header-only use links into a static program.
target_include_directories(nimbo_deps SYSTEM INTERFACE ${NIMBO_FMT_INCLUDE_DIRS})
target_compile_definitions(nimbo_deps INTERFACE FMT_HEADER_ONLY)
if(NIMBO_STATIC)
  target_link_libraries(nimbo_deps INTERFACE ${NIMBO_DEPS_STATIC_LDFLAGS} Threads::Threads)
else()
  target_link_libraries(nimbo_deps INTERFACE ${NIMBO_DEPS_LDFLAGS} Threads::Threads)
endif()
# nlohmann-json and Boost (Beast, Asio) are header-only here.
