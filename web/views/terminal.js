// The terminal (xterm.js), in its panel, and the one queue through which
// everything it shows reaches it: the program's output and the echo of what
// is typed. The queue is handed over a piece at a time, as the terminal
// takes it; whatever would scroll out of the scrollback before it is seen
// is left out, and said. Of an answers file, which nobody watches as it
// comes, it shows the latest lines now and then (showTail).

import { runLibrary } from "../program/held.js";
import { TEXT } from "../run/output.js";
import { count, megabytes, printable } from "../run/words.js";

const COLUMNS = 80;
export const SCROLLBACK = 20000; // lines the terminal keeps
const TRIM = 4 * 1024 * 1024; // a longer queue is cut to what the scrollback keeps
const PIECE = 64 * 1024; // characters handed to the terminal at a time

// Whether `event` asks to paste with Ctrl+V, as the terminals of Windows
// and of code editors have it (Ctrl+Shift+V and Shift+Insert the terminal
// takes as pastes of its own).
const pasting = (event) =>
  event.type === "keydown" &&
  event.ctrlKey &&
  !event.shiftKey &&
  !event.altKey &&
  !event.metaKey &&
  (event.code === "KeyV" || event.key.toLowerCase() === "v");

// Whether `event` asks to copy, as terminal emulators have it: Ctrl+C
// while text is selected (with nothing selected it interrupts), and
// Ctrl+Shift+C and Ctrl+Insert always.
function copying(event, term) {
  if (event.type !== "keydown" || !event.ctrlKey || event.altKey || event.metaKey) return false;
  if (event.key === "Insert") return !event.shiftKey;
  if (event.code !== "KeyC" && event.key.toLowerCase() !== "c") return false;
  return event.shiftKey || term.hasSelection();
}

// The rows that the lines ended in `text` take, at the most: an escape
// sequence counts as the columns it does not take.
function rowsOf(text) {
  let rows = 0;
  let start = 0;
  for (let lf = text.indexOf("\n"); lf >= 0; lf = text.indexOf("\n", start)) {
    rows += Math.max(1, Math.ceil((lf - start) / COLUMNS));
    start = lf + 1;
  }
  return rows;
}

export class TerminalView {
  // The terminal in `root` (its panel); `idle()` is called when it has
  // taken everything, `trimmed(sentence)` when it leaves lines out.
  constructor(root, { idle, trimmed }) {
    this.root = root;
    this.box = root.querySelector("#terminal-box");
    this.onIdle = idle;
    this.onTrimmed = trimmed;
    this.term = null; // once made
    this.items = [];
    this.size = 0; // characters queued
    this.busy = false; // the terminal is taking a piece
    this.generation = 0; // a reset forgets the pieces under way
    this.rows = 0; // rows of text handed to it since the reset, at the most
    this.tail = 0; // bytes written when an answers file's tail was last shown
  }

  reset() {
    this.items = [];
    this.size = 0;
    this.rows = 0;
    this.tail = 0;
    this.busy = false;
    this.generation++;
    if (this.term) this.term.reset();
  }

  // What the program wrote, `bytes`, shown as text.
  output(bytes) {
    this.write(printable(TEXT.decode(bytes)), true);
  }

  // Queues text for the terminal; `lines` says it ends its lines with LF only.
  write(text, lines) {
    if (!text) return;
    const item = lines ? text.replace(/\n/g, "\r\n") : text;
    this.rows += rowsOf(item);
    this.items.push(item);
    this.size += item.length;
    if (this.size > TRIM) this.trim();
    this.pump();
  }

  // The first row it has been given that its scrollback still holds, at
  // the least.
  firstRowHeld() {
    return Math.max(0, this.rows - SCROLLBACK - (this.term ? this.term.rows : 0));
  }

  // What would scroll out of the scrollback before it is seen is not handed
  // to the terminal at all: the terminal says how many lines it leaves out.
  trim() {
    const text = this.items.join("");
    const room = SCROLLBACK + (this.term ? this.term.rows : 0);
    let rows = 0;
    let at = text.length;
    while (at > 0 && rows <= room) {
      const start = text.lastIndexOf("\n", at - 2) + 1;
      rows += Math.max(1, Math.ceil((at - start - 2) / COLUMNS));
      at = start;
    }
    if (at === 0) {
      this.items = [text];
      return;
    }
    let left = 0;
    for (let i = text.indexOf("\n"); i >= 0 && i < at; i = text.indexOf("\n", i + 1)) left++;
    const notice =
      "\x1b[33m[" +
      count(left) +
      " lines are left out here: the terminal keeps its latest " +
      count(SCROLLBACK) +
      " lines. The tables, the CSV and Save session keep more.]\x1b[0m\r\n";
    this.items = [notice + text.slice(at)];
    this.size = this.items[0].length;
    this.onTrimmed("The terminal keeps its latest " + count(SCROLLBACK) + " lines.");
  }

