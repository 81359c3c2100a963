/*
 * Stands in for the terminal, the disk and the clock, so that the planner runs in memory and a
 * test can compare what it did. Input classes hand over their whole string at one fill and report
 * the end at the next. Printed text collects in a StringOutput, which FakeHost and WatchedInput
 * hold by reference and copy at each event, so it must outlive them. FakeViewer copies the texts
 * its reports point to before it stores them.
 */
#include "testing/test_util.h"

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/platform.h"
#include "questionnaire/questionnaire.h"

namespace planner {

void PrintTo(const Single& value, std::ostream* out) {
  // Nine significant digits are enough to tell any two single-precision values apart.
  const double widened = value;
  *out << std::hexfloat << widened << std::defaultfloat << " (" << std::setprecision(9) << widened
       << ")";
}

#ifdef __GLIBC__
float glibc_toward_zero(const std::string& text) {
  const int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  const double value = std::strtod(text.c_str(), nullptr);
  // The rounding mode belongs to the whole thread, so it is put back before narrow or any later
  // arithmetic runs.
  std::fesetround(mode);
  return narrow(value);
}

std::string glibc_fixed(double value, int width, int precision) {
  // The largest double has 309 digits before the point, which leaves room for over 1700 decimals;
  // snprintf cuts anything longer.
  char text[2048];
  std::snprintf(text, sizeof text, "%*.*f", width, precision, value);
  return text;
}
#endif

bool StringInput::fill() {
  // An empty text ends at the first call and leaves `given_` false, so taken() stays 0.
  if (given_ || text_.empty()) {
    return false;
  }
  given_ = true;
  hold(text_.data(), text_.data() + text_.size());
  return true;
}

std::size_t StringOutput::write(const char* data, std::size_t size) {
  text.append(data, size);
  return size;
}

namespace {

// A file from memory, which fails past its readable bytes.
class MemoryFile : public ReadFile {
 public:
  explicit MemoryFile(const FakeHost::File& file) : file_(file) {}

  std::size_t read(char* data, std::size_t size) override {
    ++file_.reads;
    // With 10 bytes of content and `readable` 4, a read of 8 gives 4 bytes and the next one
    // throws. By default `readable` is npos, so a read at the end gives 0 bytes instead.
    if (at_ >= file_.readable) {
      throw StreamError("cannot read MODEL.DAT: Input/output error");
    }
    const std::size_t given = std::min({size, file_.content.size() - at_, file_.readable - at_});
    std::memcpy(data, file_.content.data() + at_, given);
    at_ += given;
    return given;
  }

 private:
  // Refers to the entry in the host's `files`, which must stay there while the file is open; its
  // count of reads goes up through this reference.
  const FakeHost::File& file_;
  std::size_t at_ = 0;
};

}  // namespace

void FakeHost::sleep(std::chrono::milliseconds duration) {
  events.push_back({"pause " + std::to_string(duration.count()) + " ms", output_.text});
}

std::unique_ptr<ReadFile> FakeHost::open(const std::string& name) {
  // Noted before the lookup, so failed openings show in `events` too. A missing file gives null, a
  // refused one throws.
  events.push_back({"open " + name, output_.text});
  const auto file = files.find(name);
  if (file == files.end()) {
    return nullptr;
  }
  if (!file->second.refusal.empty()) {
    throw StreamError("cannot read " + name + ": " + file->second.refusal);
  }
  return std::make_unique<MemoryFile>(file->second);
}

std::string_view FakeViewer::keep(std::string_view text) {
  // A deque does not move its elements when it grows at the end, so views handed out earlier stay
  // valid.
  return kept_.emplace_back(text);
}

void FakeViewer::model_file_probed(const ModelFileReport& report) {
  ModelFileReport kept = report;  // its notice is the program's constant
  kept.error = keep(report.error);
  model_reports.push_back(kept);
}

void FakeViewer::question_asked(const QuestionReport& report) {
  QuestionReport kept = report;
  // Each view still points to the caller's text until it is replaced here; a text field added to
  // the report needs its place in this list.
  for (std::string_view* text : {&kept.id, &kept.name, &kept.title, &kept.prompt, &kept.suggestion,
                                 &kept.hint, &kept.limit}) {
    *text = keep(*text);
  }
  questions.push_back(kept);
}

void FakeViewer::answer_read(const AnswerReport& report) {
  AnswerReport kept = report;
  kept.text = keep(report.text);
  kept.left = keep(report.left);
  kept.value_text = keep(report.value_text);
  kept.notice = keep(report.notice);
  answers.push_back(kept);
}

void FakeViewer::summary_printed(const SummaryReport& report) {
  summaries.push_back(
      {keep(report.amount), keep(report.interest), keep(report.inflation), report.printed_before});
}

void FakeViewer::row_printed(const RowReport& report) {
  rows.push_back(report);
}

void FakeViewer::verdict_printed(const VerdictReport& report) {
  verdicts.push_back({report.ran_out, report.broke_at, keep(report.text), report.printed_after});
}

std::vector<std::string> FakeHost::pauses() const {
  std::vector<std::string> shown;
  for (const Event& event : events) {
    // Searching back from position 0 tests the prefix alone.
    if (event.what.rfind("pause", 0) == 0) {
      shown.push_back(event.shown);
    }
  }
  return shown;
}

void PrintTo(const FakeHost::Event& event, std::ostream* out) {
  *out << event.what << " after " << event.shown.size() << " bytes";
}

WatchedInput::WatchedInput(std::string input, const StringOutput& watched)
    : input_(std::move(input)), watched_(watched) {}

bool WatchedInput::fill() {
  // Noted before the end is checked, so the request that finds no more input counts as well.
  seen.push_back(watched_.text);
  if (given_ || input_.empty()) {
    return false;
  }
  given_ = true;
  hold(input_.data(), input_.data() + input_.size());
  return true;
}

// "a\nb" gives "a\n" and "b"; "a\n" gives one line, with no empty one after it.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

void answer_suggested(PlanState& state) {
  FakeTerminal terminal(kSuggestedAnswers);
  initval(state);
  if (!getvals(state, terminal.console, terminal.viewer)) {
    throw std::logic_error("the suggested answers did not answer every question");
  }
}

TempFolder::TempFolder() {
  std::random_device entropy;
  std::mt19937_64 random(entropy());
  // create_directory returns false for a name already taken, which leads to another draw; other
  // errors throw at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("planner-test-" + std::to_string(random()));
    // Only the one who creates it may use it.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports failure without throwing, which would end the program in
  // a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string& name, const std::string& content) const {
  const std::filesystem::path file = path_ / name;
  // The unnamed stream closes at the end of the statement, so the bytes are written out before the
  // path is returned.
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

}  // namespace planner
