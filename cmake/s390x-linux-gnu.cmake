# Cross-compiles for Linux on 64-bit IBM Z, a big-endian CPU; its row of
# packaging/cpus says the rest.
set(QUELP_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
