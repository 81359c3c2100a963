// Not a test of the planner: a fuzz target with a signed overflow in it, for
// any input but the empty one, built as the fuzz targets are. tests/check.sh
// requires that fuzzing it fails, so that a build of the fuzz targets in
// which undefined behaviour were only logged could not pass.
#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int total = INT_MAX;
  for (std::size_t i = 0; i < size; ++i) {
    total += data[i] | 1;
  }
  volatile int kept = total;
  static_cast<void>(kept);
  return 0;
}
