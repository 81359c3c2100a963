// The page's own word on the run (#state), how far an answers file has been
// read (#answers-run), and what the page no longer keeps (#limits): a list
// in a live region (a list itself cannot be one), each item said once.

export class StatusView {
  // The status in `root`, which holds the three.
  constructor(root) {
    this.state = root.querySelector("#state");
    this.limits = root.querySelector("#limits");
    this.run = root.querySelector("#answers-run");
    this.label = root.querySelector("#answers-label");
    this.progress = root.querySelector("#answers-progress");
    this.said = new Set();
  }

  say(text) {
    this.state.textContent = text;
  }

  // What the page no longer keeps, once for each `name`: `text` is the
  // words, or a function that gives them, called only the first time.
  limit(name, text) {
    if (this.said.has(name)) return;
    this.said.add(name);
    if (typeof text === "function") text = text();
    const list =
      this.limits.firstElementChild || this.limits.appendChild(document.createElement("ul"));
    const item = document.createElement("li");
    item.textContent =
      text + " To keep everything, run the program itself: planner < answers.txt > tables.txt";
    list.appendChild(item);
  }

  // An answers file `name` runs: its progress is shown, from `fraction`;
  // null hides it.
  reading(name, fraction = 0) {
    this.run.hidden = name === null;
    if (name !== null) this.label.textContent = "Running " + name;
    this.progress.value = fraction;
  }

  read(fraction) {
    this.progress.value = fraction;
  }

  clear() {
    this.limits.textContent = "";
    this.said.clear();
  }
}
