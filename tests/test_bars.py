"""Alternative bars (the ten bar builders and ThreeLineBreak) and the trend and regime labels."""
import math
from array import array

import numpy as np
import pytest

from brenzo import (
    DollarBars, ImbalanceBars, KagiBars, PointAndFigureBars, RangeBars, RegimeLabel, RenkoBars,
    RunBars, ThreeLineBreak, ThreeLineBreakBars, TickBars, TrendLabel, VolumeBars,
)
from harness import (
    class_signature,
    MAX_PERIOD, MAX_PERIOD_TEXT, NON_FINITE_PRICE, PERIOD_ZERO, BuilderCase, Case, accepted_tests,
    ZeroSpreadCase, assert_rows_identical, bits, builder_batch, builder_tests, builder_updates, contract_tests, invalid_candle,
    cents_walk_with_halts, invalid_parameter, invalid_period, random_candles, random_walk, refusal_tests,
    zero_spread_tests,
)

BOX_TOO_SMALL = invalid_parameter("box_size is below the floating-point spacing of the price")
RANGE_TOO_SMALL = invalid_parameter("range is below the floating-point spacing of the price")

# ---- the labels and ThreeLineBreak through the shared harness ----

globals().update(contract_tests([
    Case("TrendLabel()", lambda: TrendLabel()),
    Case("TrendLabel(2)", lambda: TrendLabel(2)),
    Case("RegimeLabel()", lambda: RegimeLabel()),
    Case("RegimeLabel(2, 2)", lambda: RegimeLabel(2, 2)),
    Case("ThreeLineBreak()", lambda: ThreeLineBreak(), kind="candle", columns=("high", "low", "close")),
    Case("ThreeLineBreak(1)", lambda: ThreeLineBreak(1), kind="candle", columns=("high", "low", "close")),
], remembers={"ThreeLineBreak": "the lines formed in the walk"}))


# ---- the labels on data whose slope or deviation the decimals make zero ----

SYMMETRIC = [1, 2, 3, 3, 3, 3, 3, 3, 2, 1]  # / 64 * 3 exact in binary; its slope is 0, its mean 0.1125 is not


