# Linux on 32-bit Arm with hardware floating point (as the 32-bit Raspberry
# Pi OS), with Debian's cross compiler (g++-arm-linux-gnueabihf); the tests
# run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(planner_triplet arm-linux-gnueabihf)
set(planner_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
