# Strict warnings for our own code; generated and third-party headers come in as SYSTEM.
add_library(nimbo_warnings INTERFACE)
target_compile_options(nimbo_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(NIMBO_WERROR)
  target_compile_options(nimbo_warnings INTERFACE -Werror)
endif()

# Test code is compiled without optimisation in every build type: it runs for moments, and
# optimising it took about a third of a build's compile time.
add_library(nimbo_test_code INTERFACE)
target_compile_options(nimbo_test_code INTERFACE -O0)

if(NIMBO_SANITIZE)
  set(NIMBO_STATIC OFF CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Link flags for the shipped executables.
function(nimbo_executable_link target)
  nimbo_windows_manifest(${target})
  if(NIMBO_STATIC)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# On Windows a program's manifest sets UTF-8 as its active code page (cmake/windows/utf8.rc).
function(nimbo_windows_manifest target)
  if(WIN32)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/windows/utf8.rc)
  endif()
endfunction()

# On Windows a shipped program carries a version resource (cmake/windows/version.rc.in): its
# name, what it is, and the build's version. NIMBO_FILE_VERSION comes from
# cmake/WindowsVersion.cmake.
function(nimbo_windows_version_info target description)
  if(WIN32)
    get_target_property(_nimbo_name ${target} OUTPUT_NAME)
    if(NOT _nimbo_name)
      set(_nimbo_name ${target})
    endif()
    set(_nimbo_description "${description}")
    string(REPLACE "." "," _nimbo_file_version_commas ${NIMBO_FILE_VERSION})
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
  endif()
endfunction()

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
