// The chart: the total savings by age of the latest table and of up to four
// earlier ones, in the dollars of their own years or of the year each starts
// from; and below it, in words, each table's savings at its last age, which
// is also the chart's description for a screen reader, each table's name a
// link to it.

import * as core from "./page_core.js";
import { $, money } from "./page_dom.js";
import { runLibrary } from "./page_held.js";

const CHART_TABLES = 5; // the latest table and up to four earlier ones

const chart = {
  plot: null,
  dirty: false,
  drawn: null, // what it was drawn from: { recent, real }
  paper: false, // drawn for paper, at a width of its own
  ratio: 1, // the device pixels of a CSS pixel it was drawn for
  observer: null, // of its box's size
};

// The chart drawn, if any (for the page's tests), and whether it is to be
// drawn anew once it is shown.
export const plot = () => chart.plot;
export const dirty = () => chart.dirty;

// The summary in words of a table (page_tables.js keeps what it needs):
// its savings at its last age as printed, in its starting year's dollars
// when `real`, and, when the program's verdict is that the money ran out
// in retirement, the age it names and that row's year.
function summaryOf(table, real) {
  const name = "Table " + table.number;
  const last = table.last;
  if (!last) return name + ": no rows.";
  const year = table.year;
  let text = name + ": savings at age " + last.text("age") + ": " + last.text("savings");
  if (real) {
    text +=
      "; in " +
      year +
      " dollars " +
      money(last.real) +
      ", what they would buy at " +
      year +
      " prices";
  }
  text += ".";
  if (table.broke) text += " " + brokeWords(table.broke) + ".";
  return text;
}

// The program's verdict that the money ran out, in words: its age, and
// that row's year where there is one.
const ageAndYear = (row) => row.text("age") + (row.text("year") ? ", in " + row.text("year") : "");
const brokeWords = (row) => "The money runs out in retirement, at age " + ageAndYear(row);

// The summaries of `tables`, written anew; `all` tables were made.
export function summarize(tables, all, real) {
  const summary = $("chart-summary");
  summary.textContent = "";
  // Each begins with its table's name, a link to the table in Tables.
  for (const table of tables) {
    const line = document.createElement("p");
    const name = "Table " + table.number;
    const link = Object.assign(document.createElement("a"), {
      href: "#table-" + table.number + "-title",
      textContent: name,
    });
    line.append(link, summaryOf(table, real).slice(name.length));
    summary.appendChild(line);
  }
  const dropped = $("summary-dropped");
  dropped.hidden = all <= tables.length;
  dropped.textContent = "The latest " + tables.length + " tables:";
}

// The chart's colours: the page's own, or the system's in forced colours.
function colours() {
  if (matchMedia("(forced-colors: active)").matches) {
    const system = (name) => {
      const probe = document.createElement("span");
      probe.style.color = name;
      document.body.appendChild(probe);
      const colour = getComputedStyle(probe).color;
      probe.remove();
      return colour;
    };
    const text = system("CanvasText");
    return {
      latest: system("Highlight"),
      earlier: [text, text, text, text],
      axis: text,
      grid: null, // no grid: only the system's few colours, for what matters
      mark: text,
      broke: system("LinkText"),
    };
  }
  const style = getComputedStyle(document.documentElement);
  const colour = (name) => style.getPropertyValue(name).trim();
  return {
    latest: colour("--chart-latest"),
    earlier: ["--chart-1", "--chart-2", "--chart-3", "--chart-4"].map(colour),
    axis: colour("--chart-axis"),
    grid: colour("--chart-grid"),
    mark: colour("--chart-mark"),
    broke: colour("--chart-broke"),
  };
}

// uPlot takes its number format from navigator.language as it loads. A
// browser on a bare system may report "C" there (WebKitGTK under
// LANG=C.UTF-8), which is no language tag: Intl refuses it and uPlot would
// not load. It then loads with the page's own en-US.
function loadChart() {
  if (typeof uPlot !== "undefined") return;
  let tagged = true;
  try {
    Intl.getCanonicalLocales(navigator.language);
  } catch (ignored) {
    tagged = false;
  }
  if (!tagged) {
    Object.defineProperty(navigator, "language", { value: "en-US", configurable: true });
  }
  try {
    runLibrary("uplot");
  } finally {
    if (!tagged) delete navigator.language;
  }
}

// The chart's height for a width.
const heightAt = (width) => Math.round(Math.min(340, Math.max(220, width * 0.6)));

// The chart follows the width of its box, whatever changes it: the window,
// a zoom, the layout switching, the box shown again after it changed. A
// zoom changes the device pixels of a CSS pixel too, which the library
// takes as it draws: the chart is then drawn anew.
function follow(area) {
  if (chart.observer || typeof ResizeObserver === "undefined") return;
  let queued = false;
  chart.observer = new ResizeObserver(() => {
    if (queued) return;
    queued = true;
    requestAnimationFrame(() => {
      queued = false;
      fit();
    });
  });
  chart.observer.observe(area);
}

// Fits the chart to its box now, if it is shown.
export function fit() {
  const plot = chart.plot;
  const box = $("chart").clientWidth;
  if (!plot || chart.paper || box === 0) return; // hidden: fitted when shown
  if (devicePixelRatio !== chart.ratio) {
    draw(chart.drawn.recent, chart.drawn.real);
    return;
  }
  const width = Math.max(200, box);
  if (width === plot.width) return;
  // Its height follows a change larger than a scroll bar's, which the
  // chart's own height may bring or take away.
  const height = Math.abs(heightAt(width) - plot.height) < 12 ? plot.height : heightAt(width);
  plot.setSize({ width, height });
}

