// The session: what the page holds of the program's runs, here alone. Of the
// run under way (or the one that has ended): the input given to the program
// and what waits to be given, its questions and answers, its tables
// (Tables, page_tables.js), what is kept of its output (KeptOutput,
// page_output.js) and of the answers file it reads (AnswersFile,
// page_files.js); and MODEL.DAT, as the page and local storage keep it.
// Every other part of the page reads it, and changes it only through the
// functions here: the host (page_host.js) with what the program did, the
// page (page.js, page_choices.js) with what a person did. It calls none of
// them; what it is given at a run's start tells it when the page can take
// more (`ready`) and what to say as the run goes (`progress`,
// `modelFailed`).
//
// What it keeps is bounded, wherever it comes from: the output as
// KeptOutput bounds it, the tables as Tables does, the lines typed and the
// input given, and MODEL.DAT to MODEL_KEPT bytes, read from a file or from
// local storage.

import constants from "program:constants";
import { AnswersFile } from "./page_files.js";
import { fromBase64 } from "./page_held.js";
import { KeptOutput } from "./page_output.js";
import { Tables } from "./page_tables.js";

export const MODEL_NAME = constants.modelFileName;
// The most bytes of MODEL.DAT the page keeps: the program reads more only
// when its first line holds a great many carriage returns.
export const MODEL_KEPT = 64 * 1024;
const MODEL_KEY = "planner.model"; // local storage: what the program read of MODEL.DAT

const END = "end"; // in the input queue: Ctrl-D at the start of a line
const GIVEN_KEPT = 1 << 20; // characters of input kept for the page's tests
const ECHOES_KEPT = 100000; // typed lines kept for the printed session
const RUN_SLICE = 50; // ms the program runs an answers file before the page draws
const LINES = new TextDecoder(); // typed lines, as the line discipline gives them

const session = {
  run: null, // the running program, or the one that has ended
  // MODEL.DAT: null, or { bytes } once the program has read it, or from an
  // earlier visit (with { stored, cut } when local storage held more than
  // MODEL_KEPT bytes: how many, and whether `bytes` are only the first of
  // them), or { file, name, size, delivered } while the
  // program reads a chosen file; then also { read, marked } from the
  // program, { failed } when the disk would not give it, and { unkept }
  // when local storage would not keep it.
  model: null,
  starts: 0, // runs started
};

export const current = () => session.run;
export const model = () => session.model;
export const starts = () => session.starts;

// ---- A run ------------------------------------------------------------------

// Starts a new run of the program, the one there was ending: in the
// terminal, or reading the answers file `file`. `ready(fromFile)` says
// whether the program may be given more input now; `progress(fraction)`
// how much of the answers file it has been given; `modelFailed()` that the
// disk would not give MODEL.DAT.
export function start({ file = null, ready, progress, modelFailed }) {
  session.starts++;
  if (session.run) session.run.alive = false;
  session.run = {
    mode: file ? "file" : "terminal",
    alive: true,
    output: new KeptOutput(),
    echoes: [], // typed lines, where they were given, for the printed session
    given: "", // what the program was given, for the page's tests
    queue: [], // lines from the line discipline, not yet given
    waiting: null, // the program's read: { size, resolve }
    questions: [], // the program's reports of them, by number
    answers: [], // its reports of the last answer to each, by number
    question: null, // the one asked last
    trial: false, // whether it has a dry run, while the program waits for its answer
    program: null, // the program's Module (attach)
    cycle: { answers: [], notices: [] }, // of the table under way
    line: null, // the line given last: { typed, answers }
    tables: new Tables(),
    slice: performance.now(),
    file: file ? new AnswersFile(file) : null,
    model: session.model,
    ready,
    progress,
    modelFailed,
  };
  return session.run;
}

// The program of `run` is `program`, its Module, which the dry run calls.
export function attach(run, program) {
  run.program = program;
}

// The program of `run` has ended, or was interrupted: false when it had
// already.
export function end(run) {
  if (!run.alive) return false;
  run.alive = false;
  return true;
}

// ---- Its input --------------------------------------------------------------

// The program of `run` waits for at most `size` bytes of input, for
// `resolve`: false when it has ended, and so waits for ever.
export function read(run, size, resolve) {
  if (!run.alive) return false;
  run.waiting = { size, resolve };
  return true;
}

