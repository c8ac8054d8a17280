"""Fibonacci tools on swing pivots: retracement, auto-Fib, golden pocket,
extension, projection, fan, arcs, channel, time zones and confluence."""
import math

import pytest

from brenzo import (
    AutoFib, FibArcs, FibChannel, FibConfluence, FibExtension, FibFan, FibProjection, FibRetracement, FibTimeZones,
    GoldenPocket,
)
from harness import Case, contract_tests, invalid_candle, class_signature
from test_chart_patterns import swing_candles

NAN = math.nan

# class, width, pivots held before the first value
TOOLS = {
    FibRetracement: (7, 2), AutoFib: (7, 2), GoldenPocket: (3, 2), FibExtension: (5, 2), FibProjection: (4, 3),
    FibFan: (3, 2), FibArcs: (3, 2), FibChannel: (4, 3), FibTimeZones: (2, 1), FibConfluence: (2, 3),
}


def swing_columns():
    """High and low of a log random walk with swings of several percent."""
    return swing_candles(600, 31)[1:3]


# The first value comes on the bar that confirms the needed pivot, which the
# data decide: it never comes before the published warm-up.
globals().update(contract_tests([
    Case(cls.__name__, cls, kind="candle", columns=("high", "low"), width=w, data=swing_columns, warmup_exact=False)
    for cls, (w, _) in TOOLS.items()
], remembers={cls.__name__: "the levels of the walk's swing pivots" for cls in TOOLS}))


def bar(high, low):
    return (low, high, low, low, 0.0, 0)


def run(cls, bars):
    t = cls()
    return [t.update(bar(h, l)) for h, l in bars]


def close_to(got, want, tol=1e-9):
    assert got is not None and len(got) == len(want)
    for g, w in zip(got, want):
        assert math.isclose(g, w, rel_tol=0, abs_tol=tol), (got, want)


# Bar 1 confirms a swing high of 100 at bar 0, bar 2 a swing low of 94 at
# bar 1, bar 4 a swing high of 105 at bar 3.
LEGS = [(100, 95), (99, 94), (99, 96), (105, 100), (104, 99), (103, 98), (102, 97), (101, 96)]


def retracement(older, newer):
    d = older - newer
    return [d * r + newer for r in (0.0, 0.236, 0.382, 0.5, 0.618, 0.786)] + [d + newer]


def test_price_levels_on_the_legs():
    got = run(FibRetracement, LEGS[:5])
    assert got[:2] == [None, None]
    assert got[2] == got[3] == tuple(retracement(100.0, 94.0))
    close_to(got[2], (94, 95.416, 96.292, 97, 97.708, 98.716, 100))
    close_to(got[4], (105, 102.404, 100.798, 99.5, 98.202, 96.354, 94))
    assert got[4][0] == 105.0 and got[4][6] == 94.0
    # The dominant leg is 94 -> 105 (11 against 6).
    assert run(AutoFib, LEGS[:5]) == got

    pocket = run(GoldenPocket, LEGS[:5])
    close_to(pocket[2], (97.708, 97.804, 97.9))
    close_to(pocket[4], (97.85, 98.026, 98.202))
    assert pocket[2] == pocket[3]

    ext = run(FibExtension, LEGS[:5])
    close_to(ext[2], (92.368, 91.516, 90.292, 88, 84.292))
    close_to(ext[4], (107.992, 109.554, 111.798, 116, 122.798))
    d = 105.0 - 94.0
    assert ext[4] == tuple(d * r + 94.0 for r in (1.272, 1.414, 1.618, 2.0, 2.618))

    proj = run(FibProjection, LEGS[:5])
    assert proj[:4] == [None] * 4
    close_to(proj[4], (101.292, 99, 95.292, 89.292))
    d = 94.0 - 100.0
    assert proj[4] == (d * 0.618 + 105.0, d + 105.0, d * 1.618 + 105.0, d * 2.618 + 105.0)
    # A bar that confirms no pivot repeats the previous values exactly.
    for cls in (FibRetracement, AutoFib, GoldenPocket, FibExtension, FibProjection):
        vals = run(cls, LEGS)
        assert vals[5] == vals[4] == vals[7]


