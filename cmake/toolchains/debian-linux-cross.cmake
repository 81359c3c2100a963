# What the Linux toolchain files share: Debian's cross compiler for
# `planner_triplet` (set by the including file), its libraries and headers
# under /usr/<triplet>, and qemu-user to run what it builds.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${planner_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${planner_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${planner_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${planner_qemu} -L /usr/${planner_triplet})
