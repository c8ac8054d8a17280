"""The candlestick patterns: the 33 of one and two bars (with the long and
short lines) and the 33 of three bars and more (with the windowed close
formations). Every class through the contract harness on candles whose prices
sit on a coarse grid, so that equal levels and the patterns' own bounds come
up often; then the surface the patterns share (signatures, name, repr,
warm-up, the values a class may answer), Doji's bool-only parameter, the
constructor refusals of the close formations and the candle rows of batch.
The rule of each pattern, its firing runs and near misses, are checked in the
core's tables (core/indicators/candlestick/*_patterns_test.cpp); here, last,
the reference's one-line definitions, each on candles that fire it and a
control that flips the answer."""
import math
from array import array
from fractions import Fraction

import numpy as np
import pytest

import brenzo
from harness import (
    ARGUMENT_NOTES,
    class_signature,
    MAX_PERIOD, MAX_PERIOD_TEXT, Case, accepted_tests, bits, contract_tests, invalid_candle, invalid_period,
    refusal_tests,
)

OHLC = ("open", "high", "low", "close")
HLC = ("high", "low", "close")


def grid_candles(n: int = 3000, seed: int = 19) -> dict:
    """Valid candles on a grid of 0.25 with small moves: ties, gaps, dojis and
    flat bars all occur."""
    rng = np.random.default_rng(seed)
    close = 100.0 + 0.25 * np.cumsum(rng.integers(-4, 5, n))
    open_ = np.concatenate([[close[0]], close[:-1]]) + 0.25 * rng.integers(-2, 3, n)
    high = np.maximum(open_, close) + 0.25 * rng.integers(0, 4, n)
    low = np.minimum(open_, close) - 0.25 * rng.integers(0, 4, n)
    flat = rng.random(n) < 0.02
    for col in (open_, high, low):
        col[flat] = close[flat]
    return {"open": open_, "high": high, "low": low, "close": close}


# Runs (open, high, low, close) that form the rarer patterns, planted among
# the grid candles so that every class answers non-zero values in the
# contract; most come from the patterns' own descriptions.
PLANTED = [
    [(10, 10, 8, 8), (10.5, 12.5, 10.5, 12.5)],                                  # kicking
    [(10, 12.25, 9.75, 12), (11, 13.5, 10.75, 12.75), (12, 14.25, 11.75, 13.25)],  # advance block
    [(10, 12.1, 9.9, 12), (13, 13.5, 12.4, 12.5), (12.8, 12.9, 10.9, 11)],       # two crows
    [(10, 12.1, 9.9, 12), (13, 13.5, 12.4, 12.5), (13.2, 13.4, 12.2, 12.3)],     # upside gap two crows
    [(100, 106, 99, 105), (104, 111, 103, 110), (109, 116, 108, 115), (116, 117, 98, 99)],  # three-line strike
    [(110, 111, 99, 100), (108, 109, 95, 101), (96, 98, 94, 97)],                # unique three river
    [(110, 111, 90, 100), (105, 106, 95, 101), (102, 102, 100.45, 100.5)],       # three stars in the south
    [(10, 11.1, 9.9, 11), (11.5, 12.6, 11.4, 12.5), (12, 12.1, 11.1, 11.2)],     # tasuki gap
    [(10, 11.1, 9.9, 11), (11.5, 12.6, 11.4, 12.5), (12, 12.1, 10.4, 10.5)],     # upside gap three methods
    [(12.5, 12.6, 11.4, 11.5), (11, 11.1, 9.9, 10), (10.5, 12.1, 10.4, 12)],     # downside gap three methods
    [(10, 16.5, 9.5, 16), (15, 15.5, 13.5, 14), (14.5, 15, 12.5, 13), (13.5, 14, 11.5, 12),
     (12.5, 17.5, 12.25, 17.25)],                                                # rising three methods
    [(20, 20.5, 13.5, 14), (15, 16.5, 14.5, 16), (15.5, 17.5, 15, 17), (16.5, 18.5, 16, 18),
     (17.5, 17.75, 12.5, 12.75)],                                                # falling three methods
    [(10, 16.5, 9.5, 16), (16.5, 17, 16.25, 17), (16.75, 17.25, 15.5, 16.25), (16.25, 16.75, 14, 15.5),
     (15.5, 18, 15.25, 17.75)],                                                  # mat hold
    [(20, 20.5, 17.5, 18), (17, 17.25, 15.5, 16), (15.5, 16.75, 14, 14.5), (14, 16, 13, 13.5),
     (13.5, 17.75, 13.25, 17.5)],                                                # breakaway
    [(20, 20.5, 17.5, 18), (19, 19.25, 16.5, 17), (18, 18.25, 15.5, 16), (15.5, 16.25, 14, 14.5),
     (16, 17.5, 15.75, 17)],                                                     # ladder bottom
    [(20, 20, 10, 10), (10, 10.25, 5.25, 5.5), (5, 6, 4, 4.5), (6.5, 6.75, 3.5, 3.75)],  # concealing baby swallow
    [(12, 12.5, 9.5, 10), (9.5, 9.75, 9, 9.45), (9.75, 11, 9.6, 10.8)],          # morning doji star
    [(10, 12.5, 9.5, 12), (12.5, 13, 12.25, 12.55), (12.25, 12.4, 11, 11.2)],    # evening doji star
    [(10, 10.5, 9.5, 10.05), (10.6, 11, 10.2, 10.65), (10.3, 10.7, 9.9, 10.32)],  # tristar
    [(13, 13.2, 11.8, 12), (12, 12.1, 10.8, 11), (11, 11.1, 9.9, 10)],           # identical three crows
    [(10, 12.25, 9.75, 12), (11.75, 14.25, 11.75, 14), (14, 14.75, 13.75, 14.25)],  # stalled pattern
    [(15, 21, 9, 12), (15, 20, 10, 12), (13, 19, 11, 14), (12, 18, 10.5, 11)],   # modified hikkake
    [(10, 10.5, 9, 10.5), (10, 11.5, 10, 10.5), (10, 11.5, 9, 10.5)],            # hammer, shooting star, spinning top
]


def planted_grid() -> dict:
    g = grid_candles()
    cols = {k: [] for k in g}
    at = 0
    for run in PLANTED:
        for k in g:
            cols[k].extend(g[k][at:at + 40])
        at += 40
        for bar in run:
            for k, v in zip(("open", "high", "low", "close"), bar):
                cols[k].append(float(v))
    for k in g:
        cols[k].extend(g[k][at:])
    return {k: np.array(v) for k, v in cols.items()}


GRID = planted_grid()

# class name -> (the candle of the first value, the values it may answer besides NaN)
BOTH = {1.0, -1.0, 0.0}
UP, DOWN = {1.0, 0.0}, {-1.0, 0.0}
PATTERNS = {
    # one bar
    "Marubozu": (1, BOTH), "OpeningMarubozu": (1, BOTH), "ClosingMarubozu": (1, BOTH), "BeltHold": (1, BOTH),
    "DragonflyDoji": (1, UP), "GravestoneDoji": (1, DOWN), "LongLeggedDoji": (1, UP), "RickshawMan": (1, UP),
    "Takuri": (1, UP), "SpinningTop": (1, BOTH), "HighWave": (1, UP), "Hammer": (1, UP), "HangingMan": (1, DOWN),
    "InvertedHammer": (1, UP), "ShootingStar": (1, DOWN),
    # a candle against the five before it (the sixth candle is the first scored)
    "LongLine": (6, BOTH), "ShortLine": (6, BOTH),
    # two bars
    "Engulfing": (2, BOTH), "Harami": (2, BOTH), "HaramiCross": (2, BOTH), "HomingPigeon": (2, UP),
    "DojiStar": (2, BOTH), "Kicking": (2, BOTH), "KickingByLength": (2, BOTH), "Tweezer": (2, BOTH),
    "MatchingLow": (2, UP), "Counterattack": (2, BOTH), "SeparatingLines": (2, BOTH),
    "PiercingDarkCloud": (2, BOTH), "OnNeck": (2, DOWN), "InNeck": (2, DOWN), "Thrusting": (2, DOWN),
    # three bars and more
    "MorningEveningStar": (3, BOTH), "EveningDojiStar": (3, DOWN), "MorningDojiStar": (3, UP),
    "AbandonedBaby": (3, BOTH), "Tristar": (3, BOTH), "ThreeSoldiersOrCrows": (3, BOTH),
    "IdenticalThreeCrows": (3, DOWN), "AdvanceBlock": (3, DOWN), "StalledPattern": (3, DOWN),
    "TwoCrows": (3, DOWN), "UpsideGapTwoCrows": (3, DOWN), "ThreeInside": (3, BOTH), "ThreeOutside": (3, BOTH),
    "ThreeLineStrike": (4, BOTH), "StickSandwich": (3, UP), "UniqueThreeRiver": (3, UP),
    "ThreeStarsInSouth": (3, UP), "TasukiGap": (3, BOTH), "UpsideGapThreeMethods": (3, UP),
    "DownsideGapThreeMethods": (3, DOWN), "GapSideBySideWhite": (3, BOTH), "RisingThreeMethods": (5, UP),
    "FallingThreeMethods": (5, DOWN), "MatHold": (5, UP), "Breakaway": (5, BOTH), "LadderBottom": (5, UP),
    "ConcealingBabySwallow": (4, UP), "TowerTopBottom": (3, BOTH), "Hikkake": (3, BOTH),
    "HikkakeModified": (4, BOTH),
}
assert len(PATTERNS) == 62
# Where warmup_period() is not that candle: the lines publish the five
# candles of context.
PUBLISHED_WARMUP = {"LongLine": 5, "ShortLine": 5}


def grid(columns):
    return lambda: [GRID[c] for c in columns]