def test_auto_fib_takes_the_newest_of_equal_legs():
    # Legs 100 -> 90 (10), 90 -> 100 (10): the newer is used.
    bars = [(100, 99), (95, 90), (100, 96), (96, 90)]
    assert run(AutoFib, bars)[3] == tuple(retracement(90.0, 100.0))
    # A larger older leg wins over newer smaller ones.
    bars = [(100, 99), (95, 80), (85, 84), (85, 80.5)]
    assert run(AutoFib, bars)[3] == tuple(retracement(100.0, 80.0))


def test_time_aware_tools():
    fan = run(FibFan, LEGS)
    close_to(fan[2], (92.584, 94, 95.416))
    close_to(fan[3], (88.876, 91, 93.124))
    close_to(fan[4], (104.197, 102.25, 100.303))
    # t = (cur - 1) / 2 from bar 4 on: the lines keep climbing.
    for i in (5, 6, 7):
        t = (i - 1) / 2
        assert fan[i] == tuple((11.0 * r) * t + 94.0 for r in (0.618, 0.5, 0.382))
        assert fan[i][0] > fan[i - 1][0]

    arcs = run(FibArcs, LEGS)
    assert arcs[2] == arcs[3] == (94.0, 94.0, 94.0)
    close_to(arcs[4], (101.361, 100.237, 99.113), 1e-3)
    s = math.sqrt(1 - 0.25)
    assert arcs[4] == tuple((-11.0 * r) * s + 105.0 for r in (0.382, 0.5, 0.618))
    for i in (5, 6, 7):
        assert arcs[i] == (105.0, 105.0, 105.0)

    ch = run(FibChannel, LEGS)
    assert ch[:4] == [None] * 4
    close_to(ch[4], (106.667, 101.929, 99, 94.262), 1e-3)
    m = 5.0 / 3.0
    o = 94.0 - (1.0 * m + 100.0)
    for i in range(4, 8):
        base = float(i) * m + 100.0
        assert ch[i] == (base, 0.618 * o + base, o + base, o * 1.618 + base)

    zones = run(FibTimeZones, LEGS)
    assert zones[0] is None
    assert zones[1:6] == [(1.0, 1.0)] * 5
    assert zones[6:] == [(1.0, 2.0), (0.0, 1.0)]


def test_time_zone_walk():
    # A swing high at bar 0 confirmed on bar 1, then a down-leg that never
    # turns: e = 1 .. 14 on bars 1 .. 14.
    t = FibTimeZones()
    t.update(bar(100, 99))
    got = [t.update(bar(99, 94))] + [t.update(bar(95, 94)) for _ in range(13)]
    zones = [g[0] for g in got]
    nxt = [g[1] for g in got]
    assert zones == [1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0]
    assert nxt == [1, 1, 2, 1, 3, 2, 1, 5, 4, 3, 2, 1, 8, 7]


CONFLUENCE = [(100, 99), (99, 80), (95, 81), (94, 70)]


def test_confluence_of_the_legs():
    got = run(FibConfluence, CONFLUENCE)
    assert got[:3] == [None, None, None]
    levels = [80 + 20 * 0.382, 80 + 20 * 0.5, 20 * 0.618 + 80, 95 + -15 * 0.382, 95 + -15 * 0.5, -15 * 0.618 + 95]

    def near(a, b):
        return abs(a - b) <= 0.03 * max(abs(a), abs(b), 2.2250738585072014e-308)

    counts = [sum(near(l, x) for l in levels) for x in levels]
    assert counts == [5, 5, 2, 4, 5, 3]
    members = [l for l in levels if near(l, levels[4])]
    total = -0.0
    for l in members:
        total += l
    assert got[3] == (total / 5, 5.0)
    assert got[3][0] == 88.02799999999999
    # A fourth pivot: nine levels.
    more = run(FibConfluence, CONFLUENCE + [(90, 72)])[-1]
    assert more[1] == 6.0 and math.isclose(more[0], 87.598, abs_tol=1e-3)


