"""The whole-column roads of SMA, EMA, the rate-of-change family, CMO and TRIX
against `update`: long columns (several 512-row blocks) with values the step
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
