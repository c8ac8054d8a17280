"""The whole-column roads of SMA, TRIMA, EMA, the rate-of-change family, CMO
and TRIX against `update`: long columns (several 512-row blocks) with values the step
skips or that overflow, planted at block edges and inside blocks, batches cut
anywhere, fresh and used objects. The expected values are `update`'s own on a
twin object, element by element."""
import math
import sys

import numpy as np
import pytest

import brenzo
from harness import bits, fast_eligibility_tests, state_probe, ulps, update_values

N = 4000
BIG = sys.float_info.max
HAZARDS = [math.nan, math.inf, -math.inf, BIG, -BIG, 1e300, 0.0, -0.0, 1e100, math.nextafter(1e100, math.inf)]

CLASSES = [
    ("SMA(7)", lambda: brenzo.SMA(7)),
    ("SMA(33)", lambda: brenzo.SMA(33)),
    ("TRIMA(7)", lambda: brenzo.TRIMA(7)),
    ("TRIMA(30)", lambda: brenzo.TRIMA(30)),
    ("EMA(14)", lambda: brenzo.EMA(14)),
    ("ROC(10)", lambda: brenzo.ROC(10)),
    ("ROCP(3)", lambda: brenzo.ROCP(3)),
    ("ROCR(10)", lambda: brenzo.ROCR(10)),
    ("ROCR100(1)", lambda: brenzo.ROCR100(1)),
    ("MOM(10)", lambda: brenzo.MOM(10)),
    ("CMO(14)", lambda: brenzo.CMO(14)),
    ("TRIX(5)", lambda: brenzo.TRIX(5)),
]


def walk(n, seed):
    rng = np.random.default_rng(seed)
    return 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))


def column(seed):
    """A walk with hazards at block edges (from the first rows on) and at
    random rows, zeros in a stretch, and a run of NaN."""
    x = walk(N, seed)
    rng = np.random.default_rng(seed + 100)
    for k, at in enumerate([510, 511, 512, 513, 1023, 1024, 1536, 2047, 2600, N - 2]):
        x[at + (seed % 3) - 1] = HAZARDS[(k + seed) % len(HAZARDS)]
    for at in rng.integers(0, N, 12):
        x[at] = HAZARDS[int(at) % len(HAZARDS)]
    x[3000:3040] = 0.0
    x[3100:3180] = math.nan
    return x


def assert_same(got, want):
    assert len(got) == len(want)
    for i, (a, b) in enumerate(zip(got, want)):
        assert bits(a) == bits(b) or (math.isnan(a) and math.isnan(b) and bits(a) == bits(math.nan)), (
            f"row {i}: {a!r} != {b!r}"
        )


@pytest.mark.parametrize("name,make", CLASSES, ids=[c[0] for c in CLASSES])
@pytest.mark.parametrize("seed", [1, 2, 3])
@pytest.mark.parametrize("cuts", [(), (2000,), (1, 513, 1700, 3001)], ids=["whole", "halves", "pieces"])
@pytest.mark.parametrize("before", [0, 5, 40], ids=["fresh", "warming", "used"])
def test_batch_is_update_row_by_row(name, make, seed, cuts, before):
    pre = walk(before, seed + 7)
    x = column(seed)
    a, b = make(), make()
    update_values(a, pre)
    update_values(b, pre)
    got = []
    edges = [0, *cuts, N]
    for lo, hi in zip(edges, edges[1:]):
        got.extend(a.batch(x[lo:hi]))
    assert_same(got, update_values(b, x))
    assert state_probe(a) == state_probe(b)
    tail = walk(50, seed + 9)
    assert_same(update_values(a, tail), update_values(b, tail))


def hazard_column(n, at, h, walk=walk):
    """A walk (seeded by `at`) with `h` at row `at`."""
    def cols():
        x = walk(n, at)
        x[at] = h
        return [x]
    return cols


# A NaN, an infinity, the next double past the 1e100 bound, -max: batch_fast runs batch.
HAZARD_ROWS = [(3, math.nan), (700, math.inf), (1535, math.nextafter(1e100, math.inf)), (N - 1, -BIG)]
globals().update(fast_eligibility_tests([
    (f"{name}-{at}", make, hazard_column(N, at, h), (), ())
    for name, make in [("SMA", lambda: brenzo.SMA(14)), ("EMA", lambda: brenzo.EMA(14))] for at, h in HAZARD_ROWS
]))


@pytest.mark.parametrize("make", [lambda: brenzo.SMA(14), lambda: brenzo.EMA(14)], ids=["SMA", "EMA"])
def test_batch_fast_on_a_clean_column_is_close_to_batch(make):
    x = walk(N, 4)
    fast, exact = make().batch_fast(x), make().batch(x)
    for i, (f, e) in enumerate(zip(fast, exact)):
        assert (math.isnan(f) and math.isnan(e)) or ulps(f, e) <= 64, (i, f, e)


