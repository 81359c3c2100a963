// The terminal (xterm.js) and the one queue through which everything it shows
// reaches it: the program's output and the echo of what is typed. The queue
// is handed over a piece at a time, as the terminal takes it; whatever would
// scroll out of the scrollback before it is seen is left out, and said.

import { $, count, megabytes } from "./page_dom.js";
import { runLibrary } from "./page_held.js";

const COLUMNS = 80;
export const SCROLLBACK = 20000; // lines the terminal keeps
const TRIM = 4 * 1024 * 1024; // a longer queue is cut to what the scrollback keeps
const PIECE = 64 * 1024; // characters handed to the terminal at a time

const terminal = {
  term: null, // the terminal, once made
  items: [],
  size: 0, // characters queued
  busy: false, // the terminal is taking a piece
  generation: 0, // a reset forgets the pieces under way
  rows: 0, // rows of text handed to it since the reset, at the most: a long line takes several
  // Called when the queue is empty and the terminal has taken everything.
  onIdle: () => {},
  // Called when lines are left out, with a sentence saying so.
  onTrimmed: () => {},
};

// What the page does when the terminal has taken everything (`idle`), and
// when it leaves lines out (`trimmed`, with a sentence saying so).
export function listen({ idle, trimmed }) {
  terminal.onIdle = idle;
  terminal.onTrimmed = trimmed;
}

// The terminal, once made (for the page's tests).
export const term = () => terminal.term;

export function reset() {
  terminal.items = [];
  terminal.size = 0;
  terminal.rows = 0;
  terminal.busy = false;
  terminal.generation++;
  if (terminal.term) terminal.term.reset();
}

// Queues text for the terminal; `lines` says it ends its lines with LF only.
export function write(text, lines) {
  if (!text) return;
  const item = lines ? text.replace(/\n/g, "\r\n") : text;
  terminal.rows += rowsOf(item);
  terminal.items.push(item);
  terminal.size += item.length;
  if (terminal.size > TRIM) trim();
  pump();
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

// How many rows the terminal has been given, at the most, since its reset.
export const rowsGiven = () => terminal.rows;

// The first of those rows that its scrollback still holds, at the least.
export const firstRowHeld = () =>
  Math.max(0, terminal.rows - SCROLLBACK - (terminal.term ? terminal.term.rows : 0));

// What would scroll out of the scrollback before it is seen is not handed
// to the terminal at all: the terminal says how many lines it leaves out.
function trim() {
  const text = terminal.items.join("");
  const room = SCROLLBACK + (terminal.term ? terminal.term.rows : 0);
  let rows = 0;
  let at = text.length;
  while (at > 0 && rows <= room) {
    const start = text.lastIndexOf("\n", at - 2) + 1;
    rows += Math.max(1, Math.ceil((at - start - 2) / COLUMNS));
    at = start;
  }
  if (at === 0) {
    terminal.items = [text];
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
  terminal.items = [notice + text.slice(at)];
  terminal.size = terminal.items[0].length;
  terminal.onTrimmed("The terminal keeps its latest " + count(SCROLLBACK) + " lines.");
}

function pump() {
  if (terminal.busy || !terminal.term) return; // held until the terminal is made
  if (terminal.items.length === 0) {
    terminal.onIdle();
    return;
  }
  let piece = terminal.items.shift();
  while (terminal.items.length > 0 && piece.length + terminal.items[0].length <= PIECE) {
    piece += terminal.items.shift();
  }
  if (piece.length > PIECE) {
    terminal.items.unshift(piece.slice(PIECE));
    piece = piece.slice(0, PIECE);
  }
  terminal.size -= piece.length;
  terminal.busy = true;
  const generation = terminal.generation;
  terminal.term.write(piece, () => {
    if (generation !== terminal.generation) return;
    terminal.busy = false;
    pump();
  });
}

// Whether the program may be given more input: the terminal has taken what
// it wrote, so that a person sees the prompt; for an answers file, which
// nobody watches line by line, as long as the queue is below what it is
// cut to, so that the terminal shows only what it keeps.
export function ready(fromFile) {
  if (fromFile) return terminal.size < TRIM;
  return !terminal.busy && terminal.items.length === 0;
}

// The terminal as high as the window lets it be, 80 columns wide; its box
// grows with it, so that its last row is always inside.
export function fitRows() {
  const term = terminal.term;
  const screen = term && term.element && term.element.querySelector(".xterm-screen");
  if (!screen || $("panel-terminal").hidden) return;
  const cell = screen.getBoundingClientRect().height / term.rows;
  if (!(cell > 0)) return;
  const top = $("terminal-box").getBoundingClientRect().top + window.scrollY;
  const room = window.innerHeight - Math.min(top, window.innerHeight * 0.4) - 32;
  const rows = Math.max(10, Math.floor(room / cell));
  if (rows !== term.rows) term.resize(COLUMNS, rows);
}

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

// Makes the terminal; what was queued so far is then shown. `onData` gets
// what is typed or pasted in it. Tab and Shift+Tab are kept from it, so
// that they move the focus on; the keys that copy copy, and Ctrl+V is left
// to the browser, which pastes.
export function make(onData) {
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
  term.open($("terminal"));
  terminal.term = term;
  pump();
}

// The output of an answers file, which nobody watches as it comes: the
// terminal is given its latest lines now and then, straight from what the
// session keeps of the output (KeptOutput), and what it is not given is
// only measured, never decoded.
export class Tail {
  constructor(decode, output) {
    this.decode = decode; // bytes to the text the terminal shows
    this.output = output; // the session's KeptOutput
    this.shown = 0; // bytes written when the terminal was last given some
  }

  // Gives the terminal the latest `lines` lines written since the last
  // time, saying how much it leaves out before them.
  show(lines) {
    const output = this.output;
    const fresh = output.written - this.shown;
    this.shown = output.written;
    const parts = output.all();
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
      write(
        "\x1b[33m[" +
          megabytes(skipped) +
          " MB of output are left out here: the terminal keeps its latest " +
          count(SCROLLBACK) +
          " lines. The tables, the CSV and Save session keep more.]\x1b[0m\r\n",
        false,
      );
      terminal.onTrimmed("The terminal keeps its latest " + count(SCROLLBACK) + " lines.");
    }
    let skip = parts.reduce((size, part) => size + part.length, 0) - taken;
    for (const part of parts) {
      if (skip >= part.length) {
        skip -= part.length;
        continue;
      }
      write(this.decode(part.subarray(skip)), true);
      skip = 0;
    }
  }
}

// Every line the terminal holds, as text.
export function lines() {
  const buffer = terminal.term.buffer.active;
  const all = [];
  for (let i = 0; i < buffer.length; i++) all.push(buffer.getLine(i).translateToString(true));
  return all;
}
