# Linux on 64-bit IBM Z, big-endian, with Debian's cross compiler
# (g++-s390x-linux-gnu); the tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(planner_triplet s390x-linux-gnu)
set(planner_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
