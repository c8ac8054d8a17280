"""Hostile use through the public surface: code that moves a column while the
module reads it, objects that no constructor built, and numpy columns of the
wrong shape or kind. Each must end in correct results or an ordinary error."""
import gc
import json
import math
import os
import subprocess
import sys
import textwrap
from array import array

import numpy as np
import pytest

from brenzo import ADL, ATR, SMA, ChaikinOscillator, PearsonCorrelation, Stochastic
from harness import as_rows, fma


def reference_atr(high, low, close, period=14):
    """ATR written out from its definition: Wilder's average of the true range."""
    out, prev_close, atr, trs = [], None, None, []
    for h, l, c in zip(high, low, close):
        tr = h - l if prev_close is None else max(h - l, abs(h - prev_close), abs(l - prev_close))
        prev_close = c
        if atr is None:
            trs.append(tr)
            if len(trs) == period:
                atr = sum(trs) / period
            out.append(atr if atr is not None else math.nan)
        else:
            atr = fma(atr, period - 1, tr) * (1.0 / period)
            out.append(atr)
    return out


N_ATTACK = 1_000_000


def _attack_columns():
    rng = np.random.default_rng(5)
    base = 100.0 + np.cumsum(rng.normal(0.0, 1.0, N_ATTACK))
    return {"high": base + 1.0, "low": base - 1.0, "close": base, "volume": 1000.0 + rng.uniform(0.0, 10.0, N_ATTACK),
            "x": base, "y": base[::-1].copy()}


# Every road of the frame's batch: a hand-fused core routine (ATR), the
# frame's candle loop (ADL), a zip of two columns (PearsonCorrelation), a
# Matrix result (Stochastic) and rows checked before the first step
# (ChaikinOscillator).
ATTACKED = [
    ("ATR", ATR, ("high", "low", "close")),
    ("ADL", ADL, ("high", "low", "close", "volume")),
    ("PearsonCorrelation", lambda: PearsonCorrelation(20), ("x", "y")),
    ("Stochastic", Stochastic, ("high", "low", "close")),
    ("ChaikinOscillator", ChaikinOscillator, ("high", "low", "close", "volume")),
]


@pytest.mark.parametrize("make, names", [a[1:] for a in ATTACKED], ids=[a[0] for a in ATTACKED])
def test_collector_callback_cannot_move_a_column_being_read(make, names):
    data = _attack_columns()
    first = array("d", data[names[0]])
    # What the callback leaves in the first column (still valid candles).
    moved_values = array("d", data[names[0]] + 0.5)
    pad = array("d", [0.0]) * N_ATTACK
    moves = []

    def move_first(phase, info):
        if phase != "start" or moves:
            return
        # Reallocates the block behind the first column, puts its length back
        # and writes other values: a read of the old block shows.
        first.extend(pad)
        del first[N_ATTACK:]
        first[:] = moved_values
        moves.append(phase)

    last = data[names[-1]]
    moved_while_converting = []

    class Armed:  # not a float: its conversion runs __float__
        def __float__(self):
            gc.enable()
            gc.set_threshold(1)
            gc.callbacks.append(move_first)
            junk = [[] for _ in range(1000)]  # a collection runs here
            moved_while_converting.append(bool(moves))
            del junk
            return float(last[-1])

    middle = [array("d", data[n]) for n in names[1:-1]]
    columns = [first, *middle, list(last[:-1]) + [Armed()]]
    threshold = gc.get_threshold()
    try:
        got = make().batch(*columns)
    finally:
        gc.set_threshold(*threshold)
        if move_first in gc.callbacks:
            gc.callbacks.remove(move_first)
        gc.enable()
    assert moved_while_converting == [True], "the collector callback did not move the column"
    want = make().batch(np.asarray(moved_values), *[data[n] for n in names[1:]])
    assert len(got) == N_ATTACK
    assert np.array_equal(np.asarray(as_rows(got, 1)), np.asarray(as_rows(want, 1)), equal_nan=True)
    if make is ATR:
        # The hand-written definition agrees on the first rows.
        ref = reference_atr(np.asarray(moved_values[:200]), data["low"][:200], data["close"][:200])
        assert np.allclose(np.asarray(got[:200]), ref, equal_nan=True, rtol=1e-12)


