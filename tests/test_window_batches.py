"""The batches of the classes on window extremes (WilliamsR, Stochastic, Aroon,
AroonOscillator, Donchian, MIDPRICE, ChandelierExit, ChandeKrollStop,
DonchianStop, MurreyMathLines) against update, bit for bit: long columns run in
blocks, so values and the state left are checked from fresh and fed objects,
in split batches, and with a bad row at the edges of blocks and inside them
(the rows before it stay applied). The value series MIDPOINT and ROLLINGMINMAX
likewise, with values that are not finite (skipped) at and about the block
edges, inside blocks and in runs longer than a block."""
import math

import numpy as np
import pytest

import brenzo as b
from harness import as_rows, assert_rows_identical, invalid_candle, update_row, update_values

N = 3000
EDGES = (255, 256, 257, 511, 512, 513)  # block edges after the window fills

# class, window length, columns the batch reads, result width
CASES = [
    ("WilliamsR(14)", lambda: b.WilliamsR(14), 14, 3, 1),
    ("WilliamsR(1)", lambda: b.WilliamsR(1), 1, 3, 1),
    ("WilliamsR(600)", lambda: b.WilliamsR(600), 600, 3, 1),
    ("Stochastic(14, 3)", lambda: b.Stochastic(14, 3), 14, 3, 2),
    ("Stochastic(5, 40)", lambda: b.Stochastic(5, 40), 5, 3, 2),
    ("Aroon(14)", lambda: b.Aroon(14), 15, 2, 2),
    ("Aroon(1)", lambda: b.Aroon(1), 2, 2, 2),
    ("AroonOscillator(14)", lambda: b.AroonOscillator(14), 15, 2, 1),
    ("AroonOscillator(700)", lambda: b.AroonOscillator(700), 701, 2, 1),
    ("Donchian(20)", lambda: b.Donchian(20), 20, 2, 3),
    ("Donchian(2)", lambda: b.Donchian(2), 2, 2, 3),
    ("MIDPRICE(14)", lambda: b.MIDPRICE(14), 14, 3, 1),
    ("ChandelierExit(22, 3)", lambda: b.ChandelierExit(22, 3.0), 22, 3, 2),
    ("ChandelierExit(1, 2)", lambda: b.ChandelierExit(1, 2.0), 1, 3, 2),
    ("ChandeKrollStop(10, 1, 9)", lambda: b.ChandeKrollStop(10, 1.0, 9), 18, 3, 2),
    ("ChandeKrollStop(3, 2, 300)", lambda: b.ChandeKrollStop(3, 2.0, 300), 302, 3, 2),
    ("DonchianStop(10)", lambda: b.DonchianStop(10), 10, 2, 2),
    ("MurreyMathLines(64)", lambda: b.MurreyMathLines(64), 64, 2, 9),
    ("MurreyMathLines(2)", lambda: b.MurreyMathLines(2), 2, 2, 9),
]
IDS = [c[0] for c in CASES]


def tied_bars(n, seed):
    """Small integers around zero with zeros of either sign: ties everywhere,
    extremes of +0.0 against -0.0, closes at the high and at the low."""
    rng = np.random.default_rng(seed)
    x = np.clip(np.cumsum(rng.integers(-1, 2, n)), -3, 3).astype(float)
    h = x + rng.integers(0, 2, n)
    l = x - rng.integers(0, 2, n)
    pick = rng.integers(0, 3, n)
    c = np.where(pick == 0, h, np.where(pick == 1, l, x))
    for col in (h, l, c):
        col[(col == 0.0) & (rng.integers(0, 2, n) == 1)] = -0.0
    return [h, l, c]


def walk_bars(n, seed):
    rng = np.random.default_rng(seed)
    c = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    o = np.concatenate([[c[0]], c[:-1]])
    return [np.maximum(o, c) + rng.uniform(0, 1, n), np.minimum(o, c) - rng.uniform(0, 1, n), c]


def candle(cols, i, ncols):
    h, l = float(cols[0][i]), float(cols[1][i])
    c = float(cols[2][i]) if ncols == 3 else l
    return (c, h, l, c, 0.0, 0)


def updates(obj, cols, ncols, width, start, stop):
    return [update_row(obj.update(candle(cols, i, ncols)), width) for i in range(start, stop)]


def batch(obj, cols, ncols, width, start, stop):
    return as_rows(obj.batch(*(np.ascontiguousarray(col[start:stop]) for col in cols[:ncols])), width)


def probe(obj):
    """The public view of the state: readiness and any getters."""
    return [obj.is_ready()] + [repr(getattr(obj, g)) for g in ("value",) if hasattr(obj, g)]


