#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "testing/test_util.h"

namespace planner {
namespace {

// One answer as the reader reports it; the value counts only for kNumber.
struct Read {
  Answer answer;
  double value;

  // Values are compared bit for bit, so a single rounded one step the wrong way fails too. Without
  // a number the console stores no value, so none is compared.
  bool operator==(const Read& other) const {
    return answer == other.answer &&
           (answer != Answer::kNumber ||
            std::memcmp(&value, &other.value, sizeof value) == 0);  // -0 differs from 0
  }
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
  switch (read.answer) {
    case Answer::kNumber:
      return out << "number " << std::hexfloat << read.value << std::defaultfloat << " ("
                 << read.value << ")";
    case Answer::kNoNumber:
      return out << "no number";
    case Answer::kEnd:
      return out << "end";
  }
  return out;
}

Read number(double value) {
  return {Answer::kNumber, value};
}
const Read kNoNumber = {Answer::kNoNumber, 0};
const Read kEnd = {Answer::kEnd, 0};

// Every answer the console reads from `input` up to and including the end.
std::vector<Read> read_all(const std::string& input) {
  FakeTerminal terminal(input);
  std::vector<Read> reads;
  // The bound keeps a reader that never reaches the end from hanging the test; the missing kEnd
  // then fails the comparison.
  for (int i = 0; i < 100; ++i) {
    Read read{Answer::kEnd, 0};
    read.answer = terminal.console.read(&read.value);
    reads.push_back(read);
    if (read.answer == Answer::kEnd) {
      break;
    }
  }
  return reads;
}

struct ReaderCase {
  const char* name;
  std::string input;
  std::vector<Read> reads;
};

void PrintTo(const ReaderCase& c, std::ostream* out) {
  *out << c.name;
}

// Rounding toward zero never reaches infinity, so a number too large for a single, such as 1e400,
// gives this value.
constexpr double kMaxSingle = std::numeric_limits<float>::max();

// A number stops at the first character that cannot continue it, and the next read starts there:
// "1.2.3" gives 1.2 and then .3. "12abc 99" gives 12, then kNoNumber, which drops "abc 99" with
// its line, so 99 is never an answer. A lone point or sign can begin a number, so it counts as one
// with value 0. After 32 characters a number is cut, and the 33rd digit begins the next answer.
// Expected fractions are hexadecimal because they must be exact singles.
const ReaderCase kReaderCases[] = {
    {"Plain", "42\n", {number(42), kEnd}},
    {"LeadingBlanksTabsAndBlankLines", "  \t\n\n  \t 7\n", {number(7), kEnd}},
    {"TwoNumbersOnALine", "12 34\n", {number(12), number(34), kEnd}},
    {"TextAfterANumberDropsItsLine", "12abc 99\n5\n", {number(12), kNoNumber, number(5), kEnd}},
    {"UnreadableLineDropped", "abc 7\n8\n", {kNoNumber, number(8), kEnd}},
    {"UnreadableLastLine", "abc", {kNoNumber, kEnd}},
    {"LonePoint", ".\n", {number(0), kEnd}},
    {"LoneMinus", "-\n", {number(0), kEnd}},
    {"SignThenText", "-x\n3\n", {number(0), kNoNumber, number(3), kEnd}},
    {"SignAndPointThenDigits", "+.5\n", {number(0.5), kEnd}},
    {"TrailingPoint", "7.\n", {number(7), kEnd}},
    {"SecondPointStartsTheNextAnswer",
     "1.2.3\n",
     {number(0x1.333332p+0), number(0x1.333332p-2), kEnd}},
    {"Exponent", "1e3\n", {number(1000), kEnd}},
    {"ExponentUpperCaseWithPlus", "1E+2\n", {number(100), kEnd}},
    {"NegativeExponent", "25e-1\n", {number(2.5), kEnd}},
    {"ExponentAfterFraction", "-1.5e1\n", {number(-15), kEnd}},
    {"ExponentWithoutDigits", "4e\n", {number(4), kEnd}},
    {"ExponentSignWithoutDigits", "4e-\n", {number(4), kEnd}},
    {"ExponentNeedsADigitFirst", ".e5\n", {number(0), kNoNumber, kEnd}},
    {"ExponentEndsAtSecondSign", "2e+1+3\n", {number(20), number(3), kEnd}},
    {"NoHexadecimal", "0x10\n", {number(0), kNoNumber, kEnd}},
    {"NoInfinityWord", "inf\n", {kNoNumber, kEnd}},
    {"ThirtyThreeDigitsSplitAfterThirtyTwo",
     "111111111111111111111111111111112\n",
     {number(0x1.187bdep+103), number(2), kEnd}},
    {"WindowsLineEndings", "5\r\n6\r\n", {number(5), number(6), kEnd}},
    {"EndInTheMiddleOfANumber", "12", {number(12), kEnd}},
    {"EndAfterBlanks", "   \n  ", {kEnd}},
    {"EmptyInput", "", {kEnd}},
    {"NulByteIsUnreadable", std::string("\0 3\n4\n", 6), {kNoNumber, number(4), kEnd}},
    {"HighBytesAreUnreadable", "\xff\xfe\n9", {kNoNumber, number(9), kEnd}},
    {"NegativeZeroKeepsItsSign", "-0\n", {number(-0.0), kEnd}},
    // The value is the single toward zero, however many digits it takes.
    {"OneTenthTowardZero", "0.1\n", {number(0x1.999998p-4), kEnd}},
    {"JustBelowOneStaysBelow", "0.99999999999999999999\n", {number(0x1.fffffep-1), kEnd}},
    {"NegativeJustAboveMinusOne", "-0.99999999999999999999\n", {number(-0x1.fffffep-1), kEnd}},
    {"HugeGivesLargestSingle", "1e400\n", {number(kMaxSingle), kEnd}},
    {"NegativeTinyGivesNegativeZero", "-1e-400\n", {number(-0.0), kEnd}},
    {"TinyGivesZero", "1e-400\n", {number(0), kEnd}},
};

class ReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, ReadsTheAnswersInTurn) {
  EXPECT_EQ(read_all(GetParam().input), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(Grammar, ReaderTest, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& info) {
                           // Google Test makes this part of the test's name, so case names must be
                           // unique and hold only letters and digits.
                           return std::string(info.param.name);
                         });

// Input given a few bytes at a time, as a terminal or a pipe may give it.
class PiecesInput : public Input {
 public:
  PiecesInput(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}