UNBUILT = textwrap.dedent(
    """
    import inspect, brenzo
    from brenzo import _brenzo
    bad = []
    for name in brenzo.__all__:
        cls = getattr(brenzo, name)
        if not isinstance(cls, type) or name == "Matrix":
            continue
        cls.__new__ = staticmethod(lambda c, *a, **k: object.__new__(c))
        obj = cls()
        calls = []
        for attr, value in vars(cls).items():
            if attr.startswith("__") or isinstance(value, staticmethod):
                continue
            if type(value).__name__ == "getset_descriptor":
                calls.append((attr, lambda attr=attr: getattr(obj, attr)))
            elif callable(value):
                calls.append((attr, lambda attr=attr: getattr(obj, attr)()))
        # The host's default repr (classes without one) reads no state.
        if cls.__repr__ is not object.__repr__:
            calls.append(("repr", lambda: repr(obj)))
        calls.append(("update", lambda: obj.update(1.0)))
        for what, call in calls:
            if what in ("classic",):
                continue
            try:
                call()
            except TypeError as e:
                if str(e) != f"{name} object is not initialized":
                    bad.append((name, what, repr(e)))
            except AttributeError:
                pass
            except BaseException as e:
                bad.append((name, what, repr(e)))
            else:
                bad.append((name, what, "no error"))
        del obj
    print("BAD", bad)
    """
)


