"""Moving averages and smoothers: every class through the contract harness,
plain Python references (same order of operations), the block roads and the
exact column roads of batch against update, edge cases and constructor
errors."""
import math
import random
import subprocess
import sys
from fractions import Fraction

import numpy as np
import pytest
from brenzo import (
    ALMA, DEMA, EHMA, EMA, EVWMA, FRAMA, GD, GMA, HMA, JMA, KAMA, SMA, SMMA, SWMA, T3, TEMA, TRIMA, VIDYA, VWMA, WMA,
    ZLEMA, AdaptiveLaguerre, HoltWinters, McGinleyDynamic, MedianMA,
)
from harness import (
    MAX_PERIOD_TEXT, PERIOD_ZERO, Case, assert_rows_identical, bits, class_signature, contract_tests,
    fast_eligibility_tests, fma, random_candles, random_walk, refusal_tests, equal_run_tests, state_probe, ulps,
    update_values,
)
from test_exact_column_roads import N as ROAD_N
from test_exact_column_roads import assert_same, column, hazard_column, walk

NAN = math.nan
INF = math.inf


CLASSES = {"WMA": WMA, "HMA": HMA, "DEMA": DEMA, "TEMA": TEMA, "SMMA": SMMA, "TRIMA": TRIMA}


def window_cases(name, cls):
    """The contract cases of a class over one period: a few periods, and one
    column long enough for several re-sum laps of the windows and several
    kernel chunks."""
    cases = [Case(f"{name}({p})", (lambda p=p: cls(p)), fast_ulps=64) for p in (1, 2, 9, 30)]
    return cases + [Case(f"{name}(5)-long", lambda: cls(5), fast_ulps=64, data=lambda: [random_walk(2500, seed=21)])]


def positive_walk():
    return [np.abs(random_walk()) + 1.0]


CASES = [case for name, cls in CLASSES.items() for case in window_cases(name, cls)] + [
    Case("SMA(1)", lambda: SMA(1), fast_ulps=64),
    Case("SMA(14)", lambda: SMA(14), fast_ulps=64),
    Case("EMA(1)", lambda: EMA(1), fast_ulps=64),
    Case("EMA(14)", lambda: EMA(14), fast_ulps=64),
    Case("ZLEMA(1)", lambda: ZLEMA(1)),
    Case("ZLEMA(10)", lambda: ZLEMA(10)),
    Case("GD(5)", lambda: GD(5)),
    Case("GD(3,v=0)", lambda: GD(3, v=0.0)),
    Case("T3(5)", lambda: T3(5)),
    Case("T3(1)", lambda: T3(1)),
    Case("McGinleyDynamic", lambda: McGinleyDynamic()),
    Case("SWMA", lambda: SWMA()),
    Case("SWMA(1)", lambda: SWMA(1)),
    Case("ALMA", lambda: ALMA()),
    Case("JMA", lambda: JMA()),
    Case("VIDYA", lambda: VIDYA()),
    Case("HoltWinters", lambda: HoltWinters()),
    Case("VWMA(20)", lambda: VWMA(20), kind="candle", columns=("close", "volume")),
    Case("VWMA(1)", lambda: VWMA(1), kind="candle", columns=("close", "volume")),
    Case("KAMA", lambda: KAMA()),
    Case("KAMA(1,2,3)", lambda: KAMA(1, 2, 3)),
    Case("FRAMA", lambda: FRAMA()),
    Case("FRAMA(2)", lambda: FRAMA(2)),
    Case("EHMA", lambda: EHMA()),
    Case("EHMA(1)", lambda: EHMA(1)),
    Case("EVWMA", lambda: EVWMA(), kind="candle", columns=("close", "volume")),
    Case("GMA", lambda: GMA(), data=positive_walk),
    Case("AdaptiveLaguerre", lambda: AdaptiveLaguerre()),
    Case("MedianMA", lambda: MedianMA()),
    Case("MedianMA(5)", lambda: MedianMA(5)),
]

# The averages that carry the walk into a halt: their value is a recursion
# over every input seen, so a halt after a walk moves from the walk's last
# value towards the halt's price (or holds it) instead of starting afresh.
REMEMBERS = {
    "EMA": "an exponential average",
    "DEMA": "exponential averages",
    "TEMA": "exponential averages",
    "SMMA": "a recursive (Wilder) average",
    "ZLEMA": "an exponential average",
    "GD": "exponential averages",
    "T3": "exponential averages",
    "EHMA": "exponential averages",
    "McGinleyDynamic": "a recursive average",
    "JMA": "a recursive filter",
    "VIDYA": "an exponential average whose speed follows the CMO",
    "HoltWinters": "a recursive level and trend",
    "KAMA": "an exponential average whose speed follows the efficiency ratio",
    "FRAMA": "an exponential average whose speed follows the fractal dimension",
    "EVWMA": "a recursive average; a window without volume holds its value",
    "AdaptiveLaguerre": "a recursive filter",
}

# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {}
globals().update(contract_tests(CASES, pending=PENDING, remembers=REMEMBERS))
# The exponential averages keep an input equal to their value at its level
# on every road: runs of equal inputs, then steps.
globals().update(equal_run_tests([Case(f"{name}({n})", lambda c=c, n=n: c(n)) for name, c in
                             (("EMA", EMA), ("DEMA", DEMA), ("TEMA", TEMA)) for n in (1, 2, 14)]))


# ---- plain references, straight from the formulas ----

def ref_wma(x, p):
    w = np.arange(1, p + 1, dtype=float)
    out = [math.nan] * len(x)
    for i in range(p - 1, len(x)):
        out[i] = float(np.dot(w, x[i - p + 1 : i + 1]) / w.sum())
    return out


