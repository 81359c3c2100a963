// What the program printed, kept for the person: its latest output for Save
// session and print (KeptOutput, which the session holds), and the
// downloads of the session and of the tables.

import { printable, typedText } from "./page_core.js";
import { $, megabytes } from "./page_dom.js";
import { csv } from "./page_tables.js";

export const OUTPUT_KEPT = 64 * 1024 * 1024; // bytes of output kept for Save and print
// What a printed page holds of the session: page.css prints it at 7.5 pt
// a line of 1.05, and Letter, the shorter page, less its margins and a
// browser's, holds PAGE_LINES lines of PAGE_COLUMNS characters and more.
const PAGE_LINES = 86;
const PAGE_COLUMNS = 120;
export const TEXT = new TextDecoder("latin1"); // the program's bytes as text, one to one

// The latest OUTPUT_KEPT bytes the program wrote, copied into one ring
// that grows as it fills, up to OUTPUT_KEPT; what goes beyond goes from
// the front. The program's writes are views of its memory, which it
// writes again: only the ring keeps them.
export class KeptOutput {
  constructor() {
    this.ring = new Uint8Array(64 * 1024);
    this.start = 0; // where the oldest byte kept is
    this.kept = 0;
    this.written = 0; // bytes written in all
    this.dropped = 0;
    // Where each table kept starts and ends in all that was written, as
    // the program says (its summary's printedBefore, its verdict's
    // printedAfter): a start and an end for each, from the oldest at
    // `first`, the end NaN while the table is printed.
    this.tables = [];
    this.first = 0;
  }

  // A table starts at byte `at` of all that was written.
  beginTable(at) {
    this.tables.push(at, NaN);
  }

  // The table under way ends at byte `at`.
  endTable(at) {
    const last = this.tables.length - 1;
    if (this.tables.length > this.first && Number.isNaN(this.tables[last])) this.tables[last] = at;
  }

  // Where each table of what is kept starts and ends, [start, end], in
  // all that was written: the first may have begun before what is kept,
  // the last may not have ended.
  tablesKept() {
    const start = this.written - this.kept;
    const spans = [];
    for (let i = this.first; i < this.tables.length; i += 2) {
      const end = this.tables[i + 1];
      if (end > start || Number.isNaN(end)) spans.push([this.tables[i], end]);
    }
    return spans;
  }

  // Copies `bytes` in.
  add(bytes) {
    this.written += bytes.length;
    if (bytes.length > OUTPUT_KEPT) {
      this.dropped += this.kept + bytes.length - OUTPUT_KEPT;
      this.kept = this.start = 0;
      bytes = bytes.subarray(bytes.length - OUTPUT_KEPT);
    }
    const need = this.kept + bytes.length;
    if (need > this.ring.length && this.ring.length < OUTPUT_KEPT) {
      const ring = new Uint8Array(Math.min(OUTPUT_KEPT, Math.max(2 * this.ring.length, need)));
      let at = 0;
      for (const part of this.all()) {
        ring.set(part, at);
        at += part.length;
      }
      this.ring = ring;
      this.start = 0;
    }
    const size = this.ring.length;
    const over = this.kept + bytes.length - size;
    if (over > 0) {
      this.start = (this.start + over) % size;
      this.kept -= over;
      this.dropped += over;
    }
    const end = (this.start + this.kept) % size;
    const first = Math.min(bytes.length, size - end);
    this.ring.set(bytes.subarray(0, first), end);
    this.ring.set(bytes.subarray(first), 0);
    this.kept += bytes.length;
    if (this.dropped > 0) this.dropTables();
  }

  // Lets go of the tables that end before what is kept.
  dropTables() {
    const start = this.written - this.kept;
    const tables = this.tables;
    while (this.first < tables.length && tables[this.first + 1] <= start) this.first += 2;
    if (this.first > 1024 && this.first * 2 > tables.length) {
      tables.splice(0, this.first);
      this.first = 0;
    }
  }

  // What is kept, oldest first, as one or two views of the ring.
  all() {
    const size = this.ring.length;
    const parts = [];
    if (this.kept === 0) return parts;
    parts.push(this.ring.subarray(this.start, Math.min(size, this.start + this.kept)));
    if (this.start + this.kept > size)
      parts.push(this.ring.subarray(0, this.start + this.kept - size));
    return parts;
  }
}