  pump() {
    if (this.busy || !this.term) return; // held until the terminal is made
    if (this.items.length === 0) {
      this.onIdle();
      return;
    }
    let piece = this.items.shift();
    while (this.items.length > 0 && piece.length + this.items[0].length <= PIECE) {
      piece += this.items.shift();
    }
    if (piece.length > PIECE) {
      this.items.unshift(piece.slice(PIECE));
      piece = piece.slice(0, PIECE);
    }
    this.size -= piece.length;
    this.busy = true;
    const generation = this.generation;
    this.term.write(piece, () => {
      if (generation !== this.generation) return;
      this.busy = false;
      this.pump();
    });
  }

  // Whether the program may be given more input: the terminal has taken
  // what it wrote, so that a person sees the prompt; for an answers file,
  // which nobody watches line by line, as long as the queue is below what
  // it is cut to.
  ready(fromFile) {
    if (fromFile) return this.size < TRIM;
    return !this.busy && this.items.length === 0;
  }

  // As high as the window lets it be, 80 columns wide; its box grows with
  // it, so that its last row is always inside.
  fitRows() {
    const term = this.term;
    const screen = term && term.element && term.element.querySelector(".xterm-screen");
    if (!screen || this.root.hidden) return;
    const cell = screen.getBoundingClientRect().height / term.rows;
    if (!(cell > 0)) return;
    const top = this.box.getBoundingClientRect().top + window.scrollY;
    const room = window.innerHeight - Math.min(top, window.innerHeight * 0.4) - 32;
    const rows = Math.max(10, Math.floor(room / cell));
    if (rows !== term.rows) term.resize(COLUMNS, rows);
  }

  // Makes the terminal; what was queued so far is then shown. `onData` gets
  // what is typed or pasted in it. Tab and Shift+Tab are kept from it, so
  // that they move the focus on; the keys that copy copy, and Ctrl+V is left
  // to the browser, which pastes.
  make(onData) {
    runLibrary("xterm");
    const term = new Terminal({
      cols: COLUMNS,
      rows: 30,
      scrollback: SCROLLBACK,
      convertEol: false,
      fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Menlo, Consolas, monospace',
      fontSize: 14,
      minimumContrastRatio: 4.5,
      theme: { background: "#10131a", foreground: "#e6e6e6", cursor: "#f0c674" },
      // The program's output holds no links; whatever looks like one opens nothing.
      linkHandler: { activate() {}, allowNonHttpProtocols: false },
    });
    term.attachCustomKeyEventHandler((event) => {
      if (event.key === "Tab" || pasting(event)) return false;
      if (!copying(event, term)) return true;
      event.preventDefault();
      // The copy a menu would make: the terminal puts its selection in it.
      if (term.hasSelection()) document.execCommand("copy");
      // Copied with Ctrl+C, the selection goes, so that the next Ctrl+C
      // interrupts, as in a terminal that copies with it.
      if (!event.shiftKey && event.key !== "Insert") term.clearSelection();
      return false;
    });
    term.onData(onData);
    term.onBinary(onData);
    term.open(this.root.querySelector("#terminal"));
    this.term = term;
    this.pump();
  }

  // The output of an answers file, { written, parts } (Program.output): the
  // terminal is given its latest `lines` lines written since the last time,
  // and told how much it leaves out before them, which is only measured,
  // never decoded.
  showTail(output, lines) {
    const fresh = output.written - this.tail;
    this.tail = output.written;
    const parts = output.parts;
    // From the end, the bytes of at most `lines` whole lines, of no more
    // than what is fresh.
    let taken = 0;
    let seen = 0;
    search: for (let k = parts.length - 1; k >= 0 && taken < fresh; k--) {
      const part = parts[k];
      const least = Math.max(0, part.length - (fresh - taken));
      let at = part.length;
      while (at > least) {
        const lf = part.lastIndexOf(10, at - 1);
        if (lf < least) break;
        if (++seen > lines) {
          taken += part.length - lf - 1;
          break search;
        }
        at = lf;
      }
      taken += part.length - least;
    }
    const skipped = fresh - taken;
    if (skipped > 0) {
      this.write(
        "\x1b[33m[" +
          megabytes(skipped) +
          " MB of output are left out here: the terminal keeps its latest " +
          count(SCROLLBACK) +
          " lines. The tables, the CSV and Save session keep more.]\x1b[0m\r\n",
        false,
      );
      this.onTrimmed("The terminal keeps its latest " + count(SCROLLBACK) + " lines.");
    }
    let skip = parts.reduce((size, part) => size + part.length, 0) - taken;
    for (const part of parts) {
      if (skip >= part.length) {
        skip -= part.length;
        continue;
      }
      this.output(part.subarray(skip));
      skip = 0;
    }
  }

  // Every line the terminal holds, as text.
  lines() {
    const buffer = this.term.buffer.active;
    const all = [];
    for (let i = 0; i < buffer.length; i++) all.push(buffer.getLine(i).translateToString(true));
    return all;
  }
}
