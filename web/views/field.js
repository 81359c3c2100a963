// The answer field: the question the program asks, as it asked it (the
// program's report of it: its prompt, its suggestion and what an answer
// means), and the line a person sends it. It is a form field as people know
// them: each new question selects its suggestion, so that typing replaces it
// and Enter keeps it; the focus stays in the field after Send, on a phone
// too; a second Enter or Send as a new question appears answers nothing. By
// the field, a note says what became of what was sent.
//
// Before a line is sent the program says what it would make of it (its dry
// run of the question, the check it is given): where that is not the line as
// typed, the field shows why, as a form shows an error (a message by the
// field, an error summary, aria-invalid), and sends nothing until the line
// is corrected or sent as it stands. From the moment a line is on its way to
// the program until its next question, the field says that it waits; a
// line sent meanwhile is held, and checked against that question when it
// comes. A held key sends nothing more: a key's repeats are not presses
// (presses.js).

import { typedText } from "../run/prose.js";

// An Enter or Send this soon after a new question, with nothing typed since
// it appeared, is the second press of a double one, not an answer to it.
const SETTLE = 500; // ms

const WAITING = "Waiting for the program's next question";
const HELD =
  "This line goes to the program's next question once it is asked, checked against it first.";

export class AnswerField {
  // The field in `root` (its form), with what to do with a person's line:
  // `send(text)` sends it; `check(text)` says what would keep the program
  // from reading it as typed, { problems, ends, fixed } (sentences from its
  // dry run, whether it would end the planner, the line offered in its
  // place), or null while the program cannot be asked yet and the line is
  // held; `again(problems)` says the problems shown already once more, when
  // the same line is checked again.
  //
  // Focus selects the field's text; when a click or a tap gave it, the
  // release that follows would put the caret there instead, and is kept from
  // doing so. A click or a tap on the suggestion as the question put it
  // selects it all, so that typing never adds to it.
  constructor(root, { send, check, again }) {
    this.root = root;
    this.onSend = send;
    this.onCheck = check;
    this.onAgain = again;
    this.question = null; // the report of the question asked, if any
    this.askedAt = 0;
    this.typed = false; // something was typed since the last send
    this.pressed = false; // a click or tap is focusing the field
    this.waiting = false; // a line is on its way: no question is asked now
    this.held = false; // the field's line is sent once the next question is asked
    this.problems = ""; // the problems shown, as one text
    this.fixed = null; // the line offered in place of the one shown to have problems
    this.sent = false; // a line was sent since the page was loaded
    const input = this.$("answer");
    root.addEventListener("submit", (event) => this.submitted(event));
    input.addEventListener("focus", () => input.select());
    input.addEventListener("mousedown", () => {
      this.pressed = document.activeElement !== input;
    });
    input.addEventListener("mouseup", (event) => {
      if (this.pressed || this.untouched()) {
        event.preventDefault();
        input.select();
      }
      this.pressed = false;
    });
    input.addEventListener("input", () => {
      this.typed = true;
      this.held = false;
      this.note("");
    });
    // Send keeps the focus in the field, on a phone too: no tap on it takes it.
    this.$("send").addEventListener("mousedown", (event) => event.preventDefault());
    this.$("send-anyway").addEventListener("click", () => this.sendAsItStands());
    // The line with its numbers written as one, checked as any other.
    this.$("send-fixed").addEventListener("click", () => {
      if (this.fixed === null || input.disabled) return;
      input.value = this.fixed;
      this.typed = true;
      input.focus();
      this.check();
    });
    // A problem in the summary leads to the field (the summary is made anew
    // with each new problem: the form listens for it).
    root.addEventListener("click", (event) => {
      if (!event.target.closest("#answer-problems a")) return;
      event.preventDefault();
      input.focus();
    });
  }

  // The element `id` of the field's own.
  $(id) {
    return this.root.querySelector("#" + id);
  }

  // The program waits for the answer to `question` (its report, or null).
  // What a person has typed since the last send stays as it is.
  ask(question) {
    this.question = question;
    this.waiting = false;
    this.$("answer-label").textContent = question
      ? question.prompt
      : "The program waits for a line";
    this.$("answer-hint").textContent = question
      ? question.hint + (question.limit ? "; at most " + question.limit : "")
      : "";
    const input = this.$("answer");
    input.disabled = false;
    this.$("send").disabled = false;
    this.askedAt = performance.now();
    this.showProblems([]);
    if (this.held) {
      this.held = false;
      this.note("");
      this.check();
      return;
    }
    if (this.typed && input.value !== "") return;
    this.typed = false;
    input.value = question ? question.suggestion : "";
    if (document.activeElement === input) input.select();
  }

  // A line is on its way to the program: until its next question, the field
  // asks nothing, and what is typed in it waits for that question.
  wait() {
    if (this.waiting || this.$("answer").disabled) return;
    this.waiting = true;
    this.question = null;
    this.$("answer-label").textContent = WAITING;
    this.$("answer-hint").textContent = "";
    this.showProblems([]);
  }

