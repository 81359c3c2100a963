// What the page says of a run as it goes: as it starts, as the program
// tells of MODEL.DAT, as it ends or is stopped, and when the page keeps no
// more of what the program made. Nothing here touches a page: node runs it
// too.

import { count, countOf, megabytes } from "./words.js";

const flat = (text) => text.replace(/\s+/g, " ").trim();
const tablesOf = (run) => countOf(run.tables.span().last, "table", "tables");
const AGAIN = " Press Enter in the terminal or “Start again” for a new session.";

// As `run` starts, after what became of the run before (`stopped`), with
// the page's `note` on its answers file.
export function started(run, stopped, note) {
  const name = run.constants.modelFileName;
  return (
    stopped +
    (run.file ? "Running " + run.file.name + " as the program's input" : "Running") +
    (run.reading.held ? ", with " + name + "." : ", without " + name + ".") +
    note
  );
}

// What became of `run`, stopped for a new session: a sentence, or "".
export function stopped(run) {
  if (run.mode !== "file" || !run.alive) return "";
  const file = run.file;
  return (
    "The run of " +
    file.name +
    " was stopped after " +
    countOf(file.at, "byte", "bytes") +
    " of " +
    count(file.size) +
    ", with " +
    tablesOf(run) +
    ". "
  );
}

// As `run` has ended (`how`, as its event says), with the page's `note` on
// its answers file.
export function ended(run, how, note) {
  if (run.mode !== "file") return "The planner has ended: " + how + "." + AGAIN;
  const file = run.file;
  const made = tablesOf(run);
  const state = file.failed
    ? "The answers file " +
      file.name +
      " could not be read any more after " +
      countOf(file.failed.at, "byte", "bytes") +
      " of " +
      count(file.size) +
      " (" +
      file.failed.why +
      "): the run stopped there, with " +
      made +
      "."
    : (how === "it failed"
        ? "The program failed as it read the answers file " +
          file.name +
          ", its last line in the terminal says why: "
        : "The program has read all of the answers file " + file.name + ": ") +
      made +
      "." +
      note;
  return state + " Save session saves what planner prints for it." + AGAIN;
}

// What the terminal shows as the program ends.
export const endedLine = (how) => how.charAt(0).toUpperCase() + how.slice(1) + ".";

// The program's word on MODEL.DAT, from its report.
export function model(report, name) {
  return report.marked
    ? name + ": the program found its mark."
    : flat(report.notice) || "No " + name + ".";
}

// A notice the program printed for an answer, as one line.
export const notice = (report) => flat(report.notice);

// The verdict of a table, as one line.
export const verdict = (table) => flat(table.verdict.text);

// What the page no longer keeps: the program's output past the bytes it
// keeps of it, tables past what it keeps of them (`constants`, what the
// program says of itself).
export const outputLimit = (constants) =>
  "The program has printed more than " +
  megabytes(constants.outputKept) +
  " MB: Save session and print hold only the latest " +
  megabytes(constants.outputKept) +
  " MB of it.";
export const tablesLimit = (constants) =>
  "The program keeps the latest tables that fit in " +
  megabytes(constants.tablesKept) +
  " MB of its memory: the CSV and the views hold those, and the earlier ones are no longer in them.";
