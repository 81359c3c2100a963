// The parts of the planner's page that touch no page: what it lets through
// to the program's input, how it shows the program's output as text, and how
// it reads the program's output (questions, notices, tables, verdicts). The
// page inlines this file before page.js, which finds it as plannerCore; node
// loads it with require() (tests/browser/page_core_test.js).
//
// Nothing here knows a rule of the program: not its limits, nor how it reads
// a number, nor its suggestions. It knows only how the program's output looks
// on the screen: a prompt ends in "(suggestion) :", a summary line is
// "label = value", a table starts with the header line "year age ..." and has
// one line of space-separated columns a row.
(function (root, make) {
  "use strict";
  if (typeof module === "object" && module.exports) module.exports = make();
  else root.plannerCore = make();
})(this, function () {
  "use strict";

  // ---- What reaches the program's input ------------------------------------

  // A typed line holds at most this many bytes, as a console's line
  // discipline keeps; the rest of the line is cut, and the page says so.
  const LINE_MAX = 4095;

  const TAB = 0x09;
  const LF = 0x0a;
  const CR = 0x0d;
  const DEL = 0x7f; // Backspace
  const CTRL_C = 0x03;
  const CTRL_D = 0x04;
  const CTRL_H = 0x08; // Backspace on some keyboards: given as DEL
  const CTRL_U = 0x15;
  const CTRL_W = 0x17;
  const CTRL_BACKSLASH = 0x1c;
  // The controls a console uses; every other C0 control, ESC and every C1
  // control (U+0080 to U+009F) never reach the line discipline.
  const KEPT = new Set([TAB, LF, CR, CTRL_C, CTRL_D, CTRL_U, CTRL_W, CTRL_BACKSLASH, DEL]);
  const ENDS_LINE = new Set([LF, CR, CTRL_C, CTRL_D, CTRL_U, CTRL_BACKSLASH]);

  // Escape sequences go whole, so that nothing of them is left as text: the
  // strings (OSC, DCS, SOS, PM, APC, 7-bit and 8-bit) up to their end or the
  // end of the chunk, control sequences (CSI), SS3 and ESC with one character
  // (what Alt and a key send).
  const SEQUENCE = new RegExp(
    [
      "(?:\\x1b[\\]PX^_]|[\\x90\\x98\\x9d\\x9e\\x9f])[\\s\\S]*?(?:\\x07|\\x1b\\\\|\\x9c|$)",
      "(?:\\x1b\\[|\\x9b)[\\x30-\\x3f]*[\\x20-\\x2f]*[\\x40-\\x7e]?",
      "\\x1bO[\\x20-\\x7e]?",
      "\\x1b[\\s\\S]?",
    ].join("|"),
    "gu",
  );

  // Half of a character of two halves (UTF-16's surrogates), standing alone:
  // no text, and a sequence taken out from between two of them must not make
  // them one character.
  const LONE_HALF = /\p{Cs}/gu;

  const utf8length = (c) => {
    const code = c.codePointAt(0);
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  };
  const isword = (c) => /^[0-9A-Za-z_]$/.test(c);

  // Filters what is typed or pasted, chunk by chunk, and keeps each line to
  // LINE_MAX bytes; it follows the line being edited (Backspace, Ctrl-W,
  // Ctrl-U) so that it knows how long it is.
  class InputFilter {
    constructor(linemax = LINE_MAX) {
      this.linemax = linemax;
      this.line = []; // the characters of the line being typed
      this.bytes = 0;
    }

    // Returns { text, cut }: what may reach the line discipline, and whether
    // a line was cut.
    filter(text) {
      let out = "";
      let cut = false;
      for (const c of String(text).replace(LONE_HALF, "").replace(SEQUENCE, "")) {
        let code = c.codePointAt(0);
        if (code === CTRL_H) code = DEL;
        const control = code < 0x20 || (code >= DEL && code <= 0x9f);
        if (control && !KEPT.has(code)) continue;
        if (ENDS_LINE.has(code)) {
          this.line = [];
          this.bytes = 0;
        } else if (code === DEL) {
          const gone = this.line.pop();
          if (gone) this.bytes -= utf8length(gone);
        } else if (code === CTRL_W) {
          this.eraseword();
        } else {
          const size = utf8length(c);
          if (this.bytes + size > this.linemax) {
            cut = true;
            continue;
          }
          this.line.push(c);
          this.bytes += size;
        }
        out += code === DEL ? "\x7f" : c;
      }
      return { text: out, cut };
    }

    // Ctrl-W: the spaces before the cursor, then the word.
    eraseword() {
      let seenword = false;
      while (this.line.length > 0) {
        const c = this.line[this.line.length - 1];
        if (isword(c)) seenword = true;
        else if (seenword) break;
        this.line.pop();
        this.bytes -= utf8length(c);
      }
    }
  }

  // The program's output as text for the terminal: it holds no controls but
  // line ends and tabs (and must not), and should it ever, they are shown,
  // never obeyed: C0 controls and DEL as ^X, C1 controls as U+FFFD.
  // eslint-disable-next-line no-control-regex -- the controls are what it finds
  const CONTROL = /[\x00-\x08\x0b-\x1f\x7f-\x9f]/g;
  function printable(text) {
    return text.replace(CONTROL, (c) => {
      const code = c.charCodeAt(0);
      return code < 0x80 ? "^" + String.fromCharCode(code ^ 0x40) : "\ufffd";
    });
  }

  // ---- Reading the program's output ------------------------------------------

  // The twelve columns of a table as the program heads them (both header
  // lines), with what each means.
  const COLUMNS = [
    ["year", "calendar year of the row"],
    ["your age", "age in that year"],
    [
      "total savngs",
      "savings at the end of the year, dollars (negative once the money has run out)",
    ],
    ["incre ase", "the year's change of the savings, dollars"],
    ["ann int", "interest earned in the year, dollars"],
    ["annual savngs", "the year's savings after this year's inflation, dollars"],
    ["lnch", "price of one lunch, dollars"],
    ["*K hse", "price of a house, thousands of dollars"],
    ["*K car", "price of a car, thousands of dollars"],
    ["new mnth rent", "monthly rent, dollars"],
    ["exp nse", "the year's expenses with the year's savings, dollars"],
    ["sal ary", "the salary these expenses and savings call for, thousands of dollars a year"],
  ];
  const YEAR = 0;
  const AGE = 1;
  const SAVINGS = 2;
  const ANNUAL_SAVINGS = 5;
  const PRICES = [6, 7, 8, 9]; // lunch, house, car, rent
  const RENT = 9;

  const HEADER = "year age "; // the second line of a table's header
  const PROMPT = /\([^()]*\)[^\s():]* :/g; // a prompt's end: "(1987) :", "( 12)% :"
  const SUMMARY = /^(\S.*?)\s+=\s+(\S+)\s*$/; // "starting amount    =   14000.00 "
  const LINE_KEPT = 65536; // characters of one output line that are read
  const ROWS_KEPT = 1000; // rows of a table kept as printed, for its HTML table
  const POINTS_KEPT = 65536; // rows of a table kept as numbers, for the chart
  const ITEMS_KEPT = 200; // notices, typed lines and opening lines of one cycle
  const LABEL_KEPT = 60; // characters of a typed line in a caption

  // The prompts that end in `text`, each with the text before it back to the
  // previous prompt: { label, key, suggestion, end }.
  function promptsof(text) {
    const prompts = [];
    let start = 0;
    for (const match of text.matchAll(PROMPT)) {
      const end = match.index + match[0].length;
      const label = text.slice(start, end).trim();
      const open = label.lastIndexOf("(");
      const close = label.lastIndexOf(")");
      prompts.push({
        label,
        key: label.slice(0, open).replace(/[\s$]+$/, "") || label,
        suggestion: label
          .slice(open + 1, close)
          .trim()
          .split(/\s+/)[0],
        end,
      });
      start = end;
    }
    return prompts;
  }

  const shorten = (text, size = LABEL_KEPT) => {
    const flat = text.replace(/\s+/g, " ").trim();
    return flat.length > size ? flat.slice(0, size - 1) + "…" : flat;
  };
  const pushbounded = (list, item) => {
    if (list.length < ITEMS_KEPT) list.push(item);
  };

  // How exactly a printed number gives its value: half a unit of its last
  // digit, relative to the value (Infinity for a zero or no number).
  function printed(text) {
    const value = Number(text);
    const point = text.indexOf(".");
    const half = 0.5 * Math.pow(10, point < 0 ? 0 : -(text.length - point - 1));
    const error = value === 0 || !Number.isFinite(value) ? Infinity : half / Math.abs(value);
    return { value, error };
  }

  // The price index of `row` against `base` (two rows of one table), from the
  // printed price that gives it most exactly: { index, error } with `error`
  // the largest relative error the printed digits allow, or null when every
  // price is zero in one of them. The rent is left out of a row whose rent
  // and expenses the program printed as one (11 columns).
  function priceindex(base, row) {
    let best = null;
    for (const column of PRICES) {
      if (column === RENT && (base.length < 12 || row.length < 12)) continue;
      const from = printed(base[column]);
      const to = printed(row[column]);
      const error = from.error + to.error;
      if (!Number.isFinite(error)) continue;
      if (best === null || error < best.error) best = { index: to.value / from.value, error };
    }
    return best;
  }

  // The savings of `row` in the dollars of `base`'s year: { value, error } or
  // null when the prices cannot give it.
  function realsavings(base, row) {
    const index = priceindex(base, row);
    if (index === null) return null;
    const savings = printed(row[SAVINGS]);
    const error = index.error + (Number.isFinite(savings.error) ? savings.error : 0);
    return { value: savings.value / index.index, error, index: index.index };
  }

  // What a table's answers were, as far as the page can tell without reading
  // a number the way the program does: the summary lines as printed, the
  // first row's year and age, the notices after each question and the lines
  // typed at each question (those only as text). Pairs [name, value].
  function factsof(table) {
    const facts = table.summary.map(({ label, value }) => [label, value]);
    facts.push([
      "first row",
      table.first ? table.first[YEAR] + ", age " + table.first[AGE] : "none",
    ]);
    const grouped = (items, what) => {
      const byname = new Map();
      for (const { key, text } of items) {
        byname.set(key, (byname.has(key) ? byname.get(key) + " / " : "") + text);
      }
      for (const [key, text] of byname) facts.push([key + " " + what, text]);
    };
    grouped(table.notices, "notice");
    grouped(table.typed, "typed");
    return facts;
  }

  // The facts in which `facts` differs from `before`: [name, now, then].
  function differences(facts, before) {
    const then = new Map(before);
    const now = new Map(facts);
    const changed = facts
      .filter(([name, value]) => then.get(name) !== value)
      .map(([name, value]) => [name, value, then.has(name) ? then.get(name) : "none"]);
    for (const [name, value] of before) {
      if (!now.has(name)) changed.push([name, "none", value]);
    }
    return changed;
  }

  function captionof(table, before) {
    const title = "Table " + table.number;
    if (!before) {
      const shown = table.facts.filter(([name]) => !name.endsWith(" typed"));
      return title + ": " + shown.map(([name, value]) => name + " " + value).join("; ");
    }
    const changed = differences(table.facts, before);
    if (changed.length === 0) {
      return title + ": the same answers as table " + (table.number - 1);
    }
    return (
      title +
      ", differs from table " +
      (table.number - 1) +
      " in: " +
      changed
        .map(
          ([name, now, then]) =>
            name + " " + now + " (table " + (table.number - 1) + ": " + then + ")",
        )
        .join("; ")
    );
  }

  // Short names for tables shown together: each one's values of the facts in
  // which they differ.
  function namesof(tables) {
    const differing = new Set();
    for (const table of tables) {
      for (const [name] of differences(table.facts, tables[0].facts)) differing.add(name);
    }
    return tables.map((table) => {
      const values = new Map(table.facts);
      const parts = [...differing].map(
        (name) => name + " " + shorten(values.has(name) ? values.get(name) : "none", 40),
      );
      return "table " + table.number + (parts.length ? ": " + parts.join(", ") : "");
    });
  }

  // Reads the program's output as it comes, with the moments the program
  // reads its input. Calls, in `handlers`:
  //   table(table)     a table with what came after it, its verdict;
  //   log(kind, text)  something the program says: "opening", "notice",
  //                    "table" or "verdict";
  //   row(table, row)  every row, as the array of its columns as printed.
  // A table: { number, at (offset of its header line), summary, notices,
  // typed, rows (count), first, last (rows), kept (the first ROWS_KEPT rows),
  // glued (rows of 11 columns), broke (the first row whose savings are below
  // zero), stop (the first row whose yearly savings print as 0 after one in
  // which they did not), points { age, savings, real, error } (null when the
  // ages as printed do not go up, so that there is no chart by age), verdict,
  // facts, caption }.
  class SessionReader {
    constructor(handlers = {}, options = {}) {
      this.handlers = handlers;
      this.keeprows = options.keeprows ?? ROWS_KEPT;
      this.keeppoints = options.keeppoints ?? POINTS_KEPT;
      this.offset = options.offset ?? 0; // where the next text is in the session
      this.linestart = this.offset;
      this.pending = ""; // the line not yet ended
      this.overlong = false; // it is longer than LINE_KEPT
      this.since = 0; // how much of it was there when the program last read
      this.phase = "opening"; // opening, asking, summary, table, after
      this.opening = [];
      this.count = 0; // tables begun
      this.cycle = this.newcycle();
      this.table = null;
      this.question = null;
      this.before = null; // the facts of the table before
    }

    newcycle() {
      return { summary: [], notices: [], typed: [] };
    }

    emit(name, ...values) {
      if (this.handlers[name]) this.handlers[name](...values);
    }

    // What the program wrote.
    output(text) {
      let start = 0;
      for (;;) {
        const end = text.indexOf("\n", start);
        this.addpending(text.slice(start, end < 0 ? text.length : end));
        if (end < 0) break;
        const line = this.pending;
        const at = this.linestart;
        const overlong = this.overlong;
        this.offset += 1; // the line end
        this.linestart = this.offset;
        this.pending = "";
        this.overlong = false;
        this.since = 0;
        this.line(line, at, overlong);
        start = end + 1;
      }
    }

    addpending(piece) {
      this.offset += piece.length; // every character counts, kept or not
      if (this.pending.length + piece.length > LINE_KEPT) {
        this.pending = (this.pending + piece.slice(0, LINE_KEPT)).slice(0, LINE_KEPT);
        this.overlong = true;
      } else {
        this.pending += piece;
      }
    }

    // The program waits for input: returns the question it asks, the last
    // prompt on its line since it last read ({ label, key, suggestion }), or
    // the question before when nothing new is on the line.
    waiting() {
      if (this.phase === "opening") this.endopening();
      if (this.phase === "after") this.endtable();
      const text = this.pending.slice(this.since);
      const prompts = promptsof(text);
      if (prompts.length > 0) {
        this.question = prompts[prompts.length - 1];
        this.phase = "asking";
      } else if (text.trim() !== "") {
        const label = shorten(text, 200);
        this.question = { label, key: label, suggestion: "" };
      }
      return this.question;
    }

    // The line given to the program at its read, as text: kept only to name
    // the table in which it was typed.
    typed(text) {
      this.since = this.pending.length;
      const line = shorten(text);
      if (line === "") return;
      const key = this.question ? this.question.key : "before the first question";
      pushbounded(this.cycle.typed, { key, text: line });
    }

    // The output has ended.
    end() {
      if (this.pending !== "") {
        const line = this.pending;
        this.pending = "";
        this.line(line, this.linestart, this.overlong);
      }
      if (this.phase === "opening") this.endopening();
      if (this.phase === "table" || this.phase === "after") this.endtable();
    }

    line(text, at, overlong) {
      if (!overlong && text.startsWith(HEADER)) {
        this.begintable(at);
        return;
      }
      const trimmed = text.trim();
      const prompts = overlong ? [] : promptsof(text);
      if (this.phase === "table") {
        const row = trimmed.split(/ +/);
        if (!overlong && trimmed !== "" && (row.length === 12 || row.length === 11)) {
          this.addrow(row);
          return;
        }
        this.phase = "after";
        this.announce();
      }
      if (this.phase === "after") {
        if (trimmed === "") return;
        if (prompts.length === 0) {
          pushbounded(this.table.verdict, trimmed);
          this.emit("log", "verdict", trimmed);
          return;
        }
        this.endtable();
      }
      if (this.phase === "opening") {
        if (prompts.length === 0) {
          pushbounded(this.opening, trimmed);
          return;
        }
        this.endopening();
      }
      if (this.phase === "asking" && prompts.length === 0 && SUMMARY.test(text)) {
        this.phase = "summary";
      }
      if (this.phase === "summary") {
        const summary = SUMMARY.exec(text);
        if (summary) pushbounded(this.cycle.summary, { label: summary[1], value: summary[2] });
        return;
      }
      this.phase = "asking";
      if (prompts.length > 0) this.question = prompts[prompts.length - 1];
      const notice = (prompts.length ? text.slice(prompts[prompts.length - 1].end) : text)
        .replace(/\s+/g, " ")
        .trim();
      if (notice !== "") {
        const key = this.question ? this.question.key : "before the first question";
        pushbounded(this.cycle.notices, { key, text: notice });
        this.emit("log", "notice", notice);
      }
    }

    endopening() {
      if (this.opening.length > 0) {
        this.emit("log", "opening", this.opening.filter((line) => line !== "").join("\n"));
      }
      this.opening = [];
      this.phase = "asking";
    }

    begintable(at) {
      if (this.table) this.endtable();
      const cycle = this.cycle;
      this.cycle = this.newcycle();
      this.table = {
        number: ++this.count,
        at,
        summary: cycle.summary,
        notices: cycle.notices,
        typed: cycle.typed,
        rows: 0,
        first: null,
        last: null,
        kept: [],
        glued: 0,
        announced: false,
        broke: null,
        stop: null,
        points: { age: [], savings: [], real: [], error: [] },
        verdict: [],
      };
      this.phase = "table";
    }

    addrow(row) {
      const table = this.table;
      const before = table.last;
      table.rows++;
      if (table.first === null) table.first = row;
      table.last = row;
      if (row.length === 11) table.glued++;
      if (table.broke === null && Number(row[SAVINGS]) < 0) table.broke = row;
      const stops = Number(row[ANNUAL_SAVINGS]) === 0;
      if (table.stop === null && before && stops && Number(before[ANNUAL_SAVINGS]) !== 0) {
        table.stop = row;
      }
      if (table.kept.length < this.keeprows) table.kept.push(row);
      const points = table.points;
      if (points !== null && points.age.length < this.keeppoints) {
        const age = Number(row[AGE]);
        if (!Number.isFinite(age) || (points.age.length > 0 && age <= points.age.at(-1))) {
          table.points = null; // the ages do not go up: no chart by age
        } else {
          const real = realsavings(table.first, row);
          points.age.push(age);
          points.savings.push(Number(row[SAVINGS]));
          points.real.push(real ? real.value : null);
          points.error.push(real ? real.error : null);
        }
      }
      this.emit("row", table, row);
    }

    // The rows have ended: the table is said to be there, before its verdict.
    announce() {
      const table = this.table;
      if (!table || table.announced) return;
      table.announced = true;
      const rows = table.rows === 1 ? "1 row" : table.rows + " rows";
      const span = table.first ? ", " + table.first[YEAR] + " to " + table.last[YEAR] : "";
      this.emit("log", "table", "Table " + table.number + " is ready: " + rows + span + ".");
    }

    endtable() {
      this.announce();
      const table = this.table;
      this.table = null;
      this.phase = "asking";
      if (!table) return;
      table.facts = factsof(table);
      table.caption = captionof(table, this.before);
      this.before = table.facts;
      this.emit("table", table);
    }
  }

  // ---- The tables as CSV -----------------------------------------------------

  const CSV_HEADER = "table," + COLUMNS.map(([name]) => name).join(",");
  const csvcell = (text) => (/[",\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text);
  // One row: the table's number and the twelve columns as printed. A row of
  // 11 printed columns had its rent and expenses printed as one: that text
  // goes in the rent's column, and the expenses' column stays empty.
  function csvline(number, row) {
    const cells =
      row.length === 11 ? row.slice(0, RENT + 1).concat([""], row.slice(RENT + 1)) : row;
    return [String(number)].concat(cells).map(csvcell).join(",");
  }

  return {
    LINE_MAX,
    COLUMNS,
    ROWS_KEPT,
    CSV_HEADER,
    InputFilter,
    printable,
    promptsof,
    priceindex,
    realsavings,
    namesof,
    SessionReader,
    csvline,
  };
});
