"""Bands and channels: contract harness, reference values and refusals."""
import math
from fractions import Fraction
import statistics

import numpy as np
import pytest

import brenzo
from brenzo import (
    AccelerationBands, AndrewsPitchfork, AtrBands, BollingerBands, BollingerBandwidth, BomarBands,
    Donchian, DoubleBollinger, FractalChaosBands, HurstChannel, Keltner, LinRegChannel, MaEnvelope,
    MedianChannel, PercentB, ProjectionBands, QuartileBands, SMA, StandardErrorBands, StarcBands, TtmSqueeze,
    VwapStdDevBands,
)
from harness import (AWKWARD_PRICES, class_signature, Case, MAX_PERIOD_TEXT, PERIOD_ZERO, as_rows, assert_rows_identical,
                     cents_walk, contract_tests, fast_eligibility_tests, fma, random_candles, random_walk, refusal_tests)

HL = ("high", "low")
HLCV = ("high", "low", "close", "volume")

CASES = [
    Case("BollingerBands(20)", lambda: BollingerBands(20), width=4, fast_ulps=1024),
    Case("BollingerBands(1)", lambda: BollingerBands(1), width=4, fast_ulps=1024),
    Case("BollingerBands(7,0.5)", lambda: BollingerBands(7, 0.5), width=4, fast_ulps=1024),
    Case("BollingerBands(40)", lambda: BollingerBands(40), width=4, fast_ulps=1024),
    Case("BollingerBandwidth", lambda: BollingerBandwidth(20)),
    Case("PercentB", lambda: PercentB(10, 1.5)),
    Case("DoubleBollinger", lambda: DoubleBollinger(20), width=5),
    Case("TtmSqueeze", lambda: TtmSqueeze(20), kind="candle", width=2),
    Case("Keltner", lambda: Keltner(), kind="candle", width=3),
    Case("Keltner(5,10)", lambda: Keltner(5, 10), kind="candle", width=3),
    Case("AtrBands", lambda: AtrBands(), kind="candle", width=3),
    Case("StarcBands", lambda: StarcBands(), kind="candle", width=3),
    Case("MaEnvelope", lambda: MaEnvelope(), width=3),
    Case("AccelerationBands", lambda: AccelerationBands(), kind="candle", width=3),
    Case("HurstChannel", lambda: HurstChannel(), kind="candle", width=3),
    Case("Donchian", lambda: Donchian(), kind="candle", columns=HL, width=3),
    Case("FractalChaosBands", lambda: FractalChaosBands(2), kind="candle", columns=HL, width=2,
         warmup_exact=False),
    Case("LinRegChannel", lambda: LinRegChannel(), width=3),
    Case("StandardErrorBands", lambda: StandardErrorBands(), width=3),
    Case("QuartileBands", lambda: QuartileBands(), width=3),
    Case("MedianChannel", lambda: MedianChannel(), width=3),
    Case("BomarBands(20)", lambda: BomarBands(), width=3),
    Case("BomarBands(40)", lambda: BomarBands(40, 0.7), width=3),
    Case("ProjectionBands", lambda: ProjectionBands(), kind="candle", columns=HL, width=3),
    Case("AndrewsPitchfork", lambda: AndrewsPitchfork(2), kind="candle", columns=HL, width=3,
         warmup_exact=False),
    Case("VwapStdDevBands", lambda: VwapStdDevBands(), kind="candle", columns=HLCV, width=4),
]

# The classes whose answers carry the walk into a halt.
REMEMBERS = {
    "Keltner": "an exponential average and an average true range",
    "AtrBands": "an average true range",
    "StarcBands": "an average true range",
    "FractalChaosBands": "the last fractal high and low of the walk",
    "AndrewsPitchfork": "the pivots of the walk",
    "VwapStdDevBands": "a volume-weighted average since the first bar",
}
# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {
    "spike_left": {
        "TtmSqueeze": (
            "its Keltner channel's ATR is a Wilder average, which carries a spike's true range on by definition: after a one-price bar at 1e12, row 227 answers a squeeze of 1.0 where a fresh object answers 0.0"),
    },
}
globals().update(contract_tests(CASES, pending=PENDING, remembers=REMEMBERS))


def rows(m):
    return m.tolist()


def close_to(a, b, rel=1e-9, abs_=1e-9):
    if a is None or b is None:
        return a is None and b is None
    return all(
        (math.isnan(x) and math.isnan(y)) or math.isclose(x, y, rel_tol=rel, abs_tol=abs_)
        for x, y in zip(a, b)
    )


def candle(h, l, c=None, v=0.0, o=None):
    c = l if c is None else c
    return (c if o is None else o, h, l, c, v, 0)


# ---- references ----

def ref_bollinger(xs, n, k):
    out = []
    for i in range(len(xs)):
        if i + 1 < n:
            out.append(None)
            continue
        w = xs[i + 1 - n:i + 1]
        m = math.fsum(w) / n
        sd = math.sqrt(math.fsum((v - m) ** 2 for v in w) / n)
        out.append((m + k * sd, m, m - k * sd, sd))
    return out


def true_ranges(hs, ls, cs):
    out = []
    for i in range(len(hs)):
        if i == 0:
            out.append(hs[i] - ls[i])
        else:
            p = cs[i - 1]
            out.append(max(hs[i] - ls[i], abs(hs[i] - p), abs(ls[i] - p)))
    return out


def wilder(xs, n):
    out, v = [], None
    for i, x in enumerate(xs):
        if v is None:
            if i + 1 == n:
                v = sum(xs[:n]) / n
            out.append(v)
        else:
            v = (v * (n - 1) + x) / n
            out.append(v)
    return out


def ema(xs, n):
    a = 2.0 / (n + 1.0)
    out, v = [], None
    for i, x in enumerate(xs):
        if v is None:
            if i + 1 == n:
                v = sum(xs[:n]) / n
        else:
            v = a * x + (1 - a) * v
        out.append(v)
    return out


def sma(xs, n):
    return [None if i + 1 < n else sum(xs[i + 1 - n:i + 1]) / n for i in range(len(xs))]


def quantile(sorted_vals, q):
    pos = q * (len(sorted_vals) - 1)
    k = int(math.floor(pos))
    if k < len(sorted_vals) - 1:
        return (sorted_vals[k + 1] - sorted_vals[k]) * (pos - k) + sorted_vals[k]
    return sorted_vals[-1]


CANDLES = random_candles(300, seed=5)
H, L, C, V = (CANDLES[k].tolist() for k in ("high", "low", "close", "volume"))


# ---- Bollinger family ----

@pytest.mark.parametrize("n,k", [(1, 2.0), (5, 2.0), (20, 0.5), (33, 3.0)])
def test_bollinger_against_two_pass_reference(n, k):
    xs = random_walk(300, seed=2).tolist()
    ref = ref_bollinger(xs, n, k)
    for road in ("batch", "batch_fast"):
        got = rows(getattr(BollingerBands(n, k), road)(xs))
        for g, r in zip(got, ref):
            assert close_to(g, r if r else [math.nan] * 4, rel=1e-10, abs_=1e-10)
    obj = BollingerBands(n, k)
    for x, r in zip(xs, ref):
        assert close_to(obj.update(x), r, rel=1e-10, abs_=1e-10)