def test_methods_of_an_unbuilt_object_raise_type_error():
    done = subprocess.run([sys.executable, "-c", UNBUILT], capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr[-3000:]
    assert done.stdout.strip() == "BAD []", done.stdout[-3000:]


def test_unbuilt_object_message_names_the_class():
    script = textwrap.dedent(
        """
        from brenzo import SMA
        SMA.__new__ = staticmethod(lambda c, *a: object.__new__(c))
        s = SMA(3)
        for call in (lambda: s.update(1.0), lambda: s.batch([1.0]), lambda: s.period, lambda: repr(s)):
            try:
                call()
            except TypeError as e:
                print(e)
        """
    )
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split("\n")[:4] == ["SMA object is not initialized"] * 4


def _kinds(n):
    return {
        "2-D": np.ones((n, 2)),
        "3-D": np.ones((n, 2, 1)),
        "object": np.array(["x"] * n, dtype=object),
        "str": np.array(["abc"] * n),
        "bytes": np.array([b"abc"] * n),
        "datetime": np.array(["2024-01-01"] * n, dtype="datetime64[ns]"),
        "structured": np.zeros(n, dtype=[("a", "f8"), ("b", "i4")]),
    }


def _outcome(col):
    s = SMA(1)
    try:
        return "values", list(s.batch(col))[:8191]
    except Exception as e:  # a BaseException that is no Exception fails the test
        # The object is untouched and usable.
        assert s.update(2.0) == 2.0
        return type(e), str(e)


@pytest.mark.parametrize("kind", sorted(_kinds(1)))
def test_numpy_columns_that_cannot_be_read_in_place_behave_alike_at_any_length(kind):
    small, large = _outcome(_kinds(8191)[kind]), _outcome(_kinds(8192)[kind])
    assert small == large
    if kind != "datetime":  # datetime64 exports its int64 ticks through the buffer
        assert small[0] is TypeError


def test_zero_dimensional_array_is_an_ordinary_error():
    with pytest.raises(TypeError):
        SMA(2).batch(np.array(1.0))


def test_large_object_array_of_numbers_is_read_item_by_item():
    col = np.array([float(i) for i in range(9000)], dtype=object)
    assert list(SMA(1).batch(col)) == [float(i) for i in range(9000)]
    assert gc.isenabled()


def test_internal_check_locations_are_relative_to_the_project():
    # The source locations that internal-check reports carry are compiled in;
    # none may name the build machine's checkout.
    from pathlib import Path

    from brenzo import _brenzo

    binary = Path(_brenzo.__file__).read_bytes()
    root = Path(__file__).resolve().parent.parent
    assert str(root).encode() + b"/" not in binary
    assert b"bindings/python/src/lib.cpp" in binary
    assert b"core/ring.hpp" in binary


STAND_IN = textwrap.dedent(
    """
    import array, json, brenzo
    genuine = array.array

    class Fake:
        # Answers a buffer address of its own choosing.
        def __init__(self, *args):
            self.n = 1
        def __mul__(self, n):
            f = Fake()
            f.n = n
            return f
        __rmul__ = __mul__
        def buffer_info(self):
            return (0x1000, self.n)

    class Sub(genuine):
        def buffer_info(self):
            return (0x1000, len(self))

    class Column(Fake):
        # A large column of the stand-in type, pointing the reader elsewhere.
        typecode = "d"
        def __len__(self):
            return 9000
        def __getitem__(self, i):
            if i >= 9000:
                raise IndexError(i)
            return 1.0
        def buffer_info(self):
            return (0x1000, 9000)

    out = {}
    array.array = Column
    try:
        brenzo.SMA(2).batch(Column())
        out["Column"] = "no error"
    except TypeError as e:
        out["Column"] = str(e)
    for stand_in in (Fake, Sub):
        array.array = stand_in
        try:
            brenzo.SMA(2).batch([1.0, 2.0, 3.0])
            out[stand_in.__name__] = "no error"
        except TypeError as e:
            out[stand_in.__name__] = str(e)
    array.array = genuine
    first = brenzo.SMA(2).batch([1.0, 2.0, 3.0])
    # Once taken, the type is kept: a later stand-in changes nothing.
    array.array = Fake
    later = brenzo.SMA(2).batch([1.0, 2.0, 3.0])
    row = brenzo.BollingerBands(2, 2.0).batch([1.0, 2.0, 3.0])[2]
    out["results"] = [[type(r) is genuine, r.typecode, list(r)[1:]] for r in (first, later)]
    out["row"] = [type(row) is genuine, list(row)]
    print(json.dumps(out))
    """
)


def test_a_stand_in_for_array_never_receives_a_result():
    import json

    done = subprocess.run([sys.executable, "-c", STAND_IN], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr[-3000:]
    out = json.loads(done.stdout)
    refused = "array.array is not the standard library's array type"
    assert out["Column"] == refused and out["Fake"] == refused and out["Sub"] == refused
    # SMA(2) over 1, 2, 3: (1+2)/2, (2+3)/2.
    assert out["results"] == [[True, "d", [1.5, 2.5]]] * 2
    # BollingerBands(2, 2) of 2, 3: middle 2.5, deviation 0.5.
    assert out["row"] == [True, [3.5, 2.5, 1.5, 0.5]]


OUT_OF_MEMORY = textwrap.dedent(
    """
    import os, resource
    import numpy as np
    import brenzo

    m = brenzo.BollingerBands(20).batch(np.arange(2_000_000, dtype=float) % 50)
    big = np.zeros(20_000_000)
    small = brenzo.SMA(2).batch([1.0, 2.0, 3.0])
    used = int(open("/proc/self/statm").read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
    resource.setrlimit(resource.RLIMIT_AS, (used + 64 * 2**20, resource.getrlimit(resource.RLIMIT_AS)[1]))
    seen = []
    for what, call in (("tolist", m.tolist), ("batch", lambda: brenzo.SMA(2).batch(big)),
                       ("Matrix batch", lambda: brenzo.BollingerBands(20).batch(big))):
        try:
            call()
            seen.append((what, "no error"))
        except Exception as e:
            seen.append((what, type(e).__name__))
    # The objects stay usable.
    seen.append(("after", [m.shape, m[25, 1], list(brenzo.SMA(2).batch([1.0, 2.0, 3.0]))[1:]]))
    print(repr(seen))
    """
)


def test_running_out_of_memory_while_building_results_is_memory_error():
    done = subprocess.run([sys.executable, "-c", OUT_OF_MEMORY], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr[-3000:]
    assert "internal check failed" not in done.stderr
    assert done.stdout.strip() == repr([
        ("tolist", "MemoryError"), ("batch", "MemoryError"), ("Matrix batch", "MemoryError"),
        # Row 25's middle band: the mean of 6 .. 25.
        ("after", [(2_000_000, 4), 15.5, [1.5, 2.5]]),
    ])


# Numbers whose conversion drops the container's reference to them and then
# answers: each case runs in one child under the debug allocator, where a read
# of a freed object ends in a signal. The candle is TrueRange's first bar, so
# its value is high - low (1.5 for the good candle, 2.5 when high answers 102).
DROPPED_READS = r"""
import json, sys, warnings
import brenzo
warnings.simplefilter("ignore")  # the interpreter's warning for a subclass answer

class F(float): pass
class I(int): pass
FIELDS = ("open", "high", "low", "close", "volume", "timestamp")
GOOD = dict(zip(FIELDS, (100.0, 101.0, 99.5, 100.5, 10.0, 7)))

class Number:
    # Does `act` to its container, keeping no reference to it, then answers.
    def __init__(self, act, answer, box):
        self.act, self.answer, self.box = act, answer, box
    def __float__(self):
        return self.run()
    def __index__(self):
        return self.run()
    def run(self):
        box, self.box = self.box, None
        self.act(*box)
        return self.answer

def clear(container, _):
    container.clear()

def reinsert(d, key):
    del d[key]
    d[key] = GOOD[key]

def replace(lst, i):
    lst[i] = 5.0

def dict_candle(field, act, answer):
    d = dict(GOOD)
    d[field] = Number(act, answer, (d, field))
    return brenzo.TrueRange().update(d)

class DropsKeywords(Number):
    # Empties the keyword dict of the call that holds the tuple it is in.
    def run(self):
        import gc
        for tup in gc.get_referrers(self):
            if isinstance(tup, tuple):
                for ref in gc.get_referrers(tup):
                    if isinstance(ref, dict) and "candle" in ref:
                        ref.clear()
        return self.answer

def keyword_candle(answer):
    # The candle is held by the call's keyword dict alone.
    return brenzo.TrueRange().update(**{"candle": (100.0, DropsKeywords(None, answer, ()), 99.5, 100.5, 10.0, 7)})

class ClearsKeywords(Number):
    # Empties the dict that holds it under the key in its box: the keyword
    # dict of the constructor's call, the only holder of the other arguments.
    def run(self):
        import gc
        for ref in gc.get_referrers(self):
            if isinstance(ref, dict) and ref.get(self.box) is self:
                ref.clear()
        return self.answer

def keyword_dropped_by_an_earlier_argument(answer):
    made = brenzo.BollingerBands(**{"period": ClearsKeywords(None, answer, "period"), "multiplier": F(2.5)})
    return repr(made)

def column(act, answer):
    lst = [1.0, None, 3.0]
    lst[1] = Number(act, answer, (lst, 1))
    return brenzo.SMA(1).batch(lst).tolist()

def timestamps(act, answer):
    ts = [1, None, 3]
    ts[1] = Number(act, answer, (ts, 1))
    return brenzo.OvernightGap().batch([1.0] * 3, [2.0] * 3, [0.5] * 3, [1.5] * 3, [1.0] * 3, ts).tolist()

CASES = {
    "open-clears-dict-answers-float-subclass": lambda: dict_candle("open", clear, F(100.0)),
    "open-clears-dict-answers-int": lambda: dict_candle("open", clear, 100),
    "volume-clears-dict-answers-float-subclass": lambda: dict_candle("volume", clear, F(10.0)),
    "volume-clears-dict-answers-int": lambda: dict_candle("volume", clear, 10),
    "high-reinserts-key-answers-float-subclass": lambda: dict_candle("high", reinsert, F(102.0)),
    "close-reinserts-key-answers-int": lambda: dict_candle("close", reinsert, 100),
    "timestamp-clears-dict-answers-int": lambda: dict_candle("timestamp", clear, 7),
    "timestamp-clears-dict-answers-int-subclass": lambda: dict_candle("timestamp", clear, I(7)),
    "timestamp-reinserts-key-answers-int-subclass": lambda: dict_candle("timestamp", reinsert, I(7)),
    "timestamp-clears-dict-answers-float": lambda: dict_candle("timestamp", clear, 7.0),
    "column-element-clears-list": lambda: column(clear, F(2.0)),
    "column-element-replaces-itself": lambda: column(replace, F(2.0)),
    "timestamp-element-clears-list": lambda: timestamps(clear, I(2)),
    "keyword-candle-dropped-by-its-field": lambda: keyword_candle(F(101.0)),
    "keyword-argument-dropped-by-an-earlier-one": lambda: keyword_dropped_by_an_earlier_argument(21),
}

for name in sys.argv[1:]:
    try:
        out = ["value", CASES[name]()]
    except Exception as e:
        out = [type(e).__name__, str(e)]
    print(json.dumps([name] + out), flush=True)
"""

# What each case must answer: a value, or the error and a piece of its text.
DROPPED_EXPECTED = {
    "open-clears-dict-answers-float-subclass": ("ValueError", "candle missing key 'high'"),
    "open-clears-dict-answers-int": ("TypeError", "__float__ returned non-float (type int)"),
    "volume-clears-dict-answers-float-subclass": ("value", 1.5),
    "volume-clears-dict-answers-int": ("TypeError", "__float__ returned non-float (type int)"),
    "high-reinserts-key-answers-float-subclass": ("value", 2.5),
    "close-reinserts-key-answers-int": ("TypeError", "__float__ returned non-float (type int)"),
    "timestamp-clears-dict-answers-int": ("ValueError", "candle missing key 'open'"),
    "timestamp-clears-dict-answers-int-subclass": ("ValueError", "candle missing key 'open'"),
    "timestamp-reinserts-key-answers-int-subclass": ("value", 1.5),
    "timestamp-clears-dict-answers-float": ("TypeError", "__index__ returned non-int (type float)"),
    "column-element-clears-list": ("value", [1.0, 2.0]),
    "column-element-replaces-itself": ("value", [1.0, 2.0, 3.0]),
    "timestamp-element-clears-list": ("ValueError", "open, high, low, close, volume, timestamp must be equal length"),
    "keyword-candle-dropped-by-its-field": ("value", 1.5),
    "keyword-argument-dropped-by-an-earlier-one": ("value", "BollingerBands(period=21, multiplier=2.5)"),
}


@pytest.fixture(scope="module")
def dropped_reads():
    """Case -> its outcome, or the status of the child that a signal ended in
    it. Each case prints its line as it ends; the cases after one that ends
    the child run in a new child."""
    env = dict(os.environ, PYTHONMALLOC="debug")
    results, left = {}, sorted(DROPPED_EXPECTED)
    while left:
        done = subprocess.run([sys.executable, "-c", DROPPED_READS, *left], capture_output=True, text=True,
                              timeout=120, env=env)
        for row in map(json.loads, done.stdout.splitlines()):
            results[row[0]] = tuple(row[1:])
        left = [c for c in left if c not in results]
        if left:
            results[left.pop(0)] = ("ended", f"status {done.returncode}: {done.stderr[-2000:]}")
    return results


@pytest.mark.parametrize("case", sorted(DROPPED_EXPECTED))
def test_number_that_drops_its_container_while_it_converts(dropped_reads, case):
    kind, want = DROPPED_EXPECTED[case]
    got_kind, got = dropped_reads[case]
    assert got_kind == kind, got
    if kind == "value":
        assert got == want
    else:
        assert want in got
