"""Pivot levels: classic, Fibonacci, Camarilla and Woodie pivots, central
pivot range, Murrey math lines, volume-weighted support and resistance."""
import math
import struct

import numpy as np
import pytest

from brenzo import (
    Camarilla, CentralPivotRange, ClassicPivots, FibonacciPivots, MurreyMathLines, VolumeWeightedSr, WoodiePivots,
)
from harness import (
    class_signature,
    MAX_PERIOD, MAX_PERIOD_TEXT, PERIOD_ZERO, Case, accepted_tests, contract_tests, invalid_candle, refusal_tests,
)

NAN = math.nan
FLOOR = {ClassicPivots: 7, FibonacciPivots: 7, Camarilla: 9, WoodiePivots: 5, CentralPivotRange: 3}

# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {
}
globals().update(contract_tests(
    [Case(cls.__name__, cls, kind="candle", width=w) for cls, w in FLOOR.items()]
    + [
        Case("MurreyMathLines()", lambda: MurreyMathLines(), kind="candle", columns=("high", "low"), width=9),
        Case("MurreyMathLines(1)", lambda: MurreyMathLines(1), kind="candle", columns=("high", "low"), width=9),
        Case("VolumeWeightedSr()", lambda: VolumeWeightedSr(), kind="candle", columns=("high", "low", "volume"),
             width=2),
        Case("VolumeWeightedSr(7)", lambda: VolumeWeightedSr(7), kind="candle", columns=("high", "low", "volume"),
             width=2),
    ],
    pending=PENDING, remembers={},
))


def bar(high, low, close=None, volume=0.0):
    close = low if close is None else close
    return (close, high, low, close, volume, 0)


# ---- floor pivots ----

def pivot(h, l, c):
    """The typical price; a one-price bar's is its price."""
    return c if h == l == c else ((h + l) + c) / 3


def reference(cls, h, l, c):
    pp, rng = pivot(h, l, c), h - l
    if cls is ClassicPivots:
        return (pp, (pp + pp) - l, rng + pp, ((pp - l) + (pp - l)) + h, (pp + pp) - h, pp - rng,
                l - ((h - pp) + (h - pp)))
    if cls is FibonacciPivots:
        return (pp, 0.382 * rng + pp, 0.618 * rng + pp, rng + pp, pp - 0.382 * rng, pp - 0.618 * rng, pp - rng)
    if cls is Camarilla:
        k = rng * 1.1
        return (pp, c + k / 12, c + k / 6, c + k * 0.25, c + k * 0.5, c - k / 12, c - k / 6, c - k * 0.25,
                c - k * 0.5)
    if cls is WoodiePivots:
        w = ((c + c) + (h + l)) * 0.25
        return (w, (w + w) - l, rng + w, (w + w) - h, w - rng)
    m = (h + l) * 0.5
    t = (pp + pp) - m
    return (pp, max(t, m), min(t, m))


@pytest.mark.parametrize("cls", FLOOR)
def test_floor_pivots_match_the_formulas(cls):
    import numpy as np

    rng = np.random.default_rng(3)
    low = rng.uniform(-50, 150, 200)
    high = low + rng.uniform(0, 20, 200)
    close = low + (high - low) * rng.uniform(0, 1, 200)
    obj = cls()
    rows = obj.batch(high, low, close).tolist()
    for i in range(200):
        want = reference(cls, float(high[i]), float(low[i]), float(close[i]))
        assert tuple(rows[i]) == want
        assert cls().update(bar(float(high[i]), float(low[i]), float(close[i]))) == want


def test_floor_pivots_of_one_bar():
    b = bar(110, 90, 100)
    assert ClassicPivots().update(b) == (100, 110, 120, 130, 90, 80, 70)
    fib = FibonacciPivots().update(b)
    for got, want in zip(fib, (100, 107.64, 112.36, 120, 92.36, 87.64, 80)):
        assert math.isclose(got, want, rel_tol=1e-15)
    assert WoodiePivots().update(b) == (100, 110, 120, 90, 80)
    cam = Camarilla().update(b)
    assert cam[0] == 100 and cam[3] == 105.5 and cam[4] == 111 and cam[7] == 94.5 and cam[8] == 89
    for got, want in zip(cam, (100, 101.8333, 103.6667, 105.5, 111, 98.1667, 96.3333, 94.5, 89)):
        assert math.isclose(got, want, abs_tol=1e-4)