def test_bollinger_edges():
    b = BollingerBands(1)
    assert b.update(3.5) == (3.5, 3.5, 3.5, 0.0)
    b = BollingerBands(4)
    assert [b.update(v) for v in (7.0, 7.0, 7.0)] == [None] * 3
    assert not b.is_ready()
    assert b.update(7.0) == (7.0, 7.0, 7.0, 0.0)
    assert b.is_ready()
    assert b.update(math.nan) is None and b.update(-math.inf) is None
    assert b.update(7.0) == (7.0, 7.0, 7.0, 0.0)
    assert repr(BollingerBands()) == "BollingerBands(period=20, multiplier=2)"
    assert (BollingerBands(3, 0.25).period, BollingerBands(3, 0.25).multiplier) == (3, 0.25)
    assert BollingerBands().batch([]).shape == (0, 4)
    assert BollingerBands(16_777_216).period == 16_777_216
    # A short column leaves its values in the window.
    b = BollingerBands(3)
    b.batch([1.0, 2.0])
    assert b.update(3.0) == pytest.approx((2 + 2 * math.sqrt(2 / 3), 2.0, 2 - 2 * math.sqrt(2 / 3), math.sqrt(2 / 3)))
    assert BollingerBands.update.__doc__.endswith("Returns `(upper, middle, lower, stddev)` or `None` during warmup.")


globals().update(fast_eligibility_tests([
    ("nan", lambda: BollingerBands(8), lambda: [[1.0, 2.0, math.nan] + [float(i % 7) for i in range(100)]], (), ()),
    ("1e101", lambda: BollingerBands(8), lambda: [[1.0, 2.0] + [float(i % 7) for i in range(100)] + [1e101]], (), ()),
    ("short", lambda: BollingerBands(8), lambda: [[float(i) for i in range(5)]], (), ()),  # shorter than the period
    ("used", lambda: BollingerBands(10), lambda: [random_walk(200, seed=4).tolist()], [(1.0,)], ()),
]))


def test_bollinger_fast_rebuilds_state_from_tail():
    xs = random_walk(1000, seed=8).tolist()
    fast = BollingerBands(20)
    fast.batch_fast(xs)
    assert fast.is_ready()
    more = [101.0, 99.5, 100.25]
    ref = ref_bollinger(xs[-20:] + more, 20, 2.0)[-3:]
    for x, r in zip(more, ref):
        assert close_to(fast.update(x), r, rel=1e-11, abs_=1e-11)
    # A column exactly one window long: the last row holds the whole column.
    m = rows(BollingerBands(5).batch_fast([1.0, 2.0, 3.0, 4.0, 5.0]))
    assert all(math.isnan(v) for r in m[:4] for v in r)
    assert close_to(m[4], ref_bollinger([1.0, 2.0, 3.0, 4.0, 5.0], 5, 2.0)[4])
    # Exact small integers: stddev 0.0 on every row.
    assert {r[3] for r in rows(BollingerBands(16).batch_fast([3.0] * 500))[15:]} == {0.0}
    # 1e100 itself is within the bound.
    big = [1e100] + [0.0] * 40
    assert rows(BollingerBands(4).batch_fast(big))[3][1] == pytest.approx(2.5e99)


def test_bandwidth_and_percent_b():
    xs = random_walk(200, seed=9).tolist()
    ref = ref_bollinger(xs, 10, 1.5)
    bw, pb = BollingerBandwidth(10, 1.5), PercentB(10, 1.5)
    for x, r in zip(xs, ref):
        a, b = bw.update(x), pb.update(x)
        if r is None:
            assert a is None and b is None
        else:
            assert a == pytest.approx((r[0] - r[2]) / r[1], rel=1e-9)
            assert b == pytest.approx((x - r[2]) / (r[0] - r[2]), rel=1e-9)
    assert bw.value == a and pb.value == b
    assert bw.update(math.nan) is None and bw.value == a
    # period 1: zero width
    assert BollingerBandwidth(1).update(-4.0) == 0.0 and PercentB(1).update(-4.0) == 0.5
    assert math.copysign(1, BollingerBandwidth(1).update(-4.0)) == -1
    assert PercentB(3).batch([2.0, 2.0, 2.0]).tolist()[2] == 0.5
    assert PercentB(5, 0.5).batch([1, 2, 3, 4, 10]).tolist()[4] > 1.0
    assert BollingerBandwidth(2).batch([-3.0, -1.0]).tolist()[1] < 0
    assert repr(PercentB()) == "PercentB(period=20, multiplier=2)"
    assert repr(BollingerBandwidth(5, 0.5)) == "BollingerBandwidth(period=5, multiplier=0.5)"
    r = BollingerBandwidth(3)
    r.batch([1.0, 2.0, 3.0, 4.0])
    assert r.value == pytest.approx(4 * math.sqrt(2 / 3) / 3)
    r.reset()
    assert r.value is None and not r.is_ready()


def readings_of_bands(rows, xs):
    """Bandwidth and %B from BollingerBands rows, by their formulas in doubles."""
    bw, pb = [], []
    for (u, m, lo, sd), x in zip(rows, xs):
        if math.isnan(sd):
            bw.append(None), pb.append(None)
            continue
        w = u - lo
        bw.append((0.0 if w == 0.0 else None) if m == 0.0 else w / m)
        pb.append(0.5 if w == 0.0 else (x - lo) / w)
    return bw, pb


@pytest.mark.parametrize("period, mult", [(1, 2.0), (2, 1.0), (10, 1.5), (20, 2.0)])
def test_bandwidth_and_percent_b_are_the_bands_formulas_on_every_road(period, mult):
    # Over 1200 rows (several of the readings' blocks): a walk, a missing
    # row, a halt after motion, a spike that leaves, and a quote cycling
    # around a zero mean; every road answers the formulas on the bands' own
    # rows, bit for bit, and value is the last answer.
    xs = random_walk(1200, seed=21).tolist()
    xs[511] = xs[512] = math.nan
    xs[700:760] = [92.12] * 60
    xs[800] = 1e12
    xs[900:960] = [(-1.0) ** i for i in range(60)]
    bands = BollingerBands(period, mult)
    rows = [[math.nan] * 4 if r is None else list(r) for r in map(bands.update, xs)]
    for cls, want in zip((BollingerBandwidth, PercentB), readings_of_bands(rows, xs)):
        expect = [repr(math.nan if v is None else v) for v in want]
        stepper = cls(period, mult)
        assert [repr(math.nan if v is None else v) for v in map(stepper.update, xs)] == expect
        assert [repr(v) for v in cls(period, mult).batch(xs)] == expect
        assert [repr(v) for v in cls(period, mult).batch_fast(xs)] == expect
        for cut in (300, 512, 513, 1000):
            o = cls(period, mult)
            halves = list(o.batch(xs[:cut])) + list(o.batch(xs[cut:]))
            assert [repr(v) for v in halves] == expect, cut
            assert o.value == stepper.value == [v for v in want if v is not None][-1]


def test_bandwidth_of_band_around_zero_mean_is_undefined():
    # A band with a width around a mean of exactly 0.0 has no relative width:
    # no answer (NaN in batch) instead of 0.0, which would read as no width.
    bw = BollingerBandwidth(2)
    assert bw.update(-1.0) is None
    assert bw.update(1.0) is None
    assert bw.is_ready() and bw.value is None
    assert bw.update(3.0) == pytest.approx(2.0 * 2 * 1.0 / 2.0)
    assert math.isnan(BollingerBandwidth(2).batch([-1.0, 1.0])[1])
    # All zeros: no width either, 0.0 stays.
    assert BollingerBandwidth(2).batch([0.0, 0.0]).tolist()[1] == 0.0


