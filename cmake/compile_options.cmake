# How every file of the build is compiled and linked, whatever it makes:
# the sanitizers, the fuzz build, what exact doubles take of a processor,
# and the warnings (planner_warnings, which each target of the program's
# own links).

if(PLANNER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz targets' build: everything with coverage for libFuzzer and the
# sanitizers (tests/fuzz/). Undefined behaviour ends the run as a crash, as
# a memory fault does: a report that let the run go on would leave a fuzzing
# run that found it passing.
if(PLANNER_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# The tables are exact to the last digit only if every double expression is
# rounded to double as it is computed: on 32-bit x86 that takes SSE2, since
# the x87 unit keeps 80 bits. (Emscripten's toolchain calls its processor x86,
# but wasm has no x87 and em++ refuses -msse2.)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|X86|AMD64|x86_64)$"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT EMSCRIPTEN)
  add_compile_options(-msse2 -mfpmath=sse)
endif()
# The Windows program stands on its own: no runtime DLL beside it.
if(MINGW)
  add_link_options(-static)
endif()

add_library(planner_warnings INTERFACE)
target_compile_options(planner_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(PLANNER_WERROR)
  target_compile_options(planner_warnings INTERFACE -Werror)
endif()
