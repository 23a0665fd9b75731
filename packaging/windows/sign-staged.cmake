# CPack runs this after staging the zip's files, in a build configured with -DNIMBO_SIGN=ON:
# the programs are signed (scripts/sign-windows) before they are packed.
execute_process(COMMAND ${CPACK_NIMBO_SIGN_COMMAND}
    ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/nimbo.exe
    ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/nimbo-emulator.exe
  COMMAND_ERROR_IS_FATAL ANY)
