# The decoder's core: the text line reader and the line decoder, with the
# steps of one CPU family, which implement the decoder's interface
# (quelp_decoder_interface): it answers requests (decode/decoding.h),
# gathering its output in the output layer's blocks, and feeds the
# judgement of the text (quelp_judgement) as it goes. The program links
# one, and the tests build more with narrower steps than the CPU takes, to
# check those on any CPU; each is defined here, in one way.
#
# quelp_add_decoder_core(<name> [STEPS x86|wasm|generic] [WITHOUT_AVX2] [OUTPUT <target>])
#
# Defines the static library <name>. STEPS names the steps' files: x86
# (vector steps chosen by the CPU's features when the program runs), wasm
# (WebAssembly's 128-bit vectors, which a browser has or lacks as a whole:
# a module that holds one such instruction loads only where it has them)
# or generic (a word at a time, for any CPU); by default those for the CPU
# the build is for, which QUELP_DECODER_STEPS names (generic for
# WebAssembly, which runs everywhere). WITHOUT_AVX2 leaves the
# thirty-two-byte steps out of the x86 ones, as MinGW builds always do.
# OUTPUT is the output layer the core links, whose blocks it gathers its
# output in (quelp_output by default). The core is built with the hardening flags where
# quelp_hardening is defined.

if(EMSCRIPTEN)
  set(QUELP_DECODER_STEPS generic)  # the page's wasm steps are a module of their own (web/)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(QUELP_DECODER_STEPS x86)
else()
  set(QUELP_DECODER_STEPS generic)
endif()

function(quelp_add_decoder_core name)
  cmake_parse_arguments(PARSE_ARGV 1 core "WITHOUT_AVX2" "STEPS;OUTPUT" "")
  if(core_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quelp_add_decoder_core: unknown arguments ${core_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT core_STEPS)
    set(core_STEPS ${QUELP_DECODER_STEPS})
  endif()
  if(NOT core_OUTPUT)
    set(core_OUTPUT quelp_output)
  endif()

  cmake_path(SET src NORMALIZE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src")
  set(sources
    ${src}/decode/line_reader.cpp
    ${src}/decode/line_decoder.cpp)
  if(core_STEPS STREQUAL "x86")
    list(APPEND sources
      ${src}/decode/cpu_features_x86.cpp
      ${src}/decode/control_marks_x86.cpp
      ${src}/decode/group_steps_x86.cpp)
  elseif(core_STEPS STREQUAL "wasm")
    list(APPEND sources
      ${src}/decode/control_marks_wasm.cpp
      ${src}/decode/group_steps_wasm.cpp)
  elseif(core_STEPS STREQUAL "generic")
    list(APPEND sources
      ${src}/decode/control_marks_generic.cpp
      ${src}/decode/group_steps_generic.cpp)
  else()
    message(FATAL_ERROR "quelp_add_decoder_core: no steps for ${core_STEPS}")
  endif()

  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${src})
  target_link_libraries(${name} PUBLIC quelp_decoder_interface ${core_OUTPUT})
  if(TARGET quelp_hardening)
    target_link_libraries(${name} PRIVATE quelp_hardening)
  endif()
  if(core_STEPS STREQUAL "wasm")
    target_compile_options(${name} PRIVATE -msimd128)
  endif()
  if(core_WITHOUT_AVX2 OR MINGW)
    target_compile_definitions(${name} PRIVATE QUELP_WITHOUT_AVX2)
  endif()
endfunction()
