# Cross-compiles for Linux on 32-bit x86; its row of packaging/cpus says the rest.
set(QUELP_CROSS_TRIPLE i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
# The tests are linked statically: see tests/CMakeLists.txt.
set(QUELP_STATIC_TESTS ON)
