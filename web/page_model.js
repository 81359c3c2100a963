// What the page says of MODEL.DAT, by the buttons that choose and forget it
// (#model-status): the file chosen or the bytes kept from an earlier visit
// or another tab, what the program read of it at its latest start and found
// in it, and what the page keeps. The session (page_session.js) holds it.
// Each sentence says one thing, once: what the latest start did.

import { $, count, countOf } from "./page_dom.js";
import { MODEL_KEPT, MODEL_NAME } from "./page_session.js";

const countBytes = (n) => countOf(n, "byte", "bytes");
const KEPT = "the " + count(MODEL_KEPT) + " bytes the page keeps";

// What the page says of `model`, the session's MODEL.DAT, or of none;
// `news` is what another tab did to it, if that is why it is said now:
// "forgot" or "chose".
export function showModel(model, news = null) {
  const parts = [];
  if (!model) {
    parts.push("No " + MODEL_NAME + (news === "forgot" ? ": another tab forgot it." : "."));
  } else if (model.origin === "unkept") {
    parts.push(
      "No " +
        MODEL_NAME +
        ": the file chosen " +
        (model.elsewhere ? "in another tab" : "on an earlier visit") +
        " was longer than " +
        KEPT +
        ". Choose it again for the program to read it.",
    );
  } else if (model.origin === "stored") {
    parts.push(...kept(model));
  } else {
    parts.push(...chosen(model));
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
  $("model-status").textContent = parts.join(" ");
  $("forget").disabled = !model || model.origin === "unkept";
}

// What the page says of a file chosen in this tab.
function chosen(model) {
  const parts = [
    MODEL_NAME +
      ": the file " +
      (model.name === MODEL_NAME ? "chosen" : model.name) +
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
        KEPT +
        ": the page reads the file from the disk again at every start, and a new visit will not have it.",
    );
  }
  return parts;
}

// What the page says of the bytes kept from an earlier visit or another tab.
// Of more than it keeps, which local storage may hold (another page opened
// from the disk may have written it), it reads only the first MODEL_KEPT
// bytes; what storage holds is left as it is, unless the program reads less
// than those.
function kept(model) {
  const visit =
    MODEL_NAME +
    ": what the program read of the file chosen " +
    (model.elsewhere ? "in another tab" : "on an earlier visit");
  const size = countBytes(model.bytes.length);
  if (model.stored === undefined) return [visit + ", " + size + "."];
  const more = "Local storage held " + countBytes(model.stored) + " of it, more than " + KEPT;
  if (!model.cut) {
    return [visit + ", " + size + ".", more + ": the program read its first " + size + "."];
  }
  if (!model.probe) {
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
