// The program: start-up, then the planning cycle until the input ends.
#ifndef PLANNER_DRIVER_DRIVER_H_
#define PLANNER_DRIVER_DRIVER_H_

#include <chrono>
#include <filesystem>

#include "base/console.h"
#include "driver/plan_state.h"

namespace planner {

// The pause between screens in the shipped program.
inline constexpr std::chrono::milliseconds kScreenPause{200};

// Runs the planner on `state` (fresh, all zero) and `console`, with the model
// file at `modelfile`: the opening screens once, then question, summary, table
// and verdict over and over. Returns the exit status, 0, once the input ends.
int run(PlanState& state, Console& console, const std::filesystem::path& modelfile);

}  // namespace planner

#endif  // PLANNER_DRIVER_DRIVER_H_