def batch_and_halves(make, cols, width, k=2100):
    """The rows of a fresh object's batch, and of another's batch in two calls
    split at row k."""
    one, two = make(), make()
    halves = as_rows(two.batch(*[v[:k] for v in cols]), width) + as_rows(two.batch(*[v[k:] for v in cols]), width)
    return as_rows(one.batch(*cols), width), halves


@pytest.mark.parametrize("n", [1, 2, 20])
def test_double_bollinger_column_is_two_pairs_of_bands(n):
    # Prices in cents with repeats, a halt, a spike that leaves and
    # non-finite values over several blocks of rows: in one call or two, the
    # outer and inner lines are those of BollingerBands with either
    # multiplier, around the same middle, bit for bit.
    rng = np.random.default_rng(41)
    x = cents_walk(rng, 3000)
    x[1200:1700] = x[1199]
    x[2000] = 1e12
    x[[5, 6, 1800]] = [math.nan, math.inf, math.nan]
    outer, inner = rows(BollingerBands(n, 2.5).batch(x)), rows(BollingerBands(n, 1.5).batch(x))
    due = [[o[0], i[0], o[1], i[2], o[2]] for o, i in zip(outer, inner)]
    for got in batch_and_halves(lambda: DoubleBollinger(n, 1.5, 2.5), [x], 5, 1300):
        assert_rows_identical(got, due)


def test_double_bollinger():
    xs = random_walk(200, seed=10).tolist()
    d = rows(DoubleBollinger().batch(xs))
    b = rows(BollingerBands(20, 2.0).batch(xs))
    for rd, rb in zip(d[19:], b[19:]):
        assert (rd[0], rd[2], rd[4]) == (rb[0], rb[1], rb[2])
        assert rd[1] == rb[1] + rb[3] * 1.0 and rd[3] == rb[1] - rb[3]
    assert DoubleBollinger(1).update(2.5) == (2.5,) * 5
    assert DoubleBollinger(3).batch([1.0, 1.0, 1.0]).tolist()[2] == [1.0] * 5


# ---- ATR-based channels ----

def test_keltner_against_reference():
    for e, a in ((20, 10), (5, 10), (10, 5)):
        tr = wilder(true_ranges(H, L, C), a)
        mid = ema(C, e)
        got = rows(Keltner(e, a, 1.5).batch(H, L, C))
        w = max(e, a)
        for i, g in enumerate(got):
            if i + 1 < w:
                assert all(math.isnan(v) for v in g)
            else:
                assert close_to(g, (mid[i] + 1.5 * tr[i], mid[i], mid[i] - 1.5 * tr[i]), rel=1e-12)
        assert Keltner(e, a).warmup_period() == w
    k = Keltner(1, 1, 2.0)
    assert k.update(candle(12.0, 10.0, 11.0)) == (15.0, 11.0, 7.0)
    k.update(candle(100.0, 90.0, 95.0))
    k.reset()
    assert k.update(candle(12.0, 10.0, 11.0)) == (15.0, 11.0, 7.0)  # no previous close after reset
    assert Keltner().name() == "KeltnerChannels"


def test_atr_and_starc_bands():
    tr = wilder(true_ranges(H, L, C), 14)
    got = rows(AtrBands().batch(H, L, C))
    assert all(math.isnan(v) for v in got[12])
    for i in range(13, len(H)):
        assert close_to(got[i], (C[i] + 3 * tr[i], C[i], C[i] - 3 * tr[i]), rel=1e-12)
    tr15, m6 = wilder(true_ranges(H, L, C), 15), sma(C, 6)
    got = rows(StarcBands().batch(H, L, C))
    assert all(math.isnan(v) for v in got[13])
    for i in range(14, len(H)):
        assert close_to(got[i], (m6[i] + 2 * tr15[i], m6[i], m6[i] - 2 * tr15[i]), rel=1e-12)
    assert StarcBands(20, 5).warmup_period() == 20
    flat = [candle(5.0, 5.0, 5.0)] * 20
    assert [AtrBands(3).update(c) for c in flat][-1] is None  # a fresh object each time
    a = AtrBands(3)
    assert [a.update(c) for c in flat][-1] == (5.0, 5.0, 5.0)


def ref_ttm(hs, ls, cs, n, bb, kc):
    tr = wilder(true_ranges(hs, ls, cs), n)
    bands = ref_bollinger(cs, n, bb)
    means = sma(cs, n)
    out = []
    for i in range(len(cs)):
        if i + 1 < n:
            out.append(None)
            continue
        m = means[i]
        squeeze = 1.0 if (m - kc * tr[i] <= bands[i][2] and bands[i][0] <= m + kc * tr[i]) else 0.0
        f = (m + (max(hs[i + 1 - n:i + 1]) + min(ls[i + 1 - n:i + 1])) / 2) / 2
        ys = [c - f for c in cs[i + 1 - n:i + 1]]
        xbar, ybar = (n - 1) / 2, sum(ys) / n
        slope = sum((j - xbar) * (y - ybar) for j, y in enumerate(ys)) / sum((j - xbar) ** 2 for j in range(n))
        out.append((squeeze, ybar + slope * (n - 1 - xbar)))
    return out


def test_ttm_squeeze_against_reference():
    ref = ref_ttm(H, L, C, 20, 2.0, 1.5)
    got = rows(TtmSqueeze().batch(H, L, C))
    squeezes = set()
    for g, r in zip(got, ref):
        if r is None:
            assert all(math.isnan(v) for v in g)
        else:
            assert g[0] == r[0]
            assert g[1] == pytest.approx(r[1], rel=1e-9, abs=1e-9)
            squeezes.add(g[0])
    assert squeezes == {0.0, 1.0}
    t = TtmSqueeze(2)
    assert t.update(candle(10.0, 8.0, 9.0)) is None
    sq, mom = t.update(candle(12.0, 9.0, 11.0))
    assert mom == pytest.approx(11.0 - ((10.0 + 10.0) / 2))
    t = TtmSqueeze(3)
    assert [t.update(candle(4.0, 4.0, 4.0)) for _ in range(4)][2:] == [(1.0, 0.0), (1.0, 0.0)]


# ---- SMA-based channels ----

def test_ma_envelope_and_acceleration_bands():
    e = MaEnvelope(3, 0.1)
    assert e.update(1.0) is None and e.update(2.0) is None
    assert e.update(math.nan) is None
    assert e.update(3.0) == pytest.approx((2.2, 2.0, 1.8))
    assert MaEnvelope(1, 1.0).update(-3.0)[2] == 0.0
    a = AccelerationBands(1, 4.0)
    assert a.update(candle(110.0, 90.0, 100.0)) == pytest.approx((154.0, 100.0, 54.0))
    assert a.update(candle(1.0, -1.0, 0.0)) == (1.0, 0.0, -1.0)
    got = rows(AccelerationBands(20, 4.0).batch(H, L, C))
    up = sma([h * (1 + 4 * (h - l) / (h + l)) for h, l in zip(H, L)], 20)
    lo = sma([l * (1 - 4 * (h - l) / (h + l)) for h, l in zip(H, L)], 20)
    mid = sma(C, 20)
    for i in range(19, len(H)):
        assert close_to(got[i], (up[i], mid[i], lo[i]), rel=1e-12)


