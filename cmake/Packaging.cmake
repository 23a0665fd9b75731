# What `cmake --install` puts where, the Markdown reference and the manual pages that nimbo
# writes of itself, the shell completion scripts, and the Debian package (`cpack`) of both
# programs with what Debian asks of a package: a copyright file, a changelog, compressed manual
# pages.
include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

install(TARGETS nimbo nimbo-emulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The reference pages as this build's nimbo writes them, rewritten whenever nimbo changes; the
# directory is emptied first so that the pages of a removed command do not linger.
set(NIMBO_REFERENCE_DIR ${CMAKE_BINARY_DIR}/reference)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/reference.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${NIMBO_REFERENCE_DIR}
  COMMAND nimbo doc --output-dir ${NIMBO_REFERENCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/reference.stamp
  DEPENDS nimbo
  COMMENT "Writing the Markdown reference" VERBATIM)
add_custom_target(reference-pages ALL DEPENDS ${CMAKE_BINARY_DIR}/reference.stamp)
install(DIRECTORY ${NIMBO_REFERENCE_DIR}/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/reference)

# The copy kept in the repository; a test fails when it falls behind.
add_custom_target(reference-docs
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_SOURCE_DIR}/docs/reference
  COMMAND nimbo doc --output-dir ${CMAKE_SOURCE_DIR}/docs/reference
  COMMENT "Regenerating docs/reference" VERBATIM)

# The manual pages: one per visible command, written by nimbo-man-pages from the same command
# tree and walk as the Markdown reference, and the emulator's own page; compressed with
# gzip -9n (no name or time stamp inside, so the same pages give the same bytes).
set(NIMBO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${NIMBO_MAN_DIR}
  COMMAND nimbo-man-pages ${NIMBO_MAN_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/emulator/nimbo-emulator.1 ${NIMBO_MAN_DIR}
  COMMAND sh -c "${GZIP} -9nkf \"$0\"/*.1" ${NIMBO_MAN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/man.stamp
  DEPENDS nimbo-man-pages ${CMAKE_SOURCE_DIR}/emulator/nimbo-emulator.1
  COMMENT "Writing the manual pages" VERBATIM)
add_custom_target(man-pages ALL DEPENDS ${CMAKE_BINARY_DIR}/man.stamp)
install(DIRECTORY ${NIMBO_MAN_DIR}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  FILES_MATCHING PATTERN "*.1.gz")

# The copy of nimbo's pages kept in the repository; a test fails when it falls behind.
add_custom_target(man-docs
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_SOURCE_DIR}/docs/man
  COMMAND nimbo-man-pages ${CMAKE_SOURCE_DIR}/docs/man
  COMMENT "Regenerating docs/man" VERBATIM)

# The completion scripts as this build's nimbo prints them, where bash-completion, zsh and fish
# look for the scripts of installed programs.
set(NIMBO_COMPLETION_DIR ${CMAKE_BINARY_DIR}/completions)
set(NIMBO_COMPLETION_SCRIPTS
  ${NIMBO_COMPLETION_DIR}/nimbo ${NIMBO_COMPLETION_DIR}/_nimbo ${NIMBO_COMPLETION_DIR}/nimbo.fish)
add_custom_command(OUTPUT ${NIMBO_COMPLETION_SCRIPTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NIMBO_COMPLETION_DIR}
  COMMAND sh -c "\"$0\" completion bash >\"$1/nimbo\" && \"$0\" completion zsh >\"$1/_nimbo\" && \"$0\" completion fish >\"$1/nimbo.fish\""
    $<TARGET_FILE:nimbo> ${NIMBO_COMPLETION_DIR}
  DEPENDS nimbo
  COMMENT "Writing the shell completion scripts" VERBATIM)
add_custom_target(completion-scripts ALL DEPENDS ${NIMBO_COMPLETION_SCRIPTS})
install(FILES ${NIMBO_COMPLETION_DIR}/nimbo
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${NIMBO_COMPLETION_DIR}/_nimbo
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${NIMBO_COMPLETION_DIR}/nimbo.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Gridara Tool maintainers <nimbo@gridara.example>")

# The licences of nimbo and of every library linked into the programs, in Debian's
# machine-readable format.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A changelog of one entry for this version, dated with the commit (the build time without git),
# so that the same commit gives the same package.
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cD
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE NIMBO_CHANGELOG_DATE
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT NIMBO_CHANGELOG_DATE)
  string(TIMESTAMP NIMBO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP} -9nkf ${CMAKE_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/changelog
  COMMENT "Compressing the changelog" VERBATIM)
add_custom_target(package-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The two findings of Debian's package checker that a fully static build has by design.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME nimbo)

# The programs are fully static, so the package depends on no other package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nimbo)
set(CPACK_PACKAGE_VERSION ${NIMBO_EFFECTIVE_VERSION})
set(CPACK_PACKAGE_VENDOR "Gridara")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line client of the Gridara platform (the Gridara Tool)")
set(CPACK_PACKAGE_DESCRIPTION "nimbo lists, creates and deletes deployments, queries the local API
service and writes Markdown documentation of its commands. nimbo-emulator
serves the local API service with in-memory state for development and tests.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # nimbo_<version>_<architecture>.deb
set(CPACK_STRIP_FILES ON)
include(CPack)
