// One answer per intended press. A key held down repeats: the browser marks
// the repeats, and a remote desktop or VNC sends them as presses of their
// own, at the rate the key repeats, some 25 to 33 a second. Enter pressed
// again within FAST of the Enter before it, with no other key between, is
// taken as the same Enter held down: the page does nothing with it, in the
// terminal, the answer field, its buttons and the dialog alike. A person's
// two presses of one key are rarely closer than 150 ms; a repeat, under
// every usual setting (10 a second or more), is closer than FAST.

const FAST = 100; // ms

// Holds back, from all of the page, every Enter that repeats one before it.
export function holdPresses(target = window) {
  let last = -Infinity; // when the latest Enter came, held back or not
  target.addEventListener(
    "keydown",
    (event) => {
      if (event.key !== "Enter") {
        if (!["Shift", "Control", "Alt", "Meta"].includes(event.key)) last = -Infinity;
        return;
      }
      const held = event.repeat || event.timeStamp - last < FAST;
      last = event.timeStamp;
      if (!held) return;
      event.preventDefault();
      event.stopImmediatePropagation();
    },
    true,
  );
}
