// The unit tests' entry point.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The status goes to exit, not back from main: a wasm program whose main
  // has waited (a pause sleeps through Asyncify) would lose a returned one.
  std::exit(RUN_ALL_TESTS());
}
