#!/usr/bin/env python3
"""Orca, the screen reader, reads the page in Firefox ESR as a person hears it.

    xvfb-run -a dbus-run-session -- python3 orca_test.py PAGE [RUNS]

On the display and D-Bus session it is given, it starts speech-dispatcher with its
dummy output module (no sound device is needed) and Orca with its debug file, which
records everything Orca speaks; then, RUNS times (3 unless told), Firefox ESR with
accessibility on and a fresh profile, showing PAGE. Orca never stops another Orca:
where one of this user runs already, on any display, the test refuses to run and
says so (Orca's own --replace would kill it).

With xdotool it drives the page as a blind person does, by keys, each step when
Orca has spoken the one before: Tab to the answer field, the worked example's
answers, a first and a second error at the savings question, "Start again" and
Escape in its dialog, T (Orca's next table) on the table, Ctrl+C in the terminal.
A run passes when Orca spoke everything in HEARD; otherwise it names what it
missed. It prints what Orca spoke, and the words said between each Enter and the
next question. Everything it starts, it stops. ORCA_DEBUG_FILE=PATH keeps Orca's
debug file there.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
FIREFOX = os.environ.get("FIREFOX", "firefox-esr")
# The suggested answers, each typed back: the worked example's answers.
ANSWERS = (HERE.parent / "transcripts" / "suggested_with_model.in").read_text().split()
QUESTIONS = [
    "Starting year (1987) :",
    "How old are you? ( 31 years) :",
    "How much have you already saved? $( 14000) :",
    "What are your annual savings? $(  3800) :",
    "What interest do your savings earn? ( 12)% :",
    "What is the inflation rate? (  6)% :",
    "What do you spend for lunch? (3.25) :",
    "How much would you spend for a house today? $(  90) :",
    "What would you spend for monthly rent? $(   750) :",
    "What would spend for a car? $( 10) :",
]
FIELD = QUESTIONS[0] + " entry " + ANSWERS[0]  # as Orca speaks the answer field
MODEL = "MODEL.DAT load failed, using default internal model"  # none in a fresh profile
GENERAL_HINT = "Type each answer and press Enter."
SAVINGS = 2  # the question at which the errors are made
WRONG = ["14,000", "14,0"]  # each read as 14 only
SUMMARY = "This answer would not be read as it stands"
AGAIN = "Still not sent:"
DIALOG = ["Start a new session?", "Start again starts a new session."]
BUTTONS = ["Start a new session push button", "Keep this session push button"]
RESTART = "Start again push button"
TABLE = "Table 1 is ready: 41 rows, 1988 to 2028."
VERDICT = "Note that the simulation has derived your income."
CAPTION = "Table 1: from 1988, age 32"
HEADERS = ["column header", "year"]  # the first cell, as Orca speaks it
TERMINAL = "Terminal input"
ENDED = "The planner has ended"
LOG = "What the program says"
WORDS_BEFORE_QUESTION = 30
DEADLINE = 200  # seconds for one run
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)' ?[\[{]", re.DOTALL)


class Failure(Exception):
    pass


def squeezed(text):
    return re.sub(r"\s+", " ", text).strip()


def words(text):
    return len(text.split())


class Orca:
    """What Orca has spoken, read from its debug file."""

    def __init__(self, debug_file):
        self.debug_file = debug_file
        self.deadline = time.monotonic() + DEADLINE

    def said(self):
        """Each utterance as Orca gave it to speech."""
        if not self.debug_file.exists():
            return []
        return SPOKEN.findall(self.debug_file.read_text(errors="replace"))

    def spoken(self):
        return [squeezed(said) for said in self.said()]

    def mark(self):
        return len(self.said())

    def wait(self, what, wanted, since, seconds=20):
        """Waits until an utterance after the first `since` satisfies
        `wanted`; returns its index."""
        end = min(time.monotonic() + seconds, self.deadline)
        while time.monotonic() < end:
            spoken = self.spoken()
            for i in range(since, len(spoken)):
                if wanted(spoken[i]):
                    return i
            time.sleep(0.1)
        raise Failure(f"Orca did not speak {what} within {seconds} s")

    def settle(self, quiet=0.6, seconds=5):
        """Waits until Orca has been silent for `quiet` seconds."""
        end = time.monotonic() + seconds
        count, since = self.mark(), time.monotonic()
        while time.monotonic() < end:
            time.sleep(0.1)
            now = self.mark()
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return


def start(processes, log, command, environment):
    """Starts a command in a process group of its own, its output in `log`."""
    output = open(log, "w")
    process = subprocess.Popen(
        command,
        env=environment,
        stdin=subprocess.DEVNULL,
        stdout=output,
        stderr=subprocess.STDOUT,
        start_new_session=True,
    )
    processes.append((process, output))
    return process


def stop(processes):
    """Stops what this test started, and only that."""
    for process, output in reversed(processes):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        output.close()
    processes.clear()


def other_orcas():
    """Orca's own test for another Orca: a process of this user named orca."""
    found = subprocess.run(
        ["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True
    )
    return found.stdout.split()


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=30)