// A line from the line discipline: empty, Ctrl-D at the start of a line.
export function queueLine(run, bytes) {
  run.queue.push(bytes.length === 0 ? END : bytes);
}

// Gives the program what it waits for, when there is something and the page
// is ready for more: one line at most, as a console does; of an answers
// file, as much as AnswersFile gives.
export function deliver(run) {
  if (!run.alive || !run.waiting || !run.ready(run.mode === "file")) return;
  if (run.mode === "file") {
    deliverFile(run);
    return;
  }
  if (run.queue.length === 0) return;
  const { size, resolve } = run.waiting;
  run.waiting = null;
  const head = run.queue[0];
  if (head === END) {
    run.queue.shift();
    resolve(new Uint8Array(0));
    return;
  }
  const lf = head.indexOf(10);
  const end = Math.min(size, lf < 0 ? head.length : lf + 1);
  const chunk = head.slice(0, end);
  if (end < head.length) run.queue[0] = head.subarray(end);
  else run.queue.shift();
  given(run, chunk);
  resolve(chunk);
}

function deliverFile(run) {
  const file = run.file;
  if (file.loading) return;
  if (file.unread) {
    file.load().then(() => {
      if (!file.failed) {
        deliver(run);
      } else if (run.waiting) {
        // Changed or gone on the disk: the program is told its input failed.
        const { resolve } = run.waiting;
        run.waiting = null;
        resolve(file.failed.why);
      }
    });
    return;
  }
  const { size, resolve } = run.waiting;
  run.waiting = null;
  const chunk = file.next(size, run.output.written);
  given(run, chunk);
  if (performance.now() - run.slice > RUN_SLICE) {
    // Let the page draw what has come, then go on.
    run.progress(file.fraction);
    setTimeout(() => {
      run.slice = performance.now();
      resolve(chunk);
    });
  } else {
    resolve(chunk);
  }
}

// The program has been given `chunk`: its answers' reports follow, until
// it waits again.
function given(run, chunk) {
  const text = LINES.decode(chunk);
  if (run.given.length < GIVEN_KEPT) run.given += text;
  if (run.mode === "terminal") {
    run.echoes.push({ at: run.output.written, text });
    if (run.echoes.length > ECHOES_KEPT) run.echoes.shift();
  }
  run.line = { typed: text, answers: [] };
}

// The line given last, { typed, answers }, with the reports of the answers
// read from it, once; or null.
export function takeLine(run) {
  const line = run.line;
  run.line = null;
  return line;
}

// ---- What the program reports -------------------------------------------------

// The program asks question `number`: `report` is its report, when the page
// took it, and `trial` whether the page may try a line with its dry run.
export function asked(run, number, report, trial) {
  if (report) {
    run.questions[number] = report;
    run.question = report;
  }
  run.trial = trial;
}

// The program has read an answer, of which `report` is its report.
export function answered(run, report) {
  run.trial = false;
  run.answers[report.number] = report;
  run.cycle.answers[report.number] = report;
  if (report.notice) run.cycle.notices.push(report.notice.replace(/\s+/g, " ").trim());
  if (run.line) run.line.answers.push(report);
}

// The report of the last answer the program of `run` read to question
// `number`.
export const lastAnswer = (run, number) => run.answers[number];

// A table, from the program's summary of it to its verdict (Tables).
export function beginTable(run, summary) {
  run.tables.begin(summary, run.cycle, run.questions);
  run.cycle = { answers: [], notices: [] };
}

// The rows of the table under way, the program's entry of them.
export function addRows(run, entry) {
  run.tables.addRows(entry);
}

// The table that has its verdict, or null when none was under way.
export function finishTable(run, verdict) {
  return run.tables.finish(verdict);
}

// The program wrote `bytes`, a view of its memory: the latest are kept,
// with the typed lines among them.
export function output(run, bytes) {
  run.output.add(bytes);
  if (run.output.dropped > 0) {
    const start = run.output.written - run.output.kept;
    while (run.echoes.length > 0 && run.echoes[0].at < start) run.echoes.shift();
  }
}

