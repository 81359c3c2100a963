// The page's controls (nav.toolbar): choose and forget MODEL.DAT, run an
// answers file, save the session and the tables, start again. What each
// does the page is told (the callbacks it is made with); a new session is
// asked for first (views/choices.js).

export class Toolbar {
  // The controls in `root`, with what each does: `chooseModel(file)`,
  // `forgetModel()`, `runAnswers(file)`, `save()`, `saveCsv()`,
  // `restart()`.
  constructor(root, actions) {
    this.root = root;
    const chosen = (id, act) =>
      this.$(id).addEventListener("change", (event) => {
        const file = event.target.files[0];
        if (!file) return;
        event.target.value = "";
        act(file);
      });
    chosen("model", actions.chooseModel);
    chosen("answers-file", actions.runAnswers);
    this.$("forget").addEventListener("click", () => actions.forgetModel());
    this.$("save").addEventListener("click", () => actions.save());
    this.$("csv").addEventListener("click", () => actions.saveCsv());
    this.$("restart").addEventListener("click", () => actions.restart());
  }

  $(id) {
    return this.root.querySelector("#" + id);
  }

  // Whether there is a MODEL.DAT to forget. Disabled, the button gives its
  // focus to the choice of a file.
  canForget(held) {
    const forget = this.$("forget");
    if (!held && document.activeElement === forget) this.$("model").focus();
    forget.disabled = !held;
  }

  // Whether Start again is what the page invites a person to do: the
  // program has ended.
  invite(invited) {
    this.$("restart").classList.toggle("invite", invited);
  }
}