def key(*keys):
    xdotool("key", *keys)


def type_text(text):
    xdotool("type", "--delay", "60", text)


def firefox_profile(folder):
    """A profile that opens no page of its own and connects nowhere."""
    prefs = json.loads((HERE / "engines" / "firefox_prefs.json").read_text())
    # Firefox exposes its content to the accessibility bus; Orca asks for it.
    prefs["accessibility.force_disabled"] = -1
    folder.mkdir()
    lines = [
        f"user_pref({json.dumps(name)}, {json.dumps(value)});" for name, value in prefs.items()
    ]
    (folder / "user.js").write_text("\n".join(lines) + "\n")


def environment_in(scratch):
    home = scratch / "home"
    runtime = scratch / "run"
    runtime.mkdir(mode=0o700)
    speechd = home / ".config" / "speech-dispatcher"
    speechd.mkdir(parents=True)
    # The dummy module "speaks", through libao's null output: no sound device
    # is needed. Orca's record is the speech.
    (speechd / "speechd.conf").write_text(
        'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n'
        'AudioOutputMethod "libao"\nDisableAutoSpawn\n'
    )
    (home / ".libao").write_text("default_driver=null\n")
    return dict(
        os.environ,
        HOME=str(home),
        XDG_CONFIG_HOME=str(home / ".config"),
        XDG_DATA_HOME=str(home / ".local" / "share"),
        XDG_CACHE_HOME=str(home / ".cache"),
        XDG_RUNTIME_DIR=str(runtime),
        GNOME_ACCESSIBILITY="1",
    )


def orca_debug(scratch):
    return scratch / "orca-debug.txt"


def start_orca(scratch, environment, processes):
    start(
        processes,
        scratch / "speech-dispatcher.log",
        ["speech-dispatcher", "--run-single", "--timeout", "0"],
        environment,
    )
    socket = Path(environment["XDG_RUNTIME_DIR"]) / "speech-dispatcher" / "speechd.sock"
    for _ in range(100):
        if socket.exists():
            break
        time.sleep(0.1)
    else:
        raise Failure("speech-dispatcher made no socket")

    orca = Orca(orca_debug(scratch))
    prefs = scratch / "orca"
    prefs.mkdir()
    # Orca runs this from its settings as it starts: its debug file is then
    # written a line at a time, so that it can be read as Orca speaks.
    (prefs / "orca-customizations.py").write_text(
        "import orca.debug\n\n"
        "if orca.debug.debugFile:\n"
        "    orca.debug.debugFile.reconfigure(line_buffering=True)\n"
    )
    process = start(
        processes,
        scratch / "orca.log",
        ["orca", "--debug-file", str(orca.debug_file), "-u", str(prefs)],
        environment,
    )
    end = time.monotonic() + 30
    while not any("Screen reader on" in said for said in orca.spoken()):
        if process.poll() is not None:
            raise Failure(
                "Orca did not start: " + (scratch / "orca.log").read_text(errors="replace").strip()
            )
        if time.monotonic() > end:
            raise Failure("Orca did not say that it is on within 30 s")
        time.sleep(0.1)
    return orca


