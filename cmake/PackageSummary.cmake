# Loaded by cpack for each generator. The package summary is the first line of the root command's help, which is
# its short description, so the package and `vexmar --help` never disagree.
execute_process(
  COMMAND ${VEXMAR_BIN} --help
  OUTPUT_VARIABLE _vexmar_help
  RESULT_VARIABLE _vexmar_status)
if(NOT _vexmar_status EQUAL 0)
  message(FATAL_ERROR "${VEXMAR_BIN} --help failed; build the project before packaging")
endif()
string(REGEX MATCH "^[^\n]*" CPACK_PACKAGE_DESCRIPTION_SUMMARY "${_vexmar_help}")
set(CPACK_RPM_PACKAGE_SUMMARY "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")

# The tarball holds bin/ and share/ under its top directory, to unpack into any prefix.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  set(CPACK_PACKAGE_FILE_NAME "vexmar-${CPACK_PACKAGE_VERSION}-linux-${CPACK_VEXMAR_PROCESSOR}")
endif()