@pytest.mark.parametrize("cls", TOOLS)
def test_frame_surface(cls):
    width, _ = TOOLS[cls]
    t = cls()
    assert repr(t) == cls.__name__ + "()"
    assert t.name() == cls.__name__
    assert cls.__text_signature__ == class_signature("()")
    # The pivots the tool needs, at least 2; not the input of the first value.
    assert t.warmup_period() == (3 if cls in (FibProjection, FibChannel, FibConfluence) else 2)
    assert cls.batch.__doc__ == f"Batch over input columns high, low. Returns shape `(n, {width})`."
    with pytest.raises(TypeError):
        cls(0.05)
    # Never reversing by 5 %: no value ever.
    m = t.batch([100.0 + i for i in range(20)], [99.0 + i for i in range(20)])
    assert m.shape == (20, width) and all(math.isnan(v) for r in m.tolist() for v in r)
    assert not t.is_ready()
    assert t.batch([], []).shape == (0, width)


def test_earliest_first_value():
    # Every bar turns the leg.
    fast = [(100, 99), (94, 90), (96, 93), (90, 85), (91, 89)]
    for cls, (width, needed) in TOOLS.items():
        got = run(cls, fast)
        first = next(i for i, g in enumerate(got) if g is not None)
        # The first bar only opens a leg: the pivots needed, plus one.
        assert first + 1 == needed + 1, cls.__name__
        assert first + 1 >= cls().warmup_period(), cls.__name__


UPDATE_DOCS = {
    FibRetracement: "Returns `(level_0, …, level_1000)` (seven levels) or None during warmup.",
    AutoFib: "Returns `(level_0, …, level_1000)` for the dominant leg, or None during warmup.",
    GoldenPocket: "Returns `(low, mid, high)` of the golden-pocket band, or None during warmup.",
    FibExtension: "Returns `(level_1272, level_1414, level_1618, level_2000, level_2618)` or None.",
    FibProjection: "Returns `(level_618, level_1000, level_1618, level_2618)` or None during warmup.",
    FibFan: "Returns `(fan_382, fan_500, fan_618)` at the current bar, or None.",
    FibArcs: "Returns `(arc_382, arc_500, arc_618)` at the current bar, or None.",
    FibChannel: "Returns `(base, level_618, level_1000, level_1618)` at the current bar, or None.",
    FibTimeZones: "Returns `(on_zone, bars_to_next)` at the current bar, or None during warmup.",
    FibConfluence: "Returns `(price, strength)` of the densest cluster, or None during warmup.",
}


@pytest.mark.parametrize("cls", TOOLS)
def test_update_docstring(cls):
    assert cls.update.__doc__ == UPDATE_DOCS[cls]
    assert cls.update.__text_signature__ == "($self, candle)"
    assert cls.batch.__text_signature__ == "($self, high, low)"


@pytest.mark.parametrize("high, low, rule", [
    (NAN, 1.0, "open, high, low, close must all be finite"),
    (2.0, -math.inf, "open, high, low, close must all be finite"),
    (1.0, 2.0, "high must be >= low"),
])
def test_batch_rows_are_checked_after_the_rows_before(high, low, rule):
    t = FibTimeZones()
    with pytest.raises(ValueError) as info:
        t.batch([100.0, 94.0, high], [99.0, 90.0, low])
    assert str(info.value) == invalid_candle(rule)
    assert t.is_ready()  # the first pivot was confirmed by row 1
    with pytest.raises(ValueError) as info:
        t.batch([1.0, 2.0], [1.0])
    assert str(info.value) == "high and low must be equal length"


def test_update_checks_the_whole_candle():
    t = FibRetracement()
    with pytest.raises(ValueError) as info:
        t.update((5.0, 4.0, 1.0, 2.0, 0.0, 0))
    assert str(info.value) == invalid_candle("high must be >= open and >= close")
    with pytest.raises(TypeError):
        t.update(3.0)


def test_reset_replays_the_same_answers():
    t = FibChannel()
    first = [t.update(bar(h, l)) for h, l in LEGS]
    t.reset()
    assert not t.is_ready()
    assert [t.update(bar(h, l)) for h, l in LEGS] == first


