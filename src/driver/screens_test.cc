#include "driver/screens.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_util.h"

namespace planner {
namespace {

const char kOpeningScreen[] =
    " SEE YOUR FUTURE!  HOW WILL YOU LIVE?  WHAT WILL YOU EARN? \n"
    " SEE YOUR FUTURE!  RICH/POOR/WEALTH/POVERTY \n"
    " >>>--->  Calderwynn Lumetra Planner 6.3b <---<<<  \n"
    "   < The most IMPORTANT program in the world >   \n"
    "       < This program can SAVE YOUR LIFE > \n\n";
const char kNotice[] = "MODEL.DAT load failed, using default internal model \n";

TEST(IntroTest, OpeningScreenThenPauseThenNoticeAfterTheSharewareLines) {
  TempFolder folder;
  StagedOutput output;
  std::ostream out(&output);
  std::istringstream in;
  Console console(in, out);
  PlanState state;
  state.cadjust = 1000;
  intro(state, console, folder.path() / "MODEL.DAT");
  console.flush();
  ASSERT_EQ(output.stages.size(), 2u);
  EXPECT_EQ(output.stages[0], kOpeningScreen);  // written out before the pause
  const std::vector<std::string> notice = splitlines(output.stages[1]);
  ASSERT_EQ(notice.size(), 9u);
  EXPECT_EQ(notice[0].rfind("This program is SHAREWARE", 0), 0u);
  EXPECT_EQ(notice[8], kNotice);
  EXPECT_EQ(static_cast<double>(state.cadjust), 700);
}

TEST(IntroTest, ValidModelPrintsNoNotice) {
  TempFolder folder;
  FakeTerminal terminal;
  PlanState state;
  state.cadjust = 1000;
  intro(state, terminal.console, folder.write("MODEL.DAT", "MODELC\n"));
  const std::string printed = terminal.printed();
  EXPECT_EQ(printed.find("MODEL.DAT"), std::string::npos);
  EXPECT_EQ(splitlines(printed).size(), 6u + 8u);
  EXPECT_EQ(static_cast<double>(state.cadjust), 1000);
}

TEST(HelpTest, SevenLines) {
  FakeTerminal terminal;
  help(terminal.console);
  const std::vector<std::string> lines = splitlines(terminal.printed());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "The Calderwynn Lumetra Planner is an accurate view of YOUR future\n");
  EXPECT_EQ(lines[3], "   The internal model is superior to models used by  \n");
  const std::string fifth = lines[4];
  const std::string tail = ". Thousands of factors are evaluated.\n";
  ASSERT_GT(fifth.size(), tail.size());
  EXPECT_EQ(fifth.substr(fifth.size() - tail.size()), tail);
  EXPECT_EQ(std::count(fifth.begin(), fifth.end(), ','), 2);
  EXPECT_EQ(lines[6], "Use the same format as the suggested value in parenthesis.   \n");
}

TEST(PrtasumTest, SummaryOfTheSuggestedAnswers) {
  StagedOutput output;
  std::ostream out(&output);
  std::istringstream in;
  Console console(in, out);
  PlanState state;
  answersuggested(state);
  prtasum(state, console);
  console.flush();
  EXPECT_EQ(output.stages, (std::vector<std::string>{
                               "starting amount    =   14000.00 \n"
                               "interest           = 12  \n"
                               "inflation rate     =  6  \n"
                               " < S I M U L A T I O N   s t a r t e d > \n",
                               "              Evaluating                \n",
                               " < S I M U L A T I O N   e n d e d > \n",
                           }));
}

struct VerdictCase {
  const char* name;
  double brokeat;
  const char* printed;
};

void PrintTo(const VerdictCase& c, std::ostream* out) {
  *out << c.name;
}

const char kIncomeNote[] = "\n Note that the simulation has derived your income. \n";

const VerdictCase kVerdictCases[] = {
    {"MoneyLasted", 0, kIncomeNote},
    {"MoneyRanOutAt61", 61,
     "\nReduce expenditures or increase savings\nRerun the simulation\n"
     "\n Note that the simulation has derived your income. \n"},
    {"NegativeAgeIsNoAdvice", -4, kIncomeNote},
};

class EvaluateTest : public testing::TestWithParam<VerdictCase> {};

TEST_P(EvaluateTest, AdvisesOnlyWhenTheMoneyRanOut) {
  FakeTerminal terminal;
  PlanState state;
  state.brokeat = GetParam().brokeat;
  evaluate(state, terminal.console);
  EXPECT_EQ(terminal.printed(), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Verdicts, EvaluateTest, testing::ValuesIn(kVerdictCases),
                         [](const testing::TestParamInfo<VerdictCase>& info) {
                           return std::string(info.param.name);
                         });

// Writes straight to a file descriptor, so a test can watch a pipe.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type c) override {
    const char byte = traits_type::to_char_type(c);
    return ::write(fd_, &byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return ::write(fd_, text, static_cast<std::size_t>(count));
  }

 private:
  int fd_;
};

TEST(Wait1Test, TextIsInThePipeWhileItWaits) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  DescriptorOutput output(fds[1]);
  std::ostream out(&output);
  std::istringstream in;
  const auto pause = std::chrono::milliseconds(400);
  Console console(in, out, pause);
  PlanState state;
  console.print("before the pause\n");

  const auto start = std::chrono::steady_clock::now();
  auto waiting = std::async(std::launch::async, [&] { wait1(state, console); });
  pollfd ready{fds[0], POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 300), 1);  // well before the pause ends
  const auto seen = std::chrono::steady_clock::now();
  char text[64] = {};
  ASSERT_GT(::read(fds[0], text, sizeof text - 1), 0);
  waiting.get();
  const auto done = std::chrono::steady_clock::now();

  EXPECT_STREQ(text, "before the pause\n");
  EXPECT_LT(seen - start, pause);
  EXPECT_GE(done - start, pause);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(Wait1Test, PauseDoesNotUseTheProcessor) {
  std::ostringstream out;
  std::istringstream in;
  Console console(in, out, std::chrono::milliseconds(200));
  PlanState state;
  const std::clock_t before = std::clock();
  wait1(state, console);
  const double used = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
  EXPECT_LT(used, 0.05);
}

}  // namespace
}  // namespace planner
