# Linux on 64-bit Arm, with Debian's cross compiler (g++-aarch64-linux-gnu);
# the tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(planner_triplet aarch64-linux-gnu)
set(planner_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
