#!/usr/bin/env python3
"""Start-up at a terminal: the opening lines are out before the first pause,
the rest in stages, and one whole cycle fits in 4 MB of memory (peak resident
size, as /usr/bin/time measures it: a child forked from Python would count
Python's own pages before it runs the planner). The planner's output is a
pseudo-terminal, since it pauses only where a person watches.

Usage: startup_test.py PLANNER
"""

import os
import pty
import select
import subprocess
import sys
import tempfile
import time
import tty

OPENING = b" SEE YOUR FUTURE!  HOW WILL YOU LIVE?  WHAT WILL YOU EARN? \n"
SHAREWARE = b"This program is SHAREWARE"
PEAK_LIMIT_KB = 4096
# Every suggestion typed back, from the one file that holds them.
with open(
    os.path.join(os.path.dirname(__file__), "transcripts", "suggested_with_model.in"), "rb"
) as f:
    SUGGESTED = f.read()
TIME = "/usr/bin/time"


def main():
    planner = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        measure = os.path.join(folder, "peak")
        screen, terminal = pty.openpty()
        tty.setraw(terminal)  # line breaks as the planner writes them
        process = subprocess.Popen(
            [TIME, "-f", "%M", "-o", measure, planner],
            cwd=folder,
            stdin=subprocess.PIPE,
            stdout=terminal,
        )
        os.close(terminal)
        started = time.monotonic()
        received = []  # (seconds since the start, bytes)
        while True:
            ready, _, _ = select.select([screen], [], [], 5)
            if not ready:
                break
            chunk = os.read(screen, 65536)
            received.append((time.monotonic() - started, chunk))
            if b"Starting year (1987) :" in b"".join(c for _, c in received):
                break
        process.stdin.write(SUGGESTED)
        process.stdin.close()
        rest = b""
        while True:
            try:
                chunk = os.read(screen, 65536)
            except OSError:  # the terminal is gone with the planner
                break
            if not chunk:
                break
            rest += chunk
        status = process.wait()
        os.close(screen)
        with open(measure) as peak:
            peak_kb = int(peak.read().split()[-1])

    if not received or not received[0][1].startswith(OPENING):
        failures.append("the opening lines do not come first")
    elif SHAREWARE in received[0][1]:
        failures.append("the shareware notice came with the opening lines")
    shareware_at = next((t for t, c in received if SHAREWARE in c), None)
    if shareware_at is None or received and shareware_at - received[0][0] < 0.1:
        failures.append("no pause between the opening lines and the shareware notice")
    if status != 0 or b"year age   savngs" not in rest:
        failures.append("the cycle did not run (status %d)" % status)
    if peak_kb > PEAK_LIMIT_KB:
        failures.append("peak memory %d kB, more than %d kB" % (peak_kb, PEAK_LIMIT_KB))

    for failure in failures:
        print(failure)
    if not failures:
        print(
            "opening lines after %.3f s, shareware notice after %.3f s, peak memory %d kB"
            % (received[0][0], shareware_at, peak_kb)
        )
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