// ---- MODEL.DAT ----------------------------------------------------------------
//
// The program reads MODEL.DAT from the page (openModel) and says how much of
// it it read (modelRead): the page keeps exactly those bytes, and no name,
// and gives them to the program at every start; a file chosen now is read
// from the disk as the program asks for it.

// What local storage holds from an earlier visit, as the session's
// MODEL.DAT: at most MODEL_KEPT bytes of it.
export function restoreModel() {
  session.model = storedModel();
  return session.model;
}

// A MODEL.DAT chosen now, for the runs from the next on.
export function chooseModel(file) {
  session.model = { file, name: file.name, size: file.size, bytes: null, delivered: [] };
  return session.model;
}

// No MODEL.DAT any more, here or in local storage.
export function forgetModel() {
  session.model = null;
  try {
    localStorage.removeItem(MODEL_KEY);
  } catch (ignored) {}
}

// The page's one file for the program of `run`, its MODEL.DAT, if the
// program asks for it by that name: what it reads of it, as it asks for it.
export function openModel(run, name) {
  const model = run.model;
  if (!model || name !== MODEL_NAME) return null;
  let at = 0;
  return {
    read(size) {
      if (model.bytes) {
        const part = model.bytes.subarray(at, at + size);
        at += part.length;
        return part;
      }
      const from = at;
      return model.file
        .slice(from, from + size)
        .arrayBuffer()
        .then(
          (buffer) => {
            const part = new Uint8Array(buffer);
            at = from + part.length;
            if (model.delivered && from < MODEL_KEPT) model.delivered.push(part);
            return part;
          },
          (error) => {
            model.failed = { at: from, why: error.message || String(error) };
            run.modelFailed();
            return model.failed.why;
          },
        );
    },
  };
}

// The program of `run` has read `report.bytesRead` bytes of its MODEL.DAT:
// those are kept, when they are all it would read of the whole.
export function modelRead(run, report) {
  const model = run.model;
  if (session.model !== model || !report.opened) return;
  model.read = report.bytesRead;
  model.marked = report.marked;
  if (!model.bytes) {
    const parts = model.delivered;
    const got = parts.reduce((sum, part) => sum + part.length, 0);
    if (report.bytesRead <= got && report.bytesRead <= MODEL_KEPT) {
      const joined = new Uint8Array(got);
      let at = 0;
      for (const part of parts) {
        joined.set(part, at);
        at += part.length;
      }
      model.bytes = joined.slice(0, report.bytesRead);
      model.file = null;
    }
    model.delivered = null;
  } else if (model.cut && report.bytesRead >= model.bytes.length) {
    // It read all it was given of more that local storage holds, and might
    // have read further: what storage holds stays as it is.
    return;
  } else if (model.bytes.length > report.bytesRead) {
    model.bytes = model.bytes.slice(0, report.bytesRead);
    model.cut = false;
  }
  storeModel(model);
}

// Keeps what the program read for the next visit; a model too long to keep
// leaves none behind.
function storeModel(model) {
  try {
    if (!model.bytes) {
      localStorage.removeItem(MODEL_KEY);
      return;
    }
    let text = "";
    model.bytes.forEach((b) => (text += String.fromCharCode(b)));
    localStorage.setItem(MODEL_KEY, btoa(text));
    model.unkept = false;
  } catch (ignored) {
    model.unkept = true;
  }
}

// What local storage holds, from an earlier visit; another page opened from
// the disk may have written it, and the program reads of it what it reads.
// Of more than MODEL_KEPT bytes only those are read.
function storedModel() {
  try {
    const stored = localStorage.getItem(MODEL_KEY);
    if (stored === null) return null;
    // An earlier page kept { name, data }.
    const data = stored.startsWith("{") ? JSON.parse(stored).data : stored;
    const size = base64Size(data);
    if (size <= MODEL_KEPT) return { bytes: fromBase64(data) };
    // Four characters of base64 hold three bytes.
    const head = fromBase64(data.slice(0, Math.ceil(MODEL_KEPT / 3) * 4));
    return { bytes: head.slice(0, MODEL_KEPT), stored: size, cut: true };
  } catch (ignored) {
    return null;
  }
}

// The bytes that the base64 `text` holds.
function base64Size(text) {
  const padding = text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0;
  return Math.floor((text.length * 3) / 4) - padding;
}
