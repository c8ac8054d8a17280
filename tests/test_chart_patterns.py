"""Chart and harmonic patterns on swing pivots, and pivot reversal."""
import math

import numpy as np
import pytest

import brenzo
from brenzo import (
    Abcd, Bat, Butterfly, Crab, CupAndHandle, Cypher, DoubleTopBottom, FlagPennant, Gartley,
    HeadAndShoulders, PivotReversal, RectangleRange, Shark, ThreeDrives, Triangle, TripleTopBottom, Wedge,
)
from harness import (
    MAX_PERIOD_TEXT, PERIOD_ZERO, Case, accepted_tests, class_signature, contract_tests, invalid_candle, invalid_period,
    refusal_tests,
)

OHLC = ("open", "high", "low", "close")
NAN = math.nan

# class, pivots held before the first value
SWING = {
    DoubleTopBottom: 3, FlagPennant: 3, Triangle: 4, Wedge: 4, RectangleRange: 4, CupAndHandle: 4, Abcd: 4,
    TripleTopBottom: 5, HeadAndShoulders: 5, Gartley: 5, Bat: 5, Butterfly: 5, Crab: 5, Shark: 5, Cypher: 5,
    ThreeDrives: 7,
}


def swing_candles(n=600, seed=23):
    """OHLC columns of a log random walk with swings of several percent."""
    rng = np.random.default_rng(seed)
    close = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.02, n)))
    open_ = np.concatenate([[close[0]], close[:-1]])
    high = np.maximum(open_, close) * (1.0 + rng.uniform(0.0, 0.01, n))
    low = np.minimum(open_, close) * (1.0 - rng.uniform(0.0, 0.01, n))
    return [open_, high, low, close]


def hlc_candles(n=600, seed=29):
    _, high, low, close = swing_candles(n, seed)
    return [high, low, close]


# The first value of a swing class comes on the bar that confirms its N-th
# pivot, which the data decide: warm-up is a lower bound.
CASES = [
    Case(cls.__name__, cls, kind="candle", columns=OHLC, data=swing_candles, warmup_exact=False) for cls in SWING
] + [
    Case("PivotReversal()", lambda: PivotReversal(), kind="candle", data=hlc_candles),
    Case("PivotReversal(1, 1)", lambda: PivotReversal(1, 1), kind="candle", data=hlc_candles),
    Case("PivotReversal(3, 5)", lambda: PivotReversal(left=3, right=5), kind="candle", data=hlc_candles),
]

# A halt confirms no pivot: the swing classes keep judging none with the
# pivots the walk confirmed.
# A burst whose sums overflow, once it has left the windows (harness.spike_tests),
# where a fresh object answers otherwise.
PENDING: dict = {}
PENDING.setdefault("burst_left", {}).update({
    'PivotReversal(3, 5)': (
        "its own rule, no sum: a pivot level holds until a newer pivot replaces it, and the burst's equal highs make no "
        "pivot (a pivot's high is strictly above every other of its window), so the level found before the burst stays "
        "in force, which a fresh object has not seen (test_pivot_reversal_keeps_its_level_past_a_run_of_equal_highs): "
        "one-price bars, 3 rows of 1e+308 at row 200: row 215 answers 1.0 (a close crossing that level) where a fresh "
        "object answers 0.0"),
})
globals().update(contract_tests(CASES, pending=PENDING, remembers={cls.__name__: "the pivots of the walk" for cls in SWING}))


def flat(p):
    return (p, p, p, p, 0.0, 0)


def run(cls, prices):
    obj = cls()
    return [obj.update(flat(p)) for p in prices]


def same(a, b):
    assert len(a) == len(b)
    for i, (x, y) in enumerate(zip(a, b)):
        if x is None or y is None or (isinstance(y, float) and math.isnan(y)):
            assert (x is None or math.isnan(x)) and (y is None or math.isnan(y)), f"bar {i}: {x} vs {y}"
        else:
            assert x == y, f"bar {i}: {x} vs {y}"


# ---- the one-line definitions, each with a control that flips its answer ----

