# Cross-compiles for Linux on 64-bit ARM; its row of packaging/cpus says the rest.
set(QUELP_CROSS_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
