# Hardening for the programs' ELF builds, as Debian builds its own
# packages: a position-independent executable, the strong stack protector
# and stack clash protection, fortified library calls in optimised builds,
# and a global offset table made read-only before the program starts.
#
# The flags travel with quelp_hardening, which the platform layer, every
# decoder core (the tests' narrow ones too) and the process entry link, so
# every program gets them; the tests' own files keep plain flags.
add_library(quelp_hardening INTERFACE)
if(NOT QUELP_HARDENING OR WIN32)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

target_compile_options(quelp_hardening INTERFACE -fstack-protector-strong)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "QUELP_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    target_compile_options(quelp_hardening INTERFACE ${flag})
  endif()
endforeach()

# The C library fortifies its calls only when the compiler optimises, and
# warns otherwise.
target_compile_definitions(quelp_hardening INTERFACE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)

target_link_options(quelp_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
