// What the page's host gives the page's viewer (viewer/page_viewer.cc): the
// calls into the page that hand it what the program told, and the line of
// a dry run. Defined in platform_emscripten_page.cc.
#ifndef PLANNER_PLATFORM_PLATFORM_EMSCRIPTEN_PAGE_H_
#define PLANNER_PLATFORM_PLATFORM_EMSCRIPTEN_PAGE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace planner {
namespace platform {

// The bytes of the latest output the program keeps for the page to ask for
// (planner_output_part): what Save session and print hold.
inline constexpr std::size_t kOutputKept = 64 * 1024 * 1024;

// Hands the page one record of what the program told (Module.host.record),
// a view of the program's memory, which the page decodes at once.
void hand_record(std::string_view record);

// Tells the page where the viewer is, for it to hand back to the program's
// calls (Module.host_viewer).
void viewer_made(const void* viewer);

// Tells the page where the tables are kept, for it to hand back to the
// program's calls that give them (Module.host_tables).
void tables_made(const void* tables);

// The line the page would have the dry run read, `size` bytes of it.
std::string trial_line(int size);

// Hands the page what the dry run told, as one record, which it keeps.
void hand_tried(std::string_view record);

}  // namespace platform
}  // namespace planner

#endif  // PLANNER_PLATFORM_PLATFORM_EMSCRIPTEN_PAGE_H_
