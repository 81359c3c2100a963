// What starts a new session: "Start again", Enter in the terminal once the
// program has ended, an answers file or a MODEL.DAT chosen, and forgetting
// it; and what ends one, closing or reloading the page. Each goes through
// askFirst or atStake, the one check before a session goes:
// while it holds something a person made (answers given, tables, a line
// typed and not sent, in the field or in the terminal), running or ended,
// typed or from a file, the page asks first, in a dialog whose default
// keeps the session, and whose words follow the session as it goes on.
// Nothing else starts one but the page's load.

import { typedText } from "./page_core.js";
import { $, countOf } from "./page_dom.js";
import { looksLikeText } from "./page_files.js";
import { showModel } from "./page_model.js";
import * as session from "./page_session.js";

// Starts a new session (page.js), and what a person typed and has not sent
// (page.js): given to setUp.
let start = () => {};
let unsent = () => ({ field: "", terminal: "" });

// What a new session would discard of the one there is: sentences, or ""
// when it holds nothing a person made.
function atStake() {
  const run = session.current();
  const typed = unsent();
  const lines = [];
  if (typed.field.trim() !== "") {
    lines.push("The answer field holds '" + typedText(short(typed.field)) + "', not sent.");
  }
  if (typed.terminal !== "") {
    lines.push(
      "The terminal holds '" + typedText(short(typed.terminal)) + "', a line begun and not sent.",
    );
  }
  const made = run ? madeBy(run) : "";
  return [made].concat(lines).join(" ").trim();
}

// At most a few words of a line a person typed.
const short = (text) => (text.length > 60 ? text.slice(0, 59) + "…" : text);

// What the run `run` made that a new session would discard: a sentence, or
// "".
function madeBy(run) {
  const done = run.tables.done;
  if (done === 0 && run.given === "") return "";
  if (run.mode === "file") {
    const made = done > 0 ? countOf(done, "table", "tables") : "no table";
    return (
      "The run of " +
      run.file.name +
      (run.alive ? " has made " + made + " so far." : " made " + made + ".")
    );
  }
  return (
    "This session holds " +
    (done > 0
      ? countOf(done, "table", "tables") + " and the answers you gave"
      : "the answers you gave") +
    "."
  );
}

// What the dialog open now would do, were the person to agree, and why.
let agreed = null;
let reason = "";

// Does `proceed`, which starts a new session (for `why`), once the person
// agrees, when the session there is holds something they made.
function askFirst(why, proceed) {
  const stake = atStake();
  if (!stake) {
    proceed();
    return;
  }
  const dialog = $("confirm");
  if (dialog.open) return;
  reason = why;
  say(stake);
  dialog.returnValue = "";
  agreed = proceed;
  // The focus goes to keeping the session, which the dialog's title and
  // text describe: a screen reader that speaks neither the dialog's name
  // nor its description as the focus enters it (Orca) speaks them so.
  dialog.showModal();
}

// The dialog's words on what a new session would discard.
function say(stake) {
  const run = session.current();
  const saved = run && madeBy(run) !== "";
  $("confirm-text").textContent =
    reason +
    " " +
    stake +
    " A new session discards it" +
    (saved ? ": Save session and Save tables as CSV keep the session first." : ".");
}

// The session has gone on: the dialog, if open, says what a new one would
// discard now.
export function refresh() {
  if (!$("confirm").open) return;
  const stake = atStake();
  if (stake) say(stake);
}

// The dialog says that it has closed a moment after it has: by then it
// may be open again, with another question, which that word is not about.
function answered() {
  const dialog = $("confirm");
  if (dialog.open) return;
  const proceed = agreed;
  agreed = null;
  if (proceed && dialog.returnValue === "new") proceed();
}

// The dialog keeps the focus, as a modal dialog does: Tab and Shift+Tab
// go round its buttons, never out to the browser's own controls; and
// Escape closes it, keeping the session, wherever the focus is in it.
function dialogKeys(event) {
  const dialog = $("confirm");
  if (!dialog.open) return;
  if (event.key === "Escape") {
    event.preventDefault();
    dialog.close("keep");
    return;
  }
  if (event.key !== "Tab") return;
  const buttons = [...dialog.querySelectorAll("button")];
  const at = buttons.indexOf(document.activeElement);
  const n = buttons.length;
  const next = event.shiftKey ? (at < 0 ? n - 1 : (at + n - 1) % n) : (at + 1) % n;
  event.preventDefault();
  buttons[next].focus();
}

function chooseModel(event) {
  const file = event.target.files[0];
  if (!file) return;
  event.target.value = "";
  const as = file.name === session.MODEL_NAME ? "" : " as " + session.MODEL_NAME;
  askFirst("The program reads " + file.name + as + " as it starts anew.", () => {
    showModel(session.chooseModel(file));
    start();
  });
}

function forgetModel() {
  askFirst("Without " + session.MODEL_NAME + " the program starts anew.", () => {
    session.forgetModel();
    // The button is disabled now: its focus goes to the choice of a file.
    if (document.activeElement === $("forget")) $("model").focus();
    showModel(null);
    start();
  });
}

// An answers file runs in a new session; one that does not look like text
// (a program, an image) runs too, as the program would read it, and the
// page says so as it starts.
function runAnswers(event) {
  const file = event.target.files[0];
  if (!file) return;
  event.target.value = "";
  askFirst("Running " + file.name + " starts a new session.", async () => {
    let note = "";
    try {
      if (!(await looksLikeText(file))) {
        note =
          " " +
          file.name +
          " does not look like text: it holds bytes no text file holds. The program reads it as it stands.";
      }
    } catch (error) {
      // Unreadable: the run says so as it reads it.
    }
    start(file, note);
  });
}

function restart() {
  askFirst("Start again starts a new session.", () => start());
}

// Enter in the terminal once the program has ended.
export function enterAfterEnd() {
  askFirst("Enter in the terminal starts a new session.", () => start());
}

// Sets the controls up; `startSession(file, note)` starts a new session,
// reading the answers file `file` if given, with the page's `note` on it;
// `typed()` gives what a person typed and has not sent: { field, terminal }.
export function setUp(startSession, typed) {
  start = startSession;
  unsent = typed;
  $("model").addEventListener("change", chooseModel);
  $("answers-file").addEventListener("change", runAnswers);
  $("forget").addEventListener("click", forgetModel);
  $("restart").addEventListener("click", restart);
  $("confirm").addEventListener("close", answered);
  document.addEventListener("keydown", dialogKeys, true);
  // Closing or reloading the page discards the session too: the browser
  // asks, in its own words, while there is something at stake.
  window.addEventListener("beforeunload", (event) => {
    if (!atStake()) return;
    event.preventDefault();
    event.returnValue = ""; // as engines before the standard's way ask for it
  });
}
