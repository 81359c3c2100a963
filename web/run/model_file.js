// MODEL.DAT as the page holds it for the program, from one run to the next,
// and what the page says of it. The program reads it from the page (open)
// and says how much of it it read (read): the page keeps exactly those
// bytes, and no name, and gives them to the program at every start; a file
// chosen now is read from the disk as the program asks for it, and again at
// every start when what the program reads of it is more than the page
// keeps. Nothing here touches a page: local storage is given to it, and
// node runs it too.
//
// The MODEL.DAT held (`model`) is null, or one of
//   { origin: "chosen", file, name, size, bytes }  a file chosen in this tab:
//       `bytes` once the program has read of it all it reads, and they fit;
//   { origin: "stored", bytes, stored, cut, elsewhere }  what local storage
//       holds, at most KEPT bytes of it (`stored` its size where it held
//       more, `cut` whether `bytes` are only the first of them), kept by an
//       earlier visit, or by another tab (`elsewhere`);
//   { origin: "unkept", elsewhere }  local storage says that the file chosen
//       last was longer than the page keeps;
// and, of the latest run that read it, `probe`: { read, marked, failed }
// (what the program read and found, and where the disk would not give more,
// { at, why }), null until the program has read it; `unkept` when local
// storage would not keep it.
//
// Local storage is shared with the page's other tabs: what one chooses or
// forgets the others take on (storageChanged), and a tab writes only over
// what it last saw there, never back over another tab's word.

import { fromBase64 } from "../program/held.js";
import { count, countOf } from "./words.js";

// The most bytes of MODEL.DAT the page keeps: the program reads more only
// when its first line holds a great many carriage returns.
export const KEPT = 64 * 1024;
const KEY = "planner.model"; // local storage: what the program read of MODEL.DAT
// The form local storage holds it in: { version, bytes } (base64) or
// { version, unkept } (the bytes read, more than KEPT). Earlier pages kept
// the bytes alone, in base64, and before that { name, data }.
const FORMAT = 2;

export class ModelFile {
  // `name` is the program's name for the file (MODEL.DAT), `storage` local
  // storage, or null where there is none.
  constructor(name, storage) {
    this.name = name;
    this.storage = storage;
    this.model = null;
    this.seen = null; // what storage held, when last looked at
  }

  // What local storage holds, at the page's start.
  restore() {
    this.seen = this.readStorage();
    this.model = this.modelOf(this.seen, false);
    return this.model;
  }

  // Another tab wrote `value` under `key` of local storage (a null key: it
  // cleared it all; a null value: it removed it). Where that is MODEL.DAT,
  // it is taken on, for the runs from the next on; returns what the other
  // tab did: "forgot" or "chose", else null.
  storageChanged(key, value) {
    if (key !== null && key !== KEY) return null;
    this.seen = value;
    this.model = this.modelOf(value, true);
    return this.model ? "chose" : "forgot";
  }

  // A file chosen now (a File), for the runs from the next on.
  choose(file) {
    this.model = { origin: "chosen", file, name: file.name, size: file.size, bytes: null };
    this.model.probe = null;
    return this.model;
  }

  // No MODEL.DAT any more, here or in local storage.
  forget() {
    this.model = null;
    this.write(null, null, true);
  }

