# What the toolchain files for other Linux CPUs share: Debian's cross
# compiler for QUELP_CROSS_TRIPLE, its libraries under /usr/QUELP_CROSS_TRIPLE,
# and qemu-user to run what is built, the tests included, on the CPU it was
# built for. The rest of the CPU's row of packaging/cpus, which the scripts
# read too, is taken from there: its qemu-user program (QUELP_QEMU), its
# CMAKE_SYSTEM_PROCESSOR, and Debian's name for it (QUELP_DEBIAN_ARCH, the
# package's architecture).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../packaging/cpus quelp_cpu_rows REGEX "^[^# \t]")
foreach(quelp_cpu IN LISTS quelp_cpu_rows)
  string(REGEX REPLACE "[ \t]+" ";" quelp_cpu "${quelp_cpu}")  # preset debian triple qemu processor
  list(GET quelp_cpu 2 quelp_cpu_triple)
  if(quelp_cpu_triple STREQUAL QUELP_CROSS_TRIPLE)
    list(GET quelp_cpu 1 QUELP_DEBIAN_ARCH)
    list(GET quelp_cpu 3 QUELP_QEMU)
    list(GET quelp_cpu 4 CMAKE_SYSTEM_PROCESSOR)
  endif()
endforeach()
if(NOT QUELP_QEMU)
  message(FATAL_ERROR "packaging/cpus has no row for ${QUELP_CROSS_TRIPLE}")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QUELP_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QUELP_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${QUELP_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUELP_QEMU} -L /usr/${QUELP_CROSS_TRIPLE})
