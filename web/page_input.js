// What a person types for the program in the terminal, or sends from the
// answer field: filtered (InputFilter, page_core.js), then edited and echoed
// by xterm-pty's line discipline, as a console's would, which hands on each
// line at its end. Its echo joins the program's output in the terminal's
// one queue.

import { openpty } from "xterm-pty";
import { InputFilter } from "./page_core.js";
import { write } from "./page_terminal.js";

// A line discipline of its own for a run: `line(bytes)` gets each line it
// hands on (none, for Ctrl-D at the start of a line), `interrupted()` is
// called for Ctrl-C and Ctrl-\.
export function open({ line, interrupted }) {
  const filter = new InputFilter();
  const { master, slave } = openpty();
  let sink = null; // where typed text goes: the line discipline
  const echo = new TextDecoder();
  // The line discipline's side of the terminal: its echo joins the
  // program's output in one queue, and it is given only filtered input.
  master.activate({
    write: (bytes, taken) => {
      write(echo.decode(bytes, { stream: true }), false);
      taken();
    },
    onData: (listener) => {
      sink = listener;
      return { dispose: () => (sink = null) };
    },
    onBinary: () => ({ dispose() {} }),
    onResize: () => ({ dispose() {} }),
  });
  slave.onReadable(() => line(Uint8Array.from(slave.read())));
  slave.onSignal((signal) => {
    if (signal === "SIGINT" || signal === "SIGQUIT") interrupted();
  });
  return {
    // Typed or pasted text, filtered, to the line discipline, which echoes
    // it. Returns whether a line was cut, as a console cuts it.
    type(data) {
      const { text, cut } = filter.filter(data);
      if (text && sink) sink(text);
      return cut;
    },
    // What the line discipline would make of `text` typed after the line
    // being edited (InputFilter.preview).
    preview: (text) => filter.preview(text),
    // What the line being edited holds: typed, and not yet handed on.
    held: () => filter.line.join(""),
    close: () => master.dispose(),
  };
}