def spiked_column(kind, seed, n=20000):
    """Long columns for the running means' spike rule: a walk near 100 (or
    below zero, or around it) with single values far beyond it that enter
    and leave, at sizes about the 2^16 share against a window's sum and far
    past it; a descent by steps of 1e4 (no spike fires on the way, the sum
    loses its bits); a stretch of equal values; a walk at 1e-303."""
    rng = np.random.default_rng(seed)
    x = walk(n, seed)
    if kind == "below zero":
        x = -x
    elif kind == "around zero":
        x = x - 100.0
    elif kind == "tiny":
        x = x * 1e-305
    elif kind == "descent":
        for k, at in enumerate(range(900, n - 40, 4100)):
            x[at:at + 5] = [1e20, 1e16, 1e12, 1e8, 1e4][: min(5, n - at)]
    if kind in ("spikes", "below zero", "around zero"):
        sign = -1.0 if kind == "below zero" else 1.0
        for at in rng.integers(30, n - 30, 60):
            x[at] = sign * float(rng.choice([2.0 ** 10, 2.0 ** 14, 2.0 ** 15, 2.0 ** 16, 2.0 ** 17, 1e12, 1e20])) * \
                float(rng.choice([7.0, 14.0, 30.0])) * 100.0
    x[5000:5064] = x[4999]
    return x


@pytest.mark.parametrize("name,make", [
    ("SMA(2)", lambda: brenzo.SMA(2)), ("SMA(14)", lambda: brenzo.SMA(14)), ("SMA(33)", lambda: brenzo.SMA(33)),
    ("SMA(300)", lambda: brenzo.SMA(300)), ("TRIMA(5)", lambda: brenzo.TRIMA(5)), ("TRIMA(30)", lambda: brenzo.TRIMA(30)),
], ids=lambda v: v if isinstance(v, str) else "")
@pytest.mark.parametrize("kind", ["spikes", "below zero", "around zero", "descent", "tiny"])
@pytest.mark.parametrize("cuts", [(), (7001,), (1, 2049, 6000, 13000)], ids=["whole", "halves", "pieces"])
def test_spikes_leave_the_running_means_as_the_step_has_it(name, make, kind, cuts):
    # The column roads take the blocks that no spike can leave on their own
    # and every other block as the step does: update's answers throughout.
    x = spiked_column(kind, 7 + len(cuts))
    a, b = make(), make()
    got = []
    edges = [0, *cuts, len(x)]
    for lo, hi in zip(edges, edges[1:]):
        got.extend(a.batch(x[lo:hi]))
    assert_same(got, update_values(b, x))
    assert state_probe(a) == state_probe(b)


def plain_sums(xs, p):
    """The running mean's sum after each row, by the streaming step's
    arithmetic written out, and the rows where a leaving value sums the
    window again (a spike)."""
    ring, head, filled, since, s = [0.0] * p, 0, 0, 0, 0.0
    sums, fired = [], []
    for i, x in enumerate(xs):
        spike = False
        if filled == p:
            old, ring[head] = ring[head], x
            s = x + (s - old)
            spike = p > 1 and abs(old) * 2.0 ** -16 > abs(s)
        else:
            ring[head] = x
            s = x + s
            filled += 1
        head = (head + 1) % p
        since += 1
        if spike or since >= 16 * p:
            s = -0.0
            for k in range(p):
                s = s + ring[(head + k) % p]
            fired += [i] if spike else []
            since = 0 if since >= 16 * p else since
        sums.append(s)
    return sums, fired


def lost_sum_column(p=300, at=2500):
    """A window of 300 values near 2^47 that a value of 2^70 joins; while it
    is in, values near 100 come in every other row, and the sum loses them
    (they round away); it leaves with 150 values near 2^47 in the window,
    2^-16 of it, and those leave for values near 2^24, these for values
    near 30, so that no leaving value is 2^16 times the rest and no re-sum
    falls between: every later step is exact and the sum keeps the loss,
    about -15,000, where the window's own sum is about 9,000. At row `at` a
    value of about 6,000 brings the running sum near zero, and the value
    leaving sums the window again there. The values about that row all lie
    between 20 and 6,100: only the loss carried from the rows before tells
    their block so."""
    rng = np.random.default_rng(3)
    near = lambda base, unit, k: [base + unit * float(v) for v in rng.integers(0, 1000, k)]  # noqa: E731
    x = near(2.0 ** 47, 2.0 ** 18, 600) + [2.0 ** 70]
    for k in range(p - 1):
        x += near(2.0 ** 47, 2.0 ** 18, 1) if k % 2 else [4.0 * float(rng.integers(20, 31))]
    x += near(2.0 ** 24, 4.0, p)
    x += [float(v) for v in rng.integers(20, 41, at - len(x))]
    sums, _ = plain_sums(x, p)
    x.append(x[at - p] - sums[-1] + 2.0 ** -12)
    x += [float(v) for v in rng.integers(20, 41, 1500)]
    return np.array(x)


@pytest.mark.parametrize("make", [lambda: brenzo.SMA(300), lambda: brenzo.TRIMA(599)], ids=["SMA(300)", "TRIMA(599)"])
def test_a_sum_that_lost_its_rows_is_judged_by_its_loss(make):
    x = lost_sum_column()
    sums, fired = plain_sums(x, 300)
    # Every value is positive; the running sum before row 2500 is below zero.
    assert fired == [2500] and sums[2499] < -5000.0
    a, b = make(), make()
    assert_same(a.batch(x), update_values(b, x))
    assert state_probe(a) == state_probe(b)
