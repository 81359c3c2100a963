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
  // MODEL.DAT, as the section on it below says.
  model: null,
  seen: null, // what local storage held where MODEL.DAT is kept, when last looked at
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
// disk would not give MODEL.DAT; `shownLines()` how many lines the terminal
// has been given.
export function start({ file = null, ready, progress, modelFailed, shownLines }) {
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
    // Where the program's record was handed over last and the time before:
    // the rows the terminal had been given then.
    told: { line: 0 },
    toldBefore: { line: 0 },
    shownLines,
    slice: performance.now(),
    file: file ? new AnswersFile(file) : null,
    model: session.model,
    modelGiven: null, // what it was given of MODEL.DAT (openModel)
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

// The program of `run` hands over its record: what it tells in it, the
// terminal was given since it last did.
export function told(run) {
  run.toldBefore = run.told;
  run.told = { line: run.shownLines() };
}

// A table, from the program's summary of it to its verdict (Tables): it was
// printed from the byte `printed` of the output on, and shown in the
// terminal after the record before this one was handed over.
export function beginTable(run, summary, printed) {
  run.output.beginTable(printed);
  run.tables.begin(
    summary,
    run.cycle,
    run.questions,
    printed,
    run.mode === "terminal" ? run.toldBefore.line : -1,
  );
  run.cycle = { answers: [], notices: [] };
}

// The rows of the table under way, the program's entry of them.
export function addRows(run, entry) {
  run.tables.addRows(entry);
}

// The table that has its verdict, or null when none was under way.
export function finishTable(run, verdict) {
  run.output.endTable(verdict.printedAfter);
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
// from the disk as the program asks for it, and again at every start when
// what the program reads of it is more than the page keeps.
//
// The session's MODEL.DAT is null, or one of
//   { origin: "chosen", file, name, size, bytes }  a file chosen in this tab:
//       `bytes` once the program has read of it all it reads, and they fit;
//   { origin: "stored", bytes, stored, cut, elsewhere }  what local storage
//       holds, at most MODEL_KEPT bytes of it (`stored` its size where it
//       held more, `cut` whether `bytes` are only the first of them), kept
//       by an earlier visit, or by another tab (`elsewhere`);
//   { origin: "unkept", elsewhere }  local storage says that the file chosen
//       last was longer than the page keeps;
// and, of the latest run that read it, `probe`: { read, marked, failed }
// (what the program read and found, and where the disk would not give more,
// { at, why }), null until the program has read it; `unkept` when local
// storage would not keep it.
//
// Local storage is shared with the page's other tabs: what one chooses or
// forgets the others take on (modelStored), and a tab writes only over what
// it last saw there, never back over another tab's word.

// The format local storage holds it in: { version, bytes } (base64) or
// { version, unkept } (the bytes read, more than MODEL_KEPT). Earlier pages
// kept the bytes alone, in base64, and before that { name, data }.
const MODEL_FORMAT = 2;

// A MODEL.DAT that the program reads: from local storage at the page's start.
export function restoreModel() {
  const stored = readStorage();
  session.seen = stored;
  session.model = modelOf(stored, false);
  return session.model;
}

// Another tab wrote `value` under `key` of local storage (a null key: it
// cleared it all; a null value: it removed it). Where that is MODEL.DAT,
// the session takes it on, for the runs from the next on, and it returns
// what the other tab did: "forgot" or "chose"; else null.
export function storageChanged(key, value) {
  if (key !== null && key !== MODEL_KEY) return null;
  session.seen = value;
  session.model = modelOf(value, true);
  return session.model ? "chose" : "forgot";
}

// A MODEL.DAT chosen now, for the runs from the next on.
export function chooseModel(file) {
  session.model = { origin: "chosen", file, name: file.name, size: file.size, bytes: null };
  session.model.probe = null;
  return session.model;
}

// No MODEL.DAT any more, here or in local storage.
export function forgetModel() {
  session.model = null;
  writeStorage(null, null, true);
}

// The page's one file for the program of `run`, its MODEL.DAT, if the
// program asks for it by that name: what it reads of it, as it asks for it.
// What it was given, while it fits what the page keeps, the run holds
// (`run.modelGiven`) until the program says how much it read.
export function openModel(run, name) {
  const model = run.model;
  if (!model || model.origin === "unkept" || name !== MODEL_NAME) return null;
  model.probe = null;
  const given = { parts: [], size: 0, failed: null };
  run.modelGiven = given;
  let at = 0;
  const keep = (part) => {
    if (given.size <= MODEL_KEPT) given.parts.push(part);
    given.size += part.length;
  };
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
            keep(part);
            return part;
          },
          (error) => {
            given.failed = { at: from, why: error.message || String(error) };
            if (run.alive) run.modelFailed();
            return given.failed.why;
          },
        );
    },
  };
}

