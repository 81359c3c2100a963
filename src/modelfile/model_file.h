// The model file, "MODEL.DAT", probed once at start-up.
#ifndef PLANNER_MODELFILE_MODEL_FILE_H_
#define PLANNER_MODELFILE_MODEL_FILE_H_

#include "console/console.h"
#include "driver/plan_state.h"
#include "platform/host.h"
#include "viewer/viewer.h"

namespace planner {

// The model file's name, looked for in the current directory.
inline constexpr const char* kModelFileName = "MODEL.DAT";

// Writes out everything printed so far, then opens kModelFileName through
// `host`, keeps it open in `state.ck` and reads its first line into
// `state.card` as a text file: at most 99 characters up to and including the
// line break, carriage returns dropped, a Ctrl-Z ending the file. The model
// is valid when the line's sixth character is 'C'; otherwise, when there is
// no such file, and when it is there but cannot be opened or read (which is
// also said in one line through host.report_error), prints a notice and sets
// `state.cadjust` to 700. Then tells `viewer` what it found and how much of
// the file it read. Returns false when the file was there and could not be
// read, true otherwise.
bool probe_model(PlanState& state, Console& console, Host& host, Viewer& viewer);

}  // namespace planner

#endif  // PLANNER_MODELFILE_MODEL_FILE_H_
