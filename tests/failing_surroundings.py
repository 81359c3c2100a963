#!/usr/bin/env python3
"""The planner when its surroundings fail: full disks, closed or unreadable
standard streams, readers that vanish or are slow, writers that are slow,
terminals that hang up, and a MODEL.DAT that is no regular file, is there
but cannot be opened or read, or is 100 MB of one line. Each case
is a row of CASES: the surroundings it sets up and what the planner must do
in them (its exit status, its standard error and, where it matters, its
output). One runner runs them all on the real program, as a process.

Memory that runs out is a case of its own: the planner run under every
limit of its address space from 4 MB below what it needs up to that.

Usage: failing_surroundings.py [--host] [--sanitized] PLANNER [ARGUMENTS...]

PLANNER ARGUMENTS... runs the planner. With --host it is the wasm program
under node (node planner.js), whose streams are its host's: only the cases
that hold for any host run: node itself puts the null device on a closed
standard descriptor before the program starts, and ignores SIGPIPE (and it
needs gigabytes of address space for itself). A planner built with the
sanitizers (--sanitized) runs every case but those their own workings
cannot stand, which the run names: they take terabytes of address space,
and their checks need file descriptors.
"""

import argparse
import ctypes
import fcntl
import os
import pty
import resource
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty
from dataclasses import dataclass
from typing import Callable, Optional

# Every suggestion typed back, from the one file that holds them.
with open(
    os.path.join(os.path.dirname(__file__), "transcripts", "suggested_with_model.in"), "rb"
) as f:
    SUGGESTED = f.read()
NOTICE = b"MODEL.DAT load failed, using default internal model \n"
HEADER = b"year age   savngs"
SECONDS = 5  # every case ends well within this
OPENING = b" SEE YOUR FUTURE!"
LIBC = ctypes.CDLL(None, use_errno=True)


@dataclass
class Result:
    status: Optional[int]  # None when it had to be killed
    output: bytes  # standard output, where the case keeps it
    errors: bytes  # standard error, where the case keeps it
    seconds: float


@dataclass
class Case:
    name: str
    # Standard input: the name of a file of the folder, "closed", or a
    # function of the folder that returns a readable descriptor.
    stdin: object = "answers"
    # Standard output: "keep" (a file read afterwards), "null", "full",
    # "closed", or a function of the folder that returns (descriptor,
    # a function that returns what was read).
    stdout: object = "keep"
    # Standard error: "keep" or "closed".
    stderr: str = "keep"
    model: Optional[Callable] = None  # makes MODEL.DAT in the folder
    sigpipe: str = "default"  # or "ignored"
    # The most bytes a file may be written to, with SIGXFSZ ignored.
    file_size_limit: Optional[int] = None
    # Without the capabilities by which root reads any file: a file without
    # read permission is refused to root too.
    unprivileged: bool = False
    # Called with the running planner's process once standard output, a
    # function's, has shown the opening lines.
    after_opening: Optional[Callable] = None
    expect: Callable = None  # of the Result and the runner: None, or what is wrong
    host: bool = False  # whether it holds for the program under node too
    # Why the sanitizers cannot stand the case, if they cannot.
    not_sanitized: Optional[str] = None
    # A case that runs the planner itself, a function of the runner: None,
    # or what is wrong. It has no surroundings of the fields above.
    runs: Optional[Callable] = None


def fails_with(message, under_node=None):
    """Status 1 and the one line of `message`; under node, of `under_node`
    where the wasm program's C library words the error otherwise."""

    def check(result, runner):
        words = under_node if runner.host and under_node else message
        expected = b"planner: " + words + b"\n"
        if result.status == 1 and result.errors == expected:
            return None
        return "status %s after %.1f s, standard error %r, expected status 1 and %r" % (
            result.status,
            result.seconds,
            result.errors,
            expected,
        )

    return check


def status_is(status, tables=None):
    def check(result, runner):
        if result.status != status:
            return "status %s, expected %s" % (result.status, status)
        if tables is not None and result.output.count(HEADER) != tables:
            return "%d tables, expected %d" % (result.output.count(HEADER), tables)
        return None

    return check


def all_of(*checks):
    def check(result, runner):
        for one in checks:
            wrong = one(result, runner)
            if wrong:
                return wrong
        return None

    return check


def quiet(result, runner):
    return None if result.errors == b"" else "standard error %r" % result.errors


def nothing_printed(result, runner):
    return None if result.output == b"" else "printed %d bytes" % len(result.output)


