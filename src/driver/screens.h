// The fixed screens around the questions and the table, and the pause.
#ifndef PLANNER_DRIVER_SCREENS_H_
#define PLANNER_DRIVER_SCREENS_H_

#include <filesystem>

#include "console/console.h"
#include "driver/plan_state.h"

namespace planner {

// The opening screen, a pause, the shareware notice, and then the probe of
// the model file at `model_file`.
void intro(PlanState& state, Console& console, const std::filesystem::path& model_file);

// The guidance screen.
void help(Console& console);

// The summary of the answers and the run banners, with pauses between them.
void prtasum(PlanState& state, Console& console);

// The verdict after a table: advice when the money ran out, then the note
// about the derived income.
void evaluate(const PlanState& state, Console& console);

// The console's pause (see Console::pause): everything printed is written
// out, then the program waits, so the text appears in stages.
void wait1(PlanState& state, Console& console);

}  // namespace planner

#endif  // PLANNER_DRIVER_SCREENS_H_