 protected:
  bool fill() override {
    if (at_ >= text_.size()) {
      return false;
    }
    const std::size_t size = std::min(piece_, text_.size() - at_);
    hold(text_.data() + at_, text_.data() + at_ + size);
    at_ += size;
    return true;
  }

 private:
  std::string text_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// Every answer of `input`, given `piece` bytes at a time, and the values'
// bits; noting, as the page's host reads them, else as every other does.
std::vector<Read> read_in_pieces(const std::string& input, std::size_t piece, bool noting) {
  PiecesInput in(input, piece);
  StringOutput out;
  Console console(in, out);
  std::vector<Read> reads;
  for (int i = 0; i < 100; ++i) {
    Read read{Answer::kEnd, 0};
    AnswerText text;
    read.answer = noting ? console.read(&read.value, &text) : console.read(&read.value);
    reads.push_back(read);
    if (read.answer == Answer::kEnd) {
      break;
    }
  }
  return reads;
}

// The plain answers most people type are read straight from the bytes at
// hand; everything else character by character, as the noting read always
// is. Both ways give the same values, wherever the input's pieces end.
TEST(ReaderTest, PlainAnswersReadStraightAsCharacterByCharacter) {
  std::vector<std::string> inputs = {
      kSuggestedAnswers,
      "0 00 0.0 .0 0. 007 1.000000 1.0000000 .5 5.\n",
      "123456789012345 1234567890123456 0.000001 0.0000001 99999999.999999\n",
      "000000000000000000000000000000001 1.2.3 4e2 5- -6 +7 8x\n",
      "\t12\r\n\v13\f14\n",
  };
  // And random ones, of what answers are made of.
  std::uint32_t seed = 12345;
  for (int n = 0; n < 300; ++n) {
    std::string input;
    const int length = 1 + static_cast<int>(seed % 40);
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245 + 12345;
      input += "0123456789000.. \n-e"[(seed >> 16) % 20];
    }
    inputs.push_back(input);
  }
  for (const std::string& input : inputs) {
    const std::vector<Read> expected = read_in_pieces(input, input.size() + 1, true);
    for (const std::size_t piece :
         {input.size() + 1, std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
      EXPECT_EQ(read_in_pieces(input, piece, false), expected)
          << testing::PrintToString(input) << " in pieces of " << piece;
      EXPECT_EQ(read_in_pieces(input, piece, true), expected)
          << testing::PrintToString(input) << " in pieces of " << piece;
    }
  }
}

TEST(ReaderTest, LeavesTheStoppingCharacterUnread) {
  StringInput in("12abc");
  double value = 0;
  ASSERT_EQ(read_number(in, &value), Answer::kNumber);
  EXPECT_EQ(in.peek(), 'a');
}

// Unlike Console::read, read_number does not drop the line; only the two blanks are consumed.
TEST(ReaderTest, LeavesUnreadableTextForTheCaller) {
  StringInput in("  abc 7\n");
  double value = 0;
  ASSERT_EQ(read_number(in, &value), Answer::kNoNumber);
  EXPECT_EQ(in.peek(), 'a');
}

constexpr Format<1> kYear("Starting year (%4.0f) :");
constexpr Format<1> kAge("How old are you? (%3.0f years) :");
constexpr Format<1> kSaved("How much have you already saved? $(%6.0f) :");

// A read that consumed nothing would give the same answer at every later question. With one byte
// of input, consuming at least one means the input is then at its end, whether the byte was a
// number, white space or dropped text.
TEST(ConsoleTest, ConsumesAtLeastOneCharacterUnlessAtTheEnd) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string input(1, static_cast<char>(byte));
    FakeTerminal terminal(input);
    double value = 0;
    const Answer answer = terminal.console.read(&value);
    EXPECT_EQ(terminal.in.peek(), Input::kEnd) << "byte " << byte;
    if (answer == Answer::kEnd) {
      EXPECT_TRUE(input == " " || input == "\t" || input == "\n" || input == "\r" ||
                  input == "\v" || input == "\f")
          << "byte " << byte;
    }
  }
}

TEST(ConsoleTest, PromptIsWrittenOutBeforeTheRead) {
  StringOutput out;
  WatchedInput input("31\n", out);
  // Declared after the streams, because its destructor flushes into the output, which must still
  // exist.
  Console console(input, out);
  console.print(kAge, 31.0);
  EXPECT_EQ(out.text, "");  // held until the program waits
  double value = 0;
  ASSERT_EQ(console.read(&value), Answer::kNumber);
  ASSERT_FALSE(input.seen.empty());
  EXPECT_EQ(input.seen.front(), "How old are you? ( 31 years) :");
}

TEST(ConsoleTest, LongOutputIsHandedOnBeforeItGrowsLarge) {
  StringOutput out;
  StringInput in;
  Console console(in, out);
  static constexpr Format<1> kRow("%7.0f\n");
  for (int row = 0; row < 10000; ++row) {
    console.print(kRow, row);
  }
  // Each row is 8 bytes, so 10000 rows make 80000, more than the 65536 the console holds. Some
  // must have been handed on by now, while the last rows still wait for the flush.
  EXPECT_GT(out.text.size(), 0u);
  EXPECT_LT(out.text.size(), 80000u);
  console.flush();
  EXPECT_EQ(out.text.size(), 80000u);
  // The last row starts at 9999 × 8 = 79992.
  EXPECT_EQ(out.text.substr(79992), "   9999\n");
}

// What was printed is counted whether it is still held or handed on, and
// whatever its size: a row, many rows, a text larger than any hold.
TEST(ConsoleTest, CountsEveryBytePrintedHeldOrHandedOn) {
  StringOutput out;
  StringInput in;
  Console console(in, out);
  EXPECT_EQ(console.printed(), 0u);
  static constexpr Format<1> kRow("%7.0f\n");
  console.print(kRow, 1.0);
  EXPECT_EQ(console.printed(), 8u);
  for (int row = 0; row < 10000; ++row) {
    console.print(kRow, row);
  }
  EXPECT_EQ(console.printed(), 8u + 80000u);
  console.print(std::string(5 << 20, 'a'));
  console.print("b");
  EXPECT_EQ(console.printed(), 8u + 80000u + (5u << 20) + 1u);
  console.flush();
  EXPECT_EQ(console.printed(), out.text.size());
}

// Plain texts that fill the hold to its last byte, go one byte past it, or
// are larger than all of it: the output is every text in its order.
TEST(ConsoleTest, PlainTextsAroundTheHoldsSizeAreWrittenInOrder) {
  constexpr std::size_t kHold = 65536;
  const std::size_t sizes[][2] = {
      {kHold - 1, 1}, {kHold - 1, 2}, {10, kHold}, {10, kHold + 1}, {0, 3 * kHold}};
  for (const auto& pair : sizes) {
    StringOutput out;
    StringInput in;
    Console console(in, out);
    const std::string first(pair[0], 'a');
    const std::string second(pair[1], 'b');
    console.print(first);
    console.print(second);
    console.print("c");
    console.flush();
    EXPECT_EQ(out.text, first + second + "c") << pair[0] << " and " << pair[1];
  }
}

// Output that keeps what it is given in memory of its own, as the page's
// does, and gives the console room there: it notes each write that came
// from elsewhere.
class KeepingOutput : public Output {
 public:
  char* room(std::size_t size) override {
    given_ = std::string(size, '\0');
    return given_.data();
  }
  std::size_t write(const char* text, std::size_t size) override {
    if (text != given_.data()) {
      ++copied;
    }
    taken.append(text, size);
    given_.clear();
    return size;
  }