def test_central_pivot_range():
    # The midpoint becomes tc when the close lies below it, bc above.
    assert CentralPivotRange().update(bar(10, 0, 1)) == (11 / 3, 5.0, (11 / 3 + 11 / 3) - 5.0)
    got = CentralPivotRange().update(bar(10, 0, 9))
    assert got == (19 / 3, (19 / 3 + 19 / 3) - 5.0, 5.0)
    assert math.isclose(got[1], 23 / 3)


@pytest.mark.parametrize("x", [100.0, 0.1, 92.12, 33.33, 1234.567, 2.5e-5, -0.3])
def test_flat_bar(x):
    # Every level of a one-price bar is its price: the pivot is, where
    # ((x + x) + x) / 3 need not be (0.1 gives 0.10000000000000002), and the
    # levels add multiples of a range of 0 to it.
    assert ((0.1 + 0.1) + 0.1) / 3 == 0.10000000000000002
    for cls in FLOOR:
        assert set(cls().update(bar(x, x, x))) == {x}
        assert set(cls().batch([x], [x], [x]).tolist()[0]) == {x}


@pytest.mark.parametrize("cls", FLOOR)
def test_floor_pivot_frame(cls):
    k = FLOOR[cls]
    o = cls()
    assert not o.is_ready() and o.warmup_period() == 1
    assert o.update(bar(2, 1, 1.5)) is not None and o.is_ready()
    o.reset()
    assert not o.is_ready()
    assert o.batch([], [], []).shape == (0, k)
    assert not o.is_ready()
    assert repr(o).startswith(f"<brenzo._brenzo.{cls.__name__} object at 0x")
    assert o.name() == cls.__name__
    assert cls.__text_signature__ == class_signature("()")
    # A bad first row leaves a fresh object not ready; a bad second row
    # leaves it ready.
    with pytest.raises(ValueError) as info:
        o.batch([2.0], [1.0], [3.0])
    assert str(info.value) == invalid_candle("high must be >= open and >= close")
    assert not o.is_ready()
    with pytest.raises(ValueError) as info:
        o.batch([2.0, 2.0], [1.0, 1.0], [1.5, 0.5])
    assert str(info.value) == invalid_candle("low must be <= open and <= close")
    assert o.is_ready()
    with pytest.raises(ValueError) as info:
        o.batch([1.0, 2.0, 3.0], [1.0, 1.0, 1.0], [1.0, 1.0])
    assert str(info.value) == "high, low, close must be equal length"


@pytest.mark.parametrize("row, rule", [
    ((NAN, 1.0, 1.0), "open, high, low, close must all be finite"),
    ((2.0, 1.0, math.inf), "open, high, low, close must all be finite"),
    ((1.0, 2.0, 1.5), "high must be >= low"),
])
def test_floor_pivot_rows(row, rule):
    with pytest.raises(ValueError) as info:
        ClassicPivots().batch([row[0]], [row[1]], [row[2]])
    assert str(info.value) == invalid_candle(rule)


