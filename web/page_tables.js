// The tables: each table the program printed, made from what the program
// told the page of it (page_host.js), shown as an HTML table and kept for the
// CSV. A table's rows come in one entry of the program's record, as it keeps
// them: each column's values as one series, by the column's name, and their
// texts as cells, which the page decodes only where it shows them. A row's
// cells are the program's texts for each of its values, one cell a value
// even where the printed row runs two of them together. Each row also holds
// its savings in the starting year's dollars, as the program worked them out:
// its savings divided by how much prices have grown since the starting year.

import constants from "program:constants";
import * as core from "./page_core.js";
import { $, count, countOf } from "./page_dom.js";

const ROWS_KEPT = 1000; // rows of a table kept for its HTML table
const TABLES_SHOWN = 20; // the latest tables as HTML tables
export const CSV_KEPT = 16 * 1024 * 1024; // bytes of the CSV, with starting-year dollars or without
const NOTICES_KEPT = 50; // notices of one cycle kept with its table
const SUMMARIES_KEPT = 200; // tables the chart's summary speaks of

// The program's columns and questions, by the names it gives them.
const { columns: COLUMNS, questions: QUESTIONS, record: RECORD } = constants;
const CELLS = RECORD.cellsPerRow;
const PLACES = new Map(COLUMNS.map((c, i) => [c.id, i]));
const column = (id) => PLACES.get(id);
const SAVINGS = column("savings");
const YEAR_QUESTION = QUESTIONS.findIndex((q) => q.id === "year") + 1;

// The year a table starts from, as the program stored the answer.
const startYear = (table) =>
  table.answers[YEAR_QUESTION] ? core.shownValue(table.answers[YEAR_QUESTION]) : "?";

// A row of a table: its texts and values by the column's name, and its
// savings in the starting year's dollars. It holds nothing of where it was
// read from, which goes.
class Row {
  constructor(texts, values, real) {
    this.texts = texts;
    this.values = values;
    this.real = real;
  }
  text(id) {
    return this.texts[column(id)];
  }
  value(id) {
    return this.values[column(id)];
  }
}

// Row `i` of `rows` ({ values, texts }, the program's entry of a table's
// rows or what the table keeps of it), its texts decoded at once, as one.
function rowOf(rows, i) {
  const cells = rows.texts;
  const start = core.cellStart(cells, i * CELLS);
  const line = core.cellsText(cells, i * CELLS, (i + 1) * CELLS);
  const texts = new Array(CELLS);
  const values = new Array(CELLS);
  for (let n = 0; n < CELLS; n++) {
    const cell = i * CELLS + n;
    texts[n] = line.slice(core.cellStart(cells, cell) - start, core.cellEnd(cells, cell) - start);
    values[n] = rows.values.value(COLUMNS[n].id, i);
  }
  return new Row(texts, values, rows.values.value("real", i));
}

// A row that says only the age `age`, where the table has none.
function ageOnly(age) {
  const ages = COLUMNS.map((c) => c.id === "age");
  return new Row(
    ages.map((isAge) => (isAge ? core.singleText(age) : "")),
    ages.map((isAge) => (isAge ? age : NaN)),
    NaN,
  );
}

// What the chart draws of a table: its ages, savings and savings in the
// starting year's dollars, each a Float64Array, viewing `series`.
const pointsOf = (series) => ({
  age: series.of("age"),
  savings: series.of("savings"),
  real: series.of("real"),
});

// The first `most` rows of `table`.
function rowsOf(table, most) {
  const rows = [];
  for (let i = 0; table.kept && i < Math.min(most, table.rows); i++)
    rows.push(rowOf(table.kept, i));
  return rows;
}