// The disk would not give the program of `run` its MODEL.DAT past a point:
// { at, why }, or null.
export const modelFailure = (run) => (run.modelGiven ? run.modelGiven.failed : null);

// The program of `run` has read `report.bytesRead` bytes of its MODEL.DAT:
// those are kept, when they are all it would read of the whole and fit.
export function modelRead(run, report) {
  const model = run.model;
  const given = run.modelGiven;
  run.modelGiven = null;
  if (!model || !report.opened) return;
  const read = report.bytesRead;
  model.probe = { read, marked: report.marked, failed: given ? given.failed : null };
  if (session.model !== model) return; // chosen or forgotten since it started
  if (model.origin === "chosen") {
    if (model.bytes || !given || given.failed) return;
    if (read > MODEL_KEPT) {
      writeStorage({ version: MODEL_FORMAT, unkept: read }, model);
      return;
    }
    model.bytes = joined(given.parts, read);
    model.file = null;
    writeStorage({ version: MODEL_FORMAT, bytes: toBase64(model.bytes) }, model);
  } else if (read < model.bytes.length) {
    // It read less than it was given: only those bytes can change what it
    // does.
    model.bytes = model.bytes.slice(0, read);
    model.cut = false;
    writeStorage({ version: MODEL_FORMAT, bytes: toBase64(model.bytes) }, model);
  }
  // Given the first MODEL_KEPT bytes of more, and reading them all, it might
  // have read further: what storage holds stays as it is.
}

// The first `size` bytes of `parts`, as one.
function joined(parts, size) {
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    if (at >= size) break;
    const take = part.subarray(0, size - at);
    bytes.set(take, at);
    at += take.length;
  }
  return bytes;
}

function toBase64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

// Writes `value` (null: removes it) where MODEL.DAT is kept, unless another
// tab has written there since this one last looked: its word is the last
// (but for a person's `forced` word in this one). `model`, if given, learns
// whether the browser would keep it.
function writeStorage(value, model = null, forced = false) {
  try {
    if (!forced && localStorage.getItem(MODEL_KEY) !== session.seen) return;
    const text = value === null ? null : JSON.stringify(value);
    if (text === null) localStorage.removeItem(MODEL_KEY);
    else localStorage.setItem(MODEL_KEY, text);
    session.seen = text;
    if (model) model.unkept = false;
  } catch (ignored) {
    if (model) model.unkept = true;
  }
}

// What local storage holds where MODEL.DAT is kept, or null.
function readStorage() {
  try {
    return localStorage.getItem(MODEL_KEY);
  } catch (ignored) {
    return null;
  }
}

// The session's MODEL.DAT from `stored`, what local storage holds, written
// by another tab (`elsewhere`) or by an earlier visit. Of more than
// MODEL_KEPT bytes only those are read.
function modelOf(stored, elsewhere) {
  if (stored === null) return null;
  try {
    let data = stored;
    if (stored.startsWith("{")) {
      const value = JSON.parse(stored);
      if (value.version === MODEL_FORMAT && value.unkept !== undefined) {
        return { origin: "unkept", read: value.unkept, elsewhere, probe: null };
      }
      data = value.version === MODEL_FORMAT ? value.bytes : value.data;
    }
    const model = { origin: "stored", elsewhere, probe: null };
    const size = base64Size(data);
    if (size <= MODEL_KEPT) return Object.assign(model, { bytes: fromBase64(data) });
    // Four characters of base64 hold three bytes.
    const head = fromBase64(data.slice(0, Math.ceil(MODEL_KEPT / 3) * 4));
    return Object.assign(model, { bytes: head.slice(0, MODEL_KEPT), stored: size, cut: true });
  } catch (ignored) {
    return null;
  }
}

// The bytes that the base64 `text` holds.
function base64Size(text) {
  const padding = text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0;
  return Math.floor((text.length * 3) / 4) - padding;
}
