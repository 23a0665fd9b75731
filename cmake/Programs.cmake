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
