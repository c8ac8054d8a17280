"""Volatility estimators: contract harness plus the behaviours of each class."""
import math
from array import array
from decimal import Decimal, localcontext

import numpy as np
import pytest

from brenzo import (
    ATR,
    NATR,
    BipowerVariation,
    ChaikinVolatility,
    EwmaVolatility,
    Garch11,
    GarmanKlassVolatility,
    HistoricalVolatility,
    JumpIndicator,
    MassIndex,
    ParkinsonVolatility,
    RealizedVolatility,
    RogersSatchellVolatility,
    RVIVolatility,
    StdDev,
    TrueRange,
    UlcerIndex,
    VolatilityCone,
    VolatilityOfVolatility,
    VolatilityRatio,
    YangZhangVolatility,
)
from harness import (Case, MAX_PERIOD, MAX_PERIOD_TEXT, PERIOD_ZERO, ZeroSpreadCase, accepted_tests, batch_stops_at,
                     bits, cents_walk_with_halts, contract_tests, invalid_candle, random_candles, random_walk,
                     refusal_tests, ulps, update_values, zero_spread_tests)
from test_momentum import WIDE, WideEma

HL = ("high", "low")
HLC = ("high", "low", "close")
OHLC = ("open", "high", "low", "close")

CASES = [
    Case("ATR(1)", lambda: ATR(1), kind="candle", fast_ulps=32),
    Case("ATR(14)", lambda: ATR(14), kind="candle", fast_ulps=32),
    Case("TrueRange", lambda: TrueRange(), kind="candle"),
    Case("NATR(14)", lambda: NATR(14), kind="candle"),
    Case("VolatilityRatio(5)", lambda: VolatilityRatio(5), kind="candle"),
    Case("ChaikinVolatility", lambda: ChaikinVolatility(), kind="candle", columns=HL),
    Case("MassIndex", lambda: MassIndex(), kind="candle", columns=HL),
    Case("RVIVolatility(10)", lambda: RVIVolatility(10)),
    Case("Parkinson(7)", lambda: ParkinsonVolatility(7, 252), kind="candle", columns=HL),
    Case("GarmanKlass(7)", lambda: GarmanKlassVolatility(7, 252), kind="candle", columns=OHLC),
    Case("RogersSatchell(7)", lambda: RogersSatchellVolatility(7, 252), kind="candle", columns=OHLC),
    Case("YangZhang(7)", lambda: YangZhangVolatility(7, 252), kind="candle", columns=OHLC),
    Case("StdDev(1)", lambda: StdDev(1)),
    Case("StdDev(20)", lambda: StdDev(20)),
    Case("HistoricalVolatility", lambda: HistoricalVolatility(10, 252)),
    Case("RealizedVolatility(1)", lambda: RealizedVolatility(1)),
    Case("RealizedVolatility(9)", lambda: RealizedVolatility(9)),
    Case("BipowerVariation(9)", lambda: BipowerVariation(9)),
    Case("JumpIndicator", lambda: JumpIndicator(5, 1.0)),
    Case("EwmaVolatility", lambda: EwmaVolatility(0.9)),
    Case("Garch11", lambda: Garch11()),
    Case("VolatilityOfVolatility", lambda: VolatilityOfVolatility(5, 4)),
    Case("UlcerIndex(14)", lambda: UlcerIndex(14)),
    Case("VolatilityCone", lambda: VolatilityCone(5, 7), kind="candle", width=5),
]

# The classes whose answers carry the walk into a halt.
REMEMBERS = {
    "ATR": "a Wilder average of the true ranges",
    "NATR": "a Wilder average of the true ranges",
    "VolatilityRatio": "an exponential average of the true ranges",
    "ChaikinVolatility": "an exponential average of the ranges",
    "MassIndex": "exponential averages of the ranges",
    "RVIVolatility": "Wilder averages of the window's deviations",
    "EwmaVolatility": "an exponentially weighted variance of the returns",
    "Garch11": "a variance recursion",
}
PENDING: dict = {}
globals().update(contract_tests(CASES, pending=PENDING, remembers=REMEMBERS))


# ---- a halt kept about an earlier anchor has no deviation ----

# Twenty returns of 0 (a halt) before a move: no deviation, so no jump
# (row 203 of the first walk; the walks swing between two levels and halt).
globals().update(zero_spread_tests([
    ZeroSpreadCase(Case(f"JumpIndicator(20, 3)-cents-{seed}", lambda: JumpIndicator(20, 3),
                        data=lambda seed=seed: [[t / 100 for t in cents_walk_with_halts(300, seed)]]), 0.0, rows=rows,
                   twin=lambda seed=seed: [[float(t) for t in cents_walk_with_halts(300, seed)]])
    for seed, rows in ((32, (203,)), (33, (166,)), (37, ()), (40, ()))
]))


# ---------------------------------------------------------------- helpers



def candle(o, h, l, c, v=0.0):
    return (float(o), float(h), float(l), float(c), float(v), 0)


def hlc(h, l, c):
    return candle(c, h, l, c)


def feed(obj, items):
    return [obj.update(x) for x in items]


def same(a, b):
    assert len(a) == len(b)
    for x, y in zip(a, b):
        if x is None or (isinstance(x, float) and math.isnan(x)):
            assert y is None or (isinstance(y, float) and math.isnan(y))
        else:
            assert bits(float(x)) == bits(float(y)), (x, y)


# ---------------------------------------------------------------- constructors

