// The chart, in its panel: the total savings by age of the latest table and
// of up to four earlier ones, in the dollars of their own years or of the
// year each starts from; and below it, in words, each table's savings at its
// last age, which is also the chart's description for a screen reader, each
// table's name a link to it.

import { runLibrary } from "../program/held.js";
import { namesOf } from "../run/tables.js";
import { money } from "../run/words.js";

const CHART_TABLES = 5; // the latest table and up to four earlier ones

// The program's verdict that the money ran out, in words: its age, and
// that row's year where there is one.
const ageAndYear = (row) => row.text("age") + (row.text("year") ? ", in " + row.text("year") : "");
const brokeWords = (row) => "The money runs out in retirement, at age " + ageAndYear(row);

// The summary in words of a table: its savings at its last age as printed,
// in its starting year's dollars when `real`, and, when the program's
// verdict is that the money ran out in retirement, the age it names and that
// row's year.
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

// A table can be drawn by age when its ages, as printed, go up.
const drawable = (table) => table.points !== null && table.points.age.length > 0;

const compact = (value) => {
  const size = Math.abs(value);
  if (size >= 1e6) return (value / 1e6).toFixed(size >= 1e7 ? 0 : 1) + "M";
  if (size >= 1e3) return (value / 1e3).toFixed(0) + "k";
  return String(value);
};

// The marks drawn on the chart of `tables` (`real`: in starting-year
// dollars), with `palette`: where the latest table's yearly savings stop,
// and where each table's money runs out.
function marksOf(tables, real, palette) {
  const latest = tables.length - 1;
  return (u) => {
    const ctx = u.ctx;
    const ratio = devicePixelRatio;
    const top = u.bbox.top;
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
      ctx.lineTo(x, top + u.bbox.height);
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
}

export class ChartView {
  // The chart in `root`, its panel; `questions` are the program's, by which
  // tables drawn together are named; `toTable(number)` is called when a
  // person follows a table's link in the summary.
  constructor(root, { questions, toTable }) {
    this.root = root;
    this.questions = questions;
    this.area = root.querySelector("#chart");
    this.summary = root.querySelector("#chart-summary");
    this.dropped = root.querySelector("#summary-dropped");
    this.plot = null; // the chart drawn, if any
    this.dirty = false; // to be drawn anew once it is shown
    this.drawn = null; // what it was drawn from: { tables, real }
    this.paper = false; // drawn for paper, at a width of its own
    this.ratio = 1; // the device pixels of a CSS pixel it was drawn for
    this.observer = null; // of its box's size
    this.summary.addEventListener("click", (event) => {
      const link = event.target.closest("a");
      if (!link) return;
      event.preventDefault();
      toTable(Number(link.dataset.table));
    });
  }

  clear() {
    this.summary.textContent = "";
    this.dropped.hidden = true;
  }

  // The summaries of `tables`, written anew; `all` tables were made.
  summarize(tables, all, real) {
    this.summary.textContent = "";
    // Each begins with its table's name, a link to the table in Tables.
    for (const table of tables) {
      const line = document.createElement("p");
      const name = "Table " + table.number;
      const link = Object.assign(document.createElement("a"), {
        href: "#table-" + table.number + "-title",
        textContent: name,
      });
      link.dataset.table = table.number;
      line.append(link, summaryOf(table, real).slice(name.length));
      this.summary.appendChild(line);
    }
    this.dropped.hidden = all <= tables.length;
    this.dropped.textContent = "The latest " + tables.length + " tables:";
  }

  // The chart follows the width of its box, whatever changes it: the
  // window, a zoom, the layout switching, the box shown again after it
  // changed. A zoom changes the device pixels of a CSS pixel too, which the
  // library takes as it draws: the chart is then drawn anew.
  follow() {
    if (this.observer || typeof ResizeObserver === "undefined") return;
    let queued = false;
    this.observer = new ResizeObserver(() => {
      if (queued) return;
      queued = true;
      requestAnimationFrame(() => {
        queued = false;
        this.fit();
      });
    });
    this.observer.observe(this.area);
  }

  // Fits the chart to its box now, if it is shown.
  fit() {
    const plot = this.plot;
    const box = this.area.clientWidth;
    if (!plot || this.paper || box === 0) return; // hidden: fitted when shown
    if (devicePixelRatio !== this.ratio) {
      this.draw(this.drawn.tables, this.drawn.real);
      return;
    }
    const width = Math.max(200, box);
    if (width === plot.width) return;
    // Its height follows a change larger than a scroll bar's, which the
    // chart's own height may bring or take away.
    const height = Math.abs(heightAt(width) - plot.height) < 12 ? plot.height : heightAt(width);
    plot.setSize({ width, height });
  }

  message(text) {
    const p = document.createElement("p");
    p.className = "empty";
    p.textContent = text;
    this.area.appendChild(p);
  }

  // Draws the latest of `recent` (tables, oldest first), at `width` if
  // given; `real` draws each in its starting year's dollars.
  draw(recent, real, width) {
    const tables = recent.slice(-CHART_TABLES).filter(drawable);
    // Only a chart needs its area's width: saying there is none lays nothing
    // out, so that a new run starts without waiting for the page's layout.
    if (tables.length > 0 && !width && (this.root.hidden || this.area.clientWidth === 0)) {
      this.dirty = true;
      this.drawn = { tables: recent, real };
      return;
    }
    this.dirty = false;
    this.drawn = { tables: recent, real };
    this.paper = Boolean(width);
    this.ratio = devicePixelRatio;
    if (this.plot) {
      this.plot.destroy();
      this.plot = null;
    }
    this.area.textContent = "";
    if (tables.length === 0) {
      this.message(
        recent.length > 0
          ? "The latest tables cannot be drawn by age: their ages, as printed, do not go up."
          : "The chart appears after the first table.",
      );
      return;
    }
    loadChart();
    if (typeof uPlot === "undefined") {
      this.message("The chart cannot be drawn: its library would not run in this browser.");
      return;
    }
    const w = width || Math.max(200, this.area.clientWidth);
    this.plot = new uPlot(this.options(tables, real, w), this.dataOf(tables, real), this.area);
    // The chart is an image to a screen reader, described by its summary:
    // what the library draws in it, its legend's table too, is no content.
    this.plot.root.setAttribute("aria-hidden", "true");
    // For paper at once: the library draws a moment later, and a browser
    // may copy the page for print before (Firefox does).
    if (width) this.plot.batch(() => {});
    this.follow();
  }

  // Draws it anew, as it was last asked for, once it is shown.
  redraw() {
    if (this.drawn) this.draw(this.drawn.tables, this.drawn.real);
  }

  // The ages of `tables`, and their savings by age, as uPlot takes them.
  dataOf(tables, real) {
    const ages = [...new Set(tables.flatMap((t) => Array.from(t.points.age)))].sort(
      (a, b) => a - b,
    );
    const columns = tables.map((table) => {
      const values = real ? table.points.real : table.points.savings;
      const byAge = new Map(Array.from(table.points.age, (age, i) => [age, values[i]]));
      return ages.map((age) => (byAge.has(age) ? byAge.get(age) : null));
    });
    return [ages].concat(columns);
  }

  // uPlot's options for `tables` at the width `width`.
  options(tables, real, width) {
    const names = namesOf(tables, this.questions);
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
    const axis = {
      stroke: palette.axis,
      grid: palette.grid ? { stroke: palette.grid } : { show: false },
      ticks: { stroke: palette.grid || palette.axis },
    };
    return {
      width,
      height: heightAt(width),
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
      hooks: { draw: [marksOf(tables, real, palette)] },
    };
  }
}
