// What the program printed, kept for the person: its latest output for Save
// session and print (KeptOutput, which the session holds), and the
// downloads of the session and of the tables.

import { printable } from "./page_core.js";
import { $, megabytes } from "./page_dom.js";
import { csv } from "./page_tables.js";

export const OUTPUT_KEPT = 64 * 1024 * 1024; // bytes of output kept for Save and print
export const TEXT = new TextDecoder("latin1"); // the program's bytes as text, one to one

// The latest OUTPUT_KEPT bytes the program wrote, as the chunks it wrote
// them in; what goes beyond goes from the front, in constant work a write.
export class KeptOutput {
  constructor() {
    this.chunks = [];
    this.first = 0; // chunks before it are gone
    this.kept = 0;
    this.written = 0; // bytes written in all
    this.dropped = 0;
  }

  add(bytes) {
    this.chunks.push(bytes);
    this.kept += bytes.length;
    this.written += bytes.length;
    while (this.kept > OUTPUT_KEPT) {
      const first = this.chunks[this.first];
      const over = this.kept - OUTPUT_KEPT;
      if (first.length <= over) {
        this.chunks[this.first++] = null;
      } else {
        this.chunks[this.first] = first.subarray(over);
      }
      const gone = Math.min(first.length, over);
      this.kept -= gone;
      this.dropped += gone;
    }
    // The array is compacted once its front is half of it.
    if (this.first > 1024 && this.first * 2 > this.chunks.length) {
      this.chunks = this.chunks.slice(this.first);
      this.first = 0;
    }
  }

  // The chunks kept, oldest first.
  all() {
    return this.chunks.slice(this.first);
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
  download(run ? run.output.all() : [], "planner-session.txt", "text/plain");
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
