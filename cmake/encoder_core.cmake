# The encoder's core: the planner, the encoder and the repair of damaged
# texts, which implement the encoder's interface (quelp_encoder_interface)
# and do no input or output of their own; the repair asks the judgement of
# a text (quelp_judgement) what a mail header and a binary file look like.
# The programs link one, and the page a second with WebAssembly's vectors;
# each is defined here, in one way.
#
# quelp_add_encoder_core(<name> [STEPS wasm|generic])
#
# Defines the static library <name>. STEPS names the steps of the inner
# loops (encode/group_chars.h), the header the encoder includes for them:
# wasm (group_chars_wasm.h, WebAssembly's 128-bit vectors, which a browser
# has or lacks as a whole) or generic (group_chars_generic.h, for any CPU,
# the default).
# The core is built with the hardening flags where quelp_hardening is
# defined.

function(quelp_add_encoder_core name)
  cmake_parse_arguments(PARSE_ARGV 1 core "" "STEPS" "")
  if(core_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quelp_add_encoder_core: unknown arguments ${core_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT core_STEPS)
    set(core_STEPS generic)
  endif()

  cmake_path(SET src NORMALIZE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src")
  add_library(${name} STATIC
    ${src}/encode/planner.cpp
    ${src}/encode/encoder.cpp
    ${src}/encode/encoding.cpp
    ${src}/encode/repair.cpp)
  target_include_directories(${name} PUBLIC ${src})
  target_link_libraries(${name} PUBLIC quelp_encoder_interface)
  if(TARGET quelp_hardening)
    target_link_libraries(${name} PRIVATE quelp_hardening)
  endif()
  if(NOT core_STEPS MATCHES "^(generic|wasm)$")
    message(FATAL_ERROR "quelp_add_encoder_core: no steps for ${core_STEPS}")
  endif()
  target_compile_definitions(${name} PRIVATE QUELP_ENCODER_STEPS="encode/group_chars_${core_STEPS}.h")
  if(core_STEPS STREQUAL "wasm")
    target_compile_options(${name} PRIVATE -msimd128)
  endif()
endfunction()
