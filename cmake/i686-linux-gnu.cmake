# Cross-compiles for Linux on 32-bit x86 (Debian's i386) with Debian's
# g++-i686-linux-gnu; what is built runs under qemu-i386.
set(QUELP_CROSS_TRIPLE i686-linux-gnu)
set(QUELP_QEMU qemu-i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
# The tests are linked statically: see tests/CMakeLists.txt.
set(QUELP_STATIC_TESTS ON)
