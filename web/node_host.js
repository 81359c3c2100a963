// The host of the planner under node: the real standard streams, read and
// written with node's own synchronous calls, and a sleep that keeps the
// thread, so that the program never waits for a promise and needs no
// Asyncify (see src/platform/platform_emscripten.cc for what a host gives).
(function () {
  const fs = require("fs");
  const tty = require("tty");

  // V8 compiles the program's wasm with its optimizing compiler at once, not
  // first with its baseline compiler: a session then runs a third faster,
  // for some 35 ms more at start-up.
  require("v8").setFlagsFromString("--no-liftoff");

  // A failure goes to the program as its error code, such as "EFBIG", which
  // the program words as its C library does; one without a code as node's
  // own words.
  const reason = (error) => String(error.code || error.message);

  // Waits `ms` milliseconds without giving up the thread.
  const block = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
  let buffer = Buffer.alloc(0);
  // Asked once: a terminal does not come and go under a running program.
  const terminal = tty.isatty(1);

  Module["host"] = {
    read(size) {
      if (buffer.length < size) buffer = Buffer.alloc(size);
      for (;;) {
        try {
          const count = fs.readSync(0, buffer, 0, size, null);
          return new Uint8Array(buffer.buffer, buffer.byteOffset, count);
        } catch (error) {
          if (error.code === "EOF") {
            return new Uint8Array(0);
          }
          if (error.code !== "EAGAIN" && error.code !== "EINTR") {
            return reason(error);
          }
          block(5); // a non-blocking input with nothing yet
        }
      }
    },
    write(bytes) {
      let done = 0;
      while (done < bytes.length) {
        try {
          done += fs.writeSync(1, bytes, done, bytes.length - done);
        } catch (error) {
          if (error.code !== "EAGAIN" && error.code !== "EINTR") {
            return reason(error);
          }
          block(5); // a non-blocking output that is full
        }
      }
      return "";
    },
    isterminal: () => terminal,
    sleep: block,
    error(line) {
      try {
        fs.writeSync(2, line + "\n");
      } catch (ignored) {}
    },
  };
})();