def cents_with_flat_tail(seed=8, n=10):
    """A walk in whole cents (a fifth of the closes repeated) ending on n
    closes whose slope is exactly 0 and which are not symmetric in time: the
    last solves sum (2i - n + 1) y_i = 0."""
    t = cents_walk_with_halts(300, seed)
    rng = np.random.default_rng(seed)
    while True:
        ys = [int(v) for v in t[-1] + rng.integers(-40, 40, n - 1)]
        acc = sum((2 * i - (n - 1)) * y for i, y in enumerate(ys))
        if acc % (n - 1) == 0 and abs(-acc // (n - 1) - t[-1]) < 100 and ys != ys[::-1]:
            return t + ys + [-acc // (n - 1)]


def regime_ticks():
    return [11000.0, 11215.0, 11215.0, 11000.0]


# On a cents grid: every row's label as in whole ticks (the plain sums give
# most such flat tails a sign).
FLAT_TAILS = [
    ZeroSpreadCase(Case(f"TrendLabel({n})-cents-{seed}", lambda n=n: TrendLabel(n),
                        data=lambda n=n, seed=seed: [[t / 100 for t in cents_with_flat_tail(seed, n)]]), 0.0,
                   twin=lambda n=n, seed=seed: [[float(t) for t in cents_with_flat_tail(seed, n)]])
    for n, seed in ((10, 8), (10, 9), (4, 3), (5, 4), (14, 5), (20, 6))
]
globals().update(zero_spread_tests(FLAT_TAILS + [
    ZeroSpreadCase(Case("TrendLabel(10)", lambda: TrendLabel(10), data=lambda: [[u / 64 * 3 for u in SYMMETRIC]]), 0.0,
                   twin=lambda: [[float(u) for u in SYMMETRIC]],
                   moved=lambda: [[u / 64 * 3 for u in SYMMETRIC[:-1]] + [4 / 64 * 3]]),
    ZeroSpreadCase(Case("TrendLabel(4)-ticks", lambda: TrendLabel(4), data=lambda: [[19.98, 19.93, 20.05, 19.94]]), 0.0,
                   twin=lambda: [[1998.0, 1993.0, 2005.0, 1994.0]], moved=lambda: [[19.98, 19.93, 20.05, 19.95]]),
    # The rise r, no move, the fall back -r: two windows of one deviation.
    ZeroSpreadCase(Case("RegimeLabel(2, 2)", lambda: RegimeLabel(2, 2), data=lambda: [[110.0, 112.15, 112.15, 110.0]]),
                   0.0, twin=lambda: [regime_ticks()], moved=lambda: [[110.0, 112.15, 112.15, 109.9]]),
    ZeroSpreadCase(Case("RegimeLabel(5, 20)-cents", lambda: RegimeLabel(5, 20),
                        data=lambda: [[t / 100 for t in cents_walk_with_halts(600, 11)]]), 0.0, rows=(),
                   twin=lambda: [[float(t) for t in cents_walk_with_halts(600, 11)]]),
]))


# ---- the bar builders through the shared harness ----

def walk_with_jumps():
    w = random_walk(seed=21)
    w[100] += 9.0  # jumps of many bricks in one close
    w[300] -= 12.0
    return [w]


def ohlcv():
    c = random_candles(seed=13)
    return [c["open"], c["high"], c["low"], c["close"], c["volume"]]


def ohlc():
    c = random_candles(seed=17)
    # Rounded closes repeat: unchanged ticks follow the last sign or run.
    close = np.round(c["close"])
    high = np.maximum(c["high"], close)
    low = np.minimum(c["low"], close)
    return [c["open"], high, low, close]


# The builders whose size is in price (or volume) units.
BUILDER_UNITS = {
    "RenkoBars": "a brick size in price units",
    "RangeBars": "a range in price units",
    "KagiBars": "a reversal amount in price units",
    "PointAndFigureBars": "a box size in price units",
    "VolumeBars": "a bar's volume in volume units",
}
globals().update(builder_tests([
    BuilderCase("RenkoBars(0.5)", lambda: RenkoBars(0.5), walk_with_jumps, 3),
    BuilderCase("RangeBars(0.75)", lambda: RangeBars(0.75), walk_with_jumps, 3),
    BuilderCase("KagiBars(1.5)", lambda: KagiBars(1.5), walk_with_jumps, 3),
    BuilderCase("PointAndFigureBars(0.5, 3)", lambda: PointAndFigureBars(0.5), walk_with_jumps, 3),
    BuilderCase("PointAndFigureBars(1, 1)", lambda: PointAndFigureBars(1.0, 1), walk_with_jumps, 3),
    BuilderCase("ThreeLineBreakBars()", lambda: ThreeLineBreakBars(), walk_with_jumps, 3),
    BuilderCase("ThreeLineBreakBars(1)", lambda: ThreeLineBreakBars(1), walk_with_jumps, 3),
    BuilderCase("TickBars(4)", lambda: TickBars(4), ohlcv, 5),
    BuilderCase("VolumeBars(1500)", lambda: VolumeBars(1500.0), ohlcv, 5),
    BuilderCase("DollarBars(150000)", lambda: DollarBars(150000.0), ohlcv, 6),
    BuilderCase("ImbalanceBars(3)", lambda: ImbalanceBars(3.0), ohlc, 6),
    BuilderCase("RunBars(2)", lambda: RunBars(2), ohlc, 6),
], absolute={"DollarBars": "its threshold is in price times volume units"}, unit_dependent=BUILDER_UNITS))


# ---- the records as Python sees them ----

def test_record_fields_are_ints_in_update_and_floats_in_batch():
    r = RunBars(2)
    r.update(10, 10, 10, 10)
    r.update(10, 11, 10, 11)
    (bar,) = r.update(11, 12, 9, 12)
    assert bar == (10.0, 12.0, 9.0, 12.0, 2, 1)
    assert [type(v) for v in bar] == [float] * 4 + [int, int]
    p = PointAndFigureBars(1.0)
    rows = p.batch([100.4, 101.2, 105.7, 102.9])
    assert rows.shape == (1, 3) and rows.tolist() == [[1.0, 105.0, 100.0]]
    assert PointAndFigureBars(1.0).batch([100.4, 101.2, 105.7]).shape == (0, 3)  # the column in progress stays
    k = KagiBars(2.0)
    for x in (10, 12, 11):
        assert k.update(x) == []
    (seg,) = k.update(9.9)
    assert seg == (10.0, 12.0, 1) and type(seg[2]) is int


def test_builder_signatures_reprs_and_getters():
    expected = [
        (RenkoBars(0.5), "RenkoBars(box_size=0.5)", {"box_size": 0.5}, "(box_size)"),
        (RangeBars(2.0), "RangeBars(range=2)", {"range": 2.0}, "(range)"),
        (KagiBars(1.25), "KagiBars(reversal=1.25)", {"reversal": 1.25}, "(reversal)"),
        (PointAndFigureBars(0.1), "PointAndFigureBars(box_size=0.1, reversal=3)",
         {"box_size": 0.1, "reversal": 3}, "(box_size, reversal=3)"),
        (ThreeLineBreakBars(), "ThreeLineBreakBars(lines=3)", {"lines": 3}, "(lines=3)"),
        (TickBars(7), "TickBars(ticks=7)", {"ticks": 7}, "(ticks)"),
        (VolumeBars(1000.0), "VolumeBars(volume_per_bar=1000)", {"volume_per_bar": 1000.0}, "(volume_per_bar)"),
        (DollarBars(2.5e6), "DollarBars(dollar_per_bar=2500000)", {"dollar_per_bar": 2.5e6}, "(dollar_per_bar)"),
        (ImbalanceBars(3.0), "ImbalanceBars(threshold=3)", {"threshold": 3.0}, "(threshold)"),
        (RunBars(4), "RunBars(run_length=4)", {"run_length": 4}, "(run_length)"),
    ]
    for obj, text, getters, sig in expected:
        assert repr(obj) == text
        assert type(obj).__text_signature__ == class_signature(sig)
        for name, value in getters.items():
            got = getattr(obj, name)
            assert got == value and type(got) is type(value)
    assert RenkoBars.update.__text_signature__ == "($self, close)"
    assert RenkoBars.batch.__text_signature__ == "($self, close)"
    assert VolumeBars.update.__text_signature__ == "($self, open, high, low, close, volume)"
    assert RunBars.batch.__text_signature__ == "($self, open, high, low, close)"
    assert RenkoBars.update.__doc__.endswith(
        "Feed one close; returns bricks completed on it as `(open, close, direction)`.")
    assert DollarBars.batch.__doc__.endswith(
        "Batch over OHLCV columns. Returns shape `(k, 6)` of `[open, high, low, close, volume, dollar]`.")
    assert repr(ThreeLineBreak()).startswith("<brenzo._brenzo.ThreeLineBreak object at")
    assert repr(TrendLabel()) == "TrendLabel(period=10)"
    assert repr(RegimeLabel()) == "RegimeLabel(vol_period=5, lookback=20)"


# ---- constructors ----

SIZE_CLASSES = [
    (RenkoBars, "box_size"), (RangeBars, "range"), (KagiBars, "reversal"), (PointAndFigureBars, "box_size"),
    (VolumeBars, "volume_per_bar"), (DollarBars, "dollar_per_bar"), (ImbalanceBars, "threshold"),
]
COUNT_CLASSES = [
    (ThreeLineBreakBars, {}), (TickBars, {}), (RunBars, {}), (ThreeLineBreak, {}),
    (lambda n: PointAndFigureBars(1.0, n), {}),
]


def _refusals():
    out = []
    for cls, name in SIZE_CLASSES:
        for bad in (0.0, -0.0, -1.0, math.nan, math.inf, -math.inf):
            out.append((f"{cls.__name__}({bad})", lambda c=cls, b=bad: c(b), ValueError,
                        invalid_period(f"{name} must be finite and positive")))
    for i, (make, _) in enumerate(COUNT_CLASSES):
        out.append((f"count{i}(0)", lambda m=make: m(0), ValueError, PERIOD_ZERO))
        out.append((f"count{i}(MAX+1)", lambda m=make: m(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT))
        out.append((f"count{i}(-1)", lambda m=make: m(-1), OverflowError, None))
        out.append((f"count{i}(1.5)", lambda m=make: m(1.5), TypeError, None))
    # A bad box is reported before a bad reversal.
    out.append(("PnF box first", lambda: PointAndFigureBars(0.0, 0), ValueError,
                invalid_period("box_size must be finite and positive")))
    out += [
        ("TrendLabel(0)", lambda: TrendLabel(0), ValueError, invalid_period("trend label needs period >= 2")),
        ("TrendLabel(1)", lambda: TrendLabel(1), ValueError, invalid_period("trend label needs period >= 2")),
        ("TrendLabel(MAX+1)", lambda: TrendLabel(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
        ("RegimeLabel(1, 1)", lambda: RegimeLabel(1, 1), ValueError,
         invalid_period("regime label needs vol_period >= 2")),
        ("RegimeLabel(MAX+1, 1)", lambda: RegimeLabel(MAX_PERIOD + 1, 1), ValueError, MAX_PERIOD_TEXT),
        ("RegimeLabel(2, 1)", lambda: RegimeLabel(2, 1), ValueError,
         invalid_period("regime label needs lookback >= 2")),
        ("RegimeLabel(2, MAX+1)", lambda: RegimeLabel(2, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ]
    return out


globals().update(refusal_tests(_refusals()))

globals().update(accepted_tests(
    [(f"{cls.__name__}(5e-324)", lambda c=cls: c(5e-324), name, 5e-324) for cls, name in SIZE_CLASSES]
    + [
        ("ThreeLineBreakBars(MAX)", lambda: ThreeLineBreakBars(MAX_PERIOD), "lines", MAX_PERIOD),
        ("TickBars(MAX)", lambda: TickBars(MAX_PERIOD), "ticks", MAX_PERIOD),
        ("RunBars(MAX)", lambda: RunBars(MAX_PERIOD), "run_length", MAX_PERIOD),
        ("PnF reversal MAX", lambda: PointAndFigureBars(1.0, MAX_PERIOD), "reversal", MAX_PERIOD),
        ("ThreeLineBreak(MAX)", lambda: ThreeLineBreak(MAX_PERIOD), "warmup_period", 2),
        ("TrendLabel(MAX)", lambda: TrendLabel(MAX_PERIOD), "warmup_period", MAX_PERIOD),
        ("RegimeLabel(MAX, MAX)", lambda: RegimeLabel(MAX_PERIOD, MAX_PERIOD), "warmup_period", 2 * MAX_PERIOD),
        ("RegimeLabel defaults", lambda: RegimeLabel(), "warmup_period", 25),
        ("TrendLabel defaults", lambda: TrendLabel(), "period", 10),
    ]
))


# ---- Renko and range bars ----

def renko_reference(closes, box):
    """The brick rules, written out plainly."""
    anchor, d, out = None, 0, []
    for x in closes:
        if anchor is None:
            anchor = x
            continue
        while True:
            a = anchor
            if d >= 0 and x >= a + box:
                out.append([a, a + box, 1.0]); anchor, d = a + box, 1
            elif d == 0 and x <= a - box:
                out.append([a, a - box, -1.0]); anchor, d = a - box, -1
            elif d == 1 and x <= a - (box + box):
                out.append([a - box, a - (box + box), -1.0]); anchor, d = a - (box + box), -1
            elif d < 0 and x <= a - box:
                out.append([a, a - box, -1.0]); anchor = a - box
            elif d < 0 and x >= a + (box + box):
                out.append([a + box, a + (box + box), 1.0]); anchor, d = a + (box + box), 1
            else:
                break
    return out


def test_renko_matches_the_plain_rules_over_a_walk():
    closes = walk_with_jumps()[0]
    for box in (0.3, 0.5, 1.7):
        assert_rows_identical(RenkoBars(box).batch(closes).tolist(), renko_reference(list(closes), box))


def test_renko_part_values():
    r = RenkoBars(1.0)
    assert r.update(10) == [] and r.update(10) == []
    assert r.update(12.5) == [(10.0, 11.0, 1), (11.0, 12.0, 1)]
    assert r.update(10) == [(11.0, 10.0, -1)]
    assert r.update(11.9) == []
    assert r.update(12) == [(11.0, 12.0, 1)]
    down = RenkoBars(1.0)
    down.update(10)
    assert down.update(9) == [(10.0, 9.0, -1)]
    edge = RenkoBars(1.0)
    edge.update(10)
    assert edge.update(10.999) == [] and edge.update(11) == [(10.0, 11.0, 1)]
    turn = RenkoBars(1.0)
    turn.update(10)
    turn.update(12)
    assert turn.update(7) == [(11.0, 10.0, -1), (10.0, 9.0, -1), (9.0, 8.0, -1), (8.0, 7.0, -1)]
    assert RenkoBars(1.0).batch([10, 12.5, 10]).tolist() == [[10, 11, 1], [11, 12, 1], [11, 10, -1]]
    r.reset()
    assert r.update(20) == [] and r.update(21) == [(20.0, 21.0, 1)]


# ---- bricks, ranges, boxes and reversals the decimals decide ----

def cents_closes(n: int, seed: int, start: int) -> list:
    rng = np.random.default_rng(seed)
    return (start + np.cumsum(rng.integers(-7, 8, n))).tolist()


def in_ticks(rows: list, f: float) -> list:
    """Bars with their prices times f, rounded to whole ticks (a brick close of
    0.1 + 0.2 is 30 ticks, as the decimals make it)."""
    return [[tuple(round(v * f, 6) if isinstance(v, float) else v for v in bar) for bar in r] for r in rows]


@pytest.mark.parametrize("make", [
    lambda f: RenkoBars(0.1 * f), lambda f: RenkoBars(0.05 * f), lambda f: RangeBars(0.1 * f),
    lambda f: RangeBars(0.07 * f), lambda f: KagiBars(0.1 * f), lambda f: KagiBars(0.3 * f),
], ids=["Renko(0.1)", "Renko(0.05)", "Range(0.1)", "Range(0.07)", "Kagi(0.1)", "Kagi(0.3)"])
def test_bars_on_cents_are_the_bars_in_whole_ticks(make):
    # The same walk in cents and in whole ticks (the sizes times 100) forms the
    # same bars: 0.2 + 0.1 reaches a close of 0.3. (Point-and-figure boxes
    # snap in double arithmetic, as their definition says.)
    for seed in range(3):
        closes = cents_closes(2000, seed, 2000 + 77 * seed)
        cents, ticks = make(1.0), make(100.0)
        got = [cents.update(c / 100) for c in closes]
        want = [ticks.update(float(c)) for c in closes]
        assert in_ticks(got, 100.0) == in_ticks(want, 1.0)


def test_bars_take_the_decimals_brick_by_hand():
    r = RenkoBars(0.1)
    assert [r.update(x) for x in (0.1, 0.2, 0.3)] == [[], [(0.1, 0.2, 1)], [(0.2, 0.2 + 0.1, 1)]]
    g = RangeBars(0.1)
    assert [g.update(x) for x in (0.1, 0.2, 0.3)] == [[], [(0.1, 0.2, 1)], [(0.2, 0.2 + 0.1, 1)]]
    k = KagiBars(0.1)
    assert [k.update(x) for x in (0.5, 0.7, 0.6)] == [[], [], [(0.5, 0.7, 1)]]  # 0.7 - 0.1 is 0.6 as decimals


@pytest.mark.parametrize("cls", [RenkoBars, RangeBars])
@pytest.mark.parametrize("ulps", [1, 16, 128])
def test_boxes_of_the_float_spacing_form_nothing_on_a_held_price(cls, ulps):
    # A box a few units of the price's spacing wide is no decimal box: a held
    # price forms no brick, and a move of one box forms one.
    box = 100.0 * 2.0 ** -52 * ulps
    b = cls(box)
    assert [b.update(100.0) for _ in range(4)] == [[], [], [], []]
    assert len(b.update(100.0 + box)) == 1


def test_renko_batch_with_nan_keeps_the_elements_before():
    r = RenkoBars(1.0)
    with pytest.raises(ValueError) as e:
        r.batch([1.0, math.nan, 5.0])
    assert str(e.value) == NON_FINITE_PRICE
    assert r.update(5.0) == [(1.0, 2.0, 1), (2.0, 3.0, 1), (3.0, 4.0, 1), (4.0, 5.0, 1)]


def test_range_part_values():
    r = RangeBars(1.0)
    assert r.update(10) == [] and r.update(11) == [(10.0, 11.0, 1)] and r.update(10) == [(11.0, 10.0, -1)]
    w = RangeBars(2.0)
    w.update(10)
    assert w.update(16.5) == [(10.0, 12.0, 1), (12.0, 14.0, 1), (14.0, 16.0, 1)]
    assert w.update(16.0) == [] and w.update(14.0) == [(16.0, 14.0, -1)]


@pytest.mark.parametrize("make, text", [(lambda: RenkoBars(1e-300), BOX_TOO_SMALL),
                                        (lambda: RangeBars(1e-300), RANGE_TOO_SMALL)], ids=["renko", "range"])
def test_box_below_float_spacing_is_refused_not_a_hang(make, text):
    obj = make()
    for x in (1e6, 1e6 + 1.0):
        with pytest.raises(ValueError) as e:
            obj.update(x)
        assert str(e.value) == text
    # A price the box can move is taken; a later one it cannot move is refused
    # and changes nothing.
    assert obj.update(1e-290) == []
    with pytest.raises(ValueError) as e:
        obj.batch([1e-290, 1e6])
    assert str(e.value) == text
    assert obj.update(1e-290 + 2e-300)[0][:2] == (1e-290, 1e-290 + 1e-300)


@pytest.mark.parametrize("cls", [RenkoBars, RangeBars])
def test_a_jump_beyond_memory_is_memory_error(cls):
    obj = cls(1.0)
    obj.update(0.0)
    with pytest.raises(MemoryError):
        obj.update(1e15)  # 1e15 bars
    assert obj.update(1.0) == [(0.0, 1.0, 1)]  # the refused close changed nothing
    fresh = cls(1.0)
    with pytest.raises(MemoryError):
        fresh.batch([0.0, -1e15])
    assert fresh.update(1.0) == [(0.0, 1.0, 1)]  # the element before stayed applied


def test_many_bars_from_one_close():
    r = RenkoBars(1.0)
    r.update(0.0)
    bars = r.update(100_000.0)
    assert len(bars) == 100_000 and bars[-1] == (99_999.0, 100_000.0, 1)
    m = RangeBars(0.5).batch([0.0, -50_000.0])
    assert m.shape == (100_000, 3) and m.tolist()[-1] == [-49_999.5, -50_000.0, -1.0]


# ---- Kagi ----

def test_kagi_part_values():
    k = KagiBars(2.0)
    answers = [k.update(x) for x in (10, 12, 11, 9.9, 10, 12)]
    assert answers == [[], [], [], [(10.0, 12.0, 1)], [], [(12.0, 9.9, -1)]]
    exact = KagiBars(2.0)
    for x in (10, 12):
        exact.update(x)
    assert exact.update(10) == [(10.0, 12.0, 1)]
    flat = KagiBars(2.0)
    assert [flat.update(10) for _ in range(3)] == [[], [], []]
    assert flat.update(10.01) == []
    assert flat.update(8.01) == [(10.0, 10.01, 1)]  # rising was decided without a threshold
    deep = KagiBars(1.0)
    for x in (95, 100):
        deep.update(x)
    assert deep.update(90) == [(95.0, 100.0, 1)]
    assert deep.update(89) == [] and deep.update(90) == [(100.0, 89.0, -1)]
    assert KagiBars(2.0).batch([10, 12, 9.9, 12]).tolist() == [[10, 12, 1], [12, 9.9, -1]]
    k.reset()
    for x in (50, 53):
        k.update(x)
    assert k.update(51) == [(50.0, 53.0, 1)]


# ---- point and figure ----

def test_point_and_figure_part_values():
    p = PointAndFigureBars(1.0)
    assert [p.update(x) for x in (100.4, 101.2, 105.7)] == [[], [], []]
    assert p.update(102.9) == [(1, 105.0, 100.0)]
    assert [p.update(x) for x in (102.0, 104.5)] == [[], []]
    assert p.update(105.0) == [(-1, 104.0, 102.0)]
    # Snapping toward -inf, in double arithmetic.
    s = PointAndFigureBars(1.0)
    s.update(-0.5)  # snaps to -1
    assert s.update(0.0) == []  # one box up decides rising, no column
    assert s.update(-2.0) == [] and s.update(-3.0) == [(1, 0.0, -1.0)]
    tenth = PointAndFigureBars(0.1, 1)
    tenth.update(0.3)  # 0.3 / 0.1 is slightly below 3: level 0.2
    assert tenth.update(0.1) == []  # down one box from 0.2 decides falling
    assert tenth.update(0.15) == [] and tenth.update(0.2) == [(-1, 0.2, 0.1)]
    one = PointAndFigureBars(1.0, 1)
    for x in (10, 12):
        one.update(x)
    assert one.update(11) == [(1, 12.0, 10.0)]
    still = PointAndFigureBars(1.0)
    assert [still.update(x) for x in (10.0, 10.9, 10.5, 10.2)] == [[], [], [], []]
    assert still.update(9.5) == []  # decides falling: no column yet


@pytest.mark.parametrize("box, close, text", [
    (5e-324, 1.0, BOX_TOO_SMALL),        # close / box overflows
    (1e-300, 1e6, BOX_TOO_SMALL),        # a box the level does not move
    (1e308, -1.7e308, invalid_parameter("box_size puts the box level of the price out of range")),
], ids=["overflow", "below-spacing", "level-overflow"])
def test_point_and_figure_refuses_levels_out_of_scale(box, close, text):
    p = PointAndFigureBars(box)
    with pytest.raises(ValueError) as e:
        p.update(close)
    assert str(e.value) == text
    with pytest.raises(ValueError) as e:
        p.batch([close])
    assert str(e.value) == text
    assert p.batch([]).shape == (0, 3)


# ---- three-line break ----

def test_three_line_break_bars_part_values():
    t = ThreeLineBreakBars(3)
    answers = [t.update(x) for x in (10, 11, 12, 13, 12.5, 10.5, 9.9)]
    assert answers == [[], [(10.0, 11.0, 1)], [(11.0, 12.0, 1)], [(12.0, 13.0, 1)], [], [], [(13.0, 9.9, -1)]]
    assert t.update(11.5) == [] and t.update(13.5) == [(9.9, 13.5, 1)]
    first = ThreeLineBreakBars()
    assert first.update(5) == [] and first.update(5) == []
    one = ThreeLineBreakBars(1)
    for x in (10, 11):
        one.update(x)
    assert one.update(10.5) == []  # not below the newest line's open
    assert one.update(9.0) == [(11.0, 9.0, -1)]


def test_three_line_break_part_values():
    t = ThreeLineBreak(3)
    closes = (10, 11, 12, 13, 12.5, 10.5, 9.9)
    assert not t.is_ready()
    answers = []
    for x in closes:
        answers.append(t.update((x, x, x, x, 0.0, 0)))
        if len(answers) == 1:
            assert not t.is_ready()
    assert answers == [None, 1.0, 1.0, 1.0, 1.0, -1.0, -1.0]
    assert t.is_ready() and t.warmup_period() == 2
    assert list(ThreeLineBreak(3).batch(closes, closes, closes))[1:] == [1.0, 1.0, 1.0, 1.0, -1.0, -1.0]
    one = ThreeLineBreak(1)
    for x in (10, 11):
        one.update((x, x, x, x, 0.0, 0))
    assert one.update((10.5, 10.5, 10.5, 10.5, 0.0, 0)) == -1.0  # below the newest stored close


def test_three_line_break_batch_checks():
    t = ThreeLineBreak()
    with pytest.raises(ValueError) as e:
        t.batch([1, 2, 3], [1, 2, 3], [1, 2])
    assert str(e.value) == "high, low, close must be equal length"
    with pytest.raises(ValueError) as e:
        t.batch([10, 11, 12], [10, 11, 12], [10, 11, 12.5])
    assert str(e.value) == invalid_candle("high must be >= open and >= close")
    assert t.update((13, 13, 13, 13, 0.0, 0)) == 1.0  # the two rows before stayed applied


# ---- tick, volume and dollar bars ----

def test_tick_bars_part_values():
    one = TickBars(1)
    assert one.update(1, 3, 0.5, 2, 7) == [(1.0, 3.0, 0.5, 2.0, 7.0)]
    t = TickBars(3)
    rows = [(1, 2, 0.5, 1.5, 1), (1.5, 4, 1, 3, 2), (3, 3.5, 0.25, 0.5, 3), (10, 11, 9, 10, 1),
            (10, 12, 10, 12, 1), (12, 12, 8, 9, 1), (9, 9, 9, 9, 5)]
    answers = [t.update(*r) for r in rows]
    assert answers[2] == [(1.0, 4.0, 0.25, 0.5, 6.0)] and answers[5] == [(10.0, 12.0, 8.0, 9.0, 3.0)]
    assert [a for i, a in enumerate(answers) if i not in (2, 5)] == [[]] * 5
    m = t.batch([1, 2], [1, 3], [1, 2], [1, 3], [1, 1])
    assert m.tolist() == [[9, 9, 1, 3, 7]]


def test_volume_bars_part_values():
    v = VolumeBars(100)
    assert v.update(1, 1, 1, 1, 60) == [] and v.update(1, 1, 1, 1, 60) == [(1.0, 1.0, 1.0, 1.0, 120.0)]
    assert v.update(2, 2, 2, 2, 99) == []  # the new bar starts from its own volume
    assert v.update(2, 2, 2, 2, 0) == []  # a zero volume never completes one
    assert v.update(2, 2, 2, 2, 1) == [(2.0, 2.0, 2.0, 2.0, 100.0)]
    big = VolumeBars(100)
    assert big.batch([1], [1], [1], [1], [1000]).tolist() == [[1, 1, 1, 1, 1000]]
    assert big.update(1, 1, 1, 1, 50) == []  # no bars follow from the excess
    assert big.update(1, 2, 0.5, 1.5, -0.0) == []
    with pytest.raises(ValueError) as e:
        big.update(1, 2, 0.5, 1.5, -1)
    assert str(e.value) == invalid_candle("volume must be non-negative")
    assert big.update(1, 1, 1, 1, 50) == [(1.0, 2.0, 0.5, 1.0, 100.0)]  # the refused input changed nothing
    big.reset()
    assert big.update(3, 3, 3, 3, 100) == [(3.0, 3.0, 3.0, 3.0, 100.0)]


def test_dollar_bars_part_values():
    d = DollarBars(1000)
    assert d.update(10, 10, 10, 10, 50) == []
    assert d.update(-5, 20, -5, 20, 0) == []  # a zero volume adds no value
    assert d.update(-2, -1, -3, -2, 100) == []  # a negative close lowers it: 500 - 200
    assert d.update(30, 30, 30, 30, 30) == [(10.0, 30.0, -5.0, 30.0, 180.0, 1200.0)]
    assert d.batch([], [], [], [], []).shape == (0, 6)


def test_ohlcv_batch_length_checks():
    v = VolumeBars(100)
    with pytest.raises(ValueError) as e:
        v.batch([1, 1], [1], [1, 1], [1, 1], [1])
    assert str(e.value) == "open, high, low, close must be equal length"
    with pytest.raises(ValueError) as e:
        v.batch([1, 1], [1, 1], [1, 1], [1, 1], [1])
    assert str(e.value) == "open, high, low, close, volume must be equal length"
    with pytest.raises(ValueError) as e:
        ImbalanceBars(1).batch([1, 1], [1, 1], [1, 1], [1])
    assert str(e.value) == "open, high, low, close must be equal length"
    assert v.update(1, 1, 1, 1, 100) == [(1.0, 1.0, 1.0, 1.0, 100.0)]  # nothing was applied
    with pytest.raises(TypeError):
        v.batch([1], "x", [1], [1], [1])


def test_candle_rules_of_the_candle_builders():
    cases = [((1, 0.4, 0.5, 1), "high must be >= low"), ((1, 2, 0.5, 2.5), "high must be >= open and >= close"),
             ((0.4, 2, 0.5, 1), "low must be <= open and <= close")]
    for prices, rule in cases:
        for obj, extra in ((TickBars(2), (1.0,)), (ImbalanceBars(1), ()), (RunBars(1), ())):
            with pytest.raises(ValueError) as e:
                obj.update(*prices, *extra)
            assert str(e.value) == invalid_candle(rule)
    t = TickBars(2)
    with pytest.raises(ValueError) as e:
        t.batch([1, 1, 1], [2, 0.4, 2], [0.5, 0.5, 0.5], [1, 1, 1], [1, 1, 1])
    assert str(e.value) == invalid_candle("high must be >= low")
    assert t.update(5, 5, 5, 5, 1) == [(1.0, 5.0, 0.5, 5.0, 2.0)]  # the row before the bad one was applied


# ---- imbalance and run bars ----

def closes_feed(obj, closes):
    return [obj.update(c, c, c, c) for c in closes]


def test_imbalance_bars_part_values():
    assert closes_feed(ImbalanceBars(3), (10, 11, 12, 12)) == [[], [], [], [(10.0, 12.0, 10.0, 12.0, 3.0, 1)]]
    assert closes_feed(ImbalanceBars(1), (5, 5, 5, 5)) == [[]] * 4
    assert closes_feed(ImbalanceBars(2), (10, 11, 10, 11, 10)) == [[]] * 5
    half = closes_feed(ImbalanceBars(2.5), (10, 9, 8, 7))
    assert half[:3] == [[], [], []] and half[3] == [(10.0, 10.0, 7.0, 7.0, -3.0, -1)]
    ones = closes_feed(ImbalanceBars(1), (10, 11, 11, 11))
    assert ones == [[], [(10.0, 11.0, 10.0, 11.0, 1.0, 1)], [(11.0, 11.0, 11.0, 11.0, 1.0, 1)],
                    [(11.0, 11.0, 11.0, 11.0, 1.0, 1)]]


def test_run_bars_part_values():
    assert closes_feed(RunBars(3), (10, 11, 12, 11, 10, 9))[5] == [(10.0, 12.0, 9.0, 9.0, 3, -1)]
    assert closes_feed(RunBars(2), (10, 11, 11))[2] == [(10.0, 11.0, 10.0, 11.0, 2, 1)]
    after = RunBars(2)
    closes_feed(after, (10, 11, 12))
    assert closes_feed(after, (12, 13, 14)) == [[], [], [(12.0, 14.0, 12.0, 14.0, 2, 1)]]
    ones = closes_feed(RunBars(1), (10, 11, 11, 11, 10))
    assert ones == [[], [(10.0, 11.0, 10.0, 11.0, 1, 1)], [], [], [(11.0, 11.0, 10.0, 10.0, 1, -1)]]
    r = RunBars(2)
    r.update(1, 1, 1, 1)
    with pytest.raises(ValueError) as e:
        r.update(1, 1, 1, math.nan)
    assert str(e.value) == NON_FINITE_PRICE
    assert r.update(2, 2, 2, 2) == [] and r.update(3, 3, 3, 3) == [(1.0, 3.0, 1.0, 3.0, 2, 1)]


# ---- the labels ----

def test_trend_label_part_values():
    t = TrendLabel(3)
    data = [1, 2, 3, 3, 3, 2, math.nan, 1]
    assert [t.update(x) for x in data] == [None, None, 1.0, 1.0, 0.0, -1.0, None, -1.0]
    out = list(TrendLabel(3).batch(data))
    assert [None if math.isnan(v) else v for v in out] == [None, None, 1.0, 1.0, 0.0, -1.0, None, -1.0]
    two = TrendLabel(2)
    two.update(5.0)
    assert [two.update(x) for x in (6.0, 6.0, 4.0)] == [1.0, 0.0, -1.0]


def test_trend_label_of_two_is_the_sign_of_the_step():
    # Two values: the slope is their difference; on a cents grid with ties
    # and scaled by 2^k it is the sign of the step between the two.
    rng = np.random.default_rng(11)
    cents = 2000 + np.cumsum(rng.integers(-2, 3, 400))
    for k in (-30, 0, 20):
        xs = [math.ldexp(c / 100.0, k) for c in cents]
        want = [None] + [float(np.sign(b - a)) for a, b in zip(cents, cents[1:])]
        t = TrendLabel(2)
        assert [t.update(x) for x in xs] == want
        out = TrendLabel(2).batch(xs).tolist()
        assert [None if math.isnan(v) else v for v in out] == want


def test_trend_label_against_the_least_squares_slope():
    w = random_walk(n=200, seed=4)
    t = TrendLabel(7)
    for i, x in enumerate(w):
        got = t.update(x)
        if i < 6:
            assert got is None
            continue
        y = w[i - 6: i + 1]
        slope = np.polyfit(np.arange(7.0), y, 1)[0]
        assert got == (1.0 if slope > 0 else -1.0)


def test_regime_label_part_values():
    r = RegimeLabel(2, 2)
    assert [r.update(p) for p in (1, 1, 1, 2, 2, 2, 2)] == [None, None, None, 1.0, 0.0, -1.0, 0.0]
    s = RegimeLabel(2, 2)
    answers = [s.update(p) for p in (1, 1, 1, 2, 0, -1, math.nan, 2, 2)]
    assert answers == [None, None, None, 1.0, None, None, None, 0.0, -1.0]
    flat = RegimeLabel(3, 4)
    answers = [flat.update(5.0) for _ in range(10)]
    assert answers[:6] == [None] * 6 and answers[6:] == [0.0] * 4
    assert flat.is_ready()
    flat.reset()
    assert not flat.is_ready() and flat.update(5.0) is None


def test_regime_label_against_a_plain_deviation_and_quartiles():
    import statistics

    prices = np.exp(random_walk(n=400, seed=8) / 50.0)
    vol, look = 5, 20
    r = RegimeLabel(vol, look)
    rets, sigmas = [], []
    for i, p in enumerate(prices):
        got = r.update(p)
        if i:
            rets.append(math.log(p / prices[i - 1]))
        if len(rets) >= vol:
            sigmas.append(statistics.stdev(rets[-vol:]))
        if len(sigmas) < look:
            assert got is None
            continue
        hist = sorted(sigmas[-look:])
        q1, q3 = (np.quantile(hist, q) for q in (0.25, 0.75))
        sigma = sigmas[-1]
        assert got == (-1.0 if sigma < q1 else 1.0 if sigma > q3 else 0.0), i


def regime_labels(prices, vol: int, look: int) -> list:
    """The labels from sample deviations in exact arithmetic (statistics.stdev)
    and the interpolated quartiles of the last `look` of them."""
    import statistics

    rets, sigmas, out = [], [], []
    for i, p in enumerate(prices):
        if i:
            rets.append(math.log(p / prices[i - 1]))
        if len(rets) >= vol:
            sigmas.append(statistics.stdev(rets[-vol:]))
        if len(sigmas) < look:
            out.append(None)
            continue
        hist = sorted(sigmas[-look:])
        q1, q3 = (np.quantile(hist, q) for q in (0.25, 0.75))
        out.append(-1.0 if sigmas[-1] < q1 else 1.0 if sigmas[-1] > q3 else 0.0)
    return out


def test_regime_label_on_a_halt_after_a_walk():
    # Once the returns window holds only the halt's zero returns the deviation
    # is 0.0. The sums about the walk's anchor left 7.1e-11 on the first two
    # such windows, and the 0.0 after them was labelled -1.0 against it.
    walk = [100.0, 102.0, 104.04, 106.12, 104.0, 107.12, 106.05, 107.11]
    prices = walk + [walk[-1]] * 11
    r = RegimeLabel(3, 2)
    got = [r.update(p) for p in prices]
    want = regime_labels(prices, 3, 2)
    assert got == want
    assert want[len(walk):] == [-1.0, -1.0, -1.0, 0.0] + [0.0] * 7
    assert list(RegimeLabel(3, 2).batch(prices))[len(walk):] == want[len(walk):]


def test_labels_batch_fast_is_batch():
    w = random_walk(seed=9)
    for make in (lambda: TrendLabel(5), lambda: RegimeLabel(4, 6)):
        a, b = make(), make()
        assert [bits(x) for x in a.batch(w)] == [bits(x) for x in b.batch_fast(w)]
        assert a.update(101.0) == b.update(101.0)


# ---- long columns, read in place ----

def test_long_columns_read_in_place():
    import gc

    w = random_walk(n=20_000, seed=31)
    ref = builder_updates(RenkoBars(0.5), 3, [w])
    assert_rows_identical(builder_batch(RenkoBars(0.5), 3, [w]), ref)
    assert_rows_identical(builder_batch(RenkoBars(0.5), 3, [array("d", w)]), ref)
    c = random_candles(n=20_000, seed=33)
    cols = [c["open"], c["high"], c["low"], c["close"], c["volume"]]
    ref = builder_updates(VolumeBars(5000.0), 5, cols)
    assert_rows_identical(builder_batch(VolumeBars(5000.0), 5, cols), ref)
    # A failing batch over a column read in place switches the collector back on.
    assert gc.isenabled()
    bad = w.copy()
    bad[15_000] = math.nan
    with pytest.raises(ValueError):
        RenkoBars(0.5).batch(bad)
    assert gc.isenabled()


# ---- the one-line definitions of the two line-break classes: what a reversal must break ----

def test_line_break_reversal_tests_differ():
    closes = [10.0, 11.0, 12.0, 13.0, 12.5, 10.5, 9.9]
    # the indicator keeps the closes 11, 12, 13: 10.5 is below the lowest of them and turns it down
    got = list(ThreeLineBreak(3).batch(closes, closes, closes))
    assert got[1:] == [1.0, 1.0, 1.0, 1.0, -1.0, -1.0]
    # the bars' lines (10, 11), (11, 12), (12, 13) reach down to the open 10: 10.5 draws nothing, 9.9 does
    bars = ThreeLineBreakBars(3)
    drawn = [bars.update(c) for c in closes]
    assert drawn[5] == [] and drawn[6] == [(13.0, 9.9, -1)]


# ---- the reference sentences ----

def test_volume_bars_complete_on_the_input_that_reaches_the_target_whole():
    vb = VolumeBars(100.0)
    feed = lambda o, h, l, c, v: vb.update(float(o), float(h), float(l), float(c), float(v))
    assert feed(10, 11, 9, 10.5, 60) == []
    # 60 + 60 = 120 reaches 100: the whole second input belongs to the bar, nothing is carried over
    assert feed(10.5, 12, 10, 11, 60) == [(10.0, 12.0, 9.0, 11.0, 120.0)]
    assert feed(11, 11.5, 10.5, 11, 30) == []
    # 30 + 70 is exactly 100: at least the target
    assert feed(11, 13, 11, 12, 70) == [(11.0, 13.0, 10.5, 12.0, 100.0)]
    # control: 30 + 69.5 falls short
    short = VolumeBars(100.0)
    assert short.update(11.0, 11.5, 10.5, 11.0, 30.0) == [] and short.update(11.0, 13.0, 11.0, 12.0, 69.5) == []
    # one input ten times the target makes one bar of all of it, and the next input opens a new bar
    assert feed(12, 12, 12, 12, 1000) == [(12.0, 12.0, 12.0, 12.0, 1000.0)]
    assert feed(12, 12, 12, 12, 99) == []


def test_dollar_bars_complete_on_the_input_that_reaches_the_target_whole():
    db = DollarBars(1000.0)
    feed = lambda o, h, l, c, v: db.update(float(o), float(h), float(l), float(c), float(v))
    assert feed(10, 11, 9, 10, 60) == []
    # 600 + 600 = 1200 reaches 1000: the whole second input belongs to the bar, nothing is carried over
    assert feed(10, 12, 10, 10, 60) == [(10.0, 12.0, 9.0, 10.0, 120.0, 1200.0)]
    assert feed(10, 10.5, 9.5, 10, 30) == []
    # 300 + 700 is exactly 1000: at least the target
    assert feed(10, 13, 10, 10, 70) == [(10.0, 13.0, 9.5, 10.0, 100.0, 1000.0)]
    # control: 300 + 695 falls short
    short = DollarBars(1000.0)
    assert short.update(10.0, 10.5, 9.5, 10.0, 30.0) == [] and short.update(10.0, 13.0, 10.0, 10.0, 69.5) == []
    # one input ten times the target makes one bar of all of it, and the next input opens a new bar
    assert feed(10, 10, 10, 10, 1000) == [(10.0, 10.0, 10.0, 10.0, 1000.0, 10000.0)]
    assert feed(10, 10, 10, 10, 99) == []
    # the value is the close times the volume: 50 at a close of 20 is 1000 (at the open of 8 it would be 400)
    assert DollarBars(1000.0).update(8.0, 21.0, 8.0, 20.0, 50.0) == [(8.0, 21.0, 8.0, 20.0, 50.0, 1000.0)]
