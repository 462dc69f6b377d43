# Cross-compiles for Linux on 32-bit ARM with hardware floating point; its
# row of packaging/cpus says the rest.
set(QUELP_CROSS_TRIPLE arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
