# Every build compiles through ccache when it is installed (scripts/install-deps installs it). The
# cache lives where ccache keeps it by default, outside the clone, so that a fresh clone in another
# folder reuses what an earlier one compiled: paths below the source root are hashed relative to
# it (CCACHE_BASEDIR), and the build folder is left out of the hash of builds with line tables
# (CCACHE_NOHASHDIR; the debug information then names the folder of the first build that compiled
# a file, which only a debugger reads).
option(NIMBO_CCACHE "Compile through ccache when it is installed" ON)
find_program(NIMBO_CCACHE_PROGRAM ccache)
if(NIMBO_CCACHE AND NIMBO_CCACHE_PROGRAM)
  get_filename_component(_nimbo_source_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(_nimbo_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${_nimbo_source_root}
    CCACHE_NOHASHDIR=1 ${NIMBO_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_nimbo_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_nimbo_launcher})
endif()
