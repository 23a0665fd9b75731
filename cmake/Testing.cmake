# The tests: GoogleTest (Debian's source tree, built with the cross-compiler, for the Windows
# build), the flags of test code, and nimbo_test().
if(NIMBO_TESTS AND WIN32)
  set(NIMBO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's source tree, built with the cross-compiler (Debian: package googletest)")
  set(INSTALL_GTEST OFF)
  add_subdirectory(${NIMBO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
elseif(NIMBO_TESTS)
  find_package(GTest REQUIRED)
endif()

# Test code is compiled without optimisation in every build type: it runs for moments, and
# optimising it took about a third of a build's compile time.
add_library(nimbo_test_code INTERFACE)
target_compile_options(nimbo_test_code INTERFACE -O0)

# nimbo_test(<name> [E2E] SOURCES <files> LIBS <targets> [DEPENDS <programs>]): one gtest
# executable whose cases CTest runs one by one, labelled "unit" (also run under the sanitizers)
# or "e2e"; DEPENDS names the programs it runs as processes, built before it.
function(nimbo_test name)
  cmake_parse_arguments(T "E2E" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  set(label unit)
  if(T_E2E)
    # The sanitizer build covers the unit tests; process-level tests run the shipped binaries.
    if(NIMBO_SANITIZE)
      return()
    endif()
    set(label e2e)
  endif()
  if(NOT NIMBO_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  nimbo_windows_manifest(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main nimbo_warnings
    nimbo_test_code)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  include(GoogleTest)
  # Cases keep their index in the name: the value of a structure prints as its bytes, which
  # differ from run to run and can coincide, and a duplicate name loses its properties.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    NO_PRETTY_VALUES ${NIMBO_TEST_DISCOVERY}
    PROPERTIES LABELS ${label} ENVIRONMENT "NIMBO_BUILD_DIR=${CMAKE_BINARY_DIR}"
      ${NIMBO_TEST_PROPERTIES})
endfunction()
