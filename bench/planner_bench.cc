// Benchmarks of the planner on in-memory streams, with no pause.
#include <benchmark/benchmark.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "base/console.h"
#include "driver/driver.h"
#include "driver/plan_state.h"
#include "simulation/projection.h"

namespace planner {
namespace {

const char kSuggested[] = "1987 31 14000 3800 12 6 3.25 90 750 10\n";

// Output that goes nowhere, so a benchmark measures the work, not a growing string.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// One whole planning cycle: questions answered from a string, summary, 41 rows, verdict.
void BM_Cycle(benchmark::State& bench) {
  Discard discard;
  std::ostream out(&discard);
  PlanState state;
  state.cadjust = kFullDamping;
  for (auto _ : bench) {
    std::istringstream in(kSuggested);
    Console console(in, out);
    cycle(state, console);
  }
}
BENCHMARK(BM_Cycle);

// The projection alone: header and 41 rows.
void BM_Simulate(benchmark::State& bench) {
  Discard discard;
  std::ostream out(&discard);
  std::istringstream in;
  Console console(in, out);
  PlanState state;
  state.cadjust = kFullDamping;
  for (auto _ : bench) {
    initval(state);
    state.rent = 750;
    state.amt = state.startamt;
    simulate(state, console);
  }
}
BENCHMARK(BM_Simulate);

// The number reader over a long line of answers.
void BM_ReadNumbers(benchmark::State& bench) {
  std::string line;
  for (int i = 0; i < 1000; ++i) {
    line += "1987 31 14000 3800 12 6 3.25 90 750 10 ";
  }
  std::int64_t answers = 0;
  for (auto _ : bench) {
    std::stringbuf in(line);
    double value = 0;
    while (readnumber(in, &value) == Answer::kNumber) {
      benchmark::DoNotOptimize(value);
      ++answers;
    }
  }
  bench.SetItemsProcessed(answers);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * line.size()));
}
BENCHMARK(BM_ReadNumbers);

}  // namespace
}  // namespace planner

BENCHMARK_MAIN();
