import math
import subprocess
import sys

import numpy as np
import pytest

from brenzo import DEMA, HMA, SMMA, TEMA, TRIMA, WMA
from harness import Case, bits, contract_tests, fast_eligibility_tests, random_walk, state_probe, update_values
from test_exact_column_roads import N as ROAD_N
from test_exact_column_roads import assert_same, column, hazard_column, walk

CLASSES = {"WMA": WMA, "HMA": HMA, "DEMA": DEMA, "TEMA": TEMA, "SMMA": SMMA, "TRIMA": TRIMA}


def window_cases(name, cls):
    """The contract cases of a class over one period: a few periods, and one
    column long enough for several re-sum laps of the windows and several
    kernel chunks."""
    cases = [Case(f"{name}({p})", (lambda p=p: cls(p)), fast_ulps=64) for p in (1, 2, 9, 30)]
    return cases + [Case(f"{name}(5)-long", lambda: cls(5), fast_ulps=64, data=lambda: [random_walk(2500, seed=21)])]


CASES = [case for name, cls in CLASSES.items() for case in window_cases(name, cls)]

globals().update(contract_tests(CASES))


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
                ("SMMA(14)", lambda: SMMA(14))]


@block_roads(ROAD_CLASSES)
def test_batch_is_update_row_by_row(name, make, seed, cuts, before):
    check_block_road(make, seed, cuts, before)