DOCS = [
    (ClassicPivots, "Returns `(pp, r1, r2, r3, s1, s2, s3)` or None during warmup.",
     "Batch over input columns high, low, close. Returns shape `(n, 7)` for\n`[pp, r1, r2, r3, s1, s2, s3]`."),
    (FibonacciPivots, "", ""),
    (Camarilla, "Returns `(pp, r1, r2, r3, r4, s1, s2, s3, s4)` or None during warmup.",
     "Batch over input columns high, low, close. Returns shape `(n, 9)` for\n"
     "`[pp, r1, r2, r3, r4, s1, s2, s3, s4]`."),
    (WoodiePivots, "Returns `(pp, r1, r2, s1, s2)` or None during warmup.",
     "Batch over input columns high, low, close. Returns shape `(n, 5)` for\n`[pp, r1, r2, s1, s2]`."),
    (CentralPivotRange, "Returns `(pivot, tc, bc)`.", ""),
    (MurreyMathLines, "Returns `(mm8_8, mm7_8, mm6_8, mm5_8, mm4_8, mm3_8, mm2_8, mm1_8, mm0_8)`.", ""),
    (VolumeWeightedSr, "Returns `(support, resistance)`.", ""),
]


@pytest.mark.parametrize("cls, update, batch", DOCS)
def test_docstrings(cls, update, batch):
    assert (cls.update.__doc__ or "") == update
    assert (cls.batch.__doc__ or "") == batch


# ---- Murrey math lines ----

def test_murrey_math_lines_values():
    m = MurreyMathLines(2)
    assert m.update(bar(10, 2)) is None and not m.is_ready()
    assert m.update(bar(12, 4)) == (12, 10.75, 9.5, 8.25, 7, 5.75, 4.5, 3.25, 2)
    assert m.update(bar(5, 3)) == (12, 10.875, 9.75, 8.625, 7.5, 6.375, 5.25, 4.125, 3)
    assert m.is_ready()
    m.reset()
    assert not m.is_ready() and m.update(bar(5, 3)) is None
    step = (14.31 - 5.61) * 0.125
    got = MurreyMathLines(1).update(bar(14.31, 5.61))
    assert got == tuple(k * step + 5.61 for k in range(8, -1, -1))
    assert got[0] == 14.309999999999999
    assert MurreyMathLines(3).batch([4.0] * 3, [4.0] * 3).tolist()[-1] == [4.0] * 9


def test_murrey_math_lines_range_beyond_a_double():
    # 1e308 - (-1e308) overflows; the true levels are -1e308 + k × 2.5e307,
    # all finite (the step is taken as 1e308 × 0.125 - (-1e308) × 0.125).
    got = MurreyMathLines(2).batch([1e308, -1e308], [1e308, -1e308]).tolist()[1]
    assert all(math.isfinite(v) for v in got)
    assert got[0] == 1e308 and got[4] == 0.0 and got[8] == -1e308
    for k, v in zip(range(8, -1, -1), got):
        assert math.isclose(v / 2, -5e307 + k * 1.25e307, rel_tol=1e-15, abs_tol=1e292)


def test_murrey_batch_short_and_continued():
    m = MurreyMathLines(3)
    r = m.batch([3.0, 4.0], [1.0, 2.0])
    assert r.shape == (2, 9) and all(math.isnan(v) for row in r.tolist() for v in row)
    assert not m.is_ready()
    assert m.update(bar(5, 1)) == tuple(k * 0.5 + 1.0 for k in range(8, -1, -1))
    with pytest.raises(ValueError) as info:
        m.batch([1.0], [1.0, 2.0])
    assert str(info.value) == "high and low must be equal length"
    with pytest.raises(ValueError) as info:
        m.batch([1.0, NAN], [1.0, 1.0])
    assert str(info.value) == invalid_candle("open, high, low, close must all be finite")


# ---- volume-weighted support and resistance ----

def test_volume_weighted_sr_values():
    s = VolumeWeightedSr(2)
    assert s.update(bar(10, 8, volume=1)) is None
    assert s.update(bar(12, 9, volume=3)) == (8.75, 11.5)
    assert s.update(bar(11, 10, volume=0)) == (9.0, 12.0)
    assert s.update(bar(13, 11, volume=0)) == (10.5, 12.0)
    z = VolumeWeightedSr(3)
    assert z.batch([3.0, 5.0, 7.0], [1.0, 2.0, 3.0], [0.0, 0.0, 0.0]).tolist()[-1] == [2.0, 5.0]


