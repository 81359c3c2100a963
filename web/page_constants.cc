// Prints, as JSON, what the page takes from the program itself: the name of
// the model file. The build runs it under node, and web/build_page.js gives
// it to the page as planner.constants.
#include <cstdio>

#include "modelfile/model_file.h"

int main() {
  std::printf("{\"modelFileName\": \"%s\"}\n", planner::kModelFileName);
}