# ---- the reference sentences ----
# One-price bars 100, 110, 104.4, 95, 101, 106, 100: the 5% zigzag confirms the swing high 110 on bar 2
# (104.4 <= 0.95 * 110 = 104.5), the swing low 95 on bar 4 (101 >= 1.05 * 95 = 99.75) and the swing high 106
# on bar 6 (100 <= 0.95 * 106 = 100.7). Turns of less than 5% (110 to 104.6 and back) confirm nothing.
SWINGS = [100, 110, 104.4, 95, 101, 106, 100]
SHALLOW = [100, 110, 104.6, 109, 104.6, 109, 104.6]
CONFIRMED_ON = {1: 2, 2: 4, 3: 6}


@pytest.mark.parametrize("cls", list(TOOLS), ids=lambda c: c.__name__)
def test_every_tool_reads_the_pivots_of_a_five_percent_zigzag(cls):
    k = TOOLS[cls][1]
    got = run(cls, [(p, p) for p in SWINGS])
    first = next(i for i, v in enumerate(got) if v is not None)
    assert first == CONFIRMED_ON[k] and all(v is not None for v in got[first:])
    assert run(cls, [(p, p) for p in SHALLOW]) == [None] * len(SHALLOW)


def test_confluence_takes_the_last_listed_of_tied_levels():
    # One-price bars 100, 65, 83, 78 confirm the pivots 100 (high), 65 (low) and 83 (high, on the last bar:
    # 78 <= 0.95 * 83 = 78.85). Levels, leg 100 -> 65 (d = 35): 78.37, 82.5, 86.63; leg 65 -> 83 (d = -18):
    # 76.124, 74, 71.876. Within 3% of the larger of the two: 76.124 gathers 78.37, 76.124 and 74 (2.246 <=
    # 2.351, 2.124 <= 2.284); 74 gathers 76.124, 74 and 71.876 (2.124 <= 2.284, 2.124 <= 2.22); every other
    # level fewer. Of the two clusters of three the later-listed one wins: (76.124 + 74 + 71.876) / 3 = 74,
    # where the earlier would give (78.37 + 76.124 + 74) / 3 = 76.1646...
    got = run(FibConfluence, [(p, p) for p in (100, 65, 83, 78)])
    assert got[:3] == [None] * 3
    close_to(got[3], (74.0, 3.0), tol=1e-12)
    # control: a last bar of 79 turns by less than 5%, so two pivots are held and there is no value yet
    assert run(FibConfluence, [(p, p) for p in (100, 65, 83, 79)]) == [None] * 4


# ---- FibConfluence: 3 % of the larger of the two levels ----

def test_confluence_neighbourhood_is_three_percent_of_the_larger_level():
    # One-price bars 100, 77, 111, 83 confirm the pivots 100, 77 and 111. Their levels, leg 100 -> 77:
    # 85.786, 88.5, 91.214; leg 77 -> 111: 98.012, 94, 89.988. The neighbourhoods, measured by 3 % of the
    # larger of the two levels, give 91.214 four levels (88.5, 89.988, itself and 94, which lies 2.786 away:
    # within 3 % of 94, 2.82, though not of 91.214, 2.736); measured by 3 % of the candidate alone, none
    # has more than three, and the answer would differ.
    levels = [77 + 23 * 0.382, 77 + 23 * 0.5, 23 * 0.618 + 77, 111 + -34 * 0.382, 111 + -34 * 0.5, -34 * 0.618 + 111]

    def densest(near):
        best = None
        for x in levels:
            members = [l for l in levels if near(l, x)]
            total = -0.0
            for l in members:
                total += l
            if best is None or len(members) >= best[1]:
                best = (total / len(members), float(len(members)))
        return best

    larger = densest(lambda l, x: abs(l - x) <= 0.03 * max(abs(l), abs(x), 2.2250738585072014e-308))
    own = densest(lambda l, x: abs(l - x) <= 0.03 * max(abs(x), 2.2250738585072014e-308))
    assert larger[1] == 4.0 and own[1] == 3.0
    got = run(FibConfluence, [(p, p) for p in (100, 77, 111, 83)])
    assert got[:3] == [None] * 3 and got[3] == larger
