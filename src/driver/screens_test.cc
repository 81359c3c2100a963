#include "driver/screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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
  StagedTerminal terminal;
  Console& console = terminal.console;
  const StagedOutput& output = terminal.output;
  PlanState state;
  state.cadjust = 1000;
  intro(state, console, folder.path() / "MODEL.DAT");
  console.flush();
  EXPECT_EQ(console.pauses(), 1);
  // The opening screen before the pause; the shareware notice written out
  // before the probe, which adds its own line.
  ASSERT_EQ(output.stages.size(), 3u);
  EXPECT_EQ(output.stages[0], kOpeningScreen);
  const std::vector<std::string> shareware = split_lines(output.stages[1]);
  ASSERT_EQ(shareware.size(), 8u);
  EXPECT_EQ(shareware[0].rfind("This program is SHAREWARE", 0), 0u);
  EXPECT_EQ(output.stages[2], kNotice);
  EXPECT_EQ(state.cadjust, 700);
}

TEST(IntroTest, ValidModelPrintsNoNotice) {
  TempFolder folder;
  FakeTerminal terminal;
  PlanState state;
  state.cadjust = 1000;
  intro(state, terminal.console, folder.write("MODEL.DAT", "MODELC\n"));
  const std::string printed = terminal.printed();
  EXPECT_EQ(printed.find("MODEL.DAT"), std::string::npos);
  EXPECT_EQ(split_lines(printed).size(), 6u + 8u);
  EXPECT_EQ(state.cadjust, 1000);
}

TEST(HelpTest, SevenLines) {
  FakeTerminal terminal;
  help(terminal.console);
  const std::vector<std::string> lines = split_lines(terminal.printed());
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

TEST(ScreensTest, EveryLineFitsAClassicConsole) {
  TempFolder folder;
  FakeTerminal terminal;
  PlanState state;
  intro(state, terminal.console, folder.path() / "MODEL.DAT");
  help(terminal.console);
  const std::vector<std::string> lines = split_lines(terminal.printed());
  ASSERT_EQ(lines.size(), 6u + 8u + 1u + 7u);
  for (const std::string& line : lines) {
    EXPECT_LT(line.size() - 1, 80u) << line;  // without its line break
  }
}

TEST(PrtasumTest, SummaryOfTheSuggestedAnswers) {
  StagedTerminal terminal;
  Console& console = terminal.console;
  const StagedOutput& output = terminal.output;
  PlanState state;
  answer_suggested(state);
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

TEST(Wait1Test, WritesOutThenPausesOnce) {
  StagedTerminal terminal;
  Console& console = terminal.console;
  const StagedOutput& output = terminal.output;
  PlanState state;
  console.print("before the pause\n");
  wait1(state, console);
  EXPECT_EQ(console.pauses(), 1);
  EXPECT_EQ(output.stages, std::vector<std::string>{"before the pause\n"});
  // The counters as a finished pause leaves them.
  EXPECT_EQ(state.k, 1000);
  EXPECT_EQ(state.k1, 100);
}

TEST(Wait1Test, PauseDoesNotUseTheProcessor) {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "std::clock counts wall time here, not processor time";
#endif
  StringOutput out;
  StringInput in;
  Console console(in, out, std::chrono::milliseconds(200));
  PlanState state;
  const std::clock_t before = std::clock();
  wait1(state, console);
  const double used = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
  EXPECT_LT(used, 0.05);
}

}  // namespace
}  // namespace planner
