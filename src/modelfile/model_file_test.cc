/*
 * Runs probe_model on files that the fake host holds in memory, and checks the damping, the
 * notice, the error line, the report to the viewer and the line left in the state. A table of
 * first lines and failures drives one parameterized test, which works out what to expect from the
 * case's own members. The plain tests after it cover what the table does not: the stored text, the
 * number of reads, the 99-character limit and the flush before the file is opened.
 */
#include "modelfile/model_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/test_util.h"

namespace planner {
namespace {

const char kNotice[] = "MODEL.DAT load failed, using default internal model \n";

// Rows fill the members by position, so their order matters; the last two have defaults for files
// that open and read without failing.
struct ModelCase {
  const char* name;
  std::optional<std::string> content;  // none: there is no MODEL.DAT
  bool valid;
  std::uint64_t bytes_read;                  // of the file, by the probe
  std::size_t readable = std::string::npos;  // where reading the file fails
  std::string refusal = "";                  // why it cannot be opened, if it cannot
};

void PrintTo(const ModelCase& c, std::ostream* out) {
  *out << c.name;
}

// `bytes_read` counts bytes taken, not characters stored: "12345\rC\n" gives 8 though 7 are
// stored, and a Ctrl-Z that ends the file counts too. Two literals are split on purpose: "\x1a"
// would take in the 5 and C after it as hex digits, and "\0" the 4 and 5 as octal ones. The one
// with a zero byte also needs its length given, or the string would end there.
const ModelCase kModelCases[] = {
    {"MarkWithAnyOtherCharacters", "#!~ 9C anything at all\nmore\n", true, 23},
    {"MarkOnALastLineWithoutBreak", "12345C", true, 6},
    {"LowerCaseMark", "12345c\n", false, 7},
    {"OtherSixthCharacter", "CCCCCD\n", false, 7},
    {"FiveCharactersAndABreak", "1234C\nC\n", false, 6},
    {"EmptyFile", "", false, 0},
    {"NoFile", std::nullopt, false, 0},
    {"CtrlZBeforeTheSixthCharacter",
     "123\x1a"
     "5C\n",
     false, 4},
    {"CtrlZAfterTheMark", "12345C\x1a rest", true, 7},
    {"CarriageReturnBeforeTheMarkIsNotStored", "1234\r5C\n", true, 8},
    {"CarriageReturnInPlaceOfTheMark", "12345\rC\n", true, 8},
    {"WindowsLineEndingsAfterTheMark", "12345C\r\n", true, 8},
    {"HundredCarriageReturnsBeforeTheMark", std::string(100, '\r') + "12345C\n", true, 107},
    {"MarkOnTheSecondLineOnly", "\n12345C\n", false, 1},
    {"NulByteInTheLine",
     std::string("12\0"
                 "45C\n",
                 7),
     true, 7},
    {"LongFirstLine", "12345C" + std::string(500, 'x') + "\n", true, 99},
    // A read that fails is the internal model, whatever was read before it.
    {"ReadFailsAfterTheMark", "12345C and more\n", false, 6, 6},
    {"ReadFailsBeforeTheMark", "12345C\n", false, 3, 3},
    {"ReadFailsAtOnce", "12345C\n", false, 0, 0},
    // So is one that is there and cannot be opened.
    {"ThereWithoutPermission", "12345C\n", false, 0, std::string::npos, "Permission denied"},
};

// The plain tests below share this name but not the fixture; the parameterized ones run under the
// prefix "Files/".
class ModelFileTest : public testing::TestWithParam<ModelCase> {};

TEST_P(ModelFileTest, ChoosesTheDampingAndSaysHowMuchItRead) {
  const ModelCase& c = GetParam();
  FakeTerminal terminal;
  // Without content no entry is made, which is how a missing file is set up.
  if (c.content) {
    terminal.host.files["MODEL.DAT"] = {*c.content, c.readable, 0, c.refusal};
  }
  PlanState state;
  // Differs from 700, so that a valid model is seen to leave it alone.
  state.cadjust = 1000;
  const bool read = probe_model(state, terminal.console, terminal.host, terminal.viewer);
  EXPECT_EQ(terminal.printed(), c.valid ? "" : kNotice);
  EXPECT_EQ(state.cadjust, c.valid ? 1000 : 700);
  ASSERT_EQ(terminal.viewer.model_reports.size(), 1u);
  const ModelFileReport& report = terminal.viewer.model_reports[0];
  // A file whose reading fails still counts as opened; one that is refused does not.
  EXPECT_EQ(report.opened, c.content.has_value() && c.refusal.empty());
  EXPECT_EQ(report.marked, c.valid);
  EXPECT_EQ(report.bytes_read, c.bytes_read);
  EXPECT_EQ(report.notice, c.valid ? "" : kNotice);
  // That it failed is said, in one line, and told; the probe returns it.
  std::string error;
  // A refused opening and a failed read give different messages. The read fails only if the limit
  // lies inside the content, and the default, npos, never does. A missing file is no error, so the
  // probe then returns true.
  if (!c.refusal.empty()) {
    error = "cannot read MODEL.DAT: " + c.refusal;
  } else if (c.content && c.readable < c.content->size()) {
    error = "cannot read MODEL.DAT: Input/output error";
  }
  EXPECT_EQ(terminal.host.errors,
            error.empty() ? std::vector<std::string>{} : std::vector{"planner: " + error});
  EXPECT_EQ(report.error, error);
  EXPECT_EQ(read, error.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ModelFileTest, testing::ValuesIn(kModelCases),
                         [](const testing::TestParamInfo<ModelCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ModelFileTest, ReadsOnlyTheFirstLineAndKeepsTheFileOpen) {
  FakeTerminal terminal;
  terminal.host.files["MODEL.DAT"] = {"ABCDEC12\r\nsecond line\n"};
  PlanState state;
  probe_model(state, terminal.console, terminal.host, terminal.viewer);
  // The carriage return is dropped and the line break kept: 9 characters stored from 10 bytes
  // read.
  EXPECT_STREQ(state.card.data(), "ABCDEC12\n");
  EXPECT_TRUE(state.ck);
  EXPECT_EQ(terminal.viewer.model_reports.at(0).bytes_read, 10u);
}

// Carriage returns do not count toward the line's 99 characters: a file of
// them is read through, in blocks, not a byte at a time.
TEST(ModelFileTest, ReadsALineOfCarriageReturnsInBlocks) {
  FakeTerminal terminal;
  const std::size_t returns = 1 << 20;
  terminal.host.files["MODEL.DAT"] = {std::string(returns, '\r') + "12345C\n"};
  PlanState state;
  probe_model(state, terminal.console, terminal.host, terminal.viewer);
  EXPECT_TRUE(terminal.viewer.model_reports.at(0).marked);
  EXPECT_EQ(terminal.viewer.model_reports.at(0).bytes_read, returns + 7);
  // 2^20 bytes are 256 full blocks, and two more reads are allowed for the 7 bytes that follow,
  // 258 in all. Reading byte by byte would take over a million.
  EXPECT_LE(terminal.host.files["MODEL.DAT"].reads, returns / 4096 + 2);
}

TEST(ModelFileTest, StoresAtMost99Characters) {
  FakeTerminal terminal;
  terminal.host.files["MODEL.DAT"] = {std::string(300, 'C') + "\n"};
  PlanState state;
  probe_model(state, terminal.console, terminal.host, terminal.viewer);
  // Building the string from a pointer stops at the terminating zero, so this also shows that the
  // zero follows the 99th character.
  EXPECT_EQ(std::string(state.card.data()), std::string(99, 'C'));
}

TEST(ModelFileTest, AFileThatCannotBeReadIsTheInternalModelWithAnEmptyLine) {
  FakeTerminal terminal;
  // Reading fails at the first byte, after the file has opened.
  terminal.host.files["MODEL.DAT"] = {"12345C\n", 0};
  PlanState state;
  probe_model(state, terminal.console, terminal.host, terminal.viewer);
  EXPECT_STREQ(state.card.data(), "");
  EXPECT_TRUE(state.ck);  // it opened
}

TEST(ModelFileTest, WritesOutWhatWasPrintedBeforeOpeningTheFile) {
  FakeTerminal terminal;
  PlanState state;
  terminal.console.print("the opening\n");
  probe_model(state, terminal.console, terminal.host, terminal.viewer);
  // The attempt to open is logged though there is no such file, with the text already written out.
  EXPECT_EQ(terminal.host.events,
            (std::vector<FakeHost::Event>{{"open MODEL.DAT", "the opening\n"}}));
  EXPECT_FALSE(state.ck);
}

}  // namespace
}  // namespace planner
