// Prints, as JSON, what the page takes from the program itself: the name of
// the model file. The build runs it under node, and the page's modules
// import the whole object as "program:constants" (web/bundle.js).
#include <cstdio>

#include "modelfile/model_file.h"

int main() {
  std::printf("{\"modelFileName\": \"%s\"}\n", planner::kModelFileName);
}
