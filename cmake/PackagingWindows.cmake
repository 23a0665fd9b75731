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
# Each edit must change the text: an edit that matches nothing (packaging/copyright was reworded)
# stops the configuration instead of shipping the Linux notices unchanged.
function(_nimbo_edit_copyright kind pattern replacement)
  if(kind STREQUAL "REGEX")
    string(REGEX REPLACE "${pattern}" "${replacement}" edited "${_nimbo_copyright}")
  else()
    string(REPLACE "${pattern}" "${replacement}" edited "${_nimbo_copyright}")
  endif()
  if(edited STREQUAL _nimbo_copyright)
    message(FATAL_ERROR "packaging/copyright no longer holds what the Windows notices edit: "
      "${pattern} (cmake/PackagingWindows.cmake)")
  endif()
  set(_nimbo_copyright "${edited}" PARENT_SCOPE)
endfunction()
_nimbo_edit_copyright(REGEX "Files: static/glibc/\\*\n[^\n]*\n[^\n]*\n[^\n]*\n\n" "")
_nimbo_edit_copyright(REGEX "\nLicense: LGPL-2\\.1\\+\n( [^\n]*\n)*" "\n")
_nimbo_edit_copyright(TEXT "Comment: libstdc++, libgcc and libatomic of GCC 12 (gcc-12-base)."
  "Comment: libstdc++ and libgcc of MinGW-w64 GCC 12 (gcc-mingw-w64-base); the full notice is\n in gcc-runtime.txt.")
_nimbo_edit_copyright(TEXT "\nFiles: static/gcc-runtime/*"
  "\nFiles: static/mingw-w64-runtime/*\nCopyright: 2009-2016 the mingw-w64 project\nLicense: ZPL-2.1 and others\nComment: The MinGW-w64 C runtime and winpthreads (mingw-w64-common); the full notice,\n with every licence it names, is in mingw-w64-runtime.txt.\n\nFiles: static/gcc-runtime/*")
set(_nimbo_licenses ${CMAKE_BINARY_DIR}/licenses)
file(WRITE ${_nimbo_licenses}/copyright.txt "${_nimbo_copyright}")
configure_file(/usr/share/doc/mingw-w64-common/copyright
  ${_nimbo_licenses}/mingw-w64-runtime.txt COPYONLY)
configure_file(/usr/share/doc/gcc-mingw-w64-base/copyright ${_nimbo_licenses}/gcc-runtime.txt
  COPYONLY)
install(DIRECTORY ${_nimbo_licenses}/ DESTINATION licenses)

# The installer: nimbo_<version>_windows_amd64.msi beside the zip, with every build, and its
# winget manifest in winget/ (packaging/windows/make-msi), made from the same files the zip holds
# (staged in msi-stage/ by the install rules above, stripped as CPack strips them).
option(NIMBO_SIGN "Sign the Windows programs, zip contents and installer (scripts/sign-windows)" OFF)
set(NIMBO_DOWNLOAD_URL "https://downloads.gridara.example/nimbo" CACHE STRING
  "Where releases are downloaded from: the winget manifest names <this>/<version>/<installer>")
foreach(tool wixl wixl-heat msibuild)
  find_program(NIMBO_${tool} ${tool})
  if(NOT NIMBO_${tool})
    message(FATAL_ERROR "${tool} is missing: the Windows installer needs msitools and wixl (scripts/install-deps)")
  endif()
endforeach()
if(NIMBO_SIGN)
  find_program(NIMBO_OSSLSIGNCODE osslsigncode REQUIRED)
endif()
set(NIMBO_MSI ${CMAKE_BINARY_DIR}/nimbo_${NIMBO_EFFECTIVE_VERSION}_windows_amd64.msi)
set(_nimbo_stage ${CMAKE_BINARY_DIR}/msi-stage)
file(GLOB _nimbo_reference CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/reference/*.md)
set(_nimbo_sign NIMBO_SIGN=$<BOOL:${NIMBO_SIGN}>)
add_custom_command(OUTPUT ${NIMBO_MSI} ${CMAKE_BINARY_DIR}/winget/Gridara.nimbo.yaml
    ${CMAKE_BINARY_DIR}/winget/Gridara.nimbo.installer.yaml
    ${CMAKE_BINARY_DIR}/winget/Gridara.nimbo.locale.en-US.yaml
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_nimbo_stage}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${_nimbo_stage} --strip
  COMMAND ${CMAKE_COMMAND} -E env ${_nimbo_sign}
    ${CMAKE_SOURCE_DIR}/packaging/windows/make-msi ${_nimbo_stage} ${NIMBO_EFFECTIVE_VERSION}
    ${CMAKE_BINARY_DIR} ${NIMBO_DOWNLOAD_URL}
  DEPENDS nimbo nimbo-emulator ${CMAKE_SOURCE_DIR}/packaging/windows/make-msi
    ${CMAKE_SOURCE_DIR}/packaging/windows/nimbo.wxs
    ${CMAKE_SOURCE_DIR}/packaging/windows/Environment.idt
    ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt ${CMAKE_SOURCE_DIR}/cmake/WindowsVersion.cmake
    ${_nimbo_reference}
  COMMENT "Building the Windows installer nimbo_${NIMBO_EFFECTIVE_VERSION}_windows_amd64.msi"
  VERBATIM)
add_custom_target(msi ALL DEPENDS ${NIMBO_MSI})

# A signed build signs the programs in the zip too, after CPack has staged and stripped them.
if(NIMBO_SIGN)
  set(CPACK_NIMBO_SIGN_COMMAND ${CMAKE_SOURCE_DIR}/scripts/sign-windows)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/windows/sign-staged.cmake)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME nimbo)
set(CPACK_PACKAGE_VERSION ${NIMBO_EFFECTIVE_VERSION})
set(CPACK_PACKAGE_VENDOR "Gridara")
set(CPACK_PACKAGE_FILE_NAME nimbo_${NIMBO_EFFECTIVE_VERSION}_windows_amd64)
set(CPACK_STRIP_FILES ON)
include(CPack)