def killed_by_sigpipe(result, runner):
    if result.status == -signal.SIGPIPE and result.errors == b"":
        return None
    return "status %s, standard error %r" % (result.status, result.errors)


def same_as_plain_run(result, runner):
    expected = runner.plain_run()
    if result.status == 0 and result.errors == b"" and result.output == expected:
        return None
    return "status %s, %d of %d bytes, standard error %r" % (
        result.status,
        len(result.output),
        len(expected),
        result.errors,
    )


def internal_model_said(reason, under_node=None, tables=20):
    """The internal model for every cycle, `tables` of them, the file named
    in one line with `reason` (under node, `under_node` where its C library
    words it otherwise), and status 1 at the end of the input."""

    def check(result, runner):
        words = under_node if runner.host and under_node else reason
        expected = b"planner: cannot read MODEL.DAT: " + words + b"\n"
        found = result.output.count(HEADER)
        if result.status == 1 and result.errors == expected and NOTICE in result.output:
            return None if found == tables else "%d tables, expected %d" % (found, tables)
        return "status %s, standard error %r, notice %s, expected status 1 and %r" % (
            result.status,
            result.errors,
            NOTICE in result.output,
            expected,
        )

    return check


def marked_within(seconds):
    def check(result, runner):
        if result.status == 0 and result.errors == b"" and NOTICE not in result.output:
            return None if result.seconds < seconds else "took %.1f s" % result.seconds
        return "status %s, standard error %r, notice %s" % (
            result.status,
            result.errors,
            NOTICE in result.output,
        )

    return check


def internal_model_at_once(result, runner):
    if result.status == 0 and result.errors == b"" and NOTICE in result.output:
        return None if result.seconds < 2 else "took %.1f s" % result.seconds
    return "status %s, standard error %r, notice %s" % (
        result.status,
        result.errors,
        NOTICE in result.output,
    )


# --- Surroundings that take more than a file --------------------------------


def hung_up_terminal(folder):
    """A terminal whose other side has gone: reading it fails with EIO."""
    screen, terminal = pty.openpty()
    os.close(terminal)
    return screen


def write_only(folder):
    """What nohup leaves when standard input was a terminal: a descriptor
    that cannot be read."""
    return os.open(os.devnull, os.O_WRONLY)


def late_nonblocking_answers(folder):
    """A non-blocking pipe whose answers come half a second late."""
    reading, writing = os.pipe()
    flags = fcntl.fcntl(reading, fcntl.F_GETFL)
    fcntl.fcntl(reading, fcntl.F_SETFL, flags | os.O_NONBLOCK)

    def answer_late():
        time.sleep(0.5)
        os.write(writing, SUGGESTED)
        os.close(writing)

    threading.Thread(target=answer_late, daemon=True).start()
    return reading


def read_in_background(fd, size, pause=0.0, awaited=None):
    """Reads `fd` in a thread of its own, `size` bytes at a time, each after
    `pause` seconds, until its end or until it is gone with the planner,
    then closes it. Returns a function that waits for the end and returns
    what was read; with `awaited`, it has an `event` set once those bytes
    have come."""
    received = []
    event = threading.Event()

    def read():
        while True:
            time.sleep(pause)
            try:
                chunk = os.read(fd, size)
            except OSError:  # a terminal gone with the planner
                break
            if not chunk:
                break
            received.append(chunk)
            if awaited is not None and awaited in b"".join(received):
                event.set()
        os.close(fd)

    reader = threading.Thread(target=read)
    reader.start()

    def result():
        reader.join(SECONDS)
        return b"".join(received)

    result.event = event
    return result


