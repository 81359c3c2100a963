// The parts of the planner's page that touch no page: what it lets through
// to the program's input, how it shows the program's output as text, and
// what it makes of what the program tells it (page_host.js): the notes on
// what became of a typed line, the captions and names of the tables, the
// CSV's records and the starting year's dollars. The page's other modules
// import it, and so does node (tests/browser/page_core_test.js).
//
// Nothing here knows a rule of the program: not its limits, nor how it reads
// a number, nor its suggestions. What it says of the program's answers,
// questions, tables and rows, the program told it.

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
const KEPT = new Set([LF, CR, CTRL_C, CTRL_D, CTRL_U, CTRL_W, CTRL_BACKSLASH, DEL]);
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

const utf8Length = (c) => {
  const code = c.codePointAt(0);
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
};
const isWord = (c) => /^[0-9A-Za-z_]$/.test(c);

// Ctrl-W on `line`, an array of characters: the spaces before the cursor,
// then the word. Returns the bytes it erased.
function eraseWord(line) {
  let seenWord = false;
  let bytes = 0;
  while (line.length > 0) {
    const c = line[line.length - 1];
    if (isWord(c)) seenWord = true;
    else if (seenWord) break;
    line.pop();
    bytes += utf8Length(c);
  }
  return bytes;
}

// How a line typed in the terminal can end the planner's input, by the key
// that does it: the console's interrupt and quit, and its end of input.
const ENDINGS = {
  [CTRL_C]: "interrupt",
  [CTRL_BACKSLASH]: "quit",
  [CTRL_D]: "end",
};
// The keys that edit a line in the terminal, as a person knows them.
const KEY_NAMES = {
  [DEL]: "Backspace",
  [CTRL_U]: "Ctrl+U",
  [CTRL_W]: "Ctrl+W",
  [CTRL_D]: "Ctrl+D",
  [CTRL_C]: "Ctrl+C",
  [CTRL_BACKSLASH]: "Ctrl+\\",
};

// Filters what is typed or pasted, chunk by chunk, and keeps each line to
// LINE_MAX bytes; it follows the line being edited (Backspace, Ctrl-W,
// Ctrl-U) so that it knows how long it is.
class InputFilter {
  constructor(lineMax = LINE_MAX) {
    this.lineMax = lineMax;
    this.line = []; // the characters of the line being typed
    this.bytes = 0;
  }

