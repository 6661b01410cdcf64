# Script mode: fill SOURCE's ${VAR} settings into FILLED, then write HEADER holding its bytes.
file(READ ${SOURCE} text)
string(REPLACE "\${VEXMAR_PRIMARY_SERVER}" "${VEXMAR_PRIMARY_SERVER}" text "${text}")
file(WRITE ${FILLED} "${text}")
string(FIND "${text}" ")vexmar_embed\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SOURCE} holds the raw string delimiter")
endif()
file(WRITE ${HEADER} "#pragma once\n// Generated from ${SOURCE}; edit that file instead.\n"
  "namespace vexmar::embeds::generated {\n"
  "inline constexpr char kTemplateText[] = R\"vexmar_embed(${text})vexmar_embed\";\n"
  "}  // namespace vexmar::embeds::generated\n")
