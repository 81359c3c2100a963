// What the two hosts of the wasm program share (platform_emscripten.cc):
// its standard streams and its host belong to a script, Module.host, that
// runs it: under node the real standard streams (web/node_host.js), in the
// browser the page's terminal (web/program/program.js). How the program waits for
// the script and where its files are is each host's own:
// platform_emscripten_node.cc and platform_emscripten_page.cc.
#ifndef PLANNER_PLATFORM_PLATFORM_EMSCRIPTEN_H_
#define PLANNER_PLATFORM_PLATFORM_EMSCRIPTEN_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace planner {
namespace platform {

// A host whose script says whether a person watches and writes the
// diagnostic.
class ScriptHost : public Host {
 public:
  ScriptHost();
  // As the script said at start-up: a terminal does not come and go under a
  // running program.
  bool output_is_watched() override { return watched_; }
  void report_error(std::string_view line) override;

 private:
  bool watched_;
};

// Reads at most `size` bytes of standard input from the script into
// `buffer`, waiting for them as the host does. Returns the count, 0 at the
// end of the input, or -1 when the read failed and failure_reason says why.
int read_from_host(char* buffer, int size);

// Writes `size` bytes of standard output as the host does: 0 when they were
// written, -1 when the write failed and failure_reason says why.
int write_to_host(const char* text, int size);
// Room for the next `size` bytes of standard output where the host keeps
// them (write_to_host then takes text written there without a copy), or
// null where it keeps none.
char* room_in_host(std::size_t size);

// Hands `size` bytes of standard output to the script (Module.host.write):
// 0 when it wrote them, -1 when it failed.
int write_through_script(const char* text, int size);

// Whether a person watches the output, as the script says (asked once).
bool script_is_watched();

// The script's last failure, as it gave it: an error code or its own words.
std::string last_failure();

// The words for the script's last failure (each host's own): node gives
// error codes, which its program words as the C library does ("EFBIG" gives
// "File too large"); the page gives words.
std::string failure_reason();

}  // namespace platform
}  // namespace planner

#endif  // PLANNER_PLATFORM_PLATFORM_EMSCRIPTEN_H_