# (what the reference says, class, flat prices whose last bar confirms the newest pivot, that bar's answer by the
# rule)
DEFINITIONS = [
    # TripleTopBottom: highs 100, 103, 106 are level first to second and second to third; the outer two differ by
    # 6%. A third high of 106.5 is 3.5 from 103, more than 3% of 106.5.
    ("triple: outer highs 6% apart", TripleTopBottom, [100, 94, 103, 97, 106, 100], -1.0),
    ("triple: third high off the second", TripleTopBottom, [100, 94, 103, 97, 106.5, 100], 0.0),
    # HeadAndShoulders: neckline pivots 95 and 96 are level, 95 and 99 are not (4 > 0.03 x 99).
    ("neckline level", HeadAndShoulders, [100, 110, 104, 95, 101, 118, 112, 96, 101, 109, 103], -1.0),
    ("neckline uneven", HeadAndShoulders, [100, 110, 104, 95, 101, 118, 112, 99, 104, 109, 103], 0.0),
    # Triangle: lows 95 then 100 rise by more than 3%; 95 then 97 are flat, so flat highs and flat lows are none.
    ("lows rising by more than 3%", Triangle, [100, 110, 104, 95, 101, 109, 103, 100, 106], 1.0),
    ("lows rising by 2%", Triangle, [100, 110, 104, 95, 101, 109, 103, 97, 102], 0.0),
    # Wedge: lows 80 to 95 with highs 100 to 104 is rising; with highs 100 to 99.8 the highs fall: no wedge.
    ("lows and highs rising", Wedge, [100, 80, 100, 95, 104, 98], -1.0),
    ("lows rising, highs falling", Wedge, [100, 80, 100, 95, 99.8, 94], 0.0),
    # CupAndHandle: rims 110 and 107 are level (3 <= 3.3), 110 and 106 are not.
    ("rims within 3%", CupAndHandle, [100, 110, 104, 90, 95, 107, 100, 105], 1.0),
    ("rims 4 apart", CupAndHandle, [100, 110, 104, 90, 95, 106, 100, 105], 0.0),
    # The XABCD classes test four windows (Cypher three): each firing case below sits inside all of them, and
    # each control moves one window the older sentences did not name out of its bounds.
    # Gartley X 100, A 200, B 138.2, C 170, D 121.4: AB/XA 0.618, BC/AB 0.515, CD/BC 1.528, AD/XA 0.786.
    ("Gartley inside its windows", Gartley, [150, 100, 200, 138.2, 170, 121.4, 130], 1.0),
    # C 193.82: BC/AB 0.9 > 0.886 (CD/BC 1.302 and AD/XA 0.786 inside).
    ("Gartley BC/AB 0.9", Gartley, [150, 100, 200, 138.2, 193.82, 121.4, 130], 0.0),
    # D 117: CD/BC 53 / 31.8 = 1.667 > 1.618 (AD/XA 0.83 inside).
    ("Gartley CD/BC 1.667", Gartley, [150, 100, 200, 138.2, 170, 117, 130], 0.0),
    # Bat B 155, C 191, D 112: AB/XA 0.45, BC/AB 0.8, CD/BC 2.194, AD/XA 0.88; C 197.75 makes BC/AB 0.95.
    ("Bat inside its windows", Bat, [150, 100, 200, 155, 191, 112, 120], 1.0),
    ("Bat BC/AB 0.95", Bat, [150, 100, 200, 155, 197.75, 112, 120], 0.0),
    # Butterfly B 121.4, C 168.56, D 60: AB/XA 0.786, BC/AB 0.6, CD/BC 2.302, AD/XA 1.4; C 196.07 makes BC/AB 0.95.
    ("Butterfly inside its windows", Butterfly, [150, 100, 200, 121.4, 168.56, 60, 70], 1.0),
    ("Butterfly BC/AB 0.95", Butterfly, [150, 100, 200, 121.4, 196.07, 60, 70], 0.0),
    # Crab B 140, C 188, D 40: AB/XA 0.6, BC/AB 0.8, CD/BC 3.083, AD/XA 1.6; C 158 makes BC/AB 0.3.
    ("Crab inside its windows", Crab, [150, 100, 200, 140, 188, 40, 50], 1.0),
    ("Crab BC/AB 0.3", Crab, [150, 100, 200, 140, 158, 40, 50], 0.0),
    # Shark B 70, C 304, D 100: AB/XA 1.3, BC/AB 1.8, CD/BC 0.872, AD/XA 1.0; C 265 makes BC/AB 1.5.
    ("Shark inside its windows", Shark, [150, 100, 200, 70, 304, 100, 110], 1.0),
    ("Shark BC/AB 1.5", Shark, [150, 100, 200, 70, 265, 100, 110], 0.0),
    # Cypher B 150, C 235, D 127: AB/XA 0.5, XC/XA 1.35, CD/XC 0.8; D 120.25 makes CD/XC 0.85.
    ("Cypher inside its windows", Cypher, [150, 100, 200, 150, 235, 127, 135], 1.0),
    ("Cypher CD/XC 0.85", Cypher, [150, 100, 200, 150, 235, 120.25, 135], 0.0),
    # ThreeDrives: lead-in 20, drives 30, 30, 36, corrections 20, 24: ratios 1.5, drives within 20% (6 <= 7.2),
    # corrections within 30%. A third drive of 40 after a correction of 26 (ratio 1.54) is 10 off drive 2, more
    # than 20% of 40; a second correction of 29 is 9 off the first, more than 30% of 29.
    ("drives within 20%", ThreeDrives, [250, 200, 220, 190, 210, 180, 204, 168, 178], 1.0),
    ("third drive 33% longer", ThreeDrives, [250, 200, 220, 190, 210, 180, 206, 166, 176], 0.0),
    ("second correction 45% longer", ThreeDrives, [250, 200, 220, 190, 210, 180, 209, 173, 183], 0.0),
]


@pytest.mark.parametrize("cls, prices, want", [c[1:] for c in DEFINITIONS], ids=[c[0] for c in DEFINITIONS])
def test_each_definition_holds_with_its_control(cls, prices, want):
    obj = cls()
    before = [obj.update(flat(float(p))) for p in prices[:-1]]
    assert before[-1] is None or before[-1] == 0.0
    assert obj.update(flat(float(prices[-1]))) == want


# ---- the bar-by-bar answers fixed for each class ----

def answers(cls, n_none, tail):
    """None for the first n_none bars, then `tail`."""
    return [None] * n_none + tail


