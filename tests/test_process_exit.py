"""The interpreter's exit while daemon threads are inside calls that run the
caller's Python code (a __float__, a sequence's __getitem__): the runtime ends
such a thread when it takes the interpreter lock back, and the process must
still exit cleanly, as it does with the same work in pure Python."""
import os
import subprocess
import sys
import textwrap

import pytest

ROOT = os.path.dirname(os.path.abspath(__file__))

PROGRAM = """
import threading, time, brenzo
from collections import UserList
from fractions import Fraction

class Num:  # converts through Python code
    def __init__(self, v):
        self.v = v
    def __float__(self):
        return float(self.v)

def work():
{body}

for _ in range({threads}):
    threading.Thread(target=work, daemon=True).start()
time.sleep(0.1)
"""

# Each body loops for ever inside calls that run Python code most of the time.
KINDS = {
    "value update": """
        x, v = brenzo.SMA(3), Fraction(3, 2)
        while True:
            x.update(v)""",
    "pair update": """
        x, a, b = brenzo.PearsonCorrelation(5), Fraction(1, 3), Fraction(2, 3)
        while True:
            x.update(a, b)""",
    "candle tuple of objects": """
        x, c = brenzo.ATR(3), (Num(1.0), Num(2.0), Num(0.5), Num(1.5), Num(10.0), 0)
        while True:
            x.update(c)""",
    "candle dict of objects": """
        x = brenzo.ATR(3)
        c = {"open": Num(1.0), "high": Num(2.0), "low": Num(0.5), "close": Num(1.5), "volume": Num(10.0)}
        while True:
            x.update(c)""",
    "batch over a UserList": """
        x, xs = brenzo.RSI(14), UserList([Fraction(i, 7) for i in range(300)])
        while True:
            x.batch(xs)""",
    "batch over a list of Fraction": """
        x, xs = brenzo.RSI(14), [Fraction(i, 7) for i in range(300)]
        while True:
            x.batch(xs)""",
}

RUNS = 10


def run_all(program, runs):
    """Runs `program` in `runs` children at once; their (status, stderr)."""
    children = [subprocess.Popen([sys.executable, "-c", program], cwd=ROOT, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True) for _ in range(runs)]
    results = []
    try:
        for child in children:
            _, err = child.communicate(timeout=60)
            results.append((child.returncode, err))
    finally:
        for child in children:
            if child.poll() is None:
                child.kill()
                child.wait()
    return results


@pytest.mark.parametrize("threads", [1, 8], ids=["one thread", "eight threads"])
@pytest.mark.parametrize("kind", list(KINDS))
def test_daemon_threads_inside_calls_at_exit(kind, threads):
    body = textwrap.indent(textwrap.dedent(KINDS[kind]).strip("\n"), "    ")
    program = PROGRAM.format(body=body, threads=threads)
    assert run_all(program, RUNS) == [(0, "")] * RUNS
