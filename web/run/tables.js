// The tables of a run, as the program keeps them (src/viewer/table_keeper.h):
// the latest that fit in its ring, each asked for as a view shows it, and
// what the page says of them: captions, names, where those no longer shown
// are kept, the CSV. Nothing here touches a page: node runs it too.
//
// A table's rows are the program's own: its values by the columns' names
// and their texts as printed, one cell a value even where the printed row
// runs two of them together. Each row also holds its savings in the
// starting year's dollars, as the program worked them out: its savings
// divided by how much prices have grown since the starting year.

import { count, csvRecord, singleText } from "./words.js";

// The latest tables the views show, the rows of a table they show, and the
// tables the chart's summary speaks of.
export const TABLES_SHOWN = 20;
export const ROWS_SHOWN = 1000;
export const SUMMARIES_SHOWN = 200;

// A row of a table: its texts and values by the column's name, and its
// savings in the starting year's dollars.
export class Row {
  constructor(columns, texts, values, real) {
    this.columns = columns; // the column's place, by its id
    this.texts = texts;
    this.values = values;
    this.real = real;
  }
  text(id) {
    return this.texts[this.columns.get(id)];
  }
  value(id) {
    return this.values[this.columns.get(id)];
  }
}

// A table the program keeps, from its entry (program/record.js), which it
// owns: its rows decoded as they are asked for.
export class Table {
  constructor(entry, constants) {
    this.entry = entry;
    this.constants = constants;
    this.number = entry.number;
    this.rows = entry.rows;
    this.summary = { amount: entry.amount, interest: entry.interest, inflation: entry.inflation };
    this.answers = entry.answers; // a value a question, NaN for none
    this.notices = entry.notices;
    this.verdict = { text: entry.verdict, ranOut: entry.ranOut, brokeAt: entry.brokeAt };
    this.decoded = new Map();
  }

  // Row `i`, or null.
  row(i) {
    if (i < 0 || i >= this.rows) return null;
    let row = this.decoded.get(i);
    if (!row) {
      const { columns, places, realColumn } = this.constants;
      const cells = columns.length;
      const texts = this.entry.texts.texts(i * cells, cells);
      const values = columns.map((c) => this.entry.values.value(c.id, i));
      row = new Row(places, texts, values, this.entry.values.value(realColumn.id, i));
      this.decoded.set(i, row);
    }
    return row;
  }

  get first() {
    return this.row(0);
  }
  get last() {
    return this.row(this.rows - 1);
  }
  // The first row whose yearly savings are 0 after one that was not.
  get stop() {
    return this.row(this.entry.stop);
  }
  // The row of the age at which the program says the money ran out, or
  // one that says only that age where the table has none.
  get broke() {
    if (!this.verdict.ranOut) return null;
    const row = this.row(this.entry.brokeRow);
    if (row) return row;
    const { columns, places } = this.constants;
    const age = this.verdict.brokeAt;
    return new Row(
      places,
      columns.map((c) => (c.id === "age" ? singleText(age) : "")),
      columns.map((c) => (c.id === "age" ? age : NaN)),
      NaN,
    );
  }

  // What the chart draws of it: its ages, savings and savings in the
  // starting year's dollars, each a Float64Array; null when its ages, as
  // printed, do not go up. Made once.
  get points() {
    if (this.drawn === undefined) {
      const series = this.entry.values;
      this.drawn =
        !this.entry.rising || this.rows === 0
          ? null
          : {
              age: series.of("age"),
              savings: series.of("savings"),
              real: series.of(this.constants.realColumn.id),
            };
    }
    return this.drawn;
  }

  // The year it starts from, as the program stored the answer.
  get year() {
    const at = this.constants.yearQuestion;
    return Number.isNaN(this.answers[at]) ? "?" : singleText(this.answers[at]);
  }

  // Its one-line caption: its number, its first year and age, its starting
  // amount, interest and inflation, as the program printed them.
  get caption() {
    const first = this.first
      ? "from " + this.first.text("year") + ", age " + this.first.text("age")
      : "no rows";
    const summary = this.summary;
    return (
      "Table " +
      this.number +
      ": " +
      first +
      "; starting amount " +
      summary.amount +
      ", interest " +
      summary.interest +
      " %, inflation " +
      summary.inflation +
      " %"
    );
  }

  // What the log says of it as it comes.
  get arrival() {
    const span = this.first ? ", " + this.first.text("year") + " to " + this.last.text("year") : "";
    return (
      "Table " +
      this.number +
      " is ready: " +
      count(this.rows) +
      (this.rows === 1 ? " row" : " rows") +
      span +
      "."
    );
  }
}

// Short names for tables shown together: each one's answers where they
// differ, "table 6: yearly savings 6000", named as the program names its
// questions (`questions`).
export function namesOf(tables, questions) {
  const shown = (table, i) => (Number.isNaN(table.answers[i]) ? "" : singleText(table.answers[i]));
  const differing = [];
  const first = tables[0] ? tables[0].answers : [];
  for (let i = 0; i < first.length; i++) {
    if (tables.some((table) => shown(table, i) !== shown(tables[0], i))) differing.push(i);
  }
  return tables.map((table) => {
    const parts = differing.map(
      (i) =>
        (questions[i] ? questions[i].name : "question " + (i + 1)) +
        " " +
        (shown(table, i) || "none"),
    );
    return "table " + table.number + (parts.length ? ": " + parts.join(", ") : "");
  });
}