// A table of the program's, from its summary to its verdict. Its rows as
// row objects (rowOf), the first, the last, the stop and the broke one, are
// decoded from what it keeps when a view first asks for them: an answers
// file makes tables faster than the views show them.
class Table {
  constructor(number, cycle, questions, summary) {
    this.number = number;
    this.answers = cycle.answers.slice();
    this.questions = questions.slice();
    this.notices = cycle.notices.slice(0, NOTICES_KEPT);
    this.summary = summary;
    this.rows = 0;
    // The rows the program told, in a copy of their own: { values, texts },
    // as page_core.js readRecord gives them; null once the CSV keeps them
    // no more.
    this.kept = null;
    this.points = null; // { age, savings, real }, for the chart; null when the ages do not go up
    this.stopRow = -1; // the first row whose yearly savings are 0 after one that was not
    this.verdict = null;
    this.csv = { size: 0 };
    this.decoded = null; // { first, last, stop, broke }, once asked for
    this.printed = 0; // the byte of the output it was printed from, or before
    this.shownLine = -1; // the terminal's line it was shown from, or before; -1: not shown there
  }

  get first() {
    return this.decode().first;
  }
  get last() {
    return this.decode().last;
  }
  get stop() {
    return this.decode().stop;
  }
  // The row of the age at which the program says the money ran out.
  get broke() {
    return this.decode().broke;
  }

  decode() {
    if (this.decoded) return this.decoded;
    const kept = this.kept;
    const verdict = this.verdict;
    const row = (i) => (kept && i >= 0 && i < this.rows ? rowOf(kept, i) : null);
    let broke = null;
    if (verdict && verdict.ranOut) {
      broke = verdict.brokeRow < this.rows ? row(verdict.brokeRow) : ageOnly(verdict.brokeAt);
    }
    const decoded = { first: row(0), last: row(this.rows - 1), stop: row(this.stopRow), broke };
    // Before its verdict, the broke row is still to come.
    if (verdict) this.decoded = decoded;
    return decoded;
  }
}

// What the chart's summary says of a table: its number and year, and its
// last and broke rows, each made once the summary is written.
class Summary {
  constructor(table) {
    this.number = table.number;
    this.table = table;
    // The table lets go of its answers once it is shown no more.
    this.answers = table.answers;
    this.shownYear = null;
  }
  get year() {
    if (this.shownYear === null) this.shownYear = startYear(this);
    return this.shownYear;
  }
  get last() {
    return this.table.last;
  }
  get broke() {
    return this.table.broke;
  }
}

// The tables a place keeps whole (Save session, the terminal), oldest
// first: each one's number and where it starts there (a byte of the
// output, a line of the terminal), let go once the place no longer reaches
// back to it.
class Reach {
  constructor() {
    this.numbers = [];
    this.starts = [];
    this.head = 0;
  }

  add(number, start) {
    this.numbers.push(number);
    this.starts.push(start);
  }

  // The first table the place keeps whole, when it keeps what starts at
  // `start` and after: its number, or Infinity for none.
  first(start) {
    while (this.head < this.starts.length && this.starts[this.head] < start) this.head++;
    if (this.head > 1024 && this.head * 2 > this.starts.length) {
      this.numbers = this.numbers.slice(this.head);
      this.starts = this.starts.slice(this.head);
      this.head = 0;
    }
    return this.head < this.numbers.length ? this.numbers[this.head] : Infinity;
  }
}

// The bytes of `value` as the CSV writes it, with two decimals, or more:
// what the CSV is bounded by need never be less than the file.
const POWERS = [1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12];
function fixedSize(value) {
  if (!Number.isFinite(value)) return 9; // "-Infinity"
  const size = Math.abs(value) + 0.005;
  let digits = 1;
  while (digits <= POWERS.length && size >= POWERS[digits - 1]) digits++;
  if (digits > POWERS.length) digits = 22; // beyond, up to 1e21 and its exponent
  return (value < 0 ? 1 : 0) + digits + 3;
}

// The tables of a run of the program, as the program reports them. The
// session (page_session.js) holds them and is the one to change them, as the
// program tells it; the views read them.
export class Tables {
  constructor() {
    this.count = 0; // tables begun
    this.done = 0; // tables with their verdicts
    this.current = null; // the one under way
    this.recent = []; // the latest TABLES_SHOWN
    this.summaries = []; // of the latest SUMMARIES_KEPT, for the chart's summary
    this.csv = []; // the tables the CSV holds
    this.csvSize = 0; // bytes of their records, with starting-year dollars
    this.csvHeader = 0; // bytes the CSV's header may take, with starting-year dollars
    this.csvDropped = 0; // the last table the CSV no longer holds
    this.store = new core.Store(); // where the tables' rows are kept
    this.saved = new Reach(); // the tables in the output kept (KeptOutput)
    this.shown = new Reach(); // the tables in the terminal's scrollback
  }

