// The fixed screens around the questions and the table, and the pause.
#ifndef PLANNER_DRIVER_SCREENS_H_
#define PLANNER_DRIVER_SCREENS_H_

#include <chrono>

#include "console/console.h"
#include "driver/plan_state.h"
#include "platform/host.h"
#include "viewer/viewer.h"

namespace planner {

// The pause between screens when a person watches them.
inline constexpr std::chrono::milliseconds kScreenPause{200};

// The opening screen, a pause, the shareware notice, and then the probe of
// the model file. Returns what the probe returns: false when the model file
// was there and could not be read.
bool intro(PlanState& state, Console& console, Host& host, Viewer& viewer);

// The guidance screen.
void help(Console& console);

// The summary of the answers and the run banners, with pauses between them;
// `viewer` is told the summary if it wants to know.
void prtasum(PlanState& state, Console& console, Host& host, Viewer& viewer);

// The verdict after a table: advice when the money ran out, then the note
// about the derived income; `viewer` is told it if it wants to know.
void evaluate(const PlanState& state, Console& console, Viewer& viewer);

// The pause: when a person watches, everything printed is written out and
// the program waits for kScreenPause, so that the text appears in stages;
// otherwise it goes straight on.
void wait1(PlanState& state, Console& console, Host& host);

}  // namespace planner

#endif  // PLANNER_DRIVER_SCREENS_H_