def test_volume_weighted_sr_zero_volume_is_judged_from_the_window():
    # After 0.1 and 0.2 leave the window its running volume sum keeps a
    # residue of 2.8e-17; the window's volumes are zero, so the plain means.
    s = VolumeWeightedSr(3)
    bars = [bar(10, 8, volume=0.1), bar(12, 9, volume=0.2), bar(11, 10, volume=0)] + [bar(13, 11, volume=0)] * 3
    got = [s.update(b) for b in bars]
    assert got[4] == (32 / 3, 37 / 3)
    assert got[5] == (11.0, 13.0)
    assert got[2] == ((8 * 0.1 + 9 * 0.2 + 0.0) / (0.1 + 0.2 + 0.0), (10 * 0.1 + 12 * 0.2 + 0.0) / (0.1 + 0.2 + 0.0))


def test_volume_weighted_sr_period_one():
    # A window of one bar has its low and high as its weighted means, where
    # (x * v) / v need not be x.
    assert (0.1 * 0.7) / 0.7 != 0.1 and (3.3 * 3.0) / 3.0 != 3.3
    s = VolumeWeightedSr(1)
    assert s.update(bar(3.3, 1.1, volume=0.7)) == (1.1, 3.3)
    assert s.update(bar(3.3, 0.1, volume=0.7)) == (0.1, 3.3)
    assert s.update(bar(3.3, 0.1, volume=3.0)) == (0.1, 3.3)
    assert s.update(bar(3.3, 1.1, volume=0)) == (1.1, 3.3)


@pytest.mark.parametrize("volume, rule", [
    (-1.0, "volume must be non-negative"), (NAN, "volume must be finite"),
])
def test_volume_weighted_sr_rows(volume, rule):
    s = VolumeWeightedSr(2)
    with pytest.raises(ValueError) as info:
        s.batch([2.0, 2.0, 2.0], [1.0, 1.0, 1.0], [1.0, 1.0, volume])
    assert str(info.value) == invalid_candle(rule)
    assert s.is_ready()
    with pytest.raises(ValueError) as info:
        s.batch([NAN], [1.0], [1.0])
    assert str(info.value) == invalid_candle("open, high, low, close must all be finite")
    with pytest.raises(ValueError) as info:
        s.batch([1.0], [1.0], [1.0, 2.0])
    assert str(info.value) == "high, low, volume must be equal length"
    with pytest.raises(ValueError) as info:
        s.update((1.0, 2.0, 1.0, 1.0, -1.0, 0))
    assert str(info.value) == invalid_candle("volume must be non-negative")


globals().update(refusal_tests([
    (f"{cls.__name__} period {p}", (lambda c=cls, p=p: c(p)), ValueError, text)
    for cls in (MurreyMathLines, VolumeWeightedSr)
    for p, text in ((0, PERIOD_ZERO), (MAX_PERIOD + 1, MAX_PERIOD_TEXT))
] + [
    ("MurreyMathLines negative", lambda: MurreyMathLines(-1), OverflowError, None),
    ("VolumeWeightedSr float", lambda: VolumeWeightedSr(2.0), TypeError, None),
    ("ClassicPivots takes nothing", lambda: ClassicPivots(1), TypeError, None),
]))

globals().update(accepted_tests([
    ("MurreyMathLines default", lambda: MurreyMathLines(), "warmup_period", 64),
    ("MurreyMathLines MAX_PERIOD", lambda: MurreyMathLines(MAX_PERIOD), "warmup_period", MAX_PERIOD),
    ("VolumeWeightedSr default", lambda: VolumeWeightedSr(), "warmup_period", 20),
    ("VolumeWeightedSr MAX_PERIOD", lambda: VolumeWeightedSr(period=MAX_PERIOD), "warmup_period", MAX_PERIOD),
]))


@pytest.mark.parametrize("obj", [MurreyMathLines(), VolumeWeightedSr()])
def test_level_classes_keep_the_default_repr(obj):
    assert repr(obj).startswith(f"<brenzo._brenzo.{type(obj).__name__} object at 0x")
    assert obj.name() == type(obj).__name__
    assert MurreyMathLines.__text_signature__ == class_signature("(period=64)")
    assert VolumeWeightedSr.__text_signature__ == class_signature("(period=20)")


