# Loaded by cpack for each generator. The package summary comes from the first line of the root
# command's help, its short description, so the package and `vexmar --help` never disagree:
# "vexmar is a tool for X" becomes "Tool for X", as distributions want a summary that neither
# repeats the package name nor starts with an article.
execute_process(
  COMMAND ${VEXMAR_BIN} --help
  OUTPUT_VARIABLE _vexmar_help
  RESULT_VARIABLE _vexmar_status)
if(NOT _vexmar_status EQUAL 0)
  message(FATAL_ERROR "${VEXMAR_BIN} --help failed; build the project before packaging")
endif()
string(REGEX MATCH "^[^\n]*" _vexmar_summary "${_vexmar_help}")
string(REGEX REPLACE "^vexmar is (an? |the )?" "" _vexmar_summary "${_vexmar_summary}")
string(SUBSTRING "${_vexmar_summary}" 0 1 _vexmar_first)
string(SUBSTRING "${_vexmar_summary}" 1 -1 _vexmar_rest)
string(TOUPPER "${_vexmar_first}" _vexmar_first)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${_vexmar_first}${_vexmar_rest}")
set(CPACK_RPM_PACKAGE_SUMMARY "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")

# The install components of each format (see Packaging.cmake).
set(_vexmar_components runtime license zsh_site)
if(CPACK_GENERATOR STREQUAL "DEB")
  set(_vexmar_components runtime zsh_vendor debian)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS "")
foreach(_component ${_vexmar_components})
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VEXMAR_BINARY_DIR}" vexmar ${_component} /)
endforeach()

# The tarball holds bin/ and share/ under its top directory, to unpack into any prefix.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  set(CPACK_PACKAGE_FILE_NAME "vexmar-${CPACK_PACKAGE_VERSION}-linux-${CPACK_VEXMAR_PROCESSOR}")
endif()
