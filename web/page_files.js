// The files a person gives the page: an answers file, which the program reads
// as its standard input, and MODEL.DAT, which the program reads as it starts.
//
// The program reads MODEL.DAT from the page (host.open) and says how much of
// it it read (host.modelfile): the page keeps exactly those bytes, and no
// name, and gives them to the program at every start; a file chosen now is
// read from the disk as the program asks for it. session.model is null, or
// { bytes } once the program has read it (or from an earlier visit), or
// { file, name, size, delivered } while the program reads a chosen file;
// then also { read, marked } from the program, and { failed } when the disk
// would not give it.
(function (planner) {
  "use strict";

  const { $, count, countOf } = planner.dom;

  // Bytes of an answers file one read takes: from a line, as long as the
  // program prints little for what it is given, up to as much as it asks
  // for; a read after which it printed much is one line again, so that no
  // read keeps the page from drawing for long.
  const FILE_READ_LEAST = 64;
  const PRINTED_LITTLE = 256 * 1024; // bytes printed for a read
  const FILE_BLOCK = 1 << 20; // bytes of an answers file read from the disk at a time
  const RUN_SLICE = 50; // ms the program runs an answers file before the page draws
  const MODEL_KEY = "planner.model"; // local storage: what the program read of MODEL.DAT
  // The most bytes of MODEL.DAT the page keeps: the program reads more only
  // when its first line holds a great many carriage returns.
  const MODEL_KEPT = 64 * 1024;
  const MODEL_NAME = planner.constants.modelFileName;

  // ---- An answers file ------------------------------------------------------------

  function answersFile(file) {
    return {
      blob: file,
      name: file.name,
      size: file.size,
      at: 0,
      block: new Uint8Array(0),
      blockAt: 0,
      loading: false,
      failed: null, // { at, why } when the disk would not give it
      read: FILE_READ_LEAST, // bytes the next read takes at most
      written: 0, // the program's output when it was last given some
    };
  }

  // Gives the program waiting in `run` the next of its answers file: at
  // first a line at a time (FILE_READ_LEAST bytes at most), then twice as
  // much at each read while the reads before printed little, so that no
  // read can make the program print more than a few tables. `given` notes
  // what was given.
  function deliverFile(run, given, progress) {
    const file = run.file;
    if (file.loading) return;
    if (file.at >= file.blockAt + file.block.length && file.at < file.size) {
      file.loading = true;
      const from = file.at;
      file.blob
        .slice(from, from + FILE_BLOCK)
        .arrayBuffer()
        .then(
          (buffer) => {
            file.loading = false;
            file.block = new Uint8Array(buffer);
            file.blockAt = from;
            planner.host.deliver(run);
          },
          (error) => {
            // Changed or gone on the disk: the program is told its input failed.
            file.loading = false;
            file.failed = { at: from, why: error.message || String(error) };
            const { resolve } = run.waiting;
            run.waiting = null;
            resolve(file.failed.why);
          },
        );
      return;
    }
    const { size, resolve } = run.waiting;
    run.waiting = null;
    const printed = run.output.written - file.written;
    file.written = run.output.written;
    file.read = printed < PRINTED_LITTLE ? Math.min(size, file.read * 2) : FILE_READ_LEAST;
    const start = file.at - file.blockAt;
    const rest = file.block.subarray(start, start + file.read);
    // Whole lines where there are some: the last line end in what it takes.
    const lf = file.read === FILE_READ_LEAST ? rest.indexOf(10) : rest.lastIndexOf(10);
    const chunk = rest.slice(0, lf < 0 ? rest.length : lf + 1);
    file.at += chunk.length;
    given(run, chunk);
    if (performance.now() - run.slice > RUN_SLICE) {
      // Let the page draw what has come, then go on.
      progress(file.size ? file.at / file.size : 1);
      setTimeout(() => {
        run.slice = performance.now();
        resolve(chunk);
      });
    } else {
      resolve(chunk);
    }
  }

  // Whether the first bytes of `file` look like text: none of the controls
  // that no text holds. A NUL or the like names a program or an image.
  async function looksLikeText(file) {
    const head = new Uint8Array(await file.slice(0, 4096).arrayBuffer());
    return !head.some((b) => b < 0x20 && b !== 0x09 && b !== 0x0a && b !== 0x0d && b !== 0x0c);
  }

  // ---- MODEL.DAT --------------------------------------------------------------------

  // What the program reads of `model`, as it asks for it.
  function modelReader(model) {
    let at = 0;
    return {
      read(size) {
        if (model.bytes) {
          const part = model.bytes.subarray(at, at + size);
          at += part.length;
          return part;
        }
        const from = at;
        return model.file
          .slice(from, from + size)
          .arrayBuffer()
          .then(
            (buffer) => {
              const part = new Uint8Array(buffer);
              at = from + part.length;
              if (model.delivered && from < MODEL_KEPT) model.delivered.push(part);
              return part;
            },
            (error) => {
              model.failed = { at: from, why: error.message || String(error) };
              showModel(model);
              return model.failed.why;
            },
          );
      },
    };
  }

  // The page's one file for the program, its MODEL.DAT, if the program asks
  // for it by that name.
  function open(model, name) {
    return model && name === MODEL_NAME ? modelReader(model) : null;
  }

  // The program has read `report.bytesRead` bytes of `model`: those are kept.
  function modelRead(model, report) {
    if (planner.session.model !== model || !report.opened) return;
    model.read = report.bytesRead;
    model.marked = report.marked;
    if (!model.bytes) {
      const parts = model.delivered;
      const got = parts.reduce((sum, part) => sum + part.length, 0);
      if (report.bytesRead <= got && report.bytesRead <= MODEL_KEPT) {
        const joined = new Uint8Array(got);
        let at = 0;
        for (const part of parts) {
          joined.set(part, at);
          at += part.length;
        }
        model.bytes = joined.slice(0, report.bytesRead);
        model.file = null;
      }
      model.delivered = null;
    } else if (model.bytes.length > report.bytesRead) {
      model.bytes = model.bytes.slice(0, report.bytesRead);
    }
    storeModel(model);
    showModel(model);
  }

  // Keeps what the program read for the next visit; a model too long to keep
  // leaves none behind.
  function storeModel(model) {
    try {
      if (!model.bytes) {
        localStorage.removeItem(MODEL_KEY);
        return;
      }
      let text = "";
      model.bytes.forEach((b) => (text += String.fromCharCode(b)));
      localStorage.setItem(MODEL_KEY, btoa(text));
      model.unkept = false;
    } catch (ignored) {
      model.unkept = true;
    }
  }

  // What local storage holds, from an earlier visit; another page opened from
  // the disk may have written it, and the program reads of it what it reads.
  function storedModel() {
    try {
      const stored = localStorage.getItem(MODEL_KEY);
      if (stored === null) return null;
      // An earlier page kept { name, data }.
      const data = stored.startsWith("{") ? JSON.parse(stored).data : stored;
      return { bytes: planner.wasm.fromBase64(data) };
    } catch (ignored) {
      return null;
    }
  }

  function forgetModel() {
    try {
      localStorage.removeItem(MODEL_KEY);
    } catch (ignored) {}
  }

  const countBytes = (n) => countOf(n, "byte", "bytes");

  function showModel(model) {
    const parts = [];
    if (!model) {
      parts.push("No " + MODEL_NAME + ".");
    } else if (model.name === undefined) {
      parts.push(
        MODEL_NAME +
          ": what the program read of the file chosen on an earlier visit, " +
          countBytes(model.bytes.length) +
          ".",
      );
    } else {
      parts.push(MODEL_NAME + ": " + model.name + ", " + countBytes(model.size) + ".");
      if (model.failed) {
        parts.push(
          "The page could not read it from the disk after " +
            countBytes(model.failed.at) +
            " (" +
            model.failed.why +
            "): the program read only those.",
        );
      }
      if (model.read === undefined) {
        parts.push("The program reads it as it starts.");
      } else if (model.bytes) {
        parts.push(
          "The program read " +
            (model.read === model.size ? "all of it" : "its first " + countBytes(model.read)) +
            ": the page keeps " +
            (model.read === 1 ? "that byte" : "those bytes") +
            ", without the file's name, and gives them to the program at every start.",
        );
      } else {
        parts.push(
          "The program read its first " +
            countBytes(model.read) +
            ", more than the " +
            count(MODEL_KEPT) +
            " the page keeps: it reads the file from the disk again at each start, and a new visit will not have it.",
        );
      }
    }
    if (model && model.marked !== undefined) {
      parts.push(
        model.marked
          ? "The program found its mark in it."
          : "The program did not find its mark in it, and uses its internal model.",
      );
    }
    if (model && model.unkept) {
      parts.push("The browser would not keep it: it is used until the page is closed.");
    }
    $("model-status").textContent = parts.join(" ");
    $("forget").disabled = !model;
  }

  // A model chosen now.
  const chosenModel = (file) => ({
    file,
    name: file.name,
    size: file.size,
    bytes: null,
    delivered: [],
  });

  planner.files = {
    MODEL_NAME,
    answersFile,
    deliverFile,
    looksLikeText,
    open,
    modelRead,
    storedModel,
    forgetModel,
    showModel,
    chosenModel,
  };
})(window.planner);
