// One run of the program: everything it holds, from its start to its end,
// and nothing of a page. A run reads a person's lines, typed in the terminal
// or sent from the answer field, or an answers file. It owns its input (the
// line discipline, the lines waiting, the program's read), what the program
// said of its questions and answers, the lines given and where, the tables
// it has made known; and it tells its views of each change, as events
// (on(name, listener)):
//
//   output(bytes)       the program wrote, while a person watches;
//   echo(text)          the line discipline echoed what was typed;
//   error(line)         the program's diagnostic line;
//   waiting(question, again)
//                       the program waits for the answer to `question` (its
//                       report, or null), with no line at hand; `again`
//                       when it is the question told last, no answer read
//                       since;
//   busy()              the program waits, a line already at hand;
//   answered(report)    the program read an answer;
//   line(note)          what the program took of the line given last, when
//                       it is not what was typed (a sentence);
//   model(report)       the program read MODEL.DAT, or found none;
//   modelFailed()       the disk would not give MODEL.DAT;
//   made(numbers)       tables the program has just made, in a person's run,
//                       before the question asked after them;
//   changed(fresh)      new tables, the numbers of those new since the last
//                       time, and of an answers file its output: told
//                       together, a moment after they come;
//   progress(fraction)  how much of the answers file it has been given;
//   cut()               a typed line was cut, as a console cuts it;
//   ended(how)          the program ended: "the input has ended",
//                       "interrupted" or "it failed".
//
// The page gives it what it needs at its start (start): the program, made
// with the run as its host; whether the views can take more now; and
// MODEL.DAT.

import { AnswersFile } from "./files.js";
import { openLine } from "./input.js";
import { answerNote, lineProblems } from "./prose.js";
import { Tables } from "./tables.js";

const END = "end"; // in the input queue: Ctrl-D at the start of a line
const GIVEN_KEPT = 1 << 20; // characters of input kept, for the page's tests
const ECHOES_KEPT = 100000; // typed lines kept, for the printed session
const TERMINAL_TABLES = 1000; // tables whose first row in the terminal is kept
const RUN_SLICE = 50; // ms the program runs an answers file before the page draws
const TOLD_WITHIN = 100; // ms within which new tables are told together
const FILE_TOLD_WITHIN = 1000; // the same, for an answers file
const LINES = new TextDecoder(); // typed lines, as the line discipline gives them

export class Run {
  // A run in the terminal, or of the answers file `file` (a Blob with a
  // name). `program` makes its program, given the run's side of the host
  // (program/program.js); `constants` are the program's; `ready(fromFile)`
  // says whether the views can take more of the program's output now;
  // `reading` is what MODEL.DAT gives (run/model_file.js, forRun); and
  // `shownLines()` how many rows of text the terminal has been given.
  constructor({ file = null, program, constants, ready, reading, shownLines = () => 0 }) {
    this.mode = file ? "file" : "terminal";
    this.alive = true;
    this.constants = constants;
    this.listeners = new Map();
    this.ready = ready;
    this.reading = reading;
    this.shownLines = shownLines;
    this.written = 0; // bytes the program wrote while a person watches
    this.echoes = []; // typed lines, where they were given, for the printed session
    this.given = ""; // what the program was given, for the page's tests
    this.queue = []; // lines from the line discipline, not yet given
    this.waiting = null; // the program's read: { size, resolve }
    this.questions = []; // the program's reports of them, by number
    this.answers = []; // its reports of the last answer to each, by number
    this.question = null; // the one asked last
    this.trial = false; // whether it has a dry run, while the program waits for its answer
    this.line = null; // the line given last: { typed, answers }
    this.file = file ? new AnswersFile(file) : null;
    this.slice = performance.now();
    this.known = 0; // the last table told to the views
    this.fresh = []; // the tables made since then
    this.telling = false; // new tables will be told in a moment
    this.rows = new Map(); // of the latest tables, its first row in the terminal
    this.asked = null; // the prompt of the question told last, while no answer is read
    // Settled once the program has started to write, wait or end.
    this.begun = new Promise((resolve) => (this.begin = resolve));
    this.toldRows = [0, 0]; // rows the terminal had been given at the last two records
    this.input =
      this.mode === "terminal"
        ? openLine({
            line: (bytes) => this.queueLine(bytes),
            interrupted: () => this.end("interrupted"),
            echo: (text) => this.emit("echo", text),
          })
        : null;
    this.program = program(this.host());
    this.tables = new Tables(this.program, constants);
  }