  // No question is asked now, for the reason `text`: what a person typed in
  // the field and has not sent stays in it, theirs until a new session asks
  // to discard it (discard).
  stopAsking(text) {
    this.$("answer-label").textContent = text;
    this.$("answer-hint").textContent = "";
    const input = this.$("answer");
    if (!this.typed) input.value = "";
    input.disabled = true;
    this.$("send").disabled = true;
    this.question = null;
    this.waiting = false;
    this.held = false;
    this.note("");
    this.showProblems([]);
  }

  // What a person typed in the field and has not sent, or "".
  unsent() {
    return this.typed ? this.$("answer").value : "";
  }

  // A new session discards what the field holds: the person agreed to it.
  discard() {
    this.$("answer").value = "";
    this.typed = false;
    this.held = false;
  }

  // Whether the field holds the suggestion as the question put it.
  untouched() {
    return (
      this.question !== null && !this.typed && this.$("answer").value === this.question.suggestion
    );
  }

  // Shows `problems`, what the program said it would make of the line, by
  // the field and in the summary above it; none clears them. `ends` says
  // that sending the line as it stands would end the planner; `fixed` is
  // the line with the numbers a person wrote as one written so, offered in
  // its place, or null.
  //
  // The summary is an alert: a screen reader speaks it as it appears, not
  // as its text changes, so problems other than those shown come in a
  // summary made anew. The same problems again (a second Enter on the same
  // line) are said once more, briefly, by `again`.
  showProblems(problems, ends = false, fixed = null) {
    const input = this.$("answer");
    const shown = problems.length > 0;
    const text = problems.join(" ");
    const before = this.$("answer-summary");
    if (shown && !before.hidden && text === this.problems) {
      this.onAgain(text);
    } else if (shown || !before.hidden) {
      const summary = before.cloneNode(true);
      summary.querySelector("#answer-problems").replaceChildren(
        ...problems.map((problem) => {
          const item = document.createElement("li");
          const link = document.createElement("a");
          link.href = "#answer";
          link.textContent = problem;
          item.append(link);
          return item;
        }),
      );
      summary.hidden = !shown;
      before.replaceWith(summary);
    }
    this.problems = shown ? text : "";
    this.$("answer-error").textContent = shown ? "Error: " + text : "";
    this.$("answer-error").hidden = !shown;
    this.$("answer-choice").hidden = !shown;
    this.$("send-anyway").textContent = ends
      ? "Send it as it stands, ending the planner"
      : "Send it as it stands";
    this.fixed = shown ? fixed : null;
    this.$("send-fixed").hidden = this.fixed === null;
    this.$("send-fixed").textContent = this.fixed === null ? "" : "Send it as " + this.fixed;
    if (shown) input.setAttribute("aria-invalid", "true");
    else input.removeAttribute("aria-invalid");
    this.describe();
  }

  // The field's description: the question's own hint and the error, if
  // any; the page's general hint only until a first line is sent, so that
  // it is heard once, with the first question, and not before every one.
  describe() {
    const described = ["answer-hint"];
    if (this.problems) described.push("answer-error");
    if (!this.sent) described.push("hint");
    this.$("answer").setAttribute("aria-describedby", described.join(" "));
  }

  // What became of what was sent, said by the field.
  note(text) {
    this.$("answer-note").textContent = text;
  }

  submitted(event) {
    event.preventDefault();
    const input = this.$("answer");
    // A Send pressed with the keyboard leaves the focus on it; the next
    // answer is typed in the field.
    if (document.activeElement !== input) input.focus();
    if (input.disabled) return;
    if (this.waiting) {
      if (input.value.trim() === "") return;
      this.held = true;
      this.note(HELD);
      return;
    }
    if (!this.typed && performance.now() - this.askedAt < SETTLE) {
      this.note(
        "That Enter came as the question appeared and was not sent. Press Enter again to send " +
          (input.value === "" ? "an empty line." : "'" + typedText(input.value) + "'."),
      );
      return;
    }
    if (input.value.trim() === "") {
      this.note(
        "Nothing was sent: the field is empty, and the program still waits for this answer.",
      );
      return;
    }
    this.check();
  }

  // Sends the field's line if the program would read it as typed; else
  // shows why not, or holds it until the program can be asked.
  check() {
    const checked = this.onCheck(this.$("answer").value);
    if (checked === null) {
      this.held = true;
      this.note(HELD);
      return;
    }
    if (checked.problems.length > 0) {
      this.note("");
      this.showProblems(checked.problems, checked.ends, checked.fixed || null);
      return;
    }
    this.sendAsItStands();
  }

  sendAsItStands() {
    const input = this.$("answer");
    if (input.disabled) return;
    input.focus();
    this.note("");
    this.showProblems([]);
    const text = input.value;
    input.value = "";
    this.typed = false;
    this.held = false;
    if (!this.sent) {
      this.sent = true;
      this.describe();
    }
    this.onSend(text);
  }
}
