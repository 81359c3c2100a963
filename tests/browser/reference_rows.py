#!/usr/bin/env python3
"""The tables the reference model prints for a file of answers, as JSON: for
each table the answers it stored (in the units the questions ask) and each
row's twelve fields as printed, each alone, with the year's inflation factor
and the savings in the starting year's dollars, worked out exactly. The
browser tests hold the page's tables and CSV to them.

Usage: reference_rows.py ANSWERS [MODEL]
"""

import json
import os
import sys
from fractions import Fraction

# The model comes from the checkout, which a test leaves as it was: no
# __pycache__ beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reference"))
import planner_model  # noqa: E402

# The conversions of a row, piece by piece, as the program prints it.
PIECES = {
    "%4.0f %2.0f %7.0f %7.0f ": ["%.0f", "%.0f", "%.0f", "%.0f"],
    "%7.0f %7.0f ": ["%.0f", "%.0f"],
    "%5.2f %3.0f %2.0f %4.0f": ["%.2f", "%.0f", "%.0f", "%.0f"],
    "%7.0f %3.0f\n": ["%.0f", "%.0f"],
}
ANSWERS = ["year", "age", "startamt", "annualsav", "interest", "interest2"]
ANSWERS += ["lunch", "house", "rent", "car"]


class Recorder(planner_model.Planner):
    def __init__(self, data, model):
        super().__init__(data, model)
        self.tables = []
        self.row = None
        self.stored = {}  # each answer as its question stored it

    def direct(self, name, prompt, limit):
        super().direct(name, prompt, limit)
        # The rates too: in percent, before they become growth factors.
        self.stored[name] = self.f[name]

    def print(self, text, *values):
        if text.startswith("year age"):
            stored = dict(self.stored, year=self.f["year"], age=self.f["age"])
            answers = [stored[name] for name in ANSWERS]
            self.tables.append({"answers": answers, "rows": [], "index": Fraction(1)})
        elif text in PIECES:
            if text.startswith("%4.0f"):
                self.row = {"texts": [], "factor": self.f["interest3"]}
            self.row["texts"] += [form % value for form, value in zip(PIECES[text], values)]
            if text.endswith("\n"):
                table = self.tables[-1]
                table["index"] *= Fraction(self.f["interest3"])
                self.row["real"] = float(Fraction(self.f["amt"]) / table["index"])
                table["rows"].append(self.row)
        super().print(text, *values)


def main():
    recorder = Recorder(*planner_model.read_arguments(sys.argv))
    recorder.run()
    for table in recorder.tables:
        del table["index"]
    json.dump(recorder.tables, sys.stdout)


if __name__ == "__main__":
    main()
