// The table's columns, each declared once, in the order a row prints them.
// Every list of them is made from PLANNER_COLUMNS: the row's values, its
// format and its two header lines (simulation/projection.cc), kColumns and
// the reports' arrays (viewer.h), the record's series (record.h), and what
// the page is told of them (web/page_constants.cc prints it).
#ifndef PLANNER_VIEWER_COLUMNS_H_
#define PLANNER_VIEWER_COLUMNS_H_

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace planner {

// PLANNER_COLUMNS(COLUMN) calls COLUMN(id, value, conversion, top, bottom,
// kind, name, meaning, unit) for each column, in order:
//   id          its name, in the program and on the page: yearly_savings
//   value       what the row holds of it, worked out where a row is made
//               (row_of in projection.cc) from `state`, the fields as the
//               year has left them, and the row's `year` and `age`
//   conversion  how the row prints it, with the text that comes before it
//   top, bottom what the two header lines print over it, the blanks before
//               its words included; a column whose words on a line are the
//               column before's prints nothing there, the words heading both
//               ("*K", thousands, over the house and the car)
//   kind        kKey for a column that heads its row (the year and the age),
//               which the page keeps in view; kValue for the others
//   name        in words: "yearly savings"
//   meaning     what it holds, in words
//   unit        what its values count: "dollars"
// A row ends with a line end, a header line with a blank and a line end.
// clang-format off
#define PLANNER_COLUMNS(COLUMN) \
  COLUMN(year, year, "%4.0f", "", "year", kKey, \
         "year", "calendar year of the row", "year") \
  COLUMN(age, age, " %2.0f", "     your", " age", kKey, \
         "age", "age in that year", "years") \
  COLUMN(savings, state.amt, " %7.0f", "  total", "   savngs", kValue, \
         "total savings", \
         "savings at the end of the year, dollars (negative once the money has run out)", \
         "dollars") \
  COLUMN(increase, state.amt - state.oldamt, " %7.0f", "  incre", "  ase", kValue, \
         "increase", "the year's change of the savings, dollars", "dollars") \
  COLUMN(interest, state.earnint, " %7.0f", "     ann", "      int", kValue, \
         "interest", "interest earned in the year, dollars", "dollars") \
  COLUMN(yearly_savings, state.annualsav, " %7.0f", "  annual", "  savngs", kValue, \
         "yearly savings", \
         "the year's savings after this year's inflation, dollars; 0 from age 61", "dollars") \
  COLUMN(lunch, state.lunch, " %5.2f", "", "  lnch", kValue, \
         "lunch", "price of one lunch, dollars", "dollars") \
  COLUMN(house, state.house, " %3.0f", "       *K", " hse", kValue, \
         "house", "price of a house, thousands of dollars", "thousands of dollars") \
  COLUMN(car, state.car, " %2.0f", "*K", " car", kValue, \
         "car", "price of a car, thousands of dollars", "thousands of dollars") \
  COLUMN(rent, state.rent, " %4.0f", "  new mnth", " rent", kValue, \
         "rent", "monthly rent, dollars", "dollars a month") \
  COLUMN(expenses, state.yearexp, "%7.0f", "  exp", "  nse", kValue, \
         "expenses", \
         "the year's expenses with the year's savings, dollars; from 61 lower, and paid out " \
         "of the savings", \
         "dollars") \
  COLUMN(salary, state.gsinc, " %3.0f", "  sal", "  ary", kValue, \
         "salary", \
         "the salary these expenses and savings call for, thousands of dollars a year; 0 " \
         "from 61", \
         "thousands of dollars a year")
// clang-format on

enum class ColumnKind {
  kKey,    // heads its row
  kValue,  // one of the row's values
};

// A column of a table, as PLANNER_COLUMNS declares it.
struct Column {
  std::string_view id;
  std::string_view conversion;
  std::string_view top;
  std::string_view bottom;
  ColumnKind kind;
  std::string_view name;
  std::string_view meaning;
  std::string_view unit;
};

#define PLANNER_COLUMN_ENTRY(id, value, conversion, top, bottom, kind, name, meaning, unit) \
  {#id, conversion, top, bottom, ColumnKind::kind, name, meaning, unit},
inline constexpr Column kColumns[] = {PLANNER_COLUMNS(PLANNER_COLUMN_ENTRY)};
#undef PLANNER_COLUMN_ENTRY
inline constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// The place of the column `id` among kColumns; in a constant expression, a
// column that is not there does not compile.
constexpr int column_index(std::string_view id) {
  for (int i = 0; i < kColumnCount; ++i) {
    if (kColumns[i].id == id) {
      return i;
    }
  }
  throw std::invalid_argument("no such column");
}

// The words of a header line's `piece`, without the blanks around them.
constexpr std::string_view words_of(std::string_view piece) {
  const std::size_t first = piece.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return piece.substr(first, piece.find_last_not_of(' ') + 1 - first);
}

// Whether `column` prints its `piece` (Column::top or Column::bottom) on
// that header line: not when its words there are the column before's.
constexpr bool prints_piece(int column, std::string_view Column::*piece) {
  return column == 0 || words_of(kColumns[column].*piece) != words_of(kColumns[column - 1].*piece);
}

// The column's words on the two header lines, top then bottom: "total
// savngs", "*K car".
inline std::string heading(const Column& column) {
  const std::string_view top = words_of(column.top);
  const std::string_view bottom = words_of(column.bottom);
  if (top.empty() || bottom.empty()) {
    return std::string(top.empty() ? bottom : top);
  }
  return std::string(top) + " " + std::string(bottom);
}

// The column the page adds to a table after the column `after`: that
// column's values in the starting year's dollars, divided by how much
// prices have grown since the starting year (the record's series `id`). In
// its words, "{year}" stands for a table's starting year, which the page
// says as "starting-year" where it speaks of many tables (the CSV).
struct DerivedColumn {
  std::string_view id;
  std::string_view after;
  std::string_view heading;  // on the page, where the others show what the header lines print
  std::string_view name;
  std::string_view meaning;
  std::string_view unit;
};

inline constexpr DerivedColumn kRealColumn = {
    "real",
    "savings",
    "in {year} $",
    "savings in {year} dollars",
    "what the savings would buy at {year} prices",
    "dollars of the starting year",
};

}  // namespace planner

#endif  // PLANNER_VIEWER_COLUMNS_H_
