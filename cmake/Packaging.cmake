# What `cmake --install` puts where, the Markdown reference that nimbo writes of itself, and
# the Debian package (`cpack`) of both programs.
include(GNUInstallDirs)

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

# The programs are fully static, so the package depends on no other package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nimbo)
set(CPACK_PACKAGE_VERSION ${NIMBO_EFFECTIVE_VERSION})
set(CPACK_PACKAGE_VENDOR "Gridara")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The Gridara Tool: command-line client of the Gridara platform")
set(CPACK_PACKAGE_DESCRIPTION "nimbo lists, creates and deletes deployments, queries the local API
service and writes Markdown documentation of its commands. nimbo-emulator
serves the local API service with in-memory state for development and tests.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Gridara Tool maintainers <nimbo@gridara.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # nimbo_<version>_<architecture>.deb
set(CPACK_STRIP_FILES ON)
include(CPack)