@pytest.mark.parametrize("n", [1, 3, 20])
def test_ma_envelope_and_acceleration_bands_columns_are_the_means(n):
    # Prices in cents with repeats and a halt, a spike of 1e12 that leaves,
    # over several blocks of rows (and non-finite values for the envelope):
    # batch in one call or two answers the bands of SMA's means bit for bit.
    rng = np.random.default_rng(31)
    c = cents_walk(rng, 5000)
    c[2000:2600] = c[1999]
    c[3100] = 1e12
    h = c + rng.choice([0.0, 0.01, 0.02], 5000)
    l = c - rng.choice([0.0, 0.01], 5000)
    x = c.copy()
    x[[10, 11, 2500, 4097]] = [math.nan, math.inf, -math.inf, math.nan]

    m = list(SMA(n).batch(x))
    due = [[math.nan] * 3 if math.isnan(v) else [(0.025 + 1.0) * v, v, (1.0 - 0.025) * v] for v in m]
    for got in batch_and_halves(lambda: MaEnvelope(n, 0.025), [x], 3):
        assert_rows_identical(got, due)
    w = [(a - b) / (a + b) for a, b in zip(h, l)]
    up = list(SMA(n).batch([a * fma(4.0, v, 1.0) for a, v in zip(h, w)]))
    mid = list(SMA(n).batch(c))
    lo = list(SMA(n).batch([b * fma(-4.0, v, 1.0) for b, v in zip(l, w)]))
    due = [list(r) for r in zip(up, mid, lo)]
    for got in batch_and_halves(lambda: AccelerationBands(n, 4.0), [h, l, c], 3):
        assert_rows_identical(got, due)


def test_hurst_channel():
    got = rows(HurstChannel(10, 0.5).batch(H, L, C))
    m = sma(C, 10)
    for i in range(9, len(H)):
        d = (max(H[i - 9:i + 1]) - min(L[i - 9:i + 1])) * 0.5
        assert close_to(got[i], (m[i] + d, m[i], m[i] - d), rel=1e-12)
    assert HurstChannel(1, 2.0).update(candle(5.0, 3.0, 4.0)) == (8.0, 4.0, 0.0)


# ---- extremes ----

def test_donchian_and_fractal_chaos():
    got = rows(Donchian(20).batch(H, L))
    for i in range(19, len(H)):
        hh, ll = max(H[i - 19:i + 1]), min(L[i - 19:i + 1])
        assert got[i] == [hh, (hh + ll) / 2, ll]
    assert Donchian(1).update(candle(1e308, -1e308)) == (1e308, 0.0, -1e308)
    f = FractalChaosBands(2)
    answers = [f.update(candle(h, l)) for h, l in zip((1, 2, 5, 2, 1), (0.5, 1.5, 0.2, 1.5, 0.5))]
    assert answers == [None] * 4 + [(5.0, 0.2)]
    assert f.update(candle(1.2, 0.9)) == (5.0, 0.2)
    rising = FractalChaosBands(1)
    assert all(rising.update(candle(float(i + 1), float(i))) is None for i in range(20))
    flat = FractalChaosBands(1)
    assert all(flat.update(candle(2.0, 1.0)) is None for _ in range(20))
    assert FractalChaosBands(3).warmup_period() == 7


# ---- regression and order statistics ----

def test_regression_channels():
    lr, se = LinRegChannel(3, 2.0), StandardErrorBands(3, 2.0)
    for x in (1.0, 2.0):
        assert lr.update(x) is None and se.update(x) is None
    u, m, l = lr.update(4.0)
    assert m == pytest.approx(23 / 6) and u - m == pytest.approx(2 * math.sqrt(1 / 18))
    u, m, l = se.update(4.0)
    assert m == pytest.approx(23 / 6) and u - m == pytest.approx(2 * math.sqrt(1 / 6))
    line = rows(LinRegChannel(20).batch([float(i) for i in range(1, 21)]))[19]
    assert line == pytest.approx([20.0, 20.0, 20.0])
    assert LinRegChannel(4).batch([5.0] * 4).tolist()[3] == [5.0, 5.0, 5.0]


def test_quantile_bands():
    assert rows(QuartileBands(4).batch([1.0, 2.0, 3.0, 4.0]))[3] == [3.25, 2.5, 1.75]
    assert rows(QuartileBands(4).batch([4.0, 3.0, 2.0, 1.0]))[3] == [3.25, 2.5, 1.75]
    assert rows(MedianChannel(5, 2.0).batch([1.0, 2.0, 3.0, 4.0, 100.0]))[4] == [5.0, 3.0, 1.0]
    assert rows(MedianChannel(4, 2.0).batch([1.0, 2.0, 3.0, 10.0]))[3] == [4.5, 2.5, 0.5]
    assert rows(BomarBands(4, 0.5).batch([1.0, 2.0, 3.0, 6.0]))[3] == [4.5, 3.0, 1.5]
    assert rows(BomarBands(2, 1.0).batch([-2.0, -4.0]))[1] == [-2.0, -3.0, -4.0]
    assert rows(BomarBands(2).batch([-1.0, 1.0]))[1] == [0.0, 0.0, 0.0]
    for cls in (QuartileBands, MedianChannel, BomarBands):
        assert cls(1).update(7.5) == (7.5, 7.5, 7.5)


@pytest.mark.parametrize("n,cov", [(32, 0.85), (45, 0.3), (20, 1.0)])
def test_bomar_against_sorted_reference(n, cov):
    rng = np.random.default_rng(n)
    xs = np.round(rng.normal(50, 5, 300), 1).tolist()  # ties included
    got = rows(BomarBands(n, cov).batch(xs))
    for i in range(n - 1, len(xs)):
        w = xs[i + 1 - n:i + 1]
        m = sum(w) / n
        devs = sorted(abs((y - m) / abs(m)) for y in w)
        o = quantile(devs, cov)
        assert got[i] == pytest.approx([m + abs(m) * o, m, m - abs(m) * o], rel=1e-12)
    med = rows(MedianChannel(n, 1.5).batch(xs))
    for i in range(n - 1, len(xs)):
        w = sorted(xs[i + 1 - n:i + 1])
        c = quantile(w, 0.5)
        d = quantile(sorted(abs(v - c) for v in w), 0.5)
        assert med[i] == pytest.approx([c + 1.5 * d, c, c - 1.5 * d], rel=1e-12)


# ---- projection, pitchfork, VWAP ----

def test_projection_bands():
    p = ProjectionBands(2)
    assert p.update(candle(10.0, 8.0)) is None
    assert p.update(candle(12.0, 9.0)) == (12.0, 10.5, 9.0)
    got = rows(ProjectionBands(5).batch([float(10 + 2 * i) for i in range(8)], [float(5 + i) for i in range(8)]))
    assert got[7] == pytest.approx([24.0, 18.0, 12.0])


