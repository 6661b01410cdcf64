# The template stays a plain YAML file in the source tree. At build time its ${...} settings
# are filled in and the result is wrapped in a raw string literal header.
function(vexmar_embed_template source filled header)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND}
      -DSOURCE=${source} -DFILLED=${filled} -DHEADER=${header}
      -DVEXMAR_PRIMARY_SERVER=${VEXMAR_PRIMARY_SERVER}
      -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${source}"
    VERBATIM)
endfunction()