  std::string taken;
  int copied = 0;

 private:
  std::string given_;
};

// The console holds its text in the output's room, and what fills it, or a
// flush, hands it on from there; a text larger than the hold is the one
// write from elsewhere.
TEST(ConsoleTest, HoldsItsTextInTheRoomTheOutputGives) {
  KeepingOutput out;
  StringInput in("");
  std::string printed;
  {
    Console console(in, out, Console::kWatchedHold);
    for (int i = 0; i < 20000; ++i) {
      console.print(Format<1>("%7.0f "), static_cast<double>(i));
    }
    const std::string wide(Console::kWatchedHold + 1, 'w');
    console.print(wide);
    console.print("end\n");
    console.flush();
  }
  for (int i = 0; i < 20000; ++i) {
    printed += std::string(i < 10      ? 6
                           : i < 100   ? 5
                           : i < 1000  ? 4
                           : i < 10000 ? 3
                                       : 2,
                           ' ') +
               std::to_string(i) + " ";
  }
  printed += std::string(Console::kWatchedHold + 1, 'w') + "end\n";
  EXPECT_EQ(out.taken, printed);
  EXPECT_EQ(out.copied, 1);
}

// Output that takes `room` bytes and then fails, as a full disk does.
class FullOutput : public Output {
 public:
  explicit FullOutput(std::size_t room) : room_(room) {}