  // A new table, begun by the program's summary: its number, the answers
  // and notices of its cycle (`cycle`), the questions asked so far, and the
  // summary. It was printed from the byte `printed` of the output on, and
  // shown in the terminal from its line `shownLine` on (-1: it is not).
  begin(summary, cycle, questions, printed, shownLine) {
    const table = new Table(this.count + 1, cycle, questions, summary);
    table.printed = printed;
    table.shownLine = shownLine;
    this.count = table.number;
    this.current = table;
    return table;
  }

  // The rows of the table under way, as the program told them at once: a
  // view of its memory, gone once the page has been told the record. The
  // table keeps a copy of them, for the HTML table, the CSV and the chart;
  // its verdict follows in the same record.
  addRows(entry) {
    const table = this.current;
    if (!table) return;
    const rows = entry.rows;
    const kept = entry.own(this.store);
    table.rows = rows;
    table.kept = kept;
    table.stopRow = entry.stop;
    table.points = entry.rising ? pointsOf(kept.values) : null;
    // As records of the CSV, but for the answers, which its verdict brings:
    // its number, its cells and its savings in starting-year dollars, each
    // with the comma after it, and CR LF.
    let size = kept.texts.textSize + (String(table.number).length + 1 + CELLS + 1 + 2) * rows;
    const real = kept.values.of("real");
    for (let i = 0; i < rows; i++) size += fixedSize(real[i]);
    table.csv.size = size;
  }

  // The table under way has its verdict: it is complete, and returned. What
  // the CSV keeps of it is made compact: its rows as one text, their savings
  // in the starting year's dollars, the answers as their cells.
  finish(verdict) {
    const table = this.current;
    if (!table) return null;
    table.verdict = verdict;
    // The answers that made it, as the CSV writes them after each row.
    const answers = [];
    for (let i = 1; i < table.answers.length; i++) {
      answers.push(table.answers[i] ? core.singleText(table.answers[i].value) : "");
    }
    table.csv.answers = answers.join(",");
    table.csv.size += table.csv.answers.length * table.rows;
    this.csvSize += table.csv.size;
    if (this.csvHeader === 0) this.csvHeader = csvHeader(table.questions, true).length;
    this.saved.add(table.number, table.printed);
    if (table.shownLine >= 0) this.shown.add(table.number, table.shownLine);
    this.current = null;
    this.done++;
    this.recent.push(table);
    if (this.recent.length > TABLES_SHOWN) {
      // Shown no more, drawn no more: only what the CSV and the summary need.
      const gone = this.recent.shift();
      gone.points = gone.answers = gone.questions = null;
    }
    // What the chart's summary says of it, for the latest SUMMARIES_KEPT.
    this.summaries.push(new Summary(table));
    if (this.summaries.length > SUMMARIES_KEPT) this.summaries.shift();
    this.csv.push(table);
    // The CSV keeps the latest tables that fit, the latest one always.
    while (this.csvHeader + this.csvSize > CSV_KEPT && this.csv.length > 1) {
      const gone = this.csv.shift();
      this.csvSize -= gone.csv.size;
      this.csvDropped = gone.number;
      gone.csv = null;
      // Its points in arrays of their own, apart from the rest of the table,
      // whose block the store may give to another table.
      if (gone.points) {
        const { age, savings, real } = gone.points;
        gone.points = { age: age.slice(), savings: savings.slice(), real: real.slice() };
      }
      // What the views may still ask of it, decoded before its rows go.
      if (gone.number > this.done - SUMMARIES_KEPT) gone.decode();
      if (gone.kept) this.store.release(gone.kept.copy);
      gone.kept = null;
    }
    return table;
  }
}

// ---- The HTML tables -----------------------------------------------------------

function cell(tag, text, className) {
  const element = document.createElement(tag);
  element.textContent = text;
  if (className) element.className = className;
  return element;
}

// A column's header: the program's printed heading on the screen, its name
// in words for a screen reader.
function heading(shown, words, meaning, className) {
  const th = document.createElement("th");
  th.scope = "col";
  th.title = meaning;
  if (className) th.className = className;
  const printed = cell("span", shown);
  printed.setAttribute("aria-hidden", "true");
  th.append(printed, cell("span", words, "sr-only"));
  return th;
}

