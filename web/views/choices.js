// The dialog that asks before a session goes, with something a person made
// at stake: its default keeps the session, and its words follow the session
// as it goes on (refresh). What is at stake the page says (the `stake` it is
// given); what starts a new session it is given each time (askFirst).

export class Choices {
  // The dialog `root`; `stake()` says what a new session would discard, a
  // sentence, or "" when nothing.
  constructor(root, { stake }) {
    this.root = root;
    this.stake = stake;
    this.text = root.querySelector("#confirm-text");
    this.agreed = null; // what the dialog open now would do, were the person to agree
    this.reason = ""; // and why
    root.addEventListener("close", () => this.answered());
    root.addEventListener("keydown", (event) => this.keys(event), true);
  }

  // Does `proceed`, which starts a new session (for `why`), once the person
  // agrees, when the session there is holds something they made. The focus
  // goes to keeping the session, which the dialog's title and text
  // describe: a screen reader that speaks neither the dialog's name nor its
  // description as the focus enters it (Orca) speaks them so.
  askFirst(why, proceed) {
    const stake = this.stake();
    if (!stake) {
      proceed();
      return;
    }
    if (this.root.open) return;
    this.reason = why;
    this.say(stake);
    this.root.returnValue = "";
    this.agreed = proceed;
    this.root.showModal();
  }

  say(stake) {
    this.text.textContent =
      this.reason +
      " " +
      stake.sentence +
      " A new session discards it" +
      (stake.made ? ": Save session and Save tables as CSV keep the session first." : ".");
  }

  // The session has gone on: the dialog, if open, says what a new one would
  // discard now.
  refresh() {
    if (!this.root.open) return;
    const stake = this.stake();
    if (stake) this.say(stake);
  }

  // The dialog says that it has closed a moment after it has: by then it
  // may be open again, with another question, which that word is not about.
  answered() {
    if (this.root.open) return;
    const proceed = this.agreed;
    this.agreed = null;
    if (proceed && this.root.returnValue === "new") proceed();
  }

  // The dialog keeps the focus, as a modal dialog does: Tab and Shift+Tab
  // go round its buttons, never out to the browser's own controls; and
  // Escape closes it, keeping the session, wherever the focus is in it.
  keys(event) {
    if (!this.root.open) return;
    if (event.key === "Escape") {
      event.preventDefault();
      this.root.close("keep");
      return;
    }
    if (event.key !== "Tab") return;
    const buttons = [...this.root.querySelectorAll("button")];
    const at = buttons.indexOf(document.activeElement);
    const n = buttons.length;
    const next = event.shiftKey ? (at < 0 ? n - 1 : (at + n - 1) % n) : (at + 1) % n;
    event.preventDefault();
    buttons[next].focus();
  }
}
