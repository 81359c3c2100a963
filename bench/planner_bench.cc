// Benchmarks of the planner on in-memory streams, with no pause.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "console/console.h"
#include "driver/driver.h"
#include "driver/plan_state.h"
#include "platform/stream.h"
#include "simulation/projection.h"
#include "testing/test_util.h"
#include "viewer/record.h"

namespace planner {
namespace {

// Output that goes nowhere, so a benchmark measures the work, not a growing string.
class Discard : public Output {
 public:
  std::size_t write(const char*, std::size_t size) override { return size; }
};

// Whole planning cycles told to `viewer`: questions answered from a string,
// summary, 41 rows, verdict. With `record`, the viewer itself, its record
// is taken after each cycle, as the page takes it before each read.
void cycles(benchmark::State& bench, Viewer& viewer, RecordViewer* record) {
  const std::string answers = kSuggestedAnswers;
  Discard out;
  const StringOutput unseen;
  FakeHost host(unseen);
  PlanState state;
  state.cadjust = kFullDamping;
  std::size_t bytes = 0;
  for (auto _ : bench) {
    StringInput in(answers);
    Console console(in, out);
    cycle(state, console, host, viewer);
    if (record != nullptr) {
      bytes += record->take().size();
    }
  }
  if (record != nullptr) {
    bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  }
}

// One whole cycle, told to no one.
void BM_Cycle(benchmark::State& bench) {
  Viewer viewer;
  cycles(bench, viewer, nullptr);
}
BENCHMARK(BM_Cycle);

// The same cycle told to the page's viewer.
void BM_CycleRecorded(benchmark::State& bench) {
  RecordViewer viewer;
  cycles(bench, viewer, &viewer);
}
BENCHMARK(BM_CycleRecorded);

// The projection alone: header and 41 rows.
void BM_Simulate(benchmark::State& bench) {
  Discard out;
  StringInput in;
  Console console(in, out);
  Viewer viewer;
  PlanState state;
  state.cadjust = kFullDamping;
  for (auto _ : bench) {
    initval(state);
    state.rent = 750;
    state.amt = state.startamt;
    simulate(state, console, viewer);
  }
}
BENCHMARK(BM_Simulate);

// The number reader over a long line of answers.
void read_numbers(benchmark::State& bench, const char* answers) {
  std::string line;
  for (int i = 0; i < 1000; ++i) {
    line += answers;
  }
  std::int64_t read = 0;
  for (auto _ : bench) {
    StringInput in(line);
    double value = 0;
    while (read_number(in, &value) == Answer::kNumber) {
      benchmark::DoNotOptimize(value);
      ++read;
    }
  }
  bench.SetItemsProcessed(read);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * line.size()));
}

// The suggested answers: whole numbers, and one with decimals.
void BM_ReadNumbers(benchmark::State& bench) {
  read_numbers(bench, kSuggestedAnswers);
}
BENCHMARK(BM_ReadNumbers);

// Answers with decimals, some of more than 17 digits.
void BM_ReadDecimals(benchmark::State& bench) {
  read_numbers(bench,
               "71329.32 9933.57 5.81 6.74 14.88 1967.99999999999999999 "
               "0.99999999999999999999 3.2499999999999999 0.1 2.5e3 ");
}
BENCHMARK(BM_ReadDecimals);

}  // namespace
}  // namespace planner

BENCHMARK_MAIN();
