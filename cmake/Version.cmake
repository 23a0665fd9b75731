# Version: the build setting if given, else the commit's date, time and hash in the
# form 20191029.144741.87a7d78768, else a fixed development stamp.
if(NIMBO_VERSION STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${GIT_EXECUTABLE} log -1 --date=format-local:%Y%m%d.%H%M%S --format=%cd.%H
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE _nimbo_git_stamp
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _nimbo_git_rc)
    if(_nimbo_git_rc EQUAL 0 AND _nimbo_git_stamp MATCHES "^([0-9]+\\.[0-9]+)\\.([0-9a-f]+)$")
      string(SUBSTRING "${CMAKE_MATCH_2}" 0 10 _nimbo_hash)
      set(NIMBO_EFFECTIVE_VERSION "${CMAKE_MATCH_1}.${_nimbo_hash}")
    endif()
  endif()
  if(NOT NIMBO_EFFECTIVE_VERSION)
    set(NIMBO_EFFECTIVE_VERSION "00000000.000000.0000000000")
  endif()
else()
  set(NIMBO_EFFECTIVE_VERSION "${NIMBO_VERSION}")
endif()
message(STATUS "nimbo version: ${NIMBO_EFFECTIVE_VERSION}")
