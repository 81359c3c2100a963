// Prints, as JSON, what the page takes from the program itself: the name of
// the model file, the most characters it reads of one answer, the bytes of
// its memory that keep the tables and its output for the page, the questions
// and the columns by the names the page knows them by (a column that heads
// each row marked "key"), the column the page adds after another
// ("realColumn", whose words say "{year}" for a table's starting year; see
// viewer/columns.h), and the layout of the record in which the program
// tells the page what it printed (viewer/record.h). The build runs it under
// node, and the page's modules import the whole object as
// "program:constants" (web/bundle.js).
#include <cstdio>
#include <string>
#include <string_view>

#include "modelfile/model_file.h"
#include "number/decimal.h"
#include "platform/platform_emscripten_page.h"
#include "questionnaire/questionnaire.h"
#include "viewer/record.h"
#include "viewer/table_keeper.h"
#include "viewer/viewer.h"

namespace {

// `text` as a JSON string.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The word the layout names `type` with.
std::string_view type_name(planner::FieldType type) {
  return planner::kFieldTypes[static_cast<std::size_t>(type)].word;
}

}  // namespace

int main() {
  std::string json = "{\"modelFileName\": " + quoted(planner::kModelFileName);
  json += ",\n\"maxAnswerLength\": " + std::to_string(planner::kMaxAnswerLength);
  json += ",\n\"tablesKept\": " + std::to_string(planner::TableKeeper::kTableBytes);
  json += ",\n\"outputKept\": " + std::to_string(planner::platform::kOutputKept);
  json += ",\n\"questions\": [";
  for (int i = 0; i < planner::kQuestionCount; ++i) {
    const planner::QuestionName question = planner::question_name(i);
    json += std::string(i > 0 ? ",\n  " : "\n  ") + "{\"id\": " + quoted(question.id) +
            ", \"name\": " + quoted(question.name) + "}";
  }
  json += "],\n\"columns\": [";
  for (const planner::Column& column : planner::kColumns) {
    json += std::string(&column != planner::kColumns ? ",\n  " : "\n  ") +
            "{\"id\": " + quoted(column.id) + ", \"heading\": " + quoted(planner::heading(column)) +
            ", \"name\": " + quoted(column.name) + ", \"meaning\": " + quoted(column.meaning) +
            ", \"unit\": " + quoted(column.unit) +
            ", \"key\": " + (column.kind == planner::ColumnKind::kKey ? "true" : "false") + "}";
  }
  const planner::DerivedColumn& real = planner::kRealColumn;
  json += "],\n\"realColumn\": {\"id\": " + quoted(real.id) + ", \"after\": " + quoted(real.after) +
          ", \"heading\": " + quoted(real.heading) + ", \"name\": " + quoted(real.name) +
          ", \"meaning\": " + quoted(real.meaning) + ", \"unit\": " + quoted(real.unit) + "}";
  json += ",\n\"record\": {\"series\": [";
  for (const planner::Column& column : planner::kColumns) {
    json += quoted(column.id) + ", ";
  }
  json += quoted(planner::kInflationSeries) + ", " + quoted(planner::kRealSeries) + "]";
  json += ", \"cellsPerRow\": " + std::to_string(planner::kColumnCount);
  json += ", \"outcomes\": [";
  for (const std::string_view outcome : planner::record::kOutcomes) {
    json += std::string(outcome != planner::record::kOutcomes[0] ? ", " : "") + quoted(outcome);
  }
  json += "], \"entries\": [";
  for (const planner::EntryLayout& entry : planner::kEntries) {
    json += std::string(&entry != planner::kEntries ? ",\n  " : "\n  ") +
            "{\"name\": " + quoted(entry.name) + ", \"fields\": [";
    for (std::size_t i = 0; i < entry.count; ++i) {
      json += std::string(i > 0 ? ", " : "") + "[" + quoted(entry.fields[i].name) + ", " +
              quoted(type_name(entry.fields[i].type)) + "]";
    }
    json += "]}";
  }
  json += "]}}\n";
  std::fputs(json.c_str(), stdout);
}
