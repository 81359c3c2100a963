#!/usr/bin/env python3
"""Orca, the screen reader, reads the page in Firefox ESR as a person hears it.

    xvfb-run -a dbus-run-session -- python3 orca_test.py PAGE

On the display and D-Bus session it is given, it starts speech-dispatcher with its
dummy output module (no sound device is needed), Orca with its debug file, which
records everything Orca speaks, and Firefox ESR with accessibility on, showing PAGE
(the accessibility bus is started by D-Bus when Orca asks for it). Then, with
xdotool, it presses Tab until Orca speaks the answer field, as a person does, and
types the worked example's answers there, one question at a time, each answer
when Orca has spoken its question. It passes when Orca spoke the first question
(the field's label, and the entry of the log "What the program says"), an answer
as it was typed, the table's arrival and the verdict; otherwise it says what Orca
spoke. Everything it starts, it stops.
"""

import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
FIREFOX = os.environ.get("FIREFOX", "firefox-esr")
ANSWERS = "1987 31 14000 3800 12 6 3.25 90 750 10".split()
FIRST_QUESTION = "Starting year (1987) :"
FIELD = FIRST_QUESTION + " entry 1987"  # as Orca speaks the answer field
QUESTIONS = [
    FIRST_QUESTION,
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
TABLE = "Table 1 is ready: 41 rows, 1988 to 2028."
VERDICT = "Note that the simulation has derived your income."
LOG = "What the program says"
DEADLINE = 240  # seconds for the whole test
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)' ?[\[{]", re.DOTALL)


class Failure(Exception):
    pass


def squeezed(text):
    return re.sub(r"\s+", " ", text).strip()


class Orca:
    """What Orca has spoken, read from its debug file."""

    def __init__(self, debug_file):
        self.debug_file = debug_file
        self.started = time.monotonic()

    def said(self):
        """Each utterance as Orca gave it to speech."""
        if not self.debug_file.exists():
            return []
        return SPOKEN.findall(self.debug_file.read_text(errors="replace"))

    def spoken(self):
        return [squeezed(said) for said in self.said()]

    def wait(self, what, wanted, since=0, seconds=20):
        """Waits until an utterance after the first `since` satisfies `wanted`."""
        end = min(time.monotonic() + seconds, self.started + DEADLINE)
        while time.monotonic() < end:
            spoken = self.spoken()
            for i in range(since, len(spoken)):
                if wanted(spoken[i]):
                    return i
            time.sleep(0.1)
        raise Failure(f"Orca did not speak {what} within {seconds} s")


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
    for process, output in reversed(processes):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        output.close()


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=30)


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