def ref_volume_weighted_sr(bars, n):
    """Support and resistance of each full window of n bars: the weighted means
    in doubles (sums oldest first), the plain means without volume, and the
    price itself where the window's lows (highs) are one price."""
    out = []
    for i in range(len(bars)):
        if i + 1 < n:
            out.append(None)
            continue
        w = bars[i + 1 - n:i + 1]
        vs, lv, hv, ls, hs = 0.0, 0.0, 0.0, 0.0, 0.0
        for _, h, lo, _, v, _ in w:
            vs, lv, hv, ls, hs = vs + v, lv + lo * v, hv + h * v, ls + lo, hs + h
        s, r = (lv / vs, hv / vs) if vs > 0 else (ls / n, hs / n)
        lows, highs = {x[2] for x in w}, {x[1] for x in w}
        out.append((lows.pop() if len(lows) == 1 else s, highs.pop() if len(highs) == 1 else r))
    return out


@pytest.mark.parametrize("n", [1, 3, 7])
@pytest.mark.parametrize("price", [92.12, 33.33, 0.1, 7.77, 2.5e-5])
def test_volume_weighted_sr_of_one_price_after_motion(n, price):
    # A walk, then bars whose lows are one price under highs that move, then
    # one-price bars, with and without volume: every full window of n bars
    # (fewer than 16 since an exact re-sum: the plain sums then agree).
    walk = [bar(10.0 + i % 5 * 0.3, 9.0 + i % 3 * 0.2, volume=0.5 + i % 4) for i in range(n)]
    lows_flat = [bar(price * (1 + (i % 3) * 0.01), price, volume=(0.1, 3.0, 0.0, 7.7)[i % 4]) for i in range(2 * n)]
    flat = [bar(price, price, volume=v) for v in (0.1, 3.0, 1e11, 0.7, 0.0) * n]
    rows = walk + lows_flat + flat
    s = VolumeWeightedSr(n)
    got = [s.update(x) for x in rows]
    want = ref_volume_weighted_sr(rows, n)
    # The reference's one-pass sums are the object's on its rebuild rows.
    for i in range(len(rows)):
        if want[i] is None or (i + 1) % n == 0:
            assert got[i] == want[i], i
        else:
            for g, w, levels in zip(got[i], want[i], ({x[2] for x in rows[i + 1 - n:i + 1]},
                                                      {x[1] for x in rows[i + 1 - n:i + 1]})):
                assert g == w if len(levels) == 1 else math.isclose(g, w, rel_tol=1e-12), i
    assert got[-1] == (price, price)


@pytest.mark.parametrize("cls", [ClassicPivots, FibonacciPivots, Camarilla, CentralPivotRange])
def test_batch_takes_each_bars_pivot_as_update_does(cls):
    # Bars of one price (0.1, whose three prices sum and divide to
    # 0.10000000000000002, and a zero whose high is -0.0 and low +0.0) among
    # others, each alone and beside the others: every row's levels are its
    # own bar's, those update answers, bit for bit.
    bars = [(20.01, 19.99, 20.0), (0.1, 0.1, 0.1), (-0.0, 0.0, -0.0), (32.84, 32.74, 32.82), (5.0, 5.0, 5.0)]
    one = [cls().update((c, h, lo, c, 0.0, 0)) for h, lo, c in bars]
    for rows in [bars, bars[3:4], bars[2:3], bars[1:2] + bars[3:4]]:
        got = cls().batch([r[0] for r in rows], [r[1] for r in rows], [r[2] for r in rows])
        want = [one[bars.index(r)] for r in rows]
        assert [[struct.pack("<d", v) for v in row] for row in np.asarray(got).tolist()] == \
            [[struct.pack("<d", v) for v in row] for row in want]
    assert cls().update((0.1, 0.1, 0.1, 0.1, 0.0, 0))[0] == 0.1
