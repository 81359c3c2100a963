// The page's parts that touch no page (web/run/), under node, without a
// browser: the input filter, fed chosen, random and hostile text, and what
// the page makes of the program's reports: its notes on a typed line, the
// tables' captions and names, the stored numbers and the CSV's records.
//
//   node page_core_test.js
//
// The random cases come from a seed, printed; PLANNER_SEED repeats a run.
"use strict";
/* eslint no-control-regex: "off" -- controls in the text are what these tests are about */
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { before, describe, test } = require("node:test");
const { pathToFileURL } = require("node:url");
// The page's modules are ES modules, loaded with import(): node 18, Debian
// 12's, cannot require() one.
let core;
before(async () => {
  const load = (name) => import(pathToFileURL(path.join(__dirname, "../../web/run", name)).href);
  const modules = await Promise.all(["input.js", "prose.js", "words.js", "tables.js"].map(load));
  core = Object.assign({}, ...modules);
});
// The suggested answers, each typed back, on one line.
const SUGGESTED = fs
  .readFileSync(path.join(__dirname, "../transcripts/suggested_with_model.in"), "latin1")
  .trim();

const seed = Number(process.env.PLANNER_SEED || Date.now() % 100000);
console.log(`seed ${seed} (PLANNER_SEED=${seed} repeats this run)`);

