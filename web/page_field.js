// The answer field: the question the program asks, as it asked it (the
// program's report of it: its prompt, its suggestion and what an answer
// means), and the line a person sends it. It is a form field as people know
// them: each new question selects its suggestion, so that typing replaces it
// and Enter keeps it; the focus stays in the field after Send, on a phone
// too; a second Enter or Send as a new question appears answers nothing. By
// the field, a note says what became of what was sent.
//
// Before a line is sent the program says what it would make of it (its dry
// run of the question, setUp's check): where that is not the line as
// typed, the field shows why, as a form shows an error (a message by the
// field, an error summary, aria-invalid), and sends nothing until the line
// is corrected or sent as it stands. From the moment a line is on its way to
// the program until its next question, the field says that it waits; a
// line sent meanwhile is held, and checked against that question when it
// comes. A held key sends nothing more: a key's repeats are not presses
// (page_presses.js).

import { typedText } from "./page_core.js";
import { $ } from "./page_dom.js";

// An Enter or Send this soon after a new question, with nothing typed since
// it appeared, is the second press of a double one, not an answer to it.
const SETTLE = 500; // ms

const field = {
  question: null, // the report of the question asked, if any
  askedAt: 0,
  typed: false, // something was typed since the last send
  pressed: false, // a click or tap is focusing the field
  waiting: false, // a line is on its way: no question is asked now
  held: false, // the field's line is sent once the next question is asked
  problems: "", // the problems shown, as one text
  fixed: null, // the line offered in place of the one shown to have problems
  sent: false, // a line was sent since the page was loaded
  // What setUp is given: what to do with a line a person sends, checks or
  // checks again.
  onSend: () => {},
  onCheck: () => ({ problems: [], ends: false }),
  onAgain: () => {},
};

const WAITING = "Waiting for the program's next question";
const HELD =
  "This line goes to the program's next question once it is asked, checked against it first.";

// The program waits for the answer to `question` (its report, or null).
// What a person has typed since the last send stays as it is.
export function ask(question) {
  field.question = question;
  field.waiting = false;
  $("answer-label").textContent = question ? question.prompt : "The program waits for a line";
  $("answer-hint").textContent = question
    ? question.hint + (question.limit ? "; at most " + question.limit : "")
    : "";
  const input = $("answer");
  input.disabled = false;
  $("send").disabled = false;
  field.askedAt = performance.now();
  showProblems([]);
  if (field.held) {
    field.held = false;
    note("");
    check();
    return;
  }
  if (field.typed && input.value !== "") return;
  field.typed = false;
  input.value = question ? question.suggestion : "";
  if (document.activeElement === input) input.select();
}

// A line is on its way to the program: until its next question, the field
// asks nothing, and what is typed in it waits for that question.
export function wait() {
  if (field.waiting || $("answer").disabled) return;
  field.waiting = true;
  field.question = null;
  $("answer-label").textContent = WAITING;
  $("answer-hint").textContent = "";
  showProblems([]);
}

// No question is asked now, for the reason `text`: what a person typed in
// the field and has not sent stays in it, theirs until a new session asks
// to discard it (discard).
export function stopAsking(text) {
  $("answer-label").textContent = text;
  $("answer-hint").textContent = "";
  const input = $("answer");
  if (!field.typed) input.value = "";
  input.disabled = true;
  $("send").disabled = true;
  field.question = null;
  field.waiting = false;
  field.held = false;
  note("");
  showProblems([]);
}

// What a person typed in the field and has not sent, or "".
export const unsent = () => (field.typed ? $("answer").value : "");

// A new session discards what the field holds: the person agreed to it.
export function discard() {
  $("answer").value = "";
  field.typed = false;
  field.held = false;
}

// Whether the field holds the suggestion as the question put it.
const untouched = () =>
  field.question !== null && !field.typed && $("answer").value === field.question.suggestion;

