// The host of the wasm program in the page (see platform_emscripten.h). The
// page answers a read once the user has typed a line, and hands over its
// files as it reads them from the disk, so the program waits for the page's
// promises through Asyncify, and pauses with emscripten_sleep; meanwhile the
// page stays alive. The page has no file system: the one file there can be
// is the MODEL.DAT the user chose, which the page gives as the program reads
// it (Module.host.open). What the program tells a viewer reaches the page as
// one record at a time (PageViewer).
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/platform_emscripten.h"
#include "platform/platform_internal.h"
#include "viewer/record.h"
#include "viewer/viewer.h"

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
EM_JS(void, host_viewer_made, (void* viewer), { Module["host_viewer"] = viewer; });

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

// The page's viewer: it hands the page its record whenever the program is
// about to wait for input (planner_hand_over, which the page calls), when it
// is full, and when the program has told all.
class PageViewer : public RecordViewer {
 public:
  PageViewer() { host_viewer_made(this); }

  void hand_over() {
    const std::string_view record = take();
    if (!record.empty()) {
      host_record(record.data(), static_cast<int>(record.size()));
    }
  }

  void finished() override { hand_over(); }

 protected:
  void filled() override { hand_over(); }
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

}  // namespace

// The page's call, as the program waits for input: what it told since.
extern "C" EMSCRIPTEN_KEEPALIVE void planner_hand_over(PageViewer* viewer) {
  viewer->hand_over();
}

// The page's call of the dry run of the question the program waits for, with
// the `size` bytes of the line it holds: what it told goes back to the page
// as a record (host_tried), empty when the question has no dry run.
extern "C" EMSCRIPTEN_KEEPALIVE void planner_try_answers(const PageViewer* viewer, int size) {
  std::string line(static_cast<std::size_t>(size), '\0');
  host_trial_line(line.data(), size);
  RecordViewer tried;
  if (viewer->trial() != nullptr) {
    viewer->trial()->try_line(line, tried);
  }
  const std::string_view record = tried.take();
  host_tried(record.data(), static_cast<int>(record.size()));
}

std::unique_ptr<Host> make_host() {
  return std::make_unique<PageHost>();
}

std::string failure_reason() {
  return last_failure();
}

int read_from_host(char* buffer, int size) {
  return host_read(buffer, size);
}

}  // namespace platform

std::unique_ptr<Viewer> make_viewer() {
  return std::make_unique<platform::PageViewer>();
}

}  // namespace planner