  std::size_t write(const char* text, std::size_t size) override {
    // `taken` never outgrows `room_`, so the difference cannot wrap below zero. Returning less
    // than `size` is how a failed write shows itself to the console.
    const std::size_t given = std::min(room_ - taken.size(), size);
    taken.append(text, given);
    return given;
  }

  std::string taken;

 private:
  std::size_t room_;
};

TEST(ConsoleTest, OutputThatFailsEndsTheRunAtOnce) {
  FullOutput full(10);
  StringInput in("1 2 3\n");
  Console console(in, full);
  console.print(Format<1>("What interest do your savings earn? (%3.0f)%% :"), 12.0);
  try {
    console.flush();
    FAIL() << "a failed write went unnoticed";
  } catch (const StreamError& error) {
    EXPECT_STREQ(error.what(), "cannot write standard output: Input/output error");
  }
  EXPECT_EQ(full.taken, "What inter");
  // Nothing more is read or written.
  double value = 0;
  // The console remembers the failure and throws before it touches the input, so no answer is used
  // up.
  EXPECT_THROW(console.read(&value), StreamError);
  EXPECT_EQ(in.taken(), 0u) << "read after the output had failed";
  EXPECT_THROW(console.flush(), StreamError);
  EXPECT_EQ(full.taken, "What inter");
}

TEST(ConsoleTest, PromptIsWrittenOutWhenTheReadMustWait) {
  // The answers of one line are at hand; the prompts after them are held
  // until the input has to be waited for.
  StringOutput out;
  WatchedInput input("1987 31\n", out);
  Console console(input, out);
  double value = 0;
  console.print(kYear, 1987.0);
  ASSERT_EQ(console.read(&value), Answer::kNumber);
  console.print(kAge, 31.0);
  ASSERT_EQ(console.read(&value), Answer::kNumber);
  console.print(kSaved, 14000.0);
  ASSERT_EQ(console.read(&value), Answer::kEnd);
  // Each entry is all the output so far at one wait. The first read waits with the year's prompt
  // printed. The second finds 31 at hand, so the age prompt stays held. The third takes the line
  // break, runs out of input, and writes the age and savings prompts together.
  EXPECT_EQ(input.seen, (std::vector<std::string>{
                            "Starting year (1987) :",
                            "Starting year (1987) :How old are you? ( 31 years) :"
                            "How much have you already saved? $( 14000) :",
                        }));
}

TEST(ConsoleTest, FlushThatFailsIsAFailure) {
  class Unflushable : public StringOutput {
   public:
    // The write itself succeeds here; only the false from flush tells the console that the text
    // may not have arrived.
    bool flush() override { return false; }
  } unflushable;
  StringInput in;
  Console console(in, unflushable);
  console.print("text\n");
  EXPECT_THROW(console.flush(), StreamError);
}

}  // namespace
}  // namespace planner