// A table can be drawn by age when its ages, as printed, go up.
const drawable = (table) => table.points !== null && table.points.age.length > 0;

// Draws the latest tables of `recent`, at `width` if given; `real` draws
// each in its starting year's dollars.
export function draw(recent, real, width) {
  const area = $("chart");
  const tables = recent.slice(-CHART_TABLES).filter(drawable);
  // Only a chart needs its area's width: saying there is none lays nothing
  // out, so that a new run starts without waiting for the page's layout.
  if (tables.length > 0 && !width && ($("panel-chart").hidden || area.clientWidth === 0)) {
    chart.dirty = true;
    return;
  }
  chart.dirty = false;
  chart.drawn = { recent, real };
  chart.paper = Boolean(width);
  chart.ratio = devicePixelRatio;
  if (chart.plot) {
    chart.plot.destroy();
    chart.plot = null;
  }
  area.textContent = "";
  const message = (text) => {
    const p = document.createElement("p");
    p.className = "empty";
    p.textContent = text;
    area.appendChild(p);
  };
  if (tables.length === 0) {
    message(
      recent.length > 0
        ? "The latest tables cannot be drawn by age: their ages, as printed, do not go up."
        : "The chart appears after the first table.",
    );
    return;
  }
  const ages = [...new Set(tables.flatMap((t) => Array.from(t.points.age)))].sort((a, b) => a - b);
  const columns = tables.map((table) => {
    const values = real ? table.points.real : table.points.savings;
    const byAge = new Map(Array.from(table.points.age, (age, i) => [age, values[i]]));
    return ages.map((age) => (byAge.has(age) ? byAge.get(age) : null));
  });
  const names = core.namesOf(tables);
  const palette = colours();
  const latest = tables.length - 1;
  const series = [{ label: "age" }].concat(
    tables.map((table, i) => ({
      label: names[i],
      stroke: i === latest ? palette.latest : palette.earlier[i % palette.earlier.length],
      width: i === latest ? 3 : 2,
      dash: i === latest ? undefined : [8, 4],
      points: { show: false },
    })),
  );
  const marks = (u) => {
    const ctx = u.ctx;
    const ratio = devicePixelRatio;
    const top = u.bbox.top;
    const bottom = u.bbox.top + u.bbox.height;
    ctx.save();
    ctx.font = `${12 * ratio}px system-ui, sans-serif`;
    const stop = tables[latest].stop;
    if (stop) {
      const x = u.valToPos(stop.value("age") - 0.5, "x", true);
      ctx.strokeStyle = palette.mark;
      ctx.lineWidth = ratio;
      ctx.setLineDash([5 * ratio, 4 * ratio]);
      ctx.beginPath();
      ctx.moveTo(x, top);
      ctx.lineTo(x, bottom);
      ctx.stroke();
      ctx.setLineDash([]);
      ctx.fillStyle = palette.axis;
      ctx.fillText("savings stop at " + stop.text("age"), x + 4 * ratio, top + 14 * ratio);
    }
    tables.forEach((table, i) => {
      const broke = table.broke;
      if (!broke) return;
      const at = table.points.age.indexOf(broke.value("age"));
      const value = at < 0 ? null : (real ? table.points.real : table.points.savings)[at];
      if (value === null || value === undefined) return;
      const bx = u.valToPos(broke.value("age"), "x", true);
      const by = u.valToPos(value, "y", true);
      ctx.fillStyle = palette.broke;
      ctx.beginPath();
      ctx.arc(bx, by, (i === latest ? 5 : 4) * ratio, 0, 2 * Math.PI);
      ctx.fill();
      if (i === latest) {
        ctx.fillStyle = palette.axis;
        ctx.fillText("money runs out at " + ageAndYear(broke), bx + 8 * ratio, by - 8 * ratio);
      }
    });
    ctx.restore();
  };
  const compact = (value) => {
    const size = Math.abs(value);
    if (size >= 1e6) return (value / 1e6).toFixed(size >= 1e7 ? 0 : 1) + "M";
    if (size >= 1e3) return (value / 1e3).toFixed(0) + "k";
    return String(value);
  };
  const w = width || Math.max(200, area.clientWidth);
  const axis = {
    stroke: palette.axis,
    grid: palette.grid ? { stroke: palette.grid } : { show: false },
    ticks: { stroke: palette.grid || palette.axis },
  };
  loadChart();
  if (typeof uPlot === "undefined") {
    message("The chart cannot be drawn: its library would not run in this browser.");
    return;
  }
  chart.plot = new uPlot(
    {
      width: w,
      height: heightAt(w),
      scales: { x: { time: false } },
      axes: [
        { ...axis, label: "age" },
        {
          ...axis,
          label: real
            ? "total savings, in the dollars of each table's starting year"
            : "total savings",
          size: 64,
          values: (u, ticks) => ticks.map(compact),
        },
      ],
      series,
      legend: { live: false }, // names only: the tables have the numbers
      hooks: { draw: [marks] },
    },
    [ages].concat(columns),
    area,
  );
  // The chart is an image to a screen reader, described by its summary:
  // what the library draws in it, its legend's table too, is no content.
  chart.plot.root.setAttribute("aria-hidden", "true");
  // For paper at once: the library draws a moment later, and a browser
  // may copy the page for print before (Firefox does).
  if (width) chart.plot.batch(() => {});
  follow(area);
}
