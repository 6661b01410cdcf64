add_library(vexmar_settings INTERFACE)
target_compile_definitions(vexmar_settings INTERFACE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
if(VEXMAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VEXMAR_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Every object gets the fuzzer's coverage hooks; the fuzz targets link its main.
  if(NOT VEXMAR_SANITIZE)
    set(VEXMAR_SANITIZE "address;undefined")
  endif()
  list(APPEND VEXMAR_SANITIZE fuzzer-no-link)
endif()
if(VEXMAR_SANITIZE)
  if(VEXMAR_STATIC)
    message(FATAL_ERROR "VEXMAR_SANITIZE and VEXMAR_STATIC cannot be combined; set VEXMAR_STATIC=OFF")
  endif()
  string(REPLACE ";" "," _vexmar_sanitizers "${VEXMAR_SANITIZE}")
  target_compile_options(vexmar_settings INTERFACE -fsanitize=${_vexmar_sanitizers} -fno-omit-frame-pointer)
  target_link_options(vexmar_settings INTERFACE -fsanitize=${_vexmar_sanitizers})
  # A finding must fail the run, not scroll past: undefined behaviour stops the process too.
  if("undefined" IN_LIST VEXMAR_SANITIZE)
    target_compile_options(vexmar_settings INTERFACE -fno-sanitize-recover=all)
    target_link_options(vexmar_settings INTERFACE -fno-sanitize-recover=all)
  endif()
  target_compile_definitions(vexmar_settings INTERFACE VEXMAR_SANITIZED=1)
endif()
# Hardening of everything we compile: stack canaries and probes, control-flow protection, and
# checked string and memory calls where the optimiser can see buffer sizes (so not in Debug).
# Sanitizers bring their own checks of those calls, and the fortified ones would hide findings.
target_compile_options(vexmar_settings INTERFACE
  -fstack-protector-strong -fstack-clash-protection -fcf-protection)
if(NOT VEXMAR_SANITIZE)
  target_compile_definitions(vexmar_settings INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=3>)
endif()
# Relocations resolved at start and the table made read-only afterwards; no executable stack.
target_link_options(vexmar_settings INTERFACE
  -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