CASES = [Case(name, getattr(brenzo, name), kind="candle", columns=OHLC, data=grid(OHLC),
              warmup_exact=name not in PUBLISHED_WARMUP) for name in PATTERNS] + [
    Case("Doji", lambda: brenzo.Doji(), kind="candle", columns=OHLC, data=grid(OHLC)),
    Case("Doji(signed)", lambda: brenzo.Doji(True), kind="candle", columns=OHLC, data=grid(OHLC)),
    Case("FryPanBottom", lambda: brenzo.FryPanBottom(), kind="candle", columns=HLC, data=grid(HLC)),
    Case("FryPanBottom(5)", lambda: brenzo.FryPanBottom(5), kind="candle", columns=HLC, data=grid(HLC)),
    Case("DumplingTop", lambda: brenzo.DumplingTop(), kind="candle", columns=HLC, data=grid(HLC)),
    Case("DumplingTop(5)", lambda: brenzo.DumplingTop(5), kind="candle", columns=HLC, data=grid(HLC)),
    Case("NewPriceLines", lambda: brenzo.NewPriceLines(), kind="candle", columns=HLC, data=grid(HLC)),
    Case("NewPriceLines(2)", lambda: brenzo.NewPriceLines(2), kind="candle", columns=HLC, data=grid(HLC)),
]

globals().update(contract_tests(CASES, remembers={}))


# ---- the surface the patterns share ----

ALL_NAMES = list(PATTERNS) + ["Doji", "FryPanBottom", "DumplingTop", "NewPriceLines"]
FORMATIONS = {"FryPanBottom": "(period=9)", "DumplingTop": "(period=9)", "NewPriceLines": "(count=5)"}


@pytest.mark.parametrize("name", ALL_NAMES)
def test_signatures_name_and_repr(name):
    cls = getattr(brenzo, name)
    obj = cls()
    assert obj.name() == name
    assert cls.update.__text_signature__ == "($self, candle)"
    for method in ("reset", "name", "is_ready", "warmup_period"):
        assert getattr(cls, method).__text_signature__ == "($self)"
    if name in FORMATIONS:
        assert cls.__text_signature__ == class_signature(FORMATIONS[name])
        assert cls.batch.__text_signature__ == "($self, high, low, close)"
        assert repr(obj).startswith(f"<brenzo._brenzo.{name} object at ")
    elif name == "Doji":
        assert cls.__text_signature__ == class_signature("(signed=False)")
        assert repr(obj) == "Doji(signed=False)"
    else:
        assert cls.__text_signature__ == class_signature("()")
        assert cls.batch.__text_signature__ == "($self, open, high, low, close)"
        assert repr(obj) == f"{name}()"
    assert not hasattr(obj, "batch_fast")


@pytest.mark.parametrize("name", list(PATTERNS))
def test_answers_only_its_own_values(name):
    warmup, allowed = PATTERNS[name]
    published = PUBLISHED_WARMUP.get(name, warmup)
    obj = getattr(brenzo, name)()
    assert obj.warmup_period() == published
    out = obj.batch(*(GRID[c] for c in OHLC))
    assert all(math.isnan(v) for v in out[: warmup - 1])
    seen = {v for v in out[warmup - 1:]}
    assert seen <= allowed, seen - allowed
    assert obj.warmup_period() == published


def test_every_pattern_fires_on_the_contract_data():
    # Otherwise the contract would compare zeros only.
    quiet = [n for n in PATTERNS if not any(v != 0.0 for v in getattr(brenzo, n)().batch(*(GRID[c] for c in OHLC))
                                            if not math.isnan(v))]
    assert quiet == []
    for make in (lambda: brenzo.Doji(True), brenzo.FryPanBottom, brenzo.DumplingTop, brenzo.NewPriceLines):
        obj = make()
        cols = [GRID[c] for c in (OHLC if isinstance(obj, brenzo.Doji) else HLC)]
        assert any(v not in (0.0,) and not math.isnan(v) for v in obj.batch(*cols))


# ---- Doji's bool-only parameter ----

def test_doji_signed_by_position_or_keyword():
    for obj in (brenzo.Doji(True), brenzo.Doji(signed=True), brenzo.Doji(np.bool_(True))):
        assert obj.is_signed() is True
        assert repr(obj) == "Doji(signed=True)"
        assert obj.update((9.0, 10.0, 0.0, 9.0, 0.0, 0)) == 1.0  # body in the upper third
        obj.reset()
        assert obj.is_signed() is True and not obj.is_ready()
    plain = brenzo.Doji()
    assert plain.is_signed() is False
    assert plain.update((9.0, 10.0, 0.0, 9.0, 0.0, 0)) == 1.0
    assert brenzo.Doji(False).update((1.0, 10.0, 0.0, 1.0, 0.0, 0)) == 1.0
    assert brenzo.Doji(True).update((1.0, 10.0, 0.0, 1.0, 0.0, 0)) == -1.0


@pytest.mark.parametrize("bad", [1, 0, None, 1.0, "True"], ids=repr)
def test_doji_signed_refuses_what_is_no_bool(bad):
    with pytest.raises(TypeError) as info:
        brenzo.Doji(bad)
    if ARGUMENT_NOTES:
        assert "signed" in str(info.value) or "signed" in "".join(getattr(info.value, "__notes__", []))
    with pytest.raises(TypeError):
        brenzo.Doji(signed=bad)


# ---- the close formations' parameters ----

