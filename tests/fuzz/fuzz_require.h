// What the fuzz targets share.
#ifndef PLANNER_FUZZ_REQUIRE_H_
#define PLANNER_FUZZ_REQUIRE_H_

#include <cstdio>
#include <cstdlib>

namespace planner {

// Ends the run with `what` on standard error unless `holds`: libFuzzer keeps
// the input as a crash.
inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace planner

#endif  // PLANNER_FUZZ_REQUIRE_H_
