#include "modelfile/model_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "testing/test_util.h"

namespace planner {
namespace {

const char kNotice[] = "MODEL.DAT load failed, using default internal model \n";

enum class Kind { kNone, kFile, kFolder };

struct ModelCase {
  const char* name;
  Kind kind;
  std::string content;
  bool valid;
};

void PrintTo(const ModelCase& c, std::ostream* out) {
  *out << c.name;
}

const ModelCase kModelCases[] = {
    {"MarkWithAnyOtherCharacters", Kind::kFile, "#!~ 9C anything at all\nmore\n", true},
    {"MarkOnALastLineWithoutBreak", Kind::kFile, "12345C", true},
    {"LowerCaseMark", Kind::kFile, "12345c\n", false},
    {"OtherSixthCharacter", Kind::kFile, "CCCCCD\n", false},
    {"FiveCharactersAndABreak", Kind::kFile, "1234C\nC\n", false},
    {"EmptyFile", Kind::kFile, "", false},
    {"NoFile", Kind::kNone, "", false},
    {"FolderNamedLikeTheFile", Kind::kFolder, "", false},
    {"CtrlZBeforeTheSixthCharacter", Kind::kFile,
     "123\x1a"
     "5C\n",
     false},
    {"CtrlZAfterTheMark", Kind::kFile, "12345C\x1a rest", true},
    {"CarriageReturnBeforeTheMarkIsNotStored", Kind::kFile, "1234\r5C\n", true},
    {"CarriageReturnInPlaceOfTheMark", Kind::kFile, "12345\rC\n", true},
    {"WindowsLineEndingsAfterTheMark", Kind::kFile, "12345C\r\n", true},
    {"MarkOnTheSecondLineOnly", Kind::kFile, "\n12345C\n", false},
    {"NulByteInTheLine", Kind::kFile,
     std::string("12\0"
                 "45C\n",
                 7),
     true},
    {"LongFirstLine", Kind::kFile, "12345C" + std::string(500, 'x') + "\n", true},
};

class ModelFileTest : public testing::TestWithParam<ModelCase> {};

TEST_P(ModelFileTest, ChoosesTheDamping) {
  const ModelCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path file = folder.path() / "MODEL.DAT";
  if (c.kind == Kind::kFile) {
    folder.write("MODEL.DAT", c.content);
  } else if (c.kind == Kind::kFolder) {
    std::filesystem::create_directory(file);
  }
  PlanState state;
  state.cadjust = 1000;
  FakeTerminal terminal;
  probe_model(state, terminal.console, file);
  EXPECT_EQ(terminal.printed(), c.valid ? "" : kNotice);
  EXPECT_EQ(state.cadjust, c.valid ? 1000 : 700);
}

INSTANTIATE_TEST_SUITE_P(Files, ModelFileTest, testing::ValuesIn(kModelCases),
                         [](const testing::TestParamInfo<ModelCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ModelFileTest, ReadsOnlyTheFirstLineAndKeepsTheFileOpen) {
  TempFolder folder;
  const std::filesystem::path file = folder.write("MODEL.DAT", "ABCDEC12\r\nsecond line\n");
  PlanState state;
  FakeTerminal terminal;
  probe_model(state, terminal.console, file);
  EXPECT_STREQ(state.card.data(), "ABCDEC12\n");
  EXPECT_TRUE(state.ck.is_open());
  // The file is left where the first line ended.
  char rest[32] = {};
  EXPECT_EQ(state.ck.read(rest, sizeof rest - 1), 12u);
  EXPECT_STREQ(rest, "second line\n");
}

TEST(ModelFileTest, StoresAtMost99Characters) {
  TempFolder folder;
  const std::filesystem::path file = folder.write("MODEL.DAT", std::string(300, 'C') + "\n");
  PlanState state;
  FakeTerminal terminal;
  probe_model(state, terminal.console, file);
  EXPECT_EQ(std::string(state.card.data()), std::string(99, 'C'));
}

#ifdef __linux__
TEST(ModelFileTest, AFileThatCannotBeReadIsTheInternalModel) {
  char first_byte[1];
  // A regular file whose first byte cannot be read (see FileTest).
  platform::File unreadable;
  try {
    if (!unreadable.open("/proc/self/mem") || unreadable.read(first_byte, 1) > 0) {
      GTEST_SKIP() << "/proc/self/mem can be read here";
    }
  } catch (const StreamError&) {
  }
  PlanState state;
  state.cadjust = 1000;
  FakeTerminal terminal;
  probe_model(state, terminal.console, "/proc/self/mem");
  EXPECT_EQ(terminal.printed(), kNotice);
  EXPECT_EQ(state.cadjust, 700);
  EXPECT_STREQ(state.card.data(), "");
}
#endif

TEST(ModelFileTest, NeverCreatesTheFile) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / "MODEL.DAT";
  PlanState state;
  FakeTerminal terminal;
  probe_model(state, terminal.console, file);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(state.ck.is_open());
}

}  // namespace
}  // namespace planner