class Run:
    """One load of the page, driven by keys; `heard` records each check."""

    def __init__(self, orca):
        self.orca = orca
        self.heard = {}
        self.counts = []  # words between each Enter and the next question

    def check(self, what, ok):
        self.heard[what] = bool(ok) and self.heard.get(what, True)

    def after(self, since):
        return self.orca.spoken()[since:]

    def press_and_wait(self, keys, what, wanted, seconds=10):
        since = self.orca.mark()
        key(*keys)
        return self.orca.wait(what, wanted, since, seconds)

    def load(self, page, scratch, environment, processes):
        profile = scratch / "profile"
        firefox_profile(profile)
        since = self.orca.mark()
        start(
            processes,
            scratch / "firefox.log",
            [FIREFOX, "--no-remote", "--new-instance", "--profile", str(profile), page.as_uri()],
            environment,
        )
        loaded = self.orca.wait(
            "the page's loading", lambda s: s.startswith("Finished loading planner"), since, 60
        )
        # A person listens to the page before moving in it: the program's
        # word on MODEL.DAT comes in the log with its first question.
        first = self.orca.wait(
            "the first question in the log",
            lambda s: s.startswith(LOG) and QUESTIONS[0] in s,
            loaded,
        )
        self.check("the MODEL.DAT outcome, as the program said it", MODEL in self.after(first)[0])
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--name", "planner .*Firefox"],
            capture_output=True,
            text=True,
            check=True,
            timeout=30,
        ).stdout.split()[0]
        xdotool("windowfocus", "--sync", window)
        self.orca.settle()

    def to_field(self):
        """Tab, as a person does, until Orca speaks the answer field with its
        suggestion selected, as Tab leaves it; in focus mode, so that what is
        typed goes to the field."""
        for _ in range(30):
            since = self.orca.mark()
            key("Tab")
            try:
                self.orca.wait("where Tab went", lambda s: s != "tab", since, 5)
            except Failure:
                continue
            self.orca.settle(0.4)
            spoken = self.after(since)
            if any(s.startswith(FIELD + " selected") for s in spoken):
                self.check(
                    "the general hint, once, with the first question",
                    any(GENERAL_HINT in s for s in spoken),
                )
                if "Focus mode" not in spoken:
                    self.press_and_wait(["Insert+a"], "focus mode", lambda s: s == "Focus mode")
                return
            if any(s.startswith(FIELD) for s in spoken):
                key("shift+Tab")  # it came there otherwise: back, to Tab to it
                self.orca.settle(0.4)
        raise Failure("Tab never reached the answer field")

    def enter(self, text):
        """Types `text` into the field and presses Enter: the index of
        Orca's echo of Enter."""
        type_text(text)
        self.orca.settle(0.3)
        return self.press_and_wait(["Return"], "Enter", lambda s: s == "return", 5)

    def replace(self, text):
        key("ctrl+a")
        return self.enter(text)

    def error(self, at, what, wrong):
        """Checks that the error summary was spoken in full, after `at`."""
        self.orca.wait(what, lambda s: f"'{wrong}'" in s, at, 10)
        self.orca.settle()
        spoken = " ".join(self.after(at))
        self.check(what + ", in full", SUMMARY in spoken and f"'{wrong}'" in spoken)

    def errors(self):
        """A first error, the same again, and a second one: each spoken."""
        self.error(self.enter(WRONG[0]), "a first error", WRONG[0])
        at = self.press_and_wait(["Return"], "Enter", lambda s: s == "return", 5)
        self.orca.wait("the same error again", lambda s: AGAIN in s, at, 10)
        self.orca.settle()
        spoken = " ".join(self.after(at))
        self.check(
            "the same error again, briefly",
            f"'{WRONG[0]}'" in spoken and SUMMARY not in spoken,
        )
        self.error(self.replace(WRONG[1]), "a second error", WRONG[1])
        return self.replace(ANSWERS[SAVINGS])

    def answers(self):
        at = None
        for i, answer in enumerate(ANSWERS):
            if i > 0:
                question = squeezed(QUESTIONS[i])
                asked = self.orca.wait(f"question {i + 1}", lambda s: question in s, at, 10)
                before = self.after(at + 1)[: asked - at - 1]
                spoken = self.after(asked)[0]
                before.append(spoken[: spoken.index(question)])
                count = sum(words(s) for s in before)
                self.counts.append(count)
                print(f"  {count} words before question {i + 1}: " + " / ".join(before))
                self.check(
                    f"each question within {WORDS_BEFORE_QUESTION} words of Enter",
                    count <= WORDS_BEFORE_QUESTION,
                )
                self.check("each question with its suggestion", True)
                self.orca.settle(0.4)
            at = self.errors() if i == SAVINGS else self.enter(answer)
        arrived = self.orca.wait("the table's arrival", lambda s: TABLE in s, at, 30)
        self.check("the table's arrival", True)
        self.check("the verdict", VERDICT in self.after(arrived)[0])
        self.orca.settle()

    def dialog(self):
        """Start again, its question, Tab round its buttons, and Escape."""
        self.press_and_wait(["shift+Tab"], "Start again", lambda s: s.startswith(RESTART))
        self.orca.settle(0.4)
        since = self.orca.mark()
        key("Return")
        self.orca.wait("the dialog", lambda s: DIALOG[0] in s, since)
        self.orca.settle()
        spoken = " ".join(self.after(since))
        self.check("the dialog's question as it opens", all(text in spoken for text in DIALOG))
        since = self.orca.mark()
        for keys in ["Tab", "Tab", "Tab", "shift+Tab", "shift+Tab"]:
            key(keys)
            self.orca.settle(0.4)
        keys = ("tab", "left shift", "right shift", "shift tab")
        # Orca names the dialog as the focus first leaves it for a button.
        moved = [s for s in self.after(since) if s not in keys and not s.startswith(DIALOG[0])]
        print("  Tab in the dialog: " + " / ".join(moved))
        self.check(
            "Tab and Shift+Tab within the dialog",
            len(moved) == 5 and all(any(s.startswith(b) for b in BUTTONS) for s in moved),
        )
        self.press_and_wait(["Escape"], "Escape's return", lambda s: s.startswith(RESTART))
        self.check("Escape's return to Start again", True)
        self.orca.settle()

    def table(self):
        """T, Orca's next table, from Start again: the planner's table."""
        said = self.press_and_wait(["t"], "the next table", lambda s: s != "t")
        self.orca.settle()
        spoken = " ".join(self.after(said))
        print("  T: " + spoken[:300])
        self.check(
            "T on the table, with its caption and headers",
            CAPTION in spoken and all(header in spoken for header in HEADERS),
        )

    def end(self):
        """Tab to the terminal, and Ctrl+C there with nothing selected."""
        for _ in range(20):
            since = self.orca.mark()
            key("Tab")
            self.orca.settle(0.4)
            if any(s.startswith(TERMINAL) for s in self.after(since)):
                break
        else:
            raise Failure("Tab never reached the terminal")
        self.press_and_wait(["ctrl+c"], "the end", lambda s: ENDED in s)
        self.check("the end", True)


