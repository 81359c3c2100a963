#!/usr/bin/env python3
"""Differential test: random dialogues through the planner and through the
independent reference model, whose outputs must agree byte for byte.

Usage: differential_test.py [--crlf] [--count N] [--seed S] [--cache DIR] PLANNER [ARGUMENTS...]

PLANNER ARGUMENTS... runs the planner (an emulator and its arguments may come
first). The dialogues come from a seeded generator: realistic answers, the
limits and just past them, zeros and negatives, odd grammar, unreadable words,
CR LF line ends, streams cut short, two or three cycles, with and without a
marked MODEL.DAT, and decimals of up to 32 characters just below or above a
single-precision value. With --crlf the planner's lines end in CR LF, and a CR
before each line break is ignored. With --cache the reference model's output
for each dialogue is kept in DIR, under the digest of the model's own source
and the dialogue, so that the runs for other builds and platforms take it
from there instead of working it out again.
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import struct
import subprocess
import sys
import tempfile
import threading

# The model comes from the checkout, which a test leaves as it was: no
# __pycache__ beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference"))
import planner_model  # noqa: E402

# For each question: a realistic range, its limit, whether decimals are usual.
QUESTIONS = [
    ((1968, 1987), 1987, False),  # year; its range is 1968..1987
    ((18, 55), 55, False),  # age
    ((0, 200000), 1000000, True),  # savings
    ((0, 15000), 15000, True),  # yearly savings
    ((-5, 20), 20, True),  # interest, percent
    ((-5, 15), 15, True),  # inflation, percent
    ((1, 20), 20, True),  # lunch
    ((20, 400), 400, False),  # house, thousands
    ((100, 2000), 2000, False),  # rent
    ((2, 60), 60, False),  # car, thousands
]

ODD = [
    "12abc",
    "1e",
    "1e+",
    "-",
    "+",
    ".",
    "-.",
    "abc",
    "x7",
    "1e5",
    "-.5",
    "1.2.3",
    "007",
    "2E1",
    "5e-1",
    "0.0",
    "-0",
    "1e39",
    "-1e39",
    "1e-50",
    "9" * 32,
    "0x10",
    "inf",
    "$5",
]

MODELS = [None, b"MODELC\n", b"MODELC\n", b"MODELc\n", b"1234\r5C\r\n", b"", b"ABCDE\n"]


def near_single(rng, low, high):
    """A decimal of up to 32 characters just below, on or just above a single."""
    value = rng.uniform(low, high)
    bits = struct.unpack("<I", struct.pack("<f", value))[0] if value >= 0 else None
    single = struct.unpack("<f", struct.pack("<f", value))[0]
    if bits is not None and rng.random() < 0.5:
        # Halfway to the next single up.
        following = struct.unpack("<f", struct.pack("<I", bits + 1))[0]
        single = (single + following) / 2
    digits = rng.randint(17, 26)
    text = "%.*e" % (digits, single)
    mantissa, exponent = text.split("e")
    last = int(mantissa[-1])
    nudge = rng.choice([-1, 0, 1])
    if 0 <= last + nudge <= 9:
        mantissa = mantissa[:-1] + str(last + nudge)
    text = mantissa + "e" + str(int(exponent))
    if rng.random() < 0.5 and abs(single) < 1e15:
        # Positional form, cut to 32 characters.
        text = ("%.*f" % (rng.randint(10, 25), single))[:32].rstrip(".")
    return text[:32]


def answer(rng, index, realistic):
    (low, high), limit, decimals = QUESTIONS[index]
    kind = rng.random() * (0.45 if realistic else 1)
    if kind < 0.45:
        value = rng.uniform(low, high)
        return (
            ("%.2f" % value) if decimals and (realistic or rng.random() < 0.6) else str(int(value))
        )
    if kind < 0.55:
        return rng.choice([str(limit), str(limit + 1), "%.2f" % (limit + 0.01), str(limit - 1)])
    if kind < 0.65:
        return rng.choice(["0", "-1", "-%d" % rng.randint(2, 100), "-0.5"])
    if kind < 0.80:
        return rng.choice(ODD)
    if index == 0 and rng.random() < 0.5:
        return rng.choice(
            [
                "1967.99999999999999999",
                "1968.00000000000000001",
                "1987.00000000000000001",
                "1986.99999999999999999",
            ]
        )
    if index == 1 and rng.random() < 0.5:
        return rng.choice(["0.99999999999999999999", "55.000000000000000001", "30.5"])
    return near_single(rng, low, high)


def dialogue(rng):
    """One stream of answers: bytes, for one to three cycles, maybe cut short.
    Most answer only as a user comparing plans for real would, four to six
    cycles of them: the tables where a rare difference in the last bit of a
    product shows."""
    line_end = rng.choice([b"\n", b"\n", b"\r\n"])
    realistic = rng.random() < 0.6
    parts = []
    for _ in range(rng.randint(4, 6) if realistic else rng.randint(1, 3)):
        for index in range(len(QUESTIONS)):
            parts.append(answer(rng, index, realistic).encode())
            parts.append(rng.choice([b" ", b" ", b"\t", line_end, line_end + line_end]))
        parts.append(line_end)
    data = b"".join(parts)
    if not realistic and rng.random() < 0.2:
        data = data[: rng.randint(0, len(data))]
    return data


def run_planner(command, data, model, crlf):
    with tempfile.TemporaryDirectory() as folder:
        if model is not None:
            with open(os.path.join(folder, "MODEL.DAT"), "wb") as model_file:
                model_file.write(model)
        for _ in range(2):
            result = subprocess.run(
                command,
                cwd=folder,
                input=data,
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
                timeout=120,
            )
            # The planner never fails without a word on standard error, and
            # always prints its opening screen: a silent failure with no
            # output is an emulator that could not start it. Once more.
            if result.returncode == 0 or result.stdout or result.stderr:
                break
            print(
                "the emulator could not start the planner (status %d); trying again"
                % result.returncode
            )
    printed = result.stdout.replace(b"\r\n", b"\n") if crlf else result.stdout
    return result.returncode, printed, result.stderr


MODEL_SOURCE = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "reference", "planner_model.py"
)


def reference(data, model, cache):
    """What the reference model prints for the dialogue, from the cache when
    it holds it."""
    if cache is None:
        return planner_model.Planner(data, model).run().encode("latin-1")
    digest = hashlib.sha256()
    with open(MODEL_SOURCE, "rb") as source:
        digest.update(source.read())
    for part in (data, b"none" if model is None else b"model:" + model):
        digest.update(len(part).to_bytes(8, "little") + part)
    path = os.path.join(cache, digest.hexdigest())
    try:
        with open(path, "rb") as kept:
            return kept.read()
    except FileNotFoundError:
        pass
    expected = planner_model.Planner(data, model).run().encode("latin-1")
    os.makedirs(cache, exist_ok=True)
    partial = "%s.%d.%d" % (path, os.getpid(), threading.get_ident())
    with open(partial, "wb") as kept:
        kept.write(expected)
    os.replace(partial, path)
    return expected


def first_difference(expected, printed):
    expected_lines = expected.split(b"\n")
    printed_lines = printed.split(b"\n")
    for number, (want, got) in enumerate(zip(expected_lines, printed_lines), 1):
        if want != got:
            return "line %d: expected %r, printed %r" % (number, want, got)
    return "expected %d lines, printed %d" % (len(expected_lines), len(printed_lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--crlf", action="store_true")
    parser.add_argument("--count", type=int, default=400)
    parser.add_argument("--seed", type=int, default=1987)
    parser.add_argument("--cache")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = [os.path.abspath(part) if os.path.exists(part) else part for part in options.command]

    rng = random.Random(options.seed)
    cases = [(dialogue(rng), rng.choice(MODELS)) for _ in range(options.count)]

    def check(case):
        data, model = case
        expected = reference(data, model, options.cache)
        status, printed, errors = run_planner(command, data, model, options.crlf)
        if status != 0 or errors or printed != expected:
            return "dialogue %r with MODEL.DAT %r: status %d, standard error %r, %s" % (
                data,
                model,
                status,
                errors[:200],
                first_difference(expected, printed)
                if printed != expected
                else "output as expected",
            )
        return None

    workers = max(2, len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else 2)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        failures = [failure for failure in pool.map(check, cases) if failure]
    for failure in failures[:10]:
        print(failure)
    print(
        "%d of %d dialogues agree with the reference model"
        % (len(cases) - len(failures), len(cases))
    )
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
