// The tables, in their panel: the latest the program keeps, each as an HTML
// table made from what the program keeps of it (run/tables.js), its
// notices above it and its verdict below; what the columns mean; and where
// the tables and rows no longer shown are kept.

import { ROWS_SHOWN, TABLES_SHOWN, rowsNote, whereAre, whereIs } from "../run/tables.js";
import { count } from "../run/words.js";

function cell(tag, text, className) {
  const element = document.createElement(tag);
  element.textContent = text;
  if (className) element.className = className;
  return element;
}

// A column's header: the program's printed heading on the screen, its name
// in words for a screen reader.
function heading(shown, words, meaning, className) {
  const th = document.createElement("th");
  th.scope = "col";
  th.title = meaning;
  if (className) th.className = className;
  const printed = cell("span", shown);
  printed.setAttribute("aria-hidden", "true");
  th.append(printed, cell("span", words, "sr-only"));
  return th;
}

const flatLines = (text) =>
  text
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");

export class TablesView {
  // The tables in `root`, their panel; `constants` are the program's.
  constructor(root, constants) {
    this.root = root;
    this.constants = constants;
    this.area = root.querySelector("#tables");
    this.dropped = root.querySelector("#tables-dropped");
    this.gone = root.querySelector("#table-gone");
    this.columns = root.querySelector("#columns");
    this.blocks = new Map(); // the tables shown, by number
  }

  clear() {
    this.blocks.clear();
    this.area.innerHTML = '<p class="empty">Each table appears here as the program prints it.</p>';
    this.dropped.hidden = true;
    this.gone.hidden = true;
  }

  // Shows the latest of `tables` (run/tables.js Tables), the oldest going
  // beyond the bound and with the tables the program no longer keeps, and
  // says where what is not shown is kept, as `reach` has it (keepers).
  show(tables, reach) {
    const latest = tables.latest(TABLES_SHOWN);
    const kept = new Set(latest.map((table) => table.number));
    for (const [number, block] of this.blocks) {
      if (!kept.has(number)) {
        block.remove();
        this.blocks.delete(number);
      }
    }
    if (this.blocks.size === 0 && latest.length > 0) this.area.textContent = "";
    for (const table of latest) {
      if (this.blocks.has(table.number)) continue;
      const block = this.block(table);
      this.area.appendChild(block);
      this.blocks.set(table.number, block);
    }
    for (const note of this.area.querySelectorAll(".rows-kept")) {
      const number = Number(note.closest(".table-block").dataset.table);
      const table = tables.get(number);
      if (table) note.textContent = rowsNote(table, reach);
    }
    if (latest.length > 0) this.describeColumns();
    const { last } = tables.span();
    const first = latest.length > 0 ? latest[0].number - 1 : last;
    this.dropped.hidden = first <= 0;
    if (first > 0) {
      this.dropped.textContent =
        (first === 1 ? "Table 1 is" : "Tables 1 to " + count(first) + " are") +
        " no longer shown here: the page shows the latest " +
        TABLES_SHOWN +
        " tables. " +
        whereAre(first, reach);
    }
  }

  // The table `number`, by its title, for a person to go to: true when it
  // is shown; else where it went is said, and the focus goes there.
  focus(number, reach) {
    let title = this.root.querySelector("#table-" + number + "-title");
    this.gone.hidden = title !== null;
    if (!title) {
      title = this.gone;
      title.textContent = whereIs(number, reach);
    }
    title.tabIndex = -1;
    title.focus();
    title.scrollIntoView({ block: "start" });
  }

  // "What the columns mean", from the program's words for its columns,
  // once the first table has come.
  describeColumns() {
    if (this.columns.childElementCount > 0) return;
    for (const { heading: shown, name, meaning } of this.constants.columns) {
      this.columns.append(cell("dt", shown), cell("dd", name + ": " + meaning));
    }
  }

  block(table) {
    const id = "table-" + table.number;
    const section = document.createElement("section");
    section.className = "table-block";
    section.dataset.table = table.number;
    section.setAttribute("aria-labelledby", id + "-title");
    const title = cell("h3", "Table " + table.number);
    title.id = id + "-title";
    section.appendChild(title);
    if (table.notices.length > 0) {
      const list = document.createElement("ul");
      list.className = "printed";
      for (const notice of table.notices) list.appendChild(cell("li", notice));
      section.appendChild(list);
    }
    // The table scrolls sideways in its own box; the year and the age stay.
    const scroll = document.createElement("div");
    scroll.className = "table-scroll";
    scroll.tabIndex = 0;
    const html = document.createElement("table");
    html.appendChild(cell("caption", table.caption));
    const shownColumns = this.constants.columnsShown(table.year);
    const head = document.createElement("tr");
    for (const { heading: words, name, meaning, key, real } of shownColumns) {
      head.appendChild(heading(words, name, meaning, real ? "real" : key ? "key" : ""));
    }
    const thead = document.createElement("thead");
    thead.appendChild(head);
    html.appendChild(thead);
    const body = document.createElement("tbody");
    const shown = Math.min(table.rows, ROWS_SHOWN);
    for (let r = 0; r < shown; r++) {
      const row = table.row(r);
      const tr = document.createElement("tr");
      for (const { key, real, place } of shownColumns) {
        if (real) {
          tr.appendChild(cell("td", String(Math.round(row.real)), "real"));
          continue;
        }
        const element = cell(key ? "th" : "td", row.texts[place], key ? "key" : "");
        if (key) element.scope = "row";
        tr.appendChild(element);
      }
      body.appendChild(tr);
    }
    html.appendChild(body);
    scroll.appendChild(html);
    section.appendChild(scroll);
    const note = (text) => section.appendChild(cell("p", text, "note"));
    if (table.rows === 0) note("The program printed no rows.");
    // Where the rows not shown are kept, said anew as that changes (rowsNote).
    if (table.rows > shown) section.appendChild(cell("p", "", "note rows-kept"));
    for (const line of flatLines(table.verdict.text))
      section.appendChild(cell("p", line, "verdict"));
    return section;
  }
}
