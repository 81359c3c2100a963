// The views of the session, the tables, the chart and the terminal: side by
// side where they fit (the terminal on the left, the others as tabs), as
// tabs where they do not; Tables first, and open until a person opens
// another. The tabs move with the arrow keys.

const WIDE = "(min-width: 1180px)"; // the terminal and the other views side by side
const VIEWS = ["tables", "chart", "terminal"];

export class Tabs {
  // The views in `root`: `shown(name)` is called as a view is shown (the
  // terminal fits its rows, the chart its box).
  constructor(root, { shown }) {
    this.root = root;
    this.shown = shown;
    this.wide = false;
    this.selected = null;
    this.$("tabs").addEventListener("keydown", (event) => this.keys(event));
    for (const view of VIEWS)
      this.$("tab-" + view).addEventListener("click", () => this.select(view));
    this.layout();
    matchMedia(WIDE).addEventListener("change", () => this.layout());
  }

  $(id) {
    return this.root.querySelector("#" + id);
  }

  layout() {
    const wide = matchMedia(WIDE).matches;
    this.wide = wide;
    const panel = this.$("panel-terminal");
    this.root.classList.toggle("wide", wide);
    this.$("tab-terminal").hidden = wide;
    if (wide) {
      panel.setAttribute("role", "region");
      panel.setAttribute("aria-label", "Terminal");
      panel.removeAttribute("aria-labelledby");
      if (this.root.firstElementChild !== panel)
        this.root.insertBefore(panel, this.root.firstElementChild);
      if (this.selected === null || this.selected === "terminal") this.selected = "tables";
    } else {
      panel.setAttribute("role", "tabpanel");
      panel.removeAttribute("aria-label");
      panel.setAttribute("aria-labelledby", "tab-terminal");
      if (this.root.lastElementChild !== panel) this.root.appendChild(panel);
      if (this.selected === null) this.selected = "tables";
    }
    this.select(this.selected);
  }

  // Shows the view `name`, its tab taking the focus when `focus`.
  select(name, focus) {
    this.selected = name;
    for (const view of VIEWS) {
      const tab = this.$("tab-" + view);
      const chosen = view === name;
      tab.setAttribute("aria-selected", String(chosen));
      tab.tabIndex = chosen ? 0 : -1;
      this.$("panel-" + view).hidden = !chosen && !(view === "terminal" && this.wide);
    }
    if (focus) this.$("tab-" + name).focus();
    this.shown(name);
  }

  keys(event) {
    const shown = VIEWS.filter((view) => !this.$("tab-" + view).hidden);
    const at = shown.indexOf(this.selected);
    const next = {
      ArrowRight: shown[(at + 1) % shown.length],
      ArrowLeft: shown[(at + shown.length - 1) % shown.length],
      Home: shown[0],
      End: shown[shown.length - 1],
    }[event.key];
    if (!next) return;
    event.preventDefault();
    this.select(next, true);
  }
}
