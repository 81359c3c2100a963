// The tables: each table the program printed, made from what the program
// told the page of it (page_host.js), shown as an HTML table and kept for the
// CSV. A row's cells are the program's texts for each of its values, one cell
// a value even where the printed row runs two of them together. Each row also
// holds its savings in the starting year's dollars: its savings divided by
// how much prices have grown since the starting year, the product of the
// program's yearly inflation factors up to it.

import * as core from "./page_core.js";
import { $, count, countOf } from "./page_dom.js";

const ROWS_KEPT = 1000; // rows of a table kept for its HTML table
const POINTS_KEPT = 65536; // rows of a table kept as numbers, for the chart
const TABLES_SHOWN = 20; // the latest tables as HTML tables
export const CSV_KEPT = 16 * 1024 * 1024; // characters of rows kept for the CSV
const NOTICES_KEPT = 50; // notices of one cycle kept with its table
const SUMMARIES_KEPT = 200; // tables the chart's summary speaks of

const { YEAR, AGE, SAVINGS, YEARLY_SAVINGS, INFLATION } = core.COLUMN;
const { COLUMNS } = core;

// The year a table starts from, as the program stored the answer.
const startYear = (table) => (table.answers[1] ? core.shownValue(table.answers[1]) : "?");

const ASCII = new TextDecoder("latin1");
const LF = 10;

// Row `i` of a batch, as an object whose texts are decoded when asked for:
// most tables of an answers file are never shown.
function rowOf(batch, i) {
  let texts = null;
  return {
    values: batch.values.subarray(i * COLUMNS, (i + 1) * COLUMNS),
    real: batch.reals[i],
    get texts() {
      if (texts === null) {
        const bytes = batch.texts;
        let start = 0;
        if (i === batch.count - 1) {
          start = bytes.lastIndexOf(LF) + 1;
        } else {
          for (let n = 0; n < i; n++) start = bytes.indexOf(LF, start) + 1;
        }
        const end = bytes.indexOf(LF, start);
        texts = ASCII.decode(bytes.subarray(start, end < 0 ? bytes.length : end)).split("\t");
      }
      return texts;
    },
  };
}

// The first row of `table` at `age`, or, when none is, one that says
// only the age.
function rowAtAge(table, age) {
  for (const batch of table.batches) {
    for (let i = 0; i < batch.count; i++) {
      if (batch.values[i * COLUMNS + AGE] === age) return rowOf(batch, i);
    }
  }
  const values = new Float64Array(COLUMNS).fill(NaN);
  const texts = new Array(COLUMNS).fill("");
  values[AGE] = age;
  texts[AGE] = core.singleText(age);
  return { values, texts, real: NaN };
}

// The texts of a batch's rows, a line a row.
const linesOf = (batch) => ASCII.decode(batch.texts).split("\n");

