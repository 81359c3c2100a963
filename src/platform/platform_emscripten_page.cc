// The host of the wasm program in the page (see platform_emscripten.h). The
// page answers a read once the user has typed a line, and hands over its
// files as it reads them from the disk, so the program waits for the page's
// promises through Asyncify, and pauses with emscripten_sleep; meanwhile the
// page stays alive. The page has no file system: the one file there can be
// is the MODEL.DAT the user chose, which the page gives as the program reads
// it (Module.host.open), and of which it keeps what the program read
// (Module.host.modelfile).
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "platform/platform_emscripten.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

EM_ASYNC_JS(int, host_read, (char* buffer, int size), {
  const got = await Module["host"].read(size);
  if (!(got instanceof Uint8Array)) {
    Module["host_failure"] = got;
    return -1;
  }
  HEAPU8.set(got, buffer);
  return got.length;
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

EM_JS(void, host_model_file, (int opened, int marked, double bytes_read), {
  Module["host"].modelfile({opened : opened != 0, marked : marked != 0, bytesRead : bytes_read});
});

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
  PageHost() { reports_wanted_ = true; }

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

  void model_file_probed(const ModelFileReport& report) override {
    host_model_file(report.opened, report.marked, static_cast<double>(report.bytes_read));
  }
};

}  // namespace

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
}  // namespace planner
