# The Windows build's libraries: the static mingw-w64 stack (NIMBO_WINDOWS_STACK, see
# cmake/toolchains/mingw-w64-x86_64.cmake) through its CMake packages. The header-only
# libraries come from the build host's Debian packages through a folder that holds only them,
# so that no other host header reaches the cross-compiler.
set(OPENSSL_USE_STATIC_LIBS ON)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(Protobuf CONFIG REQUIRED)
find_package(gRPC CONFIG REQUIRED)
find_package(re2 CONFIG REQUIRED)
find_package(OpenSSL REQUIRED)

set(_nimbo_host_headers ${CMAKE_BINARY_DIR}/host_headers)
foreach(dir fmt nlohmann boost)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
  endif()
  file(MAKE_DIRECTORY ${_nimbo_host_headers})
  file(CREATE_LINK /usr/include/${dir} ${_nimbo_host_headers}/${dir} SYMBOLIC)
endforeach()
target_include_directories(nimbo_deps SYSTEM INTERFACE ${_nimbo_host_headers})
target_include_directories(nimbo_fmt SYSTEM PRIVATE ${_nimbo_host_headers})

# Windows 10 and later; <windows.h> without the parts whose macros clash with Winsock, std::min,
# generated enum values (the graphics header's ERROR) and protobuf's methods (the window
# manager's GetMessage); MinGW's gmtime_r and localtime_r.
target_compile_definitions(nimbo_deps INTERFACE _WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX
  NOGDI NOUSER _POSIX_THREAD_SAFE_FUNCTIONS)
# Every program is fully static, the tests too: Wine finds no MinGW runtime DLL.
add_link_options(-static)
target_link_libraries(nimbo_deps INTERFACE gRPC::grpc++ protobuf::libprotobuf re2::re2
  OpenSSL::SSL OpenSSL::Crypto Threads::Threads ws2_32 mswsock crypt32)
