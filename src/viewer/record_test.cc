/*
 * Checks the record from both ends: reports go into a RecordViewer through its Viewer calls,
 * take() hands over the bytes, and decode_record turns them back into entries whose fields are
 * looked up by name. The reports come from a real run of the questions, from probing a model file
 * on a fake host, or are filled in by hand. Taking empties the record, so a test decodes what has
 * been told since the last take. The layout tables, kEntries and kFieldTypes, are checked
 * directly.
 */
#include "viewer/record.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "driver/plan_state.h"
#include "modelfile/model_file.h"
#include "questionnaire/questionnaire.h"
#include "testing/record_reader.h"
#include "testing/test_util.h"

namespace planner {
namespace {

// The dialogue of a cycle: each question as it is asked, then what became
// of its answer, by the names of the layout alone.
TEST(RecordTest, ACycleIsItsQuestionsAndAnswersByName) {
  FakeTerminal plain(kSuggestedAnswers);
  plain.viewer.want_reports();
  FakeTerminal told(kSuggestedAnswers);
  RecordViewer viewer;
  for (FakeTerminal* terminal : {&plain, &told}) {
    // The cast gives both arms of the conditional a common type, since the two viewers are
    // different classes derived from Viewer.
    Viewer& to = terminal == &told ? static_cast<Viewer&>(viewer) : terminal->viewer;
    // A fresh state for each run, so the second cannot start from answers the first has stored.
    PlanState state;
    initval(state);
    ASSERT_TRUE(getvals(state, terminal->console, to));
  }
  // The choice of viewer must not alter what the program prints.
  EXPECT_EQ(plain.printed(), told.printed());
  const std::vector<DecodedEntry> entries = decode_record(viewer.take());
  // Fatal on mismatch, because the loop indexes up to 2 * kQuestionCount - 1. Entries alternate:
  // for i = 3, entry 6 is question number 4 and entry 7 its answer.
  ASSERT_EQ(entries.size(), 2u * kQuestionCount);
  for (int i = 0; i < kQuestionCount; ++i) {
    const DecodedEntry& question = entries[2 * i];
    const QuestionReport& asked = plain.viewer.questions[i];
    EXPECT_EQ(question.kind, "question");
    EXPECT_EQ(question.numbers.at("number"), i + 1);
    EXPECT_EQ(question.texts.at("id"), question_name(i).id);
    EXPECT_EQ(question.texts.at("name"), asked.name);
    EXPECT_EQ(question.texts.at("title"), asked.title);
    EXPECT_EQ(question.texts.at("prompt"), asked.prompt);
    EXPECT_EQ(question.texts.at("suggestion"), asked.suggestion);
    EXPECT_EQ(question.texts.at("hint"), asked.hint);
    EXPECT_EQ(question.texts.at("limit"), asked.limit);
    EXPECT_EQ(question.numbers.at("trial"), 1) << "each question has its dry run";
    const DecodedEntry& answer = entries[2 * i + 1];
    const AnswerReport& read = plain.viewer.answers[i];
    EXPECT_EQ(answer.kind, "answer");
    EXPECT_EQ(answer.numbers.at("number"), i + 1);
    // The outcome travels as a number, an index into kOutcomes.
    EXPECT_EQ(record::kOutcomes[static_cast<std::size_t>(answer.numbers.at("outcome"))], "number");
    EXPECT_EQ(answer.texts.at("text"), read.text);
    EXPECT_EQ(answer.texts.at("left"), read.left);
    EXPECT_EQ(answer.numbers.at("textSize"), read.text_size);
    EXPECT_EQ(answer.texts.at("valueText"), read.value_text);
    EXPECT_EQ(answer.numbers.at("value"), read.value);
    EXPECT_EQ(answer.numbers.at("kept"), read.kept);
    EXPECT_EQ(answer.numbers.at("suggested"), read.suggested);
    EXPECT_EQ(answer.texts.at("notice"), read.notice);
  }
  // Tables are a keeper's (table_keeper.h): none is told here.
  EXPECT_TRUE(viewer.wants_dialogue());
  EXPECT_FALSE(viewer.wants_tables());
}

// Every kind's fields are named once, each name once in its kind.
TEST(RecordTest, EveryFieldHasANameOfItsOwn) {
  for (const EntryLayout& entry : kEntries) {
    EXPECT_FALSE(entry.name.empty());
    for (std::size_t i = 0; i < entry.count; ++i) {
      // Comparing with earlier fields alone meets each pair once and never a field with itself.
      for (std::size_t j = 0; j < i; ++j) {
        EXPECT_NE(entry.fields[i].name, entry.fields[j].name) << entry.name;
      }
    }
  }
  for (std::size_t i = 0; i < std::size(kFieldTypes); ++i) {
    // The table's order must follow the enum's values, so that a type's value is also its index.
    EXPECT_EQ(static_cast<std::size_t>(kFieldTypes[i].type), i);
  }
}

TEST(RecordTest, EveryByteOfATextArrivesNulIncluded) {
  RecordViewer viewer;
  // The explicit length keeps what follows the NUL: 7 bytes, where the literal alone would give a
  // string of 2.
  const std::string dropped("ab\0c\td\n", 7);
  AnswerReport answer;
  answer.number = 3;
  answer.outcome = AnswerReport::Outcome::kNoNumber;
  answer.text = dropped;
  // Deliberately far from the 7 bytes of text: the size is told as reported, not measured from the
  // text.
  answer.text_size = 100000;
  answer.notice = std::string_view("\0", 1);
  viewer.answer_read(answer);
  const std::vector<DecodedEntry> entries = decode_record(viewer.take());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].texts.at("text"), dropped);
  EXPECT_EQ(entries[0].texts.at("notice"), std::string(1, '\0'));
  EXPECT_EQ(entries[0].numbers.at("textSize"), 100000);
  EXPECT_EQ(record::kOutcomes[static_cast<std::size_t>(entries[0].numbers.at("outcome"))], "none");
}

