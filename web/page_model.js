// What the page says of MODEL.DAT, by the buttons that choose and forget it
// (#model-status): the file chosen or the bytes kept from an earlier visit,
// what the program read of it and found in it, and what the page keeps. The
// session (page_session.js) holds it.

import { $, count, countOf } from "./page_dom.js";
import { MODEL_KEPT, MODEL_NAME } from "./page_session.js";

const countBytes = (n) => countOf(n, "byte", "bytes");

// What the page says of `model`, the session's MODEL.DAT, or of none.
export function showModel(model) {
  const parts = [];
  if (!model) {
    parts.push("No " + MODEL_NAME + ".");
  } else if (model.name === undefined) {
    parts.push(...kept(model));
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

// What the page says of the bytes kept from an earlier visit. Of more than
// it keeps, which local storage may hold (another page opened from the disk
// may have written it), it reads only the first MODEL_KEPT bytes; what
// storage holds is left as it is, unless the program reads less than those.
function kept(model) {
  const visit = MODEL_NAME + ": what the program read of the file chosen on an earlier visit";
  const size = countBytes(model.bytes.length);
  if (model.stored === undefined) return [visit + ", " + size + "."];
  const more =
    "Local storage held " +
    countBytes(model.stored) +
    " of it, more than the " +
    count(MODEL_KEPT) +
    " the page keeps";
  if (!model.cut) {
    return [visit + ", " + size + ".", more + ": the program read its first " + size + "."];
  }
  if (model.read === undefined) {
    return [visit + ".", more + ": the program is given the first " + count(MODEL_KEPT) + "."];
  }
  return [
    visit + ".",
    more +
      ": the program was given the first " +
      count(MODEL_KEPT) +
      " and read them all, where it might have read more. The page leaves what local storage" +
      " holds as it is; choose the file again for the program to read all of it from the disk.",
  ];
}