HANDWORKED = [
    ("double top then bottom", DoubleTopBottom, [100, 110, 104, 95, 101, 108, 102, 96, 101], answers(
        DoubleTopBottom, 6, [-1.0, 0.0, 1.0])),
    ("triple top then bottom", TripleTopBottom, [100, 110, 104, 95, 101, 108, 102, 96, 101, 109, 103, 97, 102],
     answers(TripleTopBottom, 10, [-1.0, 0.0, 1.0])),
    ("triple: 113 is not level with 108", TripleTopBottom,
     [100, 110, 104, 95, 101, 108, 102, 96, 101, 113, 107], answers(TripleTopBottom, 10, [0.0])),
    ("head and shoulders", HeadAndShoulders, [100, 110, 104, 95, 101, 118, 112, 96, 101, 109, 103],
     answers(HeadAndShoulders, 10, [-1.0])),
    ("inverse head and shoulders", HeadAndShoulders,
     [100, 110, 104, 95, 101, 108, 102, 88, 94, 109, 103, 96, 101], answers(HeadAndShoulders, 10, [0.0, 0.0, 1.0])),
    ("head only equals a shoulder", HeadAndShoulders, [100, 110, 104, 95, 101, 110, 104, 95, 101, 109, 103],
     answers(HeadAndShoulders, 10, [0.0])),
    ("the same bars are a triple top", TripleTopBottom, [100, 110, 104, 95, 101, 110, 104, 95, 101, 109, 103],
     answers(TripleTopBottom, 10, [-1.0])),
    ("ascending triangle", Triangle, [100, 110, 104, 95, 101, 109, 103, 100, 106], answers(Triangle, 8, [1.0])),
    ("descending triangle", Triangle, [100, 110, 104, 95, 101, 104, 98, 96, 101], answers(Triangle, 8, [-1.0])),
    ("symmetric triangle at a swing low", Triangle, [100, 110, 104, 90, 95, 100, 95, 100],
     answers(Triangle, 7, [1.0])),
    ("symmetric triangle signs follow the last pivot", Triangle, [120, 90, 110, 95, 100, 94],
     answers(Triangle, 4, [1.0, -1.0])),
    ("rising wedge", Wedge, [100, 80, 100, 95, 104, 98], answers(Wedge, 4, [0.0, -1.0])),
    ("falling wedge", Wedge, [120, 95, 100, 90, 95], answers(Wedge, 4, [1.0])),
    ("rectangle", RectangleRange, [100, 110, 104, 95, 101, 109, 103, 96, 101, 110, 104],
     answers(RectangleRange, 8, [1.0, 0.0, -1.0])),
    ("rectangle bars: no triangle", Triangle, [100, 110, 104, 95, 101, 109, 103, 96, 101, 110, 104],
     answers(Triangle, 8, [0.0, 0.0, 0.0])),
    ("rectangle bars: no wedge", Wedge, [100, 110, 104, 95, 101, 109, 103, 96, 101, 110, 104],
     answers(Wedge, 8, [0.0, 0.0, 0.0])),
    ("bull flag", FlagPennant, [100, 110, 104, 95, 101, 120, 113, 119], answers(FlagPennant, 6, [0.0, 1.0])),
    ("bear flag", FlagPennant, [100, 110, 104, 80, 86, 90, 85], answers(FlagPennant, 6, [-1.0])),
    ("flag of exactly half the pole", FlagPennant, [100, 110, 104, 80, 86, 95, 90], answers(FlagPennant, 6, [0.0])),
    ("flag just under half the pole", FlagPennant, [100, 110, 104, 80, 86, 94.9, 90],
     answers(FlagPennant, 6, [-1.0])),
    ("cup and handle", CupAndHandle, [100, 110, 104, 90, 95, 109, 103, 100, 106], answers(CupAndHandle, 8, [1.0])),
    ("handle reaches the cup", CupAndHandle, [100, 110, 104, 90, 95, 109, 103, 90, 95],
     answers(CupAndHandle, 8, [0.0])),
    ("inverted cup", CupAndHandle, [100, 110, 104, 90, 95, 120, 113, 91, 96, 105, 99],
     answers(CupAndHandle, 8, [0.0, 0.0, -1.0])),
    ("bullish AB=CD", Abcd, [100, 110, 104, 90, 95, 102, 96, 82, 87], answers(Abcd, 8, [1.0])),
    ("CD too long", Abcd, [100, 110, 104, 90, 95, 102, 96, 79, 87], answers(Abcd, 8, [0.0])),
    ("bearish AB=CD", Abcd, [100, 105, 99, 90, 95, 110, 104, 98, 103, 118, 112],
     answers(Abcd, 8, [0.0, 0.0, -1.0])),
    ("AB=CD at the lower retracement bound", Abcd, [1900, 2000, 1890, 1000, 1100, 1382, 1300, 382, 450],
     answers(Abcd, 8, [1.0])),
    ("bullish Gartley", Gartley, [150, 100, 200, 138.2, 170, 121.4, 130], answers(Gartley, 5, [0.0, 1.0])),
    ("bearish Gartley", Gartley, [200, 100, 161.8, 130, 178.6, 160], answers(Gartley, 5, [-1.0])),
    ("Bat at AB/XA 0.5", Bat, [150, 100, 200, 150, 175, 111.4, 120], answers(Bat, 5, [0.0, 1.0])),
    ("Bat just past AB/XA 0.5", Bat, [150, 100, 200, 149.9, 175, 111.4, 120], answers(Bat, 5, [0.0, 0.0])),
    ("three falling drives", ThreeDrives, [250, 200, 220, 190, 210, 180, 200, 170, 180],
     answers(ThreeDrives, 7, [0.0, 1.0])),
    ("drive ratios of exactly 1.75", ThreeDrives, [250, 200, 220, 185, 205, 170, 190, 155, 170],
     answers(ThreeDrives, 7, [0.0, 1.0])),
] + [
    (f"{cls.__name__} on Gartley's bars", cls, [150, 100, 200, 138.2, 170, 121.4, 130], answers(cls, 5, [0.0, 0.0]))
    for cls in (Bat, Butterfly, Crab, Shark, Cypher)
]


@pytest.mark.parametrize("cls, prices, want", [c[1:] for c in HANDWORKED], ids=[c[0] for c in HANDWORKED])
def test_handworked_answers(cls, prices, want):
    assert run(cls, prices) == want
    batch = cls().batch(*([np.array(prices, dtype=float)] * 4))
    same(list(batch), want)