function download(parts, name, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob(parts, { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

export function save(run) {
  download(run ? saved(run.output) : [], "planner-session.txt", "text/plain");
}

// Bytes at the start of what `output` (KeptOutput) keeps that Save session
// leaves out: once it has let some go, the line it keeps the end of.
function partLine(output) {
  if (output.dropped === 0) return 0;
  let skip = 0;
  for (const part of output.all()) {
    const lf = part.indexOf(10);
    if (lf >= 0) return skip + lf + 1;
    skip += part.length;
  }
  return skip;
}

// The first byte of the program's output that Save session saves.
export const savedFrom = (output) => output.written - output.kept + partLine(output);

// What Save session saves of `output` (KeptOutput): all the program printed,
// or, once that is more than OUTPUT_KEPT, a first line that says so, and the
// latest of it from its first whole line on.
function saved(output) {
  const parts = output.all();
  if (output.dropped === 0) return parts;
  const skip = partLine(output);
  const rest = [];
  let left = skip;
  for (const part of parts) {
    if (left >= part.length) {
      left -= part.length;
      continue;
    }
    rest.push(part.subarray(left));
    left = 0;
  }
  return [
    "[planner printed " +
      megabytes(output.written) +
      " MB in this session; the page keeps the latest " +
      megabytes(OUTPUT_KEPT) +
      " MB. This file holds the last " +
      megabytes(output.kept - skip) +
      " MB of it, from the start of a line. planner itself keeps all: planner < answers.txt > session.txt]\n",
  ].concat(rest);
}

export function saveCsv(run, real) {
  const parts = run ? csv(run.tables, run.questions, real) : csv(null, [], real);
  download(parts, "planner-tables.csv", "text/csv");
}

// The session as the terminal showed it, in blocks that print each on a
// page where it fits: what the program printed, with each typed line after
// the prompt it answered, as { text, table, long }, where each table, from
// its summary to the end of its verdict, is a block of its own (the first
// one kept maybe in part), and what comes between is a block; a table
// longer than a page is `long`.
function transcript(run) {
  if (!run) return [];
  const output = run.output;
  const start = output.written - output.kept;
  const end = output.written;
  const text = output
    .all()
    .map((chunk) => TEXT.decode(chunk)) // a character a byte
    .join("");
  const blocks = [];
  if (output.dropped > 0) {
    blocks.push({
      text:
        "[The first " + megabytes(output.dropped) + " MB of this session are no longer kept.]\n",
      table: false,
    });
  }
  const echoes = run.echoes;
  let echo = 0;
  // Bytes `from` to `to` of all that was written, with the lines typed
  // there; a line typed where a table starts or ends goes with the text
  // around it, not in the table.
  const block = (from, to, table) => {
    const parts = [];
    let at = from;
    while (echo < echoes.length && (table ? echoes[echo].at < to : echoes[echo].at <= to)) {
      const typed = echoes[echo++];
      const into = Math.max(at, Math.min(typed.at, to));
      // What a person typed turns no printed words around (typedText).
      const line = typedText(typed.text.replace(/\n$/, ""));
      parts.push(text.slice(at - start, into - start), line + "\n");
      at = into;
    }
    parts.push(text.slice(at - start, to - start));
    const joined = printable(parts.join(""));
    if (joined)
      blocks.push({ text: joined, table, long: table && printedLines(joined) > PAGE_LINES });
  };
  let at = start;
  for (const [from, to] of output.tablesKept()) {
    const first = Math.min(Math.max(from, start), end);
    const last = Number.isNaN(to) ? end : Math.min(Math.max(to, first), end);
    if (first > at) block(at, first, false);
    block(first, last, true);
    at = last;
  }
  if (at < end || echo < echoes.length) block(at, end, false);
  return blocks;
}

// The lines `text` takes on paper, its long lines wrapped.
function printedLines(text) {
  let lines = 0;
  for (const line of text.replace(/\n$/, "").split("\n")) {
    lines += Math.max(1, Math.ceil(line.length / PAGE_COLUMNS));
  }
  return lines;
}

// Print shows the session as text, a block of lines after another, then
// the chart, drawn for paper.
export function setUpPrint(runOf, drawChart) {
  window.addEventListener("beforeprint", () => {
    const shown = $("transcript");
    shown.textContent = "";
    for (const { text, table, long } of transcript(runOf())) {
      const block = document.createElement("pre");
      if (table) block.className = long ? "table long" : "table";
      block.textContent = text;
      shown.appendChild(block);
    }
    drawChart(640);
  });
  window.addEventListener("afterprint", () => {
    $("transcript").textContent = "";
    drawChart();
  });
}
