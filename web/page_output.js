// What the program printed, kept for the person: its latest output for Save
// session and print (KeptOutput, which the session holds), and the
// downloads of the session and of the tables.

import { printable } from "./page_core.js";
import { $, megabytes } from "./page_dom.js";
import { csv } from "./page_tables.js";

export const OUTPUT_KEPT = 64 * 1024 * 1024; // bytes of output kept for Save and print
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

// The session as the terminal showed it: what the program printed, with
// each typed line after the prompt it answered.
function transcript(run) {
  if (!run) return "";
  const parts = [];
  if (run.output.dropped > 0) {
    parts.push(
      "[The first " + megabytes(run.output.dropped) + " MB of this session are no longer kept.]\n",
    );
  }
  const text = run.output
    .all()
    .map((chunk) => TEXT.decode(chunk))
    .join("");
  const start = run.output.written - run.output.kept;
  let at = 0;
  for (const echo of run.echoes) {
    const to = echo.at - start;
    parts.push(text.slice(at, to), echo.text.endsWith("\n") ? echo.text : echo.text + "\n");
    at = to;
  }
  parts.push(text.slice(at));
  return printable(parts.join(""));
}

// Print shows the session as text, then the chart, drawn for paper.
export function setUpPrint(runOf, drawChart) {
  window.addEventListener("beforeprint", () => {
    $("transcript").textContent = transcript(runOf());
    drawChart(640);
  });
  window.addEventListener("afterprint", () => {
    $("transcript").textContent = "";
    drawChart();
  });
}