ZERO_FROM = {  # the first bar from which a class answers on all-zero prices, and what it answers
    DoubleTopBottom: (3, "alternate"), RectangleRange: (4, "alternate"), HeadAndShoulders: (5, "zero"),
    Wedge: (4, "zero"), Triangle: (4, "zero"), FlagPennant: (3, "zero"), CupAndHandle: (4, "zero"),
    Abcd: (4, "zero"), Gartley: (5, "zero"), Bat: (5, "zero"), Butterfly: (5, "zero"), Crab: (5, "zero"),
    Shark: (5, "zero"), Cypher: (5, "zero"), ThreeDrives: (7, "zero"), TripleTopBottom: (5, "alternate"),
}


@pytest.mark.parametrize("cls", list(ZERO_FROM), ids=lambda c: c.__name__)
def test_zero_prices(cls):
    # Every bar after the first confirms a pivot at 0, alternately high and low.
    start, mode = ZERO_FROM[cls]
    out = run(cls, [0.0] * 14)
    assert out[:start] == [None] * start
    if mode == "zero":
        assert out[start:] == [0.0] * (14 - start)
    else:
        # The first pivot is a high, so the bar that confirms the N-th pivot
        # ends on a high (N odd) or a low (N even); signs alternate from there.
        first = -1.0 if SWING[cls] % 2 == 1 else 1.0
        assert out[start:] == [first * (-1.0) ** k for k in range(14 - start)]


# ---- the rules against a plain reference on generated pivot paths ----

FLOOR = 2.2250738585072014e-308


def level(a, b, t=0.03):
    return abs(a - b) <= max(abs(a), abs(b), FLOOR) * t


def quotient(a, b):
    if b == 0.0:
        return math.nan if a == 0.0 else math.inf
    return abs(a / b)


def within(r, lo, hi):
    return lo <= r <= hi


XABCD_WINDOWS = {
    Gartley: [(0.55, 0.7), (0.382, 0.886), (1.13, 1.618), (0.74, 0.84)],
    Bat: [(0.382, 0.5), (0.382, 0.886), (1.618, 2.618), (0.84, 0.93)],
    Butterfly: [(0.74, 0.84), (0.382, 0.886), (1.618, 2.618), (1.27, 1.618)],
    Crab: [(0.382, 0.618), (0.382, 0.886), (2.24, 3.618), (1.55, 1.65)],
    Shark: [(1.13, 1.618), (1.618, 2.24), (0.382, 0.886), (0.886, 1.13)],
    Cypher: [(0.382, 0.618), (1.272, 1.414), (0.74, 0.83)],
}


def xabcd_ratios(cls, x, a, b, c, d):
    if cls is Cypher:
        return [quotient(b - a, a - x), quotient(c - x, a - x), quotient(d - c, c - x)]
    return [quotient(b - a, a - x), quotient(c - b, b - a), quotient(d - c, c - b), quotient(d - a, a - x)]


def reference_rule(cls, p, last_high):
    """The answer for pivots p (oldest first), the newest a swing high or not."""
    sign = -1.0 if last_high else 1.0
    if cls is DoubleTopBottom:
        return sign if level(p[0], p[2]) else 0.0
    if cls is TripleTopBottom:
        return sign if level(p[0], p[2]) and level(p[2], p[4]) else 0.0
    if cls is HeadAndShoulders:
        beyond = (p[2] > p[0] and p[2] > p[4]) if last_high else (p[2] < p[0] and p[2] < p[4])
        return sign if level(p[0], p[4]) and beyond and level(p[1], p[3]) else 0.0
    if cls in (Triangle, Wedge, RectangleRange):
        l1, h1, l2, h2 = p if last_high else (p[1], p[0], p[3], p[2])
        if cls is RectangleRange:
            return sign if level(h1, h2) and level(l1, l2) else 0.0
        if cls is Wedge:
            dl, dh = l2 - l1, h2 - h1
            if dl > dh and dl > 0 and dh > 0:
                return -1.0
            return 1.0 if dh < dl and dl < 0 and dh < 0 else 0.0
        fh, fl, rising, falling = level(h1, h2), level(l1, l2), l2 > 1.03 * l1, 0.97 * h1 > h2
        if fh and rising:
            return 1.0
        if falling and fl:
            return -1.0
        return sign if falling and rising and not fh and not fl else 0.0
    if cls is FlagPennant:
        pole = p[1] - p[0]
        # P2 has the other kind than P3.
        return (1.0 if not last_high else -1.0) if 0.5 * abs(pole) > abs(p[2] - p[1]) else 0.0
    if cls is CupAndHandle:
        between = (p[1] > p[3] and p[3] > p[2]) if last_high else (p[3] > p[1] and p[2] > p[3])
        return sign if between and level(p[0], p[2]) else 0.0
    if cls is Abcd:
        ab, bc, cd = abs(p[1] - p[0]), abs(p[1] - p[2]), abs(p[3] - p[2])
        ok = within(quotient(bc, ab), 0.382, 0.886) and within(quotient(cd, bc), 1.13, 2.618) and level(ab, cd, 0.1)
        return sign if ok else 0.0
    if cls is ThreeDrives:
        leg = [abs(p[k + 1] - p[k]) for k in range(6)]
        ok = (all(within(quotient(leg[k], leg[k - 1]), 1.13, 1.75) for k in (1, 3, 5))
              and level(leg[1], leg[3], 0.2) and level(leg[3], leg[5], 0.2)
              and level(leg[0], leg[2], 0.3) and level(leg[2], leg[4], 0.3))
        return sign if ok else 0.0
    ratios = xabcd_ratios(cls, *p)
    return sign if all(within(r, lo, hi) for r, (lo, hi) in zip(ratios, XABCD_WINDOWS[cls])) else 0.0


def turns(prices):
    """True when every flat bar turns the leg: each price is a pivot of the tracker."""
    for k in range(1, len(prices)):
        prev, cur = prices[k - 1], prices[k]
        down = k % 2 == 1  # the first price is a swing high
        if down and not (cur <= (1.0 - 0.05) * prev):
            return False
        if not down and not (cur >= (0.05 + 1.0) * prev):
            return False
    return True


