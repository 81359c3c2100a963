#!/usr/bin/env python3
"""The tables the reference model prints for a file of answers, as JSON: for
each table the answers it stored (in the units the questions ask) and each
row's fields as printed, each alone, with the year's inflation factor and
the savings in the starting year's dollars, worked out exactly. The browser
tests hold the page's tables and CSV to them.

Usage: reference_rows.py ANSWERS [MODEL]
"""

import json
import os
import re
import sys
from fractions import Fraction

# The model comes from the checkout, which a test leaves as it was: no
# __pycache__ beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reference"))
import planner_model  # noqa: E402

# Each field of a row as the model prints it, without the blanks of its width.
FIELDS = ["%" + precision for precision in re.findall(r"%\d*(\.\d+f)", planner_model.ROW)]
ANSWERS = ["year", "age", "startamt", "annualsav", "interest", "interest2"]
ANSWERS += ["lunch", "house", "rent", "car"]


class Recorder(planner_model.Planner):
    def __init__(self, data, model):
        super().__init__(data, model)
        self.tables = []
        self.stored = {}  # each answer as its question stored it

    def direct(self, name, prompt, limit):
        super().direct(name, prompt, limit)
        # The rates too: in percent, before they become growth factors.
        self.stored[name] = self.f[name]

    def print(self, text, *values):
        if text == planner_model.HEADER[-1]:
            stored = dict(self.stored, year=self.f["year"], age=self.f["age"])
            answers = [stored[name] for name in ANSWERS]
            self.tables.append({"answers": answers, "rows": [], "index": Fraction(1)})
        elif text == planner_model.ROW:
            table = self.tables[-1]
            table["index"] *= Fraction(self.f["interest3"])
            table["rows"].append(
                {
                    "texts": [form % value for form, value in zip(FIELDS, values)],
                    "factor": self.f["interest3"],
                    "real": float(Fraction(self.f["amt"]) / table["index"]),
                }
            )
        super().print(text, *values)


def main():
    recorder = Recorder(*planner_model.read_arguments(sys.argv))
    recorder.run()
    for table in recorder.tables:
        del table["index"]
    json.dump(recorder.tables, sys.stdout)


if __name__ == "__main__":
    main()