def slow_nonblocking_reader(folder):
    """A non-blocking pipe read a little at a time."""
    reading, writing = os.pipe()
    flags = fcntl.fcntl(writing, fcntl.F_GETFL)
    fcntl.fcntl(writing, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    return writing, read_in_background(reading, 4096, pause=0.002)


def reader_that_goes(folder):
    """A pipe whose reader takes 100 bytes and goes away."""
    reading, writing = os.pipe()

    def read_and_go():
        os.read(reading, 100)
        os.close(reading)

    threading.Thread(target=read_and_go, daemon=True).start()
    return writing, lambda: b""


def fifo(folder, with_writer):
    path = os.path.join(folder, "MODEL.DAT")
    os.mkfifo(path)
    if with_writer:
        return os.open(path, os.O_RDWR)  # a writer that never writes
    return None


def model_without_permission(folder):
    path = os.path.join(folder, "MODEL.DAT")
    with open(path, "wb") as model:
        model.write(b"12345C\n")
    os.chmod(path, 0)


def model_in_a_loop(folder):
    os.symlink("MODEL.DAT", os.path.join(folder, "MODEL.DAT"))


def marked_model(folder):
    with open(os.path.join(folder, "MODEL.DAT"), "wb") as model:
        model.write(b"12345C\n")


def terminal(folder):
    """A terminal, read as the planner writes to it: the planner pauses
    after its opening lines, and the case is told when they are out."""
    screen, side = pty.openpty()
    tty.setraw(side)  # line breaks as the planner writes them
    return side, read_in_background(screen, 65536, awaited=OPENING)


def no_descriptor_left(process):
    """During the pause after the opening lines, before the planner opens
    MODEL.DAT, it may have no descriptor beyond its standard three (a
    dynamically linked program needs one more to start)."""
    resource.prlimit(process.pid, resource.RLIMIT_NOFILE, (3, 3))


def unreadable_model(folder):
    # It opens as a regular file, and every read of it fails with EIO: the
    # program's own memory, read from address 0.
    os.symlink("/proc/self/mem", os.path.join(folder, "MODEL.DAT"))


def model_of_carriage_returns(folder):
    # 100 MB of carriage returns, which do not count toward the first line's
    # 99 characters, before the mark.
    with open(os.path.join(folder, "MODEL.DAT"), "wb") as model:
        model.write(b"\r" * 100_000_000 + b"12345C\n")


def marked_model_of_answers(folder):
    # A MODEL.DAT that holds answers: never to be read as standard input.
    with open(os.path.join(folder, "MODEL.DAT"), "wb") as model:
        model.write(SUGGESTED)


# --- Memory that runs out --------------------------------------------------

MEMORY_EXHAUSTED = b"planner: memory exhausted\n"
KB = 1024


def limited(runner, limit):
    """The planner answering 20 cycles into a pipe, its address space limited
    to `limit` bytes."""

    def surroundings():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    with tempfile.TemporaryDirectory() as folder:
        started = time.monotonic()
        done = subprocess.run(
            runner.command,
            cwd=folder,
            input=SUGGESTED * 20,
            capture_output=True,
            preexec_fn=surroundings,
            timeout=SECONDS,
        )
        return Result(done.returncode, done.stdout, done.stderr, time.monotonic() - started)


def outcome_under_limit(result, expected):
    """What the planner did under a limit: "ran", "memory exhausted", "not
    started" (the loader, or the C library's start-up, found too little room
    before the planner's own code ran), or None for anything else."""
    if result.status == 0 and result.errors == b"" and result.output == expected:
        return "ran"
    if (
        result.status == 1
        and result.errors == MEMORY_EXHAUSTED
        and expected.startswith(result.output)
    ):
        return "memory exhausted"
    # What the dynamic loader and glibc's own start-up say when they find
    # too little room; a static program's start-up may be killed instead.
    loader = result.status == 127 and any(
        words in result.errors
        for words in (
            b"error while loading shared libraries",
            b"out of memory",
            b"Fatal glibc error",
        )
    )
    killed = result.status == -signal.SIGSEGV and result.errors == b""
    if result.output == b"" and (loader or killed):
        return "not started"
    return None


def memory_runs_out(runner):
    """Under every limit of the address space, 16 KB apart, from 4 MB below
    the least the planner runs in up to that: it runs, or says that memory
    is exhausted with status 1 (never an abort), or had no room to start.
    Memory must run out for at least one of them."""
    expected = runner.plain_run()
    # The least limit it runs in, to 16 KB.
    low, high = 64 * KB, 256 * 1024 * KB
    if outcome_under_limit(limited(runner, high), expected) != "ran":
        return "the planner does not run in %d MB of address space" % (high // (1024 * KB))
    while high - low > 16 * KB:
        middle = (low + high) // 2
        if outcome_under_limit(limited(runner, middle), expected) == "ran":
            high = middle
        else:
            low = middle
    seen = {}
    for limit in range(max(high - 4096 * KB, 64 * KB), high + 1, 16 * KB):
        result = limited(runner, limit)
        outcome = outcome_under_limit(result, expected)
        if outcome is None:
            return "under a limit of %d KB: status %s, standard error %r, %d bytes printed" % (
                limit // KB,
                result.status,
                result.errors[:200],
                len(result.output),
            )
        seen.setdefault(outcome, limit // KB)
    if "memory exhausted" not in seen:
        return "memory never ran out between the loader and the run: %s" % seen
    return None


CASES = [
    Case(
        "memory exhausted under a limit of the address space",
        runs=memory_runs_out,
        not_sanitized="they take more address space than any limit of it leaves",
    ),
    Case(
        "full disk",
        stdout="full",
        expect=fails_with(b"cannot write standard output: No space left on device"),
        host=True,
    ),
    Case(
        "standard output closed", stdout="closed", expect=fails_with(b"standard output is closed")
    ),
    Case(
        "standard input closed, before anything is printed",
        stdin="closed",
        model=marked_model_of_answers,
        expect=all_of(fails_with(b"standard input is closed"), nothing_printed),
    ),
    Case(
        "standard input and error closed: status 1 and silence",
        stdin="closed",
        stdout="null",
        stderr="closed",
        expect=status_is(1),
    ),
    Case(
        "standard error closed, ordinary run",
        stderr="closed",
        expect=status_is(0, tables=20),
        host=True,
    ),
    Case(
        "standard error closed, full disk: status 1",
        stdout="full",
        stderr="closed",
        expect=status_is(1),
        host=True,
    ),
    Case(
        "standard input is a folder",
        stdin=".",
        stdout="null",
        expect=fails_with(b"cannot read standard input: Is a directory"),
        host=True,
    ),
    Case(
        "terminal hung up",
        stdin=hung_up_terminal,
        stdout="null",
        expect=fails_with(
            b"cannot read standard input: Input/output error",
            under_node=b"cannot read standard input: I/O error",
        ),
        host=True,
    ),
    Case(
        "output past the file size limit, SIGXFSZ ignored",
        file_size_limit=1000,
        expect=fails_with(b"cannot write standard output: File too large"),
        host=True,
    ),
    Case(
        "standard input write-only, as under nohup",
        stdin=write_only,
        stdout="null",
        expect=fails_with(b"cannot read standard input: Bad file descriptor"),
        host=True,
    ),
    Case(
        "non-blocking input waited on",
        stdin=late_nonblocking_answers,
        expect=all_of(status_is(0, tables=1), quiet),
        host=True,
    ),
    Case(
        "non-blocking output to a slow reader",
        stdout=slow_nonblocking_reader,
        expect=same_as_plain_run,
        host=True,
    ),
    # A reader that goes away: the default SIGPIPE ends the program; with
    # SIGPIPE ignored it is an error like any other.
    Case(
        "reader gone, SIGPIPE by default",
        stdin="many",
        stdout=reader_that_goes,
        expect=killed_by_sigpipe,
    ),
    Case(
        "reader gone, SIGPIPE ignored",
        stdin="many",
        stdout=reader_that_goes,
        sigpipe="ignored",
        expect=fails_with(b"cannot write standard output: Broken pipe"),
        host=True,
    ),
    # A MODEL.DAT that is no regular file: the internal model, at once.
    Case(
        "MODEL.DAT a pipe without a writer",
        model=lambda folder: fifo(folder, False),
        expect=internal_model_at_once,
        host=True,
    ),
    Case(
        "MODEL.DAT a pipe with a writer",
        model=lambda folder: fifo(folder, True),
        expect=internal_model_at_once,
        host=True,
    ),
    Case(
        "MODEL.DAT a folder",
        model=lambda folder: os.mkdir(os.path.join(folder, "MODEL.DAT")),
        expect=internal_model_at_once,
        host=True,
    ),
    # One that is there and cannot be opened or read is said so, and is the
    # internal model; the run goes on, and its status says so at the end.
    Case(
        "MODEL.DAT that cannot be read",
        model=unreadable_model,
        expect=internal_model_said(b"Input/output error", under_node=b"I/O error"),
        host=True,
    ),
    Case(
        "MODEL.DAT without read permission, even for root",
        model=model_without_permission,
        unprivileged=True,
        expect=internal_model_said(b"Permission denied"),
        host=True,
    ),
    Case(
        "MODEL.DAT a loop of symbolic links",
        model=model_in_a_loop,
        expect=internal_model_said(
            b"Too many levels of symbolic links", under_node=b"Symbolic link loop"
        ),
        host=True,
    ),
    Case(
        "MODEL.DAT with no descriptor left",
        model=marked_model,
        stdin="two",
        stdout=terminal,
        after_opening=no_descriptor_left,
        expect=internal_model_said(
            b"Too many open files", under_node=b"No file descriptors available", tables=2
        ),
        host=True,
        not_sanitized="their checks of memory need file descriptors",
    ),
    # A first line of carriage returns is read in blocks, not byte by byte.
    Case(
        "MODEL.DAT of 100 MB of carriage returns",
        model=model_of_carriage_returns,
        expect=marked_within(5),
        host=True,
    ),
]


def drop_file_capabilities():
    """Takes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH out of this process's
    bounding set, before it runs the planner: a program run as root then
    has every capability but those. A user other than root has neither to
    lose."""
    pr_capbset_drop = 24
    for capability in (1, 2):  # CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH
        if LIBC.prctl(pr_capbset_drop, capability, 0, 0, 0) != 0 and os.geteuid() == 0:
            raise OSError(ctypes.get_errno(), "root cannot give up reading every file")


class Runner:
    def __init__(self, command, host):
        self.command = command
        self.host = host  # the wasm program under node
        self.plain = None

    def plain_run(self):
        """What the planner prints for the answers in a plain pipe."""
        if self.plain is None:
            with tempfile.TemporaryDirectory() as folder:
                self.plain = subprocess.run(
                    self.command,
                    cwd=folder,
                    input=SUGGESTED * 20,
                    stdout=subprocess.PIPE,
                    check=True,
                ).stdout
        return self.plain

    def run(self, case):
        with tempfile.TemporaryDirectory() as folder:
            for name, cycles in (("answers", 20), ("many", 200), ("two", 2)):
                with open(os.path.join(folder, name), "wb") as answers:
                    answers.write(SUGGESTED * cycles)
            holder = case.model(folder) if case.model else None
            opened = []  # descriptors of ours, closed once the planner runs

            def own(fd):
                opened.append(fd)
                return fd

            # The shell closes what the case wants closed; the planner then
            # finds the descriptor closed at its start.
            redirects = []
            if case.stdin == "closed":
                stdin = subprocess.DEVNULL
                redirects.append("<&-")
            elif callable(case.stdin):
                stdin = own(case.stdin(folder))
            elif case.stdin == ".":
                stdin = own(os.open(folder, os.O_RDONLY))
            else:
                stdin = own(os.open(os.path.join(folder, case.stdin), os.O_RDONLY))

            collect = None
            kept = os.path.join(folder, "printed")
            if case.stdout == "closed":
                stdout = subprocess.DEVNULL
                redirects.append(">&-")
            elif case.stdout == "null":
                stdout = subprocess.DEVNULL
            elif case.stdout == "full":
                stdout = own(os.open("/dev/full", os.O_WRONLY))
            elif callable(case.stdout):
                fd, collect = case.stdout(folder)
                stdout = own(fd)
            else:
                stdout = own(os.open(kept, os.O_WRONLY | os.O_CREAT, 0o600))
            stderr = subprocess.PIPE
            if case.stderr == "closed":
                stderr = None
                redirects.append("2>&-")

            command = self.command
            if redirects:
                command = ["bash", "-c", 'exec "$0" "$@" ' + " ".join(redirects)] + command
            ignore = case.sigpipe == "ignored"

            def surroundings():
                signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignore else signal.SIG_DFL)
                if case.file_size_limit is not None:
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                    limit = case.file_size_limit
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                if case.unprivileged:
                    drop_file_capabilities()

            started = time.monotonic()
            process = subprocess.Popen(
                command,
                cwd=folder,
                stdin=stdin,
                stdout=stdout,
                stderr=stderr,
                preexec_fn=surroundings,
            )
            for fd in opened:
                os.close(fd)
            if case.after_opening is not None:
                if collect.event.wait(SECONDS):
                    case.after_opening(process)
            try:
                _, errors = process.communicate(timeout=SECONDS)
                status = process.returncode
            except subprocess.TimeoutExpired:
                process.kill()
                _, errors = process.communicate()
                status = None
            seconds = time.monotonic() - started
            if holder is not None:
                os.close(holder)
            if collect is not None:
                output = collect()
            elif os.path.exists(kept):
                with open(kept, "rb") as printed:
                    output = printed.read()
            else:
                output = b""
            return Result(status, output, errors or b"", seconds)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", action="store_true")
    parser.add_argument("--sanitized", action="store_true")
    parser.add_argument("planner", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    command = [
        os.path.abspath(part) if os.path.exists(part) else part for part in arguments.planner
    ]
    runner = Runner(command, arguments.host)
    failures = 0
    for case in CASES:
        if arguments.host and not case.host:
            continue
        if arguments.sanitized and case.not_sanitized:
            print("%s: left out under the sanitizers: %s" % (case.name, case.not_sanitized))
            continue
        if case.runs is not None:
            wrong = case.runs(runner)
        else:
            wrong = case.expect(runner.run(case), runner)
        if wrong:
            print("%s: FAILED (%s)" % (case.name, wrong))
            failures += 1
        else:
            print("%s: as expected" % case.name)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
