// What a person types for the program, in the terminal or from the answer
// field, on its way to the program's input: filtered (InputFilter), then
// edited and echoed by xterm-pty's line discipline, as a console's would,
// which hands on each line at its end (openLine). Nothing here touches a
// page: node runs it too.
//
// Nothing here knows a rule of the program: what it lets through and how a
// line is edited are the console's.

import { openpty } from "xterm-pty";

// A typed line holds at most this many bytes, as a console's line
// discipline keeps; the rest of the line is cut, and the page says so.
export const LINE_MAX = 4095;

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

export const utf8Length = (c) => {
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
export class InputFilter {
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

// A line discipline of its own for a run: `line(bytes)` gets each line it
// hands on (none, for Ctrl-D at the start of a line), `interrupted()` is
// called for Ctrl-C and Ctrl-\\, and `echo(text)` gets what it echoes.
export function openLine({ line, interrupted, echo }) {
  const filter = new InputFilter();
  const { master, slave } = openpty();
  let sink = null; // where typed text goes: the line discipline
  const decoder = new TextDecoder();
  // The line discipline's side of the terminal: its echo joins the
  // program's output in one queue, and it is given only filtered input.
  master.activate({
    write: (bytes, taken) => {
      echo(decoder.decode(bytes, { stream: true }));
      taken();
    },
    onData: (listener) => {
      sink = listener;
      return { dispose: () => (sink = null) };
    },
    onBinary: () => ({ dispose() {} }),
    onResize: () => ({ dispose() {} }),
  });
  slave.onReadable(() => line(Uint8Array.from(slave.read())));
  slave.onSignal((signal) => {
    if (signal === "SIGINT" || signal === "SIGQUIT") interrupted();
  });
  return {
    // Typed or pasted text, filtered, to the line discipline, which echoes
    // it. Returns whether a line was cut, as a console cuts it.
    type(data) {
      const { text, cut } = filter.filter(data);
      if (text && sink) sink(text);
      return cut;
    },
    // What the line discipline would make of `text` typed after the line
    // being edited (InputFilter.preview).
    preview: (text) => filter.preview(text),
    // What the line being edited holds: typed, and not yet handed on.
    held: () => filter.line.join(""),
    close: () => master.dispose(),
  };
}
