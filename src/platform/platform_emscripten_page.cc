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
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/platform_emscripten.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

// Waits for the page's promise of at most `size` bytes. The program goes on
// inside Emscripten's callUserCallback (there for emscripten_sleep), as it
// does after a pause's timer: when it then ends, the ExitStatus that exit()
// throws to unwind the wasm is taken there as the end. Resumed straight from
// the promise, as EM_ASYNC_JS resumes it, that throw would reject a promise
// no one holds, which browsers report as an uncaught error. Asyncify knows
// host_read as an import that waits (ASYNCIFY_IMPORTS in CMakeLists.txt).
EM_JS(int, host_read, (char* buffer, int size), {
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

// The reports, each a call of the page's with an object (see
// platform_emscripten.cc). Texts go as a pointer and a size each; the many
// of a row or a table joined by tabs, which none of them holds.
// A question and an answer: their numbers, and their texts decoded only if
// the page asks for them while it is told (the texts are the program's only
// during the call): of an answers file it needs few of them.
// With the question, its dry run: a function of the page's line (bytes)
// that returns what the program would make of it, { answers, questions }:
// the answers' reports as host_answer gives them, fields and texts
// together, and those of the questions after this one that they would
// answer, by number. The page calls it only while the program waits for
// this question's answer, when the trial is there (planner_try_answers).
EM_JS(void, host_question, (int number, const char* texts, int size, const void* trial), {
  Module["host"].question(
      number,
      function() {
        const[name, title, prompt, suggestion, hint, limit] = UTF8ToString(texts, size).split("\t");
        return {number, name, title, prompt, suggestion, hint, limit};
      },
      function(line) {
        const tried = {answers : [], questions : []};
        Module["host_trial"] = {line, tried};
        try {
          Module["_planner_try_answers"](trial, line.length);
        } finally {
          Module["host_trial"] = null;
        }
        return tried;
      });
});

// The dry run's line, which the page holds: copied into `buffer`.
EM_JS(void, host_trial_line, (char* buffer, int size),
      { HEAPU8.set(Module["host_trial"].line.subarray(0, size), buffer); });

// A question the dry run would ask.
EM_JS(void, host_tried_question, (int number, const char* texts, int size), {
  const[name, title, prompt, suggestion, hint, limit] = UTF8ToString(texts, size).split("\t");
  Module["host_trial"].tried.questions[number] = {number,     name, title, prompt,
                                                  suggestion, hint, limit};
});

// What the dry run would make of one of its answers.
EM_JS(void, host_tried,
      (int number, int outcome, const char* texts, int size, double text_size, double value,
       int kept),
      {
        const[text, left, valueText, notice] = UTF8ToString(texts, size).split("\t");
        Module["host_trial"].tried.answers.push({
          number,
          outcome : [ "number", "none", "end" ][outcome],
          textSize : text_size,
          value,
          kept : kept != 0,
          noticed : notice.length > 0,
          text,
          left,
          valueText,
          notice,
        });
      });

EM_JS(void, host_answer,
      (int number, int outcome, const char* texts, int size, double text_size, double value,
       int kept, int noticed),
      {
        Module["host"].answer(
            {
              number,
              outcome : [ "number", "none", "end" ][outcome],
              textSize : text_size,
              value,
              kept : kept != 0,
              noticed : noticed != 0,
            },
            function() {
              const[text, left, valueText, notice] = UTF8ToString(texts, size).split("\t");
              return {text, left, valueText, notice};
            });
      });

EM_JS(void, host_summary, (const char* texts, int size), {
  const[amount, interest, inflation] = UTF8ToString(texts, size).split("\t");
  Module["host"].summary({amount, interest, inflation});
});

EM_JS(void, host_table, (const char* texts, int size), {
  const all = UTF8ToString(texts, size).split("\t");
  const count = all.length / 3;
  Module["host"].table({
    headings : all.slice(0, count),
    names : all.slice(count, 2 * count),
    meanings : all.slice(2 * count),
  });
});

// A batch of rows: their values, `count` of them, and their texts as bytes
// (ASCII), a line a row with a tab between its fields, which the page decodes
// only where it shows them.
EM_JS(void, host_rows, (const double* values, int count, const char* texts, int size), {
  Module["host"].rows(HEAPF64.slice(values >> 3, (values >> 3) + count),
                      HEAPU8.slice(texts, texts + size));
});

EM_JS(void, host_verdict, (int ran_out, double broke_at, const char* text, int size), {
  Module["host"].verdict(
      {ranOut : ran_out != 0, brokeAt : broke_at, text : UTF8ToString(text, size)});
});

EM_JS(void, host_model_file,
      (int opened, int marked, double bytes_read, const char* notice, int size), {
        Module["host"].modelfile({
          opened : opened != 0,
          marked : marked != 0,
          bytesRead : bytes_read,
          notice : UTF8ToString(notice, size),
        });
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

// Texts joined by tabs, for the page to split again; a tab in one of them
// (a line dropped as no number may hold one) is given as a blank. What would
// not fit is left out: no report holds as much.
class Joined {
 public:
  void add(std::string_view text) {
    if (count_++ > 0 && size_ < kRoom) {
      text_[size_++] = '\t';
    }
    for (std::size_t i = 0; i < text.size() && size_ < kRoom; ++i) {
      text_[size_++] = text[i] == '\t' ? ' ' : text[i];
    }
  }

  const char* data() const { return text_; }
  int size() const { return static_cast<int>(size_); }

 private:
  static constexpr std::size_t kRoom = 16384;
  char text_[kRoom];
  std::size_t size_ = 0;
  int count_ = 0;
};

// The texts of a question's report, as host_question splits them.
void join_question(const QuestionReport& report, Joined& texts) {
  for (const std::string_view text :
       {report.name, report.title, report.prompt, report.suggestion, report.hint, report.limit}) {
    texts.add(text);
  }
}

// The texts of an answer's report, as host_answer splits them.
void join_answer(const AnswerReport& report, Joined& texts) {
  for (const std::string_view text : {report.text, report.left, report.value_text, report.notice}) {
    texts.add(text);
  }
}

// The host of a dry run: it hears the questions it would ask and what would
// become of the answers.
class TrialHost : public Host {
 public:
  bool output_is_watched() override { return false; }
  void sleep(std::chrono::milliseconds) override {}
  std::unique_ptr<ReadFile> open(const std::string&) override { return nullptr; }
  void report_error(const std::string&) override {}

  void question_asked(const QuestionReport& report) override {
    Joined texts;
    join_question(report, texts);
    host_tried_question(report.number, texts.data(), texts.size());
  }

  void answer_read(const AnswerReport& report) override {
    Joined texts;
    join_answer(report, texts);
    host_tried(report.number, static_cast<int>(report.outcome), texts.data(), texts.size(),
               static_cast<double>(report.text_size), report.value, report.kept);
  }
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

  void question_asked(const QuestionReport& report) override {
    Joined texts;
    join_question(report, texts);
    host_question(report.number, texts.data(), texts.size(), report.trial);
  }

  void answer_read(const AnswerReport& report) override {
    Joined texts;
    join_answer(report, texts);
    host_answer(report.number, static_cast<int>(report.outcome), texts.data(), texts.size(),
                static_cast<double>(report.text_size), report.value, report.kept,
                !report.notice.empty());
  }

  void summary_printed(const SummaryReport& report) override {
    Joined texts;
    for (const std::string_view text : {report.amount, report.interest, report.inflation}) {
      texts.add(text);
    }
    host_summary(texts.data(), texts.size());
  }

  // The columns are the program's constants: the page is told them once.
  void table_begun(const TableReport& report) override {
    if (columns_told_) {
      return;
    }
    columns_told_ = true;
    Joined texts;
    for (const auto* part : {&report.headings, &report.names, &report.meanings}) {
      for (const std::string_view text : *part) {
        texts.add(text);
      }
    }
    host_table(texts.data(), texts.size());
  }

  // The rows of a table go to the page in batches, each one call: a call
  // for each row would cost the page more than the program's work on it.
  void row_printed(const RowReport& report) override {
    std::size_t size = 1;  // the line end
    for (const std::string_view text : report.texts) {
      size += text.size() + 1;
    }
    if (rows_ == kBatchRows || texts_used_ + size > sizeof texts_) {
      send_rows();
    }
    double* const values = values_ + rows_ * kRowValues;
    std::copy(std::begin(report.values), std::end(report.values), values);
    values[RowReport::kColumns] = report.inflation;
    for (int i = 0; i < RowReport::kColumns; ++i) {
      const std::string_view text = report.texts[i];
      text.copy(texts_ + texts_used_, text.size());
      texts_used_ += text.size();
      texts_[texts_used_++] = i + 1 < RowReport::kColumns ? '\t' : '\n';
    }
    ++rows_;
  }

  void verdict_printed(const VerdictReport& report) override {
    send_rows();
    host_verdict(report.ran_out, report.broke_at, report.text.data(),
                 static_cast<int>(report.text.size()));
  }

  void model_file_probed(const ModelFileReport& report) override {
    host_model_file(report.opened, report.marked, static_cast<double>(report.bytes_read),
                    report.notice.data(), static_cast<int>(report.notice.size()));
  }

 private:
  static constexpr int kRowValues = RowReport::kColumns + 1;  // and the year's factor
  static constexpr int kBatchRows = 256;

  void send_rows() {
    if (rows_ > 0) {
      // The last row's line end goes: the page splits at them.
      host_rows(values_, rows_ * kRowValues, texts_, static_cast<int>(texts_used_ - 1));
    }
    rows_ = 0;
    texts_used_ = 0;
  }

  double values_[kBatchRows * kRowValues];
  // Room for a row of the widest fields (kMaxFieldRoom bytes each) at least.
  char texts_[65536];
  int rows_ = 0;
  std::size_t texts_used_ = 0;
  bool columns_told_ = false;
};

}  // namespace

// The page's call of a question's dry run (host_question), with the `size`
// bytes of the line it holds. The program is waiting for that question's
// answer meanwhile, and `trial` is its dry run.
extern "C" EMSCRIPTEN_KEEPALIVE void planner_try_answers(const AnswerTrial* trial, int size) {
  std::string line(static_cast<std::size_t>(size), '\0');
  host_trial_line(line.data(), size);
  TrialHost host;
  trial->try_line(line, host);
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
}  // namespace planner
