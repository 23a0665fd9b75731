# The Windows package (`cpack`): nimbo_<version>_windows_amd64.zip, one folder holding both
# programs, the Markdown reference, a short README and the licence notices of everything linked
# into the programs.
install(TARGETS nimbo nimbo-emulator RUNTIME DESTINATION .)
# The reference as it is kept in the repository: the Windows program writes the same bytes (a
# test holds it to the golden pages), and writing it here would need Wine at build time.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/reference/ DESTINATION reference)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)

# The licences: those of the Linux package, less the C library that Windows provides itself,
# plus the MinGW-w64 runtime and GCC's, which the static link includes.
file(READ ${CMAKE_SOURCE_DIR}/packaging/copyright _nimbo_copyright)
string(REGEX REPLACE "Files: static/glibc/\\*\n[^\n]*\n[^\n]*\n[^\n]*\n\n" ""
  _nimbo_copyright "${_nimbo_copyright}")
string(REGEX REPLACE "\nLicense: LGPL-2\\.1\\+\n( [^\n]*\n)*" "\n"
  _nimbo_copyright "${_nimbo_copyright}")
string(REPLACE "Comment: libstdc++, libgcc and libatomic of GCC 12 (gcc-12-base)."
  "Comment: libstdc++ and libgcc of MinGW-w64 GCC 12 (gcc-mingw-w64-base); the full notice is\n in gcc-runtime.txt."
  _nimbo_copyright "${_nimbo_copyright}")
string(REPLACE "\nFiles: static/gcc-runtime/*"
  "\nFiles: static/mingw-w64-runtime/*\nCopyright: 2009-2016 the mingw-w64 project\nLicense: ZPL-2.1 and others\nComment: The MinGW-w64 C runtime and winpthreads (mingw-w64-common); the full notice,\n with every licence it names, is in mingw-w64-runtime.txt.\n\nFiles: static/gcc-runtime/*"
  _nimbo_copyright "${_nimbo_copyright}")
set(_nimbo_licenses ${CMAKE_BINARY_DIR}/licenses)
file(WRITE ${_nimbo_licenses}/copyright.txt "${_nimbo_copyright}")
configure_file(/usr/share/doc/mingw-w64-common/copyright
  ${_nimbo_licenses}/mingw-w64-runtime.txt COPYONLY)
configure_file(/usr/share/doc/gcc-mingw-w64-base/copyright ${_nimbo_licenses}/gcc-runtime.txt
  COPYONLY)
install(DIRECTORY ${_nimbo_licenses}/ DESTINATION licenses)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME nimbo)
set(CPACK_PACKAGE_VERSION ${NIMBO_EFFECTIVE_VERSION})
set(CPACK_PACKAGE_VENDOR "Gridara")
set(CPACK_PACKAGE_FILE_NAME nimbo_${NIMBO_EFFECTIVE_VERSION}_windows_amd64)
set(CPACK_STRIP_FILES ON)
include(CPack)
