#!/usr/bin/env python3
"""The planner when its surroundings fail: full disks, closed or unreadable
standard streams, readers that vanish or are slow, writers that are slow,
terminals that hang up, and a MODEL.DAT that is no regular file. Each case
runs the real program as a process and checks its exit status, its standard
error and, where it matters, its output.

Usage: failing_surroundings.py PLANNER
"""

import fcntl
import os
import pty
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SUGGESTED = b"1987 31 14000 3800 12 6 3.25 90 750 10\n"
NOTICE = b"MODEL.DAT load failed, using default internal model \n"
SECONDS = 5  # every case ends well within this


class Checker:
    def __init__(self, planner):
        self.planner = planner
        self.failures = 0

    def check(self, name, holds, detail=""):
        if holds:
            print("%s: as expected" % name)
        else:
            print("%s: FAILED %s" % (name, detail))
            self.failures += 1

    def run(self, folder, stdin=None, stdout=None, stderr=subprocess.PIPE, shell_redirects=None):
        """Runs the planner in `folder`; returns (status, standard error, seconds)."""
        started = time.monotonic()
        if shell_redirects is not None:
            # Closing a standard descriptor is the shell's business.
            command = ["bash", "-c", 'exec "$0" ' + shell_redirects, self.planner]
        else:
            command = [self.planner]
        process = subprocess.Popen(command, cwd=folder, stdin=stdin, stdout=stdout, stderr=stderr)
        try:
            _, errors = process.communicate(timeout=SECONDS)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            return None, b"", time.monotonic() - started
        return process.returncode, errors or b"", time.monotonic() - started

    def expect_failure(self, name, result, message):
        status, errors, seconds = result
        expected = b"planner: " + message + b"\n"
        self.check(name, status == 1 and errors == expected,
                   "(status %s after %.1f s, standard error %r, expected status 1 and %r)"
                   % (status, seconds, errors, expected))


def answers_file(folder, cycles):
    path = os.path.join(folder, "answers")
    with open(path, "wb") as answers:
        answers.write(SUGGESTED * cycles)
    return path


