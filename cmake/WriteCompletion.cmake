# Writes PROGRAM's completion script for SHELL_NAME to OUTPUT (cmake -P script).
execute_process(
  COMMAND ${PROGRAM} completion ${SHELL_NAME}
  OUTPUT_FILE ${OUTPUT}.tmp
  ERROR_VARIABLE log
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} completion ${SHELL_NAME} failed (${status}):\n${log}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
