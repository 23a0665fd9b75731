# The numbers Windows keeps for a release, derived from nimbo's version (date.time.hash in UTC,
# cmake/Version.cmake), which fits none of Windows's forms as it is:
#
# - MSI product version, major.minor.build with at most 255.255.65535, compared field by field
#   (Windows Installer ignores a fourth field). N = seconds from 2000-01-01 00:00:00 UTC to the
#   version's date and time, split as a 32-bit number: major = N / 2^24, minor = N / 2^16 % 256,
#   build = N % 2^16. Comparing the fields compares N, so every later second gives a higher
#   product version, up to 2136-02-07 06:28:15 (255.255.65535).
#   Example: 20191029.144741.87a7d78768 -> N = 625675661 -> 37.75.3469.
# - File version of the programs' VERSIONINFO resource, four 16-bit fields: year, month * 100 +
#   day, hour * 100 + minute, second (2019.1029.1447.41); it too rises with every second, and
#   Windows Installer compares it when an upgrade meets a program already in place.
# - Product code: a name-based (SHA-1) UUID of the whole version in the namespace of the upgrade
#   code, so that every version is a product of its own and a rebuild of one is the same.
#
# The development stamp 00000000.000000.* (a build outside git) maps to 0.0.0 and 0.0.0.0, below
# every release. Any other version must have this form with a valid date from 2000 on.
#
# Run as a script (cmake -D NIMBO_MAP_VERSION=<version> -P WindowsVersion.cmake) it prints
# msi_version=, file_version= and product_code= lines for packaging/windows/make-msi.

# The identity of the product across all its versions: an MSI of a later version replaces one
# installed with the same upgrade code. Never change it.
set(NIMBO_MSI_UPGRADE_CODE "3D0F6A52-8E1B-4C57-9F7A-2B64C1E9D803")

# nimbo_windows_version(<version> <msi version var> <file version var> <product code var>)
# Sets the three variables in the caller's scope, or stops with a message naming the version.
function(nimbo_windows_version version msi_var file_var code_var)
  # Windows Installer wants its codes in capitals.
  string(UUID code NAMESPACE ${NIMBO_MSI_UPGRADE_CODE} NAME "${version}" TYPE SHA1 UPPER)
  set(${code_var} ${code} PARENT_SCOPE)
  if(version MATCHES "^00000000\\.000000\\.[0-9A-Za-z]+$")
    set(${msi_var} 0.0.0 PARENT_SCOPE)
    set(${file_var} 0.0.0.0 PARENT_SCOPE)
    return()
  endif()
  set(form "the form YYYYMMDD.HHMMSS.<hash>, a valid UTC date and time from 2000 to 2136")
  if(NOT version MATCHES "^([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])\\.([0-9][0-9])([0-9][0-9])([0-9][0-9])\\.[0-9A-Za-z]+$")
    message(FATAL_ERROR "The Windows build needs a version of ${form}; got \"${version}\"")
  endif()
  set(fields ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5}
    ${CMAKE_MATCH_6})
  # Leading zeros stripped: each field is read as a decimal number.
  list(TRANSFORM fields REPLACE "^0+([0-9])" "\\1")
  list(POP_FRONT fields year month day hour minute second)

  set(month_days 31 28 31 30 31 30 31 31 30 31 30 31)
  math(EXPR by4 "${year} % 4")
  math(EXPR by100 "${year} % 100")
  math(EXPR by400 "${year} % 400")
  if((by4 EQUAL 0 AND NOT by100 EQUAL 0) OR by400 EQUAL 0)
    set(leap 1)
  else()
    set(leap 0)
  endif()
  if(month GREATER_EQUAL 1 AND month LESS_EQUAL 12)
    math(EXPR index "${month} - 1")
    list(GET month_days ${index} last_day)
    if(month EQUAL 2)
      math(EXPR last_day "${last_day} + ${leap}")
    endif()
  else()
    set(last_day 0)
  endif()
  if(year LESS 2000 OR day LESS 1 OR day GREATER last_day OR hour GREATER 23
      OR minute GREATER 59 OR second GREATER 59)
    message(FATAL_ERROR "The Windows build needs a version of ${form}; got \"${version}\"")
  endif()

  # Days from 1970-01-01 to the date, counted in 400-year cycles of years that start in March
  # (so that a leap day comes last), less the 10957 days from 1970 to 2000.
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
    math(EXPR m "${month} + 9")
  else()
    set(y ${year})
    math(EXPR m "${month} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR days "${era} * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + (153 * ${m} + 2) / 5 + ${day} - 1 - 719468 - 10957")
  math(EXPR seconds "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second}")
  if(seconds GREATER 4294967295)
    message(FATAL_ERROR "The Windows build needs a version of ${form}; got \"${version}\"")
  endif()
  math(EXPR major "${seconds} / 16777216")
  math(EXPR minor "${seconds} / 65536 % 256")
  math(EXPR build "${seconds} % 65536")
  set(${msi_var} ${major}.${minor}.${build} PARENT_SCOPE)
  math(EXPR month_day "${month} * 100 + ${day}")
  math(EXPR hour_minute "${hour} * 100 + ${minute}")
  set(${file_var} ${year}.${month_day}.${hour_minute}.${second} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED NIMBO_MAP_VERSION)
  nimbo_windows_version("${NIMBO_MAP_VERSION}" msi file code)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo
    "msi_version=${msi}\nfile_version=${file}\nproduct_code=${code}\nupgrade_code=${NIMBO_MSI_UPGRADE_CODE}")
endif()