  on(name, listener) {
    if (!this.listeners.has(name)) this.listeners.set(name, []);
    this.listeners.get(name).push(listener);
  }

  emit(name, ...values) {
    for (const listener of this.listeners.get(name) || []) listener(...values);
  }

  // The program's host: what the program calls (program/program.js).
  host() {
    return {
      read: (size) =>
        new Promise((resolve) => {
          this.begin();
          if (!this.alive) return; // an ended program waits for ever
          this.waiting = { size, resolve };
          this.waits();
          this.deliver();
        }),
      write: (bytes) => {
        this.begin();
        if (this.alive) {
          this.written += bytes.length;
          this.emit("output", bytes);
        }
        return "";
      },
      isterminal: () => this.mode === "terminal",
      error: (line) => {
        if (this.alive) this.emit("error", line);
      },
      open: (name) => this.reading.open(name),
      told: (entries) => {
        if (this.alive) this.told(entries);
      },
      exit: (status) => this.end(status === 0 ? "the input has ended" : "it failed"),
    };
  }

  // ---- Its input ----------------------------------------------------------------

  // Typed or pasted text, to the line discipline (in the terminal only).
  type(data) {
    if (!this.alive || !this.input) return;
    if (this.input.type(data)) this.emit("cut");
  }

  // What the line being edited in the terminal holds: typed, not yet given.
  held() {
    return this.alive && this.input ? this.input.held() : "";
  }

  // What would keep the field's line `text` from being read as typed
  // (prose.js lineProblems): { problems, ends, fixed }; null while the
  // program waits for no line, or something given before is still to be
  // read, so that what the line answers is not known yet.
  check(text) {
    if (!this.alive || this.mode !== "terminal") return { problems: [], ends: false, fixed: null };
    if (!this.waiting || this.queue.length > 0) return null;
    // The line as the program would have it: what is typed of it in the
    // terminal, then the field's text, as the line discipline edits it.
    const preview = this.input.preview(text);
    const tried =
      preview.ending || !this.trial ? null : this.program.tryLine(preview.given.replace(/\n$/, ""));
    const questions = tried ? Object.assign([], this.questions, tried.questions) : this.questions;
    return lineProblems(
      preview,
      tried ? tried.answers : [],
      questions,
      this.constants.maxAnswerLength,
    );
  }

  // A line from the line discipline: empty, Ctrl-D at the start of a line.
  queueLine(bytes) {
    this.queue.push(bytes.length === 0 ? END : bytes);
    this.emit("busy");
    this.deliver();
  }

  // Gives the program what it waits for, when there is something and the
  // views are ready for more: one line at most, as a console does; of an
  // answers file, as much as AnswersFile gives.
  deliver() {
    if (!this.alive || !this.waiting || !this.ready(this.mode === "file")) return;
    if (this.mode === "file") {
      this.deliverFile();
      return;
    }
    if (this.queue.length === 0) return;
    const { size, resolve } = this.waiting;
    this.waiting = null;
    const head = this.queue[0];
    if (head === END) {
      this.queue.shift();
      resolve(new Uint8Array(0));
      return;
    }
    const lf = head.indexOf(10);
    const end = Math.min(size, lf < 0 ? head.length : lf + 1);
    const chunk = head.slice(0, end);
    if (end < head.length) this.queue[0] = head.subarray(end);
    else this.queue.shift();
    this.gave(chunk);
    resolve(chunk);
  }

  deliverFile() {
    const file = this.file;
    if (file.loading) return;
    if (file.unread) {
      file.load().then(() => {
        if (!file.failed) {
          this.deliver();
        } else if (this.waiting) {
          // Changed or gone on the disk: the program is told its input failed.
          const { resolve } = this.waiting;
          this.waiting = null;
          resolve(file.failed.why);
        }
      });
      return;
    }
    const { size, resolve } = this.waiting;
    this.waiting = null;
    const chunk = file.next(size, this.program.output().written);
    this.gave(chunk);
    if (performance.now() - this.slice > RUN_SLICE) {
      // Let the page draw what has come, then go on.
      this.emit("progress", file.fraction);
      this.told([]);
      setTimeout(() => {
        this.slice = performance.now();
        resolve(chunk);
      });
    } else {
      resolve(chunk);
    }
  }

