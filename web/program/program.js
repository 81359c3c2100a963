// The program, compiled to wasm, as the page runs it: one run of it, with a
// host that the program calls (its standard input and output, MODEL.DAT,
// what it tells), and what the page asks of it. Of an answers file it tells
// nothing as it goes: the page asks for the tables it keeps and the output
// it kept when it shows them.
//
// The program (src/platform/platform_emscripten_page.cc and
// src/viewer/page_viewer.cc) calls these functions of `host`:
//
//   read(size)      a promise of at most `size` bytes of its standard input,
//                   empty at its end, or the words of a failure;
//   write(bytes)    its standard output while a person watches, a view of
//                   its memory: "" or the words of a failure;
//   isterminal()    whether a person watches: pauses, and the dialogue;
//   error(line)     a line of diagnostic;
//   open(name)      its MODEL.DAT, an object whose read(size) gives the next
//                   bytes of it, or a promise of them, or null for none;
//   told(entries)   what it told since the page last read, decoded
//                   (record.js): the model file, each question and answer;
//   exit(status)    its end.

import { readRecord } from "./record.js";

export class Program {
  // Starts the program: `createPlanner` is Emscripten's function that makes
  // it, `wasm` its compiled module, `constants` what it says of itself
  // (web/page_constants.cc), `host` as above.
  constructor({ createPlanner, wasm, constants, host }) {
    this.layout = constants.record;
    this.outputKept = constants.outputKept;
    this.module = null; // once the program has started
    this.trial = null; // the line of a dry run, while it runs
    const program = this;
    const module = {
      host: {
        read: (size) => host.read(size),
        write: (bytes) => host.write(bytes),
        isterminal: () => host.isterminal(),
        error: (line) => host.error(line),
        open: (name) => host.open(name),
        record: (bytes) => host.told(readRecord(bytes, program.layout)),
      },
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
        return {};
      },
      onRuntimeInitialized() {
        program.module = module;
      },
      onExit: (status) => host.exit(status),
      // Its end unwinds the program, as in a page: under node, too, where it
      // would end node.
      quit: (status, thrown) => {
        throw thrown;
      },
      print: () => {},
      printErr: (text) => console.warn(text),
    };
    this.started = createPlanner(module);
  }

  // The program's viewer, as it said where it is.
  get viewer() {
    return this.module ? this.module.host_viewer : 0;
  }

  // Where the program keeps its tables, as it said.
  get kept() {
    return this.module ? this.module.host_tables || 0 : 0;
  }

  // The tables the program keeps: { first, last } by their numbers (none
  // kept when first > last; last is 0 before the first table).
  tables() {
    if (!this.kept) return { first: 1, last: 0 };
    return {
      first: this.module._planner_first_table(this.kept),
      last: this.module._planner_last_table(this.kept),
    };
  }

  // The table `number`, decoded, with its rows' texts, which the program
  // makes from their values as it is asked ("texts"); null when it no longer
  // keeps it.
  table(number) {
    const module = this.module;
    if (!this.kept) return null;
    const size = module._planner_table_size(this.kept, number);
    if (size === 0) return null;
    const at = module._planner_table(this.kept, number);
    const table = readRecord(module.HEAPU8.subarray(at, at + size), this.layout)[0];
    const texts = module._planner_row_texts(this.kept, number);
    const textsSize = module._planner_row_texts_size();
    table.texts = readRecord(
      module.HEAPU8.subarray(texts, texts + textsSize),
      this.layout,
    )[0].texts;
    return table;
  }

  // The first table the program printed from the byte `from` of its output
  // on; last + 1 when none.
  firstPrintedFrom(from) {
    if (!this.kept) return 1;
    return this.module._planner_first_printed_from(this.kept, from);
  }

  // Where the text of the table `number` starts and ends in the output,
  // [start, end] in bytes from its first; NaN for a table the program no
  // longer says.
  printedSpan(number) {
    if (!this.kept) return [NaN, NaN];
    return [
      this.module._planner_printed_before(this.kept, number),
      this.module._planner_printed_after(this.kept, number),
    ];
  }

  // What the program printed: { written, parts, bound }, how many bytes in
  // all, the latest it kept, oldest first, as views of its memory, to be
  // read before it runs again, and the most it keeps.
  output() {
    const module = this.module;
    const bound = this.outputKept;
    if (!module) return { written: 0, parts: [], bound };
    const parts = [];
    for (let i = 0; i < 2; i++) {
      const size = module._planner_output_part_size(i);
      if (size === 0) continue;
      const at = module._planner_output_part(i);
      parts.push(module.HEAPU8.subarray(at, at + size));
    }
    return { written: module._planner_output_written(), parts, bound };
  }

  // What the program would make of `text` given now as a line, from its own
  // dry run of the question it waits for: { answers, questions }, its
  // reports of the answers and of the questions after this one.
  tryLine(text) {
    const module = this.module;
    const line = new TextEncoder().encode(text + "\n");
    module.host_trial = { line, record: null };
    let record;
    try {
      module._planner_try_answers(this.viewer, line.length);
      record = module.host_trial.record;
    } finally {
      module.host_trial = null;
    }
    const tried = { answers: [], questions: [] };
    for (const entry of readRecord(record, this.layout, true)) {
      if (entry.kind === "answer") tried.answers.push(entry);
      else if (entry.kind === "question") tried.questions[entry.number] = entry;
    }
    return tried;
  }
}
