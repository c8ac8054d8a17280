"""The interpreter's exit while daemon threads are inside calls that run the
caller's Python code (a __float__, a sequence's __getitem__): the runtime ends
such a thread when it takes the interpreter lock back, and the process must
still exit cleanly, as it does with the same work in pure Python."""
import os
import signal
import struct
import subprocess
import sys
import textwrap

import pytest

import brenzo._brenzo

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


# CPython 3.10 alone: a daemon thread that wakes in its wait for the lock once
# finalisation has freed the interpreter reads the freed memory, and with
# several such threads about 1 child in 100 dies of SIGSEGV, with no module
# imported at all. Joining the threads before the exit avoids it.
RACE_3_10 = ("CPython 3.10's own race at exit: daemon threads waiting for the interpreter lock touch the "
             "interpreter after finalisation freed it (SIGSEGV in about 1 child in 100, in pure Python too); "
             "joining the threads before the exit avoids it")


@pytest.mark.parametrize("threads", [1, 8], ids=["one thread", "eight threads"])
@pytest.mark.parametrize("kind", list(KINDS))
def test_daemon_threads_inside_calls_at_exit(kind, threads):
    body = textwrap.indent(textwrap.dedent(KINDS[kind]).strip("\n"), "    ")
    program = PROGRAM.format(body=body, threads=threads)
    results = run_all(program, RUNS)
    clean = [(0, "")] * RUNS
    if sys.version_info[:2] == (3, 10) and threads > 1 and results != clean and \
            all(r == (0, "") or r[0] == -signal.SIGSEGV for r in results):
        pytest.xfail(RACE_3_10)
    assert results == clean


def undefined_dynamic_symbols(path):
    """The names an ELF64 little-endian shared object takes from others."""
    with open(path, "rb") as f:
        data = f.read()
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]
    names = set()
    for _, kind, _, _, off, size, link, _, _, entsize in sections:
        if kind != 11:  # SHT_DYNSYM
            continue
        strtab = sections[link][4]
        for at in range(off, off + size, entsize):
            name, _, _, shndx = struct.unpack_from("<IBBH", data, at)
            if shndx == 0 and name:  # undefined
                names.add(data[strtab + name:data.index(b"\0", strtab + name)].decode())
    return names


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads the extension as an ELF object")
def test_the_extension_leaves_no_destructor_to_the_exit():
    # A static object with a destructor is destroyed by exit() after the
    # interpreter is finalised, while its daemon threads may still run: the
    # memory it frees raised their crash rate fiftyfold on CPython 3.10. The
    # module's process-wide objects are made once and never destroyed.
    with open(brenzo._brenzo.__file__, "rb") as f:
        assert f.read(5) == b"\x7fELF\x02"
    names = undefined_dynamic_symbols(brenzo._brenzo.__file__)
    assert "PyType_FromSpec" in names  # the reader sees the imports
    assert not {"__cxa_atexit", "atexit", "on_exit"} & {n.split("@")[0] for n in names}
