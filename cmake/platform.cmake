# The platform layer (src/platform/platform.h): files, the console and the
# process, one implementation for each system, and the output stream on it.
# The programs link the one for the system they are built for; the page's
# build links the browser's, and its tests for node the POSIX one, whose
# file calls emscripten makes on the real files. Each is defined here, in
# one way.
#
# quelp_add_platform(<name> SYSTEM posix|win32|browser)
# quelp_add_output_stream(<name> PLATFORM <target>)
#
# quelp_add_platform defines the static library <name>, the platform layer
# of that system; quelp_add_output_stream the static library <name>, the
# output stream (src/output/) on the platform layer <target>. Both are
# built with the hardening flags where quelp_hardening is defined.

function(quelp_add_platform name)
  cmake_parse_arguments(PARSE_ARGV 1 platform "" "SYSTEM" "")
  if(platform_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quelp_add_platform: unknown arguments ${platform_UNPARSED_ARGUMENTS}")
  endif()
  cmake_path(SET src NORMALIZE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src")
  if(platform_SYSTEM STREQUAL "posix")
    set(sources ${src}/platform/posix.cpp ${src}/platform/posix_terminal.cpp ${src}/platform/byte_names.cpp)
  elseif(platform_SYSTEM STREQUAL "win32")
    set(sources ${src}/platform/win32.cpp)
  elseif(platform_SYSTEM STREQUAL "browser")
    set(sources ${src}/platform/browser.cpp ${src}/platform/byte_names.cpp)
  else()
    message(FATAL_ERROR "quelp_add_platform: no platform layer for ${platform_SYSTEM}")
  endif()
  add_library(${name} STATIC ${sources} ${src}/platform/visible.cpp)
  target_include_directories(${name} PUBLIC ${src})
  if(TARGET quelp_hardening)
    target_link_libraries(${name} PRIVATE quelp_hardening)
  endif()
endfunction()

function(quelp_add_output_stream name)
  cmake_parse_arguments(PARSE_ARGV 1 output "" "PLATFORM" "")
  if(output_UNPARSED_ARGUMENTS OR NOT output_PLATFORM)
    message(FATAL_ERROR "quelp_add_output_stream: give PLATFORM <target> alone")
  endif()
  cmake_path(SET src NORMALIZE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src")
  add_library(${name} STATIC ${src}/output/output_stream.cpp)
  target_link_libraries(${name} PUBLIC ${output_PLATFORM})
  if(TARGET quelp_hardening)
    target_link_libraries(${name} PRIVATE quelp_hardening)
  endif()
endfunction()