  // The program has been given `chunk`: its answers' reports follow, until
  // it waits again.
  gave(chunk) {
    const text = LINES.decode(chunk);
    if (this.given.length < GIVEN_KEPT) this.given += text;
    if (this.mode === "terminal") {
      this.echoes.push({ at: this.written, text });
      if (this.echoes.length > ECHOES_KEPT) this.echoes.shift();
    }
    this.line = { typed: text, answers: [] };
  }

  // The program waits: what it made of the line before is said, and the
  // question it asks, when no line is at hand for it.
  waits() {
    if (this.mode !== "terminal") return;
    this.noteLine();
    if (this.queue.length > 0) {
      this.asked = null;
      this.emit("busy");
      return;
    }
    const label = this.question ? this.question.prompt : null;
    const again = label !== null && label === this.asked;
    this.asked = label;
    this.emit("waiting", this.question, again);
  }

  // What the program took of the line given last, once.
  noteLine() {
    const line = this.line;
    this.line = null;
    if (this.mode === "terminal" && line && line.answers.length > 0) {
      this.emit("line", answerNote(line.typed, line.answers, this.questions));
    }
  }

  // ---- What the program tells ------------------------------------------------------

  // What the program told since it last did: the model file, questions and
  // answers; and, whenever it tells, whether it has made new tables.
  told(entries) {
    this.toldRows = [this.toldRows[1], this.shownLines()];
    for (const entry of entries) {
      if (entry.kind === "modelFile") {
        this.reading.read(entry);
        this.emit("model", entry);
      } else if (entry.kind === "question") {
        this.questions[entry.number] = entry;
        this.question = entry;
        this.trial = entry.trial;
      } else if (entry.kind === "answer") {
        // The question asked next is told, even when it is the one told
        // last: a whole line of answers has been read.
        this.asked = null;
        this.trial = false;
        this.answers[entry.number] = entry;
        if (this.line) this.line.answers.push(entry);
        this.emit("answered", entry);
      }
    }
    this.newTables();
  }

  // New tables since the last time: told together, a moment after they
  // come; of a run in the terminal, where each starts in the terminal.
  newTables() {
    const { last } = this.tables.span();
    if (last <= this.known + this.fresh.length && this.mode !== "file") return;
    const made = [];
    for (let number = this.known + this.fresh.length + 1; number <= last; number++) {
      this.fresh.push(number);
      made.push(number);
      if (this.mode === "terminal") {
        this.rows.set(number, this.toldRows[0]);
        this.rows.delete(number - TERMINAL_TABLES);
      }
    }
    if (made.length > 0 && this.mode === "terminal") this.emit("made", made);
    if (this.telling) return;
    this.telling = true;
    setTimeout(() => this.tellTables(), this.mode === "file" ? FILE_TOLD_WITHIN : TOLD_WITHIN);
  }

  // Tells the views of the tables made since they were told last.
  tellTables() {
    this.telling = false;
    const fresh = this.fresh;
    if (fresh.length === 0 && this.mode !== "file") return;
    this.fresh = [];
    if (fresh.length > 0) this.known = fresh[fresh.length - 1];
    this.emit("changed", fresh);
  }

  // The first of the tables of a run in the terminal that starts from the
  // terminal's row `row` on: Infinity for none, or for an answers file.
  firstShownFrom(row) {
    for (const [number, first] of this.rows) {
      if (first >= row) return number;
    }
    return Infinity;
  }

  // The program has ended, or was interrupted: the views are told once.
  end(how) {
    if (!this.alive) return;
    this.alive = false;
    this.begin();
    if (this.input) this.input.close();
    this.noteLine();
    this.newTables();
    this.tellTables();
    this.emit("ended", how);
  }

  // The run is left for a new one: its program is stopped where it waits.
  stop() {
    this.alive = false;
    if (this.input) this.input.close();
  }
}