def main():
    checker = Checker(os.path.abspath(sys.argv[1]))
    with tempfile.TemporaryDirectory() as folder:
        answers = answers_file(folder, 20)

        # A full disk.
        with open(answers, "rb") as stdin, open("/dev/full", "wb") as full:
            checker.expect_failure("full disk", checker.run(folder, stdin=stdin, stdout=full),
                                   b"cannot write standard output: No space left on device")

        # Closed standard streams, reported before anything is opened or printed.
        checker.expect_failure("standard output closed",
                               checker.run(folder, shell_redirects="<answers >&-"),
                               b"standard output is closed")
        with open(os.path.join(folder, "MODEL.DAT"), "wb") as model:
            model.write(SUGGESTED)  # never to be read as the answers
        with open(os.path.join(folder, "printed"), "wb") as printed:
            checker.expect_failure("standard input closed",
                                   checker.run(folder, stdout=printed, shell_redirects="<&-"),
                                   b"standard input is closed")
        checker.check("nothing printed with standard input closed",
                      os.path.getsize(os.path.join(folder, "printed")) == 0)
        status, errors, _ = checker.run(folder, stdout=subprocess.DEVNULL,
                                        shell_redirects="<&- 2>&-")
        checker.check("standard input and error closed: status 1 and silence", status == 1,
                      "(status %s)" % status)
        os.remove(os.path.join(folder, "MODEL.DAT"))

        # With standard error closed, an ordinary run is ordinary, and a later
        # failure cannot land in a file opened in its place.
        with open(answers, "rb") as stdin, open(os.path.join(folder, "printed"), "wb") as printed:
            status, _, _ = checker.run(folder, stdin=stdin, stdout=printed, stderr=None,
                                       shell_redirects="2>&-")
        with open(os.path.join(folder, "printed"), "rb") as printed:
            whole = printed.read()
        checker.check("standard error closed, ordinary run", status == 0 and
                      whole.count(b"year age   savngs") == 20, "(status %s)" % status)
        with open(answers, "rb") as stdin, open("/dev/full", "wb") as full:
            status, _, _ = checker.run(folder, stdin=stdin, stdout=full, stderr=None,
                                       shell_redirects="2>&-")
        checker.check("standard error closed, full disk: status 1", status == 1,
                      "(status %s)" % status)

        # Standard input that cannot be read.
        with open(os.devnull, "wb") as null:
            checker.expect_failure("standard input is a folder",
                                   checker.run(folder, stdout=null, shell_redirects="</"),
                                   b"cannot read standard input: Is a directory")

        # A terminal whose other side has gone: reading it fails with EIO.
        screen, terminal = pty.openpty()
        os.close(terminal)
        with open(os.devnull, "wb") as null:
            checker.expect_failure("terminal hung up",
                                   checker.run(folder, stdin=screen, stdout=null),
                                   b"cannot read standard input: Input/output error")
        os.close(screen)
        # What nohup leaves when standard input was a terminal: a descriptor
        # that cannot be read.
        with open(os.devnull, "wb") as null:
            checker.expect_failure("standard input write-only, as under nohup",
                                   checker.run(folder, stdout=null, shell_redirects=">/dev/null 0>/dev/null"),
                                   b"cannot read standard input: Bad file descriptor")

        # A non-blocking standard input that has nothing yet is waited on.
        reading, writing = os.pipe()
        fcntl.fcntl(reading, fcntl.F_SETFL, fcntl.fcntl(reading, fcntl.F_GETFL) | os.O_NONBLOCK)

        def late_answers():
            time.sleep(0.5)
            os.write(writing, SUGGESTED)
            os.close(writing)

        writer = threading.Thread(target=late_answers)
        writer.start()
        process = subprocess.Popen([checker.planner], cwd=folder, stdin=reading,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(reading)
        out, errors = process.communicate(timeout=SECONDS)
        writer.join()
        checker.check("non-blocking input waited on", process.returncode == 0 and errors == b""
                      and out.count(b"year age   savngs") == 1,
                      "(status %s, standard error %r)" % (process.returncode, errors))

        # A non-blocking output with a slow reader loses nothing.
        reading, writing = os.pipe()
        fcntl.fcntl(writing, fcntl.F_SETFL, fcntl.fcntl(writing, fcntl.F_GETFL) | os.O_NONBLOCK)
        with open(answers, "rb") as stdin:
            process = subprocess.Popen([checker.planner], cwd=folder, stdin=stdin, stdout=writing,
                                       stderr=subprocess.PIPE)
        os.close(writing)
        received = b""
        while True:
            time.sleep(0.002)
            chunk = os.read(reading, 4096)
            if not chunk:
                break
            received += chunk
        os.close(reading)
        errors = process.stderr.read()
        process.wait()
        with open(answers, "rb") as stdin:
            expected = subprocess.run([checker.planner], cwd=folder, stdin=stdin,
                                      stdout=subprocess.PIPE, check=True).stdout
        checker.check("non-blocking output to a slow reader", process.returncode == 0 and
                      errors == b"" and received == expected,
                      "(status %s, %d of %d bytes, standard error %r)"
                      % (process.returncode, len(received), len(expected), errors))

        # A reader that goes away: the default SIGPIPE ends the program; with
        # SIGPIPE ignored it is an error like any other.
        many = answers_file(folder, 200)
        for ignored in (False, True):
            reading, writing = os.pipe()
            with open(many, "rb") as stdin:
                process = subprocess.Popen(
                    [checker.planner], cwd=folder, stdin=stdin, stdout=writing,
                    stderr=subprocess.PIPE,
                    preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored
                    else (lambda: signal.signal(signal.SIGPIPE, signal.SIG_DFL)))
            os.close(writing)
            os.read(reading, 100)
            os.close(reading)
            try:
                _, errors = process.communicate(timeout=SECONDS)
            except subprocess.TimeoutExpired:
                process.kill()
                _, errors = process.communicate()
            if ignored:
                checker.expect_failure("reader gone, SIGPIPE ignored", (process.returncode, errors, 0),
                                       b"cannot write standard output: Broken pipe")
            else:
                checker.check("reader gone, SIGPIPE by default",
                              process.returncode == -signal.SIGPIPE and errors == b"",
                              "(status %s, standard error %r)" % (process.returncode, errors))

        # A MODEL.DAT that is a pipe, without a writer and with one: the
        # internal model, at once.
        fifo = os.path.join(folder, "MODEL.DAT")
        os.mkfifo(fifo)
        for writer in (False, True):
            holder = os.open(fifo, os.O_RDWR) if writer else None  # a writer that never writes
            with open(answers, "rb") as stdin:
                started = time.monotonic()
                result = subprocess.run([checker.planner], cwd=folder, stdin=stdin,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        timeout=SECONDS)
            name = "MODEL.DAT a pipe " + ("with a writer" if writer else "without a writer")
            checker.check(name, result.returncode == 0 and result.stderr == b"" and
                          NOTICE in result.stdout and time.monotonic() - started < 2,
                          "(status %s)" % result.returncode)
            if holder is not None:
                os.close(holder)
        os.remove(fifo)
        os.mkdir(fifo)
        with open(answers, "rb") as stdin:
            result = subprocess.run([checker.planner], cwd=folder, stdin=stdin,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=SECONDS)
        checker.check("MODEL.DAT a folder", result.returncode == 0 and NOTICE in result.stdout)

    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
