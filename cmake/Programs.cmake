# How the shipped programs are linked, and what a Windows program carries besides its code.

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
