# What the toolchain files for other Linux CPUs share: Debian's cross
# compiler for QUELP_CROSS_TRIPLE, its libraries under /usr/QUELP_CROSS_TRIPLE,
# and qemu-user (QUELP_QEMU) to run what is built, the tests included, on
# the CPU it was built for.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QUELP_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QUELP_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${QUELP_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUELP_QEMU} -L /usr/${QUELP_CROSS_TRIPLE})
