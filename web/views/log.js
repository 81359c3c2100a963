// What the program says, for a person who does not watch the terminal and
// for a screen reader: the log (#log, role=log), one entry for what comes
// together.
//
// A screen reader speaks a log's entries as they come, and of entries that
// come within moments of each other Orca speaks only the last. So what the
// program says up to its next question (a notice, a table's arrival, its
// verdict) is held and becomes one entry with that question, the question
// last (the program's word on MODEL.DAT so comes with its first question);
// what no question follows is said after a moment.

const LOG_KEPT = 200; // entries of the log
const SAY_WITHIN = 300; // ms that what is held waits for a question
const MODEL_WITHIN = 5000; // the same, for the program's word on MODEL.DAT

export class LogView {
  // The log in `root`, its section.
  constructor(root) {
    this.log = root.querySelector("#log");
    this.parts = []; // what is held for the next entry
    this.timer = 0;
  }

  // Holds `text`, of `kind` ("question", "notice", "note", "table",
  // "verdict", "model", "error"), for the next entry; a question ends the
  // entry. The program's word on MODEL.DAT waits longer for the first
  // question: however slowly the program starts, they are one entry.
  say(kind, text) {
    if (!text) return;
    this.parts.push({ kind, text });
    if (kind === "question") this.sayHeld();
    else if (!this.timer) {
      this.timer = setTimeout(() => this.sayHeld(), kind === "model" ? MODEL_WITHIN : SAY_WITHIN);
    }
  }

  // `text` as an entry of its own.
  sayAlone(kind, text) {
    this.sayHeld();
    this.say(kind, text);
    this.sayHeld();
  }

  // What is held, as one entry.
  sayHeld() {
    clearTimeout(this.timer);
    this.timer = 0;
    const parts = this.parts;
    this.parts = [];
    if (parts.length === 0) return;
    const entry = document.createElement("p");
    parts.forEach(({ kind, text }, i) => {
      const part = document.createElement("span");
      part.className = kind;
      part.textContent = text;
      entry.append(i > 0 ? " " : "", part);
    });
    this.log.appendChild(entry);
    while (this.log.childElementCount > LOG_KEPT) this.log.firstElementChild.remove();
    this.log.scrollTop = this.log.scrollHeight;
  }

  clear() {
    clearTimeout(this.timer);
    this.timer = 0;
    this.parts = [];
    this.log.textContent = "";
  }
}
