# The Windows release numbers of cmake/WindowsVersion.cmake. Run: cmake -P windows_version_test.cmake
# The expected product versions were computed apart from the module, as seconds since
# 2000-01-01 00:00:00 UTC split into 8, 8 and 16 bits.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/WindowsVersion.cmake)

set(failures 0)
macro(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# version | MSI product version | file version
set(cases
  "20191029.144741.87a7d78768|37.75.3469|2019.1029.1447.41"
  "20000101.000000.0a|0.0.0|2000.101.0.0"
  "20000101.181215.0a|0.0.65535|2000.101.1812.15"  # the last second before build carries
  "20000101.181216.0a|0.1.0|2000.101.1812.16"
  "20000713.042015.0a|0.255.65535|2000.713.420.15"  # the last second before minor carries
  "20000713.042016.0a|1.0.0|2000.713.420.16"
  "20240229.000000.0a|45.114.34176|2024.229.0.0"     # a leap day
  "20261217.205752.0a|50.183.2384|2026.1217.2057.52"
  "21000228.235959.0a|188.102.56319|2100.228.2359.59" # 2100 has no leap day
  "21000301.000000.0a|188.102.56320|2100.301.0.0"
  "21360207.062815.0a|255.255.65535|2136.207.628.15"  # the last that fits
  "00000000.000000.0000000000|0.0.0|0.0.0.0")         # a build outside git
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 version)
  list(GET case 1 want_msi)
  list(GET case 2 want_file)
  nimbo_windows_version(${version} msi file code)
  if(NOT msi STREQUAL want_msi OR NOT file STREQUAL want_file)
    fail("${version}: got ${msi} and ${file}, want ${want_msi} and ${want_file}")
  endif()
endforeach()

# Each version is later than the one before it by one second or across a day, month or year:
# both numbers rise.
set(previous "")
foreach(version 20000229.235959 20000301.000000 20001231.235959 20010101.000000 20191029.144741
    20191029.144742 20191029.150000 20191030.000000 20191101.000000 21000101.000000)
  nimbo_windows_version(${version}.0a msi file code)
  if(previous AND NOT (msi VERSION_GREATER previous_msi AND file VERSION_GREATER previous_file))
    fail("${version} (${msi}, ${file}) is not above ${previous} (${previous_msi}, ${previous_file})")
  endif()
  set(previous ${version})
  set(previous_msi ${msi})
  set(previous_file ${file})
endforeach()

# Every version is a product of its own; a rebuild of one is the same product.
nimbo_windows_version(20191029.144741.87a7d78768 msi file code_a)
nimbo_windows_version(20191029.144741.87a7d78768 msi file code_b)
nimbo_windows_version(20191029.144741.87a7d78769 msi file code_c)
string(LENGTH "${code_a}" length)
if(NOT code_a STREQUAL code_b OR code_a STREQUAL code_c OR NOT length EQUAL 36
    OR NOT code_a MATCHES "^[0-9A-F]+-[0-9A-F]+-5[0-9A-F]+-[89AB][0-9A-F]+-[0-9A-F]+$")
  fail("product codes: ${code_a}, ${code_b} (same version), ${code_c} (another)")
endif()

# What cannot be a release's version stops the build with a message that names it.
foreach(version 1.2.3 20191029.144741 20191029.144741. 2019102.144741.0a 20191329.000000.0a
    20190001.000000.0a 20190100.000000.0a 20190931.000000.0a 20230229.000000.0a
    21000229.000000.0a 20190101.240000.0a 20190101.006000.0a 20190101.000060.0a
    19991231.235959.0a 21360207.062816.0a "20191029.144741.0a b" "00000000.000000.0\"x")
  execute_process(COMMAND ${CMAKE_COMMAND} -D "NIMBO_MAP_VERSION=${version}"
    -P ${CMAKE_CURRENT_LIST_DIR}/../cmake/WindowsVersion.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0 OR NOT err MATCHES "got \"${version}\"")
    fail("${version} was taken (status ${status}): ${out}${err}")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failed")
endif()
