#!/usr/bin/env python3
"""An independent model of the planner, for checking expected transcripts.

Usage: planner_model.py ANSWERS_FILE [MODEL_FILE]

Prints what the planner prints for the answers in ANSWERS_FILE, with
MODEL_FILE as its MODEL.DAT (none when left out), pauses left out. It shares
no code with the program: decimal answers are converted with exact rational
arithmetic, the printed numbers come from Python's own exact formatting, and
the single-precision stores are done by hand on the bit patterns.
"""

import struct
import sys
from fractions import Fraction

LARGEST_SINGLE = struct.unpack("<f", struct.pack("<I", 0x7F7FFFFF))[0]

# The table's two header lines, and the format of a row: its year, age,
# savings, their increase, interest, yearly savings, lunch, house, car,
# rent, expenses and salary.
HEADER = (
    "     your  total  incre     ann  annual       *K  new mnth  exp  sal \n",
    "year age   savngs  ase      int  savngs  lnch hse car rent  nse  ary \n",
)
ROW = "%4.0f %2.0f %7.0f %7.0f %7.0f %7.0f %5.2f %3.0f %2.0f %4.0f%7.0f %3.0f\n"


def single_bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


def single_from_bits(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def toward_zero(exact):
    """The single-precision value toward zero of an exact number (a Fraction
    or a float), as a float."""
    if isinstance(exact, float) and exact == 0:
        return exact  # a zero keeps its sign
    exact = Fraction(exact)
    if exact == 0:
        return 0.0
    negative = exact < 0
    magnitude = -exact if negative else exact
    if magnitude >= Fraction(LARGEST_SINGLE):
        result = LARGEST_SINGLE
    else:
        # Start from a nearby single and walk to the largest one not above.
        guess = float(magnitude)
        try:
            candidate = struct.unpack("<f", struct.pack("<f", guess))[0]
        except OverflowError:
            candidate = LARGEST_SINGLE
        bits = single_bits(candidate)
        while bits > 0 and Fraction(single_from_bits(bits)) > magnitude:
            bits -= 1
        while Fraction(single_from_bits(bits + 1)) <= magnitude:
            bits += 1
        result = single_from_bits(bits)
    return -result if negative else result


def store(value):
    """A double stored in a single field."""
    return toward_zero(value)


class Input:
    """The answers, read as the planner reads them."""

    WHITE = b" \t\n\r\x0b\x0c"

    def __init__(self, data):
        self.data = data
        self.at = 0

    def peek(self):
        return self.data[self.at] if self.at < len(self.data) else None

    def read(self):
        """Returns ('number', Fraction), ('none', None) or ('end', None)."""
        while self.peek() is not None and self.peek() in self.WHITE:
            self.at += 1
        if self.peek() is None:
            return ("end", None)
        text = self.take()
        if not text:
            while self.peek() is not None and self.peek() != ord("\n"):
                self.at += 1
            if self.peek() == ord("\n"):
                self.at += 1
            return ("none", None)
        return ("number", self.value(text))

    def take(self):
        """The longest run of at most 32 characters that forms or begins a number."""
        text = ""
        state = "start"
        while len(text) < 32 and self.peek() is not None:
            c = chr(self.peek())
            following = self.follow(state, c)
            if following is None:
                break
            state = following
            text += c
            self.at += 1
        return text

    @staticmethod
    def follow(state, c):
        digit = c in "0123456789"
        if state == "start" and c in "+-":
            return "sign"
        if state in ("start", "sign"):
            if c == ".":
                return "point"
            return "whole" if digit else None
        if state == "point":
            return "fraction" if digit else None
        if state == "whole" and c == ".":
            return "fraction"
        if state in ("whole", "fraction"):
            if c in "eE":
                return "exponent"
            return state if digit else None
        if state == "exponent" and c in "+-":
            return "exponent sign"
        if state in ("exponent", "exponent sign", "exponent digits"):
            return "exponent digits" if digit else None
        return None

    @staticmethod
    def value(text):
        """The exact value of a taken text: its digits, its exponent if it has digits."""
        mantissa, _, exponent = text.lower().partition("e")
        sign = -1 if mantissa.startswith("-") else 1
        mantissa = mantissa.lstrip("+-")
        whole, _, fraction = mantissa.partition(".")
        digits = whole + fraction
        if not digits:
            return Fraction(0)
        if sign < 0 and int(digits) == 0:
            return -0.0  # as the C library reads "-0"
        exponent_digits = exponent.lstrip("+-")
        power = int(exponent_digits) if exponent_digits else 0
        if exponent.startswith("-"):
            power = -power
        power -= len(fraction)
        # Far beyond the single range either way; keep the numbers small.
        power = max(min(power, 400), -400)
        value = Fraction(int(digits)) * Fraction(10) ** power
        return value * sign


class EndOfInput(Exception):
    pass


class Planner:
    def __init__(self, data, model):
        self.input = Input(data)
        self.model = model
        self.out = []
        self.f = dict.fromkeys(
            "year age startamt annualsav interest interest2 interest3 earnint amt oldamt "
            "lunch house car rent yearexp brokeat gsinc temp cadjust".split(),
            0.0,
        )
        self.seed = 0

    def print(self, text, *values):
        # Only %W.Pf and %% occur; Python's % formatting agrees with C's.
        self.out.append(text % values if values else text.replace("%%", "%"))

    def read(self):
        kind, value = self.input.read()
        if kind == "end":
            raise EndOfInput()
        return kind, value

    # Start-up ------------------------------------------------------------
    def intro(self):
        self.print(" SEE YOUR FUTURE!  HOW WILL YOU LIVE?  WHAT WILL YOU EARN? \n")
        self.print(" SEE YOUR FUTURE!  RICH/POOR/WEALTH/POVERTY \n")
        self.print(" >>>--->  Calderwynn Lumetra Planner 6.3b <---<<<  \n")
        self.print("   < The most IMPORTANT program in the world >   \n")
        self.print("       < This program can SAVE YOUR LIFE > \n\n")
        self.print(
            "This program is SHAREWARE: copy it and share it freely with your friends.\n"
            "If you find it useful, a contribution of any size is most welcome.\n"
            "   Send your contribution or your order to:\n"
            "   Lumetra Softworks, 7 Quobble Row, Wispendale-on-Mere, Norvane 40417\n"
            "   Every contributor may ask for a disk with the newest version.\n"
            "      Disk of the newest version ..................  $10\n"
            "      Registered copy with a printed manual .......  $25\n"
            "      Advanced version, valid for every year ......  $45\n"
        )
        self.probe()

    def probe(self):
        card = bytearray()
        if self.model is None:
            sixth = ord("x")
        else:
            for byte in self.model:
                if len(card) == 99 or byte == 26:
                    break
                if byte == ord("\r"):
                    continue
                card.append(byte)
                if byte == ord("\n"):
                    break
            sixth = card[5] if len(card) > 5 else 0
        if sixth != ord("C"):
            self.print("MODEL.DAT load failed, using default internal model \n")
            self.f["cadjust"] = 700.0

    def help(self):
        self.print("The Calderwynn Lumetra Planner is an accurate view of YOUR future\n")
        self.print("                Use the information wisely.        \n")
        self.print("Remember, this is the MOST important program in the world.\n")
        self.print("   The internal model is superior to models used by  \n")
        self.print("Quorvex, Brandlemoor & Sisk, Tallowmere. Thousands of factors are evaluated.\n")
        self.print("Answer the questions with numbers that seem reasonable to YOU\n")
        self.print("Use the same format as the suggested value in parenthesis.   \n")

    # The cycle -------------------------------------------------------------
    def initval(self):
        for name, value in [
            ("year", 1987),
            ("age", 31),
            ("startamt", 14000),
            ("annualsav", 3800),
            ("interest", 1.12),
            ("interest2", 1.06),
            ("lunch", 3.25),
            ("house", 90),
            ("car", 10),
            ("rent", 700),
        ]:
            self.f[name] = store(value)

    def err(self, limit):
        self.print("This model is not valid for that value \n")
        self.print("The value has been reset to %10.f \n", limit)

    def request(self, name):
        kind, value = self.read()
        if kind == "number":
            self.f["temp"] = store(value)
            if self.f["temp"] != 0:
                self.f[name] = self.f["temp"]

    def direct(self, name, prompt, limit):
        self.print(prompt, self.f[name])
        kind, value = self.read()
        if kind == "number":
            self.f[name] = store(value)
        if self.f[name] > limit:
            self.err(limit)
            self.f[name] = store(limit)

    def rate(self, name, prompt, limit):
        f = self.f
        f[name] = store((f[name] - 1) * 100)
        self.direct(name, prompt, limit)
        f[name] = store(f[name] / 100 + 1)

    def getvals(self):
        f = self.f
        self.print("\n")
        self.print("Starting year (%4.0f) :", f["year"])
        self.request("year")
        if f["year"] > 1987:
            self.print("This model is not valid after 1987\n")
            self.print("Please order the advanced version.\n")
            self.print("Years from 1968 to 1987 may be used \n")
            f["year"] = 1987.0
        if f["year"] < 1968:
            self.print("This model is not valid before 1968\n")
            self.print("Please order the advanced version.\n")
            self.print("More recent values may be used \n")
            f["year"] = 1987.0
        self.print("How old are you? (%3.0f years) :", f["age"])
        self.request("age")
        if f["age"] > 55:
            self.err(55)
            f["age"] = 55.0
        self.direct("startamt", "How much have you already saved? $(%6.0f) :", 1000000)
        self.direct("annualsav", "What are your annual savings? $(%6.0f) :", 15000)
        self.rate("interest", "What interest do your savings earn? (%3.0f)%% :", 20)
        self.rate("interest2", "What is the inflation rate? (%3.0f)%% :", 15)
        self.print("\n")
        self.direct("lunch", "What do you spend for lunch? (%2.2f) :", 20)
        self.direct("house", "How much would you spend for a house today? $(%4.0f) :", 400)
        f["rent"] = store((f["house"] * 1000) / 120)
        self.direct("rent", "What would you spend for monthly rent? $(%6.0f) :", 2000)
        self.direct("car", "What would spend for a car? $(%3.0f) :", 60)
        self.print("\n")
        f["amt"] = f["startamt"]
        f["oldamt"] = f["startamt"]

    def prtasum(self):
        f = self.f
        self.print("starting amount    = %10.2f \n", f["amt"])
        self.print("interest           = %2.0f  \n", (f["interest"] - 1) * 100)
        self.print("inflation rate     = %2.0f  \n", (f["interest2"] - 1) * 100)
        self.print(" < S I M U L A T I O N   s t a r t e d > \n")
        self.print("              Evaluating                \n")
        self.print(" < S I M U L A T I O N   e n d e d > \n")

    def rand(self):
        self.seed = (self.seed * 1664525 + 907633387) % 2**32
        return (self.seed >> 17) & 32767

    def delta(self):
        r = self.rand() // 1000 - 16
        v = r / self.f["cadjust"]
        v = 1 + v
        self.f["interest3"] = store(self.f["interest2"] * v)

    def calcsal(self):
        f = self.f
        s = store(f["yearexp"] - f["annualsav"])
        s = store(s * 1.06)
        s = store(s * 1.07)
        for above, factor in [
            (85000, 1.45),
            (50000, 1.40),
            (30000, 1.35),
            (20000, 1.22),
            (10000, 1.15),
        ]:
            if s > above:
                s = store(s * factor)
                break
        s = store(s + f["annualsav"])
        f["gsinc"] = store(s / 1000)

    def simulate(self):
        f = self.f
        for line in HEADER:
            self.print(line)
        j = 1
        while f["age"] + j < 73:
            a = f["age"] + j
            if a > 60:
                f["annualsav"] = 0.0
            f["oldamt"] = f["amt"]
            f["amt"] = store(f["amt"] + f["annualsav"])
            f["amt"] = store(f["amt"] * f["interest"])
            f["earnint"] = store((f["amt"] - f["oldamt"]) - f["annualsav"])
            self.delta()
            if a <= 60:
                f["annualsav"] = store(f["annualsav"] * f["interest3"])
            for price in ("lunch", "house", "car", "rent"):
                f[price] = store(f[price] * f["interest3"])
            f["yearexp"] = store(
                (
                    (((f["lunch"] * 1440) + (f["rent"] * 8)) + ((f["car"] * 1000) / 2))
                    + ((f["house"] * 1000) / 21)
                )
                + f["annualsav"]
            )
            f["yearexp"] = store(f["yearexp"] * 1.31)
            if a > 60:
                f["yearexp"] = store(f["yearexp"] * 0.72)
                f["amt"] = store(f["amt"] - f["yearexp"])
                if f["amt"] > 0:
                    f["brokeat"] = 0.0
                if f["amt"] < 0 and f["brokeat"] == 0:
                    f["brokeat"] = store(a)
            self.calcsal()
            if a > 60:
                f["gsinc"] = 0.0
            self.print(
                ROW,
                f["year"] + j,
                a,
                f["amt"],
                f["amt"] - f["oldamt"],
                f["earnint"],
                f["annualsav"],
                f["lunch"],
                f["house"],
                f["car"],
                f["rent"],
                f["yearexp"],
                f["gsinc"],
            )
            if j == 32767:
                break
            j += 1

    def evaluate(self):
        if self.f["brokeat"] > 0:
            self.print("\nReduce expenditures or increase savings\n")
            self.print("Rerun the simulation\n")
        self.print("\n Note that the simulation has derived your income. \n")

    def run(self):
        self.f["cadjust"] = 1000.0
        self.intro()
        self.help()
        try:
            while True:
                self.initval()
                self.getvals()
                self.prtasum()
                self.simulate()
                self.evaluate()
        except EndOfInput:
            self.print("\n")
        return "".join(self.out)


def read_arguments(argv):
    """The bytes of the files ANSWERS [MODEL] named in argv; None for no MODEL."""
    with open(argv[1], "rb") as answers:
        data = answers.read()
    model = None
    if len(argv) > 2:
        with open(argv[2], "rb") as model_file:
            model = model_file.read()
    return data, model


def main():
    data, model = read_arguments(sys.argv)
    sys.stdout.buffer.write(Planner(data, model).run().encode("latin-1"))


if __name__ == "__main__":
    main()