def assert_same_course(got, want, ncols, width, w):
    """Both objects are in one state: the same public view, then the same
    answers to a window's worth of further bars."""
    assert probe(got) == probe(want)
    more = tied_bars(w + 40, 99)
    assert_rows_identical(updates(got, more, ncols, width, 0, w + 40), updates(want, more, ncols, width, 0, w + 40))


@pytest.mark.parametrize("case", CASES, ids=IDS)
@pytest.mark.parametrize("data", [tied_bars, walk_bars], ids=["tied", "walk"])
def test_batch_in_pieces_after_updates_equals_updates(case, data):
    _, make, w, ncols, width = case
    cols = data(N, w)
    for fed in (0, max(w - 3, 0), w - 1, w + 5):
        for pieces in ([N], [1, 7, w, 513, 2 * w + 1, N]):
            got, want = make(), make()
            updates(got, cols, ncols, width, 0, fed)
            rows, at = [], fed
            for length in pieces:
                stop = min(at + length, N)
                rows += batch(got, cols, ncols, width, at, stop)
                at = stop
            assert_rows_identical(rows, updates(want, cols, ncols, width, 0, N)[fed:])
            assert_same_course(got, want, ncols, width, w)


RULES = [
    ("finite", "open, high, low, close must all be finite"),
    ("high below low", "high must be >= low"),
    ("close above high", "high must be >= open and >= close"),
    ("close below low", "low must be <= open and <= close"),
]


def spoil(cols, at, rule):
    h, l, c = (col.copy() for col in cols)
    if rule == "finite":
        l[at] = math.nan
    elif rule == "high below low":
        l[at] = h[at] + 1.0
    elif rule == "close above high":
        c[at] = h[at] + 0.5
    else:
        c[at] = l[at] - 0.5
    return [h, l, c]


@pytest.mark.parametrize("case", CASES, ids=IDS)
@pytest.mark.parametrize("rule, text", RULES, ids=[r[0] for r in RULES])
def test_bad_row_at_block_edges_keeps_the_rows_before(case, rule, text):
    _, make, w, ncols, width = case
    if ncols == 2 and rule.startswith("close"):
        pytest.skip("no close column")
    cols = tied_bars(N, 3)
    first = w - 1  # the first row after the window has filled
    for fed in (0, 3):
        for at in (2, first, *(first + e for e in EDGES), first + w, first + 700, N - 1):
            if at < fed:
                continue
            bad = spoil(cols, at, rule)
            got, want = make(), make()
            updates(got, bad, ncols, width, 0, fed)
            with pytest.raises(ValueError) as e:
                got.batch(*(np.ascontiguousarray(col[fed:]) for col in bad[:ncols]))
            assert str(e.value) == invalid_candle(text)
            updates(want, bad, ncols, width, 0, at)
            assert_same_course(got, want, ncols, width, w)


def test_signed_zeros_follow_update():
    """Extremes of +0.0 and -0.0 in one window: WilliamsR and Stochastic keep
    the newest of them, Donchian the oldest, as update does."""
    h = [0.0, -0.0, 0.0, -0.0]
    l = [-1.0, -1.0, -1.0, -1.0]
    c = [0.0, 0.0, 0.0, 0.0]
    w = b.WilliamsR(2).batch(h * 10, l * 10, c * 10)
    # hh = -0.0 where the newer high is -0.0: (-0.0 - 0.0) * -100 = +0.0.
    assert [math.copysign(1.0, v) for v in w[1:5]] == [1.0, -1.0, 1.0, -1.0]
    d = b.Donchian(2).batch(h * 10, l * 10).tolist()
    assert [math.copysign(1.0, row[0]) for row in d[1:5]] == [1.0, -1.0, 1.0, -1.0]
    k = b.Stochastic(2, 1).batch([1.0] * 8, [0.0, -0.0] * 4, [-0.0] * 8).tolist()
    # ll = the newest zero: -0.0 - -0.0 = +0.0, -0.0 - +0.0 = -0.0.
    assert [math.copysign(1.0, row[0]) for row in k[1:5]] == [1.0, -1.0, 1.0, -1.0]


def wide_bars(n, seed):
    """Prices at the ends of the doubles' range among small ones: ranges and
    true ranges that overflow (infinite averages, half-scale levels)."""
    rng = np.random.default_rng(seed)
    v = np.array([-1.7e308, -1e308, -1.0, 0.0, 2.0, 1e308, 1.7e308])
    cols = np.sort(v[rng.integers(0, 7, (n, 3))], axis=1)
    calm = rng.integers(0, 4, n) > 0
    cols[calm] = np.sort(v[2 + rng.integers(0, 3, (calm.sum(), 3))], axis=1)
    return [cols[:, 2].copy(), cols[:, 0].copy(), cols[:, 1].copy()]


