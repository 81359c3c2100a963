// The views of the session, the tables, the chart and the terminal: side by
// side where they fit (the terminal on the left, the others as tabs), as
// tabs where they do not; Tables first, and open until a person opens
// another. The tabs move with the arrow keys.

import { dirty as chartDirty, fit as fitChart } from "./page_chart.js";
import { $ } from "./page_dom.js";
import { fitRows } from "./page_terminal.js";

const WIDE = "(min-width: 1180px)"; // the terminal and the other views side by side

const views = {
  wide: false,
  selected: null, // the selected view
  onChart: () => {}, // what setUp is given
  whereIs: () => "",
};

const VIEWS = ["tables", "chart", "terminal"];

function layout() {
  const wide = matchMedia(WIDE).matches;
  views.wide = wide;
  const area = $("views");
  const panel = $("panel-terminal");
  area.classList.toggle("wide", wide);
  $("tab-terminal").hidden = wide;
  if (wide) {
    panel.setAttribute("role", "region");
    panel.setAttribute("aria-label", "Terminal");
    panel.removeAttribute("aria-labelledby");
    if (area.firstElementChild !== panel) area.insertBefore(panel, area.firstElementChild);
    if (views.selected === null || views.selected === "terminal") views.selected = "tables";
  } else {
    panel.setAttribute("role", "tabpanel");
    panel.removeAttribute("aria-label");
    panel.setAttribute("aria-labelledby", "tab-terminal");
    if (area.lastElementChild !== panel) area.appendChild(panel);
    if (views.selected === null) views.selected = "tables";
  }
  select(views.selected);
}

export function select(name, focus) {
  views.selected = name;
  for (const view of VIEWS) {
    const tab = $("tab-" + view);
    const chosen = view === name;
    tab.setAttribute("aria-selected", String(chosen));
    tab.tabIndex = chosen ? 0 : -1;
    $("panel-" + view).hidden = !chosen && !(view === "terminal" && views.wide);
  }
  if (focus) $("tab-" + name).focus();
  fitRows();
  // Shown again, the chart fits its box at once, as wide as it is now.
  if (name === "chart" && chartDirty()) views.onChart();
  else if (name === "chart") fitChart();
}

function tabKeys(event) {
  const shown = VIEWS.filter((view) => !$("tab-" + view).hidden);
  const at = shown.indexOf(views.selected);
  const next = {
    ArrowRight: shown[(at + 1) % shown.length],
    ArrowLeft: shown[(at + shown.length - 1) % shown.length],
    Home: shown[0],
    End: shown[shown.length - 1],
  }[event.key];
  if (!next) return;
  event.preventDefault();
  select(next, true);
}

// A table's name in the chart's summary opens Tables at that table, so
// that the tables are a step away whichever view is open; of a table no
// longer shown there, it says where the table went.
function toTable(event) {
  const link = event.target.closest("a");
  if (!link) return;
  event.preventDefault();
  select("tables");
  let title = document.getElementById(link.hash.slice(1));
  if (!title) {
    title = $("table-gone");
    title.textContent = views.whereIs(Number(link.hash.match(/\d+/)[0]));
    title.hidden = false;
  }
  title.tabIndex = -1;
  title.focus();
  title.scrollIntoView({ block: "start" });
}

// Sets the views up; `drawChart` draws the chart when it is shown and has
// to be drawn; `whereIs(number)` says where a table no longer shown went.
export function setUp(drawChart, whereIs) {
  views.onChart = drawChart;
  views.whereIs = whereIs;
  $("chart-summary").addEventListener("click", toTable);
  layout();
  matchMedia(WIDE).addEventListener("change", layout);
  $("tabs").addEventListener("keydown", tabKeys);
  for (const view of VIEWS) $("tab-" + view).addEventListener("click", () => select(view));
}