def test_andrews_pitchfork():
    bars = [(1, 0), (5, 2), (2, 1), (1.5, -1), (2, 1), (4, 2), (3, 2)]
    p = AndrewsPitchfork(1)
    answers = [p.update(candle(float(h), float(l))) for h, l in bars]
    assert answers[:6] == [None] * 6
    assert answers[6] == pytest.approx((-5 / 6, 17 / 6, -9 / 2))
    assert p.is_ready()
    m = rows(AndrewsPitchfork(1).batch([float(h) for h, _ in bars], [float(l) for _, l in bars]))
    assert m[6] == pytest.approx([-5 / 6, 17 / 6, -9 / 2])


@pytest.mark.parametrize("s", [1, 2, 3])
def test_pitchfork_earliest_answer(s):
    # Pivots as close as they can be: a high at bar s, a low at s + 1, a high
    # at 2s + 1. The first fork comes at 3s + 2; warmup_period() is the
    # confirmation window, 2s + 1.
    n = 4 * s + 6
    highs, lows = [10.0] * n, [5.0] * n
    highs[s], lows[s + 1], highs[2 * s + 1] = 20.0, 1.0, 20.0
    lows[s] = 6.0
    lows[2 * s + 1] = 6.0
    highs[s + 1] = 9.0
    p = AndrewsPitchfork(s)
    first = next(i for i in range(n) if p.update(candle(highs[i], lows[i])) is not None)
    assert first + 1 == 3 * s + 2
    assert p.warmup_period() == 2 * s + 1


def test_vwap_std_dev_bands():
    v = VwapStdDevBands(2.0)
    assert v.update(candle(10.0, 10.0, 10.0, 0.0)) is None and not v.is_ready()
    v.reset()
    assert v.update(candle(10.0, 10.0, 10.0, 1.0)) == (10.0, 10.0, 10.0, 0.0)
    u, m, l, sd = v.update(candle(20.0, 20.0, 20.0, 3.0))
    assert m == 17.5 and sd == pytest.approx(math.sqrt(18.75)) and u == m + 2 * sd
    got = rows(VwapStdDevBands(1.0).batch(H, L, C, V))
    tps = [(h + l + c) / 3 for h, l, c in zip(H, L, C)]
    i = len(H) - 1
    mean = sum(t * w for t, w in zip(tps, V)) / sum(V)
    var = sum(w * (t - mean) ** 2 for t, w in zip(tps, V)) / sum(V)
    assert got[i] == pytest.approx([mean + math.sqrt(var), mean, mean - math.sqrt(var), math.sqrt(var)], rel=1e-9)
    assert VwapStdDevBands(5.0).warmup_period() == 1


# ---- batch rows and refusals ----

BAD_ROWS = [
    (lambda: Keltner(2, 2), ([3, 3, 3], [1, 1, 1], [2, 2, 4]), "high must be >= open and >= close"),
    (lambda: TtmSqueeze(2), ([3, 3, 0], [1, 1, 1], [2, 2, 5]), "high must be >= low"),
    (lambda: AtrBands(2), ([3, 3, 3], [1, 1, 1], [2, 2, 0.5]), "low must be <= open and <= close"),
    (lambda: StarcBands(2, 2), ([3, 3, math.nan], [1, 1, 1], [2, 2, 2]),
     "open, high, low, close must all be finite"),
    (lambda: HurstChannel(2), ([3, 3, 3], [1, 1, 4], [2, 2, 2]), "high must be >= low"),
    (lambda: AccelerationBands(2), ([3, 3, 3], [1, 1, 1], [2, 2, 4]), "high must be >= open and >= close"),
    (lambda: Donchian(2), ([3, 3, 3], [1, 1, 4]), "high must be >= low"),
    (lambda: FractalChaosBands(1), ([3, 3, 3], [1, 1, math.inf]), "open, high, low, close must all be finite"),
    (lambda: ProjectionBands(2), ([3, 3, 3], [1, 1, math.nan]), "open, high, low, close must all be finite"),
    (lambda: AndrewsPitchfork(1), ([3, 3, 3], [1, 1, 4]), "high must be >= low"),
    (lambda: VwapStdDevBands(), ([3, 3, 3], [1, 1, 1], [2, 2, 2], [1, 1, -1]), "volume must be non-negative"),
    (lambda: VwapStdDevBands(), ([3, 3, 3], [1, 1, 1], [2, 2, 4], [1, 1, 1]),
     "high must be >= open and >= close"),
]


@pytest.mark.parametrize("make,cols,rule", BAD_ROWS)
def test_bad_batch_row_raises_after_earlier_rows(make, cols, rule):
    obj, ref = make(), make()
    with pytest.raises(ValueError, match="^invalid candle: " + rule.replace("(", r"\(") + "$"):
        obj.batch(*[[float(v) for v in c] for c in cols])
    ref.batch(*[[float(v) for v in c[:2]] for c in cols])
    nxt = tuple([3.0, 1.0, 2.0, 1.0][: len(cols)])
    assert str(obj.batch(*[[v] for v in nxt]).tolist()) == str(ref.batch(*[[v] for v in nxt]).tolist())


@pytest.mark.parametrize("make,cols,text", [
    (lambda: Keltner(), ([1.0] * 3, [1.0] * 3, [1.0] * 2), "high, low, close must be equal length"),
    (lambda: TtmSqueeze(), ([1.0] * 3, [1.0] * 3, [1.0] * 2), "high, low, close must be equal length"),
    (lambda: Donchian(), ([1.0] * 3, [1.0] * 4), "high and low must be equal length"),
    (lambda: ProjectionBands(), ([1.0] * 3, [1.0] * 4), "high and low must be equal length"),
    (lambda: VwapStdDevBands(), ([1.0] * 3,) * 3 + ([1.0] * 2,), "high, low, close, volume must be equal length"),
])
def test_unequal_columns(make, cols, text):
    with pytest.raises(ValueError, match="^" + text + "$"):
        make().batch(*cols)


MULT = "multiplier must be greater than zero"


