# Linux on 32-bit x86, with Debian's cross compiler (g++-i686-linux-gnu);
# the tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(planner_triplet i686-linux-gnu)
set(planner_qemu qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