globals().update(refusal_tests([
    ("ATR(0)", lambda: ATR(0), ValueError, PERIOD_ZERO),
    ("ATR(MAX_PERIOD + 1)", lambda: ATR(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("NATR(0)", lambda: NATR(0), ValueError, PERIOD_ZERO),
    ("VolatilityRatio(MAX_PERIOD + 1)", lambda: VolatilityRatio(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("ChaikinVolatility(0, 0)", lambda: ChaikinVolatility(0, 0), ValueError, PERIOD_ZERO),
    ("ChaikinVolatility(MAX_PERIOD + 1, 0)", lambda: ChaikinVolatility(MAX_PERIOD + 1, 0), ValueError, MAX_PERIOD_TEXT),
    ("ChaikinVolatility(10, MAX_PERIOD + 1)", lambda: ChaikinVolatility(10, MAX_PERIOD + 1), ValueError,
     MAX_PERIOD_TEXT),
    ("MassIndex(9, 0)", lambda: MassIndex(9, 0), ValueError, PERIOD_ZERO),
    ("MassIndex(MAX_PERIOD + 1, 0)", lambda: MassIndex(MAX_PERIOD + 1, 0), ValueError, PERIOD_ZERO),
    ("MassIndex(MAX_PERIOD + 1, 25)", lambda: MassIndex(MAX_PERIOD + 1, 25), ValueError, MAX_PERIOD_TEXT),
    ("RVIVolatility(1)", lambda: RVIVolatility(1), ValueError, "invalid period: RVI period must be >= 2"),
    ("RVIVolatility(0)", lambda: RVIVolatility(0), ValueError, PERIOD_ZERO),
    ("GarmanKlassVolatility(20, 0)", lambda: GarmanKlassVolatility(20, 0), ValueError, PERIOD_ZERO),
    ("ParkinsonVolatility(0, 252)", lambda: ParkinsonVolatility(0, 252), ValueError, PERIOD_ZERO),
    ("YangZhangVolatility(1, 252)", lambda: YangZhangVolatility(1, 252), ValueError,
     "invalid period: Yang-Zhang period must be >= 2"),
    ("YangZhangVolatility(1, 0)", lambda: YangZhangVolatility(1, 0), ValueError, PERIOD_ZERO),
    ("YangZhangVolatility(MAX_PERIOD + 1, 252)", lambda: YangZhangVolatility(MAX_PERIOD + 1, 252), ValueError,
     MAX_PERIOD_TEXT),
    ("StdDev(0)", lambda: StdDev(0), ValueError, PERIOD_ZERO),
    ("StdDev(MAX_PERIOD + 1)", lambda: StdDev(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("HistoricalVolatility(1, 252)", lambda: HistoricalVolatility(1, 252), ValueError,
     "invalid period: historical volatility period must be >= 2"),
    ("HistoricalVolatility(1, 0)", lambda: HistoricalVolatility(1, 0), ValueError, PERIOD_ZERO),
    ("RealizedVolatility(0)", lambda: RealizedVolatility(0), ValueError, PERIOD_ZERO),
    ("BipowerVariation(1)", lambda: BipowerVariation(1), ValueError,
     "invalid period: bipower variation period must be >= 2"),
    ("BipowerVariation(MAX_PERIOD + 1)", lambda: BipowerVariation(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("JumpIndicator(0)", lambda: JumpIndicator(0), ValueError, "invalid period: jump indicator needs period >= 2"),
    ("JumpIndicator(1)", lambda: JumpIndicator(1), ValueError, "invalid period: jump indicator needs period >= 2"),
    ("JumpIndicator(20, 0.0)", lambda: JumpIndicator(20, 0.0), ValueError,
     "invalid parameter: jump indicator threshold must be finite and positive"),
    ("JumpIndicator(20, math.nan)", lambda: JumpIndicator(20, math.nan), ValueError,
     "invalid parameter: jump indicator threshold must be finite and positive"),
    ("JumpIndicator(20, math.inf)", lambda: JumpIndicator(20, math.inf), ValueError,
     "invalid parameter: jump indicator threshold must be finite and positive"),
    ("EwmaVolatility(0.0)", lambda: EwmaVolatility(0.0), ValueError,
     "invalid parameter: EWMA volatility lambda must be in the open interval (0, 1)"),
    ("EwmaVolatility(1.0)", lambda: EwmaVolatility(1.0), ValueError,
     "invalid parameter: EWMA volatility lambda must be in the open interval (0, 1)"),
    ("EwmaVolatility(-0.1)", lambda: EwmaVolatility(-0.1), ValueError,
     "invalid parameter: EWMA volatility lambda must be in the open interval (0, 1)"),
    ("EwmaVolatility(math.nan)", lambda: EwmaVolatility(math.nan), ValueError,
     "invalid parameter: EWMA volatility lambda must be in the open interval (0, 1)"),
    ("Garch11(-1.0, math.nan, 0.5)", lambda: Garch11(-1.0, math.nan, 0.5), ValueError,
     "invalid parameter: GARCH(1,1) parameters must be finite"),
    ("Garch11(0.0, 0.1, 0.5)", lambda: Garch11(0.0, 0.1, 0.5), ValueError,
     "invalid parameter: GARCH(1,1) omega must be > 0"),
    ("Garch11(-0.0, 0.1, 0.5)", lambda: Garch11(-0.0, 0.1, 0.5), ValueError,
     "invalid parameter: GARCH(1,1) omega must be > 0"),
    ("Garch11(1e-6, -0.1, 0.5)", lambda: Garch11(1e-6, -0.1, 0.5), ValueError,
     "invalid parameter: GARCH(1,1) alpha and beta must be >= 0"),
    ("Garch11(1e-6, 0.1, 0.9)", lambda: Garch11(1e-6, 0.1, 0.9), ValueError,
     "invalid parameter: GARCH(1,1) requires alpha + beta < 1 (covariance stationarity)"),
    ("VolatilityOfVolatility(0, 1)", lambda: VolatilityOfVolatility(0, 1), ValueError, PERIOD_ZERO),
    ("VolatilityOfVolatility(5, 1)", lambda: VolatilityOfVolatility(5, 1), ValueError,
     "invalid period: vol-of-vol windows must both be >= 2"),
    ("UlcerIndex(0)", lambda: UlcerIndex(0), ValueError, PERIOD_ZERO),
    ("UlcerIndex(MAX_PERIOD + 1)", lambda: UlcerIndex(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("VolatilityCone(0, 1)", lambda: VolatilityCone(0, 1), ValueError, PERIOD_ZERO),
    ("VolatilityCone(1, 60)", lambda: VolatilityCone(1, 60), ValueError,
     "invalid period: volatility cone window and lookback must both be >= 2"),
]))


@pytest.mark.parametrize("make", [lambda: ATR(-1), lambda: ParkinsonVolatility(-1), lambda: VolatilityCone(2, -1)])
def test_negative_window_is_overflow_error(make):
    with pytest.raises(OverflowError):
        make()


globals().update(accepted_tests([
    ("ATR(MAX_PERIOD)", lambda: ATR(MAX_PERIOD), "warmup_period", MAX_PERIOD),
    ("ATR(MAX_PERIOD).period", lambda: ATR(MAX_PERIOD), "period", MAX_PERIOD),
    ("StdDev(MAX_PERIOD)", lambda: StdDev(MAX_PERIOD), "warmup_period", MAX_PERIOD),
    ("StdDev(MAX_PERIOD).period", lambda: StdDev(MAX_PERIOD), "period", MAX_PERIOD),
    # The range-based estimators up to the window limit.
    ("ParkinsonVolatility(MAX_PERIOD)", lambda: ParkinsonVolatility(MAX_PERIOD, 252), "warmup_period", MAX_PERIOD),
    ("ParkinsonVolatility(MAX_PERIOD).periods", lambda: ParkinsonVolatility(MAX_PERIOD, 252), "periods", (MAX_PERIOD, 252)),
    ("Garch11 zero alpha, beta", lambda: Garch11(1e-6, -0.0, 0.0), "params", (1e-6, 0.0, 0.0)),
    # omega / ((1 - alpha) - beta) with alpha = beta = 0
    ("Garch11 zero alpha, beta: variance", lambda: Garch11(1e-6, -0.0, 0.0), "unconditional_variance", 1e-6),
    ("EwmaVolatility(1e-300)", lambda: EwmaVolatility(1e-300), "lambda_", 1e-300),
    ("JumpIndicator(2, 5e-324)", lambda: JumpIndicator(2, 5e-324), "threshold", 5e-324),
    ("JumpIndicator(2, 5e-324).warmup", lambda: JumpIndicator(2, 5e-324), "warmup_period", 4),
]))


@pytest.mark.parametrize(
    "make",
    [
        lambda: MassIndex(9, 2**62),
        lambda: ParkinsonVolatility(2**62, 252),
        lambda: GarmanKlassVolatility(2**63, 252),
        lambda: VolatilityOfVolatility(2**62, 20),
        lambda: VolatilityOfVolatility(20, 2**62),
        lambda: VolatilityCone(2**62, 60),
        lambda: VolatilityCone(20, 2**61),
        lambda: MassIndex(9, MAX_PERIOD + 1),
        lambda: ParkinsonVolatility(MAX_PERIOD + 1, 252),
        lambda: RogersSatchellVolatility(MAX_PERIOD + 1, 252),
        lambda: VolatilityOfVolatility(20, MAX_PERIOD + 1),
        lambda: VolatilityCone(MAX_PERIOD + 1, 60),
        lambda: VolatilityCone(20, MAX_PERIOD + 1),
    ],
)
def test_windows_above_max_period_are_refused(make):
    with pytest.raises(ValueError) as refused:
        make()
    assert str(refused.value) == MAX_PERIOD_TEXT


@pytest.mark.parametrize(
    "obj, text",
    [
        (ATR(), "ATR(period=14)"),
        (TrueRange(), "TrueRange()"),
        (NATR(), "NATR(period=14)"),
        (VolatilityRatio(), "VolatilityRatio(period=14)"),
        (ChaikinVolatility(), "ChaikinVolatility(ema_period=10, roc_period=10)"),
        (MassIndex(), "MassIndex(ema_period=9, sum_period=25)"),
        (RVIVolatility(), "RVIVolatility(period=10)"),
        (ParkinsonVolatility(), "ParkinsonVolatility(period=20, trading_periods=252)"),
        (GarmanKlassVolatility(), "GarmanKlassVolatility(period=20, trading_periods=252)"),
        (RogersSatchellVolatility(), "RogersSatchellVolatility(period=20, trading_periods=252)"),
        (YangZhangVolatility(), "YangZhangVolatility(period=20, trading_periods=252)"),
        (StdDev(), "StdDev(period=20)"),
        (HistoricalVolatility(), "HistoricalVolatility(period=20, trading_periods=252)"),
        (RealizedVolatility(), "RealizedVolatility(period=20)"),
        (BipowerVariation(), "BipowerVariation(period=20)"),
        (JumpIndicator(), "JumpIndicator(period=20, threshold=3)"),
        (UlcerIndex(), "UlcerIndex(period=14)"),
    ],
)
def test_repr(obj, text):
    assert repr(obj) == text


@pytest.mark.parametrize("cls", [EwmaVolatility, Garch11, VolatilityOfVolatility, VolatilityCone])
def test_default_object_repr(cls):
    assert repr(cls()).startswith(f"<brenzo._brenzo.{cls.__name__} object at 0x")


def test_getters_and_warmups():
    assert ATR().period == 14 and not hasattr(ATR(), "value")
    assert ChaikinVolatility(3, 4).periods == (3, 4) and ChaikinVolatility(3, 4).warmup_period() == 7
    m = MassIndex()
    assert m.periods == (9, 25) and m.warmup_period() == 41 and m.value is None
    assert RVIVolatility(10).warmup_period() == 19
    assert YangZhangVolatility().k == 0.13904433921653034
    assert YangZhangVolatility(2, 1).k == 0.0783410138248848
    assert HistoricalVolatility().periods == (20, 252)
    assert JumpIndicator().threshold == 3.0 and JumpIndicator().warmup_period() == 22
    assert EwmaVolatility().lambda_ == 0.94
    g = Garch11()
    assert g.params == (2e-06, 0.1, 0.88) and g.unconditional_variance == 9.999999999999991e-05
    assert VolatilityOfVolatility().windows == (20, 20) and VolatilityOfVolatility().warmup_period() == 40
    assert UlcerIndex().warmup_period() == 27
    assert VolatilityCone().windows == (20, 60) and VolatilityCone().warmup_period() == 80
    assert VolatilityRatio(14).warmup_period() == 16


# ---------------------------------------------------------------- ATR family

def tr_ref(h, l, pc):
    if pc is None:
        return h - l
    return max(h - l, abs(h - pc), abs(l - pc))


def test_atr_seed_and_wilder_step():
    bars = [(10, 8, 9), (12, 11, 11.5), (11, 10, 10.5), (14.5, 14, 14.2)]
    a = ATR(3)
    out = []
    for b in bars:
        out.append(a.update(hlc(*b)))
        assert a.is_ready() == (len(out) >= 3)
    assert out[:2] == [None, None]
    assert out[2] == (2 + 3 + 1.5) / 3
    assert out[3] == (out[2] * 2 + 4.0) * (1.0 / 3.0)  # exact here: no rounding difference from fusing
    a.reset()
    assert a.update(hlc(10, 8, 9)) is None


def test_atr_period_one_and_constant_series():
    a = ATR(1)
    assert a.update(hlc(5, 3, 4)) == 2.0
    assert a.update(hlc(9, 8, 8.5)) == 5.0  # gap up: 9 - 4
    assert ATR(3).batch([5.0] * 6, [5.0] * 6, [5.0] * 6).tolist()[2:] == [0.0] * 4


def test_atr_batch_screens_all_rows_first():
    a = ATR(3)
    a.update(hlc(10, 9, 9.5))
    with pytest.raises(ValueError, match=r"^high, low, close must be finite with low <= close <= high$"):
        a.batch([10.0, 11.0, 12.0], [9.0, 10.0, 11.0], [9.5, 10.5, 12.5])  # bad last row
    with pytest.raises(ValueError, match=r"^high, low, close must be finite with low <= close <= high$"):
        a.batch_fast([10.0, math.nan], [9.0, 9.0], [9.5, 9.5])
    with pytest.raises(ValueError, match=r"^high, low, close must be equal length$"):
        a.batch([1.0] * 3, [1.0] * 3, [1.0] * 4)
    # nothing was applied: the series continues as if the batches never came
    b = ATR(3)
    b.update(hlc(10, 9, 9.5))
    same([a.update(hlc(11, 10, 10.5)), a.update(hlc(12, 11, 11.5))],
         [b.update(hlc(11, 10, 10.5)), b.update(hlc(12, 11, 11.5))])


def test_atr_batch_carries_across_calls():
    c = random_candles(40)
    h, l, cl = c["high"], c["low"], c["close"]
    one = ATR(14)
    ref = [one.update(hlc(h[i], l[i], cl[i])) for i in range(40)]
    two = ATR(14)
    first = two.batch(h[:5], l[:5], cl[:5]).tolist()
    assert all(math.isnan(v) for v in first)
    rest = [two.update(hlc(h[i], l[i], cl[i])) for i in range(5, 14)]
    assert rest[:8] == [None] * 8 and rest[8] is not None
    tail = two.batch(h[14:], l[14:], cl[14:]).tolist()
    same(first + rest + tail, ref)


def test_atr_batch_fast_against_exact():
    c = random_candles(5000, seed=3)
    h, l, cl = c["high"], c["low"], c["close"]
    exact = ATR(14).batch(h, l, cl)
    f = ATR(14)
    fast = f.batch_fast(h, l, cl)
    assert all(math.isnan(v) for v in fast[:13])
    assert bits(fast[13]) == bits(exact[13])
    assert max(ulps(x, y) for x, y in zip(fast[13:], exact[13:])) <= 32
    assert f.is_ready()
    # later updates continue from the kernel's value and the last close
    nxt = f.update(hlc(cl[-1] + 5, cl[-1] - 1, cl[-1]))
    assert math.isclose(nxt, (fast[-1] * 13 + 6.0) / 14, rel_tol=1e-14)
    # ineligible inputs go the exact way, bit for bit
    h2 = h.copy()
    h2[4000] = 2e100
    same(ATR(14).batch_fast(h2, l, cl).tolist(), ATR(14).batch(h2, l, cl).tolist())
    same(ATR(14).batch_fast(h[:10], l[:10], cl[:10]).tolist(), [math.nan] * 10)
    warm = ATR(14)
    warm.update(hlc(h[0], l[0], cl[0]))
    ref = ATR(14)
    ref.update(hlc(h[0], l[0], cl[0]))
    same(warm.batch_fast(h, l, cl).tolist(), ref.batch(h, l, cl).tolist())


def test_true_range_and_natr():
    t = TrueRange()
    assert t.update(hlc(10, 8, 9)) == 2.0 and t.is_ready()
    assert t.update(hlc(13, 11, 12)) == 4.0  # gap up: high - previous close
    assert t.update(hlc(8, 7, 7.5)) == 5.0  # gap down: previous close - low
    t.reset()
    assert not t.is_ready() and t.update(hlc(10, 9.5, 9.7)) == 0.5
    n = NATR(2)
    assert n.update(hlc(10, 8, 9)) is None and n.value is None
    assert n.update(hlc(11, 9, 10)) == (2 + 2) / 2 * 100 / 10
    assert n.update(hlc(1, -1, 0)) == 0.0 and n.value == 0.0
    out = NATR(2).batch([10.0, 11.0], [8.0, 9.0], [9.0, 10.0]).tolist()
    assert math.isnan(out[0]) and out[1] == 20.0


@pytest.mark.parametrize("cls", [TrueRange, NATR, VolatilityRatio])
def test_hlc_batch_bad_row_after_rows_applied(cls):
    h = [10.0, 11, 12, 13, 14, 15, 16]
    l = [9.0, 10, 11, 12, 13, 14, 15]
    c = [9.5, 10.5, 11.5, 12.5, 13.5, 16.5, 15.5]  # row 5: close above high
    obj = cls() if cls is TrueRange else cls(2)
    with pytest.raises(ValueError, match=r"^invalid candle: high must be >= open and >= close$"):
        obj.batch(h, l, c)
    ref = cls() if cls is TrueRange else cls(2)
    for i in range(5):
        ref.update(hlc(h[i], l[i], c[i]))
    same([obj.update(hlc(20, 19, 19.5))], [ref.update(hlc(20, 19, 19.5))])


@pytest.mark.parametrize(
    "h, l, c, text",
    [
        (math.nan, 1.0, 1.0, "open, high, low, close must all be finite"),
        (1.0, 2.0, 1.5, "high must be >= low"),
        (2.0, 1.0, 0.5, "low must be <= open and <= close"),
    ],
)
def test_hlc_batch_row_rules(h, l, c, text):
    with pytest.raises(ValueError, match=f"^invalid candle: {text}$"):
        TrueRange().batch([5.0, h], [4.0, l], [4.5, c])


def test_volatility_ratio_steps():
    v = VolatilityRatio(1)
    assert v.update(hlc(10, 10, 10)) is None  # previous close only
    assert v.update(hlc(12, 10, 11)) is None  # seeds the average with tr 2
    assert not v.is_ready()
    assert v.update(hlc(14, 11, 12)) == 3 / 2 and v.is_ready()
    k = VolatilityRatio(3)
    out = feed(k, [hlc(5, 5, 5)] * 6)
    assert out == [None] * 4 + [0.0, 0.0]
    # true ranges of 1.0 while seeding and 2.0 next: 2.0
    r = VolatilityRatio(2)
    out = feed(r, [hlc(1, 0, 0.5), hlc(1, 0, 0.5), hlc(1, 0, 0.5), hlc(2, 0, 1)])
    assert out == [None, None, None, 2.0]


def test_chaikin_and_mass_index():
    c = ChaikinVolatility(1, 1)
    assert c.update(candle(1, 2, 1, 1)) is None
    assert c.update(candle(1, 4, 1, 1)) == ((3 - 1) / 1) * 100.0
    d = ChaikinVolatility()
    out = d.batch([2.0] * 25, [1.0] * 25).tolist()
    assert all(math.isnan(x) for x in out[:19]) and out[19:] == [0.0] * 6
    z = ChaikinVolatility(1, 1)
    assert feed(z, [candle(1, 1, 1, 1), candle(1, 3, 1, 1)]) == [None, 0.0]
    with pytest.raises(ValueError, match=r"^high and low must be equal length$"):
        ChaikinVolatility().batch([1.0] * 4, [1.0] * 5)
    m = MassIndex()
    out = m.batch([2.0] * 45, [1.0] * 45).tolist()
    assert all(math.isnan(x) for x in out[:40]) and out[40:] == [25.0] * 5 and m.value == 25.0
    assert MassIndex(1, 3).batch([1.0] * 4, [1.0] * 4).tolist()[2:] == [3.0, 3.0]
    with pytest.raises(ValueError, match=r"^invalid candle: high must be >= low$"):
        MassIndex().batch([1.0, 1.0], [0.5, 2.0])


def test_rvi_volatility():
    r = RVIVolatility(2)
    assert feed(r, [1.0, 1.0, 1.0, 1.0]) == [None, None, 50.0, 50.0]
    down = RVIVolatility(3).batch([10.0 - i for i in range(10)]).tolist()
    assert down[4:] == [0.0] * 6
    assert RVIVolatility(3).batch_fast([1.0, 3.0, 2.0, 5.0, 4.0, 6.0]).tolist()[4:] == \
        RVIVolatility(3).batch([1.0, 3.0, 2.0, 5.0, 4.0, 6.0]).tolist()[4:]


# ---------------------------------------------------------------- range estimators

def test_range_estimators_reference_values():
    assert math.isclose(ParkinsonVolatility(1, 1).update(candle(1.5, 2, 1, 1.5)), 41.62773055788, rel_tol=1e-11)
    assert math.isclose(ParkinsonVolatility(1, 252).update(candle(1.5, 2, 1, 1.5)), 660.8197362010, rel_tol=1e-11)
    assert math.isclose(GarmanKlassVolatility(1, 1).update(candle(1, 2, 1, 2)), 23.37310781634, rel_tol=1e-11)
    rs = RogersSatchellVolatility(1, 1).update(candle(2, 2, 1, 2))
    assert math.isclose(rs, math.sqrt(math.log(0.5) ** 2) * 100, rel_tol=1e-14)
    for cls in (ParkinsonVolatility, GarmanKlassVolatility, RogersSatchellVolatility):
        o = cls(3, 252)
        assert feed(o, [candle(5, 5, 5, 5)] * 4) == [None, None, 0.0, 0.0]


def parkinson_ref(bars, period, tp):
    """Exact reference: the mean of the window's terms."""
    out = []
    for i in range(len(bars)):
        if i + 1 < period:
            out.append(None)
            continue
        terms = [math.log(h / l) ** 2 for h, l in bars[i + 1 - period:i + 1]]
        m = sum(terms) * 0.3606737602222412 / period
        out.append(math.sqrt(tp) * math.sqrt(m) * 100 if m >= 0 else 0.0)
    return out


def test_parkinson_low_of_zero_recovers_as_soon_as_the_term_leaves():
    # A low of 0 makes an infinite term: the value is +inf while it is in the
    # window, and the window sum is rebuilt as soon as it has left, so the
    # values are at once those of the remaining finite terms (not 0.0).
    p = ParkinsonVolatility(4, 1)
    bars = [(2.0, 1.0), (3.0, 0.0), (2.5, 2.0), (4.0, 3.0), (3.0, 2.0), (5.0, 4.5), (6.0, 5.0), (2.0, 1.5)]
    out = [p.update(candle(h, h, l, h)) for h, l in bars]
    assert out[3] == math.inf and out[4] == math.inf
    ref = parkinson_ref(bars[2:], 4, 1)
    for got, want in zip(out[5:], ref[3:]):
        assert math.isclose(got, want, rel_tol=1e-12) and got > 0


def test_range_estimator_batches():
    with pytest.raises(ValueError, match=r"^open, high, low, close must be equal length$"):
        GarmanKlassVolatility().batch([1.0], [1.0], [1.0], [1.0, 2.0])
    with pytest.raises(ValueError, match=r"^high and low must be equal length$"):
        ParkinsonVolatility().batch([1.0], [1.0, 2.0])
    o = RogersSatchellVolatility(2, 1)
    with pytest.raises(ValueError, match=r"^invalid candle: low must be <= open and <= close$"):
        o.batch([2.0, 2.0, 0.5], [3.0, 3.0, 3.0], [1.0, 1.0, 1.0], [2.0, 2.0, 2.0])
    assert o.is_ready()  # the first two rows were applied
    with pytest.raises(ValueError, match=r"^invalid candle: high must be >= open and >= close$"):
        GarmanKlassVolatility().batch([4.0], [3.0], [1.0], [2.0])
    with pytest.raises(ValueError, match=r"^invalid candle: volume must be non-negative$"):
        ParkinsonVolatility().update(candle(1, 2, 1, 1, -1.0))


def test_yang_zhang_reference_and_warmup():
    y = YangZhangVolatility(2, 1)
    out = feed(y, [candle(1, 2, 1, 1)] * 3)
    k = 0.0783410138248848
    assert out[:2] == [None, None]
    assert math.isclose(out[2], math.sqrt((1 - k) * math.log(2) ** 2) * 100, rel_tol=1e-13)
    assert math.isclose(out[2], 66.5442587841, rel_tol=1e-11)
    const = YangZhangVolatility(3, 252)
    assert feed(const, [candle(5, 5, 5, 5)] * 5)[3:] == [0.0, 0.0]


def test_yang_zhang_bad_term_leaves_without_spoiling_the_sum():
    # A low of 0 gives an infinite Rogers-Satchell term; once it has left the
    # term ring the sum is rebuilt, so the mean term counts again (and is not
    # read as 0 until reset).
    bars = [candle(2, 3, 1, 2), candle(2, 3, 0, 2)] + [candle(2, 2.5 + 0.1 * i, 1.5, 2) for i in range(8)]
    y = YangZhangVolatility(2, 1)
    out = feed(y, bars)
    fresh = YangZhangVolatility(2, 1)
    ref = feed(fresh, bars[3:])
    # the rows from index 6 on see only finite terms and returns in both objects' windows
    for a, b in zip(out[7:], ref[4:]):
        assert math.isclose(a, b, rel_tol=1e-12)


# ---------------------------------------------------------------- value series

def test_stddev_and_historical():
    s = StdDev(3)
    assert feed(s, [1.0, 2.0, 3.0, 4.0]) == [None, None, 0.816496580927726, 0.816496580927726]
    assert s.update(math.nan) is None and s.value == 0.816496580927726 and s.is_ready()
    assert StdDev(1).batch([3.0, -7.0]).tolist() == [0.0, 0.0]
    one = StdDev(1)
    got = one.batch([1e300, math.nan, -1e-300, math.inf, 0.1])
    assert [None if math.isnan(v) else v for v in got.tolist()] == [0.0, None, 0.0, None, 0.0]
    assert one.value == 0.0 and one.is_ready()
    one.reset()
    assert not one.is_ready() and one.update(92.12) == 0.0
    h = HistoricalVolatility(2, 1)
    assert feed(h, [100.0, 110.0, 121.0]) == [None, None, 0.0]
    h2 = HistoricalVolatility(2, 1)
    assert feed(h2, [100.0, 0.0, -1.0, math.nan, math.inf, 110.0, 0.0, 100.0]) == [None] * 7 + [
        h2.value
    ]
    r = [math.log(1.1), math.log(100 / 110)]
    mean = sum(r) / 2
    assert math.isclose(h2.value, math.sqrt(sum((x - mean) ** 2 for x in r)) * 100, rel_tol=1e-12)


def test_realized_and_bipower():
    assert feed(RealizedVolatility(2), [100.0, 110.0, 121.0])[2] == math.sqrt(2 * math.log(1.1) ** 2)
    assert feed(RealizedVolatility(1), [100.0, 110.0, 99.0]) == [None, math.log(1.1), abs(math.log(99 / 110))]
    assert feed(BipowerVariation(2), [100.0, 110.0, 121.0])[2] == 1.5707963267948966 * (math.log(1.1) ** 2)
    b = BipowerVariation(3)
    prices = [100.0, 101.0, 99.0, 103.0, 102.0, 104.0, 98.0, 100.0]
    out = feed(b, prices)
    r = [math.log(prices[i + 1] / prices[i]) for i in range(len(prices) - 1)]
    for i in range(3, len(prices)):
        w = r[i - 3:i]
        want = math.pi / 2 * sum(abs(w[j] * w[j + 1]) for j in range(2))
        assert math.isclose(out[i], want, rel_tol=1e-12)
    for cls in (RealizedVolatility, BipowerVariation):
        assert feed(cls(2), [5.0, 0.0, -5.0, math.nan, 5.0, 5.0]) == [None] * 5 + [0.0]


def test_jump_indicator():
    j = JumpIndicator(2, 1.0)
    assert feed(j, [100.0, 101.0, 103.0, 150.0, 100.0, 101.0]) == [None, None, None, 1.0, -1.0, 0.0]
    flat = JumpIndicator(3, 1.0)
    assert feed(flat, [50.0] * 4 + [500.0]) == [None] * 4 + [0.0]


def test_ewma_and_garch():
    e = EwmaVolatility()
    assert feed(e, [100.0, 110.0]) == [None, math.log(1.1)]
    e2 = EwmaVolatility(0.5)
    out = feed(e2, [100.0, 110.0, 121.0, 100.0])
    assert out[1] == out[2] == math.log(1.1)
    assert math.isclose(out[3], 0.1506986261, rel_tol=1e-9)
    g = Garch11()
    out = feed(g, [100.0, 101.0, 100.0])
    v = 9.999999999999991e-05
    assert out[:2] == [None, 0.009999999999999995]
    assert out[2] == math.sqrt((2e-06 + 0.1 * math.log(1.01) ** 2) + 0.88 * v)
    assert feed(Garch11(0.0004, 0.0, 0.0), [1.0, 2.0, 3.0]) == [None, 0.02, 0.02]
    g.reset()
    assert g.value is None and not g.is_ready()


def test_vol_of_vol():
    v = VolatilityOfVolatility(2, 2)
    out = feed(v, [100.0, 101.0, 103.0, 102.0])
    r = [math.log(101 / 100), math.log(103 / 101), math.log(102 / 103)]
    s1 = abs(r[0] - r[1]) / math.sqrt(2)
    s2 = abs(r[1] - r[2]) / math.sqrt(2)
    assert out[:3] == [None] * 3
    assert math.isclose(out[3], abs(s1 - s2) / math.sqrt(2), rel_tol=1e-12)
    assert str(out[3]).startswith("0.0098532528")


def ulcer_ref(xs, p):
    out = []
    dd = []
    for t in range(len(xs)):
        if t + 1 < p:
            out.append(None)
            continue
        m = max(xs[t + 1 - p:t + 1])
        dd.append(0.0 if m == 0 else ((xs[t] - m) * 100 / m) ** 2)
        dd = dd[-p:]
        out.append(math.sqrt(sum(dd) / p) if len(dd) == p else None)
    return out


def test_ulcer_index():
    xs = [10.0, 12.0, 11.0, 9.0, 13.0, 12.5, 8.0, 0.0, -2.0, -1.0, 4.0]
    out = feed(UlcerIndex(3), xs)
    for a, b in zip(out, ulcer_ref(xs, 3)):
        assert (a is None and b is None) or math.isclose(a, b, rel_tol=1e-12, abs_tol=1e-12)
    assert feed(UlcerIndex(3), [1.0, 2, 3, 4, 5, 6])[4:] == [0.0, 0.0]
    assert UlcerIndex(1).batch([3.0, 2.0, 1.0]).tolist() == [0.0, 0.0, 0.0]


def test_ulcer_running_sum_below_zero_counts_as_zero():
    # Drawdowns of very different sizes leave a rounding residue in the plain
    # running sum: here the window at index 9 holds three zero drawdowns and
    # the running sum (followed below as plain floats) is -9.1e-13, whose
    # square root would be NaN. Such a sum counts as zero.
    xs = [0.16696273483130578, 1.7579458442003897, 0.09772521396850882, 0.5175764385536503,
          1.8668639654064425, 0.27942209817056324, 0.2112552871122115, 0.29713808355915605,
          1.5696200506641578, 4.7545493227682565, 0.03368046594187568, 0.8493007256998216]
    s, q, laps = 0.0, [], 0
    sums = {}
    for t in range(2, len(xs)):
        m = max(xs[t - 2:t + 1])
        if len(q) == 3:
            s = s - q.pop(0)
        d = (xs[t] - m) * 100 / m
        q.append(d * d)
        s = d * d + s
        laps += 1
        if laps == 3:
            s, laps = sum(q, -0.0), 0
        sums[t] = s
    assert sums[9] < 0.0
    out = UlcerIndex(3).batch(xs).tolist()
    assert out[9] == 0.0
    ref = ulcer_ref(xs, 3)
    for i in range(4, len(xs)):
        assert math.isclose(out[i], ref[i], rel_tol=1e-9, abs_tol=1e-5)


def test_volatility_cone():
    c = VolatilityCone(2, 2)
    closes = [100.0, 101.0, 103.0, 102.0]
    out = [c.update(hlc(x + 1, x - 1, x)) for x in closes]
    assert out[:3] == [None] * 3
    r = [math.log(101 / 100), math.log(103 / 101), math.log(102 / 103)]
    v1 = abs(r[0] - r[1]) / math.sqrt(2)
    v2 = abs(r[1] - r[2]) / math.sqrt(2)
    vol, lo, med, hi, pct = out[3]
    assert math.isclose(vol, v2, rel_tol=1e-12)
    assert math.isclose(lo, min(v1, v2), rel_tol=1e-12) and math.isclose(hi, max(v1, v2), rel_tol=1e-12)
    assert math.isclose(med, (v1 + v2) / 2, rel_tol=1e-12)
    assert pct == (100.0 if v2 >= v1 else 50.0)
    # a close <= 0 answers the last answer again and changes nothing
    assert c.update(hlc(1, -1, 0.0)) == out[3]
    const = VolatilityCone(2, 3)
    res = const.batch([11.0] * 7, [9.0] * 7, [10.0] * 7)
    assert res.tolist()[4] == [0.0, 0.0, 0.0, 0.0, 100.0]
    odd = VolatilityCone(2, 3)
    xs = [100.0, 102.0, 99.0, 104.0, 101.0, 107.0]
    rows = odd.batch([x + 1 for x in xs], [x - 1 for x in xs], xs).tolist()
    rets = [math.log(xs[i + 1] / xs[i]) for i in range(5)]
    vols = [abs(rets[i] - rets[i + 1]) / math.sqrt(2) for i in range(4)]
    last = sorted(vols[1:])
    assert math.isclose(rows[5][2], last[1], rel_tol=1e-12)
    assert rows[5][4] == sum(v <= vols[3] for v in vols[1:]) / 3 * 100
    with pytest.raises(ValueError, match=r"^invalid candle: low must be <= open and <= close$"):
        VolatilityCone().batch([2.0], [1.0], [0.5])


def cone_reference(closes, window, lookback):
    """Percentile ranks of VolatilityCone from 50-digit decimal arithmetic, values within
    1e-14 of the current one counting as equal to it."""
    with localcontext() as ctx:
        ctx.prec = 50
        x = [Decimal(c) for c in closes]
        r = [(b / a).ln() for a, b in zip(x, x[1:])]
        vols, out = [], [None] * len(closes)
        for i in range(window, len(r) + 1):
            w = r[i - window:i]
            m = sum(w) / window
            vols.append((sum((q - m) ** 2 for q in w) / (window - 1)).sqrt())
            if len(vols) >= lookback:
                h = vols[-lookback:]
                # Volatilities that doubles cannot tell apart rank as equal: a
                # walk on a grid has windows equal in exact arithmetic (and a
                # few 4e-16 apart); the gaps between the others are above 3e-14.
                out[i] = sum(v <= vols[-1] * (1 + Decimal("1e-14")) for v in h) / lookback * 100
        return out


def alternation_after_a_walk(price, tick, walk=200, n=300, seed=4):
    rng = np.random.default_rng(seed)
    steps = rng.integers(-3, 4, size=walk)
    x = [round(price + tick * int(k), 10) for k in np.cumsum(steps)]
    return x + [x[-1] if i % 2 == 0 else round(x[-1] + tick, 10) for i in range(n)]


@pytest.mark.parametrize("price, tick", [(100.0, 0.01), (5500.0, 0.01), (92.12, 0.01), (2.5e-5, 1e-8),
                                         (2.5e-5, 1e-9), (1.0, 0.05), (123.45, 0.05)])
@pytest.mark.parametrize("window, lookback", [(5, 7), (20, 60), (2, 2)])
def test_volatility_cone_ranks_equal_volatilities_as_equal(price, tick, window, lookback):
    # Closes alternating a tick apart: every window of returns is r, -r, ...
    # in exact arithmetic, so its volatility is one value, and the current
    # one ranks at 100 (the computed ones differ in their last places).
    xs = alternation_after_a_walk(price, tick)
    rows = VolatilityCone(window, lookback).batch(xs, xs, xs).tolist()
    start = 200 + window + lookback
    assert all(row[4] == 100.0 for row in rows[start:])
    vols = [row[0] for row in rows[start:]]
    assert max(vols) - min(vols) <= 1e-12 * max(vols)
    # The walk before it: the percentiles of 50-digit arithmetic.
    want = cone_reference(xs[:200], window, lookback)
    assert [row[4] for row in rows[window + lookback - 1:200]] == want[window + lookback - 1:200]
    # The same closes x 2^-20 and x 2^20 (exact): the same rows, bit for bit.
    for k in (-20, 20):
        ys = [math.ldexp(x, k) for x in xs]
        scaled = VolatilityCone(window, lookback).batch(ys, ys, ys).tolist()
        assert [[bits(v) for v in r] for r in scaled[start:]] == [[bits(v) for v in r] for r in rows[start:]]


@pytest.mark.parametrize("window, lookback", [(3, 10), (7, 5), (4, 4), (2, 9)])
def test_volatility_cone_ties_on_a_grid_walk_with_halts(window, lookback):
    # A walk in cents with repeated closes and a halt: windows equal in exact
    # arithmetic come at every distance within the lookback, far from the
    # rows the rank looked at closely before; the ranks are 50-digit ones.
    rng = np.random.default_rng(11)
    steps = rng.integers(-2, 3, size=400)
    steps[rng.random(400) < 0.3] = 0
    steps[150:170] = 0
    xs = [round(20.0 + 0.01 * int(k), 10) for k in np.cumsum(steps)]
    rows = VolatilityCone(window, lookback).batch(xs, xs, xs).tolist()
    want = cone_reference(xs, window, lookback)
    first = window + lookback - 1
    assert [row[4] for row in rows[first:]] == want[first:]


def test_volatility_cone_after_a_return_not_finite_roads_agree():
    # A quotient of closes that overflows (a return of +inf, then -inf):
    # every road answers alike, bit for bit, before, across and after it.
    rng = np.random.default_rng(12)
    xs = list(np.round(20.0 + np.cumsum(rng.integers(-2, 3, size=300)) * 0.01, 2))
    xs[120:123] = [1e-300, 1e300, 1e-300]
    for window, lookback in [(3, 4), (5, 7)]:
        whole = VolatilityCone(window, lookback).batch(xs, xs, xs).tolist()
        halves = VolatilityCone(window, lookback)
        split = halves.batch(xs[:121], xs[:121], xs[:121]).tolist() + halves.batch(xs[121:], xs[121:], xs[121:]).tolist()
        one = VolatilityCone(window, lookback)
        rows = [one.update(hlc(x, x, x)) for x in xs]
        rows = [[math.nan] * 5 if r is None else list(r) for r in rows]
        for a, b, c in zip(whole, split, rows):
            assert [bits(v) for v in a] == [bits(v) for v in b] == [bits(v) for v in c]
        # Far from it the ranks are the 50-digit ones again.
        want = cone_reference(xs[200:], window, lookback)
        assert [row[4] for row in whole[200 + window + lookback - 1:]] == want[window + lookback - 1:]


def test_stddev_flat_window_after_varying_values_is_zero_on_every_road():
    xs = [3.7, 1.1, 9.2, 4.4, 0.3, 2.9, 7.7] + [2.5] * 5
    s = StdDev(5)
    by_update = [s.update(x) for x in xs]
    assert by_update[-1] == 0.0
    batch = list(StdDev(5).batch(xs))
    assert [bits(v) for v in batch[4:]] == [bits(v) for v in by_update[4:]]


# ---------------------------------------------------------------- long columns through the block roads

EDGES = [3, 4, 5, 17, 2046, 2047, 2048, 2049, 2050, 3001, 4095, 4096, 6150]


@pytest.mark.parametrize("p", [1, 2, 3, 20, 300])
def test_stddev_long_batch_is_update_bit_for_bit(p):
    rng = np.random.default_rng(p)
    x = 100.0 + np.cumsum(rng.normal(0.0, 1.0, 12000))
    for k, i in enumerate(EDGES):
        x[i] = [math.nan, math.inf, -math.inf, 1e200][k % 4]
    # Windows that go flat, shorter runs of equal values, repeated prices.
    x[7000 : 7000 + p + 3] = x[7000]
    x[9000 : 9000 + max(p - 1, 1)] = x[9000]
    x[::7] = np.round(x[::7])
    want = update_values(StdDev(p), x)
    assert [bits(v) for v in StdDev(p).batch(x)] == [bits(v) for v in want]
    obj = StdDev(p)
    got = obj.batch(x[:2049]).tolist() + obj.batch(x[2049:]).tolist()
    assert [bits(v) for v in got] == [bits(v) for v in want]
    ref = StdDev(p)
    update_values(ref, x)
    assert bits(obj.value) == bits(ref.value)
    tail = [50.0 + 0.25 * k for k in range(60)]
    assert [bits(v) for v in update_values(obj, tail)] == [bits(v) for v in update_values(ref, tail)]


@pytest.mark.parametrize("at", [0, 13, 14, 15, 17, 2047, 2048, 2049, 5000])
def test_natr_long_batch_bad_row_after_rows_applied(at):
    c = random_candles(6000, seed=4)
    h, l, cl = c["high"].copy(), c["low"].copy(), c["close"].copy()
    cl[at] = h[at] + 1.0
    obj, ref, want = batch_stops_at(NATR, [h, l, cl], at, invalid_candle("high must be >= open and >= close"),
                                    lambda o, i: o.update(hlc(h[i], l[i], cl[i])))
    assert (obj.value is None) == (ref.value is None)
    if ref.value is not None:
        assert bits(obj.value) == bits(ref.value)
    same([obj.update(hlc(120.0, 118.0, 119.0))], [ref.update(hlc(120.0, 118.0, 119.0))])
    # The same rows without the bad one: every answer bit for bit.
    cl[at] = c["close"][at]
    full = NATR(14).batch(h, l, cl).tolist()
    ref = NATR(14)
    same(full[:at], [math.nan if v is None else v for v in want])
    same(full, [math.nan if v is None else v for v in (ref.update(hlc(h[i], l[i], cl[i])) for i in range(6000))])


# ---------------------------------------------------------------- flat data

def one_price_halt(n=200, seed=21, length=40, scale=1.0, wicks=False):
    """Candles of a walk, then its last bar again: as one-price bars at its
    close, or (wicks) as the whole bar."""
    c = random_candles(n, seed=seed)
    o, h, l, cl = (list(c[k] * scale) for k in ("open", "high", "low", "close"))
    last = (o[-1], h[-1], l[-1], cl[-1]) if wicks else (cl[-1],) * 4
    bars = [candle(*b) for b in zip(o, h, l, cl)]
    return bars + [candle(*last)] * length


def range_terms(cls, bar):
    o, h, l, c = bar[:4]
    if cls is ParkinsonVolatility:
        return math.log(h / l) ** 2 * 0.3606737602222412
    if cls is GarmanKlassVolatility:
        return 0.5 * math.log(h / l) ** 2 - (2 * math.log(2) - 1) * math.log(c / o) ** 2
    return math.log(h / c) * math.log(h / o) + math.log(l / c) * math.log(l / o)


@pytest.mark.parametrize("scale", [1.0, 1.1, 0.3, 0.0777, 12.34567])
@pytest.mark.parametrize("cls", [ParkinsonVolatility, GarmanKlassVolatility, RogersSatchellVolatility])
def test_range_estimators_in_a_halt_of_one_price_bars(cls, scale):
    # A window of one-price bars has no range and no body: 0.0, whatever the
    # running sum kept of the bars that have left it.
    bars = one_price_halt(scale=scale)
    got = cls(7, 252).batch(*zip(*[b[:4] for b in bars])) if cls is not ParkinsonVolatility else \
        ParkinsonVolatility(7, 252).batch([b[1] for b in bars], [b[2] for b in bars])
    got = got.tolist()
    for i in range(6, len(bars)):
        if i >= 200 + 6:
            assert bits(got[i]) == bits(0.0), i
        else:
            m = math.fsum(range_terms(cls, b) for b in bars[i - 6:i + 1]) / 7
            assert got[i] == pytest.approx(math.sqrt(252) * math.sqrt(max(m, 0.0)) * 100, rel=1e-9), i


@pytest.mark.parametrize("cls", [ParkinsonVolatility, GarmanKlassVolatility, RogersSatchellVolatility])
def test_range_estimators_in_a_halt_of_the_whole_bar(cls):
    # The same bar again: every term in the window is that bar's.
    bars = one_price_halt(wicks=True)
    obj = cls(7, 252)
    got = feed(obj, bars)
    want = math.sqrt(252) * math.sqrt(max(range_terms(cls, bars[-1]), 0.0)) * 100
    assert got[-34:] == pytest.approx([want] * 34, rel=1e-12)


@pytest.mark.parametrize("scale", [1.0, 0.0777, 9.212, 0.1999])
def test_yang_zhang_in_a_halt_of_one_price_bars(scale):
    # From the first bar at the last close on, every return and every term is
    # 0: the window of seven such bars answers 0.0.
    bars = one_price_halt(scale=scale)
    got = feed(YangZhangVolatility(7, 252), bars)
    assert got[206:] == [0.0] * 34
    assert all(v > 0.0 for v in got[7:206])


@pytest.mark.parametrize("scale", [1.0, 0.0777, 9.212, 12.34567])
def test_ulcer_index_in_a_halt_after_a_walk(scale):
    # The halt sits below the walk's high: once that high has left the
    # maxima (13 halt values on) and the last drawdown has left the window
    # (13 more), every drawdown is 0 and so is the answer.
    xs = list(random_walk(300, seed=7) * scale)
    assert xs[-1] < max(xs[-14:])
    xs += [xs[-1]] * 60
    got = UlcerIndex(14).batch(xs).tolist()
    ref = ulcer_ref(xs, 14)
    assert got[299 + 26:] == [0.0] * 35
    for i in range(26, 299 + 26):
        assert got[i] == pytest.approx(ref[i], rel=1e-9, abs=1e-12), i


# ---- the reference sentences ----

@pytest.mark.parametrize("values, expected", [
    # period 2: the drawdown of the second value (8) is taken from the highest of the first two (10): -20%,
    # squared 400; the third value's (8) from the highest of 8 and 8: 0. So three values enter the answer
    # sqrt((400 + 0) / 2) = sqrt(200).
    ([10.0, 8.0, 8.0], math.sqrt(200.0)),
    ([8.0, 8.0, 8.0], 0.0),                  # control: the oldest of the three values changed
    ([10.0, 8.0, 8.0, 8.0], 0.0),            # one value later the 10 is four values back and has left
])
def test_ulcer_index_spans_two_periods_less_one_value(values, expected):
    u = UlcerIndex(2)
    answers = [u.update(v) for v in values]
    assert answers[:2] == [None, None] and answers[-1] == expected


# ---- long halts: averages that fade together ----
# The references run in decimals of 40 digits with an exponent range no halt
# leaves (the exact data, without the subnormal range of doubles).

def wide_rvi(xs, n):
    """RVI of the closes in wide decimals, as Decimals (None in warm-up)."""
    with localcontext(WIDE):
        window, prev, up, down, seeds, out = [], None, None, None, [], []
        for x in map(Decimal, xs):
            window = (window + [x])[-n:]
            if len(window) < n:
                prev = x
                out.append(None)
                continue
            mean = sum(window) / n
            sigma = (sum((v - mean) ** 2 for v in window) / n).sqrt()
            u, d = (sigma if x > prev else Decimal(0)), (sigma if x < prev else Decimal(0))
            prev = x
            if up is None:
                seeds.append((u, d))
                if len(seeds) < n:
                    out.append(None)
                    continue
                up, down = sum(s[0] for s in seeds) / n, sum(s[1] for s in seeds) / n
            else:
                up, down = (up * (n - 1) + u) / n, (down * (n - 1) + d) / n
            out.append(Decimal(50) if up + down == 0 else up * 100 / (up + down))
    return out


def wide_chaikin(highs, lows, ema, roc):
    with localcontext(WIDE):
        avg, window, out = WideEma(ema), [], []
        for h, lo in zip(highs, lows):
            a = avg.step(Decimal(h) - Decimal(lo))
            window = (window + [a])[-(roc + 1):] if a is not None else window
            old = window[0] if len(window) == roc + 1 else None
            out.append(None if old is None else (0.0 if old == 0 else float((a - old) / old * 100)))
    return out


def wide_mass_index(highs, lows, ema, span):
    with localcontext(WIDE):
        first, second, ratios, out = WideEma(ema), WideEma(ema), [], []
        for h, lo in zip(highs, lows):
            a = first.step(Decimal(h) - Decimal(lo))
            c = second.step(a) if a is not None else None
            if c is not None:
                ratios.append(Decimal(1) if c == 0 else a / c)
            out.append(float(sum(ratios[-span:])) if len(ratios) >= span else None)
    return out


def one_price_halt_columns(length, seed=13):
    c = random_candles(150, seed=seed)
    p = float(c["close"][-1])
    return [np.concatenate([c[k], np.full(length, p)]) for k in ("high", "low", "close")]


def assert_like(got, want, tol):
    for i, (g, w) in enumerate(zip(got, want)):
        if w is None:
            assert math.isnan(g), i
        else:
            assert g == pytest.approx(float(w), rel=tol, abs=tol), i


@pytest.mark.parametrize("n,length", [(2, 3000), (10, 9000)])
def test_rvi_volatility_long_halt_holds_the_exact_index(n, length):
    # On a halt both averages are fed 0 and shrink alike: the exact index
    # holds. After about 700 / ln(n / (n - 1)) bars they went subnormal and
    # the index moved (RVI(10) from 46.19 to 50.0 near bar 9,000).
    walk = list(random_walk(150, seed=6))
    xs = np.array(walk + [walk[-1]] * length)
    got = RVIVolatility(n).batch(xs).tolist()
    assert_like(got, wide_rvi(xs, n), 1e-11)
    assert np.allclose(RVIVolatility(n).batch(xs * 1.1).tolist(), got, rtol=1e-11, equal_nan=True)


@pytest.mark.parametrize("ema,roc,length", [(10, 10, 6000), (3, 2, 3000), (2, 700, 3000)])
def test_chaikin_volatility_long_halt_answers_the_exact_change(ema, roc, length):
    # One-price bars shrink the average by 1 - alpha each: once the window
    # lies in them the exact change is ((1 - alpha)^roc - 1) * 100, -86.56 with
    # the defaults, where the subnormal averages turned noisy and reached the
    # rule of an oldest average of 0 (0.0 from about bar 3,700). With
    # roc_period 700 the average fades before the window lies in the halt:
    # the exact answer is -100 throughout.
    h, lo, cl = one_price_halt_columns(length)
    got = ChaikinVolatility(ema, roc).batch(h, lo).tolist()
    assert_like(got, wide_chaikin(h, lo, ema, roc), 1e-11)
    keep = 1.0 - 2.0 / (ema + 1.0)
    if roc < 20:
        assert got[-1] == pytest.approx((keep**roc - 1.0) * 100.0, rel=1e-12)
    assert np.allclose(ChaikinVolatility(ema, roc).batch(h * 1.1, lo * 1.1).tolist(), got, rtol=1e-11, equal_nan=True)


@pytest.mark.parametrize("ema,span,length", [(9, 25, 8000), (3, 5, 3000), (2, 4, 2500)])
def test_mass_index_long_halt_answers_the_exact_ratios(ema, span, length):
    # On one-price bars the single average shrinks by 1 - alpha a bar and the
    # reciprocal of its ratio to the double one grows by alpha: the exact sum
    # goes on towards 0 (0.038 near bar 3,300 with the defaults, 0.0083 at bar
    # 15,000), where the subnormal averages left 25, the count of ratios of 1.
    h, lo, cl = one_price_halt_columns(length)
    got = MassIndex(ema, span).batch(h, lo).tolist()
    assert_like(got, wide_mass_index(h, lo, ema, span), 1e-11)
    assert np.allclose(MassIndex(ema, span).batch(h * 1.1, lo * 1.1).tolist(), got, rtol=1e-11, atol=1e-12,
                       equal_nan=True)
    # Times 2^-600 the same bits: the averages are held lifted as they fade.
    first = span + 2 * ema - 3
    assert MassIndex(ema, span).batch(h * 2.0**-600, lo * 2.0**-600).tolist()[first:] == got[first:]
