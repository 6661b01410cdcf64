# Warnings for our own targets only; third-party headers come in as system includes.
add_library(vexmar_warnings INTERFACE)
target_compile_options(vexmar_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wnull-dereference -Wcast-align)
# Clang (the fuzz build) has no -Wlogical-op.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(vexmar_warnings INTERFACE -Wlogical-op)
endif()
if(VEXMAR_WERROR)
  target_compile_options(vexmar_warnings INTERFACE -Werror)
endif()
