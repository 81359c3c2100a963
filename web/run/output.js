// What the program printed, as the program keeps it (the latest of it, as
// many bytes as its `bound` says, src/platform/platform_emscripten_page.cc), for Save
// session and print: what Save session saves, and the session as the
// terminal showed it, in blocks that print each on a page where it fits.
// Nothing here touches a page: node runs it too.

import { typedText } from "./prose.js";
import { megabytes, printable } from "./words.js";

export const TEXT = new TextDecoder("latin1"); // the program's bytes as text, one to one
// What a printed page holds of the session: page.css prints it at 7.5 pt
// a line of 1.05, and Letter, the shorter page, less its margins and a
// browser's, holds PAGE_LINES lines of PAGE_COLUMNS characters and more.
const PAGE_LINES = 86;
const PAGE_COLUMNS = 120;

// The output kept ({ written, parts }, as Program.output gives it): how
// many bytes it keeps, and from which byte of all that was written.
const keptOf = (output) => {
  const kept = output.parts.reduce((size, part) => size + part.length, 0);
  return { kept, start: output.written - kept, dropped: output.written - kept };
};

// Bytes at the start of what is kept that Save session leaves out: once the
// program has let some go, the line it keeps the end of.
function partLine(output) {
  if (keptOf(output).dropped === 0) return 0;
  let skip = 0;
  for (const part of output.parts) {
    const lf = part.indexOf(10);
    if (lf >= 0) return skip + lf + 1;
    skip += part.length;
  }
  return skip;
}

// The first byte of the program's output that Save session saves.
export const savedFrom = (output) => keptOf(output).start + partLine(output);

// What Save session saves of `output`: all the program printed, or, once
// that is more than it keeps, a first line that says so, and the latest
// of it from its first whole line on. Copies: the parts are views of the
// program's memory.
export function saved(output) {
  const { kept, dropped } = keptOf(output);
  if (dropped === 0) return output.parts.map((part) => part.slice());
  const skip = partLine(output);
  const rest = [];
  let left = skip;
  for (const part of output.parts) {
    if (left >= part.length) {
      left -= part.length;
      continue;
    }
    rest.push(part.slice(left));
    left = 0;
  }
  return [
    "[planner printed " +
      megabytes(output.written) +
      " MB in this session; the page keeps the latest " +
      megabytes(output.bound) +
      " MB. This file holds the last " +
      megabytes(kept - skip) +
      " MB of it, from the start of a line. planner itself keeps all: planner < answers.txt > session.txt]\n",
  ].concat(rest);
}

// The session as the terminal showed it, in blocks that print each on a
// page where it fits: what the program printed (`output`), with each typed
// line after the prompt it answered (`echoes`), as { text, table, long },
// where each table, from its summary to the end of its verdict (`spans`,
// [start, end] in all that was written, in order), is a block of its own
// (the first one kept maybe in part), and what comes between is a block; a
// table longer than a page is `long`.
export function transcript(output, echoes, spans) {
  const { start, dropped } = keptOf(output);
  const end = output.written;
  const text = output.parts.map((part) => TEXT.decode(part)).join(""); // a character a byte
  const blocks = [];
  if (dropped > 0) {
    blocks.push({
      text: "[The first " + megabytes(dropped) + " MB of this session are no longer kept.]\n",
      table: false,
    });
  }
  // The lines typed before what is kept went with it.
  let echo = 0;
  while (echo < echoes.length && echoes[echo].at < start) echo++;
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
  for (const [from, to] of spans) {
    if (to <= start) continue;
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