// A small generator of its own, so that a seed gives the same cases anywhere.
function generator(start) {
  let state = start >>> 0 || 1;
  const next = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 4294967296;
  };
  return {
    below: (n) => Math.floor(next() * n),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

const utf8 = (text) => Buffer.byteLength(text, "utf8");
// Code points that must never reach the line discipline.
const FORBIDDEN = /[\x00-\x02\x05-\x08\x0b\x0c\x0e-\x14\x16\x18-\x1b\x1d-\x1f\x80-\x9f]/u;

// ---- The input filter ----------------------------------------------------

describe("the input filter", () => {
  const cases = [
    ["an answer and Enter", "1987\r", "1987\r"],
    // A tab is echoed as a space: Backspace then takes back what it showed.
    ["a pasted file: line feeds, and tabs as spaces", "1987\t31\n14000\n", "1987 31\n14000\n"],
    ["the controls a console uses", "\x03\x04\x15\x17\x1c\x7f", "\x03\x04\x15\x17\x1c\x7f"],
    ["Ctrl-H is Backspace", "12\b", "12\x7f"],
    ["arrow keys", "\x1b[A\x1b[1;5D\x1bOA", ""],
    ["function keys and Alt", "\x1bOP\x1b[15~\x1bx", ""],
    ["a colour", "\x1b[31mred\x1b[0m", "red"],
    ["clear the screen, 8-bit", "\u009b2Jtext", "text"],
    ["a hyperlink", "\x1b]8;;https://example.com/\x07link\x1b]8;;\x1b\\", "link"],
    ["an 8-bit string", "\u0090q$x\u009cafter", "after"],
    ["a string not ended", "before\x1b]0;a title", "before"],
    ["queries and their replies", "\x1b[6n\x1b[c\x1b[?1;2c\x1b[12;40R", ""],
    ["other C0 controls", "a\x00b\x01c\x13d\x11e\x1af\x16g\x0bh\x0ci", "abcdefghi"],
    ["C1 controls", "a\u0085b\u0084c\u0080d", "abcd"],
    ["an escape before a character of two halves", "\x1b😀x", "x"],
    ["a lone escape", "a\x1b", "a"],
    ["text beyond ASCII", "é€ 😀", "é€ 😀"],
    // Two lone halves of a character are no text, and a string taken out
    // from between them does not join them into one.
    ["lone halves of characters", "a\udbbb\u0090x\u009c\ude7cb\ud800", "ab"],
  ];
  for (const [name, input, output] of cases) {
    test(name, () => {
      assert.deepStrictEqual(new core.InputFilter().filter(input), { text: output, cut: false });
    });
  }

  test("a line is cut at 4,095 bytes; its end, Backspace, Ctrl-U and Ctrl-W make room", () => {
    const filter = new core.InputFilter();
    assert.deepStrictEqual(filter.filter("1".repeat(5000)), { text: "1".repeat(4095), cut: true });
    assert.deepStrictEqual(filter.filter("2\r3"), { text: "\r3", cut: true });
    assert.deepStrictEqual(filter.filter("4".repeat(4094)), { text: "4".repeat(4094), cut: false });
    assert.deepStrictEqual(filter.filter("5\x7f6"), { text: "\x7f6", cut: true });
    assert.deepStrictEqual(filter.filter("\x156"), { text: "\x156", cut: false });
    filter.filter("\r" + "7".repeat(4090) + " word");
    assert.deepStrictEqual(filter.filter("\x17abcdef"), { text: "\x17abcd", cut: true });
    // Bytes, not characters: é is two.
    const wide = new core.InputFilter().filter("\r" + "é".repeat(3000));
    assert.strictEqual(utf8(wide.text), 1 + 4094);
    assert.ok(wide.cut);
  });

  test("random and hostile text: nothing forbidden passes, nothing else is lost", () => {
    const random = generator(seed);
    const pieces = [
      "\x1b",
      "[",
      "]",
      "\u009b",
      "\u009d",
      "\u0090",
      "\u009c",
      "\x07",
      "\\",
      "O",
      "8;;",
      "31m",
      "2J",
      "\r",
      "\n",
      "\t",
      "\x7f",
      "\b",
      "\x03",
      "\x04",
      "\x15",
      "\x17",
      " ",
      "1987",
      "é",
      "😀",
      "x".repeat(1500),
    ];
    for (let round = 0; round < 3000; round++) {
      let input = "";
      const length = random.below(40);
      for (let i = 0; i < length; i++) {
        input += random.chance(0.3)
          ? String.fromCodePoint(random.pick([random.below(0xa0), random.below(0x11000)]))
          : random.pick(pieces);
      }
      const filter = new core.InputFilter();
      const { text, cut } = filter.filter(input);
      assert.ok(!FORBIDDEN.test(text), `forbidden in ${JSON.stringify(text)}`);
      // What passes is what was there, in order (Ctrl-H given as Backspace).
      const there = [...input.replace(/\x08/g, "\x7f").replace(/\t/g, " ")];
      let at = 0;
      for (const c of text) {
        while (at < there.length && there[at] !== c) at++;
        if (at >= there.length)
          assert.fail(`${JSON.stringify(text)} is not in ${JSON.stringify(input)}`);
        at++;
      }
      // No line holds more than 4,095 bytes as the line discipline sees it.
      const line = [];
      let bytes = 0;
      for (const c of text) {
        if ("\r\n\x03\x04\x15\x1c".includes(c)) {
          line.length = 0;
          bytes = 0;
        } else if (c === "\x7f") {
          if (line.length > 0) bytes -= utf8(line.pop());
        } else if (c !== "\x17") {
          line.push(c);
          bytes += utf8(c);
        }
        assert.ok(bytes <= core.LINE_MAX || text.includes("\x17"), "a line too long");
      }
      // Without any escape sequence, control or lone half of a character to
      // drop and no long line, the text passes whole.
      if (!/[\x00-\x1f\x7f-\x9f]|\p{Cs}/u.test(input) && !cut) assert.strictEqual(text, input);
      // Filtered once, it passes a second filter unchanged.
      assert.deepStrictEqual(new core.InputFilter().filter(text), { text, cut: false });
    }
  });
});

// The program's report of what it made of an answer (page_host.js): by
// default a number stored as it was typed.
const answer = (number, outcome, text, more = {}) => ({
  number,
  outcome,
  text,
  textSize: text.length,
  left: "",
  value: Number(text),
  valueText: text,
  kept: false,
  notice: "",
  ...more,
});

// ---- What the terminal makes of a line -------------------------------------

describe("a line as the terminal gives it to the program", () => {
  const { openpty } = require(path.join(__dirname, "../../web/node_modules/xterm-pty"));

  // What xterm-pty's own line discipline, the page's, gives a program for
  // `typed` (as the terminal sends it) and then `line` and Enter, both through
  // one input filter: the text the program reads, and how its input ended.
  function discipline(typed, line) {
    const { master, slave } = openpty();
    let sink = null;
    const none = () => ({ dispose() {} });
    master.activate({
      write: (bytes, taken) => taken(),
      onData: (listener) => ((sink = listener), { dispose() {} }),
      onBinary: none,
      onResize: none,
    });
    let given = "";
    let ending = null;
    const decoder = new TextDecoder();
    slave.onReadable(() => {
      const data = slave.read();
      if (data.length === 0 && ending === null) ending = "end";
      else if (ending === null) given += decoder.decode(Uint8Array.from(data), { stream: true });
    });
    slave.onSignal((signal) => {
      if (ending === null) ending = signal === "SIGINT" ? "interrupt" : "quit";
    });
    const filter = new core.InputFilter();
    sink(filter.filter(typed).text);
    given = "";
    const preview = filter.preview(line);
    sink(filter.filter(line + "\r").text);
    return { preview, real: { given, ending } };
  }

  const cases = [
    ["a plain answer", "", "1987", "1987\n", null, []],
    ["Backspace takes back a digit", "", "12\x7f3", "13\n", null, ["Backspace"]],
    ["Ctrl-U takes back the line", "", "14000\x153800", "3800\n", null, ["Ctrl+U"]],
    ["Ctrl-W takes back a word", "", "1987 31\x1745", "1987 45\n", null, ["Ctrl+W"]],
    ["Ctrl-C interrupts", "", "1987\x03", "", "interrupt", ["Ctrl+C"]],
    ["Ctrl-\\ quits", "", "19\x1c87", "", "quit", ["Ctrl+\\"]],
    ["Ctrl-D at the start ends the input", "", "\x041987", "", "end", ["Ctrl+D"]],
    ["Ctrl-D within a line hands it over", "", "1987\x0431", "198731\n", null, ["Ctrl+D"]],
    ["the terminal's half of the line comes first", "19", "87", "1987\n", null, []],
    ["Backspace reaches into the terminal's half", "198", "\x7f87", "1987\n", null, ["Backspace"]],
    ["Ctrl-D after what the terminal holds", "19", "\x04", "19\n", null, ["Ctrl+D"]],
    ["a character of two bytes goes back whole", "", "3é\x7f5", "35\n", null, ["Backspace"]],
  ];
  for (const [name, typed, line, given, ending, keys] of cases) {
    test(name, () => {
      const { preview, real } = discipline(typed, line);
      assert.deepStrictEqual(preview, { given, ending, keys, cut: false, held: typed });
      assert.deepStrictEqual(real, { given, ending });
    });
  }

  test("the count of a line's bytes goes on from what the terminal holds", () => {
    const { preview, real } = discipline("1".repeat(4000), "2".repeat(200));
    assert.ok(preview.cut);
    assert.strictEqual(preview.given, "1".repeat(4000) + "2".repeat(95) + "\n");
    assert.deepStrictEqual(real, { given: preview.given, ending: null });
  });

  test("random lines: the preview is what the discipline gives", () => {
    const random = generator(seed + 1);
    const pieces = ["1987", "3.25", " ", "é", "😀", "a", "_", "\x7f", "\x15", "\x17", "\x04"];
    const endings = ["\x03", "\x1c"];
    for (let round = 0; round < 2000; round++) {
      const make = (most, more) => {
        let text = "";
        for (let i = random.below(most); i > 0; i--) text += random.pick(pieces.concat(more));
        return text;
      };
      // What the terminal holds is a line being typed: no key there ends it.
      const typed = make(6, []).replace(/\x04/g, "");
      const line = make(10, random.chance(0.1) ? endings : []);
      const { preview, real } = discipline(typed, line);
      assert.deepStrictEqual(
        { given: preview.given, ending: preview.ending },
        real,
        JSON.stringify({ typed, line }),
      );
    }
  });

  // What the field says of such a line before it is sent.
  const questions = [];
  questions[1] = { title: "Starting year", name: "year" };
  questions[3] = { title: "How much have you already saved?", name: "savings" };
  questions[4] = { title: "What are your annual savings?", name: "yearly savings" };
  const year = (text, more = {}) => answer(1, "number", text, more);
  const checks = [
    [
      "a line the terminal edits says what the program would get",
      "12\x7f3",
      [
        year("13", {
          value: 1987,
          valueText: "1987",
          notice: "This model is not valid before 1968",
        }),
      ],
      {
        problems: [
          "It holds Backspace, which the terminal applies as it edits a line: the program would" +
            " get '13'.",
          "'Starting year' would take 1987: This model is not valid before 1968.",
        ],
        ends: false,
        fixed: null,
      },
    ],
    [
      "Ctrl-C says that it ends the planner",
      "1987\x03",
      [],
      {
        problems: ["It holds Ctrl+C, which would end the planner, as in the terminal."],
        ends: true,
        fixed: null,
      },
    ],
    [
      "Ctrl-D at the start says that it ends the input",
      "\x04",
      [],
      {
        problems: [
          "It holds Ctrl+D at the start of a line, which would end the program's input, as in" +
            " the terminal: the planner would end.",
        ],
        ends: true,
        fixed: null,
      },
    ],
    ["a plain answer is none", "1987", [year("1987")], { problems: [], ends: false, fixed: null }],
    [
      "what the terminal holds comes first, and the field says so",
      ["5", "1985"],
      [
        year("51985", {
          value: 1987,
          valueText: "1987",
          notice: "This model is not valid after 1987",
        }),
      ],
      {
        problems: [
          "The terminal holds '5', typed there and not yet sent: the line goes on from it, and" +
            " the program would get '51985'.",
          "'Starting year' would take 1987: This model is not valid after 1987.",
        ],
        ends: false,
        fixed: null,
      },
    ],
    [
      "a number in groups offers the line with it joined: the field's part of it",
      ["1987 ", "31 14 000"],
      [
        year("1987", { left: " 31 14 000", kept: true }),
        answer(2, "number", "31", { left: " 14 000", kept: true }),
        answer(3, "number", "14", { left: " 000" }),
        answer(4, "number", "000", { value: 0, valueText: "0" }),
      ],
      {
        problems: [
          "The terminal holds '1987 ', typed there and not yet sent: the line goes on from it," +
            " and the program would get '1987 31 14 000'.",
          "'14 000' would not be read as one number: savings 14, yearly savings 0. Written" +
            " without blanks, 14000 is one number.",
        ],
        ends: false,
        fixed: "31 14000",
      },
    ],
  ];
  for (const [name, line, answers, expected] of checks) {
    test(name, () => {
      const [held, typed] = Array.isArray(line) ? line : ["", line];
      const filter = new core.InputFilter();
      filter.filter(held);
      const preview = filter.preview(typed);
      assert.deepStrictEqual(core.lineProblems(preview, answers, questions, 32), expected);
    });
  }
});

test("the program's output is shown, never obeyed: controls become visible", () => {
  let all = "";
  for (let code = 0; code < 0xa0; code++) all += String.fromCharCode(code);
  const shown = core.printable(all);
  assert.ok(!/[\x00-\x08\x0b-\x1f\x7f-\x9f]/.test(shown));
  assert.ok(shown.includes("^[") && shown.includes("^?") && shown.includes("\t\n"));
  assert.strictEqual(core.printable("1988 32   19936\n"), "1988 32   19936\n");
});

// ---- Reading the program's output ----------------------------------------

// What the program prints for `answers`.
// ---- What the page makes of what the program tells it ---------------------

describe("what the program took of a typed line", () => {
  const questions = [];
  questions[1] = { title: "Starting year", name: "year" };
  questions[2] = { title: "How old are you?", name: "age" };
  questions[3] = { title: "How much have you already saved?", name: "savings" };
  questions[4] = { title: "What are your annual savings?", name: "yearly savings" };
  questions[5] = { title: "What interest do your savings earn?", name: "interest" };
  const cases = [
    ["an answer read whole says nothing", "14000\n", [answer(3, "number", "14000")], ""],
    [
      "the suggestion typed back says nothing",
      "1987\r\n",
      [answer(1, "number", "1987", { kept: true })],
      "",
    ],
    [
      "a comma ends the number, and what follows answers the next question",
      "14,000\n",
      [
        answer(3, "number", "14", { left: ",000" }),
        answer(4, "none", ",000", { value: 3800, valueText: "3800", kept: true }),
      ],
      "14,000 was read as 14; ',000' answered 'What are your annual savings?', which kept 3800.",
    ],
    [
      "a word keeps the suggestion",
      "abc\n",
      [answer(1, "none", "abc", { value: 1987, valueText: "1987", kept: true })],
      "'abc' is no number: 'Starting year' kept 1987.",
    ],
    [
      "two numbers on a line answer two questions",
      "1987 45\n",
      [answer(1, "number", "1987", { left: " 45", kept: true }), answer(2, "number", "45")],
      "",
    ],
    [
      "an answer above its limit, with the program's notice",
      "2000000\n",
      [
        answer(3, "number", "2000000", {
          value: 1000000,
          valueText: "1000000",
          notice:
            "This model is not valid for that value \nThe value has been reset to    1000000 \n",
        }),
      ],
      "'How much have you already saved?' took 1000000 (This model is not valid for that" +
        " value The value has been reset to 1000000).",
    ],
    [
      "zero keeps the year",
      "0\n",
      [answer(1, "number", "0", { value: 1987, valueText: "1987", kept: true, suggested: true })],
      "0 kept the suggestion, 1987.",
    ],
    [
      "a number beyond what a single holds",
      "-1e39\n",
      [
        answer(3, "number", "-1e39", {
          value: -3.4028234663852886e38,
          valueText: "-340282346638528859811704183484516925440",
        }),
      ],
      "-1e39 was stored as -340282346638528859811704183484516925440.",
    ],
    [
      "of a long dropped line, its start",
      "x".repeat(300) + "\n",
      [answer(1, "none", "x".repeat(256), { textSize: 300, value: 1987, valueText: "1987" })],
      "'" + "x".repeat(256) + "…' is no number: 'Starting year' kept 1987.",
    ],
    ["the end of the input says nothing", "", [answer(2, "end", "")], ""],
    [
      "a number sent in groups as it stood says what each question took",
      "14 000\n",
      [
        answer(3, "number", "14", { left: " 000" }),
        answer(4, "number", "000", { value: 0, valueText: "0" }),
      ],
      "'14 000' was read as savings 14, yearly savings 0.",
    ],
    [
      "a character beyond ASCII is no number, without a stray mark after it",
      "−5\n",
      [answer(3, "none", "−5", { textSize: 4, value: 14000, valueText: "14000", kept: true })],
      "'−5' began with '−' (U+2212), which the program does not read as a minus sign: savings" +
        " kept 14000 ('−5' is no number, and the rest of the line went with it).",
    ],
    [
      "zero where zero was suggested is an answer as typed",
      "0\n",
      [answer(9, "number", "0", { value: 0, valueText: "0", kept: true })],
      "",
    ],
    [
      "a number after one read whole and a comma",
      "1987 3,5\n",
      [
        answer(1, "number", "1987", { left: " 3,5", kept: true }),
        answer(2, "number", "3", { left: ",5" }),
        answer(3, "none", ",5", { value: 14000, valueText: "14000", kept: true }),
      ],
      "'3' answered 'How old are you?'; ',5' answered 'How much have you already saved?'," +
        " which kept 14000.",
    ],
  ];
  for (const [name, typed, answers, note] of cases) {
    test(name, () => {
      assert.strictEqual(core.answerNote(typed, answers, questions), note);
    });
  }

  // Before a line is sent: the program's dry run of it, and what the page
  // says would keep it from being read as typed.
  const reset =
    "This model is not valid for that value \nThe value has been reset to    1000000 \n";
  const problems = [
    [
      "numbers read whole are no error",
      "1987 31 14000",
      [
        answer(1, "number", "1987", { left: " 31 14000", kept: true }),
        answer(2, "number", "31", { left: " 14000", kept: true }),
        answer(3, "number", "14000"),
        answer(4, "end", ""),
      ],
      [],
    ],
    [
      "a comma: part of the number, and text dropped",
      "14,000",
      [
        answer(3, "number", "14", { left: ",000" }),
        answer(4, "none", ",000", { value: 3800, valueText: "3800", kept: true }),
      ],
      [
        "Only '14' of '14,000' would be read, for 'How much have you already saved?'.",
        "',000' is no number: 'What are your annual savings?' would keep 3800.",
      ],
    ],
    [
      "a number run into the next",
      "1987 3.5.5",
      [
        answer(1, "number", "1987", { left: " 3.5.5", kept: true }),
        answer(2, "number", "3.5", { left: ".5" }),
        answer(3, "number", ".5"),
      ],
      [
        "Only '3.5' of '3.5.5' would be read, for 'How old are you?'.",
        "'.5' would answer 'How much have you already saved?'.",
      ],
    ],
    [
      "an answer the program would replace",
      "2000000",
      [answer(3, "number", "2000000", { value: 1000000, valueText: "1000000", notice: reset })],
      [
        "'How much have you already saved?' would take 1000000: This model is not valid for" +
          " that value The value has been reset to 1000000.",
      ],
    ],
    [
      "more answers than questions",
      "10 5",
      [answer(10, "number", "10", { left: " 5" })],
      ["'5' would be left after the last question, for the next plan's first."],
    ],
    [
      "digits in groups of three, as much of the world writes a number",
      "14 000",
      [
        answer(3, "number", "14", { left: " 000" }),
        answer(4, "number", "000", { value: 0, valueText: "0" }),
      ],
      [
        "'14 000' would not be read as one number: savings 14, yearly savings 0. Written" +
          " without blanks, 14000 is one number.",
      ],
    ],
    [
      "a million in three groups",
      "1 500 000",
      [
        answer(3, "number", "1", { left: " 500 000" }),
        answer(4, "number", "500", { left: " 000" }),
        answer(5, "number", "000", { value: 1, valueText: "0" }),
      ],
      [
        "'1 500 000' would not be read as one number: savings 1, yearly savings 500, interest" +
          " 0. Written without blanks, 1500000 is one number.",
      ],
    ],
    [
      "a line of whole answers is no group, three digits and all",
      SUGGESTED,
      SUGGESTED.split(" ").map((text, i, all) =>
        answer(i + 1, "number", text, { left: all.slice(i + 1).join(" ") }),
      ),
      [],
    ],
    [
      "a group of two digits is two answers",
      "14 00",
      [answer(3, "number", "14", { left: " 00" }), answer(4, "number", "00", { value: 0 })],
      [],
    ],
    [
      "zero and a value stored otherwise are no error",
      "0 -1e39",
      [
        answer(2, "number", "0", { left: " -1e39", value: 31, valueText: "31", kept: true }),
        answer(3, "number", "-1e39", { value: -3.4028234663852886e38, valueText: "-3402823" }),
      ],
      [],
    ],
  ];
  // Digit groups anywhere on a line, with each blank a keyboard or a paste
  // gives: the program's dry run of each, and the one sentence on it.
  const grouped = (blank) => [
    "1987 31 14" + blank + "000",
    [
      answer(1, "number", "1987", { left: " 31 14" + blank + "000", kept: true }),
      answer(2, "number", "31", { left: " 14" + blank + "000", kept: true }),
      answer(3, "number", "14", { left: blank + "000" }),
      blank === " " || blank === "\t"
        ? answer(4, "number", "000", { value: 0, valueText: "0" })
        : answer(4, "none", blank + "000", {
            textSize: utf8(blank) + 3,
            value: 3800,
            valueText: "3800",
            kept: true,
          }),
    ],
    [
      "'14 000' would not be read as one number: savings 14, yearly savings " +
        (blank === " " || blank === "\t"
          ? "0"
          : "would keep 3800 ('000' is no number, and the rest of the line goes with it)") +
        ". Written without blanks, 14000 is one number.",
    ],
  ];
  problems.push(
    ["groups after a line's first answer", ...grouped(" ")],
    ["groups after a tab", ...grouped("\t")],
    ["groups after a no-break space", ...grouped("\u00a0")],
    ["groups after a narrow no-break space", ...grouped("\u202f")],
    ["groups after a thin space", ...grouped("\u2009")],
    [
      "a million after the age",
      "31 1 500 000",
      [
        answer(2, "number", "31", { left: " 1 500 000", kept: true }),
        answer(3, "number", "1", { left: " 500 000" }),
        answer(4, "number", "500", { left: " 000" }),
        answer(5, "number", "000", { value: 1, valueText: "0" }),
      ],
      [
        "'1 500 000' would not be read as one number: savings 1, yearly savings 500, interest" +
          " 0. Written without blanks, 1500000 is one number.",
      ],
    ],
    [
      "groups with cents",
      "1 500.50",
      [
        answer(3, "number", "1", { left: " 500.50" }),
        answer(4, "number", "500.50", { value: 500.5, valueText: "500.5" }),
      ],
      [
        "'1 500.50' would not be read as one number: savings 1, yearly savings 500.5. Written" +
          " without blanks, 1500.50 is one number.",
      ],
    ],
    [
      "the minus sign of typeset text",
      "\u2212500",
      [answer(3, "none", "\u2212500", { textSize: 6, value: 14000, valueText: "14000" })],
      [
        "'\u2212500' begins with '\u2212' (U+2212), which the program does not read as a minus" +
          " sign: savings would keep 14000 ('\u2212500' is no number, and the rest of the line" +
          " goes with it). Written with '-', -500 is the number.",
      ],
    ],
    [
      "a character beyond ASCII, its size in bytes, is whole",
      "é",
      [answer(3, "none", "é", { textSize: 2, value: 14000, valueText: "14000", kept: true })],
      ["'é' is no number: 'How much have you already saved?' would keep 14000."],
    ],
    [
      "more than the 32 characters the program reads of one answer",
      "1".repeat(35),
      [answer(3, "number", "1".repeat(32), { left: "111" }), answer(4, "number", "111")],
      [
        "The program reads at most 32 characters of one answer: only '" +
          "1".repeat(32) +
          "' of '" +
          "1".repeat(35) +
          "' would be read, for 'How much have you already saved?', and the rest would answer" +
          " the questions after it.",
        "'111' would answer 'What are your annual savings?'.",
      ],
    ],
    [
      "a character that turns the text around is named, and no part of a number",
      "\u202e00041",
      [answer(1, "none", "\u202e00041", { textSize: 8, value: 1987, valueText: "1987" })],
      [
        "'[U+202E]00041' is no number: 'Starting year' would keep 1987.",
        "It holds U+202E, which changes the direction in which text is shown and is no part of" +
          " a number: the field may show what follows out of order. The program would get" +
          " '[U+202E]00041'.",
      ],
    ],
    [
      "right-to-left letters are kept apart from the page's words",
      "\u05e9\u05dc\u05d5\u05dd",
      [
        answer(1, "none", "\u05e9\u05dc\u05d5\u05dd", {
          textSize: 8,
          value: 1987,
          valueText: "1987",
        }),
      ],
      ["'\u2068\u05e9\u05dc\u05d5\u05dd\u2069' is no number: 'Starting year' would keep 1987."],
    ],
  );
  for (const [name, typed, answers, expected] of problems) {
    test("before sending: " + name, () => {
      assert.deepStrictEqual(core.answerProblems(typed, answers, questions, 32), expected);
    });
  }
});

describe("tables", () => {
  const questions = [{ name: "starting year" }, { name: "age" }, { name: "yearly savings" }];
  // A table of the program's, as it keeps it: an entry of its record, with
  // one row, or none.
  const table = (number, savings, rows = 1) => {
    const columns = [{ id: "year" }, { id: "age" }];
    const constants = {
      columns,
      places: new Map([
        ["year", 0],
        ["age", 1],
      ]),
      realColumn: { id: "real" },
      yearQuestion: 0,
    };
    const texts = { texts: () => ["1988", "32"] };
    const values = { value: (id) => ({ year: 1988, age: 32 })[id] };
    return new core.Table(
      {
        number,
        rows,
        amount: "14000.00",
        interest: "12",
        inflation: "6",
        answers: Float64Array.of(1987, 31, savings),
        notices: [],
        verdict: "",
        texts,
        values,
      },
      constants,
    );
  };

  test("a caption is one line: number, first year and age, amount, interest, inflation", () => {
    assert.strictEqual(
      table(2, 3800).caption,
      "Table 2: from 1988, age 32; starting amount 14000.00, interest 12 %, inflation 6 %",
    );
    assert.strictEqual(
      table(3, 3800, 0).caption,
      "Table 3: no rows; starting amount 14000.00, interest 12 %, inflation 6 %",
    );
  });

  test("tables shown together are named by the answers in which they differ", () => {
    assert.deepStrictEqual(
      core.namesOf([table(1, 1000), table(2, 2000), table(3, 2000)], questions),
      [
        "table 1: yearly savings 1000",
        "table 2: yearly savings 2000",
        "table 3: yearly savings 2000",
      ],
    );
    assert.deepStrictEqual(core.namesOf([table(4, 3800), table(5, 3800)], questions), [
      "table 4",
      "table 5",
    ]);
  });

  test("a stored single is written as the shortest decimal that is it", () => {
    const belowTenth = Math.fround(0.1) - 2 ** -27; // the single just below 0.1
    assert.strictEqual(Math.fround(belowTenth), belowTenth);
    const cases = [
      [belowTenth, "0.099999994"],
      [3.25, "3.25"],
      [1987, "1987"],
      [-0, "-0"],
      [Math.fround(1.12), "1.12"],
      [3.4028234663852886e38, "3.4028235e+38"],
    ];
    for (const [value, text] of cases) assert.strictEqual(core.singleText(value), text);
  });

  test("a CSV record is RFC 4180's: quoted where it must be, CR LF at its end", () => {
    assert.strictEqual(
      core.csvRecord(["1", "a,b", 'say "x"', "two\nlines", "-5"]),
      '1,"a,b","say ""x""","two\nlines",-5\r\n',
    );
  });
});