  // Returns { text, cut }: what may reach the line discipline, and whether
  // a line was cut.
  filter(text) {
    let out = "";
    let cut = false;
    for (let c of String(text).replace(LONE_HALF, "").replace(SEQUENCE, "")) {
      let code = c.codePointAt(0);
      if (code === CTRL_H) code = DEL;
      // A tab is a blank to the program, as a space is; echoed, it would
      // take columns that Backspace does not give back, the line
      // discipline not knowing where the prompt ends.
      if (code === TAB) {
        c = " ";
        code = 0x20;
      }
      const control = code < 0x20 || (code >= DEL && code <= 0x9f);
      if (control && !KEPT.has(code)) continue;
      if (ENDS_LINE.has(code)) {
        this.line = [];
        this.bytes = 0;
      } else if (code === DEL) {
        const gone = this.line.pop();
        if (gone) this.bytes -= utf8Length(gone);
      } else if (code === CTRL_W) {
        this.bytes -= eraseWord(this.line);
      } else {
        const size = utf8Length(c);
        if (this.bytes + size > this.lineMax) {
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

  // What the console's line discipline would give the program for `text`
  // typed after the line being edited, then Enter, as xterm-pty's
  // discipline applies its keys (Backspace, Ctrl-U and Ctrl-W edit the
  // line, Ctrl-D hands over what is typed, or ends the input at the start
  // of a line, Ctrl-C and Ctrl-\ interrupt); this filter stays as it is.
  // Returns { given, ending, keys, cut, held }: the text the program would
  // read, how the line would end the input ("interrupt", "quit", "end") or
  // null, the names of the editing keys it holds, whether it would be cut,
  // and what the line being edited holds before `text`.
  preview(text) {
    const copy = new InputFilter(this.lineMax);
    copy.line = this.line.slice();
    copy.bytes = this.bytes;
    const { text: passed, cut } = copy.filter(String(text) + "\r");
    const held = this.line.join("");
    let line = this.line.slice();
    let given = "";
    const keys = [];
    for (const c of passed) {
      const code = c.codePointAt(0);
      const name = KEY_NAMES[code];
      if (name && !keys.includes(name)) keys.push(name);
      if (code === CTRL_C || code === CTRL_BACKSLASH || (code === CTRL_D && line.length === 0)) {
        return { given, ending: ENDINGS[code], keys, cut, held };
      }
      if (code === CR || code === LF) {
        given += line.join("") + "\n";
        line = [];
      } else if (code === CTRL_D) {
        given += line.join("");
        line = [];
      } else if (code === DEL) {
        line.pop();
      } else if (code === CTRL_W) {
        eraseWord(line);
      } else if (code === CTRL_U) {
        line = [];
      } else {
        line.push(c);
      }
    }
    return { given, ending: null, keys, cut, held };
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

// ---- Numbers the program stored ---------------------------------------------

// The shortest decimal that reads back as `value`, a single-precision number
// the program stored (widened to a double): the value as a person would
// write it, 0.099999994 for the single just below 0.1.
function singleText(value) {
  if (!Number.isFinite(value)) return String(value);
  if (Object.is(value, -0)) return "-0";
  for (let digits = 1; digits < 10; digits++) {
    const text = String(Number(value.toPrecision(digits)));
    if (Math.fround(Number(text)) === value) return text;
  }
  return String(value);
}

// An answer's value as the program stored it, in its own words where it
// gave them (as the prompt shows the value), else as the shortest decimal.
const shownValue = (answer) =>
  answer.valueText !== undefined ? answer.valueText : singleText(answer.value);

// ---- What became of a typed line --------------------------------------------

// Characters that change the direction in which text is shown, and take no
// room: in what a person typed they would reorder the page's own words
// around it. They are shown by name, and what a person typed is isolated
// from the words around it where it holds right-to-left letters.
const DIRECTION = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/gu;
const RIGHT_TO_LEFT =
  /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;
const codeName = (c) => "U+" + c.codePointAt(0).toString(16).toUpperCase().padStart(4, "0");

// `text`, which a person typed, as the page's words may hold it: its
// direction marks by name ("[U+202E]"), and between the marks that isolate
// it (FSI, PDI) where it holds right-to-left letters.
function typedText(text) {
  const shown = String(text).replace(DIRECTION, (c) => "[" + codeName(c) + "]");
  return RIGHT_TO_LEFT.test(shown) ? "\u2068" + shown + "\u2069" : shown;
}

const quoted = (text) => "'" + typedText(text) + "'";
// At most the first `most` characters of `text`, "…" after them.
const shortened = (text, most = 40) => (text.length > most ? text.slice(0, most) + "…" : text);
const flat = (text) => text.replace(/\s+/g, " ").trim();
// Whether a number read as `text` was stored as `value`, as near as a
// single holds it.
const storedAsRead = (text, value) => {
  const read = Number(text);
  return Math.abs(read - value) <= 1e-6 * Math.max(1, Math.abs(value));
};

const titleOfQuestion = (questions, answer) => {
  const question = questions[answer.number];
  return quoted(question ? question.title : "question " + answer.number);
};
const nameOfQuestion = (questions, answer) => {
  const question = questions[answer.number];
  return question && question.name ? question.name : "question " + answer.number;
};
const byteLength = (text) => {
  let bytes = 0;
  for (const c of text) bytes += utf8Length(c);
  return bytes;
};
// An answer's text as the program kept it, "…" after it where it kept only
// the start of a longer one (its size is in bytes, as the program counts).
const textOf = (answer) =>
  flat(answer.text) + (answer.textSize > byteLength(answer.text) ? "…" : "");

// Where each answer of the program's dry run of `line` lies in it, from
// what the program says it read and left: { answer, start, end }, in
// order; a text that is no number runs to the line's end. Null where the
// reports do not fit the line.
function placesOf(line, answers) {
  const places = [];
  for (const answer of answers) {
    if (answer.outcome === "end") break;
    if (answer.outcome === "none") {
      // The text dropped, `textSize` bytes, is the end of the line.
      let start = line.length;
      for (let bytes = 0; start > 0 && bytes < answer.textSize;) {
        const low = line.charCodeAt(start - 1);
        const pair = start > 1 && low >= 0xdc00 && low < 0xe000;
        start -= pair ? 2 : 1;
        bytes += pair ? 4 : utf8Length(line[start]);
      }
      places.push({ answer, start, end: line.length });
      break;
    }
    const end = line.length - (answer.left || "").length;
    const start = end - answer.text.length;
    if (start < 0 || line.slice(start, end) !== answer.text) return null;
    places.push({ answer, start, end });
  }
  return places;
}

// The word of `line` (what lies between blanks) around the place `start`
// to `end`.
function wordAround(line, start, end) {
  let from = start;
  let to = end;
  while (from > 0 && !/\s/u.test(line[from - 1])) from--;
  while (to < line.length && !/\s/u.test(line[to])) to++;
  return line.slice(from, to);
}

// The blanks a keyboard or a paste puts between groups of digits: a space
// and a tab, and the no-break, narrow no-break and thin spaces of text
// from much of the world.
const GROUP_BLANK = "[ \\t\\u00a0\\u202f\\u2009]";
const WIDE_BLANK = /[\u00a0\u202f\u2009]/u;
const MINUS = "\u2212"; // the minus sign of typeset text
// A number in groups of three digits, or a number after the minus sign of
// typeset text, as a word of its own: its sign, its first group, the
// groups after it with the blanks before them, and its decimals.
const GROUPED = new RegExp(
  "(?<!\\S)([+\\-" + MINUS + "]?)(\\d{1,3})((?:" + GROUP_BLANK + "\\d{3})*)(\\.\\d*)?(?!\\S)",
  "gu",
);

// The numbers of `line` that a person wrote as one and the program would
// not read as one: each { start, end, text, joined }, where `joined` is
// the number as the program reads it. A number is taken as written in
// groups of three digits, one number and not several answers, when a
// blank between its groups is one of the world's wide ones, or a group
// after its first begins with 0 ("14 000"), or its last group has decimals
// ("1 500.50"), or it is the line's first word ("3 800"): whole answers on
// a line ("1987 31 14000 3800 12 6 3.25 90 750 10") are none of these. A
// number after the minus sign of typeset text is one the program would
// not read at all.
function numbersWrittenAsOne(line) {
  const found = [];
  for (const match of line.matchAll(GROUPED)) {
    const [text, sign, first, rest, decimals = ""] = match;
    const groups = rest === "" ? [] : rest.split(new RegExp(GROUP_BLANK, "u")).slice(1);
    const minus = sign === MINUS;
    const grouped =
      groups.length > 0 &&
      (WIDE_BLANK.test(rest) ||
        groups.some((group) => group.startsWith("0")) ||
        decimals !== "" ||
        line.slice(0, match.index).trim() === "");
    if (!grouped && !minus) continue;
    found.push({
      start: match.index,
      end: match.index + text.length,
      text,
      joined: (minus ? "-" : sign) + first + groups.join("") + decimals,
      grouped,
    });
  }
  return found;
}

// What the program would store (or stored, `past`) of a number
// (numbersWrittenAsOne) from the answers `places` it lies in: "savings 14,
// yearly savings 0".
function storedOf(places, questions, past = false) {
  return places
    .map(({ answer }) =>
      answer.outcome === "none"
        ? nameOfQuestion(questions, answer) +
          (past ? " kept " : " would keep ") +
          answer.valueText +
          " (" +
          quoted(textOf(answer)) +
          " is no number, and the rest of the line " +
          (past ? "went" : "goes") +
          " with it)"
        : nameOfQuestion(questions, answer) + " " + answer.valueText,
    )
    .join(", ");
}

// What the minus sign of typeset text is to the program.
const NO_MINUS =
  " with '" +
  MINUS +
  "' (" +
  codeName(MINUS) +
  "), which the program does not read as a minus sign";

// What would keep the line `typed` from being taken as it was typed, from
// the program's dry run of it (`answers`, the reports it would make, in
// order) and the reports of the questions (`questions`, by number): a
// sentence for each number a person wrote as one and the program would
// read otherwise, each text that would be dropped, each number read from
// part of what was typed or from the rest of it, each answer the program
// would replace, and what would be left for the next plan; none when each
// number of the line is read whole and kept. `maxAnswer` is the most
// characters the program reads of one answer. Returns { problems, fixed }:
// the sentences, and the line with each number written as one as the
// program reads it, or null when there is none.
//
//   ["'14 000' would not be read as one number: savings 14, yearly savings
//   0. Written without blanks, 14000 is one number."]
function lineOfAnswers(typed, answers, questions, maxAnswer = Infinity) {
  const problems = [];
  const line = typed.replace(/\r?\n$/, "");
  const places = placesOf(line, answers) || [];
  const numbers = numbersWrittenAsOne(line);
  const told = new Set(); // the answers a sentence on a number has told of
  let fixed = line;
  for (const number of numbers.slice().reverse()) {
    fixed = fixed.slice(0, number.start) + number.joined + fixed.slice(number.end);
  }
  for (const number of numbers) {
    const within = places.filter(({ start, end }) => start < number.end && end > number.start);
    within.forEach(({ answer }) => told.add(answer));
    const stored = within.length > 0 ? storedOf(within, questions) : "";
    if (number.grouped) {
      problems.push(
        quoted(flat(number.text)) +
          " would not be read as one number" +
          (stored ? ": " + stored : "") +
          ". Written " +
          (number.joined.startsWith("-") && number.text.startsWith(MINUS)
            ? "with '-' and without blanks, "
            : "without blanks, ") +
          number.joined +
          " is one number.",
      );
    } else {
      problems.push(
        quoted(number.text) +
          " begins" +
          NO_MINUS +
          (stored ? ": " + stored : "") +
          ". Written with '-', " +
          number.joined +
          " is the number.",
      );
    }
  }
  let whole = true; // every answer so far a word of the line
  for (const { answer, start, end } of places) {
    if (told.has(answer)) continue;
    const title = titleOfQuestion(questions, answer);
    const text = textOf(answer);
    if (answer.outcome === "none") {
      problems.push(
        quoted(text) + " is no number: " + title + " would keep " + answer.valueText + ".",
      );
      whole = false;
      continue;
    }
    const word = wordAround(line, start, end);
    if (whole && text !== word) {
      const cut = byteLength(answer.text) >= maxAnswer;
      problems.push(
        (cut
          ? "The program reads at most " + maxAnswer + " characters of one answer: only "
          : "Only ") +
          quoted(text) +
          " of " +
          quoted(word) +
          " would be read, for " +
          title +
          (cut ? ", and the rest would answer the questions after it." : "."),
      );
      whole = false;
    } else if (!whole) {
      problems.push(quoted(text) + " would answer " + title + ".");
    }
    if (answer.notice) {
      problems.push(title + " would take " + answer.valueText + ": " + flat(answer.notice) + ".");
    }
  }
  const last = answers[answers.length - 1];
  if (last && last.outcome === "number" && flat(last.left) !== "") {
    problems.push(
      quoted(flat(last.left)) +
        " would be left after the last question, for the next plan's first.",
    );
  }
  const marks = [...new Set(line.match(DIRECTION) || [])];
  if (marks.length > 0) {
    problems.push(
      "It holds " +
        marks.map(codeName).join(", ") +
        ", which " +
        (marks.length === 1 ? "changes" : "change") +
        " the direction in which text is shown and " +
        (marks.length === 1 ? "is" : "are") +
        " no part of a number: the field may show what follows out of order. The program" +
        " would get " +
        quoted(line) +
        ".",
    );
  }
  return { problems, fixed: numbers.length > 0 ? fixed : null };
}

// The sentences of lineOfAnswers alone.
const answerProblems = (typed, answers, questions, maxAnswer) =>
  lineOfAnswers(typed, answers, questions, maxAnswer).problems;

// What would keep a line a person typed from reaching the program as the
// field shows it: what the console's line discipline would make of it
// (`preview`, from InputFilter.preview: with what the terminal holds of the
// line before it), and the program's dry run of the line it would then get
// (`answers`; none when the line ends the input), with the reports of the
// questions (`questions`, by number). Returns { problems, ends, fixed }:
// the sentences, none when it would be read as typed; whether sending it
// would end the planner; and the field's line with each number written as
// one as the program reads it (lineOfAnswers), or null.
function lineProblems(preview, answers, questions, maxAnswer = Infinity) {
  const problems = [];
  if (preview.held) {
    problems.push(
      "The terminal holds " +
        quoted(shortened(preview.held)) +
        ", typed there and not yet sent: the line goes on from it, and the program would get " +
        quoted(shortened(flat(preview.given))) +
        ".",
    );
  }
  if (preview.cut) {
    problems.push(
      "With what is typed in the terminal, the line would be longer than " +
        LINE_MAX.toLocaleString("en-US") +
        " bytes: the rest would be cut, as a console cuts it.",
    );
  }
  if (preview.ending) {
    const key = preview.keys[preview.keys.length - 1];
    problems.push(
      preview.ending === "end"
        ? "It holds " +
            key +
            " at the start of a line, which would end the program's input, as" +
            " in the terminal: the planner would end."
        : "It holds " + key + ", which would end the planner, as in the terminal.",
    );
    return { problems, ends: true, fixed: null };
  }
  if (preview.keys.length > 0) {
    problems.push(
      "It holds " +
        preview.keys.join(", ") +
        ", which the terminal applies as it edits a line: the program would get " +
        quoted(flat(preview.given)) +
        ".",
    );
  }
  const line = lineOfAnswers(preview.given, answers, questions, maxAnswer);
  // The field's own line with the numbers joined: where the line is the
  // terminal's part and the field's text as typed.
  let fixed = null;
  const held = preview.held || "";
  if (line.fixed !== null && preview.keys.length === 0 && line.fixed.startsWith(held)) {
    fixed = line.fixed.slice(held.length);
  }
  return { problems: problems.concat(line.problems), ends: false, fixed };
}

// What the program took of the line `typed`, when it is not what was typed,
// from the reports of the answers it read from it (`answers`, in order) and
// of their questions (`questions`, by number): a sentence, or "" when each
// answer is a number of the line, read whole and kept as it stands (two
// numbers on a line answer two questions).
//
//   "14,000 was read as 14; ',000' answered 'What are your annual savings?',
//   which kept 3800."
function answerNote(typed, answers, questions) {
  const parts = [];
  const line = typed.replace(/\r?\n$/, "");
  const places = placesOf(line, answers) || [];
  const titleOf = (answer) => titleOfQuestion(questions, answer);
  const told = new Set();
  for (const number of numbersWrittenAsOne(line)) {
    const within = places.filter(({ start, end }) => start < number.end && end > number.start);
    if (within.length === 0) continue;
    within.forEach(({ answer }) => told.add(answer));
    const stored = storedOf(within, questions, true);
    parts.push(
      quoted(flat(number.text)) +
        (number.grouped ? " was read as " : " began" + NO_MINUS + ": ") +
        stored,
    );
  }
  places.forEach(({ answer, start, end }, i) => {
    if (told.has(answer)) return;
    const dropped = answer.outcome === "none";
    const text = textOf(answer);
    const word = dropped ? "" : wordAround(line, start, end);
    const asTyped = !dropped && text === word;
    let part = "";
    if (dropped && i === 0) {
      part = quoted(text) + " is no number: " + titleOf(answer) + " kept " + answer.valueText;
    } else if (dropped) {
      part = quoted(text) + " answered " + titleOf(answer) + ", which kept " + answer.valueText;
    } else if (!asTyped && i === 0) {
      part = typedText(flat(word)) + " was read as " + text;
    } else if (!asTyped) {
      part = quoted(text) + " answered " + titleOf(answer);
    }
    const add = (more) => (part = part ? part + "; " + more : more);
    if (!dropped && answer.notice) {
      add(titleOf(answer) + " took " + answer.valueText + " (" + flat(answer.notice) + ")");
    } else if (!dropped && answer.suggested) {
      add(answer.text + " kept the suggestion, " + answer.valueText);
    } else if (!dropped && !answer.kept && !storedAsRead(answer.text, answer.value)) {
      add(text + " was stored as " + answer.valueText);
    }
    if (part) parts.push(part);
  });
  return parts.length > 0 ? parts.join("; ") + "." : "";
}

// ---- Tables ------------------------------------------------------------------

// The one-line caption of `table`: its number, its first year and age, its
// starting amount, interest and inflation, as the program printed them.
function captionOf(table) {
  const first = table.first
    ? "from " + table.first.text("year") + ", age " + table.first.text("age")
    : "no rows";
  const summary = table.summary;
  return (
    "Table " +
    table.number +
    ": " +
    first +
    (summary
      ? "; starting amount " +
        summary.amount +
        ", interest " +
        summary.interest +
        " %, inflation " +
        summary.inflation +
        " %"
      : "")
  );
}

// Short names for tables shown together: each one's answers where they
// differ, "table 6: yearly savings 6000", named as the program names its
// questions.
function namesOf(tables) {
  const differing = [];
  const first = tables[0] ? tables[0].answers : [];
  for (let number = 1; number < first.length; number++) {
    const shown = (table) => (table.answers[number] ? shownValue(table.answers[number]) : "");
    if (tables.some((table) => shown(table) !== shown(tables[0]))) differing.push(number);
  }
  return tables.map((table) => {
    const parts = differing.map((number) => {
      const answer = table.answers[number];
      const question = table.questions[number];
      return (
        (question ? question.name : "question " + number) +
        " " +
        (answer ? shownValue(answer) : "none")
      );
    });
    return "table " + table.number + (parts.length ? ": " + parts.join(", ") : "");
  });
}

// ---- The CSV -----------------------------------------------------------------

// One record of RFC 4180: each cell quoted where it holds a comma, a quote
// or a line end, and CR LF at its end.
const csvCell = (text) => {
  const cell = String(text);
  return /[",\r\n]/.test(cell) ? '"' + cell.replace(/"/g, '""') + '"' : cell;
};
const csvRecord = (cells) => cells.map(csvCell).join(",") + "\r\n";

// ---- The program's record -----------------------------------------------------

// What the program told since the page last read, as one record of bytes
// (src/viewer/record.h), decoded by `layout`, the program's description of
// it (its entries, each by name with its fields in order, and the names of
// a table's series and of an answer's outcomes). An entry's texts are read
// from `record`, and its series and cells only from a copy of it: what
// outlives the record must be copied.
//
// An entry is an object of its fields by name, with `kind`, its entry's
// name: counts and numbers as numbers, flags as booleans, an answer's
// outcome by its name. Texts are decoded only when asked for:
// entry.withTexts() gives them all, by name, and adds them to the entry;
// entry.textLength(name) says how many bytes one holds; entry.own(store)
// gives the entry's series, each a Series, and cells, each as
// { offsets, bytes, textSize } (cellsText; textSize, the bytes of the
// cells' texts alone), by name, in a copy in `store` (a Store; `copy` is
// what to release); and entry.release() lets go of the record.
const UTF8 = new TextDecoder();
const TYPES = ["count", "number", "flag", "text", "series", "cells"];

// The bytes `start` to `end` of `bytes` as UTF-8: a short text of ASCII
// alone, as most are, without the decoder, which costs more to call.
function decodeText(bytes, start, end) {
  if (end - start > 12) return UTF8.decode(bytes.subarray(start, end));
  let text = "";
  for (let i = start; i < end; i++) {
    const byte = bytes[i];
    if (byte >= 0x80) return UTF8.decode(bytes.subarray(start, end));
    text += String.fromCharCode(byte);
  }
  return text;
}

class Entry {
  constructor(kind, bytes) {
    this.kind = kind;
    this.bytes = bytes; // the record
    this.spans = null; // name, start, end of each text
    this.region = null; // start and end of the series and the cells
  }

  textLength(name) {
    const spans = this.spans;
    for (let i = 0; spans && i < spans.length; i += 3) {
      if (spans[i] === name) return spans[i + 2] - spans[i + 1];
    }
    return 0;
  }

  withTexts() {
    const texts = {};
    const spans = this.spans;
    for (let i = 0; spans && i < spans.length; i += 3) {
      texts[spans[i]] = decodeText(this.bytes, spans[i + 1], spans[i + 2]);
    }
    Object.assign(this, texts);
    return texts;
  }

  // Lets go of the record: its texts not asked for are not to be.
  release() {
    this.bytes = null;
  }

  own(store) {
    const [start, end, fields] = this.region;
    const copy = store.copy(this.bytes.subarray(start, end));
    const owned = { copy }; // for store.release
    for (const [name, view] of fields) {
      owned[name] = view(copy, start);
    }
    return owned;
  }
}

// Where copies of the record's parts are kept: blocks of memory, each
// filled copy after copy, and used again once every copy in it has been
// let go. Memory the page has not touched before costs far more to write
// than a copy into memory it has: a table's rows are copied into blocks
// that tables before them used.
class Store {
  constructor(blockSize = 1 << 20) {
    this.blockSize = blockSize;
    this.block = null; // the one being filled
    this.used = 0;
    this.held = new Map(); // block's buffer -> { block, copies held }
    this.spare = []; // blocks of blockSize no copy is held in
  }

  // A copy of `bytes`, 8-byte aligned, as a view of a block, held until it
  // is let go (release).
  copy(bytes) {
    const at = Math.ceil(this.used / 8) * 8;
    if (!this.block || at + bytes.length > this.block.length) {
      this.next(bytes.length);
      return this.copy(bytes);
    }
    this.block.set(bytes, at);
    this.used = at + bytes.length;
    this.held.get(this.block.buffer).copies++;
    return this.block.subarray(at, this.used);
  }

  // Lets go of `copy`, which copy() gave: its bytes may then be written over.
  release(copy) {
    const held = this.held.get(copy.buffer);
    if (!held || --held.copies > 0 || held.block === this.block) return;
    this.held.delete(copy.buffer);
    if (held.block.length === this.blockSize) this.spare.push(held.block);
  }

  next(size) {
    const old = this.block && this.held.get(this.block.buffer);
    if (old && old.copies === 0) {
      this.held.delete(this.block.buffer);
      if (this.block.length === this.blockSize) this.spare.push(this.block);
    }
    this.block =
      size <= this.blockSize && this.spare.length > 0
        ? this.spare.pop()
        : new Uint8Array(Math.max(this.blockSize, size));
    this.used = 0;
    this.held.set(this.block.buffer, { block: this.block, copies: 0 });
  }
}

// A table's series: each one's value of row `i` by the series' name,
// value(id, i), and each as a Float64Array, of(id).
const places = new WeakMap();
class Series {
  constructor(all, rows, layout) {
    this.all = all;
    this.rows = rows;
    let place = places.get(layout);
    if (!place) places.set(layout, (place = new Map(layout.series.map((id, i) => [id, i]))));
    this.place = place;
  }

  value(id, i) {
    return this.all[this.place.get(id) * this.rows + i];
  }

  of(id) {
    const at = this.place.get(id) * this.rows;
    return this.all.subarray(at, at + this.rows);
  }
}

// The layout's entries with their fields' types as numbers, made once.
const compiled = new WeakMap();
function compile(layout) {
  let kinds = compiled.get(layout);
  if (!kinds) {
    kinds = layout.entries.map(({ name, fields }) => ({
      name,
      names: fields.map(([field]) => field),
      types: fields.map(([, type]) => {
        if (!TYPES.includes(type)) {
          throw new Error("the program's record holds a field of no known type: " + type);
        }
        return TYPES.indexOf(type);
      }),
    }));
    compiled.set(layout, kinds);
  }
  return kinds;
}

function readRecord(record, layout) {
  const kinds = compile(layout);
  // A series is viewed where it lies, a multiple of 8 bytes from the start.
  const bytes = record.byteOffset % 8 === 0 ? record : record.slice();
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const entries = [];
  let at = 0;
  while (at < bytes.length) {
    const kind = kinds[bytes[at++]];
    if (!kind) throw new Error("the program's record holds an entry of no known kind");
    const entry = new Entry(kind.name, bytes);
    const { names, types } = kind;
    for (let field = 0; field < names.length; field++) {
      const name = names[field];
      switch (types[field]) {
        case 0:
          entry[name] = view.getUint32(at, true);
          at += 4;
          break;
        case 1:
          entry[name] = view.getFloat64(at, true);
          at += 8;
          break;
        case 2:
          entry[name] = bytes[at++] !== 0;
          break;
        case 3: {
          const size = view.getUint32(at, true);
          (entry.spans || (entry.spans = [])).push(name, at + 4, at + 4 + size);
          at += 4 + size;
          break;
        }
        case 4: {
          at = Math.ceil(at / 8) * 8;
          const rows = entry.rows;
          const from = at;
          const count = rows * layout.series.length;
          // Of `buffer`, which holds the record from its byte `base` on.
          const series = (buffer, base) =>
            new Series(
              new Float64Array(buffer.buffer, buffer.byteOffset + from - base, count),
              rows,
              layout,
            );
          entry.region = entry.region || [at, 0, []];
          entry.region[2].push([name, series]);
          at += 8 * count;
          break;
        }
        case 5: {
          at = Math.ceil(at / 4) * 4;
          const size = view.getUint32(at, true);
          const textSize = view.getUint32(at + 4, true);
          const count = 2 * entry.rows * layout.cellsPerRow;
          const from = at + 8;
          const cells = (buffer, base) => ({
            offsets: new Uint32Array(buffer.buffer, buffer.byteOffset + from - base, count),
            bytes: buffer.subarray(from - base + 4 * count, from - base + 4 * count + size),
            textSize,
          });
          entry.region = entry.region || [at, 0, []];
          entry.region[2].push([name, cells]);
          at = from + 4 * count + size;
          break;
        }
      }
      if (at > bytes.length) throw new Error("the program's record ends within an entry");
    }
    if (entry.region) entry.region[1] = at;
    if (entry.outcome !== undefined) entry.outcome = layout.outcomes[entry.outcome];
    entries.push(entry);
  }
  return entries;
}

// The bytes of `cells` (a row's cells in the order of the program's
// columns, row after row) from the start of cell `from` to the end of the
// one before `to`, as printed, as one text: where each cell's text starts
// and ends in it, from its start, is cellStart and cellEnd.
const ASCII = new TextDecoder("latin1");
const cellsText = (cells, from, to) =>
  ASCII.decode(cells.bytes.subarray(cells.offsets[2 * from], cells.offsets[2 * to - 1]));
const cellStart = (cells, i) => cells.offsets[2 * i];
const cellEnd = (cells, i) => cells.offsets[2 * i + 1];

export {
  LINE_MAX,
  readRecord,
  Store,
  cellsText,
  cellStart,
  cellEnd,
  InputFilter,
  printable,
  singleText,
  shownValue,
  answerNote,
  answerProblems,
  lineProblems,
  typedText,
  captionOf,
  namesOf,
  csvRecord,
};
