# Cross-compiles for Linux on 64-bit ARM (Debian's arm64) with Debian's
# g++-aarch64-linux-gnu; what is built runs under qemu-aarch64.
set(QUELP_CROSS_TRIPLE aarch64-linux-gnu)
set(QUELP_QEMU qemu-aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
