"""The batches of the classes on window extremes (WilliamsR, Stochastic, Aroon,
AroonOscillator, Donchian, MIDPRICE) against update, bit for bit: long columns run in
blocks, so values and the state left are checked from fresh and fed objects,
in split batches, and with a bad row at the edges of blocks and inside them
(the rows before it stay applied)."""
import math

import numpy as np
import pytest

import brenzo as b
from harness import as_rows, assert_rows_identical, invalid_candle, update_row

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
