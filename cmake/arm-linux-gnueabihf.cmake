# Cross-compiles for Linux on 32-bit ARM with hardware floating point (Debian's armhf) with Debian's
# g++-arm-linux-gnueabihf; what is built runs under qemu-arm.
set(QUELP_CROSS_TRIPLE arm-linux-gnueabihf)
set(QUELP_QEMU qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
