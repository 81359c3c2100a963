// The model file, "MODEL.DAT", probed once at start-up.
#ifndef PLANNER_MODELFILE_MODEL_FILE_H_
#define PLANNER_MODELFILE_MODEL_FILE_H_

#include <filesystem>

#include "console/console.h"
#include "driver/plan_state.h"

namespace planner {

// The model file's name, looked for in the current directory.
inline constexpr const char* kModelFileName = "MODEL.DAT";

// Writes out everything printed so far, then opens `file` for reading, keeps
// it open in `state.ck` and reads its first line into `state.card` as a text
// file: at most 99 characters up to and including the line break, carriage
// returns dropped, a Ctrl-Z ending the file. The model is valid when the
// line's sixth character is 'C'; otherwise, and when the file cannot be
// opened or is no regular file (a folder, a pipe, a device), prints a notice
// and sets `state.cadjust` to 700. Never blocks, never creates or changes a
// file.
void probe_model(PlanState& state, Console& console, const std::filesystem::path& file);

}  // namespace planner

#endif  // PLANNER_MODELFILE_MODEL_FILE_H_