globals().update(refusal_tests([
    ("BollingerBands(0, -1.0)", lambda: BollingerBands(0, -1.0), ValueError, PERIOD_ZERO),
    ("BollingerBands(16_777_217, math.nan)", lambda: BollingerBands(16_777_217, math.nan), ValueError, MAX_PERIOD_TEXT),
    ("BollingerBands(5, 0.0)", lambda: BollingerBands(5, 0.0), ValueError, MULT),
    ("BollingerBands(5, math.inf)", lambda: BollingerBands(5, math.inf), ValueError, MULT),
    ("PercentB(0)", lambda: PercentB(0), ValueError, PERIOD_ZERO),
    ("BollingerBandwidth(3, -0.0)", lambda: BollingerBandwidth(3, -0.0), ValueError, MULT),
    ("DoubleBollinger(0, 2.0, 1.0)", lambda: DoubleBollinger(0, 2.0, 1.0), ValueError,
     "invalid period: double bollinger requires k_outer > k_inner"),
    ("DoubleBollinger(0, 0.0)", lambda: DoubleBollinger(0, 0.0), ValueError, MULT),
    ("DoubleBollinger(0)", lambda: DoubleBollinger(0), ValueError, PERIOD_ZERO),
    ("DoubleBollinger(20, 2.0, 2.0)", lambda: DoubleBollinger(20, 2.0, 2.0), ValueError,
     "invalid period: double bollinger requires k_outer > k_inner"),
    ("DoubleBollinger(20, 3.0)", lambda: DoubleBollinger(20, 3.0), ValueError,
     "invalid period: double bollinger requires k_outer > k_inner"),
    ("DoubleBollinger(16_777_217)", lambda: DoubleBollinger(16_777_217), ValueError, MAX_PERIOD_TEXT),
    ("TtmSqueeze(1)", lambda: TtmSqueeze(1), ValueError,
     "invalid period: TTM squeeze needs period >= 2 for the momentum regression"),
    ("TtmSqueeze(0, 0.0)", lambda: TtmSqueeze(0, 0.0), ValueError,
     "invalid period: TTM squeeze needs period >= 2 for the momentum regression"),
    ("TtmSqueeze(16_777_217)", lambda: TtmSqueeze(16_777_217), ValueError, MAX_PERIOD_TEXT),
    ("TtmSqueeze(5, 2.0, math.nan)", lambda: TtmSqueeze(5, 2.0, math.nan), ValueError, MULT),
    ("Keltner(0, 10, 0.0)", lambda: Keltner(0, 10, 0.0), ValueError, MULT),
    ("Keltner(0)", lambda: Keltner(0), ValueError, PERIOD_ZERO),
    ("Keltner(5, 0)", lambda: Keltner(5, 0), ValueError, PERIOD_ZERO),
    ("Keltner(20, 16_777_217)", lambda: Keltner(20, 16_777_217), ValueError, MAX_PERIOD_TEXT),
    ("AtrBands(0, -1.0)", lambda: AtrBands(0, -1.0), ValueError, MULT),
    ("AtrBands(0)", lambda: AtrBands(0), ValueError, PERIOD_ZERO),
    ("StarcBands(0, 0, math.inf)", lambda: StarcBands(0, 0, math.inf), ValueError, MULT),
    ("StarcBands(0)", lambda: StarcBands(0), ValueError, PERIOD_ZERO),
    ("StarcBands(6, 16_777_217)", lambda: StarcBands(6, 16_777_217), ValueError, MAX_PERIOD_TEXT),
    ("MaEnvelope(0, 0.0)", lambda: MaEnvelope(0, 0.0), ValueError, MULT),
    ("MaEnvelope(20, -0.025)", lambda: MaEnvelope(20, -0.025), ValueError, MULT),
    ("MaEnvelope(0)", lambda: MaEnvelope(0), ValueError, PERIOD_ZERO),
    ("AccelerationBands(0, 0.0)", lambda: AccelerationBands(0, 0.0), ValueError, MULT),
    ("AccelerationBands(16_777_217)", lambda: AccelerationBands(16_777_217), ValueError, MAX_PERIOD_TEXT),
    ("HurstChannel(0, math.nan)", lambda: HurstChannel(0, math.nan), ValueError, MULT),
    ("HurstChannel(0)", lambda: HurstChannel(0), ValueError, PERIOD_ZERO),
    ("Donchian(0)", lambda: Donchian(0), ValueError, PERIOD_ZERO),
    ("Donchian(16_777_217)", lambda: Donchian(16_777_217), ValueError, MAX_PERIOD_TEXT),
    ("FractalChaosBands(0)", lambda: FractalChaosBands(0), ValueError, PERIOD_ZERO),
    ("FractalChaosBands(16_777_217)", lambda: FractalChaosBands(16_777_217), ValueError, MAX_PERIOD_TEXT),
    ("LinRegChannel(1)", lambda: LinRegChannel(1), ValueError,
     "invalid period: linear regression channel needs period >= 2"),
    ("LinRegChannel(0, 0.0)", lambda: LinRegChannel(0, 0.0), ValueError,
     "invalid period: linear regression channel needs period >= 2"),
    ("LinRegChannel(16_777_217, 0.0)", lambda: LinRegChannel(16_777_217, 0.0), ValueError, MAX_PERIOD_TEXT),
    ("LinRegChannel(5, -0.0)", lambda: LinRegChannel(5, -0.0), ValueError, MULT),
    ("StandardErrorBands(2)", lambda: StandardErrorBands(2), ValueError,
     "invalid period: standard error bands need period >= 3"),
    ("StandardErrorBands(5, math.inf)", lambda: StandardErrorBands(5, math.inf), ValueError, MULT),
    ("QuartileBands(0)", lambda: QuartileBands(0), ValueError, PERIOD_ZERO),
    ("QuartileBands(16_777_217)", lambda: QuartileBands(16_777_217), ValueError, MAX_PERIOD_TEXT),
    ("MedianChannel(0, 0.0)", lambda: MedianChannel(0, 0.0), ValueError, PERIOD_ZERO),
    ("MedianChannel(5, 0.0)", lambda: MedianChannel(5, 0.0), ValueError, MULT),
    ("BomarBands(0, 0.0)", lambda: BomarBands(0, 0.0), ValueError, PERIOD_ZERO),
    *[(f"BomarBands(5, {c})", lambda c=c: BomarBands(5, c), ValueError,
       "invalid parameter: bomar bands coverage must be a finite value in (0.0, 1.0]")
      for c in (0.0, -0.5, 1.0000001, math.nan, math.inf)],
    ("ProjectionBands(1)", lambda: ProjectionBands(1), ValueError, "invalid period: projection bands need period >= 2"),
    ("ProjectionBands(0)", lambda: ProjectionBands(0), ValueError, "invalid period: projection bands need period >= 2"),
    ("ProjectionBands(16_777_217)", lambda: ProjectionBands(16_777_217), ValueError, MAX_PERIOD_TEXT),
    ("AndrewsPitchfork(0)", lambda: AndrewsPitchfork(0), ValueError, PERIOD_ZERO),
    ("AndrewsPitchfork(16_777_217)", lambda: AndrewsPitchfork(16_777_217), ValueError, MAX_PERIOD_TEXT),
    ("VwapStdDevBands(0.0)", lambda: VwapStdDevBands(0.0), ValueError, MULT),
    ("VwapStdDevBands(-math.inf)", lambda: VwapStdDevBands(-math.inf), ValueError, MULT),
]))


def test_accepted_limits():
    assert BomarBands(5, 1.0).warmup_period() == 5
    assert Keltner(16_777_216, 16_777_216).warmup_period() == 16_777_216
    assert MaEnvelope(3, 5e-324).warmup_period() == 3
    with pytest.raises(OverflowError):
        Donchian(-1)
    with pytest.raises(TypeError):
        BollingerBands(2.5)
    with pytest.raises(TypeError):
        BollingerBands().update("x")


@pytest.mark.parametrize("cls", [
    AccelerationBands, AndrewsPitchfork, AtrBands, BomarBands, Donchian, DoubleBollinger, FractalChaosBands,
    HurstChannel, Keltner, LinRegChannel, MaEnvelope, MedianChannel, ProjectionBands, QuartileBands,
    StandardErrorBands, StarcBands, TtmSqueeze, VwapStdDevBands,
])
def test_default_object_repr(cls):
    assert repr(cls()).startswith(f"<brenzo._brenzo.{cls.__name__} object at 0x")
    assert not hasattr(cls(), "batch_fast")