globals().update(refusal_tests([
    ("FryPanBottom(4)", lambda: brenzo.FryPanBottom(4), ValueError,
     invalid_period("frying pan bottom needs period >= 5")),
    ("FryPanBottom(0)", lambda: brenzo.FryPanBottom(0), ValueError,
     invalid_period("frying pan bottom needs period >= 5")),
    ("FryPanBottom(MAX+1)", lambda: brenzo.FryPanBottom(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("FryPanBottom(-1)", lambda: brenzo.FryPanBottom(-1), OverflowError, None),
    ("FryPanBottom(9.0)", lambda: brenzo.FryPanBottom(9.0), TypeError, None),
    ("DumplingTop(4)", lambda: brenzo.DumplingTop(4), ValueError, invalid_period("dumpling top needs period >= 5")),
    ("DumplingTop(MAX+1)", lambda: brenzo.DumplingTop(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("NewPriceLines(1)", lambda: brenzo.NewPriceLines(1), ValueError,
     invalid_period("new price lines count must be >= 2")),
    ("NewPriceLines(0)", lambda: brenzo.NewPriceLines(0), ValueError,
     invalid_period("new price lines count must be >= 2")),
    ("NewPriceLines(MAX+1)", lambda: brenzo.NewPriceLines(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("NewPriceLines(-1)", lambda: brenzo.NewPriceLines(-1), OverflowError, None),
    ("Marubozu(1)", lambda: brenzo.Marubozu(1), TypeError, None),
]))

globals().update(accepted_tests([
    ("FryPanBottom(5)", lambda: brenzo.FryPanBottom(5), "warmup_period", 5),
    ("FryPanBottom(period=12)", lambda: brenzo.FryPanBottom(period=12), "warmup_period", 12),
    ("FryPanBottom(MAX)", lambda: brenzo.FryPanBottom(MAX_PERIOD), "warmup_period", MAX_PERIOD),
    ("DumplingTop()", lambda: brenzo.DumplingTop(), "warmup_period", 9),
    ("NewPriceLines(2)", lambda: brenzo.NewPriceLines(2), "warmup_period", 2),
    ("NewPriceLines(count=MAX)", lambda: brenzo.NewPriceLines(count=MAX_PERIOD), "warmup_period", 2),
]))


# ---- candles and candle rows ----

BLACK = (10.0, 10.5, 8.5, 9.0, 0.0, 0)
WHITE = (8.5, 11.0, 8.0, 10.5, 0.0, 0)     # engulfs BLACK
BLACK2 = (11.0, 11.5, 8.0, 8.25, 0.0, 0)   # engulfs WHITE, not BLACK


def columns(*candles):
    return [array("d", [c[k] for c in candles]) for k in range(4)]


def test_a_rejected_candle_changes_nothing():
    e = brenzo.Engulfing()
    assert e.update(BLACK) is None
    with pytest.raises(ValueError) as info:
        e.update((10.0, 9.0, 9.5, 9.5, 0.0, 0))
    assert str(info.value) == invalid_candle("high must be >= low")
    assert not e.is_ready()
    assert e.update(WHITE) == 1.0  # scored against BLACK, the last valid candle
    assert e.update({"open": 11.0, "high": 11.5, "low": 8.0, "close": 8.25, "volume": 0.0}) == -1.0


def test_a_non_finite_price_is_a_candle_error():
    for obj in (brenzo.Marubozu(), brenzo.Engulfing(), brenzo.LongLine(), brenzo.NewPriceLines()):
        with pytest.raises(ValueError) as info:
            obj.update((math.nan, 1.0, 0.0, 0.5, 0.0, 0))
        assert str(info.value) == invalid_candle("open, high, low, close must all be finite")
        assert not obj.is_ready()


def test_two_bar_batch_continues_from_update():
    fresh = brenzo.Engulfing().batch(*columns(BLACK, WHITE, BLACK2))
    assert math.isnan(fresh[0]) and list(fresh[1:]) == [1.0, -1.0]
    e = brenzo.Engulfing()
    e.update(BLACK)
    assert list(e.batch(*columns(WHITE, BLACK2))) == [1.0, -1.0]


def test_a_bad_row_ends_batch_with_the_rows_before_applied():
    e = brenzo.Engulfing()
    bad = (9.0, 9.5, 10.0, 9.25, 0.0, 0)  # high below low
    with pytest.raises(ValueError) as info:
        e.batch(*columns(WHITE, WHITE, BLACK, bad, WHITE))
    assert str(info.value) == invalid_candle("high must be >= low")
    assert e.is_ready()
    assert e.update(WHITE) == 1.0  # against row 2 (BLACK)
    one = brenzo.Marubozu()
    with pytest.raises(ValueError) as info:
        one.batch(*columns((5.0, 100.0, 0.0, 95.0), (math.inf, 1.0, 0.0, 0.5)))
    assert str(info.value) == invalid_candle("open, high, low, close must all be finite")
    assert one.is_ready()


@pytest.mark.parametrize("row, text", [
    ((1.0, 2.0, 0.0, 3.0), "high must be >= open and >= close"),
    ((1.0, 2.0, 0.5, 0.0), "low must be <= open and <= close"),
    ((1.0, 0.0, 0.5, 1.0), "high must be >= low"),
    ((1.0, 2.0, math.nan, 1.0), "open, high, low, close must all be finite"),
])
def test_row_texts(row, text):
    with pytest.raises(ValueError) as info:
        brenzo.ThreeInside().batch(*columns((1.0, 2.0, 0.0, 1.5), row))
    assert str(info.value) == invalid_candle(text)


@pytest.mark.parametrize("hlc, text", [
    ((2.0, 0.0, 3.0), "high must be >= open and >= close"),
    ((2.0, 0.5, 0.0), "low must be <= open and <= close"),
    ((0.0, 0.5, 3.0), "high must be >= low"),
    ((2.0, 0.0, math.nan), "open, high, low, close must all be finite"),
])
def test_three_column_row_texts(hlc, text):
    with pytest.raises(ValueError) as info:
        brenzo.FryPanBottom(5).batch(array("d", [hlc[0]]), array("d", [hlc[1]]), array("d", [hlc[2]]))
    assert str(info.value) == invalid_candle(text)


def test_unequal_and_empty_columns_leave_the_state():
    e = brenzo.Engulfing()
    e.update(BLACK)
    with pytest.raises(ValueError) as info:
        e.batch([1.0] * 3, [2.0] * 3, [0.0] * 3, [1.0] * 2)
    assert str(info.value) == "open, high, low, close must be equal length"
    assert len(e.batch([], [], [], [])) == 0
    assert not e.is_ready()
    assert e.update(WHITE) == 1.0
    f = brenzo.NewPriceLines()
    with pytest.raises(ValueError) as info:
        f.batch([1.0] * 3, [0.0] * 2, [0.5] * 3)
    assert str(info.value) == "high, low, close must be equal length"


def test_three_column_batch_reads_the_close():
    # The close formations build each row with open = close.
    f = brenzo.FryPanBottom(5)
    closes = [10.0, 8.0, 7.0, 9.0, 11.0, 12.0, 13.0]
    out = f.batch(array("d", [c + 1 for c in closes]), array("d", [c - 1 for c in closes]), array("d", closes))
    assert [v for v in out[4:]] == [1.0, 1.0, 0.0] and all(math.isnan(v) for v in out[:4])
    n = brenzo.NewPriceLines(2)
    out = n.batch(*(array("d", v) for v in ([11.0, 12.0, 13.0], [9.0, 10.0, 11.0], [10.0, 11.0, 12.0])))
    assert math.isnan(out[0]) and list(out[1:]) == [0.0, -1.0]


# ---- the whole-column batch against update ----

BIG = 1.7976931348623157e308


def grid_rows(n: int, seed: int) -> list:
    """grid_candles as a list of (open, high, low, close)."""
    g = grid_candles(n, seed)
    return [tuple(float(g[k][i]) for k in OHLC) for i in range(n)]


def hazard_grid(n: int = 257, seed: int = 23) -> list:
    """Grid rows with bars whose arithmetic leaves the finite range (a range
    of twice the largest double, prices at the largest double), signed zeros
    and subnormals."""
    rows = grid_rows(n, seed)
    odd = [(-BIG, BIG, -BIG, BIG), (BIG, BIG, BIG, BIG), (BIG, BIG, -BIG, -BIG), (-0.0, 0.0, -0.0, 0.0),
           (0.0, 5e-324, -5e-324, -0.0), (1e308, 1.5e308, -1e308, -1e308)]
    for k, bar in enumerate(odd):
        for at in (17 + 37 * k, 18 + 37 * k):
            if at < n:
                rows[at] = bar
    return rows


def cols_of(rows: list) -> list:
    return [array("d", [r[k] for r in rows]) for k in range(4)]


def bit_list(values) -> list:
    return [bits(v) for v in values]


def update_answers(obj, rows) -> list:
    out = []
    for r in rows:
        v = obj.update((*r, 0.0, 0))
        out.append(math.nan if v is None else v)
    return out


ROAD_CLASSES = list(PATTERNS) + ["Doji"]


def make_pattern(name):
    return brenzo.Doji(True) if name == "Doji" else getattr(brenzo, name)()


@pytest.mark.parametrize("name", ROAD_CLASSES)
def test_batch_splits_and_starts_agree_with_update(name):
    rows = hazard_grid()
    tail = grid_rows(12, 3)
    for warm in range(7):  # from a fresh object and after 1 to 6 updates
        before = rows[len(rows) - warm:]
        ref_obj = make_pattern(name)
        update_answers(ref_obj, before)
        ref = update_answers(ref_obj, rows)
        ready = ref_obj.is_ready()
        # The state: the next answers are those of the object fed by update.
        ref_tail = bit_list(update_answers(ref_obj, tail))
        for cut in (0, 1, 2, 3, 4, 5, 6, 7, 130, 255, 256, 257):
            obj = make_pattern(name)
            update_answers(obj, before)
            got = list(obj.batch(*cols_of(rows[:cut]))) + list(obj.batch(*cols_of(rows[cut:])))
            assert bit_list(got) == bit_list(ref), (warm, cut)
            assert obj.is_ready() == ready
            assert bit_list(update_answers(obj, tail)) == ref_tail, (warm, cut)


FINITE_TEXT = "open, high, low, close must all be finite"


def with_price(k: int, v: float) -> tuple:
    row = [1.0, 2.0, 0.0, 1.5]
    row[k] = v
    return tuple(row)


# Each price NaN of either sign and infinite, then each order rule broken.
BAD_ROWS = [(with_price(k, v), FINITE_TEXT) for k in range(4) for v in (math.nan, -math.nan)] + [
    (with_price(0, math.inf), FINITE_TEXT),
    (with_price(1, -math.inf), FINITE_TEXT),
    (with_price(2, -math.inf), FINITE_TEXT),
    (with_price(3, math.inf), FINITE_TEXT),
    ((1.0, 0.0, 2.0, 1.0), "high must be >= low"),
    ((1.0, 2.0, 0.0, 2.5), "high must be >= open and >= close"),
    ((2.5, 2.0, 0.0, 1.0), "high must be >= open and >= close"),
    ((-1.0, 2.0, 0.0, 1.0), "low must be <= open and <= close"),
    ((1.0, 2.0, 0.5, 0.0), "low must be <= open and <= close"),
]


@pytest.mark.parametrize("name", ROAD_CLASSES)
def test_bad_row_anywhere_ends_batch_after_the_rows_before(name):
    plain = grid_rows(40, 31)
    starts = ((0, plain), (3, plain), (0, hazard_grid(40, 31)))
    probe_rows = plain[:8]
    for at in (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 38, 39):
        for bad, text in BAD_ROWS:
            for warm, rows in starts:
                obj = make_pattern(name)
                update_answers(obj, rows[:warm])
                hit = rows[:at] + [bad] + rows[at + 1:]
                with pytest.raises(ValueError) as info:
                    obj.batch(*cols_of(hit))
                assert str(info.value) == invalid_candle(text)
                ref = make_pattern(name)
                update_answers(ref, rows[:warm] + rows[:at])
                assert obj.is_ready() == ref.is_ready(), (at, bad)
                assert bit_list(update_answers(obj, probe_rows)) == bit_list(update_answers(ref, probe_rows)), \
                    (at, bad)


# ---- the one-line definitions, each with a control that flips its answer ----

def mirrored(bars, level=30.0):
    """The bars reflected about level/2: white turns black, highs turn lows."""
    return [(level - o, level - l, level - h, level - c) for o, h, l, c in bars]


RISING_METHODS = [(10, 12.2, 9.8, 12), (12.5, 12.6, 11.4, 11.6), (11.9, 12, 11, 11.2), (10.5, 10.6, 9.5, 9.6),
                  (9.8, 12.5, 9.7, 12.4)]
RISING_METHODS_OUTSIDE = RISING_METHODS[:3] + [(9.7, 9.75, 9.0, 9.1)] + RISING_METHODS[4:]
STALLED = [(10, 11.2, 9.8, 11), (11, 12.2, 10.9, 12)]
ADVANCE = [(10, 20, 9.5, 11), (10.5, 11.8, 10.4, 11.4)]
SOUTH = [(110, 111, 90, 100), (105, 106, 95, 101)]
BABY_SIDES = ((10, 10.5, 8.5, 9), (8.5, 9.5, 8.5, 9.25))
MAT = [(10, 12.1, 9.9, 12), (12.3, 12.8, 12.2, 12.6), (11.8, 12.0, 11.5, 11.6), (11.6, 11.9, 11.2, 11.7),
       (11.8, 13.1, 11.7, 13)]
STRIKE = [(100, 106, 99, 105), (104, 111, 103, 110), (109, 116, 108, 115)]
SOLDIERS = [(10, 11.2, 9.9, 11), (10.5, 12.2, 10.4, 12)]

# (class, bars oldest first as (open, high, low, close), the last bar's answer by the rule)
DEFINITIONS = [
    # TwoCrows: bar 1 need only be white; a short body with long shadows fires, a black bar 1 does not.
    ("TwoCrows", [(10, 12, 9, 10.5), (11.5, 12, 10.8, 11), (11.2, 11.3, 10.1, 10.2)], -1.0),
    ("TwoCrows", [(10.5, 12, 9, 10), (11.5, 12, 10.8, 11), (11.2, 11.3, 10.1, 10.2)], 0.0),
    # StalledPattern: bar 3 may open far above bar 2's close, not more than a tenth of bar 2's range (0.13) below.
    ("StalledPattern", STALLED + [(13, 13.6, 12.9, 13.1)], -1.0),
    ("StalledPattern", STALLED + [(11.9, 12.5, 11.6, 12.05)], -1.0),
    ("StalledPattern", STALLED + [(11.8, 12.5, 11.6, 12.05)], 0.0),
    # AdvanceBlock: bar 1's upper shadow (9) is not read; bar 3's (0.6, then 0.3) against bar 2's (0.4) decides.
    ("AdvanceBlock", ADVANCE + [(11, 12.4, 10.9, 11.8)], -1.0),
    ("AdvanceBlock", ADVANCE + [(11, 12.1, 10.9, 11.8)], 0.0),
    # ThreeStarsInSouth: bar 3's body (9.5) may outgrow bar 2's (4); its range must lie strictly inside bar 2's.
    ("ThreeStarsInSouth", SOUTH + [(105.5, 105.5, 96, 96)], 1.0),
    ("ThreeStarsInSouth", SOUTH + [(106, 106, 96, 96)], 0.0),
    # RisingThreeMethods: bar 4 closes below bar 1's low, its body still reaching into bar 1's range; a body
    # wholly below that range stops it. FallingThreeMethods is the mirror image.
    ("RisingThreeMethods", RISING_METHODS, 1.0),
    ("RisingThreeMethods", RISING_METHODS_OUTSIDE, 0.0),
    ("FallingThreeMethods", mirrored(RISING_METHODS), -1.0),
    ("FallingThreeMethods", mirrored(RISING_METHODS_OUTSIDE), 0.0),
    # MatHold: only bar 2 gaps above bar 1's close; bars 3 and 4 lie below it, above the middle of bar 1's body.
    ("MatHold", MAT, 1.0),
    ("MatHold", [MAT[0], (11.9, 12.8, 11.8, 12.6)] + MAT[2:], 0.0),
    # AbandonedBaby: the middle bar's open and close within 0.1% of the price (0.008 of 0.008008), whatever its
    # range: no doji by the Doji rule fires, a doji by that rule with a body of 0.02 does not.
    ("AbandonedBaby", [BABY_SIDES[0], (8, 8.03, 7.98, 8.008), BABY_SIDES[1]], 1.0),
    ("AbandonedBaby", [BABY_SIDES[0], (8, 8.2, 7.8, 8.02), BABY_SIDES[1]], 0.0),
    # ThreeLineStrike: bar 4 must open strictly beyond bar 3's close.
    ("ThreeLineStrike", STRIKE + [(116, 117, 98, 99)], 1.0),
    ("ThreeLineStrike", STRIKE + [(115, 117, 98, 99)], 0.0),
    # IdenticalThreeCrows: an open 0.005 from the close before is within 0.1% of 11.005, 0.02 is not.
    ("IdenticalThreeCrows", [(12, 12.1, 10.9, 11), (11.005, 11.1, 9.9, 10), (10, 10.1, 8.9, 9)], -1.0),
    ("IdenticalThreeCrows", [(12, 12.1, 10.9, 11), (11.02, 11.1, 9.9, 10), (10, 10.1, 8.9, 9)], 0.0),
    # StickSandwich: bar 3 closes within a tenth of bar 1's range (1.2) of its close: 0.5 away fires, 1.5 not.
    ("StickSandwich", [(110, 111, 99, 100), (102, 112, 101, 111), (112, 113, 99, 100.5)], 1.0),
    ("StickSandwich", [(110, 111, 99, 100), (102, 112, 101, 111), (112, 113, 99, 101.5)], 0.0),
    # ThreeInside and ThreeOutside: the third bar closing beyond must have the second bar's colour.
    ("ThreeInside", [(110, 111, 99, 100), (101, 109, 100.5, 108), (105, 113, 104, 112)], 1.0),
    ("ThreeInside", [(110, 111, 99, 100), (101, 109, 100.5, 108), (114, 115, 110, 111)], 0.0),
    ("ThreeOutside", [(105, 106, 99, 100), (99, 112, 98, 111), (111, 114, 110, 113)], 1.0),
    ("ThreeOutside", [(105, 106, 99, 100), (99, 112, 98, 111), (114, 115, 111, 112)], 0.0),
    # The doji stars: bar 3 closes more than 30% of bar 1's body (0.6) beyond bar 1's close.
    ("EveningDojiStar", [(10, 12.5, 9.5, 12), (12.5, 13, 12.25, 12.55), (12.25, 12.4, 11, 11.35)], -1.0),
    ("EveningDojiStar", [(10, 12.5, 9.5, 12), (12.5, 13, 12.25, 12.55), (12.25, 12.4, 11, 11.45)], 0.0),
    ("MorningDojiStar", [(12, 12.5, 9.5, 10), (9.5, 9.75, 9, 9.45), (9.75, 11, 9.6, 10.8)], 1.0),
    ("MorningDojiStar", [(12, 12.5, 9.5, 10), (9.5, 9.75, 9, 9.45), (9.75, 11, 9.6, 10.55)], 0.0),
    # GapSideBySideWhite: opens within a tenth of bar 2's range (0.12), neither body more than twice the other.
    ("GapSideBySideWhite", [(10, 10.5, 9.5, 10.2), (11, 12, 10.8, 11.5), (11.1, 12.2, 11, 11.9)], 1.0),
    ("GapSideBySideWhite", [(10, 10.5, 9.5, 10.2), (11, 12, 10.8, 11.5), (11.1, 12.3, 11, 12.2)], 0.0),
    ("GapSideBySideWhite", [(10, 10.5, 9.5, 10.2), (11, 12, 10.8, 11.5), (11.2, 12.2, 11.1, 11.9)], 0.0),
    # ThreeSoldiersOrCrows: each bar opens inside the body before it; a gap above bar 2's close stops it.
    ("ThreeSoldiersOrCrows", SOLDIERS + [(11.5, 13.2, 11.4, 13)], 1.0),
    ("ThreeSoldiersOrCrows", SOLDIERS + [(12.1, 13.2, 12.0, 13)], 0.0),
    # MorningEveningStar: the star's body (0.75) at most half of each neighbour's: bar 3's 1.25 is too short.
    ("MorningEveningStar", [(10, 10.5, 7.5, 8), (7, 7.75, 6.75, 7.75), (7.5, 9, 7.25, 9)], 1.0),
    ("MorningEveningStar", [(10, 10.5, 7.5, 8), (7, 7.75, 6.75, 7.75), (7.5, 9, 7.25, 8.75)], 0.0),
    # Kicking: bodies of at least 95% of the range (0.98 and 0.97 fire, 0.9 does not).
    ("Kicking", [(10, 10, 9, 9.02), (10.5, 11.5, 10.5, 11.47)], 1.0),
    ("Kicking", [(10, 10, 9, 9.02), (10.5, 11.5, 10.5, 11.4)], 0.0),
]


@pytest.mark.parametrize("name, bars, expected", DEFINITIONS,
                         ids=[f"{n}-{i}" for i, (n, _, _) in enumerate(DEFINITIONS)])
def test_each_definition_holds_with_its_control(name, bars, expected):
    obj = getattr(brenzo, name)()
    answers = [obj.update((float(o), float(h), float(l), float(c), 0.0, 0)) for o, h, l, c in bars]
    assert answers[-1] == expected


def test_the_abandoned_babys_middle_bar_needs_no_doji():
    # The middle bar of the firing row above: body 0.008 over a range of 0.05.
    assert brenzo.Doji().update((8.0, 8.03, 7.98, 8.008, 0.0, 0)) == 0.0


# FryPanBottom with period 9 (q = 2): the first lowest close at positions 2 to 6 fires, at 1 or 7 it does not.
# DumplingTop is the mirror image about 10.
PAN_CLOSES = [
    ([10, 9.9, 9.8, 9.7, 9.6, 9.5, 9.0, 9.4, 11], 1.0),
    ([10, 9.9, 9.8, 9.7, 9.6, 9.5, 9.4, 9.0, 11], 0.0),
    ([10, 9.5, 9.0, 9.6, 9.7, 9.8, 9.9, 9.95, 11], 1.0),
    ([10, 9.0, 9.5, 9.6, 9.7, 9.8, 9.9, 9.95, 11], 0.0),
]


@pytest.mark.parametrize("closes, expected", PAN_CLOSES)
def test_rounded_formations_take_positions_q_to_period_minus_q_minus_1(closes, expected):
    for cls, prices, answer in ((brenzo.FryPanBottom, closes, expected),
                                (brenzo.DumplingTop, [20.0 - x for x in closes], -expected)):
        obj = cls(9)
        answers = [obj.update((x, x, x, x, 0.0, 0)) for x in map(float, prices)]
        assert answers[-1] == answer and answers[-2] is None


# ---- the reference sentences ----
# Each sentence of the reference on candles worked by hand: a run that fires it where the sentence says the
# ends count (or strictly inside where it says they do not), and a control one step past that end which
# flips the answer. Prices on a quarter grid, so that every body and bound is exact.

PIERCING = (12, 12.5, 9.5, 10)             # black: low 9.5, middle of the body 11, open 12
DARK_CLOUD = (18, 20.5, 17.5, 20)          # white: high 20.5, middle of the body 19, open 18
CROWS_12 = [(10, 11.25, 9.75, 11), (12.5, 12.75, 11.25, 11.5)]       # bodies 10..11 and 11.5..12.5
BLOCK_12 = [(10, 12, 9.75, 11), (11, 12.25, 10.75, 11.75)]           # bar 2 opens at bar 1's close
SOLDIERS_12 = [(10, 11.25, 9.75, 11), (11, 12.25, 10.75, 12)]        # bar 2 opens at bar 1's close
TASUKI_12 = [(10, 11.25, 9.75, 11), (11.5, 12.75, 11.25, 12.5)]      # white, white, gap 11..11.5
DOWNSIDE_12 = [(12.5, 12.75, 11.25, 11.5), (11, 11.25, 9.75, 10)]    # black, black, gap 11..11.5
BREAKAWAY_14 = [(20, 20.25, 18.75, 19), (18, 18.25, 16.75, 17), (17, 17.5, 15.5, 16), (16, 16.25, 14.5, 15)]
HIKKAKE_1 = (15, 22, 8, 15)
SOUTH_1 = (110, 111, 90, 100)
SOUTH_3 = (102, 102, 100.45, 100.5)
WHITE_12 = (10, 12.25, 9.75, 12)            # white: body 10..12
OUTSIDE_12 = [(105, 106, 99, 100), (100, 112, 98, 111)]                # black 100..105, then white 100..111
BABY_1 = (1100, 1110, 1050, 1060)
BABY_3 = (1030, 1080, 1020, 1070)
SIDE_2 = (12, 20, 10, 14)                   # white, range 10
NECK_1 = (120, 120, 100, 105)               # black, range 20, low 100
NECK_HALF = (115, 120, 100, 105)            # black, body 10 of a range of 20
NECK_SHORT = (114.75, 120, 100, 105)        # black, body 9.75 of a range of 20
METHODS_1 = (10, 20, 10, 15)                # white, body 5 of a range of 10
METHODS_LOW = [METHODS_1, (13, 13.25, 12.25, 12.5), (12, 12.25, 11.25, 11.5)]
METHODS_HIGH = [(19.5, 19.75, 18.75, 19), (18.5, 18.75, 17.75, 18), (18.25, 21, 18.25, 21)]
SANDWICH_12 = [(110, 110, 100, 100), (102, 112, 101, 111)]
RIVER_1 = (110, 111, 99, 100)
TRI_1 = (10, 10.5, 9.5, 10.05)
STRIKE_12 = [(100, 106, 99, 105), (104, 111, 103, 110)]

# (class, bars oldest first as (open, high, low, close), the last bar's answer by the sentence)
SENTENCES = [
    # PiercingDarkCloud: the close strictly between the middle of the first body and the first open.
    ("PiercingDarkCloud", [PIERCING, (9, 11.75, 8.75, 11.5)], 1.0),
    ("PiercingDarkCloud", [PIERCING, (9, 12.25, 8.75, 12)], 0.0),        # closes at the first open
    ("PiercingDarkCloud", [PIERCING, (9, 11.25, 8.75, 11)], 0.0),        # closes at the middle
    ("PiercingDarkCloud", [PIERCING, (9.5, 11.75, 9.25, 11.5)], 0.0),    # opens at the low, not below it
    ("PiercingDarkCloud", [DARK_CLOUD, (21, 21.25, 18.25, 18.5)], -1.0),
    ("PiercingDarkCloud", [DARK_CLOUD, (21, 21.25, 17.75, 18)], 0.0),    # closes at the first open
    # TwoCrows: bar 3 opens strictly inside 11.5..12.5 and closes strictly inside 10..11.
    ("TwoCrows", CROWS_12 + [(12, 12.25, 10.25, 10.5)], -1.0),
    ("TwoCrows", CROWS_12 + [(12.5, 12.75, 10.25, 10.5)], 0.0),          # opens at bar 2's open
    ("TwoCrows", CROWS_12 + [(11.5, 11.75, 10.25, 10.5)], 0.0),          # opens at bar 2's close
    ("TwoCrows", CROWS_12 + [(12, 12.25, 9.75, 10)], 0.0),               # closes at bar 1's open
    ("TwoCrows", CROWS_12 + [(12, 12.25, 10.75, 11)], 0.0),              # closes at bar 1's close
    # AdvanceBlock: bars 2 and 3 open at the close before them (bodies 1, 0.75, 0.5; upper shadows 0.5 and
    # 0.5); a bar 3 opening 0.25 above bar 2's close does not count.
    ("AdvanceBlock", BLOCK_12 + [(11.75, 12.75, 11.5, 12.25)], -1.0),
    ("AdvanceBlock", BLOCK_12 + [(12, 13, 11.75, 12.25)], 0.0),
    # ThreeSoldiersOrCrows: bar 2 opens at bar 1's close, bar 3 at bar 2's open; a bar 3 opening above bar
    # 2's close does not count. The crows are the mirror image.
    ("ThreeSoldiersOrCrows", SOLDIERS_12 + [(11, 13.25, 10.75, 13)], 1.0),
    ("ThreeSoldiersOrCrows", SOLDIERS_12 + [(12.25, 13.25, 12, 13)], 0.0),
    ("ThreeSoldiersOrCrows", mirrored(SOLDIERS_12 + [(11, 13.25, 10.75, 13)]), -1.0),
    ("ThreeSoldiersOrCrows", mirrored(SOLDIERS_12 + [(12.25, 13.25, 12, 13)]), 0.0),
    # ThreeLineStrike: bar 2 opens at bar 1's open, bar 3 at bar 2's close; 0.5 above that close it does not.
    ("ThreeLineStrike", [(100, 106, 99, 105), (100, 111, 99, 110), (110, 116, 109, 115), (116, 117, 98, 99)],
     1.0),
    ("ThreeLineStrike", [(100, 106, 99, 105), (100, 111, 99, 110), (110.5, 116, 110, 115), (116, 117, 98, 99)],
     0.0),
    # ThreeStarsInSouth: bar 2 opens at bar 1's open (body 9 against 10); 0.25 above it, it does not.
    ("ThreeStarsInSouth", [SOUTH_1, (110, 111, 95, 101), SOUTH_3], 1.0),
    ("ThreeStarsInSouth", [SOUTH_1, (110.25, 111, 95, 101), SOUTH_3], 0.0),
    # Harami: a shorter body that meets an end of the previous body fires; 0.25 past that end it does not.
    ("Harami", [(12, 12.25, 9.75, 10), (10, 11.25, 9.75, 11)], 1.0),
    ("Harami", [(12, 12.25, 9.75, 10), (9.75, 11.25, 9.5, 11)], 0.0),
    ("Harami", [(10, 12.25, 9.75, 12), (12, 12.25, 10.75, 11)], -1.0),
    ("Harami", [(10, 12.25, 9.75, 12), (12.25, 12.5, 10.75, 11)], 0.0),
    # HomingPigeon: the shorter black body may share either end of the first (12..10); past it, it may not.
    ("HomingPigeon", [PIERCING, (12, 12.25, 10.75, 11)], 1.0),
    ("HomingPigeon", [PIERCING, (11, 11.25, 9.75, 10)], 1.0),
    ("HomingPigeon", [PIERCING, (12.25, 12.5, 10.75, 11)], 0.0),
    # HaramiCross: a doji at the top end of a white body (10..12) counts, above it not; a doji needs a range;
    # after a black bar +1.0, after a one-price bar -1.0.
    ("HaramiCross", [(10, 12.25, 9.75, 12), (12, 12.5, 11.5, 12)], -1.0),
    ("HaramiCross", [(10, 12.25, 9.75, 12), (12.25, 12.5, 11.5, 12.25)], 0.0),
    ("HaramiCross", [(10, 12.25, 9.75, 12), (12, 12, 12, 12)], 0.0),
    ("HaramiCross", [(12, 12.25, 9.75, 10), (10, 10.5, 9.5, 10)], 1.0),
    ("HaramiCross", [(11, 11, 11, 11), (11, 11.5, 10.5, 11)], -1.0),
    # ThreeInside: the harami's bar 2 opens at bar 1's close; bar 3 must close strictly above bar 1's open.
    ("ThreeInside", [(110, 111, 99, 100), (100, 109, 99.5, 108), (105, 113, 104, 112)], 1.0),
    ("ThreeInside", [(110, 111, 99, 100), (100, 109, 99.5, 108), (105, 113, 104, 110)], 0.0),
    ("ThreeInside", [(110, 111, 99, 100), (99.5, 109, 99, 108), (105, 113, 104, 112)], 0.0),
    # Hikkake: bar 2 strictly inside bar 1; sharing its high stops it, and so does a breakout sharing a low.
    ("Hikkake", [(15, 20, 10, 15), (15, 18, 12, 15), (13, 17, 11, 12)], 1.0),
    ("Hikkake", [(15, 20, 10, 15), (15, 20, 12, 15), (13, 17, 11, 12)], 0.0),
    ("Hikkake", [(15, 20, 10, 15), (15, 18, 12, 15), (13, 17, 12, 12.5)], 0.0),
    ("Hikkake", [(15, 20, 10, 15), (15, 18, 12, 15), (16, 19, 13, 18)], -1.0),
    # HikkakeModified: bar 2 (10..20, a fifth is 2) closes at 12, the bound, and fires; bar 3 sharing bar 2's
    # high is no inside bar; a close of 12.5 is outside the lowest fifth; a close at 18 fires upward.
    ("HikkakeModified", [HIKKAKE_1, (15, 20, 10, 12), (14, 18, 12, 15), (13, 17, 11, 12)], 1.0),
    ("HikkakeModified", [HIKKAKE_1, (15, 20, 10, 12), (14, 20, 12, 15), (13, 17, 11, 12)], 0.0),
    ("HikkakeModified", [HIKKAKE_1, (15, 20, 10, 12.5), (14, 18, 12, 15), (13, 17, 11, 12)], 0.0),
    ("HikkakeModified", [HIKKAKE_1, (15, 20, 10, 18), (14, 18, 12, 15), (16, 19, 13, 18)], -1.0),
    # TasukiGap: bar 3 opens strictly inside 11.5..12.5 and closes strictly inside the gap 11..11.5.
    ("TasukiGap", TASUKI_12 + [(12, 12.25, 11, 11.25)], 1.0),
    ("TasukiGap", TASUKI_12 + [(12, 12.25, 10.75, 11)], 0.0),            # closes at bar 1's close
    ("TasukiGap", TASUKI_12 + [(12, 12.25, 11.25, 11.5)], 0.0),          # closes at bar 2's open
    ("TasukiGap", TASUKI_12 + [(12.5, 12.75, 11, 11.25)], 0.0),          # opens at bar 2's close
    ("TasukiGap", mirrored(TASUKI_12 + [(12, 12.25, 11, 11.25)]), -1.0),
    ("TasukiGap", mirrored(TASUKI_12 + [(12, 12.25, 10.75, 11)]), 0.0),
    # DownsideGapThreeMethods: bar 3 opens strictly inside 10..11 and closes strictly inside 11.5..12.5;
    # UpsideGapThreeMethods is the mirror image.
    ("DownsideGapThreeMethods", DOWNSIDE_12 + [(10.5, 12.25, 10.25, 12)], -1.0),
    ("DownsideGapThreeMethods", DOWNSIDE_12 + [(10.5, 12.75, 10.25, 12.5)], 0.0),   # closes at bar 1's open
    ("DownsideGapThreeMethods", DOWNSIDE_12 + [(11, 12.25, 10.75, 12)], 0.0),       # opens at bar 2's open
    ("UpsideGapThreeMethods", mirrored(DOWNSIDE_12 + [(10.5, 12.25, 10.25, 12)]), 1.0),
    ("UpsideGapThreeMethods", mirrored(DOWNSIDE_12 + [(10.5, 12.75, 10.25, 12.5)]), 0.0),
    # Breakaway: bar 5 closes strictly inside the gap between bar 2's open (18) and bar 1's close (19).
    ("Breakaway", BREAKAWAY_14 + [(15, 18.75, 14.75, 18.5)], 1.0),
    ("Breakaway", BREAKAWAY_14 + [(15, 19.25, 14.75, 19)], 0.0),
    ("Breakaway", BREAKAWAY_14 + [(15, 18.25, 14.75, 18)], 0.0),
    ("Breakaway", mirrored(BREAKAWAY_14 + [(15, 18.75, 14.75, 18.5)]), -1.0),
    ("Breakaway", mirrored(BREAKAWAY_14 + [(15, 19.25, 14.75, 19)]), 0.0),
    # DojiStar: a first body of exactly half its range (1.25 of 2.5) is long, one of 1.25 of 2.75 is not; the
    # doji's body must lie strictly below the first close (10.75) and the doji needs a range.
    ("DojiStar", [(12, 12.25, 9.75, 10.75), (10, 10.5, 9.5, 10)], 1.0),
    ("DojiStar", [(12, 12.5, 9.75, 10.75), (10, 10.5, 9.5, 10)], 0.0),
    ("DojiStar", [(12, 12.25, 9.75, 10.75), (10.75, 11, 10.25, 10.75)], 0.0),
    ("DojiStar", [(12, 12.25, 9.75, 10.75), (10, 10, 10, 10)], 0.0),
    # The doji stars: a one-price middle bar would meet every other test, but is no doji.
    ("EveningDojiStar", [(10, 12.5, 9.5, 12), (12.5, 13, 12.25, 12.55), (12.25, 12.4, 11, 11.2)], -1.0),
    ("EveningDojiStar", [(10, 12.5, 9.5, 12), (12.5, 12.5, 12.5, 12.5), (12.25, 12.4, 11, 11.2)], 0.0),
    ("MorningDojiStar", [(12, 12.5, 9.5, 10), (9.5, 9.75, 9, 9.45), (9.75, 11, 9.6, 10.8)], 1.0),
    ("MorningDojiStar", [(12, 12.5, 9.5, 10), (9.5, 9.5, 9.5, 9.5), (9.75, 11, 9.6, 10.8)], 0.0),
    # HangingMan and ShootingStar: the shadows of a body of zero pass any bound of it, but the shape needs a body.
    ("HangingMan", [(10, 10.5, 9, 10.5)], -1.0),
    ("HangingMan", [(10, 10, 9, 10)], 0.0),
    ("ShootingStar", [(10, 11.5, 10, 10.5)], -1.0),
    ("ShootingStar", [(10, 11, 10, 10)], 0.0),
    # Engulfing after a black body 10..12: a white body sharing either end and passing the other fires; one
    # falling 0.25 short of an end does not, nor does a body of equal length. The bearish form after 10..12 white.
    ("Engulfing", [PIERCING, (10, 12.75, 9.5, 12.5)], 1.0),
    ("Engulfing", [PIERCING, (10.25, 12.75, 9.5, 12.5)], 0.0),
    ("Engulfing", [PIERCING, (9.5, 12.25, 9.25, 12)], 1.0),
    ("Engulfing", [PIERCING, (9.5, 12, 9.25, 11.75)], 0.0),
    ("Engulfing", [WHITE_12, (12, 12.25, 9.25, 9.5)], -1.0),
    ("Engulfing", [WHITE_12, (11.75, 12, 9.25, 9.5)], 0.0),
    ("Engulfing", [WHITE_12, PIERCING], 0.0),
    # ThreeOutside: bar 2 opens at bar 1's close (100) and covers its body; 0.25 above it, it does not; bar 3
    # must close strictly above bar 2's close (111). The mirror image about 110.
    ("ThreeOutside", OUTSIDE_12 + [(111, 114, 110, 113)], 1.0),
    ("ThreeOutside", [OUTSIDE_12[0], (100.25, 112, 98, 111), (111, 114, 110, 113)], 0.0),
    ("ThreeOutside", OUTSIDE_12 + [(110, 114, 109, 111)], 0.0),
    ("ThreeOutside", mirrored(OUTSIDE_12 + [(111, 114, 110, 113)], 220.0), -1.0),
    ("ThreeOutside", mirrored(OUTSIDE_12 + [(110, 114, 109, 111)], 220.0), 0.0),
    # MorningEveningStar: a star whose body's top (bottom) meets the first close (8, then 10) is not beyond it;
    # bar 3 must close more than 0.3 x 2 = 0.6 beyond the first close.
    ("MorningEveningStar", [(10, 10.5, 7.5, 8), (7.5, 7.75, 7, 7.25), (7.5, 9.5, 7.25, 9)], 1.0),
    ("MorningEveningStar", [(10, 10.5, 7.5, 8), (7.75, 8, 7, 8), (7.5, 9.5, 7.25, 9)], 0.0),
    ("MorningEveningStar", [(10, 10.5, 7.5, 8), (7.5, 7.75, 7, 7.25), (7.5, 9.5, 7.25, 8.6)], 0.0),
    ("MorningEveningStar", [(8, 10.5, 7.5, 10), (10.25, 10.75, 10, 10.5), (10.25, 10.5, 8.5, 9)], -1.0),
    ("MorningEveningStar", [(8, 10.5, 7.5, 10), (10, 10.75, 9.75, 10.25), (10.25, 10.5, 8.5, 9)], 0.0),
    # Tweezer: lows 1000 and 999 are 1 apart, 0.1% of the larger (1.0) and more than 0.1% of the smaller; 1.25
    # apart they are not equal, and neither are highs 1010 and 1002. Highs 1010 and 1009 (bound 1.01) are.
    ("Tweezer", [(1005, 1010, 1000, 1005), (1000, 1002, 999, 1001)], 1.0),
    ("Tweezer", [(1005, 1010, 1000, 1005), (1000, 1002, 998.75, 1001)], 0.0),
    ("Tweezer", [(1005, 1010, 1000, 1005), (1005, 1009, 990, 1000)], -1.0),
    ("Tweezer", [(1005, 1010, 1000, 1005), (1005, 1008.75, 990, 1000)], 0.0),
    # IdenticalThreeCrows: bar 2 opens at 999 after a close of 1000, 0.1% of the larger; at 998.75 it does not.
    ("IdenticalThreeCrows", [(1010, 1011, 999, 1000), (999, 1000, 985, 990), (990, 991, 975, 980)], -1.0),
    ("IdenticalThreeCrows", [(1010, 1011, 999, 1000), (998.75, 1000, 985, 990), (990, 991, 975, 980)], 0.0),
    # AbandonedBaby: a middle bar opening at 1000 and closing at 999 is within 0.1% of the larger; at 998.75 not.
    ("AbandonedBaby", [BABY_1, (1000, 1010, 990, 999), BABY_3], 1.0),
    ("AbandonedBaby", [BABY_1, (1000, 1010, 990, 998.75), BABY_3], 0.0),
    # Range 100 (low 0, high 100), so that 5% of it is 5: an open or close 5 from its end counts, 5.5 does not;
    # BeltHold's body of exactly half the range counts, and a candle without range is none.
    ("BeltHold", [(5, 100, 0, 55)], 1.0),
    ("BeltHold", [(5.5, 100, 0, 55.5)], 0.0),
    ("BeltHold", [(95, 100, 0, 45)], -1.0),
    ("BeltHold", [(94.5, 100, 0, 44.5)], 0.0),
    ("BeltHold", [(50, 50, 50, 50)], 0.0),
    ("OpeningMarubozu", [(5, 100, 0, 90)], 1.0),
    ("OpeningMarubozu", [(5.5, 100, 0, 90)], 0.0),
    ("OpeningMarubozu", [(95, 100, 0, 10)], -1.0),
    ("OpeningMarubozu", [(94.5, 100, 0, 10)], 0.0),
    ("ClosingMarubozu", [(10, 100, 0, 95)], 1.0),
    ("ClosingMarubozu", [(10, 100, 0, 94.5)], 0.0),
    ("ClosingMarubozu", [(90, 100, 0, 5)], -1.0),
    ("ClosingMarubozu", [(90, 100, 0, 5.5)], 0.0),
    # Counterattack: ranges 20 and 20 (5% of their mean is 1): closes 105 and 106 count, 105 and 106.25 do not;
    # a second body of 9.75 is less than half its range.
    ("Counterattack", [NECK_1, (90, 110, 90, 106)], 1.0),
    ("Counterattack", [NECK_1, (90, 110, 90, 106.25)], 0.0),
    ("Counterattack", [NECK_1, (96.25, 110, 90, 106)], 0.0),
    ("Counterattack", [(100, 120, 100, 115), (124, 124, 104, 114)], -1.0),
    # RickshawMan: the middle of the body at 40% and 60% of the range counts, at 35% and 65% not.
    ("RickshawMan", [(4, 10, 0, 4)], 1.0),
    ("RickshawMan", [(6, 10, 0, 6)], 1.0),
    ("RickshawMan", [(3.5, 10, 0, 3.5)], 0.0),
    ("RickshawMan", [(6.5, 10, 0, 6.5)], 0.0),
    # GapSideBySideWhite: bar 2's range is 10, so its open and bar 3's may be 1 apart, not 1.25.
    ("GapSideBySideWhite", [(10, 12, 9, 11), SIDE_2, (13, 16, 12, 15)], 1.0),
    ("GapSideBySideWhite", [(10, 12, 9, 11), SIDE_2, (13.25, 16, 12, 15.25)], 0.0),
    ("GapSideBySideWhite", [(15, 16, 14.5, 15.5), SIDE_2, (13, 16, 12, 15)], -1.0),
    # The neck lines after a black bar 1 (range 20, low 100, close 105): its body of exactly half the range (10)
    # counts, 9.75 does not. OnNeck closes at most 1 (5% of 20) from 100, on either side.
    ("OnNeck", [NECK_1, (98, 101.5, 97.5, 101)], -1.0),
    ("OnNeck", [NECK_1, (98, 101.5, 97.5, 101.25)], 0.0),
    ("OnNeck", [NECK_1, (98, 99.5, 97.5, 99)], -1.0),
    ("OnNeck", [NECK_HALF, (98, 101.5, 97.5, 101)], -1.0),
    ("OnNeck", [NECK_SHORT, (98, 101.5, 97.5, 101)], 0.0),
    # InNeck after a body from 115 to 105 closes at 105 to 106; Thrusting above 106 and below the middle 110.
    ("InNeck", [NECK_HALF, (98, 106.5, 97.5, 106)], -1.0),
    ("InNeck", [NECK_HALF, (98, 106.5, 97.5, 105.5)], -1.0),
    ("InNeck", [NECK_SHORT, (98, 106.5, 97.5, 105.5)], 0.0),
    ("Thrusting", [NECK_HALF, (98, 108.5, 97.5, 108)], -1.0),
    ("Thrusting", [NECK_SHORT, (98, 108.5, 97.5, 108)], 0.0),
    # SeparatingLines after a black bar of range 20 opening at 110: a white bar 2 of range 20 opening at 111
    # and 1 above its low fires; opening at 111.25, or 1.25 above its low (range 20.25), it does not.
    ("SeparatingLines", [(110, 112, 92, 95), (111, 130, 110, 129)], 1.0),
    ("SeparatingLines", [(110, 112, 92, 95), (111.25, 130, 110.25, 129)], 0.0),
    ("SeparatingLines", [(110, 112, 92, 95), (111, 130, 109.75, 129)], 0.0),
    ("SeparatingLines", [(110, 128, 108, 125), (109, 110, 90, 92)], -1.0),
    ("SeparatingLines", [(110, 128, 108, 125), (109, 110.25, 90.25, 92)], 0.0),
    # Kicking: a white bar must gap up from the black one and a black bar down from the white one; a gap the
    # other way, or ranges that touch, give 0.0.
    ("Kicking", [(20, 20, 10, 10), (21, 31, 21, 31)], 1.0),
    ("Kicking", [(20, 20, 10, 10), (0, 9, 0, 9)], 0.0),
    ("Kicking", [(20, 20, 10, 10), (20, 30, 20, 30)], 0.0),
    ("Kicking", [(10, 20, 10, 20), (9, 9, 0, 0)], -1.0),
    ("Kicking", [(10, 20, 10, 20), (31, 31, 21, 21)], 0.0),
    # MatchingLow: ranges 20 and 20, closes 105 and 106 count, 105 and 106.25 do not.
    ("MatchingLow", [NECK_1, (115, 118, 98, 106)], 1.0),
    ("MatchingLow", [NECK_1, (115, 118, 98, 106.25)], 0.0),
    # RisingThreeMethods after bar 1 from 10 to 20: a pause body whose top is bar 1's low (10), or whose bottom
    # is its high (20), does not reach into the range; 0.25 further in, it does. FallingThreeMethods mirrored.
    ("RisingThreeMethods", METHODS_LOW + [(10.25, 10.5, 8.75, 9), (9.5, 16, 9.5, 16)], 1.0),
    ("RisingThreeMethods", METHODS_LOW + [(10, 10.5, 8.75, 9), (9.5, 16, 9.5, 16)], 0.0),
    ("RisingThreeMethods", [METHODS_1, (21, 21.25, 19.5, 19.75)] + METHODS_HIGH, 1.0),
    ("RisingThreeMethods", [METHODS_1, (21, 21.25, 19.75, 20)] + METHODS_HIGH, 0.0),
    ("FallingThreeMethods", mirrored(METHODS_LOW + [(10.25, 10.5, 8.75, 9), (9.5, 16, 9.5, 16)]), -1.0),
    ("FallingThreeMethods", mirrored(METHODS_LOW + [(10, 10.5, 8.75, 9), (9.5, 16, 9.5, 16)]), 0.0),
    # StickSandwich: bar 1's range is 10, so bar 3 may close 1 from its close (100) on either side, not 1.25.
    ("StickSandwich", SANDWICH_12 + [(112, 113, 99, 101)], 1.0),
    ("StickSandwich", SANDWICH_12 + [(112, 113, 98, 99)], 1.0),
    ("StickSandwich", SANDWICH_12 + [(112, 113, 99, 101.25)], 0.0),
    # UniqueThreeRiver: bar 2's body may share bar 1's open or close, not pass them by 0.25; bar 1's body of
    # exactly half its range counts, 9.75 of 20 does not; bar 3's body of exactly 30% of its range counts.
    ("UniqueThreeRiver", [RIVER_1, (108, 109, 95, 101), (96, 98, 94, 97)], 1.0),
    ("UniqueThreeRiver", [RIVER_1, (110, 110.5, 95, 101), (96, 98, 94, 97)], 1.0),
    ("UniqueThreeRiver", [RIVER_1, (110.25, 110.5, 95, 101), (96, 98, 94, 97)], 0.0),
    ("UniqueThreeRiver", [RIVER_1, (108, 109, 95, 100), (96, 98, 94, 97)], 1.0),
    ("UniqueThreeRiver", [RIVER_1, (108, 109, 95, 99.75), (96, 98, 94, 97)], 0.0),
    ("UniqueThreeRiver", [(110, 115, 95, 100), (108, 109, 94, 101), (96, 98, 94, 97)], 1.0),
    ("UniqueThreeRiver", [(109.75, 115, 95, 100), (108, 109, 94, 101), (96, 98, 94, 97)], 0.0),
    ("UniqueThreeRiver", [RIVER_1, (108, 109, 95, 101), (96, 101, 91, 99)], 1.0),
    ("UniqueThreeRiver", [RIVER_1, (108, 109, 95, 101), (96, 101, 91, 99.25)], 0.0),
    # Tristar: the star's body gaps above bar 1's and its top (10.65) must pass bar 3's top: a bar 3 whose top
    # meets or passes it stops the bearish form; the bullish form is the same below; a star needs a range.
    ("Tristar", [TRI_1, (10.6, 11, 10.2, 10.65), (10.3, 10.7, 9.9, 10.32)], -1.0),
    ("Tristar", [TRI_1, (10.6, 11, 10.2, 10.65), (10.64, 11, 10.3, 10.65)], 0.0),
    ("Tristar", [TRI_1, (10.6, 11, 10.2, 10.65), (10.66, 11, 10.3, 10.67)], 0.0),
    ("Tristar", [TRI_1, (10.6, 10.6, 10.6, 10.6), (10.3, 10.7, 9.9, 10.32)], 0.0),
    ("Tristar", [TRI_1, (9.4, 9.8, 9, 9.45), (9.6, 10, 9.2, 9.62)], 1.0),
    ("Tristar", [TRI_1, (9.4, 9.8, 9, 9.45), (9.4, 10, 9.2, 9.42)], 0.0),
    # TowerTopBottom: bodies of exactly half a range of 10 are long, 4.75 is not; a body of exactly 30% of the
    # range is small, 3.25 is not, and so is a bar without range.
    ("TowerTopBottom", [(10, 20, 10, 15), (15, 25, 15, 18), (15, 20, 10, 10)], -1.0),
    ("TowerTopBottom", [(10, 20, 10, 15), (15, 25, 15, 18.25), (15, 20, 10, 10)], 0.0),
    ("TowerTopBottom", [(10, 20, 10, 14.75), (15, 25, 15, 18), (15, 20, 10, 10)], 0.0),
    ("TowerTopBottom", [(10, 20, 10, 15), (18, 18, 18, 18), (15, 20, 10, 10)], -1.0),
    ("TowerTopBottom", [(15, 20, 10, 10), (15, 25, 15, 18), (10, 20, 10, 15)], 1.0),
    # ThreeLineStrike: bar 4 closing at bar 1's open (100) does not strike back, 0.25 below it does; a bar 2
    # closing at bar 1's close (105) does not rise, 0.25 above it does.
    ("ThreeLineStrike", STRIKE_12 + [(109, 116, 108, 115), (116, 117, 99, 100)], 0.0),
    ("ThreeLineStrike", STRIKE_12 + [(109, 116, 108, 115), (116, 117, 98, 99.75)], 1.0),
    ("ThreeLineStrike", [STRIKE_12[0], (104, 106, 103, 105), (104.5, 116, 104, 115), (116, 117, 98, 99)], 0.0),
    ("ThreeLineStrike", [STRIKE_12[0], (104, 106, 103, 105.25), (104.5, 116, 104, 115), (116, 117, 98, 99)], 1.0),
    # ThreeStarsInSouth: bar 3's shadows of 0.5 are 0.1% of its high (500), more than 0.1% of its low (490);
    # an upper shadow of 0.6 is not.
    ("ThreeStarsInSouth", [(550, 551, 475, 525), (540, 600, 480, 530), (499.5, 500, 490, 490.5)], 1.0),
    ("ThreeStarsInSouth", [(550, 551, 475, 525), (540, 600, 480, 530), (499.4, 500, 490, 490.5)], 0.0),
]


@pytest.mark.parametrize("name, bars, expected", SENTENCES,
                         ids=[f"{n}-{i}" for i, (n, _, _) in enumerate(SENTENCES)])
def test_each_reference_sentence_holds_at_its_ends(name, bars, expected):
    obj = getattr(brenzo, name)()
    answers = [obj.update((float(o), float(h), float(l), float(c), 0.0, 0)) for o, h, l, c in bars]
    assert answers[-1] == expected
    # batch reads the same rule
    assert getattr(brenzo, name)().batch(*[[float(bar[j]) for bar in bars] for j in range(4)])[-1] == expected


# (class, constructor keywords, a candle of the doji shapes with a range that fires, its answer): the same
# shape squeezed to one price (open = high = low = close) answers 0.0 in every one.
ONE_PRICE = [
    ("Doji", {}, (10, 10.5, 9.5, 10), 1.0),
    ("Doji", {"signed": True}, (10, 10, 9, 10), 1.0),
    ("LongLeggedDoji", {}, (10, 10.5, 9.5, 10), 1.0),
    ("DragonflyDoji", {}, (10, 10, 9, 10), 1.0),
    ("GravestoneDoji", {}, (10, 11, 10, 10), -1.0),
    ("Takuri", {}, (10, 10, 9, 10), 1.0),
    ("HighWave", {}, (10, 10.5, 9.5, 10), 1.0),
]


@pytest.mark.parametrize("name, kwargs, candle, expected", ONE_PRICE, ids=[f"{c[0]}-{c[1]}" for c in ONE_PRICE])
def test_the_doji_shapes_need_a_range(name, kwargs, candle, expected):
    o, h, l, c = map(float, candle)
    assert getattr(brenzo, name)(**kwargs).update((o, h, l, c, 0.0, 0)) == expected
    for price in (10.0, 92.12, 0.3):
        assert getattr(brenzo, name)(**kwargs).update((price, price, price, price, 1000.0, 0)) == 0.0


# Signed Doji: the middle of the body strictly above two thirds of the range scores +1.0, strictly below one
# third -1.0; exactly at either (p = 2/3 or 1/3 of a range of 3) it sits in the middle third and scores 0.0.
@pytest.mark.parametrize("candle, expected", [
    ((2.25, 3, 0, 2.25), 1.0), ((2, 3, 0, 2), 0.0), ((1, 3, 0, 1), 0.0), ((0.75, 3, 0, 0.75), -1.0),
])
def test_signed_doji_thirds_are_strict(candle, expected):
    o, h, l, c = map(float, candle)
    assert brenzo.Doji(signed=True).update((o, h, l, c, 0.0, 0)) == expected
    assert brenzo.Doji().update((o, h, l, c, 0.0, 0)) == 1.0


# ---- ties of the decimal data ----
# Prices on a 0.05 grid are decimals that the doubles only approach, so a body
# exactly the share of the range a rule names, a shadow exactly twice the body
# or a range exactly the mean of the five before comes out of the doubles a
# little apart, either way. The answer is the rule's on the decimal values:
# each candle below ties as decimals, and it, every neighbour a tick away (each
# price of its last bar moved by 0.05 where the candle stays valid) and the
# same candles x 2^20 answer what the definition, in Fraction of the decimal
# strings, answers.

def _shape(bar):
    o, h, l, c = bar
    return h - l, abs(c - o), h - max(o, c), min(o, c) - l


def _colour(bar):
    return 1.0 if bar[3] > bar[0] else -1.0


def _long_shadow(answer, lower):
    def rule(bars):
        r, body, upper, low = _shape(bars[-1])
        short, long_ = (upper, low) if lower else (low, upper)
        return answer if r > 0 and body != 0 and short <= body and long_ >= 2 * body else 0.0
    return rule


def _spinning_top(bars):
    r, body, upper, low = _shape(bars[-1])
    ok = r > 0 and body != 0 and body <= r * Fraction("0.3") and upper >= 2 * body and low >= 2 * body
    return _colour(bars[-1]) if ok else 0.0


def _high_wave(bars):
    r, _, upper, low = _shape(bars[-1])
    return 1.0 if r > 0 and upper >= r * Fraction("0.4") and low >= r * Fraction("0.4") else 0.0


def _belt_hold(bars):
    o, h, l, c = bars[-1]
    r, body, _, _ = _shape(bars[-1])
    if not (r > 0 and body >= r / 2):
        return 0.0
    if c > o and o - l <= r * Fraction("0.05"):
        return 1.0
    return -1.0 if c < o and h - o <= r * Fraction("0.05") else 0.0


def _signed_doji(bars):
    o, h, l, c = bars[-1]
    r, body, _, _ = _shape(bars[-1])
    if not (r > 0 and body <= r * Fraction("0.1")):
        return 0.0
    position = ((o + c) / 2 - l) / r
    return 1.0 if position > Fraction(2, 3) else -1.0 if position < Fraction(1, 3) else 0.0


def _counterattack(bars):
    (o1, h1, l1, c1), (o2, h2, l2, c2) = bars
    r1, r2 = h1 - l1, h2 - l2
    if not (abs(c2 - o2) >= r2 / 2 and abs(c1 - o1) >= r1 / 2 and
            abs(c2 - c1) <= (r1 + r2) / 2 * Fraction("0.05")):
        return 0.0
    return 1.0 if c2 > o2 and c1 < o1 else -1.0 if c2 < o2 and c1 > o1 else 0.0


def _line(longer):
    def rule(bars):
        mean = sum(h - l for _, h, l, _ in bars[:5]) / 5
        r, body, _, _ = _shape(bars[5])
        return _colour(bars[5]) if (r > mean if longer else r < mean) and body >= r / 2 else 0.0
    return rule


# class -> (span, its rule on Fractions, runs of (open, high, low, close) that tie as decimals)
DECIMAL_TIES = {
    "Hammer": (1, _long_shadow(1.0, True), [
        [("99.90", "99.90", "99.45", "99.75")], [("102.90", "103.30", "102.45", "103.10")],
        [("99.15", "99.15", "98.85", "99.05")]]),
    "ShootingStar": (1, _long_shadow(-1.0, False), [
        [("90.65", "91.00", "90.55", "90.75")], [("104.35", "105.25", "104.30", "104.65")],
        [("106.95", "107.15", "106.75", "106.85")]]),
    "SpinningTop": (1, _spinning_top, [
        [("105.15", "105.45", "105.00", "105.10")], [("109.45", "110.10", "109.15", "109.35")],
        [("101.05", "101.40", "100.85", "101.15")]]),
    "HighWave": (1, _high_wave, [
        [("101.25", "101.35", "101.10", "101.20")], [("108.30", "108.70", "107.95", "108.40")]]),
    "BeltHold": (1, _belt_hold, [
        [("95.10", "95.15", "94.15", "94.40")], [("97.25", "97.45", "97.25", "97.35")],
        [("105.20", "105.50", "105.20", "105.35")]]),
    "Doji(signed)": (1, _signed_doji, [
        [("101.10", "101.70", "100.80", "101.10")], [("103.10", "103.85", "102.85", "103.20")],
        [("106.65", "106.75", "106.25", "106.60")]]),
    "Counterattack": (2, _counterattack, [
        [("102.20", "102.30", "101.85", "101.85"), ("101.75", "101.90", "101.70", "101.85")],
        [("97.55", "97.80", "97.50", "97.75"), ("97.85", "97.90", "97.70", "97.75")]]),
    "LongLine": (6, _line(True), [
        [("97.75", "97.95", "97.50", "97.60"), ("97.65", "97.65", "97.25", "97.35"),
         ("97.45", "97.95", "97.40", "97.90"), ("97.60", "98.00", "97.40", "97.55"),
         ("97.55", "97.60", "97.35", "97.35"), ("97.50", "97.90", "97.45", "97.85")]]),
    "ShortLine": (6, _line(False), [
        [("100.30", "100.85", "100.25", "100.75"), ("100.20", "100.35", "100.10", "100.10"),
         ("100.45", "100.60", "100.30", "100.55"), ("100.25", "100.25", "100.05", "100.20"),
         ("100.35", "100.85", "100.25", "100.80"), ("100.60", "100.60", "100.30", "100.45")]]),
}


def _with_neighbours(run):
    """The run, then the run with each price of its last bar a tick up or down."""
    out = [run]
    tick = Fraction("0.05")
    *head, last = [tuple(Fraction(p) for p in bar) for bar in run]
    for k in range(4):
        for step in (tick, -tick):
            bar = list(last)
            bar[k] += step
            o, h, l, c = bar
            if l <= min(o, c) and max(o, c) <= h:
                out.append(head + [tuple(bar)])
    return [[tuple(Fraction(p) for p in bar) for bar in r] for r in out]


@pytest.mark.parametrize("name", list(DECIMAL_TIES))
def test_decimal_ties_answer_as_the_decimals(name):
    span, rule, runs = DECIMAL_TIES[name]
    bars = [bar for run in runs for r in _with_neighbours(run) for bar in r]
    due = [math.nan] * (span - 1) + [rule(bars[i + 1 - span:i + 1]) for i in range(span - 1, len(bars))]
    make = (lambda: brenzo.Doji(True)) if name == "Doji(signed)" else getattr(brenzo, name)
    # float of a Fraction is the nearest double, as float of the decimal string; x 2^20 is exact
    for scale in (1.0, 2.0 ** 20):
        cols = [[float(bar[j]) * scale for bar in bars] for j in range(4)]
        got = list(make().batch(*cols))
        obj = make()
        stepped = [obj.update((o, h, l, c, 0.0, 0)) for o, h, l, c in zip(*cols)]
        for i, want in enumerate(due):
            if math.isnan(want):
                assert math.isnan(got[i]) and stepped[i] is None
            else:
                assert got[i] == want and stepped[i] == want, (scale, i, [str(p) for p in bars[i]], got[i], want)


# ---- Breakaway: the colours of bars 1, 2 and 4, bar 3 of either ----

BREAKAWAY_5 = (15, 18.75, 14.75, 18.5)   # white, closes inside the gap 18..19


@pytest.mark.parametrize("bar3, bar4, bar2, expected", [
    ((17, 17.5, 15.5, 16), None, None, 1.0),        # black bar 3
    ((15.6, 17.5, 15.5, 17), None, None, 1.0),      # white bar 3
    ((16.5, 17.5, 15.5, 16.5), None, None, 1.0),    # bar 3 without a body
    (None, (15, 16.25, 14.5, 16), None, 0.0),       # white bar 4
    (None, (15.5, 16.25, 14.5, 15.5), None, 0.0),   # bar 4 without a body
    (None, None, (17, 18.25, 16.75, 18), 0.0),      # white bar 2 (its body still below bar 1's close)
])
def test_breakaway_reads_the_colours_of_bars_one_two_and_four(bar3, bar4, bar2, expected):
    bars = list(BREAKAWAY_14)
    for k, replacement in ((2, bar3), (3, bar4), (1, bar2)):
        if replacement is not None:
            bars[k] = replacement
    for rows, want in ((bars + [BREAKAWAY_5], expected), (mirrored(bars + [BREAKAWAY_5]), -expected)):
        obj = brenzo.Breakaway()
        answers = [obj.update((float(o), float(h), float(l), float(c), 0.0, 0)) for o, h, l, c in rows]
        assert answers[:4] == [None] * 4 and answers[4] == want
