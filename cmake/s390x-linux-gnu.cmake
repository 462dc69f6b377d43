# Cross-compiles for Linux on 64-bit IBM Z, a big-endian CPU (Debian's s390x) with Debian's
# g++-s390x-linux-gnu; what is built runs under qemu-s390x.
set(QUELP_CROSS_TRIPLE s390x-linux-gnu)
set(QUELP_QEMU qemu-s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
