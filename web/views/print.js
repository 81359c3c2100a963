// What the page gives to keep: the session as a download and printed, the
// tables as a CSV. Print shows the session as text (#transcript), a block of
// lines after another (run/output.js transcript), each table a block that a
// page holds whole where it fits, then the chart, drawn for paper.

export function download(parts, name, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob(parts, { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

export class PrintView {
  // The printed session in `root`: `blocks()` gives its blocks as print
  // begins, `chart(width)` draws the chart for paper at `width`, and
  // without one for the screen again.
  constructor(root, { blocks, chart }) {
    window.addEventListener("beforeprint", () => {
      root.textContent = "";
      for (const { text, table, long } of blocks()) {
        const block = document.createElement("pre");
        if (table) block.className = long ? "table long" : "table";
        block.textContent = text;
        root.appendChild(block);
      }
      chart(640);
    });
    window.addEventListener("afterprint", () => {
      root.textContent = "";
      chart();
    });
  }
}
