// What the page says of a line a person typed, from the program's own
// reports of it (its dry run before the line is sent, its answers' reports
// after): what would keep it from being read as typed, and what the
// program took of it; and what a person typed, as the page's words may hold
// it. Nothing here touches a page: node runs it too.
//
// Nothing here knows a rule of the program: not its limits, nor how it reads
// a number, nor its suggestions. What it says of the program's answers and
// questions, the program told it.

import { LINE_MAX, utf8Length } from "./input.js";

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
export function typedText(text) {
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

const MINUS_WORD = new RegExp("(?<!\\S)" + MINUS + "(?=[\\d.])\\S*", "gu");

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
  // A number of any length after the typeset minus sign ("−5000").
  for (const match of line.matchAll(MINUS_WORD)) {
    const start = match.index;
    if (found.some((number) => number.start === start)) continue;
    const text = match[0];
    found.push({
      start,
      end: start + text.length,
      text,
      joined: "-" + text.slice(1),
      grouped: false,
    });
  }
  return found.sort((a, b) => a.start - b.start);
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
  const line = typed.replace(/\r?\n$/, "");
  const places = placesOf(line, answers) || [];
  const numbers = numbersWrittenAsOne(line);
  let fixed = line;
  for (const number of numbers.slice().reverse()) {
    fixed = fixed.slice(0, number.start) + number.joined + fixed.slice(number.end);
  }
  const told = new Set(); // the answers a sentence on a number has told of
  const problems = numbersSaid(numbers, places, questions, told).concat(
    answersSaid(line, places, questions, told, maxAnswer),
    lineEndSaid(line, answers),
  );
  return { problems, fixed: numbers.length > 0 ? fixed : null };
}

// A sentence for each number of the line written as one that the program
// would read otherwise (`numbers`, of numbersWrittenAsOne), with what the
// answers it would make (`places`, of placesOf) store; each answer told of
// goes into `told`.
function numbersSaid(numbers, places, questions, told) {
  return numbers.map((number) => {
    const within = places.filter(({ start, end }) => start < number.end && end > number.start);
    within.forEach(({ answer }) => told.add(answer));
    const stored = within.length > 0 ? ": " + storedOf(within, questions) : "";
    if (number.grouped) {
      return (
        quoted(flat(number.text)) +
        " would not be read as one number" +
        stored +
        ". Written " +
        (number.joined.startsWith("-") && number.text.startsWith(MINUS)
          ? "with '-' and without blanks, "
          : "without blanks, ") +
        number.joined +
        " is one number."
      );
    }
    return (
      quoted(number.text) +
      " begins" +
      NO_MINUS +
      stored +
      ". Written with '-', " +
      number.joined +
      " is the number."
    );
  });
}

// A sentence for each answer of the line (`places`) not in `told` that the
// program would read from part of a word, from no number or from the rest
// of a word before it, or would replace.
function answersSaid(line, places, questions, told, maxAnswer) {
  const problems = [];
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
  return problems;
}

// What would be left after the line's last answer, and the marks in it
// that change the direction of text.
function lineEndSaid(line, answers) {
  const problems = [];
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
  return problems;
}

// The sentences of lineOfAnswers alone.
export const answerProblems = (typed, answers, questions, maxAnswer) =>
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
export function lineProblems(preview, answers, questions, maxAnswer = Infinity) {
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
export function answerNote(typed, answers, questions) {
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