// The tables of a run: what the program keeps of them, asked for as they
// are shown. The latest decoded are held, and let go as the program lets
// them go.
export class Tables {
  constructor(program, constants) {
    this.program = program;
    this.constants = constants;
    this.held = new Map(); // by number, of the latest asked for
  }

  // { first, last }: the first table the program keeps and the last it made
  // (none kept when first > last).
  span() {
    return this.program.tables();
  }

  // The table `number`, or null when the program no longer keeps it.
  get(number) {
    const { first, last } = this.span();
    if (number < first || number > last) return null;
    let table = this.held.get(number);
    if (table) return table;
    const entry = this.program.table(number);
    if (!entry) return null;
    table = new Table(entry, this.constants);
    // What the program no longer keeps, or no view asks for, goes.
    for (const kept of this.held.keys()) {
      if (kept < first || kept <= last - SUMMARIES_SHOWN - TABLES_SHOWN) this.held.delete(kept);
    }
    this.held.set(number, table);
    return table;
  }

  // The latest `most` tables kept, oldest first.
  latest(most) {
    const { first, last } = this.span();
    const tables = [];
    for (let number = Math.max(first, last - most + 1); number <= last; number++) {
      const table = this.get(number);
      if (table) tables.push(table);
    }
    return tables;
  }

  // The CSV of the tables kept: a header of words, then a record a row: the
  // table's number, each value as printed, with `real` the savings in the
  // starting year's dollars, and the answers that made the table, named as
  // the program names its questions.
  csv(real) {
    const { columns, questions } = this.constants;
    const shown = this.constants.columnsShown("starting-year").filter((c) => real || !c.real);
    const header = ["table"]
      .concat(shown.map((column) => column.name))
      .concat(questions.map((question) => "answer: " + question.name));
    const parts = [csvRecord(header)];
    const { first, last } = this.span();
    for (let number = first; number <= last; number++) {
      const entry = this.program.table(number);
      if (!entry) continue;
      const table = new Table(entry, this.constants);
      const answers = questions
        .map((q, i) =>
          i < table.answers.length && !Number.isNaN(table.answers[i])
            ? singleText(table.answers[i])
            : "",
        )
        .join(",");
      // The texts hold no comma, quote or line end.
      for (let i = 0; i < table.rows; i++) {
        const texts = entry.texts.texts(i * columns.length, columns.length);
        const cells = shown.map((column) =>
          column.real ? entry.values.value(column.id, i).toFixed(2) : texts[column.place],
        );
        parts.push(number + "," + cells.join(",") + "," + answers + "\r\n");
      }
    }
    return parts;
  }
}

// ---- Where the tables are kept ---------------------------------------------------

// The places that keep what the views no longer show, each with the first
// table it keeps whole: the CSV, which holds the tables the program keeps
// from `reach.kept` on; Save session, from `reach.saved` on; and the
// terminal, from `reach.shown` on (Infinity where it shows none of them).
function keepers(reach) {
  return [
    ["the CSV", reach.kept],
    ["Save session", reach.saved],
    ["the terminal", reach.shown],
  ];
}

const andList = (names) =>
  names.length < 2 ? names.join("") : names.slice(0, -1).join(", ") + " and " + names.at(-1);

// Which places keep the table `number` whole, in words: "the CSV and Save
// session", or "".
function keeping(number, reach) {
  return andList(
    keepers(reach)
      .filter(([, first]) => first <= number)
      .map(([name]) => name),
  );
}

const EVERY_TABLE = "the program itself gives every table (planner < answers.txt > tables.txt).";

// Where the table `number`, no longer shown, is kept, in words.
export function whereIs(number, reach) {
  const places = keeping(number, reach);
  return (
    "Table " +
    count(number) +
    " is no longer shown here: the page shows the latest " +
    TABLES_SHOWN +
    " tables. " +
    (places
      ? places.charAt(0).toUpperCase() +
        places.slice(1) +
        (places.includes(" and ") ? " have" : " has") +
        " it."
      : "The page no longer keeps it: " + EVERY_TABLE)
  );
}

// Where the tables 1 to `last`, no longer shown, are kept, in words.
export function whereAre(last, reach) {
  const parts = [];
  for (const [name, first] of keepers(reach)) {
    if (first > last) continue;
    const which =
      first === 1
        ? last === 1
          ? "it"
          : "all of them"
        : first === last
          ? "table " + count(first)
          : "tables " + count(first) + " to " + count(last);
    parts.push(name + " has " + which);
  }
  const earliest = Math.min(...keepers(reach).map(([, first]) => first));
  let text = parts.length > 0 ? parts.join("; ").replace(/^./, (c) => c.toUpperCase()) + "." : "";
  if (earliest > 1) {
    text +=
      (text ? " " : "") +
      (earliest > last
        ? "The page no longer keeps " + (last === 1 ? "it" : "them")
        : "The page no longer keeps the earlier ones") +
      ": " +
      EVERY_TABLE;
  }
  return text;
}

// Where the rows of `table` beyond those shown are kept, in words.
export function rowsNote(table, reach) {
  const places = keeping(table.number, reach);
  return (
    "Rows " +
    count(ROWS_SHOWN + 1) +
    " to " +
    count(table.rows) +
    " are not shown here; " +
    (places
      ? places + (places.includes(" and ") ? " have" : " has") + " them."
      : "the page no longer keeps them.") +
    " The last row: " +
    table.last.texts.join(" ")
  );
}