def test_signatures_and_names():
    assert BollingerBands.__text_signature__ == class_signature("(period=20, multiplier=2.0)")
    assert StarcBands.__text_signature__ == class_signature("(sma_period=6, atr_period=15, multiplier=2.0)")
    assert Donchian().name() == "DonchianChannels"
    assert TtmSqueeze.update.__doc__.endswith("`1.0` while BB \u2282 KC, `0.0` otherwise.")
    assert VwapStdDevBands.batch.__text_signature__ == "($self, high, low, close, volume)"


# ---- the one-line definitions, rule by rule, each with a control that flips it ----

def test_projection_bands_take_the_largest_projection():
    # highs 10, 9, 0 have the least-squares slope -5: projected to the newest bar 0, 4 and 0, so the upper
    # band is 4 (the second high projected), not the highest high projected (0)
    got = ProjectionBands(3).batch([10.0, 9.0, 0.0], [0.0, 0.0, 0.0]).tolist()[-1]
    assert got == pytest.approx([4.0, 2.0, 0.0], abs=1e-12)
    # a straight line of highs: every projection lands on the newest high
    got = ProjectionBands(3).batch([10.0, 11.0, 12.0], [0.0, 0.0, 0.0]).tolist()[-1]
    assert got == pytest.approx([12.0, 6.0, 0.0], abs=1e-12)


@pytest.mark.parametrize(
    "high, low, close",
    [
        ([10.0, 12.0], [8.0, 2.0], [9.0, 10.0]),
        ([10.0, 10.0], [8.0, 8.0], [9.0, 10.0]),
    ],
)
def test_ttm_squeeze_momentum_is_against_the_mean_of_mean_and_mid(high, low, close):
    # over two bars the line's value at the newest bar is the newest close less the reference: the midpoint
    # of the closes' mean and the mid of the range (first row: 10 - (9.5 + 7) / 2 = 1.75, not 10 - 7 = 3)
    ref = (sum(close) / 2 + (max(high) + min(low)) / 2) / 2
    got = TtmSqueeze(2).batch(high, low, close).tolist()[-1]
    assert got[1] == pytest.approx(close[-1] - ref, rel=1e-12)


@pytest.mark.parametrize(
    "make, xs, want",
    [
        # values 1 and 3: mean 2, population deviation 1, bands 0 and 4
        (lambda: BollingerBandwidth(2), [1.0, 3.0], 2.0),
        (lambda: PercentB(2), [1.0, 3.0], 0.75),
        # a band without width: %B sits in the middle
        (lambda: PercentB(2), [1.0, 1.0], 0.5),
        # around a middle of 0 the bandwidth is 0 only for a band without width; a wider one has no value
        (lambda: BollingerBandwidth(2), [0.0, 0.0], 0.0),
        (lambda: BollingerBandwidth(2), [-1.0, 1.0], None),
    ],
)
def test_bollinger_ratios_on_an_empty_denominator(make, xs, want):
    obj = make()
    got = [obj.update(x) for x in xs][-1]
    assert got == (None if want is None else pytest.approx(want, rel=1e-12))


# ---- flat data: windows of equal values, halts after a walk ----

# Prices whose running sums do not round back (14 x 92.12 summed in order and
# divided by 14 is 92.11999999999999).
AWKWARD = AWKWARD_PRICES


@pytest.mark.parametrize("price", AWKWARD)
def test_bollinger_family_on_a_constant_input(price):
    # The mean of equal values is the value, their deviation 0: bands of no
    # width on the value, a bandwidth of 0 and %B in the middle.
    xs = [price] * 300
    assert all(r == [price, price, price, 0.0] for r in rows(BollingerBands(14).batch(xs))[13:])
    b = BollingerBands(14)
    assert [b.update(x) for x in xs][13:] == [(price, price, price, 0.0)] * 287
    assert set(BollingerBandwidth(14).batch(xs).tolist()[13:]) == {0.0}
    assert set(PercentB(14).batch(xs).tolist()[13:]) == {0.5}
    assert all(r == [price] * 5 for r in rows(DoubleBollinger(14).batch(xs))[13:])


@pytest.mark.parametrize("n", [1, 7, 20, 40])
@pytest.mark.parametrize("scale", [1.0, 1.1, 0.3, 9.212])
def test_bollinger_halt_after_a_walk(n, scale):
    walk = (random_walk(301, seed=7) * scale).tolist()
    p = walk[-1]
    xs = walk + [p] * (3 * n + 5)
    ref = ref_bollinger(xs, n, 2.0)
    for road in ("batch", "update"):
        if road == "batch":
            got = rows(BollingerBands(n).batch(xs))
        else:
            b = BollingerBands(n)
            got = [b.update(x) for x in xs]
        for i in range(n - 1, len(xs)):
            if i - n + 1 >= 300:
                # The window holds the halt alone.
                assert list(got[i]) == [p, p, p, 0.0], (road, i)
            else:
                assert close_to(got[i], ref[i], rel=1e-10, abs_=1e-10), (road, i)
    width = BollingerBandwidth(n).batch(xs).tolist()
    assert set(width[299 + n:]) == {0.0}


@pytest.mark.parametrize("price", AWKWARD)
def test_ttm_squeeze_on_a_constant_input_is_on_without_momentum(price):
    # No true range: the channel shrinks onto the mean of equal closes, which
    # the band of no width lies on.
    xs = [price] * 300
    got = rows(TtmSqueeze().batch(xs, xs, xs))
    assert all(r == [1.0, 0.0] for r in got[19:])


def test_ttm_squeeze_in_a_halt_after_a_walk():
    h, l, c = (CANDLES[k][:150].tolist() for k in ("high", "low", "close"))
    p = c[-1]
    # One-price bars: the band and the range are the close alone, whatever
    # width the remembered true range gives the channel.
    got = rows(TtmSqueeze().batch(h + [p] * 60, l + [p] * 60, c + [p] * 60))
    assert all(r == [1.0, 0.0] for r in got[150 + 19:])
    # The whole bar again: the band is still the close, the momentum that
    # close against the mean of it and the middle of the bar.
    got = rows(TtmSqueeze().batch(h + [h[-1]] * 60, l + [l[-1]] * 60, c + [p] * 60))
    want = p - (p + (h[-1] + l[-1]) / 2) / 2
    for r in got[150 + 19:]:
        assert r[0] == 1.0 and r[1] == pytest.approx(want, rel=1e-9, abs=1e-12)


@pytest.mark.parametrize("price", AWKWARD)
def test_bomar_bands_on_a_constant_input(price):
    assert all(r == [price] * 3 for r in rows(BomarBands(20).batch([price] * 60))[19:])
    assert all(r == [price] * 3 for r in rows(BomarBands(40, 0.7).batch([price] * 90))[39:])


# ---- the reference sentences ----

@pytest.mark.parametrize("kc_mult, squeeze", [(1.5, 1.0), (1.6, 1.0), (1.4, 0.0)])
def test_ttm_squeeze_counts_a_band_on_the_channel_lines_as_inside(kc_mult, squeeze):
    # Period 2 over one-price candles at 100 and 102, by hand: mean 101, population deviation 1, true ranges
    # 0 and 2 seed an average true range of 1. The band (bb_mult 1.5) runs from 99.5 to 102.5; the channel is
    # 101 -+ kc_mult: at 1.5 its lines are the band's, at 1.6 they lie outside it, at 1.4 inside it.
    ttm = brenzo.TtmSqueeze(2, 1.5, kc_mult)
    assert ttm.update((100.0, 100.0, 100.0, 100.0, 0.0, 0)) is None
    assert ttm.update((102.0, 102.0, 102.0, 102.0, 0.0, 0))[0] == squeeze