// The first `most` rows of `table`, each as its texts and its savings in
// the starting year's dollars.
function rowsOf(table, most) {
  const rows = [];
  for (const batch of table.batches) {
    const lines = linesOf(batch);
    for (let i = 0; i < batch.count && rows.length < most; i++) {
      rows.push({ texts: lines[i].split("\t"), real: batch.reals[i] });
    }
    if (rows.length >= most) break;
  }
  return rows;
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
    this.csvSize = 0;
    this.csvDropped = 0; // the last table the CSV no longer holds
    this.columns = null; // the program's words for its columns, told once
  }

  // A new table, begun by the program's summary: its number, the answers
  // and notices of its cycle (`cycle`), the questions asked so far, and the
  // summary.
  begin(summary, cycle, questions) {
    const table = {
      number: this.count + 1,
      answers: cycle.answers.slice(),
      questions: questions.slice(),
      notices: cycle.notices.slice(0, NOTICES_KEPT),
      summary,
      columns: this.columns,
      rows: 0,
      // The rows as the program reported them, a batch at a time: their
      // texts, a line a row with a tab between its fields; their values,
      // COLUMNS a row; and their savings in the starting year's dollars.
      batches: [],
      first: null, // these rows as { texts, values, real }
      last: null,
      index: 1, // how much prices have grown since the starting year
      points: { age: [], savings: [], real: [] }, // null when the ages do not go up
      broke: null, // the row of the age at which the program says the money ran out
      stop: null, // the first row whose yearly savings are 0 after one that was not
      verdict: null,
      csv: { size: 0 },
    };
    this.count = table.number;
    this.current = table;
    return table;
  }

  // The program's words for its columns (headings, names, meanings).
  describe(columns) {
    this.columns = columns;
    if (this.current) this.current.columns = columns;
  }

  // A batch of rows of the table under way: `values` (COLUMNS a row) and
  // `texts` (bytes), as the program reports them (page_host.js).
  addRows(values, texts) {
    const table = this.current;
    if (!table) return;
    const count = values.length / COLUMNS;
    const reals = new Float64Array(count);
    const batch = { texts, values, reals, count };
    const points = table.points;
    let yearly = table.last ? table.last.values[YEARLY_SAVINGS] : null;
    for (let i = 0; i < count; i++) {
      const at = i * COLUMNS;
      table.index *= values[at + INFLATION];
      const savings = values[at + SAVINGS];
      const real = savings / table.index;
      reals[i] = real;
      const now = values[at + YEARLY_SAVINGS];
      if (table.stop === null && yearly !== null && yearly !== 0 && now === 0) table.stop = i;
      yearly = now;
      if (points !== null && points.age.length < POINTS_KEPT) {
        const age = values[at + AGE];
        if (!Number.isFinite(age) || (points.age.length > 0 && age <= points.age.at(-1))) {
          table.points = null; // no chart by age
        } else {
          points.age.push(age);
          points.savings.push(savings);
          points.real.push(real);
        }
      }
    }
    // The rows that stand for the table, as objects: its first, its last and
    // where the savings stopped.
    if (typeof table.stop === "number") table.stop = rowOf(batch, table.stop);
    if (table.first === null) table.first = rowOf(batch, 0);
    table.last = rowOf(batch, count - 1);
    table.rows += count;
    table.batches.push(batch);
    table.csv.size += texts.length + 9 * count;
    this.csvSize += texts.length + 9 * count;
  }

  // The table under way has its verdict: it is complete, and returned. What
  // the CSV keeps of it is made compact: its rows as one text, their savings
  // in the starting year's dollars, the answers as their cells.
  finish(verdict) {
    const table = this.current;
    if (!table) return null;
    table.verdict = verdict;
    table.broke = verdict.ranOut ? rowAtAge(table, verdict.brokeAt) : null;
    const answers = new Float64Array(table.answers.length - 1);
    for (let i = 1; i < table.answers.length; i++) {
      answers[i - 1] = table.answers[i] ? table.answers[i].value : NaN;
    }
    table.csv.answers = answers;
    this.current = null;
    this.done++;
    this.recent.push(table);
    if (this.recent.length > TABLES_SHOWN) {
      // Shown no more, drawn no more: only what the CSV and the summary need.
      const gone = this.recent.shift();
      gone.points = gone.answers = gone.questions = null;
    }
    // What the chart's summary says of it, for the latest SUMMARIES_KEPT.
    this.summaries.push({
      number: table.number,
      year: startYear(table),
      last: table.last,
      broke: table.broke,
    });
    if (this.summaries.length > SUMMARIES_KEPT) this.summaries.shift();
    this.csv.push(table);
    // The CSV keeps the latest tables that fit, the latest one always.
    while (this.csvSize > CSV_KEPT && this.csv.length > 1) {
      const gone = this.csv.shift();
      this.csvSize -= gone.csv.size;
      this.csvDropped = gone.number;
      gone.csv = null;
      gone.batches = [];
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
  const columns = table.columns;
  const year = startYear(table);
  const head = document.createElement("tr");
  for (let i = 0; i < 12; i++) {
    head.appendChild(
      heading(columns.headings[i], columns.names[i], columns.meanings[i], i < 2 ? "key" : ""),
    );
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
  if (table.rows > kept.length) {
    note(
      "Rows " +
        count(kept.length + 1) +
        " to " +
        count(table.rows) +
        " are not shown here; the CSV, Save session and the terminal have them. The last row: " +
        table.last.texts.join(" "),
    );
  }
  const verdict = flatLines(table.verdict.text);
  for (const line of verdict) section.appendChild(cell("p", line, "verdict"));
  return section;
}

const flatLines = (text) =>
  text
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");

let shown = 0; // HTML tables on the page

// Adds the tables of `fresh` (numbers) of `tables` to the page, the oldest
// going beyond the bound.
export function show(tables, fresh) {
  const area = $("tables");
  if (fresh.size > 0 && shown === 0) area.textContent = "";
  // Only what stays: of many new tables, the latest TABLES_SHOWN.
  for (const table of tables.recent.slice(-TABLES_SHOWN)) {
    if (!fresh.has(table.number)) continue;
    area.appendChild(block(table));
    shown++;
  }
  while (shown > TABLES_SHOWN) {
    area.firstElementChild.remove();
    shown--;
  }
  const first = tables.done - shown;
  if (first > 0) {
    const note = $("tables-dropped");
    note.hidden = false;
    note.textContent =
      (first === 1 ? "Table 1 is" : "Tables 1 to " + count(first) + " are") +
      " no longer shown here: the page shows the latest " +
      TABLES_SHOWN +
      " tables. The CSV and Save session have them.";
  }
}

// "What the columns mean", from the program's words for its columns,
// once they are known.
export function describeColumns(columns) {
  const list = $("columns");
  if (list.childElementCount > 0) return;
  columns.headings.forEach((shown, i) => {
    list.append(cell("dt", shown), cell("dd", columns.names[i] + ": " + columns.meanings[i]));
  });
}

export function clear() {
  shown = 0;
  $("tables").innerHTML = '<p class="empty">Each table appears here as the program prints it.</p>';
  $("tables-dropped").hidden = true;
}

// What the log says of a finished table.
export function arrival(table) {
  const span = table.first ? ", " + table.first.texts[YEAR] + " to " + table.last.texts[YEAR] : "";
  return "Table " + table.number + " is ready: " + countOf(table.rows, "row", "rows") + span + ".";
}

// ---- The CSV -------------------------------------------------------------------------

// The CSV of the tables kept of `tables`: a header of words, then a record a
// row: the table's number, each value as printed, with `real` the savings
// in the starting year's dollars, and the answers that made the table,
// named as `questions` (the reports of the questions, by number).
export function csv(tables, questions, real) {
  const kept = tables ? tables.csv : [];
  const sample = kept[0];
  const names = sample && sample.columns ? sample.columns.names : [];
  const header = ["table"]
    .concat(names.slice(0, SAVINGS + 1))
    .concat(real ? ["savings in starting-year dollars"] : [])
    .concat(names.slice(SAVINGS + 1))
    .concat(questions.slice(1).map((question) => "answer: " + (question ? question.name : "")));
  const parts = [core.csvRecord(header)];
  for (const table of kept) {
    const answers = Array.from(table.csv.answers, (value) =>
      Number.isNaN(value) ? "" : core.singleText(value),
    ).join(",");
    for (const batch of table.batches) {
      // The texts hold no comma, quote or line end: their tabs become commas.
      const lines = linesOf(batch);
      for (let i = 0; i < batch.count; i++) {
        let line = lines[i].replace(/\t/g, ",");
        if (real) {
          const comma = nthComma(line, SAVINGS + 1);
          line = line.slice(0, comma) + "," + batch.reals[i].toFixed(2) + line.slice(comma);
        }
        parts.push(table.number + "," + line + "," + answers + "\r\n");
      }
    }
  }
  return parts;
}

const nthComma = (text, n) => {
  let at = -1;
  for (let i = 0; i < n; i++) at = text.indexOf(",", at + 1);
  return at;
};