@pytest.mark.parametrize("make, ncols, width", [
    (lambda: b.MurreyMathLines(5), 2, 9),
    (lambda: b.ChandelierExit(4, 1.5), 3, 2),
    (lambda: b.ChandeKrollStop(1, 1.0, 3), 3, 2),  # a window of one: the average turns NaN
    (lambda: b.ChandeKrollStop(6, 1.0, 4), 3, 2),
], ids=["Murrey", "Chandelier", "ChandeKroll(1)", "ChandeKroll(6)"])
def test_overflowing_ranges_in_blocks_follow_update(make, ncols, width):
    cols = wide_bars(N, 8)
    for fed in (0, 7):
        got, want = make(), make()
        updates(got, cols, ncols, width, 0, fed)
        rows = batch(got, cols, ncols, width, fed, N)
        assert_rows_identical(rows, updates(want, cols, ncols, width, 0, N)[fed:])
        assert_same_course(got, want, ncols, width, 10)


def test_levels_of_ranges_wider_than_a_double_stay_finite_in_blocks():
    h, l, _ = wide_bars(N, 8)
    rows = b.MurreyMathLines(5).batch(h, l).tolist()[4:]
    assert any(hi - lo == math.inf for hi, lo in zip(h.tolist(), l.tolist()))
    assert all(math.isfinite(v) for row in rows for v in row)


VALUE_CASES = [
    ("MIDPOINT(14)", lambda: b.MIDPOINT(14), 14),
    ("MIDPOINT(1)", lambda: b.MIDPOINT(1), 1),
    ("MIDPOINT(300)", lambda: b.MIDPOINT(300), 300),
    ("ROLLINGMINMAX(20)", lambda: b.ROLLINGMINMAX(20), 20),
    ("ROLLINGMINMAX(2)", lambda: b.ROLLINGMINMAX(2), 2),
    ("ROLLINGMINMAX(600)", lambda: b.ROLLINGMINMAX(600), 600),
]


def holed_values(kind, n, w, seed):
    """Ties and zeros of either sign, a walk, or values at the ends of the
    doubles' range; then NaN and infinities about the block edges (blocks of
    256 values, or a window's worth), inside blocks and in a run longer than
    one block."""
    rng = np.random.default_rng(seed)
    if kind == "tied":
        x = rng.integers(-3, 4, n).astype(float)
        x[(x == 0.0) & (rng.integers(0, 2, n) == 1)] = -0.0
    elif kind == "walk":
        x = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    else:
        x = np.array([-1.7e308, -1e308, -1.0, 0.0, 3.0, 1e308, 1.7e308])[rng.integers(0, 7, n)]
    block = max(w, 256)
    bad = [math.nan, math.inf, -math.inf]
    for k, at in enumerate((1, w - 1, w + block - 2, w + block - 1, w + block, 2 * block + 7, 3 * block + 100)):
        if at < n:
            x[at] = bad[k % 3]
    x[4 * block:5 * block + 10] = math.nan
    return x


def value_updates(obj, x):
    return [[v] for v in update_values(obj, x)]


@pytest.mark.parametrize("case", VALUE_CASES, ids=[c[0] for c in VALUE_CASES])
@pytest.mark.parametrize("kind", ["tied", "walk", "wide"])
def test_value_batches_with_skipped_values_equal_updates(case, kind):
    _, make, w = case
    n = 3 * w + 6 * max(w, 256)
    x = holed_values(kind, n, w, w)
    for fed in (0, max(w - 3, 0), w - 1, w + 5):
        for pieces in ([n], [1, 7, w, 513, 2 * w + 1, n]):
            got, want = make(), make()
            value_updates(got, x[:fed])
            rows, at = [], fed
            for length in pieces:
                stop = min(at + length, n)
                rows += [[v] for v in got.batch(np.ascontiguousarray(x[at:stop]))]
                at = stop
            assert_rows_identical(rows, value_updates(want, x)[fed:])
            assert got.is_ready() == want.is_ready()
            more = holed_values("tied", w + 40, w, 99)
            assert_rows_identical(value_updates(got, more), value_updates(want, more))


def test_value_batches_of_nothing_finite_keep_the_window():
    x = 100.0 + np.cumsum(np.random.default_rng(4).normal(0.0, 1.0, 2000))
    for make in (lambda: b.MIDPOINT(20), lambda: b.ROLLINGMINMAX(20)):
        got, want = make(), make()
        got.batch(x[:300])
        value_updates(want, x[:300])
        assert all(math.isnan(v) for v in got.batch(np.full(1000, math.nan)))
        assert_rows_identical([[v] for v in got.batch(x[300:])], value_updates(want, x[300:]))