HEARD = [
    "the MODEL.DAT outcome, as the program said it",
    "the general hint, once, with the first question",
    "each question with its suggestion",
    f"each question within {WORDS_BEFORE_QUESTION} words of Enter",
    "a first error, in full",
    "the same error again, briefly",
    "a second error, in full",
    "the table's arrival",
    "the verdict",
    "the dialog's question as it opens",
    "Tab and Shift+Tab within the dialog",
    "Escape's return to Start again",
    "T on the table, with its caption and headers",
    "the end",
]


def one_run(orca, page, scratch, environment):
    """One load of the page, driven to its end: what Orca did not speak of
    HEARD, and the run."""
    run = Run(orca)
    processes = []
    try:
        run.load(page, scratch, environment, processes)
        run.to_field()
        run.answers()
        run.dialog()
        run.table()
        run.end()
    except Failure as failure:
        print("  stopped: " + str(failure))
    finally:
        stop(processes)
    return [what for what in HEARD if not run.heard.get(what)], run


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: orca_test.py PAGE [RUNS]")
    page = Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 3
    others = other_orcas()
    if others:
        sys.exit(
            "orca_test.py will not run: Orca runs already for this user (process "
            + ", ".join(others)
            + "), and a second Orca would have to stop it. Stop that one first, or run the"
            " test as another user."
        )
    # Stopped from outside (a test's time up), it still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("orca_test.py: stopped"))
    failed = 0
    processes = []
    with tempfile.TemporaryDirectory(prefix="planner-orca-") as folder:
        scratch = Path(folder)
        environment = environment_in(scratch)
        try:
            orca = start_orca(scratch, environment, processes)
            for n in range(1, runs + 1):
                started = time.monotonic()
                mark = orca.mark()
                orca.deadline = started + DEADLINE
                print(f"run {n}:")
                run_folder = scratch / f"run-{n}"
                run_folder.mkdir()
                missing, run = one_run(orca, page, run_folder, environment)
                print("  Orca spoke:")
                for text in orca.spoken()[mark:]:
                    print("    " + text[:300])
                print(f"  words before each question: {run.counts}")
                print(f"  in {time.monotonic() - started:.1f} s")
                for what in missing:
                    print("  not heard: " + what)
                if missing:
                    failed += 1
                else:
                    print("  heard: " + "; ".join(HEARD))
        except Failure as failure:
            print(str(failure))
            failed = runs
        finally:
            stop(processes)
            kept = os.environ.get("ORCA_DEBUG_FILE")
            if kept and orca_debug(scratch).exists():
                shutil.copyfile(orca_debug(scratch), kept)
    print(f"{runs - failed} of {runs} runs heard everything")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