@pytest.mark.parametrize("price", [100.0, 92.12, 33.33, 0.3, 1234.567])
def test_ttm_squeeze_is_on_for_a_constant_price(price):
    # Neither band nor channel has any width: the band lies on the channel's lines.
    for ttm, n in ((brenzo.TtmSqueeze(5), 5), (brenzo.TtmSqueeze(), 20)):
        answers = [ttm.update((price, price, price, price, 1000.0, 0)) for _ in range(n + 4)]
        assert answers[:n - 1] == [None] * (n - 1) and answers[n - 1:] == [(1.0, 0.0)] * 5


# ---- a bounce between two prices after a walk; a halt at an awkward price ----

def _bounce_after_walk(walk, bounce=60):
    rng = np.random.default_rng(walk)
    w = [round(float(v), 2) for v in 5500.0 + np.cumsum(rng.normal(0.0, 1.0, walk))]
    lo = round(w[-1] + 3.0, 2)
    hi = round(lo + 0.01, 2)
    return w + [hi if i % 2 else lo for i in range(bounce)], walk


@pytest.mark.parametrize("walk", [300, 307, 316])
def test_bands_of_a_bounce_after_a_walk(walk):
    x, start = _bounce_after_walk(walk)
    n = 20
    bands = BollingerBands(n).batch(x).tolist()
    pb = PercentB(n).batch(x)
    lo, hi = Fraction(min(x[-2:])), Fraction(max(x[-2:]))
    mean, half = (lo + hi) / 2, (hi - lo) / 2  # n / 2 of each: the deviation is half the step
    for i in range(start + n - 1, len(x)):
        up, mid, low, sd = bands[i]
        assert abs(Fraction(mid) - mean) <= Fraction(1, 2**41)  # within a unit of 5,500's last place
        assert abs(sd - float(half)) <= 1e-15 * float(half)
        assert abs(Fraction(up) - (mean + 2 * half)) <= Fraction(1, 2**40)
        assert abs(Fraction(low) - (mean - 2 * half)) <= Fraction(1, 2**40)
        fresh = PercentB(n).batch(x[i - n + 1:i + 1])[-1]
        assert abs(pb[i] - fresh) <= 1e-15
        # x at the upper value: (half + 2 half) / (4 half); at the lower, 1 / 4.
        assert abs(pb[i] - (0.75 if x[i] == float(hi) else 0.25)) <= 1e-9


def test_bands_fast_on_a_halt_at_an_awkward_price():
    rng = np.random.default_rng(4)
    x = 92.0 + np.cumsum(rng.normal(0.0, 0.5, 3000))
    for at in (500, 1700, 2600):
        x[at:at + 40] = 92.12
    for n in (16, 20, 33):
        fast = np.asarray(BollingerBands(n).batch_fast(x).tolist())
        exact = np.asarray(BollingerBands(n).batch(x).tolist())
        flat = [i for i in range(n - 1, len(x)) if len(set(x[i - n + 1:i + 1])) == 1]
        assert len(flat) == 3 * (40 - n + 1)
        # A window of equal values: its value and no deviation.
        assert all(list(fast[i]) == [92.12, 92.12, 92.12, 0.0] for i in flat)
        assert np.nanmax(np.abs(fast - exact)) <= 1e-13 * np.nanmax(np.abs(exact))


@pytest.mark.parametrize("price", AWKWARD_PRICES)
def test_vwap_std_dev_bands_of_one_price(price):
    # One-price bars, with volume or without: the mean is the price and there
    # is no deviation (the first bar's typical price is the price itself).
    v = VwapStdDevBands(2.0)
    got = [v.update(candle(price, price, price, w)) for w in (0.0, 1000.0, 0.1, 1e11, 7.7, 0.0)]
    assert got == [None] + [(price, price, price, 0.0)] * 5


# ---- a spike that has left the window counts no more ----

@pytest.mark.parametrize("spike", [1e12, 1e20, -1e20])
@pytest.mark.parametrize("period", [2, 20])
def test_bollinger_after_a_spike_is_the_window_exact(period, spike):
    """From the row the spike leaves on, the middle is the window's exact
    mean and the deviation its exact population deviation (within 1e-12 of
    the fractions), on update and batch alike."""
    rng = np.random.default_rng(62)
    x = (100.0 + np.cumsum(rng.uniform(-0.5, 0.5, 300))).tolist()
    at = 100
    x[at] = spike
    obj = BollingerBands(period, 2.0)
    rows = [obj.update(v) for v in x]
    table = [list(r) for r in BollingerBands(period, 2.0).batch(np.array(x))]
    for i in range(at + period, len(x)):
        assert [float(v) for v in rows[i]] == [float(v) for v in table[i]]
        w = [Fraction(v) for v in x[i + 1 - period:i + 1]]
        mean = sum(w) / period
        var = sum((v - mean) ** 2 for v in w) / period
        upper, middle, lower, sd = rows[i]
        assert abs(Fraction(middle) - mean) <= abs(mean) / 10**12, (i, middle, float(mean))
        assert abs(sd * sd - float(var)) <= 1e-9 * float(var) + 1e-12 * float(mean) ** 2, (i, sd, float(var))


@pytest.mark.parametrize("period", [3, 16, 17, 20, 33])
def test_windows_of_two_prices_at_every_offset(period):
    # A cents walk near 5,555 with stretches where the quote takes only two prices a
    # tick apart, in random order and of random lengths, so windows come to
    # hold two values at every offset of the column road's rounds and
    # blocks: the roads agree bit for bit and the deviation is the window's
    # own (exact rationals).
    import brenzo
    from fractions import Fraction
    rng = np.random.default_rng(period)
    parts = []
    for _ in range(40):
        parts.append(np.round(5555.0 + np.cumsum(rng.integers(-300, 301, rng.integers(1, 30))) / 100.0, 2))
        lo = parts[-1][-1]
        parts.append(np.where(rng.random(rng.integers(period - 2, 3 * period)) < 0.5, lo, round(lo + 0.01, 2)))
    x = np.concatenate(parts)
    two_rows = [i for i in range(period - 1, len(x)) if len(set(x[i + 1 - period:i + 1])) == 2]
    assert len(two_rows) > 100
    from harness import assert_rows_identical, run_batch, run_updates
    for make, width in ((lambda: brenzo.StdDev(period), 1), (lambda: BollingerBands(period), 4)):
        case = Case("two prices", make, width=width)
        ups = run_updates(make(), case, [x])
        assert_rows_identical(run_batch(make(), case, [x]), ups)
        for cut in (5, 511, 513, 700):
            o = make()
            halves = run_batch(o, case, [x[:cut]]) + run_batch(o, case, [x[cut:]])
            assert_rows_identical(halves, ups)
    sd = np.asarray(brenzo.StdDev(period).batch(x), dtype=float)
    for i in two_rows:
        q = [Fraction(v) for v in x[i + 1 - period:i + 1]]
        m = sum(q) / period
        var = sum((v - m) ** 2 for v in q) / period
        want = math.sqrt(var.numerator) / math.sqrt(var.denominator)
        assert abs(sd[i] - want) <= 1e-12 * want, (i, sd[i], want)