def reference_series(cls, prices):
    """Answers on flat bars where every bar confirms the price before it."""
    n = SWING[cls]
    out = []
    for i in range(len(prices)):
        if i < n:
            out.append(None)
        else:
            # Pivot j (from 0) is a swing high when j is even.
            out.append(reference_rule(cls, prices[i - n:i], (i - 1) % 2 == 0))
    return out


def level_path(rng, n=600):
    """Alternating integer highs and lows, mostly inside a narrow range (level
    pairs, converging and diverging swings, rims and heads), sometimes far
    outside it (poles and flags)."""
    out = [110.0]
    while len(out) < n:
        wide = rng.random() < 0.3
        if len(out) % 2 == 1:  # a low below the last high
            cur = float(min(int(out[-1] * 0.94), rng.integers(60, 112) if wide else rng.integers(80, 95)))
        else:
            cur = float(max(int(out[-1] * 1.06) + 1, rng.integers(95, 140) if wide else rng.integers(100, 116)))
        out.append(cur)
    assert turns(out)
    return out


@pytest.mark.parametrize("cls", [c for c in SWING if c not in XABCD_WINDOWS and c is not ThreeDrives],
                         ids=lambda c: c.__name__)
def test_chart_rules_match_reference_on_level_paths(cls):
    rng = np.random.default_rng(101)
    prices = level_path(rng)
    want = reference_series(cls, prices)
    got = run(cls, prices)
    same(got, want)
    # The path is rich enough to form both kinds and to miss.
    assert {1.0, -1.0, 0.0} <= set(v for v in got if v is not None)


def near(rng, lo, hi):
    """Half the time anywhere in [lo, hi], else within 0.3% of one of the bounds."""
    if rng.random() < 0.5:
        return rng.uniform(lo, hi)
    return (lo if rng.random() < 0.5 else hi) * rng.uniform(0.997, 1.003)


def classic_ratios(rng, win):
    """AB/XA, BC/AB, CD/BC and AD/XA near their windows, three of them drawn
    and the fourth solved from AD/XA = AB/XA × (1 - BC/AB + BC/AB × CD/BC)."""
    r = [near(rng, *w) for w in win]
    derived = int(rng.integers(0, 4))
    if derived == 0:
        r[0] = r[3] / (1.0 - r[1] + r[1] * r[2])
    elif derived == 1:
        r[1] = (r[3] / r[0] - 1.0) / (r[2] - 1.0)
    elif derived == 2:
        r[2] = (r[3] / r[0] - 1.0 + r[1]) / r[1]
    return r if min(r) > 0.0 else None


def xabcd_path(rng, cls, bullish):
    """A path whose last five pivots are X, A, B, C, D near the class's windows."""
    win = XABCD_WINDOWS[cls]
    s = 1.0 if bullish else -1.0  # bullish: X low, A high
    x = 100.0 if bullish else 400.0
    xa = s * 100.0
    a = x + xa
    if cls is Cypher:
        r = [near(rng, *w) for w in win]
        b = a - s * r[0] * 100.0
        c = x + s * r[1] * 100.0
        d = c - s * r[2] * abs(c - x)
    else:
        r = classic_ratios(rng, win)
        if r is None:
            return None
        b = a - s * r[0] * 100.0
        c = b + s * r[1] * abs(b - a)
        d = c - s * r[2] * abs(c - b)
    path = [x, a, b, c, d]
    if bullish:
        path = [x * 1.5] + path  # the tracker's first pivot is a high
    return path + [d * (1.1 if bullish else 0.9)]


def alike(rng, t):
    """A factor f such that x and f·x agree within t: mostly inside, else
    within 0.3% of the edge (1 - t or 1 / (1 - t))."""
    if rng.random() < 0.5:
        return rng.uniform(1.0 - t, 1.0 / (1.0 - t))
    return (1.0 - t if rng.random() < 0.5 else 1.0 / (1.0 - t)) * rng.uniform(0.997, 1.003)


def drives_path(rng, bullish):
    """Seven pivots: a lead-in leg, then drive, correction, drive, correction,
    drive, with the drive ratios or the agreements near their edges."""
    lead = rng.uniform(20, 40)
    corr1 = lead * alike(rng, 0.3)
    corr2 = corr1 * alike(rng, 0.3)
    drive1 = near(rng, 1.13, 1.75) * lead
    if rng.random() < 0.5:
        drive2, drive3 = near(rng, 1.13, 1.75) * corr1, near(rng, 1.13, 1.75) * corr2
    else:
        drive2 = drive1 * alike(rng, 0.2)
        drive3 = drive2 * alike(rng, 0.2)
    p = [400.0 if bullish else 150.0]  # bullish: falling drives, P1 a low
    for k, leg in enumerate([lead, drive1, corr1, drive2, corr2, drive3]):
        up = (k % 2 == 0) == bullish  # bullish: the lead-in rises from P1
        p.append(p[-1] + (leg if up else -leg))
    if bullish:
        p = [p[0] * 1.5] + p
    return p + [p[-1] * (1.1 if bullish else 0.9)]


HARMONIC = list(XABCD_WINDOWS) + [ThreeDrives]


@pytest.mark.parametrize("cls", HARMONIC, ids=lambda c: c.__name__)
def test_harmonic_rules_match_reference_near_their_windows(cls):
    rng = np.random.default_rng(7)
    seen = set()
    tried = 0
    while tried < 600:
        bullish = bool(rng.integers(0, 2))
        path = drives_path(rng, bullish) if cls is ThreeDrives else xabcd_path(rng, cls, bullish)
        if path is None or min(path) <= 0.0 or not turns(path):
            continue
        tried += 1
        got = run(cls, path)
        same(got, reference_series(cls, path))
        seen.add(got[-1])
    assert seen == {1.0, -1.0, 0.0}


