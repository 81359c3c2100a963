// The host of the wasm program in the page (see platform_emscripten.h). The
// page answers a read once the user has typed a line, and hands over its
// files as it reads them from the disk, so the program waits for the page's
// promises through Asyncify, and pauses with emscripten_sleep; meanwhile the
// page stays alive. The page has no file system: the one file there can be
// is the MODEL.DAT the user chose, which the page gives as the program reads
// it (Module.host.open). The program keeps the latest of its output for the
// page to ask for (planner_output_*), and hands its writes to the page only
// when a person watches; the page's viewer (viewer/page_viewer.cc) reaches
// the page through the calls of platform_emscripten_page.h.
#include "platform/platform_emscripten_page.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/kept_output.h"
#include "platform/platform.h"
#include "platform/platform_emscripten.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

// Waits for the page's promise of at most `size` bytes, once the page has
// what the program told before it (planner_hand_over). The program goes on
// inside Emscripten's callUserCallback (there for emscripten_sleep), as it
// does after a pause's timer: when it then ends, the ExitStatus that exit()
// throws to unwind the wasm is taken there as the end. Resumed straight from
// the promise, as EM_ASYNC_JS resumes it, that throw would reject a promise
// no one holds, which browsers report as an uncaught error. Asyncify knows
// host_read as an import that waits (ASYNCIFY_IMPORTS in CMakeLists.txt).
EM_JS(int, host_read, (char* buffer, int size), {
  if (Module["host_viewer"]) {
    Module["_planner_hand_over"](Module["host_viewer"]);
  }
  return Asyncify.handleSleep(function(wake) {
    Module["host"].read(size).then(function(got) {
      let length = -1;
      if (!(got instanceof Uint8Array)) {
        Module["host_failure"] = got;
      } else {
        HEAPU8.set(got, buffer);
        length = got.length;
      }
      callUserCallback(function() { wake(length); });
    });
  });
});

// Opens the page's file `name`: its handle, or -1 when the page has none.
EM_JS(int, host_open, (const char* name, int size), {
  const file = Module["host"].open(UTF8ToString(name, size));
  if (!file) {
    return -1;
  }
  const files = Module["host_files"] || (Module["host_files"] = []);
  files.push(file);
  return files.length - 1;
});

// Reads the next bytes of the file `handle` into `buffer`: the count, 0 at
// its end, -1 when it failed.
EM_ASYNC_JS(int, host_read_file, (int handle, char* buffer, int size), {
  const got = await Module["host_files"][handle].read(size);
  if (!(got instanceof Uint8Array)) {
    Module["host_failure"] = got;
    return -1;
  }
  const part = got.subarray(0, size);
  HEAPU8.set(part, buffer);
  return part.length;
});

EM_JS(void, host_close, (int handle), { Module["host_files"][handle] = null; });

// What the program told, as one record (viewer/record.h): a view of the
// program's memory, which the page decodes, and copies what it keeps of, at
// once.
EM_JS(void, host_record, (const char* data, int size),
      { Module["host"].record(HEAPU8.subarray(data, data + size)); });

// The page's viewer, which the page hands back to planner_hand_over and to
// planner_try_answers.
EM_JS(void, host_viewer_made, (const void* viewer), { Module["host_viewer"] = viewer; });

// Where the tables are kept, which the page hands back to planner_table and
// the calls beside it.
EM_JS(void, host_tables_made, (const void* tables), { Module["host_tables"] = tables; });

// A dry run's line, which the page holds: copied into `buffer`.
EM_JS(void, host_trial_line, (char* buffer, int size),
      { HEAPU8.set(Module["host_trial"].line.subarray(0, size), buffer); });

// What a dry run told, as a record, for the page to decode.
EM_JS(void, host_tried, (const char* data, int size),
      { Module["host_trial"].record = HEAPU8.slice(data, data + size); });

// A file of the page's. Each read from the page waits for it, so the bytes
// come a block at a time, and the program takes them from the block.
class PageFile : public ReadFile {
 public:
  PageFile(int handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  ~PageFile() override { host_close(handle_); }

  std::size_t read(char* data, std::size_t size) override {
    if (next_ == end_) {
      const int count = host_read_file(handle_, block_, sizeof block_);
      if (count < 0) {
        fail_reading_file(name_, failure_reason());
      }
      next_ = block_;
      end_ = block_ + count;
    }
    const std::size_t given = std::min(size, static_cast<std::size_t>(end_ - next_));
    std::memcpy(data, next_, given);
    next_ += given;
    return given;
  }

 private:
  int handle_;
  std::string name_;  // for the diagnostic
  char block_[4096];
  const char* next_ = block_;
  const char* end_ = block_;
};

class PageHost : public ScriptHost {
 public:
  void sleep(std::chrono::milliseconds duration) override {
    emscripten_sleep(static_cast<unsigned>(duration.count()));
  }

  std::unique_ptr<ReadFile> open(const std::string& name) override {
    const int handle = host_open(name.data(), static_cast<int>(name.size()));
    if (handle < 0) {
      return nullptr;
    }
    return std::make_unique<PageFile>(handle, name);
  }
};

// The page's program has one standard output, as it has one Module in the
// page: what it keeps of it lives with it, for the page to ask for, after
// the program has ended too (its exit destroys no more than it made).
KeptOutput& kept_output() {
  static KeptOutput* const output = new KeptOutput(kOutputKept);
  return *output;
}

}  // namespace

// What the program printed: every byte, and what of it is kept, for the
// page to read from the program's memory.
extern "C" EMSCRIPTEN_KEEPALIVE double planner_output_written() {
  return static_cast<double>(kept_output().written());
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* planner_output_part(int i) {
  return kept_output().part(i);
}
extern "C" EMSCRIPTEN_KEEPALIVE int planner_output_part_size(int i) {
  return static_cast<int>(kept_output().part_size(i));
}

std::unique_ptr<Host> make_host() {
  return std::make_unique<PageHost>();
}

// Every byte the program writes is kept; the page is given them as they
// come only when a person watches, and asks for the latest otherwise.
int write_to_host(const char* text, int size) {
  kept_output().add(text, static_cast<std::size_t>(size));
  return script_is_watched() ? write_through_script(text, size) : 0;
}

// The console holds its output where it is kept.
char* room_in_host(std::size_t size) {
  return kept_output().room(size);
}

std::string failure_reason() {
  return last_failure();
}

int read_from_host(char* buffer, int size) {
  return host_read(buffer, size);
}

void hand_record(std::string_view record) {
  host_record(record.data(), static_cast<int>(record.size()));
}

void viewer_made(const void* viewer) {
  host_viewer_made(viewer);
}

void tables_made(const void* tables) {
  host_tables_made(tables);
}

std::string trial_line(int size) {
  std::string line(static_cast<std::size_t>(size), '\0');
  host_trial_line(line.data(), size);
  return line;
}

void hand_tried(std::string_view record) {
  host_tried(record.data(), static_cast<int>(record.size()));
}

}  // namespace platform
}  // namespace planner