// The probe as the page reads it: a file there and unreadable says why.
TEST(RecordTest, TheModelFileIsToldWithWhyItCouldNotBeRead) {
  // In turn: a file read whole, one that opens but fails after 3 bytes, and one that cannot be
  // opened.
  const FakeHost::File files[] = {{"12345C\n"}, {"12345C\n", 3}, {"x", 0, 0, "Permission denied"}};
  const char* const errors[] = {"", "cannot read MODEL.DAT: Input/output error",
                                "cannot read MODEL.DAT: Permission denied"};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    FakeTerminal terminal;
    terminal.host.files["MODEL.DAT"] = files[i];
    RecordViewer viewer;
    PlanState state;
    probe_model(state, terminal.console, terminal.host, viewer);
    const std::vector<DecodedEntry> entries = decode_record(viewer.take());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, "modelFile");
    EXPECT_EQ(entries[0].numbers.at("opened"), i < 2);
    EXPECT_EQ(entries[0].numbers.at("marked"), i == 0);
    // The 7 bytes are the whole first file, newline included; the second still reports the 3 it
    // got before its error.
    EXPECT_EQ(entries[0].numbers.at("bytesRead"), i == 0 ? 7 : i == 1 ? 3 : 0);
    EXPECT_EQ(entries[0].texts.at("error"), errors[i]);
  }
}

TEST(RecordTest, TakenOnceThenWhatFollows) {
  RecordViewer viewer;
  QuestionReport question;
  question.number = 1;
  viewer.question_asked(question);
  EXPECT_EQ(decode_record(viewer.take()).size(), 1u);
  EXPECT_TRUE(viewer.take().empty()) << "taken already";
  AnswerReport answer;
  answer.number = 1;
  viewer.answer_read(answer);
  // The same answer told twice makes two entries: repeats are not merged.
  viewer.answer_read(answer);
  EXPECT_EQ(decode_record(viewer.take()).size(), 2u);
}

// A viewer that takes the record whenever it is full, as the page's does.
class Filling : public RecordViewer {
 public:
  std::vector<std::size_t> sizes;

 protected:
  // Calling take() here empties the record, so the next entry begins a new one.
  void filled() override { sizes.push_back(take().size()); }
};

TEST(RecordTest, AFullRecordIsHandedOverAndANewOneBegun) {
  Filling viewer;
  const std::string line(4096, 'x');
  AnswerReport answer;
  answer.text = line;
  for (int i = 0; i < 1000; ++i) {
    answer.value = i;  // each another answer, told whole
    viewer.answer_read(answer);
  }
  // The texts alone come to 1000 * 4096 = 4096000 bytes, enough to fill the record three times
  // with some left over.
  ASSERT_EQ(viewer.sizes.size(), 3u);
  for (const std::size_t size : viewer.sizes) {
    EXPECT_GT(size, RecordViewer::kFull);
    // A record may pass kFull by the entry that crossed it, here one line and its small fields,
    // hence under two lines.
    EXPECT_LT(size, RecordViewer::kFull + 2 * line.size());
  }
  // What came after the third handover is still in the viewer: some of the 1000 answers, but not
  // all.
  const std::size_t entries = decode_record(viewer.take()).size();
  EXPECT_GT(entries, 0u);
  EXPECT_LT(entries, 1000u);
}

}  // namespace
}  // namespace planner