def ref_hma(x, n):
    half, root = max(n // 2, 1), max(int(math.floor(math.sqrt(n) + 0.5)), 1)
    a, b = ref_wma(x, half), ref_wma(x, n)
    raw = [2 * a[i] - b[i] for i in range(n - 1, len(x))]
    r = ref_wma(raw, root)
    return [math.nan] * (n - 1) + r


def ref_ema_chain(x, p, depth):
    """The chained exponential averages, each seeded with the mean of its first p inputs."""
    alpha = 2.0 / (p + 1)
    series = list(x)
    levels = []
    for _ in range(depth):
        out, seed = [], []
        val = None
        for v in series:
            if val is None:
                seed.append(v)
                if len(seed) == p:
                    val = sum(seed) / p
                    out.append(val)
            else:
                val = alpha * v + (1 - alpha) * val
                out.append(val)
        levels.append(out)
        series = out
    return levels


def ref_dema(x, p):
    e1, e2 = ref_ema_chain(x, p, 2)
    k = len(e1) - len(e2)
    vals = [2 * a - b for a, b in zip(e1[k:], e2)]
    return [math.nan] * (len(x) - len(vals)) + vals


def ref_tema(x, p):
    e1, e2, e3 = ref_ema_chain(x, p, 3)
    vals = [3 * a - 3 * b + c for a, b, c in zip(e1[len(e1) - len(e3):], e2[len(e2) - len(e3):], e3)]
    return [math.nan] * (len(x) - len(vals)) + vals


def ref_smma(x, p):
    out, val = [], None
    for i, v in enumerate(x):
        if i < p - 1:
            out.append(math.nan)
        elif i == p - 1:
            val = sum(x[:p]) / p
            out.append(val)
        else:
            val = (v + (p - 1) * val) / p
            out.append(val)
    return out


def ref_trima(x, n):
    a, b = n - n // 2, n // 2 + 1
    s1 = [float(np.mean(x[i - a + 1 : i + 1])) for i in range(a - 1, len(x))]
    s2 = [float(np.mean(s1[i - b + 1 : i + 1])) for i in range(b - 1, len(s1))]
    return [math.nan] * (len(x) - len(s2)) + s2


REFS = {"WMA": ref_wma, "HMA": ref_hma, "DEMA": ref_dema, "TEMA": ref_tema, "SMMA": ref_smma, "TRIMA": ref_trima}


@pytest.mark.parametrize("name", list(CLASSES))
@pytest.mark.parametrize("p", [1, 3, 4, 14])
@pytest.mark.parametrize("method", ["batch", "batch_fast"])
def test_matches_reference(name, p, method):
    check_matches_reference(name, CLASSES[name], REFS[name], p, method)


def check_matches_reference(name, cls, ref, p, method):
    x = random_walk(700, seed=p)
    got = list(getattr(cls(p), method)(x))
    want = ref(list(x), p)
    assert len(got) == len(want)
    for i, (g, w) in enumerate(zip(got, want)):
        assert math.isnan(g) == math.isnan(w), f"{name}({p}) NaN position {i}"
        if not math.isnan(w):
            assert abs(g - w) <= 1e-9 * max(1.0, abs(w)), f"{name}({p}) at {i}: {g} vs {w}"


@pytest.mark.parametrize(
    "make, xs, want",
    [
        (lambda: WMA(3), [1, 2, 3, 4], [None, None, 14 / 6, 20 / 6]),
        (lambda: WMA(1), [4.5, -2.0], [4.5, -2.0]),
        (lambda: DEMA(2), [1, 2, 3, 4, 5], [None, None, 3.0, 4.0, 5.0]),
        (lambda: DEMA(3), [1, 2, 3, 4, 5, 6, 7], [None] * 4 + [5.0, 6.0, 7.0]),
        (lambda: TEMA(2), [1, 2, 3, 4, 5, 6], [None] * 3 + [4.0, 5.0, 6.0]),
        (lambda: TEMA(3), list(range(1, 10)), [None] * 6 + [7.0, 8.0, 9.0]),
        (lambda: TRIMA(5), [1, 2, 3, 4, 5], [None] * 4 + [3.0]),
        (lambda: TRIMA(2), [1, 2, 4], [None, 1.5, 3.0]),
        (lambda: SMMA(3), [3, 6, 9, 12], [None, None, 6.0, (12 + 2 * 6.0) / 3]),
        (lambda: HMA(1), [3.0, -1.5], [3.0, -1.5]),
    ],
)
def test_values_by_hand(make, xs, want):
    check_values_by_hand(make, xs, want)


def check_values_by_hand(make, xs, want):
    obj = make()
    got = [obj.update(float(v)) for v in xs]
    for g, w in zip(got, want):
        assert (g is None) == (w is None)
        if w is not None:
            assert g == pytest.approx(w, rel=1e-15)
    # batch gives the same on a fresh object
    col = list(make().batch([float(v) for v in xs]))
    assert [None if math.isnan(v) else v for v in col] == got


@pytest.mark.parametrize(
    "make, warmup",
    [
        (lambda: WMA(1), 1), (lambda: WMA(14), 14),
        (lambda: HMA(2), 2), (lambda: HMA(3), 4), (lambda: HMA(4), 5), (lambda: HMA(9), 11), (lambda: HMA(16), 19),
        (lambda: DEMA(1), 1), (lambda: DEMA(10), 19),
        (lambda: TEMA(1), 1), (lambda: TEMA(10), 28),
        (lambda: SMMA(7), 7), (lambda: TRIMA(4), 4),
    ],
)
def test_warmup_periods(make, warmup):
    check_warmup_period(make, warmup)


def check_warmup_period(make, warmup):
    obj = make()
    assert obj.warmup_period() == warmup
    answers = [obj.update(v) for v in random_walk(warmup, seed=2)]
    assert all(a is None for a in answers[:-1]) and answers[-1] is not None
    assert obj.is_ready()


@pytest.mark.parametrize("name", list(CLASSES))
def test_identity(name):
    check_identity(name, CLASSES[name])


def check_identity(name, cls):
    obj = cls(9)
    assert repr(obj) == f"{name}(period=9)"
    assert obj.name() == name
    assert obj.period == 9


@pytest.mark.parametrize("name", list(CLASSES))
def test_constructor_refusals(name):
    check_constructor_refusals(CLASSES[name])


def check_constructor_refusals(cls):
    with pytest.raises(ValueError, match="^period must be greater than zero$"):
        cls(0)
    with pytest.raises(ValueError) as e:
        cls(16_777_217)
    assert str(e.value) == "invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)"
    with pytest.raises(OverflowError):
        cls(-1)
    with pytest.raises(TypeError):
        cls(2.5)


@pytest.mark.parametrize("name", ["DEMA", "TEMA", "SMMA", "WMA"])
def test_largest_window_accepted(name):
    check_largest_window_accepted(CLASSES[name])


def check_largest_window_accepted(cls):
    obj = cls(16_777_216)
    assert obj.period == 16_777_216
    assert obj.update(1.0) is None


@pytest.mark.parametrize("name", ["WMA", "HMA", "TRIMA"])
def test_window_storage_refused_gives_memory_error(name):
    check_window_storage_refused(name)


def check_window_storage_refused(name):
    # Under a small address-space limit the largest window cannot be had.
    code = (
        "import resource\n"
        "import brenzo\n"
        "size = int(open('/proc/self/statm').read().split()[0]) * resource.getpagesize()\n"
        "resource.setrlimit(resource.RLIMIT_AS, (size + (32 << 20), resource.RLIM_INFINITY))\n"
        "try:\n"
        "    brenzo.%s(16777216)\n"
        "except MemoryError:\n"
        "    print('memory error')\n"
    ) % name
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "memory error"


def _same(a, b):
    a, b = list(a), list(b)
    assert len(a) == len(b)
    for x, y in zip(a, b):
        assert (math.isnan(x) and math.isnan(y)) or bits(x) == bits(y)


SPOILS = ["nan", "inf", "huge", "short", "used"]
HAZARDS = [(3, math.nan), (700, math.inf), (1535, math.nextafter(1e100, math.inf)), (3999, -1e308)]


def spoiled(spoil, warmup):
    """A walk with a NaN, -inf or the next double past 1e100 in it, or cut
    one row short of the warm-up ("used": the walk as it is)."""
    def cols():
        x = list(random_walk(300, seed=5))
        if spoil == "nan":
            x[250] = math.nan
        elif spoil == "inf":
            x[299] = -math.inf
        elif spoil == "huge":
            x[100] = 1.0000000000000002e100
        elif spoil == "short":
            x = x[: warmup - 1]
        return [x]
    return cols


def spoiled_cases(name, cls):
    """Each spoiled column, and a used object (one update first), of cls(6)."""
    return [
        (f"{name}-{spoil}", lambda: cls(6), spoiled(spoil, cls(6).warmup_period()),
         [(50.0,)] if spoil == "used" else [], [(float(v),) for v in random_walk(30, seed=8)])
        for spoil in SPOILS
    ]


# Each spoiled column, a used object and a column with a hazard take batch's road.
globals().update(fast_eligibility_tests([case for name, cls in CLASSES.items() for case in spoiled_cases(name, cls)] + [
    (f"{name}(14)-{at}", lambda cls=CLASSES[name]: cls(14), hazard_column(ROAD_N, at, h), (), ())
    for name in ["DEMA", "TEMA", "SMMA"]
    for at, h in HAZARDS
]))


@pytest.mark.parametrize("name", list(CLASSES))
def test_kernel_at_bound_and_exact_length(name):
    check_kernel_at_bound_and_exact_length(CLASSES[name])


def check_kernel_at_bound_and_exact_length(cls):
    w = cls(5).warmup_period()
    x = list(random_walk(w, seed=4))
    got = list(cls(5).batch_fast(x))
    want = list(cls(5).batch(x))
    assert all(math.isnan(v) for v in got[:-1])
    assert got[-1] == pytest.approx(want[-1], rel=1e-12)
    # +-1e100 itself is inside the bound: the kernel runs and stays finite
    y = list(random_walk(200, seed=6))
    y[50] = 1e100
    y[51] = -1e100
    out = cls(5).batch_fast(y)
    assert len(out) == 200


@pytest.mark.parametrize("name, p", [("WMA", 7), ("HMA", 9), ("TRIMA", 8)])
def test_state_after_kernel_is_rebuilt_from_the_tail(name, p):
    cls = CLASSES[name]
    x = random_walk(1000, seed=13)
    fast = cls(p)
    fast.batch_fast(x)
    tail = cls(p)
    k = fast.warmup_period()
    for v in x[len(x) - k :]:
        tail.update(v)
    nxt = random_walk(40, seed=14)
    _same([fast.update(v) for v in nxt], [tail.update(v) for v in nxt])


def test_smma_continues_from_kernel_value():
    x = random_walk(1000, seed=3)
    s = SMMA(9)
    last = s.batch_fast(x)[-1]
    assert bits(s.value) == bits(last)
    assert bits(s.update(101.0)) == bits((101.0 + 8.0 * last) / 9.0)


def test_hma_overflowing_raw_value_skips_the_smoothing_average():
    h = HMA(1)
    assert h.update(1.7e308) is None
    assert not h.is_ready()
    assert h.update(5.0) == 5.0


# ---- long columns through the block roads of batch ----

# Rows around the edges of the roads' blocks (2048 rows, groups of four) and
# inside them.
EDGES = [3, 4, 5, 17, 2046, 2047, 2048, 2049, 2050, 3001, 4095, 4096, 6150]


def hazard_walk(n, seed, at=EDGES):
    x = random_walk(n, seed=seed).copy()
    hazards = [math.nan, math.inf, -math.inf, 1.7e308, -1.6e308]
    for k, i in enumerate(at):
        x[i] = hazards[k % len(hazards)]
    return x


@pytest.mark.parametrize("name", ["HMA", "TRIMA"])
@pytest.mark.parametrize("p", [1, 2, 14, 64])
def test_long_batch_is_update_bit_for_bit(name, p):
    x = hazard_walk(9000, p)
    want = update_values(CLASSES[name](p), x)
    assert [bits(v) for v in CLASSES[name](p).batch(x)] == [bits(v) for v in want]
    # In pieces, the last a few rows long, and continued by updates.
    obj = CLASSES[name](p)
    got = []
    for a, b in ((0, 2047), (2047, 2050), (2050, 8997), (8997, 9000)):
        got += obj.batch(x[a:b]).tolist()
    assert [bits(v) for v in got] == [bits(v) for v in want]
    ref = CLASSES[name](p)
    update_values(ref, x)
    tail = [100.0 + 0.5 * k for k in range(50)]
    assert [bits(v) for v in update_values(obj, tail)] == [bits(v) for v in update_values(ref, tail)]


@pytest.mark.parametrize("name", ["HMA", "TRIMA"])
def test_long_batch_fast_is_close_and_faster_road_state(name):
    x = random_walk(30000, seed=3)
    exact, fast = CLASSES[name](14).batch(x).tolist(), CLASSES[name](14).batch_fast(x).tolist()
    for e, f in zip(exact, fast):
        assert math.isnan(e) == math.isnan(f)
        if not math.isnan(e):
            assert abs(e - f) <= 1e-12 * max(1.0, abs(e))
    # A value beyond the bound anywhere sends the whole column the exact way.
    y = x.copy()
    y[20000] = 1.0000000000000002e100
    assert [bits(v) for v in CLASSES[name](14).batch_fast(y)] == [bits(v) for v in CLASSES[name](14).batch(y)]


# ---- the exact column roads against update ----


def check_block_road(make, seed, cuts, before):
    """batch of a column with hazards at block edges, cut at `cuts`, on an
    object fed `before` rows, against update row by row on a twin: the same
    bits, the same state, the same answers after."""
    pre = walk(before, seed + 7)
    x = column(seed)
    a, b = make(), make()
    update_values(a, pre)
    update_values(b, pre)
    edges = [0, *cuts, ROAD_N]
    got = [v for lo, hi in zip(edges, edges[1:]) for v in a.batch(x[lo:hi])]
    assert_same(got, update_values(b, x))
    assert state_probe(a) == state_probe(b)
    tail = walk(50, seed + 9)
    assert_same(update_values(a, tail), update_values(b, tail))


def block_roads(cases):
    """Parametrizes a block-road test over the (id, make) `cases`, seeds,
    cuts and rows fed before."""
    marks = [
        pytest.mark.parametrize("before", [0, 5, 40], ids=["fresh", "warming", "used"]),
        pytest.mark.parametrize("cuts", [(), (2000,), (1, 513, 1700, 3001)], ids=["whole", "halves", "pieces"]),
        pytest.mark.parametrize("seed", [1, 2, 3]),
        pytest.mark.parametrize("name,make", cases, ids=[c[0] for c in cases]),
    ]

    def parametrized(test):
        for mark in marks:
            test = mark(test)
        return test

    return parametrized


ROAD_CLASSES = [("DEMA(14)", lambda: DEMA(14)), ("DEMA(1)", lambda: DEMA(1)), ("TEMA(5)", lambda: TEMA(5)),
                ("SMMA(14)", lambda: SMMA(14)), ("EHMA(9)", lambda: EHMA(9)), ("EHMA(1)", lambda: EHMA(1)),
                ("HoltWinters(0.3,0.2)", lambda: HoltWinters(0.3, 0.2)), ("GD(5)", lambda: GD(5))]


@block_roads(ROAD_CLASSES)
def test_batch_is_update_row_by_row(name, make, seed, cuts, before):
    check_block_road(make, seed, cuts, before)






# ---- plain Python references of the smoothers ----


class RefEma:
    def __init__(self, n):
        self.n, self.alpha = n, 2.0 / (float(n) + 1.0)
        self.oma = 1.0 - self.alpha
        self.value, self.sum, self.count, self.ready = 0.0, -0.0, 0, False

    def step(self, y):
        if self.ready:
            self.value = fma(self.alpha, y, self.oma * self.value)
            return self.value
        self.sum = y + self.sum
        self.count += 1
        if self.count == self.n:
            self.value, self.ready = self.sum / float(self.count), True
            return self.value
        return None


def finite(x):
    return math.isfinite(x)


def ref_zlema(xs, n):
    lag, recent, ema, out = (n - 1) // 2, [], RefEma(n), []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        recent.append(x)
        if len(recent) > lag + 1:
            recent.pop(0)
        if len(recent) < lag + 1:
            out.append(None)
            continue
        z = fma(x, 2.0, -recent[0])
        out.append(ema.step(z) if finite(z) else None)
    return out


def ref_gd(xs, n, v):
    e1, e2, out = RefEma(n), RefEma(n), []
    for x in xs:
        a = e1.step(x) if finite(x) else None
        b = e2.step(a) if a is not None and finite(a) else None
        out.append(None if b is None else a * (1.0 + v) - b * v)
    return out


def ref_t3(xs, n, v):
    e = [RefEma(n) for _ in range(6)]
    v2, v3 = v * v, (v * v) * v
    c1, c2 = -v3, v2 * 3.0 + v3 * 3.0
    c3, c4 = ((-6.0 * v2) - 3.0 * v) - v3 * 3.0, ((3.0 * v + 1.0) + v3) + v2 * 3.0
    out = []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        ys, y = [], x
        for k in range(6):
            y = e[k].step(y)
            if y is None or (k < 5 and not finite(y)):
                break
            ys.append(y)
        out.append(((c2 * ys[4] + c1 * ys[5]) + c3 * ys[3]) + c4 * ys[2] if len(ys) == 6 else None)
    return out


def ref_mcginley(xs, n):
    md, count, total, out = None, 0, 0.0, []
    for x in xs:
        if not finite(x):
            out.append(None)
        elif md is not None:
            if x > 0 and md > 0:
                r = x / md
                md = md + (x - md) / (((r * r) * (r * r)) * (float(n) * 0.6))
            out.append(md)
        else:
            count += 1
            total = x + total
            if count == n:
                md = total / float(count)
            out.append(md)
    return out


def ref_swma(xs, n):
    w = [math.sin(((float(i) + 1.0) * math.pi) / (float(n) + 1.0)) for i in range(n)]
    ws = -0.0
    for v in w:
        ws = ws + v
    win, out = [], []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        win = (win + [x])[-n:]
        if len(win) < n:
            out.append(None)
            continue
        acc = -0.0
        for a, b in zip(win, w):
            acc = a * b + acc
        out.append(acc / ws)
    return out


def ref_alma(xs, n, offset, sigma):
    m, s = (float(n) - 1.0) * offset, float(n) / sigma
    d = (s + s) * s
    w = [math.exp((-(i - m)) * (i - m) / d) for i in range(n)]
    total = -0.0
    for v in w:
        total = total + v
    w = [v / total for v in w]
    win, out = [], []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        win = (win + [x])[-n:]
        if len(win) < n:
            out.append(None)
            continue
        r = 0.0
        for a, b in zip(w, win):
            r = r + a * b
        out.append(r)
    return out


def ref_jma(xs, n, phase, power):
    t = (float(n) - 1.0) * 0.45
    beta = t / (2.0 + t)
    alpha = math.pow(beta, float(power))
    pr = min(2.5, max(0.5, phase / 100.0 + 1.5))
    value, ma1, det0, det1, out = None, 0.0, 0.0, 0.0, []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        if value is None:
            ma1 = value = x
            out.append(x)
            continue
        prev = value
        ma1 = (ma1 * alpha) + (x * (1.0 - alpha))
        det0 = (beta * det0) + ((1.0 - beta) * (x - ma1))
        det1 = ((alpha * alpha) * det1) + ((((det0 * pr) + ma1) - prev) * (1.0 - alpha)) * (1.0 - alpha)
        value = prev + det1
        out.append(value)
    return out


def ref_vidya(xs, n, m):
    alpha = 2.0 / (float(n) + 1.0)
    prev_x, moves, gs, ls, value, out = None, [], 0.0, 0.0, None, []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        if prev_x is None:
            prev_x = x
            out.append(None)
            continue
        d = x - prev_x
        prev_x = x
        if len(moves) == m:
            g, lo = moves.pop(0)
            gs, ls = gs - g, ls - lo
        g, lo = (d if d > 0 else 0.0), (-d if -d > 0 else 0.0)
        moves.append((g, lo))
        gs, ls = gs + g, ls + lo
        if len(moves) < m:
            out.append(None)
            continue
        tot = gs + ls
        osc = 0.0 if tot == 0.0 else ((gs - ls) * 100.0) / tot
        k = (abs(osc) / 100.0) * alpha
        p = x if value is None else value
        value = ((1.0 - k) * p) + (x * k)
        out.append(value)
    return out


def ref_holt(xs, a, b):
    level = trend = first = None
    out = []
    for x in xs:
        if not finite(x):
            out.append(None)
        elif level is not None:
            L = ((level + trend) * (1.0 - a)) + (x * a)
            T = ((1.0 - b) * trend) + ((L - level) * b)
            level, trend = L, T
            out.append(T + L)
        elif first is not None:
            level, trend = x, x - first
            out.append(x + (x - first))
        else:
            first = x
            out.append(None)
    return out


def ref_kama(xs, m, fast, slow):
    fsc, ssc = 2.0 / (float(fast) + 1.0), 2.0 / (float(slow) + 1.0)
    win, value, out = [], None, []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        win = (win + [x])[-(m + 1):]
        if len(win) < m + 1:
            out.append(None)
            continue
        vol = -0.0
        for i in range(1, m + 1):
            vol = vol + abs(win[i] - win[i - 1])
        er = 0.0 if vol == 0.0 else abs(x - win[0]) / vol
        sc = (fsc - ssc) * er + ssc
        prev = win[0] if value is None else value
        value = (sc * sc) * (x - prev) + prev
        out.append(value)
    return out


def ref_frama(xs, n):
    h, win, value, out = n // 2, [], None, []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        win = (win + [x])[-n:]
        if len(win) < n:
            out.append(None)
            continue
        n1 = (max(win[:h]) - min(win[:h])) / float(h)
        n2 = (max(win[h:]) - min(win[h:])) / float(h)
        n3 = (max(win) - min(win)) / float(n)
        alpha = 0.01
        if n3 > 0 and n1 > 0 and n2 > 0:
            dim = math.log((n1 + n2) / n3) / 0.6931471805599453
            alpha = min(1.0, max(0.01, math.exp((dim + -1.0) * -4.6)))
        prev = x if value is None else value
        value = (1.0 - alpha) * prev + x * alpha
        out.append(value)
    return out


def ref_ehma(xs, n):
    half = 1 if n == 1 else n // 2
    root = max(1, int(math.floor(math.sqrt(n) + 0.5)))
    a, b, c, out = RefEma(half), RefEma(n), RefEma(root), []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        h, f = a.step(x), b.step(x)
        if h is None or f is None:
            out.append(None)
            continue
        d = (h + h) - f
        out.append(c.step(d) if finite(d) else None)
    return out


def ref_gma(xs, n):
    # Each input split into mantissa and power of two; the logs of the
    # mantissas summed (re-summed every n), the exponents counted exactly.
    logs, exps, total, since, out = [], [], 0.0, 0, []
    for x in xs:
        if not (finite(x) and x > 0):
            out.append(None)
            continue
        if len(logs) == n:
            total = total - logs.pop(0)
            exps.pop(0)
        m, e = math.frexp(x)
        lg = math.log(m)
        logs.append(lg)
        exps.append(e)
        total = lg + total
        since += 1
        if since >= n:
            total = -0.0
            for v in logs:
                total = total + v
            since = 0
        if len(logs) < n:
            out.append(None)
            continue
        q, r = divmod(sum(exps), n)
        out.append(math.ldexp(math.exp((total + r * 0.6931471805599453) / float(n)), q))
    return out


def midpoint(a, b):
    h = 8.988465674311579e307
    return (a + b) * 0.5 if abs(a) <= h and abs(b) <= h else a * 0.5 + b * 0.5


def ref_median(xs, n):
    win, out = [], []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        win = (win + [x])[-n:]
        if len(win) < n:
            out.append(None)
            continue
        s = sorted(win)
        out.append(s[n // 2] if n % 2 else midpoint(s[n // 2 - 1], s[n // 2]))
    return out


def ref_laguerre(xs, n):
    has_prev, filt, diffs = False, 0.0, []
    l0 = l1 = l2 = l3 = 0.0
    alpha, slots, out = 1.0, [], []
    for x in xs:
        if not finite(x):
            out.append(None)
            continue
        if not has_prev:
            l0 = l1 = l2 = l3 = x
            diff = 0.0
        else:
            diff = abs(x - filt)
        diffs = (diffs + [diff])[-n:]
        hi, lo = max(diffs), min(diffs)
        if not (hi - lo <= 0):
            slots = (slots + [(diff - lo) / (hi - lo)])[-5:]
            s = sorted(slots)
            k = len(s)
            alpha = s[k // 2] if k % 2 else midpoint(s[k // 2 - 1], s[k // 2])
        w = 1.0 - alpha
        n0 = (w * l0) + (x * alpha)
        n1 = (w * l1) + (l0 - (w * n0))
        n2 = (w * l2) + (l1 - (w * n1))
        n3 = (w * l3) + (l2 - (w * n2))
        l0, l1, l2, l3 = n0, n1, n2, n3
        filt = (((n2 + n2) + ((n1 + n1) + n0)) + n3) / 6.0
        has_prev = True
        out.append(filt if len(diffs) == n else None)
    return out


def ref_vwma(closes, vols, n):
    # Whether the window holds volume is read from its volumes; a window
    # without any has volume sums of exactly zero.
    pairs, pv, vs, ps, since, out = [], 0.0, 0.0, 0.0, 0, []

    def exact():
        pv = vs = ps = -0.0
        for a, b in pairs:
            pv, vs, ps = pv + a * b, vs + b, ps + a
        return pv, vs, ps

    for p, v in zip(closes, vols):
        if len(pairs) == n:
            a, b = pairs.pop(0)
            pv, vs, ps = pv - a * b, vs - b, ps - a
        pairs.append((p, v))
        pv, vs, ps = p * v + pv, v + vs, p + ps
        since += 1
        if since >= n:
            pv, vs, ps = exact()
            since = 0
        if not any(b != 0 for _, b in pairs):
            pv = vs = 0.0
        elif vs <= 0:
            pv, vs, ps = exact()
        if len(pairs) < n:
            out.append(None)
        elif all(a == p for a, _ in pairs):
            out.append(p)  # a window of one price has it as its mean, weighted or plain
        else:
            out.append(pv / vs if vs > 0 else ps / float(n))
    return out


def ref_evwma(closes, vols, n):
    pairs, s, value, out = [], 0.0, None, []
    for p, v in zip(closes, vols):
        if len(pairs) == n:
            s = s - pairs.pop(0)[1]
        pairs.append((p, v))
        s = s + v
        if not any(b != 0 for _, b in pairs):
            s = 0.0
        elif s <= 0:
            s = -0.0
            for _, b in pairs:
                s = s + b
        if len(pairs) < n:
            out.append(None)
        elif not (s <= 0):
            prev = p if value is None else value
            # The weighted mean of a close equal to the average is that value.
            value = p if p == prev else ((p * v) + ((s - v) * prev)) / s
            out.append(value)
        else:
            if value is None:
                value = p
            out.append(value)
    return out


def with_gaps(xs):
    xs = list(xs)
    for i, v in ((7, NAN), (40, INF), (41, -INF), (90, NAN)):
        xs.insert(i, v)
    return xs


SERIES = with_gaps(random_walk(300, seed=5))

REFERENCES = [
    ("ZLEMA(7)", lambda: ZLEMA(7), lambda xs: ref_zlema(xs, 7)),
    ("ZLEMA(2)", lambda: ZLEMA(2), lambda xs: ref_zlema(xs, 2)),
    ("GD(6,0.4)", lambda: GD(6, 0.4), lambda xs: ref_gd(xs, 6, 0.4)),
    ("T3(4)", lambda: T3(4), lambda xs: ref_t3(xs, 4, 0.7)),
    ("T3(3,1.0)", lambda: T3(3, 1.0), lambda xs: ref_t3(xs, 3, 1.0)),
    ("McGinley(5)", lambda: McGinleyDynamic(5), lambda xs: ref_mcginley(xs, 5)),
    ("SWMA(7)", lambda: SWMA(7), lambda xs: ref_swma(xs, 7)),
    ("ALMA", lambda: ALMA(), lambda xs: ref_alma(xs, 9, 0.85, 6.0)),
    ("ALMA(10,0,2.5)", lambda: ALMA(10, 0.0, 2.5), lambda xs: ref_alma(xs, 10, 0.0, 2.5)),
    ("JMA", lambda: JMA(), lambda xs: ref_jma(xs, 14, 0.0, 2)),
    ("JMA(7,-50,3)", lambda: JMA(7, -50.0, 3), lambda xs: ref_jma(xs, 7, -50.0, 3)),
    ("VIDYA(10,4)", lambda: VIDYA(10, 4), lambda xs: ref_vidya(xs, 10, 4)),
    ("HoltWinters(0.5,0.3)", lambda: HoltWinters(0.5, 0.3), lambda xs: ref_holt(xs, 0.5, 0.3)),
    ("KAMA", lambda: KAMA(), lambda xs: ref_kama(xs, 10, 2, 30)),
    ("KAMA(3,4,9)", lambda: KAMA(3, 4, 9), lambda xs: ref_kama(xs, 3, 4, 9)),
    ("FRAMA(8)", lambda: FRAMA(8), lambda xs: ref_frama(xs, 8)),
    ("EHMA(10)", lambda: EHMA(10), lambda xs: ref_ehma(xs, 10)),
    ("EHMA(6)", lambda: EHMA(6), lambda xs: ref_ehma(xs, 6)),
    ("GMA(5)", lambda: GMA(5), lambda xs: ref_gma(xs, 5)),
    ("MedianMA(6)", lambda: MedianMA(6), lambda xs: ref_median(xs, 6)),
    ("MedianMA(7)", lambda: MedianMA(7), lambda xs: ref_median(xs, 7)),
    ("AdaptiveLaguerre(6)", lambda: AdaptiveLaguerre(6), lambda xs: ref_laguerre(xs, 6)),
]


def as_floats(answers):
    return [[NAN if a is None else a] for a in answers]


@pytest.mark.parametrize("make, ref", [(m, r) for _, m, r in REFERENCES], ids=[i for i, _, _ in REFERENCES])
def test_matches_python_reference(make, ref):
    xs = SERIES if make().name() != "GMA" else [abs(x) if finite(x) else x for x in SERIES] + [0.0, -3.0, 5.0]
    expected = as_floats(ref(xs))
    assert_rows_identical([[v] for v in make().batch(np.array(xs))], expected)
    obj = make()
    assert_rows_identical(as_floats([obj.update(x) for x in xs]), expected)


@pytest.mark.parametrize("cls, n, ref", [(VWMA, 5, ref_vwma), (EVWMA, 5, ref_evwma), (VWMA, 1, ref_vwma),
                                         (EVWMA, 1, ref_evwma)])
def test_candle_classes_match_reference(cls, n, ref):
    c = random_candles(200, seed=4)
    close, vol = c["close"].copy(), c["volume"].copy()
    vol[10:30] = 0.0  # a stretch without volume
    expected = as_floats(ref(list(close), list(vol), n))
    assert_rows_identical([[v] for v in cls(n).batch(close, vol)], expected)
    obj = cls(n)
    got = [obj.update((float(p), float(p), float(p), float(p), float(v), 0)) for p, v in zip(close, vol)]
    assert_rows_identical(as_floats(got), expected)


# ---- edge cases ----


def feed(obj, xs):
    return [obj.update(x) for x in xs]


@pytest.mark.parametrize("make, xs, expected", [
    (lambda: ZLEMA(3), [1, 2, 3, 4], [None, None, None, 4.0]),
    (lambda: ZLEMA(1), [5.0, -2.5], [5.0, -2.5]),
    (lambda: ZLEMA(2), [1, 4], [None, 2.5]),
    (lambda: McGinleyDynamic(3), [1, 2, 3, 2, 4, 0, -5],
     [None, None, 2.0, 2.0, 2.0694444444444446, 2.0694444444444446, 2.0694444444444446]),
    (lambda: McGinleyDynamic(3), [-1, -2, -3, 5, 6], [None, None, -2.0, -2.0, -2.0]),
    (lambda: McGinleyDynamic(1), [5, 10, 2.5], [5.0, 5.520833333333333, -114.21772531684697]),
    (lambda: SWMA(4), [1.0] * 4, [None, None, None, 1.0]),
    (lambda: SWMA(1), [3.5, -1.25], [3.5, -1.25]),
    (lambda: HoltWinters(), [1, 2], [None, 3.0]),
    (lambda: HoltWinters(1.0, 1.0), [1, 2, 4, 3], [None, 3.0, 6.0, 2.0]),
    (lambda: MedianMA(3), [5, 1, 100, 2], [None, None, 5.0, 2.0]),
    (lambda: MedianMA(4), [1, 2, 3, 10, 0], [None, None, None, 2.5, 2.5]),
    (lambda: MedianMA(3), [5, 1, NAN, 9], [None, None, None, 5.0]),
    (lambda: MedianMA(2), [1.5e308, 1.7e308], [None, 1.6e308]),
    (lambda: GMA(3), [1, 0, -5, 2, NAN, 4, 0.0], [None, None, None, None, None, pytest.approx(2.0), None]),
    (lambda: AdaptiveLaguerre(2), [0, 6, 6], [None, 1.0, 1.625]),
    (lambda: AdaptiveLaguerre(1), [1, 2], [1.0, 7.0 / 6.0]),
    (lambda: AdaptiveLaguerre(), [5.0] * 14, [None] * 12 + [5.0, 5.0]),
    (lambda: JMA(1), [3.0, 7.0], [3.0, 7.0]),
    (lambda: VIDYA(5, 2), [4.0] * 5, [None, None, 4.0, 4.0, 4.0]),
    (lambda: EHMA(1), [2.0, -3.0], [2.0, -3.0]),
    (lambda: T3(1), [2.0, 8.0], [pytest.approx(2.0), pytest.approx(8.0)]),
    (lambda: KAMA(), [7.0] * 12, [None] * 10 + [7.0, 7.0]),
])
def test_known_answers(make, xs, expected):
    assert feed(make(), xs) == expected


def test_gd_limits_match_dema_and_ema():
    xs = list(random_walk(60, seed=2))
    # v = 1 gives 2 e1 - e2, v = 0 gives e1 (once e2 is seeded).
    e1, e2, dema, ema = RefEma(3), RefEma(3), [], []
    for x in xs:
        a = e1.step(x)
        b = e2.step(a) if a is not None else None
        dema.append(None if b is None else (a + a) - b)
        ema.append(None if b is None else a)
    got1 = feed(GD(3, v=1.0), xs)
    assert [g is None for g in got1] == [d is None for d in dema]
    assert all(g == pytest.approx(d, rel=1e-14) for g, d in zip(got1, dema) if g is not None)
    assert feed(GD(3, v=0.0), xs) == ema


def test_kama_trend_uses_fast_constant():
    k = KAMA(3, 2, 30)
    out = feed(k, [1.0, 2.0, 3.0, 4.0, 5.0])
    sc = (2.0 / 3.0 - 2.0 / 31.0) * 1.0 + 2.0 / 31.0
    assert out[3] == (sc * sc) * (4.0 - 1.0) + 1.0
    assert out[4] == (sc * sc) * (5.0 - out[3]) + out[3]


def test_frama_line_clamps_alpha_to_one():
    f = FRAMA(16)
    out = feed(f, [float(i) for i in range(1, 20)])
    assert out[:15] == [None] * 15
    assert out[15:] == [16.0, 17.0, 18.0, 19.0]


def test_ehma_default_warmup():
    e = EHMA()
    assert e.warmup_period() == 11 and e.period == 9
    out = feed(e, list(random_walk(12, seed=1)))
    assert out[9] is None and out[10] is not None


def test_zlema_overflowing_delag_skips_the_average():
    z = ZLEMA(3)
    assert feed(z, [1.0, 2.0, 3.0, 4.0]) == [None, None, None, 4.0]
    assert z.update(1.7e308) is None  # 2x - previous overflows
    assert z.value == 4.0
    assert z.update(1.7e308) == fma(2.0 / 4.0, fma(1.7e308, 2.0, -1.7e308), (1.0 - 2.0 / 4.0) * 4.0)


def test_vwma_zero_volume_falls_back_to_mean():
    v = VWMA(3)
    out = [v.update((c, c, c, c, 0.0, 0)) for c in (1.0, 2.0, 6.0)]
    assert out == [None, None, 3.0] and v.value == 3.0 and v.period == 3


def test_evwma_zero_volume_holds_value():
    e = EVWMA(2)
    assert e.update((1.0, 1.0, 1.0, 1.0, 0.0, 0)) is None
    assert e.update({"open": 2.0, "high": 2.0, "low": 2.0, "close": 2.0, "volume": 0.0}) == 2.0
    assert e.update((5.0, 5.0, 5.0, 5.0, 0.0, 0)) == 2.0


def test_evwma_first_value_near_close():
    e = EVWMA()
    c = random_candles(20, seed=9)
    out = e.batch(c["close"], c["volume"])
    assert all(math.isnan(x) for x in out[:19])
    assert out[19] == pytest.approx(c["close"][19], rel=1e-15)


@pytest.mark.parametrize("price, volume, period", [(0.000777, 1e11 / 3, 20), (92.12, 0.3, 7), (2.5e-5, 1e11, 3),
                                                   (1234.567, 1.0 / 7.0, 1)])
def test_evwma_constant_answers_the_price(price, volume, period):
    # A close equal to the average pulls it nowhere: the weighted mean of
    # equal values is the value, from the first answer on, and a step to
    # another close moves it by its share as before.
    e = EVWMA(period)
    out = list(e.batch([price] * 50, [volume] * 50))
    assert out[period - 1:] == [price] * (51 - period)
    step = e.update((2 * price, 2 * price, 2 * price, 2 * price, volume, 0))
    s = volume * period
    assert step == (2 * price * volume + (s - volume) * price) / s


@pytest.mark.parametrize("cls", [VWMA, EVWMA])
def test_candle_batch_errors(cls):
    obj = cls(2)
    with pytest.raises(ValueError, match="^close and volume must be equal length$"):
        obj.batch([1.0, 2.0, 3.0], [1.0, 1.0, 1.0, 1.0])
    assert not obj.is_ready()
    for close, vol, rule in (
        ([1.0, 2.0, NAN], [1.0, 1.0, 1.0], "open, high, low, close must all be finite"),
        ([1.0, 2.0, 3.0], [1.0, 1.0, INF], "volume must be finite"),
        ([1.0, 2.0, 3.0], [1.0, 1.0, -1.0], "volume must be non-negative"),
    ):
        obj = cls(2)
        with pytest.raises(ValueError) as e:
            obj.batch(close, vol)
        assert str(e.value) == "invalid candle: " + rule
        # The first two rows stayed applied: the next update continues from them.
        ref = cls(2)
        ref.batch(close[:2], vol[:2])
        cand = (4.0, 4.0, 4.0, 4.0, 3.0, 0)
        assert obj.update(cand) == ref.update(cand)
    assert list(cls(1).batch([2.0], [-0.0])) == [2.0]
    assert list(cls(1).batch([], [])) == []


@pytest.mark.parametrize("cls", [VWMA, EVWMA])
def test_candle_update_errors(cls):
    obj = cls(1)
    with pytest.raises(ValueError, match="^invalid candle: high must be >= low$"):
        obj.update((1.0, 1.0, 2.0, 1.0, 1.0, 0))
    with pytest.raises(TypeError, match="candle must be a 6-tuple"):
        obj.update([1.0, 1.0, 1.0, 1.0, 1.0, 0])
    with pytest.raises(ValueError, match="^candle missing key 'volume'$"):
        obj.update({"open": 1.0, "high": 1.0, "low": 1.0, "close": 1.0})
    assert not obj.is_ready()
    assert obj.update((1.0, 2.0, 1.0, 2.0, 4.0, 0)) == 2.0


globals().update(refusal_tests([
    ("ZLEMA(0)", lambda: ZLEMA(0), ValueError, PERIOD_ZERO),
    ("ZLEMA(2**24 + 1)", lambda: ZLEMA(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("GD(0, v=1.5)", lambda: GD(0, v=1.5), ValueError, PERIOD_ZERO),
    ("GD(2**24 + 1, v=1.5)", lambda: GD(2**24 + 1, v=1.5), ValueError, MAX_PERIOD_TEXT),
    *[(f"GD(5, v={v})", lambda v=v: GD(5, v=v), ValueError,
       "invalid period: GD volume factor must be a finite value in [0.0, 1.0]")
      for v in (1.5, -0.1, NAN, INF)],
    ("T3(0, v=2.0)", lambda: T3(0, v=2.0), ValueError, PERIOD_ZERO),
    ("T3(5, v=2.0)", lambda: T3(5, v=2.0), ValueError,
     "invalid period: T3 volume factor must be a finite value in [0.0, 1.0]"),
    ("McGinleyDynamic(0)", lambda: McGinleyDynamic(0), ValueError, PERIOD_ZERO),
    ("McGinleyDynamic(2**24 + 1)", lambda: McGinleyDynamic(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("SWMA(0)", lambda: SWMA(0), ValueError, PERIOD_ZERO),
    ("SWMA(2**24 + 1)", lambda: SWMA(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("ALMA(0, offset=2.0, sigma=-1.0)", lambda: ALMA(0, offset=2.0, sigma=-1.0), ValueError, PERIOD_ZERO),
    ("ALMA(9, offset=1.5)", lambda: ALMA(9, offset=1.5), ValueError,
     "invalid period: ALMA offset must be a finite value in [0, 1]"),
    ("ALMA(9, offset=NAN)", lambda: ALMA(9, offset=NAN), ValueError,
     "invalid period: ALMA offset must be a finite value in [0, 1]"),
    ("ALMA(9, sigma=0.0)", lambda: ALMA(9, sigma=0.0), ValueError,
     "invalid period: ALMA sigma must be a finite positive value"),
    ("ALMA(9, sigma=-1.0)", lambda: ALMA(9, sigma=-1.0), ValueError,
     "invalid period: ALMA sigma must be a finite positive value"),
    ("ALMA(9, sigma=INF)", lambda: ALMA(9, sigma=INF), ValueError,
     "invalid period: ALMA sigma must be a finite positive value"),
    ("JMA(0)", lambda: JMA(0), ValueError, PERIOD_ZERO),
    ("JMA(2**24 + 1)", lambda: JMA(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("JMA(phase=NAN)", lambda: JMA(phase=NAN), ValueError, "invalid period: JMA phase must be a finite value"),
    ("JMA(power=0)", lambda: JMA(power=0), ValueError, "invalid period: JMA power must be in 1..=4"),
    ("JMA(power=5)", lambda: JMA(power=5), ValueError, "invalid period: JMA power must be in 1..=4"),
    ("VIDYA(0, 0)", lambda: VIDYA(0, 0), ValueError, PERIOD_ZERO),
    ("VIDYA(5, 0)", lambda: VIDYA(5, 0), ValueError, PERIOD_ZERO),
    ("VIDYA(5, 2**24 + 1)", lambda: VIDYA(5, 2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("HoltWinters(0.0, 5.0)", lambda: HoltWinters(0.0, 5.0), ValueError,
     "invalid period: HoltWinters alpha must be in (0.0, 1.0]"),
    ("HoltWinters(-0.0)", lambda: HoltWinters(-0.0), ValueError,
     "invalid period: HoltWinters alpha must be in (0.0, 1.0]"),
    ("HoltWinters(1.0000001)", lambda: HoltWinters(1.0000001), ValueError,
     "invalid period: HoltWinters alpha must be in (0.0, 1.0]"),
    ("HoltWinters(NAN)", lambda: HoltWinters(NAN), ValueError,
     "invalid period: HoltWinters alpha must be in (0.0, 1.0]"),
    ("HoltWinters(0.5, 0.0)", lambda: HoltWinters(0.5, 0.0), ValueError,
     "invalid period: HoltWinters beta must be in (0.0, 1.0]"),
    ("VWMA(0)", lambda: VWMA(0), ValueError, PERIOD_ZERO),
    ("VWMA(2**24 + 1)", lambda: VWMA(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("KAMA(0)", lambda: KAMA(0), ValueError, PERIOD_ZERO),
    ("KAMA(10, 0, 0)", lambda: KAMA(10, 0, 0), ValueError, PERIOD_ZERO),
    ("KAMA(10, 31, 0)", lambda: KAMA(10, 31, 0), ValueError, PERIOD_ZERO),
    ("KAMA(10, 30, 30)", lambda: KAMA(10, 30, 30), ValueError,
     "invalid period: KAMA fast period must be strictly less than slow"),
    ("KAMA(10, 31, 30)", lambda: KAMA(10, 31, 30), ValueError,
     "invalid period: KAMA fast period must be strictly less than slow"),
    ("KAMA(2**64 - 1)", lambda: KAMA(2**64 - 1), ValueError, "invalid period: KAMA er_period is too large"),
    ("FRAMA(0)", lambda: FRAMA(0), ValueError, PERIOD_ZERO),
    ("FRAMA(2**24 + 1)", lambda: FRAMA(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("FRAMA(1)", lambda: FRAMA(1), ValueError, "invalid period: FRAMA period must be at least 2"),
    ("FRAMA(3)", lambda: FRAMA(3), ValueError, "invalid period: FRAMA period must be even"),
    ("EHMA(0)", lambda: EHMA(0), ValueError, PERIOD_ZERO),
    ("EHMA(2**24 + 1)", lambda: EHMA(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("EVWMA(0)", lambda: EVWMA(0), ValueError, PERIOD_ZERO),
    ("EVWMA(2**24 + 1)", lambda: EVWMA(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("GMA(0)", lambda: GMA(0), ValueError, PERIOD_ZERO),
    ("GMA(2**24 + 1)", lambda: GMA(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("AdaptiveLaguerre(0)", lambda: AdaptiveLaguerre(0), ValueError, PERIOD_ZERO),
    ("AdaptiveLaguerre(2**24 + 1)", lambda: AdaptiveLaguerre(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("MedianMA(0)", lambda: MedianMA(0), ValueError, PERIOD_ZERO),
    ("MedianMA(2**24 + 1)", lambda: MedianMA(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
]))


@pytest.mark.parametrize("er_period", [2**62, 2**61 - 1, 2**59])
def test_kama_window_beyond_the_limit_is_refused(er_period):
    with pytest.raises(ValueError, match=r"\(see MAX_PERIOD\)$"):
        KAMA(er_period)


def test_accepted_limits():
    assert EVWMA(2**24).period == 2**24
    assert VIDYA(2**30, 3).warmup_period() == 4  # period sets no window
    assert JMA(phase=1000.0).update(1.0) == 1.0
    assert HoltWinters(5e-324, 1.0).beta == 1.0
    assert ALMA(9, sigma=5e-324).batch([1.0] * 9)[-1] == pytest.approx(1.0)


@pytest.mark.parametrize("obj, text, name, warmup", [
    (ZLEMA(10), "ZLEMA(period=10)", "ZLEMA", 14),
    (GD(10), "GD(period=10, v=0.7)", "GD", 19),
    (GD(3, 1.0), "GD(period=3, v=1)", "GD", 5),
    (T3(5), "T3(period=5, v=0.7)", "T3", 25),
    (McGinleyDynamic(), "McGinleyDynamic(period=10)", "McGinleyDynamic", 10),
    (SWMA(), "SWMA(period=14)", "SWMA", 14),
    (ALMA(), "ALMA(period=9, offset=0.85, sigma=6)", "ALMA", 9),
    (JMA(), "JMA(period=14, phase=0, power=2)", "JMA", 1),
    (VIDYA(), "VIDYA(period=14, cmo_period=9)", "VIDYA", 10),
    (HoltWinters(), "HoltWinters(alpha=0.2, beta=0.1)", "HoltWinters", 2),
    (VWMA(20), "VWMA(period=20)", "VWMA", 20),
    (KAMA(), "KAMA", "KAMA", 11),
    (KAMA(3, 4, 9), "KAMA", "KAMA", 4),
    (FRAMA(), "FRAMA(period=16)", "FRAMA", 16),
    (EHMA(), "EHMA(period=9)", "EHMA", 11),
    (EVWMA(), "EVWMA(period=20)", "EVWMA", 20),
    (GMA(), "GMA(period=14)", "GMA", 14),
    (AdaptiveLaguerre(), "AdaptiveLaguerre(period=13)", "AdaptiveLaguerre", 13),
    (MedianMA(), "MedianMA(period=14)", "MedianMA", 14),
])
def test_repr_name_warmup(obj, text, name, warmup):
    assert repr(obj) == text
    assert obj.name() == name
    assert obj.warmup_period() == warmup


@pytest.mark.parametrize("cls, sig", [
    (ZLEMA, "(period)"), (GD, "(period, v=0.7)"), (T3, "(period, v=0.7)"),
    (McGinleyDynamic, "(period=10)"), (SWMA, "(period=14)"), (ALMA, "(period=9, offset=0.85, sigma=6.0)"),
    (JMA, "(period=14, phase=0.0, power=2)"), (VIDYA, "(period=14, cmo_period=9)"),
    (HoltWinters, "(alpha=0.2, beta=0.1)"), (VWMA, "(period)"), (KAMA, "(er_period=10, fast=2, slow=30)"),
    (FRAMA, "(period=16)"), (EHMA, "(period=9)"), (EVWMA, "(period=20)"), (GMA, "(period=14)"),
    (AdaptiveLaguerre, "(period=13)"), (MedianMA, "(period=14)"),
])
def test_signatures_and_methods(cls, sig):
    assert cls.__text_signature__ == class_signature(sig)
    candle = cls in (VWMA, EVWMA)
    assert hasattr(cls, "batch_fast") is (not candle)
    assert cls.update.__text_signature__ == ("($self, candle)" if candle else "($self, value)")
    assert cls.batch.__text_signature__ == ("($self, close, volume)" if candle else "($self, prices)")


def test_getters():
    h = HoltWinters()
    assert (h.level, h.trend, h.value) == (None, None, None)
    h.update(1.0)
    h.update(2.0)
    assert (h.alpha, h.beta, h.level, h.trend, h.value) == (0.2, 0.1, 2.0, 1.0, 3.0)
    h.reset()
    assert (h.level, h.trend, h.value) == (None, None, None)
    z = ZLEMA(10)
    assert (z.period, z.lag, z.value) == (10, 4, None)
    t = T3(5, 0.5)
    assert (t.period, t.volume_factor, t.value) == (5, 0.5, None)
    a = ALMA(5, 0.5, 2.0)
    assert (a.period, a.offset, a.sigma) == (5, 0.5, 2.0)
    assert GD(4, 0.25).volume_factor == 0.25
    assert not hasattr(KAMA(), "period") and not hasattr(JMA(), "period")
    for cls, n in ((FRAMA, 8), (EHMA, 5), (GMA, 4), (SWMA, 3), (McGinleyDynamic, 2), (MedianMA, 6),
                   (AdaptiveLaguerre, 7), (EVWMA, 3), (VWMA, 2)):
        assert cls(n).period == n


def test_argument_conversion_errors():
    with pytest.raises(OverflowError):
        KAMA(-1)
    with pytest.raises(TypeError):
        KAMA(10, 2.5)
    with pytest.raises(OverflowError):
        JMA(power=2**32)
    with pytest.raises(TypeError):
        GMA().update("x")


ROAD_CLASSES_SMOOTHERS = [("KAMA(10,2,30)", lambda: KAMA(10, 2, 30)), ("KAMA(1,2,30)", lambda: KAMA(1, 2, 30)),
                ("KAMA(600,5,40)", lambda: KAMA(600, 5, 40)), ("T3(5,0.7)", lambda: T3(5, 0.7)),
                ("T3(2,1.0)", lambda: T3(2, 1.0))]


@pytest.mark.parametrize("name,make", ROAD_CLASSES_SMOOTHERS, ids=[c[0] for c in ROAD_CLASSES_SMOOTHERS])
@pytest.mark.parametrize("seed", [1, 2])
@pytest.mark.parametrize("cuts", [(), (1, 513, 1700, 3001)], ids=["whole", "pieces"])
@pytest.mark.parametrize("before", [0, 40], ids=["fresh", "used"])
def test_batch_is_update_row_by_row_smoothers(name, make, seed, cuts, before):
    """The exact column road against update: hazards at block edges, cut
    batches, fresh and used objects (batch_fast is the same road)."""
    check_block_road(make, seed, cuts, before)


# ---- the one-line definitions, rule by rule, each with a control that flips it ----

def _last(obj, xs):
    out = None
    for x in xs:
        out = obj.update(float(x))
    return out


@pytest.mark.parametrize(
    "make, xs, want",
    [
        # KAMA's weight is the interpolated constant squared: er = 1 gives (2/3)² (not 2/3, which would give 6)
        (lambda: KAMA(1, 2, 3), [0, 9], (2 / 3) ** 2 * 9),
        # er = 3 / 9: the constant (2/3 - 1/2)/3 + 1/2 = 5/9, squared, on the move from the window's oldest value
        (lambda: KAMA(2, 2, 3), [0, 6, 0, 3], (5 / 9) ** 2 * 3),
        # AdaptiveLaguerre: the median of the normalised errors (0.5) is the weight on the new input ...
        (lambda: AdaptiveLaguerre(2), [0, 6, 6], 1.625),
        # ... so a median of 1 (a large error) turns the stages into a delay line that takes the new input whole
        (lambda: AdaptiveLaguerre(2), [0, 6, 6, 100], (100 + 2 * 6 + 2 * 3 - 1.5) / 6),
        # and a median of 0 freezes the stages instead
        (lambda: AdaptiveLaguerre(2), [0, 6, 6, 6], 1.625),
        # FRAMA: halves of range 1 each; the whole window's range 1 gives D = 2, alpha = exp(-4.6) ...
        (lambda: FRAMA(4), [0, 1, 0, 1, 0], 1.0 - math.exp(-4.6)),
        # ... and the whole window's range 2, with the same halves' ranges, gives D = 1, alpha = 1
        (lambda: FRAMA(4), [0, 1, 0, 1, 2], 2.0),
    ],
)
def test_definition_rules(make, xs, want):
    assert _last(make(), xs) == pytest.approx(want, rel=1e-12)


def test_definitions_held_on_an_empty_base():
    # McGinley holds its value while the average is not positive, and moves by (x - m) / (k (x / m)^4) otherwise
    m = McGinleyDynamic(2)
    assert [m.update(x) for x in (-1.0, -3.0, 5.0)] == [None, -2.0, -2.0]
    m = McGinleyDynamic(2)
    assert [m.update(x) for x in (2.0, 2.0)][-1] == 2.0
    assert m.update(4.0) == pytest.approx(2.0 + 2.0 / (16.0 * 1.2), rel=1e-15)
    # EVWMA without volume answers the close before a first value and then holds it
    bar = lambda c, v: (c, c, c, c, v, 0)  # noqa: E731
    e = EVWMA(2)
    assert [e.update(bar(c, 0.0)) for c in (10.0, 12.0, 14.0)] == [None, 12.0, 12.0]
    e = EVWMA(2)
    got = [e.update(bar(c, v)) for c, v in ((10.0, 1.0), (12.0, 1.0), (14.0, 2.0))]
    assert got[:2] == [None, 12.0] and got[2] == pytest.approx(40.0 / 3.0, rel=1e-15)


# ---- windows without volume after bars with volume ----
#
# A volume sum that had volumes added and taken away keeps a remainder of
# rounding (851.9 and 377.3 in, then out, leave 5.7e-14); the answers below
# come from the exact data, so a class that divides by such a remainder fails.

def volume_then_none(seed: int, with_volume: int, without: int, start: float = 100.0):
    """Closes of a seeded walk in cents near `start`; volumes in tenths for the
    first `with_volume` bars and none for the `without` bars after them."""
    rng = np.random.default_rng(seed)
    close = np.round(start + np.cumsum(rng.normal(0.0, 0.5, with_volume + without)), 2)
    volume = np.concatenate([np.round(rng.uniform(100.0, 1000.0, with_volume), 1), np.zeros(without)])
    return close, volume


def exact_vwma(close, volume, n: int) -> list:
    """Sum close * volume / sum volume over each full window of the exact
    data, the plain mean of the closes where the window has no volume."""
    out = []
    for i in range(len(close)):
        if i + 1 < n:
            out.append(None)
            continue
        cs = [Fraction(float(c)) for c in close[i + 1 - n : i + 1]]
        vs = [Fraction(float(v)) for v in volume[i + 1 - n : i + 1]]
        total = sum(vs)
        out.append(sum(c * v for c, v in zip(cs, vs)) / total if total else sum(cs) / n)
    return out


def assert_near_exact(got, want, rel: float = 1e-12):
    for i, (g, w) in enumerate(zip(got, want)):
        if w is None:
            assert math.isnan(g), i
        else:
            assert abs(Fraction(float(g)) - w) <= rel * max(abs(w), 1), (i, g, float(w))


# 59 walks of 1 to 59 bars with volume, then 30 without: 26 windows of VWMA(5)
# lie wholly in each stretch without volume.
VOLUME_THEN_NONE = [volume_then_none(k, k, 30) for k in range(1, 60)]


def test_vwma_windows_without_volume_answer_the_plain_mean():
    empty = 0
    for close, volume in VOLUME_THEN_NONE:
        want = exact_vwma(close, volume, 5)
        assert_near_exact(list(VWMA(5).batch(close, volume)), want)
        v = VWMA(5)
        assert_near_exact([math.nan if r is None else r for r in
                           (v.update((c, c, c, c, x, 0)) for c, x in zip(close, volume))], want)
        empty += sum(1 for i in range(4, len(volume)) if not volume[i - 4 : i + 1].any())
    assert empty == 59 * 26


@pytest.mark.parametrize("halt_volume", [0.0, 1000.0])
@pytest.mark.parametrize("seed", range(8))
def test_vwma_halt_after_a_walk_answers_the_halt_price(seed, halt_volume):
    # 400 bars with volume, then one-price bars at 64.11 (with volume or
    # without): once the window lies in the halt, every close of it is 64.11.
    c = random_candles(400, seed=seed)
    close = np.concatenate([c["close"] - c["close"][-1] + 64.11, np.full(40, 64.11)])
    volume = np.concatenate([np.round(c["volume"], 1), np.full(40, halt_volume)])
    got = list(VWMA(14).batch(close, volume))[413:]
    assert_near_exact(got, [Fraction(64.11)] * len(got))
    fresh = list(VWMA(14).batch(close[400:], volume[400:]))[13:]
    assert got == pytest.approx(fresh, rel=1e-12)


def exact_evwma(close, volume, n: int) -> list:
    """The elastic average from the exact data: each close pulls the value by
    its share of the window's volume; a window without volume holds it."""
    out, value = [], None
    for i in range(len(close)):
        if i + 1 < n:
            out.append(None)
            continue
        p, v = Fraction(float(close[i])), Fraction(float(volume[i]))
        s = sum(Fraction(float(x)) for x in volume[i + 1 - n : i + 1])
        if s:
            prev = p if value is None else value
            value = (p * v + (s - v) * prev) / s
        elif value is None:
            value = p
        out.append(value)
    return out


def test_evwma_windows_without_volume_hold_the_value():
    for close, volume in VOLUME_THEN_NONE:
        got = list(EVWMA(5).batch(close, volume))
        assert_near_exact(got, exact_evwma(close, volume, 5))
        # Held exactly, not moved by a remainder of the volume sum.
        for i in range(len(volume)):
            if i >= 5 and not volume[i - 4 : i + 1].any():
                assert bits(got[i]) == bits(got[i - 1]), i


# ---- a halt after wide moves ----

@pytest.mark.parametrize("seed", range(8))
def test_vidya_holds_its_value_over_a_halt(seed):
    # Wide moves in cents, then a halt: once the CMO's window lies in the halt
    # it holds no change, so its CMO is exactly 0.0 and VIDYA's step
    # value + alpha * |cmo| / 100 * (x - value) leaves the value as it is.
    # (Rounding residues of the CMO's sums once made it 300 or -100 here.)
    rng = random.Random(seed)
    walk = [round(rng.uniform(1.0, 20.0), 2) for _ in range(rng.randint(12, 40))]
    xs = walk + [walk[-1]] * 30
    v = VIDYA()
    got = [v.update(x) for x in xs]
    held = got[len(walk) + 9:]
    assert held == [held[0]] * len(held)


# ---- windows of equal values after a walk ----
# A window of equal values has that value as its mean (and as any weighted
# mean of it), a window of zeros 0.0: the definition on the exact data,
# whatever the walk before left in the running sums. The span of an answer
# is the window (HMA: the full window and the smoothing window's after its
# first). SMA's and TRIMA's vectorised batch_fast stay within their bound
# there; the others' answer the value too.

LEVEL_PRICES = [92.12, 33.33, 0.1, 0.3, 7.77, 5555.55, 1234.567, 2.5e-5, 0.0]
LEVEL_CLASSES = [("SMA", SMA, lambda n: n), ("WMA", WMA, lambda n: n), ("TRIMA", TRIMA, lambda n: n),
                 ("HMA", HMA, lambda n: n + round(math.sqrt(n)) - 1)]


def exact_level_rows(x, span):
    """Rows whose last `span` values are all equal: the mean there, in rationals."""
    out, run = {}, 0
    for i, v in enumerate(x):
        run = run + 1 if i > 0 and v == x[i - 1] else 1
        if run >= span:
            out[i] = float(sum(Fraction(u) for u in x[i + 1 - span:i + 1]) / span)
    return out


@pytest.mark.parametrize("price", LEVEL_PRICES)
@pytest.mark.parametrize("name, cls, span_of", LEVEL_CLASSES, ids=[c[0] for c in LEVEL_CLASSES])
@pytest.mark.parametrize("period", [2, 5, 20])
def test_window_of_equal_values_answers_the_value(name, cls, span_of, period, price):
    rng = np.random.default_rng(period)
    walk = 100.0 + np.cumsum(rng.normal(0.0, 3.0, 3000))
    x = np.concatenate([walk, np.full(60, price), walk[:700], np.full(45, price)])
    want = exact_level_rows(x, span_of(period))
    assert len(want) >= 2 * (45 - span_of(period))
    obj = cls(period)
    ups = update_values(obj, x)
    roads = {"update": ups, "batch": list(cls(period).batch(x))}
    split = cls(period)
    roads["batch in parts"] = list(split.batch(x[:3010])) + list(split.batch(x[3010:]))
    if name in ("WMA", "HMA"):
        roads["batch_fast"] = list(cls(period).batch_fast(x))
    # The state a vectorised batch leaves goes on with the equal run.
    fast = cls(period)
    fast.batch_fast(x[:-5])
    roads["update after batch_fast"] = [math.nan] * (len(x) - 5) + update_values(fast, x[-5:])
    want_tail = {i: v for i, v in want.items() if i >= len(x) - 5}
    for road, got in roads.items():
        for i, v in (want_tail if road == "update after batch_fast" else want).items():
            assert bits(got[i]) == bits(v) or (v == 0.0 and got[i] == 0.0), f"{road} row {i}: {got[i]!r}, due {v!r}"
    if hasattr(obj, "value"):
        assert obj.value == price
    assert_rows_identical([[v] for v in roads["batch"]], [[v] for v in ups])


@pytest.mark.parametrize("name, cls, span_of", LEVEL_CLASSES, ids=[c[0] for c in LEVEL_CLASSES])
def test_equal_windows_scale_alike(name, cls, span_of):
    # The same walk and halt times 2^k (exact) answers bit for bit alike.
    rng = np.random.default_rng(9)
    x = np.concatenate([np.round(92.12 + np.cumsum(rng.normal(0.0, 0.5, 2000)), 2), np.full(50, 92.12)])
    base = list(cls(14).batch(x))
    for k in (-20, 20):
        scaled = list(cls(14).batch(x * 2.0 ** k))
        assert_rows_identical([[v * 2.0 ** k] for v in base], [[v] for v in scaled])
    assert base[-1] == 92.12


@pytest.mark.parametrize("period", [2, 7, 8, 9, 10, 14, 17, 40])
def test_sma_runs_of_every_length_at_every_offset(period):
    # Runs of 1 to 3 * period equal cents after motion, so windows turn level
    # and stop being so at every offset within the column road's rounds of
    # rows, its blocks and its re-sum laps: the rows whose last `period`
    # values are equal answer the value exactly on every road, the others
    # the running sum's quotient, and the roads agree bit for bit.
    rng = np.random.default_rng(period)
    cents = 2000 + np.cumsum(rng.integers(-3, 4, 900))
    reps = rng.integers(1, 3 * period + 1, 900)
    x = (np.repeat(cents, reps) / 100.0)[:3000]
    want = exact_level_rows(x, period)
    assert len(want) > 200
    ups = update_values(SMA(period), x)
    roads = {"batch": list(SMA(period).batch(x))}
    for cut in (1, 7, 8, 9, period, 511, 513, 16 * period + 3):
        split = SMA(period)
        roads[f"halves at {cut}"] = list(split.batch(x[:cut])) + list(split.batch(x[cut:]))
    for road, got in roads.items():
        assert_rows_identical([[v] for v in got], [[v] for v in ups])
    for i, v in want.items():
        assert bits(ups[i]) == bits(v), f"row {i}: {ups[i]!r}, due {v!r}"
    # A row just after a level window is the sum's quotient, near the mean.
    window = sum(Fraction(u) for u in x[:period])
    for i in range(period, len(x)):
        window += Fraction(x[i]) - Fraction(x[i - period])
        exact = float(window / period)
        assert abs(ups[i] - exact) <= 1e-12 * abs(exact)


# ---- FRAMA and GMA answer alike in any power-of-two unit ----

POWERS_OF_TWO = (-1000, -300, -30, 20, 300, 1000)


@pytest.mark.parametrize("make, data", [
    (lambda: FRAMA(), lambda: random_walk(600, seed=4)),
    (lambda: FRAMA(6), lambda: np.round(random_walk(600, seed=5), 2)),
    (lambda: GMA(), positive_walk),
    (lambda: GMA(5), lambda: [np.abs(random_walk(600, seed=6)) * 1e-3 + 1e-4]),
], ids=["FRAMA", "FRAMA(6) on cents", "GMA", "GMA(5) small"])
def test_frama_gma_same_bits_times_any_power_of_two(make, data):
    cols = data()
    x = [float(v) for v in (cols[0] if isinstance(cols, list) else cols)]
    base = list(make().batch(x))
    for k in POWERS_OF_TWO:
        got = list(make().batch([v * 2.0**k for v in x]))
        assert_rows_identical([[v * 2.0**k] for v in base], [[v] for v in got])


@pytest.mark.parametrize("base, span", [(0.0, 1.0), (0.0, 92.12), (92.12, 0.01), (10.0, 0.3), (5500.0, 33.33)])
def test_frama_halves_spanning_the_window_give_dimension_two_at_any_level(base, span):
    # Each half of FRAMA(4)'s window [hi, lo, hi, lo] spans the whole range
    # d: N1 = N2 = d / 2, N3 = d / 4, so (N1 + N2) / N3 = 4 and D = 2 exactly,
    # whatever the level or the span (a difference of logs is 2 only to
    # within its rounding).
    hi = base + span
    alpha = math.exp((2.0 + -1.0) * -4.6)
    got = FRAMA(4).batch([base, hi, base, hi, base])
    first = (1.0 - alpha) * hi + hi * alpha
    assert bits(got[3]) == bits(first)
    assert bits(got[4]) == bits((1.0 - alpha) * first + base * alpha)


def exact_geometric_means(xs, n):
    from decimal import Decimal, localcontext

    with localcontext() as ctx:
        ctx.prec = 40
        logs = [Decimal(x).ln() for x in xs]
        return [float((sum(logs[i - n + 1:i + 1]) / n).exp()) for i in range(n - 1, len(xs))]


@pytest.mark.parametrize("level", [1e-3, 0.37, 92.12, 5500.0, 3.3e5])
def test_gma_within_a_few_ulps_of_the_exact_geometric_mean(level):
    # The mantissas' logs are small and the exponents exact: the mean stays
    # within a few units in the last place of the exact one (the logs of
    # the prices themselves, summed, drift by tens of units at such levels).
    x = [float(v) for v in level * (np.abs(random_walk(300, seed=12)) + 1.0)]
    got = list(GMA(14).batch(x))[13:]
    want = exact_geometric_means(x, 14)
    assert max(ulps(g, w) for g, w in zip(got, want)) <= 3


@pytest.mark.parametrize("n", [1, 5, 14])
@pytest.mark.parametrize("price", [92.12, 33.33, 0.1, 7.77, 2.5e-5])
def test_vwma_of_one_price_is_the_price(n, price):
    # A walk with volume, then one price with volumes that vary, then the same
    # price without volume: every window of one price answers it exactly, the
    # weighted mean and the plain mean alike; the other rows are the rounded
    # sums' (ref_vwma).
    c = random_candles(60, seed=7)
    close = list(c["close"] - c["close"][-1] + price * 2) + [price] * (3 * n + 5)
    volume = list(np.round(c["volume"], 1)) + [(1000.0, 0.1, 3.0, 1e11, 7.7)[i % 5] for i in range(2 * n + 3)] \
        + [0.0] * (n + 2)
    got = [None if math.isnan(x) else x for x in VWMA(n).batch(close, volume)]
    assert got == ref_vwma(close, volume, n)
    assert got[-(3 * n + 5) + n - 1:] == [price] * (2 * n + 6)


# ---- exponential and recursive averages of equal values ----

# The averages whose state recurs on its own values: a seed of equal values is
# their mean exactly, and a step fed the value the average holds keeps it
# (alpha x + (1 - alpha) x is x), so a constant answers the constant itself.
RECURSIVE_LEVELS = [
    ("EMA(14)", lambda: EMA(14)), ("DEMA(9)", lambda: DEMA(9)), ("TEMA(9)", lambda: TEMA(9)),
    ("SMMA(9)", lambda: SMMA(9)), ("SMMA(30)", lambda: SMMA(30)), ("ZLEMA(10)", lambda: ZLEMA(10)),
    ("GD(5)", lambda: GD(5)), ("McGinleyDynamic", lambda: McGinleyDynamic()), ("HoltWinters", lambda: HoltWinters()),
    ("EHMA", lambda: EHMA()), ("AdaptiveLaguerre", lambda: AdaptiveLaguerre()),
]


@pytest.mark.parametrize("price", [92.12, 0.1, 33.33, 1234.567, 2.5e-5])
@pytest.mark.parametrize("name, make", RECURSIVE_LEVELS, ids=[c[0] for c in RECURSIVE_LEVELS])
def test_recursive_average_of_a_constant_is_the_constant(name, make, price):
    # Long enough for the column roads' blocks (512 and 2048 rows) to carry it.
    x = np.full(5000, price)
    ups = update_values(make(), x)
    w = make().warmup_period()
    assert all(math.isnan(v) for v in ups[:w - 1])
    assert all(v == price for v in ups[w - 1:]), name
    assert_rows_identical([[v] for v in make().batch(x)], [[v] for v in ups])
    split = make()
    assert_rows_identical([[v] for v in list(split.batch(x[:1234])) + list(split.batch(x[1234:]))],
                          [[v] for v in ups])


@pytest.mark.parametrize("make", [lambda: EMA(14), lambda: SMMA(7), lambda: EMA(1), lambda: SMMA(1)],
                         ids=["EMA(14)", "SMMA(7)", "EMA(1)", "SMMA(1)"])
def test_step_fed_the_value_it_holds_keeps_it(make):
    # After a walk the average holds some v; fed v, every road answers v
    # (the weighted mean of v and v), then moves on with the walk as before.
    # On this walk the rounded steps from v by v miss v for EMA(14) and SMMA(7).
    rng = np.random.default_rng(3)
    walk = 100.0 + np.cumsum(rng.normal(0.0, 1.0, 3000))
    probe = make()
    probe.batch(walk)
    v = probe.value
    if hasattr(probe, "alpha") and probe.period > 1:
        assert fma(probe.alpha, v, (1.0 - probe.alpha) * v) != v
    elif probe.period > 1:
        assert (v + (probe.period - 1.0) * v) / probe.period != v
    tail = 100.0 + np.cumsum(rng.normal(0.0, 1.0, 3000))
    x = np.concatenate([walk, np.full(700, v), tail])
    ups = update_values(make(), x)
    assert all(bits(u) == bits(v) for u in ups[3000:3700])
    assert_rows_identical([[u] for u in make().batch(x)], [[u] for u in ups])
    # Off the level the step is the plain recursion again.
    if hasattr(probe, "alpha"):
        a = probe.alpha
        assert ups[3700] == fma(a, x[3700], (1.0 - a) * v)
    else:
        n = float(probe.period)
        assert ups[3700] == (x[3700] + (n - 1.0) * v) / n


def test_equal_seed_of_zeros_keeps_the_sum_sign():
    # Zeros sum exactly: a seed of -0.0 and 0.0 answers the sum's +0.0, and one
    # of -0.0 only (summed from -0.0) answers -0.0.
    assert bits(EMA(3).batch([-0.0, 0.0, -0.0])[2]) == bits(0.0)
    assert bits(EMA(3).batch([-0.0, -0.0, -0.0])[2]) == bits(-0.0)


def test_generalized_dema_of_equal_averages_is_their_value():
    # e (1 + v) - e v is e for every volume factor; the rounded form misses it
    # at 92.12 (92.12 * 1.7 - 92.12 * 0.7 is not 92.12 in doubles).
    assert 92.12 * 1.7 - 92.12 * 0.7 != 92.12
    for v in (0.0, 0.3, 0.7, 1.0):
        got = GD(4, v).batch(np.full(40, 92.12))
        assert all(g == 92.12 for g in got[6:])


# ---- a spike that has left the window counts no more ----

def _spiked_walk(spike: float, at: int = 120, n: int = 400) -> list:
    rng = random.Random(62)
    x, level = [], 100.0
    for _ in range(n):
        level += rng.uniform(-0.5, 0.5)
        x.append(level)
    x[at] = spike
    return x


@pytest.mark.parametrize("spike", [1e12, 1e20, -1e20])
@pytest.mark.parametrize("make, weights", [
    (lambda: SMA(14), [1] * 14),
    (lambda: SMA(2), [1] * 2),
    (lambda: WMA(30), list(range(1, 31))),
    (lambda: WMA(2), [1, 2]),
], ids=["SMA(14)", "SMA(2)", "WMA(30)", "WMA(2)"])
def test_spike_that_has_left_counts_no_more(make, weights, spike):
    """From the row the spike leaves the window on, every answer is the
    window's exact weighted mean (as fractions) within 1e-12, as on data
    that never saw it (the spike's rounding was of its own size), on every
    road; while it is in, the running sums are free to round."""
    at, n = 120, len(weights)
    x = _spiked_walk(spike, at)
    total = sum(weights)
    by_update = update_values(make(), x)
    whole = np.asarray(make().batch(np.array(x))).tolist()
    halves = make()
    split = np.asarray(halves.batch(np.array(x[:at + n // 2 + 1]))).tolist()
    split += np.asarray(halves.batch(np.array(x[at + n // 2 + 1:]))).tolist()
    assert_rows_identical([[v] for v in whole], [[v] for v in by_update])
    assert_rows_identical([[v] for v in split], [[v] for v in by_update])
    for i in range(at + n, len(x)):
        exact = sum(Fraction(w) * Fraction(v) for w, v in zip(weights, x[i + 1 - n:i + 1])) / total
        assert abs(Fraction(by_update[i]) - exact) <= abs(exact) / 10**12, (i, by_update[i], float(exact))


@pytest.mark.parametrize("make", [lambda: TRIMA(20), lambda: HMA(16), lambda: SMA(1), lambda: WMA(1)],
                         ids=["TRIMA(20)", "HMA(16)", "SMA(1)", "WMA(1)"])
def test_spike_left_answers_as_a_fresh_object(make):
    """The chained averages: once every window has passed the spike, the
    answers are a fresh object's on the rows after it (to rounding), bit
    for bit alike on update and batch."""
    at = 120
    for spike in (1e12, 1e20, -1e20):
        x = _spiked_walk(spike, at)
        got = update_values(make(), x)
        assert_rows_identical([[v] for v in np.asarray(make().batch(np.array(x))).tolist()], [[v] for v in got])
        fresh = update_values(make(), x[at + 1:])
        settle = make().warmup_period() + 2
        for g, f in zip(got[at + 1 + settle:], fresh[settle:]):
            assert abs(g - f) <= 1e-12 * abs(f), (spike, g, f)


# ---- HMA's column roads on prices of either sign ----
# The column road tells that no spike leaves a block by the windows' sums
# keeping one sign through it (their least or greatest value against the
# largest value in the block); prices below zero take the other sign, sums
# that cross zero the compare of every row. Each is update bit for bit.

def _signed_prices(kind: str) -> np.ndarray:
    rng = np.random.default_rng(62)
    if kind == "below zero":
        return -100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.01, 7000)))
    if kind == "cents below zero":
        # On a grid, a fifth of the steps zero: equal neighbours and spans.
        steps = np.where(rng.random(7000) < 0.2, 0, rng.integers(-3, 4, 7000))
        return (-2000 + np.cumsum(steps)) / 100.0
    # Around zero: the windows' sums cross it within a block.
    return np.cumsum(rng.normal(0.0, 0.3, 7000))


@pytest.mark.parametrize("kind", ["below zero", "cents below zero", "around zero"])
@pytest.mark.parametrize("period", [2, 5, 9, 16, 30, 70])
def test_hma_roads_on_prices_of_either_sign(kind, period):
    x = _signed_prices(kind)
    ups = update_values(HMA(period), x)
    assert_rows_identical([[v] for v in HMA(period).batch(x)], [[v] for v in ups])
    for cut in (3, 2047, 2049, 4100):
        split = HMA(period)
        got = list(split.batch(x[:cut])) + list(split.batch(x[cut:]))
        assert_rows_identical([[v] for v in got], [[v] for v in ups])
    # The plain formula, away from zero; exact powers of two scale alike.
    want = ref_hma(list(x), period)
    scale = max(abs(v) for v in x)
    for i in range(period + 20, len(x)):
        assert abs(ups[i] - want[i]) <= 1e-9 * scale, (i, ups[i], want[i])
    for k in (-37, 41):
        scaled = list(HMA(period).batch(x * 2.0 ** k))
        assert_rows_identical([[v * 2.0 ** k] for v in ups], [[v] for v in scaled])


@pytest.mark.parametrize("spike", [1e12, 1e20, -1e20])
def test_hma_spike_left_below_zero(spike):
    # As after a walk above zero: once every window has passed the spike, a
    # fresh object's answers on the rows after it (to rounding), update and
    # batch bit for bit.
    at, period = 2100, 16
    x = _signed_prices("below zero")
    x[at] = spike
    got = update_values(HMA(period), x)
    assert_rows_identical([[v] for v in HMA(period).batch(x)], [[v] for v in got])
    fresh = update_values(HMA(period), x[at + 1:])
    settle = HMA(period).warmup_period() + 2
    for g, f in zip(got[at + 1 + settle:], fresh[settle:]):
        assert abs(g - f) <= 1e-12 * abs(f), (g, f)
