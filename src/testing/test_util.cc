#include "testing/test_util.h"

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <random>
#include <stdexcept>

#include "questionnaire/questionnaire.h"

namespace planner {

void PrintTo(const Single& value, std::ostream* out) {
  const double widened = value;
  *out << std::hexfloat << widened << std::defaultfloat << " (" << std::setprecision(9) << widened
       << ")";
}

#ifdef __GLIBC__
float glibc_toward_zero(const std::string& text) {
  const int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  const double value = std::strtod(text.c_str(), nullptr);
  std::fesetround(mode);
  return narrow(value);
}

std::string glibc_fixed(double value, int width, int precision) {
  char text[2048];
  std::snprintf(text, sizeof text, "%*.*f", width, precision, value);
  return text;
}
#endif

StagedOutput::int_type StagedOutput::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    pending.push_back(traits_type::to_char_type(c));
  }
  return traits_type::not_eof(c);
}

std::streamsize StagedOutput::xsputn(const char* text, std::streamsize count) {
  pending.append(text, static_cast<std::size_t>(count));
  return count;
}

int StagedOutput::sync() {
  if (!pending.empty()) {
    stages.push_back(pending);
    pending.clear();
  }
  return 0;
}

WatchedInput::WatchedInput(std::string input, const std::ostringstream& watched)
    : input_(std::move(input)), watched_(watched) {}

WatchedInput::int_type WatchedInput::underflow() {
  seen.push_back(watched_.str());
  if (given_ || input_.empty()) {
    return traits_type::eof();
  }
  given_ = true;
  setg(input_.data(), input_.data(), input_.data() + input_.size());
  return traits_type::to_int_type(input_[0]);
}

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
  if (!getvals(state, terminal.console)) {
    throw std::logic_error("the suggested answers did not answer every question");
  }
}

TempFolder::TempFolder() {
  std::random_device entropy;
  std::mt19937_64 random(entropy());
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
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string& name, const std::string& content) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

}  // namespace planner