  // What a run that starts now reads: the MODEL.DAT held, and a reader for
  // the program when it asks for it by its name (open), which gives it as
  // it asks, and holds what it gave while that fits what the page keeps;
  // read(report) takes what the program said it read. `failed()` is called
  // when the disk would not give it.
  forRun(failed) {
    const model = this.model;
    const given = { parts: [], size: 0, failed: null };
    const open = (name) => {
      if (!model || model.origin === "unkept" || name !== this.name) return null;
      model.probe = null;
      let at = 0;
      const keep = (part) => {
        if (given.size <= KEPT) given.parts.push(part);
        given.size += part.length;
      };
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
                keep(part);
                return part;
              },
              (error) => {
                given.failed = { at: from, why: error.message || String(error) };
                failed();
                return given.failed.why;
              },
            );
        },
      };
    };
    const reading = { model, given, open, held: model !== null && model.origin !== "unkept" };
    reading.read = (report) => this.read(reading, report);
    return reading;
  }

  // The program of a run (forRun's `reading`) read `report.bytesRead` bytes
  // of its MODEL.DAT: those are kept, when they are all it would read of the
  // whole and fit.
  read(reading, report) {
    const { model, given } = reading;
    if (!model || !report.opened) return;
    const read = report.bytesRead;
    model.probe = { read, marked: report.marked, failed: given.failed };
    if (this.model !== model) return; // chosen or forgotten since it started
    if (model.origin === "chosen") {
      if (model.bytes || given.failed) return;
      if (read > KEPT) {
        this.write({ version: FORMAT, unkept: read }, model);
        return;
      }
      model.bytes = joined(given.parts, read);
      model.file = null;
      this.write({ version: FORMAT, bytes: toBase64(model.bytes) }, model);
    } else if (read < model.bytes.length) {
      // It read less than it was given: only those bytes can change what it
      // does.
      model.bytes = model.bytes.slice(0, read);
      model.cut = false;
      this.write({ version: FORMAT, bytes: toBase64(model.bytes) }, model);
    }
    // Given the first KEPT bytes of more, and reading them all, it might
    // have read further: what storage holds stays as it is.
  }

  // Writes `value` (null: removes it) where MODEL.DAT is kept, unless
  // another tab has written there since this one last looked: its word is
  // the last (but for a person's `forced` word in this one). `model`, if
  // given, learns whether the browser would keep it.
  write(value, model = null, forced = false) {
    try {
      if (!this.storage) throw new Error("no storage");
      if (!forced && this.storage.getItem(KEY) !== this.seen) return;
      const text = value === null ? null : JSON.stringify(value);
      if (text === null) this.storage.removeItem(KEY);
      else this.storage.setItem(KEY, text);
      this.seen = text;
      if (model) model.unkept = false;
    } catch (ignored) {
      if (model) model.unkept = true;
    }
  }

  readStorage() {
    try {
      return this.storage ? this.storage.getItem(KEY) : null;
    } catch (ignored) {
      return null;
    }
  }

  // The MODEL.DAT `stored` holds, what local storage holds, written by
  // another tab (`elsewhere`) or by an earlier visit. Of more than KEPT
  // bytes only those are read.
  modelOf(stored, elsewhere) {
    if (stored === null) return null;
    try {
      let data = stored;
      if (stored.startsWith("{")) {
        const value = JSON.parse(stored);
        if (value.version === FORMAT && value.unkept !== undefined) {
          return { origin: "unkept", read: value.unkept, elsewhere, probe: null };
        }
        data = value.version === FORMAT ? value.bytes : value.data;
      }
      const model = { origin: "stored", elsewhere, probe: null };
      const size = base64Size(data);
      if (size <= KEPT) return Object.assign(model, { bytes: fromBase64(data) });
      // Four characters of base64 hold three bytes.
      const head = fromBase64(data.slice(0, Math.ceil(KEPT / 3) * 4));
      return Object.assign(model, { bytes: head.slice(0, KEPT), stored: size, cut: true });
    } catch (ignored) {
      return null;
    }
  }

  // What the page says of the MODEL.DAT held, or of none; `news` is what
  // another tab did to it, if that is why it is said now: "forgot" or
  // "chose". Each sentence says one thing, once: what the latest start did.
  words(news = null) {
    const model = this.model;
    const name = this.name;
    const parts = [];
    if (!model) {
      parts.push("No " + name + (news === "forgot" ? ": another tab forgot it." : "."));
    } else if (model.origin === "unkept") {
      parts.push(
        "No " +
          name +
          ": the file chosen " +
          (model.elsewhere ? "in another tab" : "on an earlier visit") +
          " was longer than " +
          KEPT_WORDS +
          ". Choose it again for the program to read it.",
      );
    } else if (model.origin === "stored") {
      parts.push(...keptWords(name, model));
    } else {
      parts.push(...chosenWords(name, model));
    }
    if (model && model.probe && model.probe.marked !== undefined && !model.probe.failed) {
      parts.push(
        model.probe.marked
          ? "The program found its mark in it."
          : "The program did not find its mark in it, and uses its internal model.",
      );
    }
    if (model && model.unkept) {
      parts.push("The browser would not keep it: it is used until the page is closed.");
    }
    return parts.join(" ");
  }

  // Whether there is a MODEL.DAT to forget.
  get held() {
    return this.model !== null && this.model.origin !== "unkept";
  }
}

const countBytes = (n) => countOf(n, "byte", "bytes");
const KEPT_WORDS = "the " + count(KEPT) + " bytes the page keeps";

// What the page says of a file chosen in this tab.
function chosenWords(name, model) {
  const parts = [
    name +
      ": the file " +
      (model.name === name ? "chosen" : model.name) +
      ", " +
      countBytes(model.size) +
      ".",
  ];
  const probe = model.probe;
  if (!probe) {
    parts.push("The program reads it as it starts.");
    return parts;
  }
  if (probe.failed) {
    parts.push(
      "The page could not read it from the disk after " +
        countBytes(probe.failed.at) +
        " (" +
        probe.failed.why +
        "): the program uses its internal model. Choose the file again for the program to read it.",
    );
    return parts;
  }
  const what = probe.read === model.size ? "all of it" : "its first " + countBytes(probe.read);
  if (model.bytes) {
    parts.push(
      "The program read " +
        what +
        ": the page keeps " +
        (probe.read === 1 ? "that byte" : "those bytes") +
        ", without the file's name, and gives them to the program at every start.",
    );
  } else {
    parts.push(
      "The program read " +
        what +
        ", more than " +
        KEPT_WORDS +
        ": the page reads the file from the disk again at every start, and a new visit will not have it.",
    );
  }
  return parts;
}

// What the page says of the bytes kept from an earlier visit or another tab.
// Of more than it keeps, which local storage may hold (another page opened
// from the disk may have written it), it reads only the first KEPT bytes;
// what storage holds is left as it is, unless the program reads less than
// those.
function keptWords(name, model) {
  const visit =
    name +
    ": what the program read of the file chosen " +
    (model.elsewhere ? "in another tab" : "on an earlier visit");
  const size = countBytes(model.bytes.length);
  if (model.stored === undefined) return [visit + ", " + size + "."];
  const more = "Local storage held " + countBytes(model.stored) + " of it, more than " + KEPT_WORDS;
  if (!model.cut) {
    return [visit + ", " + size + ".", more + ": the program read its first " + size + "."];
  }
  if (!model.probe) {
    return [visit + ".", more + ": the program is given the first " + count(KEPT) + "."];
  }
  return [
    visit + ".",
    more +
      ": the program was given the first " +
      count(KEPT) +
      " and read them all, where it might have read more. The page leaves what local storage" +
      " holds as it is; choose the file again for the program to read all of it from the disk.",
  ];
}

// The first `size` bytes of `parts`, as one.
function joined(parts, size) {
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    if (at >= size) break;
    const take = part.subarray(0, size - at);
    bytes.set(take, at);
    at += take.length;
  }
  return bytes;
}

function toBase64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

// The bytes that the base64 `text` holds.
function base64Size(text) {
  const padding = text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0;
  return Math.floor((text.length * 3) / 4) - padding;
}