def session(page, scratch, processes):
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
    environment = dict(
        os.environ,
        HOME=str(home),
        XDG_CONFIG_HOME=str(home / ".config"),
        XDG_DATA_HOME=str(home / ".local" / "share"),
        XDG_CACHE_HOME=str(home / ".cache"),
        XDG_RUNTIME_DIR=str(runtime),
        GNOME_ACCESSIBILITY="1",
    )
    start(
        processes,
        scratch / "speech-dispatcher.log",
        ["speech-dispatcher", "--run-single", "--timeout", "0"],
        environment,
    )
    socket = runtime / "speech-dispatcher" / "speechd.sock"
    for _ in range(100):
        if socket.exists():
            break
        time.sleep(0.1)
    else:
        raise Failure("speech-dispatcher made no socket")

    orca = Orca(scratch / "orca-debug.txt")
    prefs = scratch / "orca"
    prefs.mkdir()
    # Orca runs this from its settings as it starts: its debug file is then
    # written a line at a time, so that it can be read as Orca speaks.
    (prefs / "orca-customizations.py").write_text(
        "import orca.debug\n\n"
        "if orca.debug.debugFile:\n"
        "    orca.debug.debugFile.reconfigure(line_buffering=True)\n"
    )
    start(
        processes,
        scratch / "orca.log",
        ["orca", "--replace", "--debug-file", str(orca.debug_file), "-u", str(prefs)],
        environment,
    )
    orca.wait("that it is on", lambda said: "Screen reader on" in said, seconds=30)

    profile = scratch / "profile"
    firefox_profile(profile)
    start(
        processes,
        scratch / "firefox.log",
        [FIREFOX, "--no-remote", "--new-instance", "--profile", str(profile), page.as_uri()],
        environment,
    )
    loaded = orca.wait(
        "the page's loading", lambda said: said.startswith("Finished loading planner"), seconds=60
    )
    # A person listens to the page before moving in it.
    orca.wait(
        "the first question in the log",
        lambda said: said.startswith(LOG) and FIRST_QUESTION in said,
        loaded,
    )
    window = subprocess.run(
        ["xdotool", "search", "--sync", "--name", "planner .*Firefox"],
        capture_output=True,
        text=True,
        check=True,
        timeout=30,
    ).stdout.split()[0]
    since = len(orca.spoken())
    xdotool("windowfocus", "--sync", window)
    try:
        orca.wait("the window", lambda said: "Firefox" in said, since, seconds=3)
    except Failure:
        pass  # it was the active window already

    # Tab, as a person does, until Orca speaks the answer field with its
    # suggestion selected, as Tab leaves it; in focus mode, so that what is
    # typed goes to the field (Orca's Insert+A switches to it, should Orca
    # not have done so).
    field = None
    for _ in range(30):
        since = len(orca.spoken())
        xdotool("key", "Tab")
        try:
            orca.wait("where Tab went", lambda said: said != "tab", since, seconds=5)
        except Failure:
            continue
        time.sleep(0.3)
        spoken = orca.spoken()[since:]
        if any(said.startswith(FIELD + " selected") for said in spoken):
            field = since
            break
        if any(said.startswith(FIELD) for said in spoken):
            xdotool("key", "shift+Tab")  # it came there otherwise: back, to Tab to it
            time.sleep(0.3)
    if field is None:
        raise Failure("Tab never reached the answer field")
    if "Focus mode" not in orca.spoken()[field:]:
        since = len(orca.spoken())
        xdotool("key", "Insert+a")
        orca.wait("that it is in focus mode", lambda said: said == "Focus mode", since, 5)

    # Each answer typed when Orca has spoken its question; the last one's
    # table comes with its verdict and the next question.
    asked = loaded
    for i, answer in enumerate(ANSWERS):
        if i > 0:
            # Pacing only: a person who missed the question types on all the same.
            question = squeezed(QUESTIONS[i])
            try:
                asked = orca.wait("the question", lambda said: question in said, asked, 10)
            except Failure:
                print(f'Orca did not speak "{question}"; typing on')
        xdotool("type", "--delay", "60", answer)
        xdotool("key", "Return")
    orca.wait("the table's arrival", lambda said: TABLE in said, asked, seconds=30)
    orca.wait("the verdict", lambda said: VERDICT in said, asked, seconds=30)
    # What else is said together with them, and once the next question is asked.
    time.sleep(2)
    return orca.said(), loaded, field


def echoed(said):
    """The answers as Orca echoed their keys, one by one, each key's name with
    a space after it (unlike the field's text, which it speaks too); Return
    ends each answer."""
    typed = [""]
    for key in (text.strip() for text in said if text.endswith(" ")):
        if key == "return":
            typed.append("")
        elif len(key) == 1 or key == "dot":
            typed[-1] += "." if key == "dot" else key
    return typed[:-1]


def check(said, loaded, field):
    """What a person must have heard: each a failure that names it."""
    spoken = [squeezed(text) for text in said]
    after = spoken[loaded:]
    typed = echoed(said[field:])
    print("Orca echoed the answers typed as: " + " ".join(typed))
    heard = {
        "the first question, as the log's entry": any(
            said.startswith(LOG) and FIRST_QUESTION in said for said in after
        ),
        "the first question, as the answer field's label": any(
            said.startswith(FIELD) for said in spoken[field:]
        ),
        "an answer as it was typed": any(answer in typed for answer in ANSWERS),
        "the table's arrival": any(TABLE in said for said in after),
        "the verdict": any(VERDICT in said for said in after),
    }
    return [what for what, ok in heard.items() if not ok]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: orca_test.py PAGE")
    page = Path(sys.argv[1]).resolve()
    started = time.monotonic()
    processes = []
    with tempfile.TemporaryDirectory(prefix="planner-orca-") as folder:
        scratch = Path(folder)
        try:
            said, loaded, field = session(page, scratch, processes)
            missing = check(said, loaded, field)
        except Failure as failure:
            missing = [str(failure)]
        finally:
            stop(processes)
        print("Orca spoke:")
        for text in Orca(scratch / "orca-debug.txt").spoken():
            print("  " + text[:300])
        print(f"in {time.monotonic() - started:.1f} s")
        if missing:
            for what in missing:
                print("not heard: " + what)
            sys.exit(1)
        print("heard: the first question, an answer, the table's arrival and the verdict")


if __name__ == "__main__":
    main()