function block(table) {
  const id = "table-" + table.number;
  const section = document.createElement("section");
  section.className = "table-block";
  section.setAttribute("aria-labelledby", id + "-title");
  const title = cell("h3", "Table " + table.number);
  title.id = id + "-title";
  section.appendChild(title);
  if (table.notices.length > 0) {
    const list = document.createElement("ul");
    list.className = "printed";
    for (const notice of table.notices) list.appendChild(cell("li", notice));
    section.appendChild(list);
  }
  // The table scrolls sideways in its own box; the year and the age stay.
  const scroll = document.createElement("div");
  scroll.className = "table-scroll";
  scroll.tabIndex = 0;
  const html = document.createElement("table");
  html.appendChild(cell("caption", core.captionOf(table)));
  const year = startYear(table);
  const head = document.createElement("tr");
  for (let i = 0; i < COLUMNS.length; i++) {
    const { heading: shown, name, meaning } = COLUMNS[i];
    head.appendChild(heading(shown, name, meaning, i < 2 ? "key" : ""));
    if (i === SAVINGS) {
      const words = "savings in " + year + " dollars";
      head.appendChild(
        heading(
          "in " + year + " $",
          words,
          "what the savings would buy at " + year + " prices",
          "real",
        ),
      );
    }
  }
  const thead = document.createElement("thead");
  thead.appendChild(head);
  html.appendChild(thead);
  const body = document.createElement("tbody");
  const kept = rowsOf(table, ROWS_KEPT);
  for (const row of kept) {
    const tr = document.createElement("tr");
    row.texts.forEach((text, i) => {
      const th = i < 2;
      const element = cell(th ? "th" : "td", text, th ? "key" : "");
      if (th) element.scope = "row";
      tr.appendChild(element);
      if (i === SAVINGS) tr.appendChild(cell("td", String(Math.round(row.real)), "real"));
    });
    body.appendChild(tr);
  }
  html.appendChild(body);
  scroll.appendChild(html);
  section.appendChild(scroll);
  const note = (text) => section.appendChild(cell("p", text, "note"));
  if (table.rows === 0) note("The program printed no rows.");
  // Where the rows not shown are kept, said anew as that changes (rowsNote).
  if (table.rows > kept.length) section.appendChild(cell("p", "", "note rows-kept"));
  const verdict = flatLines(table.verdict.text);
  for (const line of verdict) section.appendChild(cell("p", line, "verdict"));
  return section;
}

const flatLines = (text) =>
  text
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");

// ---- Where the tables are kept ---------------------------------------------------

// The places that keep what the views no longer show, each with the first
// table it keeps whole, of `tables`: the CSV; Save session, which keeps the
// output from its byte `reach.saved` on; and the terminal, which keeps its
// lines from `reach.shown` on (Infinity where it shows none of the tables).
function keepers(tables, reach) {
  return [
    ["the CSV", tables.csv.length > 0 ? tables.csv[0].number : Infinity],
    ["Save session", tables.saved.first(reach.saved)],
    ["the terminal", tables.shown.first(reach.shown)],
  ];
}

const andList = (names) =>
  names.length < 2 ? names.join("") : names.slice(0, -1).join(", ") + " and " + names.at(-1);

// Which places keep the table `number` whole, in words: "the CSV and Save
// session", or "".
function keeping(tables, number, reach) {
  return andList(
    keepers(tables, reach)
      .filter(([, first]) => first <= number)
      .map(([name]) => name),
  );
}

// Where the table `number`, no longer shown, is kept, in words.
export function whereIs(tables, number, reach) {
  const places = keeping(tables, number, reach);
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
      : "The page no longer keeps it: the program itself gives every table (planner < answers.txt > tables.txt).")
  );
}

