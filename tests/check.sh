#!/usr/bin/env bash
# Builds the planner and runs every test. Warnings are errors here.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PLANNER_BUILD:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLANNER_WERROR=ON
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs")
