# Runs the Windows build's test programs under Wine: CTest starts every one of them through
# CMAKE_CROSSCOMPILING_EMULATOR, in a Wine prefix of the build tree's own, quiet, with UTF-8
# arguments. One wineserver serves the whole test run (a process then starts in about 0.1 s
# instead of 1 s): CTest starts it before it lists the tests of the programs, and the fixture
# `wine` stops it after the last test.
find_program(NIMBO_WINE wine REQUIRED)
find_program(NIMBO_WINESERVER wineserver REQUIRED)
# Wine's preloader reserves the fixed addresses Wine needs before anything else is mapped.
# Without it the 64-bit loader reserves them only once it runs, after the kernel has put the
# loader's heap at a random place, and one process start in some thousands fails with
# CreateProcess error 1359 when that heap covers 0x7ffe0000 (tests/wine/process_start_win.cc).
find_program(NIMBO_WINE_PRELOADER wine64-preloader HINTS /usr/lib/wine)
if(NOT NIMBO_WINE_PRELOADER)
  message(FATAL_ERROR "Wine's preloader (wine64-preloader) is missing: without it a Wine process "
    "start fails now and then with error 1359. Install it: scripts/install-deps (Debian package "
    "wine64-preloader).")
endif()
set(_nimbo_wine_env /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all LANG=C.UTF-8)
set(CMAKE_CROSSCOMPILING_EMULATOR ${_nimbo_wine_env} ${NIMBO_WINE})

# Read by CTest before any test program is asked for its tests. The server stays up for a
# minute after its last process, so a run stopped early does not leave it behind. wineserver
# cannot start without its prefix, so in a new build tree the first process makes the prefix
# (several seconds) under a server that Wine starts itself, which Debian's Wine starts with no
# persistence: it is waited out first. Left serving the run, it would stop whenever no test
# process happened to run, the next process would start a server again (seconds, with Wine's
# services), and a process connecting just as one stopped would find its connection reset
# ("wine client error:0: recvmsg: Connection reset by peer").
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine_session.cmake CONTENT [==[
execute_process(COMMAND @_nimbo_wine_env@ sh -c [=[
  exec </dev/null >/dev/null 2>&1
  [ -d "$WINEPREFIX" ] || { '@NIMBO_WINE@' cmd /c exit; '@NIMBO_WINESERVER@' -w; }
  '@NIMBO_WINESERVER@' -p60
  status=$?
  # 2: a server serves the prefix already (an earlier run's).
  [ "$status" -eq 2 ] || exit "$status"
]=] RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wineserver for the tests under Wine did not start (exit status ${status})")
endif()
]==] @ONLY)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
  ${CMAKE_BINARY_DIR}/wine_session.cmake)

add_test(NAME wine_stop COMMAND ${_nimbo_wine_env} sh -c "'${NIMBO_WINESERVER}' -k || true")
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine LABELS "unit;e2e")

# For nimbo_test: every test needs the server, and the first listing also makes the prefix.
set(NIMBO_TEST_DISCOVERY DISCOVERY_TIMEOUT 120)
set(NIMBO_TEST_PROPERTIES FIXTURES_REQUIRED wine)