// Shows `problems`, what the program said it would make of the line, by
// the field and in the summary above it; none clears them. `ends` says
// that sending the line as it stands would end the planner; `fixed` is the
// line with the numbers a person wrote as one written so, offered in its
// place, or null.
//
// The summary is an alert: a screen reader speaks it as it appears, not as
// its text changes, so problems other than those shown come in a summary
// made anew. The same problems again (a second Enter on the same line) are
// said once more, briefly, by setUp's again.
function showProblems(problems, ends = false, fixed = null) {
  const input = $("answer");
  const shown = problems.length > 0;
  const text = problems.join(" ");
  const before = $("answer-summary");
  if (shown && !before.hidden && text === field.problems) {
    field.onAgain(text);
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
  field.problems = shown ? text : "";
  $("answer-error").textContent = shown ? "Error: " + text : "";
  $("answer-error").hidden = !shown;
  $("answer-choice").hidden = !shown;
  $("send-anyway").textContent = ends
    ? "Send it as it stands, ending the planner"
    : "Send it as it stands";
  field.fixed = shown ? fixed : null;
  $("send-fixed").hidden = field.fixed === null;
  $("send-fixed").textContent = field.fixed === null ? "" : "Send it as " + field.fixed;
  if (shown) input.setAttribute("aria-invalid", "true");
  else input.removeAttribute("aria-invalid");
  describe();
}

// The field's description: the question's own hint and the error, if
// any; the page's general hint only until a first line is sent, so that
// it is heard once, with the first question, and not before every one.
function describe() {
  const described = ["answer-hint"];
  if (field.problems) described.push("answer-error");
  if (!field.sent) described.push("hint");
  $("answer").setAttribute("aria-describedby", described.join(" "));
}

// What became of what was sent, said by the field.
export function note(text) {
  $("answer-note").textContent = text;
}

function send(event) {
  event.preventDefault();
  const input = $("answer");
  // A Send pressed with the keyboard leaves the focus on it; the next
  // answer is typed in the field.
  if (document.activeElement !== input) input.focus();
  if (input.disabled) return;
  if (field.waiting) {
    if (input.value.trim() === "") return;
    field.held = true;
    note(HELD);
    return;
  }
  if (!field.typed && performance.now() - field.askedAt < SETTLE) {
    note(
      "That Enter came as the question appeared and was not sent. Press Enter again to send " +
        (input.value === "" ? "an empty line." : "'" + typedText(input.value) + "'."),
    );
    return;
  }
  if (input.value.trim() === "") {
    note("Nothing was sent: the field is empty, and the program still waits for this answer.");
    return;
  }
  check();
}

// Sends the field's line if the program would read it as typed; else
// shows why not, or holds it until the program can be asked.
function check() {
  const checked = field.onCheck($("answer").value);
  if (checked === null) {
    field.held = true;
    note(HELD);
    return;
  }
  if (checked.problems.length > 0) {
    note("");
    showProblems(checked.problems, checked.ends, checked.fixed || null);
    return;
  }
  sendAsItStands();
}

function sendAsItStands() {
  const input = $("answer");
  if (input.disabled) return;
  input.focus();
  note("");
  showProblems([]);
  const text = input.value;
  input.value = "";
  field.typed = false;
  field.held = false;
  if (!field.sent) {
    field.sent = true;
    describe();
  }
  field.onSend(text);
}

// Sets the field up, with what to do with a person's line: `send(text)`
// sends it; `check(text)` says what would keep the program from reading it
// as typed, { problems, ends } (sentences from its dry run, and whether it
// would end the planner), or null while the program cannot be asked yet and
// the line is held; `again(problems)` says the problems shown already once
// more, when the same line is checked again.
//
// Focus selects the field's text; when a click or a tap gave it, the
// release that follows would put the caret there instead, and is kept from
// doing so. A click or a tap on the suggestion as the question put it
// selects it all, so that typing never adds to it.
export function setUp({ send: onSend, check: onCheck, again: onAgain }) {
  Object.assign(field, { onSend, onCheck, onAgain });
  const input = $("answer");
  const form = $("answer-form");
  form.addEventListener("submit", send);
  input.addEventListener("focus", () => input.select());
  input.addEventListener("mousedown", () => {
    field.pressed = document.activeElement !== input;
  });
  input.addEventListener("mouseup", (event) => {
    if (field.pressed || untouched()) {
      event.preventDefault();
      input.select();
    }
    field.pressed = false;
  });
  input.addEventListener("input", () => {
    field.typed = true;
    field.held = false;
    note("");
  });
  // Send keeps the focus in the field, on a phone too: no tap on it takes it.
  $("send").addEventListener("mousedown", (event) => event.preventDefault());
  $("send-anyway").addEventListener("click", sendAsItStands);
  // The line with its numbers written as one, checked as any other.
  $("send-fixed").addEventListener("click", () => {
    if (field.fixed === null || input.disabled) return;
    input.value = field.fixed;
    field.typed = true;
    input.focus();
    check();
  });
  // A problem in the summary leads to the field (the summary is made anew
  // with each new problem: the form listens for it).
  $("answer-form").addEventListener("click", (event) => {
    if (!event.target.closest("#answer-problems a")) return;
    event.preventDefault();
    input.focus();
  });
}
