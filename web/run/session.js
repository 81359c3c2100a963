// The session: the runs of the program one after another, the one under way
// (or the one that has ended), and MODEL.DAT, which every run reads as it
// starts. Nothing here touches a page: node runs it too.

import { ModelFile } from "./model_file.js";
import { typedText } from "./prose.js";
import { Run } from "./run.js";
import { countOf } from "./words.js";

// At most a few words of a line a person typed.
const short = (text) => (text.length > 60 ? text.slice(0, 59) + "…" : text);

export class Session {
  // `program(host)` makes a run's program with the run's side of its host;
  // `constants` are the program's; `storage` local storage, or null.
  constructor({ program, constants, storage }) {
    this.program = program;
    this.constants = constants;
    this.modelFile = new ModelFile(constants.modelFileName, storage);
    this.run = null;
    this.starts = 0; // runs started
  }

  // Starts a new run, the one there was left: in the terminal, or reading
  // the answers file `file`. `ready(fromFile)` says whether the views can
  // take more now, `shownLines()` how many rows the terminal has been
  // given, `modelFailed()` is called when the disk would not give MODEL.DAT.
  start({ file = null, ready, shownLines, modelFailed = () => {} }) {
    if (this.run) this.run.stop();
    this.starts++;
    this.run = new Run({
      file,
      program: this.program,
      constants: this.constants,
      ready,
      shownLines,
      reading: this.modelFile.forRun(() => modelFailed()),
    });
    return this.run;
  }

  // What a new session would discard of the one there is, with `typed`,
  // what a person typed and has not sent ({ field, terminal }): null when
  // it holds nothing a person made, else { sentence, made }, `made` when
  // the run holds answers given or tables, which Save session keeps.
  atStake(typed) {
    const lines = [];
    if (typed.field.trim() !== "") {
      lines.push("The answer field holds '" + typedText(short(typed.field)) + "', not sent.");
    }
    if (typed.terminal !== "") {
      lines.push(
        "The terminal holds '" + typedText(short(typed.terminal)) + "', a line begun and not sent.",
      );
    }
    const made = this.run ? this.madeBy(this.run) : "";
    const sentence = [made].concat(lines).join(" ").trim();
    return sentence ? { sentence, made: made !== "" } : null;
  }

  // What `run` made that a new session would discard: a sentence, or "".
  madeBy(run) {
    const { last } = run.tables.span();
    if (last === 0 && run.given === "") return "";
    if (run.mode === "file") {
      const made = last > 0 ? countOf(last, "table", "tables") : "no table";
      return (
        "The run of " +
        run.file.name +
        (run.alive ? " has made " + made + " so far." : " made " + made + ".")
      );
    }
    return (
      "This session holds " +
      (last > 0
        ? countOf(last, "table", "tables") + " and the answers you gave"
        : "the answers you gave") +
      "."
    );
  }
}
