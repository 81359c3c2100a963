// The program: start-up, then the planning cycle until the input ends.
#ifndef PLANNER_DRIVER_DRIVER_H_
#define PLANNER_DRIVER_DRIVER_H_

#include <chrono>
#include <filesystem>

#include "console/console.h"
#include "driver/plan_state.h"

namespace planner {

// The pause between screens when a person watches them on a terminal.
inline constexpr std::chrono::milliseconds kScreenPause{200};

// One planning cycle on `state`: the suggestions, the questions, the summary,
// the table and the verdict. Returns false, right after the question that
// found it, when the input has ended.
bool cycle(PlanState& state, Console& console);

// Runs the planner on `state` (fresh, all zero) and `console`, with the model
// file at `model_file`: the opening screens once, then cycle after cycle.
// Returns the exit status, 0, once the input ends; a failing stream throws
// StreamError.
int run(PlanState& state, Console& console, const std::filesystem::path& model_file);

// The whole program on `state` (fresh, all zero) and the standard streams,
// with MODEL.DAT in the current folder, pausing only when standard output is a terminal. Returns
// the exit status: 0 at the end of the input, 1 with one line on standard error when a standard
// stream is closed or fails.
int run_standard(PlanState& state);

}  // namespace planner

#endif  // PLANNER_DRIVER_DRIVER_H_