// Where the tables 1 to `last`, no longer shown, are kept, in words.
function whereAre(tables, last, reach) {
  const parts = [];
  for (const [name, first] of keepers(tables, reach)) {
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
  const earliest = Math.min(...keepers(tables, reach).map(([, first]) => first));
  let text = parts.length > 0 ? parts.join("; ").replace(/^./, (c) => c.toUpperCase()) + "." : "";
  if (earliest > 1) {
    text +=
      (text ? " " : "") +
      (earliest > last
        ? "The page no longer keeps " + (last === 1 ? "it" : "them")
        : "The page no longer keeps the earlier ones") +
      ": the program itself gives every table (planner < answers.txt > tables.txt).";
  }
  return text;
}

// Where the rows of `table` beyond those shown are kept, in words.
function rowsNote(tables, table, reach) {
  const places = keeping(tables, table.number, reach);
  return (
    "Rows " +
    count(ROWS_KEPT + 1) +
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

let shown = 0; // HTML tables on the page

// Adds the tables of `fresh` (numbers) of `tables` to the page, the oldest
// going beyond the bound, and says where what is not shown is kept, as
// `reach` has it (keepers).
export function show(tables, fresh, reach) {
  const area = $("tables");
  if (fresh.size > 0 && shown === 0) area.textContent = "";
  // Only what stays: of many new tables, the latest TABLES_SHOWN.
  for (const table of tables.recent.slice(-TABLES_SHOWN)) {
    if (!fresh.has(table.number)) continue;
    const section = block(table);
    section.table = table;
    area.appendChild(section);
    shown++;
  }
  while (shown > TABLES_SHOWN) {
    area.firstElementChild.remove();
    shown--;
  }
  for (const note of area.querySelectorAll(".rows-kept")) {
    note.textContent = rowsNote(tables, note.closest(".table-block").table, reach);
  }
  const first = tables.done - shown;
  if (first > 0) {
    const note = $("tables-dropped");
    note.hidden = false;
    note.textContent =
      (first === 1 ? "Table 1 is" : "Tables 1 to " + count(first) + " are") +
      " no longer shown here: the page shows the latest " +
      TABLES_SHOWN +
      " tables. " +
      whereAre(tables, first, reach);
  }
}

// "What the columns mean", from the program's words for its columns,
// once the first table has come.
export function describeColumns() {
  const list = $("columns");
  if (list.childElementCount > 0) return;
  for (const { heading: shown, name, meaning } of COLUMNS) {
    list.append(cell("dt", shown), cell("dd", name + ": " + meaning));
  }
}

export function clear() {
  shown = 0;
  $("tables").innerHTML = '<p class="empty">Each table appears here as the program prints it.</p>';
  $("tables-dropped").hidden = true;
  $("table-gone").hidden = true;
}

// What the log says of a finished table.
export function arrival(table) {
  const span = table.first
    ? ", " + table.first.text("year") + " to " + table.last.text("year")
    : "";
  return "Table " + table.number + " is ready: " + countOf(table.rows, "row", "rows") + span + ".";
}

// ---- The CSV -------------------------------------------------------------------------

// The CSV's header, in words: the table's number, each column's name, with
// `real` the savings in the starting year's dollars, and the answers that
// made the table, named as `questions` (the reports of the questions, by
// number).
function csvHeader(questions, real, columns = true) {
  const names = columns ? COLUMNS.map((c) => c.name) : [];
  return core.csvRecord(
    ["table"]
      .concat(names.slice(0, SAVINGS + 1))
      .concat(real ? ["savings in starting-year dollars"] : [])
      .concat(names.slice(SAVINGS + 1))
      .concat(questions.slice(1).map((question) => "answer: " + (question ? question.name : ""))),
  );
}

// The CSV of the tables kept of `tables`: its header, then a record a row:
// the table's number, each value as printed, with `real` the savings in the
// starting year's dollars, and the answers that made the table, named as
// `questions`. At most CSV_KEPT bytes.
export function csv(tables, questions, real) {
  const kept = tables ? tables.csv : [];
  const parts = [csvHeader(questions, real, kept.length > 0)];
  for (const table of kept) {
    const answers = table.csv.answers;
    // The texts hold no comma, quote or line end.
    for (let i = 0; i < table.rows; i++) {
      const row = rowOf(table.kept, i);
      const texts = row.texts;
      if (real) texts.splice(SAVINGS + 1, 0, row.real.toFixed(2));
      parts.push(table.number + "," + texts.join(",") + "," + answers + "\r\n");
    }
  }
  return parts;
}