# ---- the frame around the rules ----

@pytest.mark.parametrize("cls", list(SWING), ids=lambda c: c.__name__)
def test_swing_class_surface(cls):
    name = cls.__name__
    obj = cls()
    assert repr(obj) == name + "()"
    assert obj.name() == name
    assert obj.warmup_period() == SWING[cls] + 1
    assert cls.__text_signature__ == class_signature("()")
    assert cls.batch.__text_signature__ == "($self, open, high, low, close)"
    assert cls.update.__text_signature__ == "($self, candle)"
    assert not hasattr(obj, "batch_fast")
    with pytest.raises(TypeError):
        cls(1)


def test_ready_answers_zero_until_a_pivot_and_constant_prices_never_answer():
    d = DoubleTopBottom()
    for p in (100, 110, 104, 95, 101, 108):
        d.update(flat(p))
    assert not d.is_ready()
    assert d.update(flat(102)) == -1.0
    assert d.is_ready()
    # Bars that confirm nothing answer 0.0, also in batch, not NaN.
    assert list(d.batch([99.0] * 3, [99.0] * 3, [99.0] * 3, [99.0] * 3)) == [0.0, 0.0, 0.0]
    assert d.is_ready()
    d.reset()
    assert not d.is_ready()
    assert run(ThreeDrives, [100.0] * 50) == [None] * 50


def test_update_uses_high_and_low_only():
    # The same highs and lows with other opens and closes answer the same.
    prices = [100, 110, 104, 95, 101, 108, 102, 96, 101]
    a, b = DoubleTopBottom(), DoubleTopBottom()
    got_a = [a.update((p, p + 2, p - 2, p, 0.0, 0)) for p in prices]
    got_b = [b.update({"open": p - 1, "high": p + 2, "low": p - 2, "close": p + 1, "volume": 5.0}) for p in prices]
    assert got_a == got_b == [None] * 6 + [-1.0, 0.0, 1.0]


def test_invalid_candle_changes_nothing():
    prices = [100, 110, 104, 95, 101, 108]
    d = DoubleTopBottom()
    for p in prices:
        d.update(flat(p))
    with pytest.raises(ValueError) as e:
        d.update((102.0, 101.0, 103.0, 102.0, 0.0, 0))
    assert str(e.value) == invalid_candle("high must be >= low")
    for bad in ((1.0, 2.0, 0.5, 1.0, 0.0), [1.0, 2.0, 0.5, 1.0, 0.0, 0], (1.0, 2.0, 0.5, 1.0, 0.0, 0.0)):
        with pytest.raises(TypeError) as e:
            d.update(bad)
        assert str(e.value) == "candle must be a 6-tuple (open, high, low, close, volume, timestamp) or a dict"
    assert d.update({"open": 102, "high": 102, "low": 102, "close": 102, "volume": 0}) == -1.0


def test_batch_errors_and_partial_rows():
    d = DoubleTopBottom()
    with pytest.raises(ValueError) as e:
        d.batch([1.0] * 3, [1.0] * 3, [1.0] * 3, [1.0] * 2)
    assert str(e.value) == "open, high, low, close must be equal length"
    assert list(d.batch([], [], [], [])) == []
    # Row 2 is bad: rows 0 and 1 have stepped the tracker (110 confirmed at 104).
    o = [100.0, 110.0, 104.0, 95.0]
    h = [100.0, 110.0, 104.0, 95.0]
    lo = [100.0, 110.0, 105.0, 95.0]
    with pytest.raises(ValueError) as e:
        d.batch(o, h, lo, o)
    assert str(e.value) == invalid_candle("high must be >= low")
    cont = [d.update(flat(p)) for p in (104, 95, 101, 108, 102)]
    assert cont == run(DoubleTopBottom, [100, 110, 104, 95, 101, 108, 102])[2:]
    with pytest.raises(ValueError) as e:
        DoubleTopBottom().batch([1.0], [math.inf], [1.0], [1.0])
    assert str(e.value) == invalid_candle("open, high, low, close must all be finite")


# ---- pivot reversal ----

PR_BARS = [(10, 9, 9.5), (11, 10, 10.5), (13, 11, 12), (12, 10.5, 11), (11.5, 10, 10.8), (14, 12, 13.5),
           (14.5, 13, 14), (13, 11, 11.5), (12, 9.5, 9.8)]


def hlc(bars):
    return [np.array([b[k] for b in bars], dtype=float) for k in range(3)]


def pr_run(obj, bars):
    return [obj.update((c, h, lo, c, 0.0, 0)) for h, lo, c in bars]


def test_pivot_reversal_crosses():
    want = [None] * 4 + [0.0, 1.0, 0.0, 0.0, -1.0]
    p = PivotReversal()
    assert pr_run(p, PR_BARS) == want
    same(list(PivotReversal().batch(*hlc(PR_BARS))), want)
    # An equal high beside the third candle: no pivot high, no cross.
    bars = [PR_BARS[0], (13, 10, 10.5)] + PR_BARS[2:]
    assert pr_run(PivotReversal(), bars)[5] == 0.0


def test_pivot_reversal_readiness_and_reset():
    p = PivotReversal()
    ready = []
    for h, lo, c in PR_BARS[:6]:
        p.update((c, h, lo, c, 0.0, 0))
        ready.append(p.is_ready())
    assert ready == [False] * 4 + [True, True]
    assert p.warmup_period() == 5
    assert PivotReversal(3, 5).warmup_period() == 9
    p.reset()
    assert not p.is_ready()
    # The old level of 13 is gone: closes above it answer None while filling
    # and 0.0 once full, until a new pivot high is found and crossed.
    assert pr_run(p, [(14, 13, 13.5)] * 4 + [(14, 13, 13.6)]) == [None] * 4 + [0.0]


