# wasm32 with Debian's Emscripten (package emscripten); the tests run under
# node. The build makes planner.js, the program for node, and the page
# planner.html (see web/).
set(planner_emscripten_root /usr/share/emscripten)
if(DEFINED ENV{EMSCRIPTEN_ROOT})
  set(planner_emscripten_root $ENV{EMSCRIPTEN_ROOT})
endif()
include(${planner_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# Emscripten's optimizer runs on node and needs Debian's node modules.
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# The node that runs the tests and builds the page: the first on PATH, or
# -Dplanner_node=PATH (tests/check.sh runs them on Debian 12's own node too).
find_program(planner_node NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${planner_node})
