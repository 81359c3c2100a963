// The program: start-up, then the planning cycle until the input ends.
#ifndef PLANNER_DRIVER_DRIVER_H_
#define PLANNER_DRIVER_DRIVER_H_

#include "console/console.h"
#include "driver/plan_state.h"
#include "platform/host.h"
#include "viewer/viewer.h"

namespace planner {

// One planning cycle on `state`: the suggestions, the questions, the summary,
// the table and the verdict. Returns false, right after the question that
// found it, when the input has ended.
bool cycle(PlanState& state, Console& console, Host& host, Viewer& viewer);

// Runs the planner on `state` (fresh, all zero), `console` and `host`,
// telling `viewer`: the opening screens once, then cycle after cycle. Returns
// the exit status once the input ends: 0, or 1 when the model file was there
// and could not be read (the program goes on without it, as cat goes on past
// a file it cannot read). A failing stream throws StreamError.
int run(PlanState& state, Console& console, Host& host, Viewer& viewer);

}  // namespace planner

#endif  // PLANNER_DRIVER_DRIVER_H_