def test_pivot_reversal_batch_rows():
    with pytest.raises(ValueError) as e:
        PivotReversal().batch([1.0, 2.0], [1.0], [1.0, 2.0])
    assert str(e.value) == "high, low, close must be equal length"
    p = PivotReversal()
    with pytest.raises(ValueError) as e:
        p.batch([10.0, 11.0], [9.0, 10.0], [9.5, 11.5])
    assert str(e.value) == invalid_candle("high must be >= open and >= close")
    # The first row was applied: four more bars fill the window.
    assert pr_run(p, PR_BARS[1:5]) == [None, None, None, 0.0]


def test_pivot_reversal_surface():
    p = PivotReversal()
    assert repr(p).startswith("<brenzo._brenzo.PivotReversal object at ")
    assert p.name() == "PivotReversal"
    assert PivotReversal.__text_signature__ == class_signature("(left=2, right=2)")
    assert PivotReversal.batch.__text_signature__ == "($self, high, low, close)"
    assert "Batch over input columns: high, low, close (all 1-D, equal length)." in PivotReversal.batch.__doc__


U64 = 2**64 - 1
globals().update(refusal_tests([
    ("left zero", lambda: PivotReversal(0, 2), ValueError, PERIOD_ZERO),
    ("right zero", lambda: PivotReversal(right=0), ValueError, PERIOD_ZERO),
    ("left negative", lambda: PivotReversal(-1, 0), OverflowError, None),
    ("right beyond u64", lambda: PivotReversal(2, U64 + 1), OverflowError, None),
    ("left a float", lambda: PivotReversal(2.0), TypeError, None),
    ("count wraps", lambda: PivotReversal(U64 - 1, 1), ValueError,
     invalid_period("pivot reversal window left + right + 1 exceeds the largest supported count")),
    ("both at the top", lambda: PivotReversal(U64, U64), ValueError,
     invalid_period("pivot reversal window left + right + 1 exceeds the largest supported count")),
    ("window that cannot be held", lambda: PivotReversal(U64 - 2, 1), ValueError, MAX_PERIOD_TEXT),
    ("window too large for memory", lambda: PivotReversal(2**50, 2**50), ValueError, MAX_PERIOD_TEXT),
    ("left above MAX_PERIOD", lambda: PivotReversal(2**24 + 1, 1), ValueError, MAX_PERIOD_TEXT),
    ("right above MAX_PERIOD", lambda: PivotReversal(1, 2**24 + 1), ValueError, MAX_PERIOD_TEXT),
]))
globals().update(accepted_tests([
    ("smallest window", lambda: PivotReversal(1, 1), "warmup_period", 3),
    ("keywords", lambda: PivotReversal(right=5, left=3), "warmup_period", 9),
    ("bool as an int", lambda: PivotReversal(True, True), "warmup_period", 3),
]))


# ---- the reference sentences ----

@pytest.mark.parametrize("last, want", [(119.0, 1.0), (118.7, 1.0), (118.6, 0.0)])
def test_flag_pennant_reads_the_pivots_of_a_five_percent_zigzag(last, want):
    # One-price candles 100, 110, 104, 95, 101, 120, 113: the zigzag confirms 110 (104 <= 0.95 * 110), 95
    # (101 >= 1.05 * 95) and 120 (113 <= 0.95 * 120), scoring pole -15, flag 25 there: 0.0. A last close at
    # or above 1.05 * 113 = 118.65 confirms the swing low 113, and the pole 95 -> 120 (25) with the flag
    # 120 -> 113 (7, shorter than half of it) is a bull flag; a rise of less than 5% confirms nothing.
    answers = run(FlagPennant, [100, 110, 104, 95, 101, 120, 113, last])
    assert answers[:6] == [None] * 6 and answers[6:] == [0.0, want]


# One-price candles whose every turn reverses by at least 5%, so that each price but the first two becomes a
# swing pivot and the last price confirms the newest one. Two prices equal within 3% count with the bound, 3%
# of the larger: 100 and 97 are (3 <= 0.03 x 100, though more than 0.03 x 97), 100 and 96.75 are not. A last
# turn short of 5% confirms nothing.
LEVELS = [
    # (class, flat prices, the last bar's answer)
    # DoubleTopBottom: swing highs 100 and 97 around the low 90, confirmed by 91 (<= 0.95 x 97 = 92.15).
    (DoubleTopBottom, [100, 94, 90, 97, 91], -1.0),
    (DoubleTopBottom, [100, 94, 90, 96.75, 91], 0.0),
    (DoubleTopBottom, [100, 94, 90, 97, 92.25], None),
    # TripleTopBottom: highs 100, 97, 97; a first pair 100 and 96.75 is not level.
    (TripleTopBottom, [100, 80, 97, 80, 97, 91], -1.0),
    (TripleTopBottom, [100, 80, 96.75, 80, 97, 91], 0.0),
    # HeadAndShoulders: shoulders 100 and 97 around the head 110, then shoulders 130 and 130 over a neckline of
    # 100 and 97, each against 96.75.
    (HeadAndShoulders, [100, 80, 110, 80, 97, 91], -1.0),
    (HeadAndShoulders, [100, 80, 110, 80, 96.75, 91], 0.0),
    (HeadAndShoulders, [130, 100, 150, 97, 130, 123], -1.0),
    (HeadAndShoulders, [130, 100, 150, 96.75, 130, 123], 0.0),
    # Triangle: highs 120 then 110 fall by more than 3%, lows 100 and 97 are flat: descending; with lows 100
    # and 96.75 neither pair is flat and the lows fall: no triangle.
    (Triangle, [120, 100, 110, 97, 102], -1.0),
    (Triangle, [120, 100, 110, 96.75, 102], 0.0),
    # RectangleRange: highs 100 and 97, lows 80 and 80, the newest a swing low confirmed by 85 (>= 84).
    (RectangleRange, [100, 80, 97, 80, 85], 1.0),
    (RectangleRange, [100, 80, 96.75, 80, 85], 0.0),
    (RectangleRange, [100, 80, 97, 80, 83.75], None),
    # CupAndHandle: rims 100 and 97 around the bottom 80, the handle 90 confirmed by 95 (>= 94.5).
    (CupAndHandle, [100, 80, 97, 90, 95], 1.0),
    (CupAndHandle, [100, 80, 96.75, 90, 95], 0.0),
    (CupAndHandle, [100, 80, 97, 90, 94.25], None),
    # Abcd: A 200, B 164, C 188, D 148 (AB 36, BC 24, CD 40: BC/AB 2/3, CD/BC 5/3); CD and AB are 4 apart,
    # 10% of the longer (and more than 10% of AB); a D of 147.75 puts CD 4.25 from AB, more than 4.025.
    (Abcd, [200, 164, 188, 148, 156], 1.0),
    (Abcd, [200, 164, 188, 147.75, 156], 0.0),
    (Abcd, [200, 164, 188, 148, 155.25], None),
    # Bat: X 100, A 200, B 150, C 175, D 111.4: AB/XA exactly 0.5, its upper bound (BC/AB 0.5, CD/BC 2.544,
    # AD/XA 0.886); B 149.9 makes AB/XA 0.501.
    (Bat, [150, 100, 200, 150, 175, 111.4, 120], 1.0),
    (Bat, [150, 100, 200, 149.9, 175, 111.4, 120], 0.0),
    # ThreeDrives: lead-in 20, drive 1 24, correction 20, drive 2 30, correction 20, drive 3 30 (ratios 1.2,
    # 1.5, 1.5): drives 1 and 2 are 6 apart, 20% of the longer (more than 20% of 24). A drive 1 of 23.75 (and a
    # correction of 19.75 after it) leaves them 6.25 apart.
    (ThreeDrives, [250, 200, 220, 196, 216, 186, 206, 176, 185], 1.0),
    (ThreeDrives, [250, 200, 220, 196.25, 216, 186, 206, 176, 185], 0.0),
    (ThreeDrives, [250, 200, 220, 196, 216, 186, 206, 176, 184.75], 0.0),
]


@pytest.mark.parametrize("cls, prices, want", LEVELS,
                         ids=[f"{c.__name__}-{i}" for i, (c, _, _) in enumerate(LEVELS)])
def test_swing_levels_count_their_bound_relative_to_the_larger(cls, prices, want):
    answers = run(cls, [float(p) for p in prices])
    assert answers[-1] == want
    assert all(a is None or a == 0.0 for a in answers[:-1])
    got = list(cls().batch(*[np.array(prices, dtype=float)] * 4))
    assert (math.isnan(got[-1]) if want is None else got[-1] == want)


# PivotReversal(1, 1) on (high, low, close): the middle candle of three is a pivot high (low) when its high
# (low) is strictly beyond both neighbours'. The pivot high 12 is set on the third bar; a close at 12 does not
# cross it, the next close above it does, from a previous close at the level. Had the fourth close been above
# it already, the fifth, from above, would not cross. The pivot low 8 is the mirror image.
CROSSES = [
    ([(10, 9, 9.5), (12, 9.5, 11), (11, 10, 11), (12.5, 11, 12), (13, 11.5, 12.5)], [0.0, 0.0, 1.0]),
    ([(10, 9, 9.5), (12, 9.5, 11), (11, 10, 11), (12.5, 11, 12.25), (13, 11.5, 12.5)], [0.0, 1.0, 0.0]),
    ([(11, 10, 10.5), (10.5, 8, 9), (10, 9, 9), (9, 7.5, 8), (8.5, 7, 7.5)], [0.0, 0.0, -1.0]),
    ([(11, 10, 10.5), (10.5, 8, 9), (10, 9, 9), (9, 7.5, 7.75), (8.5, 7, 7.5)], [0.0, -1.0, 0.0]),
]


@pytest.mark.parametrize("bars, want", CROSSES)
def test_pivot_reversal_crosses_from_a_close_at_or_behind_the_level(bars, want):
    assert pr_run(PivotReversal(1, 1), bars) == [None, None] + want
    same(list(PivotReversal(1, 1).batch(*hlc(bars))), [NAN, NAN] + want)


# PivotReversal(1, 1) after the pivot high 12 of CROSSES: a one-price bar at 1e308 crosses it (+1.0). One such
# bar is strictly above both neighbours and becomes the level, which the later close 12.25 does not cross; three
# such bars tie with each other, make no pivot, and leave 12 in force, so 12.25 from 10.5 crosses it (+1.0).
HUGE = (1e308, 1e308, 1e308)
PAST_TIES = [
    ([HUGE], [0.0, 1.0, 0.0, 0.0]),
    ([HUGE] * 3, [0.0, 1.0, 0.0, 0.0, 0.0, 1.0]),
]


@pytest.mark.parametrize("burst, want", PAST_TIES, ids=["one bar", "three equal bars"])
def test_pivot_reversal_keeps_its_level_past_a_run_of_equal_highs(burst, want):
    bars = CROSSES[0][0][:3] + burst + [(11, 10, 10.5), (12.5, 11, 12.25)]
    assert pr_run(PivotReversal(1, 1), bars) == [None, None] + want
    same(list(PivotReversal(1, 1).batch(*hlc(bars))), [NAN, NAN] + want)
