"""Trend and directional-movement classes."""
import math
from fractions import Fraction

import numpy as np
import pytest

import brenzo
from brenzo import (
    ADX, ADXR, DX, MINUS_DI, MINUS_DM, PLUS_DI, PLUS_DM, PSAR, RWI, SAREXT, TII, TREND_STRENGTH_INDEX,
    TTM_TREND, Alligator, Aroon, AroonOscillator, ChoppinessIndex, GatorOscillator, Ichimoku,
    POLARIZED_FRACTAL_EFFICIENCY, SuperTrend, VerticalHorizontalFilter, Vortex, WilliamsFractals, ZigZag,
)
from harness import (AWKWARD_PRICES, class_signature, Case, MAX_PERIOD_TEXT, PERIOD_ZERO, accepted_tests, as_rows, assert_rows_identical, batch_stops_at,
                     contract_tests, invalid_candle, random_candles, random_walk, refusal_tests, update_row)
from harness import bits, decimal_grid_bars

HL = ("high", "low")


def zigzag_data():
    c = random_candles(seed=5)
    # Wide swings so that several pivots are confirmed.
    return [c["high"], c["low"]]


CASES = [
    Case("PLUS_DM(14)", lambda: PLUS_DM(14), kind="candle"),
    Case("MINUS_DM(1)", lambda: MINUS_DM(1), kind="candle"),
    Case("PLUS_DI(14)", lambda: PLUS_DI(14), kind="candle"),
    Case("MINUS_DI(3)", lambda: MINUS_DI(3), kind="candle"),
    Case("DX(14)", lambda: DX(14), kind="candle"),
    Case("ADX(14)", lambda: ADX(14), kind="candle", width=3),
    Case("ADX(1)", lambda: ADX(1), kind="candle", width=3),
    Case("ADXR(5)", lambda: ADXR(5), kind="candle"),
    Case("PSAR()", lambda: PSAR(), kind="candle"),
    Case("SAREXT()", lambda: SAREXT(), kind="candle"),
    Case("SAREXT(-100, 0.01)", lambda: SAREXT(-100.0, 0.01, 0.01, 0.03, 0.3, 0.02, 0.01, 0.1), kind="candle"),
    Case("SuperTrend()", lambda: SuperTrend(), kind="candle", width=2),
    Case("Alligator()", lambda: Alligator(), kind="candle", columns=HL, width=3),
    Case("GatorOscillator()", lambda: GatorOscillator(), kind="candle", width=2),
    Case("Ichimoku()", lambda: Ichimoku(), kind="candle", width=5, warmup_exact=False),
    Case("Ichimoku(2,3,5,1)", lambda: Ichimoku(2, 3, 5, 1), kind="candle", width=5, warmup_exact=False),
    Case("Aroon(14)", lambda: Aroon(14), kind="candle", columns=HL, width=2),
    Case("AroonOscillator(3)", lambda: AroonOscillator(3), kind="candle", columns=HL),
    Case("Vortex(14)", lambda: Vortex(14), kind="candle", width=2),
    Case("RWI(14)", lambda: RWI(14), kind="candle", width=2),
    Case("TII()", lambda: TII()),
    Case("TII(3,1)", lambda: TII(3, 1)),
    Case("ZigZag(0.01)", lambda: ZigZag(0.01), kind="candle", columns=HL, width=2, warmup_exact=False),
    Case("WilliamsFractals()", lambda: WilliamsFractals(), kind="candle", columns=HL, width=2,
         warmup_exact=False),
    Case("ChoppinessIndex()", lambda: ChoppinessIndex(), kind="candle"),
    Case("VerticalHorizontalFilter()", lambda: VerticalHorizontalFilter()),
    Case("VerticalHorizontalFilter(1)", lambda: VerticalHorizontalFilter(1)),
    Case("TREND_STRENGTH_INDEX()", lambda: TREND_STRENGTH_INDEX()),
    Case("POLARIZED_FRACTAL_EFFICIENCY()", lambda: POLARIZED_FRACTAL_EFFICIENCY()),
    Case("TTM_TREND()", lambda: TTM_TREND(), kind="candle"),
]

# Classes whose definition carries the walk into a halt (the flat-data tests
# then ask the same walk and halt times 1.1 to answer alike, not a fresh object),
# those whose answers are not alike at every price, and the halt rows after
# which a window lies wholly in the halt where that is not warmup_period() + 2.
REMEMBERS = {
    "PLUS_DM": "Wilder sums",
    "MINUS_DM": "Wilder sums",
    "PLUS_DI": "Wilder sums",
    "MINUS_DI": "Wilder sums",
    "DX": "Wilder sums",
    "ADX": "Wilder sums and a Wilder average",
    "ADXR": "Wilder sums and a Wilder average",
    "PSAR": "a trailing level and its extreme point",
    "SAREXT": "a trailing level and its extreme point",
    "SuperTrend": "a Wilder average true range and bands that only tighten",
    "Alligator": "Wilder averages",
    "GatorOscillator": "Wilder averages",
    "ZigZag": "pivots of the walk",
    "POLARIZED_FRACTAL_EFFICIENCY": "an exponential average",
}
ABSOLUTE = {
    "SAREXT": "a start value in price units",
    "POLARIZED_FRACTAL_EFFICIENCY": "its path counts each bar one price unit wide",
}
# Ichimoku's leading span B reads 52 bars, 25 bars late.
SETTLE = {"Ichimoku": 76}

# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {
}
# A near-flat tail after a walk (harness.spread_tests), where a fresh object
# answers otherwise.
PENDING.setdefault("near_flat_tail", {}).update({
})
# A burst whose sums overflow, once it has left the windows (harness.spike_tests),
# where a fresh object answers otherwise.
PENDING.setdefault("burst_left", {}).update({
})
globals().update(contract_tests(CASES, pending=PENDING, remembers=REMEMBERS, absolute=ABSOLUTE, settle=SETTLE))


def bar(h, l, c=None):
    c = l if c is None else c
    return (c, h, l, c, 0.0, 0)


def feed(obj, bars):
    return [obj.update(b) for b in bars]


# ---- plain Python references ---------------------------------------------

def ref_dm_chain(high, low, close, n):
    """(+DM sum, -DM sum, +DI, -DI, DX, ADX) per bar, None during warm-up."""
    out = []
    sp = sm = st = None
    seed = [0.0, 0.0, 0.0]
    count = 0
    adx = None
    dxs = []
    for i in range(len(high)):
        if i == 0:
            out.append(None)
            continue
        up, down = high[i] - high[i - 1], low[i - 1] - low[i]
        pdm = up if (up > down and up > 0) else 0.0
        mdm = down if (down > up and down > 0) else 0.0
        tr = max(high[i] - low[i], abs(high[i] - close[i - 1]), abs(low[i] - close[i - 1]))
        if st is None:
            seed = [seed[0] + pdm, seed[1] + mdm, seed[2] + tr]
            count += 1
            if count < n:
                out.append(None)
                continue
            sp, sm, st = seed
        else:
            sp = pdm + (sp - sp / n)
            sm = mdm + (sm - sm / n)
            st = tr + (st - st / n)
        pdi = 0.0 if st == 0 else sp * 100.0 / st
        mdi = 0.0 if st == 0 else sm * 100.0 / st
        dx = 0.0 if pdi + mdi == 0 else abs(pdi - mdi) * 100.0 / (pdi + mdi)
        if adx is None:
            dxs.append(dx)
            if len(dxs) == n:
                adx = sum(dxs, -0.0) / n
        else:
            adx = (dx + (n - 1) * adx) / n
        out.append((sp, sm, pdi, mdi, dx, adx))
    return out


@pytest.mark.parametrize("n", [1, 3, 14])
def test_dm_chain_matches_reference(n):
    c = random_candles(200, seed=3)
    h, l, cl = c["high"], c["low"], c["close"]
    ref = ref_dm_chain(list(h), list(l), list(cl), n)
    got = {
        0: PLUS_DM(n).batch(h, l, cl), 1: MINUS_DM(n).batch(h, l, cl),
        2: PLUS_DI(n).batch(h, l, cl), 3: MINUS_DI(n).batch(h, l, cl), 4: DX(n).batch(h, l, cl),
    }
    adx = ADX(n).batch(h, l, cl).tolist()
    for i, r in enumerate(ref):
        for k, col in got.items():
            if r is None:
                assert math.isnan(col[i])
            else:
                assert col[i] == pytest.approx(r[k], rel=1e-12, abs=1e-12)
        if r is None or r[5] is None:
            assert all(math.isnan(v) for v in adx[i])
        else:
            assert adx[i] == pytest.approx([r[2], r[3], r[5]], rel=1e-12, abs=1e-12)


def test_dm_warmup_and_edges():
    d = PLUS_DM(14)
    bars = [bar(10 + i, 9 + i * 0.5) for i in range(15)]
    ans = feed(d, bars)
    assert ans[:14] == [None] * 14 and d.warmup_period() == 15
    assert ans[14] == pytest.approx(sum(1.0 for _ in range(14)))
    # Equal reaches up and down give nothing to either side; flat bars give 0 everywhere.
    for cls in (PLUS_DM, MINUS_DM):
        o = cls(1)
        assert feed(o, [bar(10, 8), bar(11, 7)]) == [None, 0.0]
    for cls in (PLUS_DM, MINUS_DM, PLUS_DI, MINUS_DI, DX):
        o = cls(2)
        assert feed(o, [bar(5, 5)] * 4)[2:] == [0.0, 0.0]
    # A rejected candle leaves the previous one in place.
    o = PLUS_DM(1)
    o.update(bar(10, 9))
    with pytest.raises(ValueError, match="invalid candle: high must be >= low"):
        o.update((9, 8, 9, 9, 0, 0))
    assert o.update(bar(12, 9)) == 2.0
    o.reset()
    assert o.update(bar(12, 9)) is None and not o.is_ready()


@pytest.mark.parametrize("cls,text", [(PLUS_DM, "PLUS_DM"), (MINUS_DM, "MINUS_DM"), (PLUS_DI, "PLUS_DI"),
                                      (MINUS_DI, "MINUS_DI"), (DX, "DX"), (ADXR, "ADXR"), (Vortex, "Vortex"),
                                      (AroonOscillator, "AroonOscillator"), (RWI, "RWI"),
                                      (ChoppinessIndex, "ChoppinessIndex"), (TTM_TREND, "TTM_TREND"),
                                      (VerticalHorizontalFilter, "VerticalHorizontalFilter"),
                                      (TREND_STRENGTH_INDEX, "TREND_STRENGTH_INDEX")])
def test_period_reprs(cls, text):
    assert repr(cls(7)) == f"{text}(period=7)"


def test_reprs_names_and_signatures():
    assert repr(SAREXT(1.0, 0.5)) == "SAREXT()"
    assert repr(SuperTrend()) == "SuperTrend(atr_period=10, multiplier=3)"
    assert repr(Alligator()) == "Alligator(jaw=13, teeth=8, lips=5)"
    assert repr(TII()) == "TII(sma_period=60, dev_period=30)"
    assert repr(Ichimoku()) == "Ichimoku(tenkan_period=9, kijun_period=26, senkou_b_period=52, displacement=26)"
    for cls in (ADX, Aroon, PSAR, GatorOscillator, POLARIZED_FRACTAL_EFFICIENCY, WilliamsFractals, ZigZag):
        assert repr(cls()).startswith(f"<brenzo._brenzo.{cls.__name__} object at")
    assert PSAR.__text_signature__ == class_signature("(af_start=0.02, af_step=0.02, af_max=0.20)")
    names = {TREND_STRENGTH_INDEX(): "TrendStrengthIndex", POLARIZED_FRACTAL_EFFICIENCY(): "PolarizedFractalEfficiency",
             TTM_TREND(): "TtmTrend", SAREXT(): "SAREXT", WilliamsFractals(): "WilliamsFractals", ADX(): "ADX"}
    for obj, text in names.items():
        assert obj.name() == text
    assert Ichimoku().periods == (9, 26, 52, 26)
    assert SuperTrend(5, 2.5).params == (5, 2.5)
    assert TII(4, 2).periods == (4, 2)
    assert POLARIZED_FRACTAL_EFFICIENCY(3, 2).smoothing == 2
    assert ZigZag(0.25).threshold == 0.25


M = 16_777_216
MULT = "multiplier must be greater than zero"


globals().update(refusal_tests([
    ("ADX(0)", lambda: ADX(0), ValueError, PERIOD_ZERO),
    ("ADX(M + 1)", lambda: ADX(M + 1), ValueError, MAX_PERIOD_TEXT),
    ("ADXR(M + 1)", lambda: ADXR(M + 1), ValueError, MAX_PERIOD_TEXT),
    ("DX(0)", lambda: DX(0), ValueError, PERIOD_ZERO),
    ("PLUS_DI(M + 1)", lambda: PLUS_DI(M + 1), ValueError, MAX_PERIOD_TEXT),
    ("PSAR(0.0)", lambda: PSAR(0.0), ValueError, MULT),
    ("PSAR(0.02, math.nan)", lambda: PSAR(0.02, math.nan), ValueError, MULT),
    ("PSAR(0.3, 0.02, 0.2)", lambda: PSAR(0.3, 0.02, 0.2), ValueError, "invalid period: af_start must be <= af_max"),
    ("SAREXT(math.nan)", lambda: SAREXT(math.nan), ValueError, MULT),
    ("SAREXT(0.0, -1.0)", lambda: SAREXT(0.0, -1.0), ValueError, MULT),
    ("SAREXT(0.0, math.inf)", lambda: SAREXT(0.0, math.inf), ValueError, MULT),
    ("SAREXT(0, 0, 0.3, 0.02, 0.2)", lambda: SAREXT(0, 0, 0.3, 0.02, 0.2), ValueError,
     "invalid period: acceleration init must be <= max"),
    ("SAREXT(0, 0, 0.02, 0.02, 0.2, 0.0)", lambda: SAREXT(0, 0, 0.02, 0.02, 0.2, 0.0), ValueError, MULT),
    ("SAREXT(0, 0, 0.3, 0.02, 0.2, 0.0)", lambda: SAREXT(0, 0, 0.3, 0.02, 0.2, 0.0), ValueError,
     "invalid period: acceleration init must be <= max"),
    ("SAREXT(0, 0, 0.02, 0.02, 0.2, 0.3, 0.02, 0.2)", lambda: SAREXT(0, 0, 0.02, 0.02, 0.2, 0.3, 0.02, 0.2), ValueError,
     "invalid period: acceleration init must be <= max"),
    ("SuperTrend(0, 0.0)", lambda: SuperTrend(0, 0.0), ValueError, MULT),
    ("SuperTrend(0, 3.0)", lambda: SuperTrend(0, 3.0), ValueError, PERIOD_ZERO),
    ("SuperTrend(M + 1)", lambda: SuperTrend(M + 1), ValueError, MAX_PERIOD_TEXT),
    ("Alligator(3, 0, M + 1)", lambda: Alligator(3, 0, M + 1), ValueError, PERIOD_ZERO),
    ("Alligator(5, 8, M + 1)", lambda: Alligator(5, 8, M + 1), ValueError, MAX_PERIOD_TEXT),
    ("GatorOscillator(M + 1, 0, 5)", lambda: GatorOscillator(M + 1, 0, 5), ValueError, PERIOD_ZERO),
    ("Ichimoku(9, 26, 52, 0)", lambda: Ichimoku(9, 26, 52, 0), ValueError, PERIOD_ZERO),
    ("Ichimoku(9, 9, 52, 26)", lambda: Ichimoku(9, 9, 52, 26), ValueError,
     "invalid period: Ichimoku periods must satisfy tenkan < kijun < senkou_b"),
    ("Ichimoku(9, 26, 26, 26)", lambda: Ichimoku(9, 26, 26, 26), ValueError,
     "invalid period: Ichimoku periods must satisfy tenkan < kijun < senkou_b"),
    ("Aroon(0)", lambda: Aroon(0), ValueError, PERIOD_ZERO),
    ("AroonOscillator(M + 1)", lambda: AroonOscillator(M + 1), ValueError, MAX_PERIOD_TEXT),
    ("Vortex(M + 1)", lambda: Vortex(M + 1), ValueError, MAX_PERIOD_TEXT),
    ("RWI(1)", lambda: RWI(1), ValueError, "invalid period: RWI requires period >= 2"),
    ("RWI(M + 1)", lambda: RWI(M + 1), ValueError, MAX_PERIOD_TEXT),
    ("RWI(0)", lambda: RWI(0), ValueError, PERIOD_ZERO),
    ("TII(0, 5)", lambda: TII(0, 5), ValueError, PERIOD_ZERO),
    ("TII(M + 1, 5)", lambda: TII(M + 1, 5), ValueError, MAX_PERIOD_TEXT),
    ("TII(M, 2**64 - 1)", lambda: TII(M, 2**64 - 1), ValueError,
     "invalid period: dev_period is too large for the warm-up length"),
    ("ZigZag(0.0)", lambda: ZigZag(0.0), ValueError,
     "invalid period: ZigZag threshold must be a finite fraction in (0, 1)"),
    ("ZigZag(1.0)", lambda: ZigZag(1.0), ValueError,
     "invalid period: ZigZag threshold must be a finite fraction in (0, 1)"),
    ("ZigZag(math.nan)", lambda: ZigZag(math.nan), ValueError,
     "invalid period: ZigZag threshold must be a finite fraction in (0, 1)"),
    ("ZigZag(-0.1)", lambda: ZigZag(-0.1), ValueError,
     "invalid period: ZigZag threshold must be a finite fraction in (0, 1)"),
    ("ChoppinessIndex(1)", lambda: ChoppinessIndex(1), ValueError,
     "invalid period: choppiness index needs period >= 2"),
    ("ChoppinessIndex(0)", lambda: ChoppinessIndex(0), ValueError,
     "invalid period: choppiness index needs period >= 2"),
    ("ChoppinessIndex(M + 1)", lambda: ChoppinessIndex(M + 1), ValueError, MAX_PERIOD_TEXT),
    ("VerticalHorizontalFilter(0)", lambda: VerticalHorizontalFilter(0), ValueError, PERIOD_ZERO),
    ("TREND_STRENGTH_INDEX(1)", lambda: TREND_STRENGTH_INDEX(1), ValueError,
     "invalid period: period must be >= 2 for a regression"),
    ("TREND_STRENGTH_INDEX(0)", lambda: TREND_STRENGTH_INDEX(0), ValueError, PERIOD_ZERO),
    ("POLARIZED_FRACTAL_EFFICIENCY(10, 0)", lambda: POLARIZED_FRACTAL_EFFICIENCY(10, 0), ValueError, PERIOD_ZERO),
    ("POLARIZED_FRACTAL_EFFICIENCY(M + 1)", lambda: POLARIZED_FRACTAL_EFFICIENCY(M + 1), ValueError, MAX_PERIOD_TEXT),
    ("TTM_TREND(0)", lambda: TTM_TREND(0), ValueError, PERIOD_ZERO),
]))


globals().update(accepted_tests([
    ("SAREXT(0.0, -0.0)", lambda: SAREXT(0.0, -0.0), "warmup_period", 2),
    ("SAREXT init = max", lambda: SAREXT(0, 0, 0.2, 0.5, 0.2), "warmup_period", 2),
    ("PSAR start = max", lambda: PSAR(0.2, 0.5, 0.2), "warmup_period", 2),
    ("ZigZag(1e-300)", lambda: ZigZag(1e-300), "threshold", 1e-300),
    ("ZigZag(0.999)", lambda: ZigZag(0.999), "threshold", 0.999),
    ("VerticalHorizontalFilter(1)", lambda: VerticalHorizontalFilter(1), "warmup_period", 2),
    ("VerticalHorizontalFilter(1).period", lambda: VerticalHorizontalFilter(1), "period", 1),
    ("Aroon(MAX)", lambda: Aroon(M), "warmup_period", M + 1),
    ("Alligator(3, 8, 5)", lambda: Alligator(3, 8, 5), "warmup_period", 8),  # the largest period
]))


@pytest.mark.parametrize("make", [
    lambda: Ichimoku(1, 2, 2**62, 1), lambda: Ichimoku(1, 2, 3, 2**62), lambda: TII(5, 2**62),
    lambda: Ichimoku(1, 2, 2**24 + 1, 1), lambda: Ichimoku(1, 2, 3, 2**24 + 1), lambda: TII(5, 2**24 + 1),
], ids=["senkou_b-2**62", "displacement-2**62", "TII-dev-2**62", "senkou_b-max+1", "displacement-max+1", "TII-dev-max+1"])
def test_windows_above_max_period_are_refused(make):
    with pytest.raises(ValueError) as refused:
        make()
    assert str(refused.value) == MAX_PERIOD_TEXT


@pytest.mark.parametrize("cls,cols,text", [
    (ADX, 3, "high, low, close must be equal length"),
    (SuperTrend, 3, "high, low, close must be equal length"),
    (Aroon, 2, "high and low must be equal length"),
    (ZigZag, 2, "high and low must be equal length"),
    (WilliamsFractals, 2, "high and low must be equal length"),
    (GatorOscillator, 3, "high, low, close must be equal length"),
])
def test_batch_unequal_lengths(cls, cols, text):
    args = [[2.0] * 5 for _ in range(cols)]
    args[-1] = args[-1][:4]
    with pytest.raises(ValueError) as e:
        cls().batch(*args)
    assert str(e.value) == text


def test_batch_bad_row_keeps_earlier_rows():
    o = ChoppinessIndex(3)
    with pytest.raises(ValueError, match="invalid candle: high must be >= open and >= close"):
        o.batch([2.0, 2.0, 2.0], [1.0, 1.0, 1.0], [1.5, 1.5, 3.0])
    ref = ChoppinessIndex(3)
    feed(ref, [bar(2, 1, 1.5)] * 2)
    assert o.update(bar(2, 1, 1.5)) == ref.update(bar(2, 1, 1.5))
    with pytest.raises(ValueError, match="invalid candle: low must be <= open and <= close"):
        TTM_TREND().batch([2.0], [1.0], [0.5])
    with pytest.raises(ValueError, match="invalid candle: open, high, low, close must all be finite"):
        WilliamsFractals().batch([math.nan], [1.0])
    # High/low-only batches cannot fail on a close rule.
    assert Aroon(1).batch([2.0], [1.0]).shape == (1, 2)
    assert ADX().batch([], [], []).shape == (0, 3)


# ---- parabolic SAR ---------------------------------------------------------

def ref_psar(high, low, s, st, mx):
    out = [None]
    ph, pl = high[0], low[0]
    short = high[1] - ph < pl - low[1] and pl - low[1] > 0
    sar, ep, af = (ph, low[1], s) if short else (pl, high[1], s)
    if short and high[1] >= sar:
        short, sar, ep = False, low[1], high[1]
    elif not short and low[1] <= sar:
        short, sar, ep = True, high[1], low[1]
    out.append(sar)
    bh, bl, ph, pl = high[1], low[1], high[1], low[1]
    for h, l in zip(high[2:], low[2:]):
        nxt = (ep - sar) * af + sar
        if short:
            nxt = max(nxt, ph, bh)
            if h >= nxt:
                sar, ep, af, short = min(ep, pl, l), h, s, False
            else:
                sar = nxt
                if l < ep:
                    ep, af = l, min(af + st, mx)
        else:
            nxt = min(nxt, pl, bl)
            if l <= nxt:
                sar, ep, af, short = max(ep, ph, h), l, s, True
            else:
                sar = nxt
                if h > ep:
                    ep, af = h, min(af + st, mx)
        out.append(-sar if short else sar)
        bh, bl, ph, pl = ph, pl, h, l
    return out


def test_psar_and_sarext_match_reference():
    c = random_candles(400, seed=9)
    h, l, cl = c["high"], c["low"], c["close"]
    ref = ref_psar(list(h), list(l), 0.02, 0.02, 0.2)
    ext = SAREXT().batch(h, l, cl)
    plain = PSAR().batch(h, l, cl)
    assert math.isnan(ext[0]) and math.isnan(plain[0])
    for i in range(1, len(ref)):
        assert ext[i] == ref[i]
        assert plain[i] == abs(ref[i])
    assert any(v < 0 for v in ext[1:]) and any(v > 0 for v in ext[1:])


def test_sar_starts():
    # up = 0 < down: short start at the first high, reversed at once to long at the second low.
    assert feed(PSAR(), [bar(10, 8), bar(10, 7)]) == [None, 7.0]
    # down = 0: long start at the first low, reversed at once to short at the second high.
    assert feed(PSAR(), [bar(10, 8), bar(11, 8)]) == [None, 11.0]
    assert feed(SAREXT(), [bar(10, 8), bar(11, 8)]) == [None, -11.0]
    # Inside bar: long at the first low.
    assert feed(PSAR(), [bar(10, 8), bar(9.5, 8.5)]) == [None, 8.0]
    # A negative start value starts short at its magnitude.
    assert feed(SAREXT(-5.0), [bar(4, 3), bar(4.5, 3)]) == [None, -5.0]
    # Reversal to short with an offset: s = 100 -> 101, answered negative.
    o = SAREXT(0.0, 0.01)
    assert feed(o, [bar(99, 98), bar(100, 99), bar(100, 90)]) == [None, 98.0, -101.0]
    o.reset()
    assert o.update(bar(10, 9)) is None and not o.is_ready() and o.warmup_period() == 2


def test_psar_acceleration_capped():
    # A new high on every bar: AF grows by the step up to the cap.
    o = PSAR(0.02, 0.5, 0.2)
    highs = [10 + i for i in range(8)]
    out = feed(o, [bar(h, h - 0.5) for h in highs])
    sar = out[1]
    assert sar == 9.5
    ep, af = highs[1], 0.02
    for i in range(2, 8):
        nxt = min((ep - sar) * af + sar, highs[i - 1] - 0.5, highs[i - 2] - 0.5 if i > 2 else highs[1] - 0.5)
        sar = nxt
        ep, af = highs[i], min(af + 0.5, 0.2)
        assert out[i] == sar


# ---- SuperTrend ------------------------------------------------------------

def test_supertrend_first_value_and_flip():
    o = SuperTrend(1, 1.0)
    # First answer on the first candle: direction +1, median - ATR (h - l).
    assert o.update(bar(12, 10, 11)) == (11 - 2.0, 1.0)
    # A close below this bar's final lower band turns the trend down; the value is the upper band.
    v, d = o.update(bar(8, 6, 6))
    # ATR = TR = max(2, |8-11|, |6-11|) = 5; basic bands 7 +- 5; previous close 11 > upper 13? no.
    assert d == -1.0 and v == 12.0
    st = SuperTrend(3)
    assert st.batch([2.0, 2.0], [1.0, 1.0], [1.5, 1.5]).shape == (2, 2) and not st.is_ready()


# ---- Alligator and Gator ---------------------------------------------------

def test_alligator_lines_and_gator():
    a = Alligator(1, 1, 1)
    assert a.update(bar(11, 9, 10)) == (10.0, 10.0, 10.0)
    g = GatorOscillator(3, 2, 1)
    out = feed(g, [bar(11, 9, 10)] * 4)
    assert out[:2] == [None, None]
    assert out[2] == (0.0, -0.0) and math.copysign(1, out[2][1]) == -1
    assert g.warmup_period() == 3 and Alligator(3, 8, 5).warmup_period() == 8
    # Plain Wilder average of the median price.
    c = random_candles(60, seed=2)
    h, l = c["high"], c["low"]
    got = Alligator(5, 3, 2).batch(h, l).tolist()
    med = [(a + b) * 0.5 for a, b in zip(h, l)]
    for col, n in ((0, 5), (1, 3), (2, 2)):
        v = None
        for i, m in enumerate(med):
            if i + 1 == n:
                v = sum(med[:n]) / n
            elif i + 1 > n:
                v = ((n - 1) * v + m) / n
            if i >= 4:
                assert got[i][col] == pytest.approx(v, rel=1e-13)


@pytest.mark.parametrize("split", [None, 700])
def test_alligator_and_gator_batch_are_the_wilder_steps_through_a_halt(split):
    # Halts at 92.12 (one-price bars) from the first bar and after a walk,
    # over several blocks of rows: each average is the plain Wilder step of
    # the median price, kept where it is fed the value it holds (the seed of
    # the first halt holds it); batch (in one call or two) answers those
    # steps bit for bit, as the Alligator's lines and as the gator's bars.
    c = random_candles(1600, seed=9)
    h, l = np.array(c["high"]), np.array(c["low"])
    h[:600] = l[:600] = 92.12
    h[900:1500] = l[900:1500] = 92.12
    med = [(a + b) * 0.5 for a, b in zip(h, l)]
    kept = 0

    def line(n):
        nonlocal kept
        out, v, total = [], None, 0.0
        for i, m in enumerate(med):
            if i + 1 < n:
                total = m + total
            elif i + 1 == n:
                total = m + total
                v = med[0] if all(x == med[0] for x in med[:n]) else total / n
            else:
                w = (m + (n - 1.0) * v) / n
                kept += m == v and w != v
                v = v if m == v else w
            out.append(v)
        return out

    jaw, teeth, lips = line(13), line(8), line(5)
    assert kept > 0  # the halt does meet a held value the plain step would leave
    g = GatorOscillator()
    if split is None:
        got = as_rows(g.batch(h, l, l), 2)
    else:
        got = as_rows(g.batch(h[:split], l[:split], l[:split]), 2) + as_rows(g.batch(h[split:], l[split:], l[split:]), 2)
    for i in range(12, len(med)):
        want = (abs(jaw[i] - teeth[i]), -abs(teeth[i] - lips[i]))
        assert [bits(x) for x in got[i]] == [bits(x) for x in want], i
    a = Alligator()
    if split is None:
        lines = as_rows(a.batch(h, l), 3)
    else:
        lines = as_rows(a.batch(h[:split], l[:split]), 3) + as_rows(a.batch(h[split:], l[split:]), 3)
    for i in range(12, len(med)):
        assert [bits(x) for x in lines[i]] == [bits(x) for x in (jaw[i], teeth[i], lips[i])], i


# ---- Ichimoku --------------------------------------------------------------

def test_ichimoku_presence_and_values():
    c = random_candles(120, seed=4)
    h, l, cl = c["high"], c["low"], c["close"]
    m = Ichimoku().batch(h, l, cl).tolist()
    first = [next(i for i, r in enumerate(m) if not math.isnan(r[k])) + 1 for k in range(5)]
    assert first == [9, 26, 51, 77, 26]

    def mid(i, w):
        return (max(h[i - w + 1:i + 1]) + min(l[i - w + 1:i + 1])) * 0.5

    for i in range(80, 120):
        assert m[i][0] == mid(i, 9) and m[i][1] == mid(i, 26)
        j = i - 25
        assert m[i][2] == (mid(j, 9) + mid(j, 26)) * 0.5
        assert m[i][3] == mid(j, 52)
        assert m[i][4] == cl[j]
    o = Ichimoku()
    assert o.update(bar(2, 1)) == (None,) * 5 and o.is_ready() and o.warmup_period() == 1
    o.reset()
    assert not o.is_ready()
    one = Ichimoku(1, 2, 3, 1)
    assert one.update(bar(4, 2, 3)) == (3.0, None, None, None, 3.0)


# ---- Aroon -----------------------------------------------------------------

def ref_aroon(high, low, n):
    out = []
    for i in range(len(high)):
        if i < n:
            out.append(None)
            continue
        wh, wl = high[i - n:i + 1], low[i - n:i + 1]
        hp = max(k for k in range(n + 1) if wh[k] == max(wh))
        lp = max(k for k in range(n + 1) if wl[k] == min(wl))
        out.append((hp * 100.0 / n, lp * 100.0 / n))
    return out


@pytest.mark.parametrize("n", [1, 4, 14])
def test_aroon_matches_reference(n):
    c = random_candles(300, seed=8)
    # Rounded prices give ties, which go to the newest bar.
    h, l = np.round(c["high"]), np.round(c["low"]) - 1
    ref = ref_aroon(list(h), list(l), n)
    got = Aroon(n).batch(h, l).tolist()
    osc = AroonOscillator(n)
    og = osc.batch(h, l)
    for i, r in enumerate(ref):
        if r is None:
            assert all(math.isnan(v) for v in got[i]) and math.isnan(og[i])
        else:
            assert tuple(got[i]) == r and og[i] == r[0] - r[1]
    assert osc.value == og[-1]
    flat = Aroon(3)
    assert feed(flat, [bar(2, 1)] * 4)[3] == (100.0, 100.0)


# ---- Vortex, RWI, TII ------------------------------------------------------

def test_vortex_reference():
    c = random_candles(100, seed=6)
    h, l, cl = c["high"], c["low"], c["close"]
    n = 5
    got = Vortex(n).batch(h, l, cl).tolist()
    for i in range(n, 100):
        vp = sum(abs(h[k] - l[k - 1]) for k in range(i - n + 1, i + 1))
        vm = sum(abs(l[k] - h[k - 1]) for k in range(i - n + 1, i + 1))
        tr = sum(max(h[k] - l[k], abs(h[k] - cl[k - 1]), abs(l[k] - cl[k - 1])) for k in range(i - n + 1, i + 1))
        assert got[i] == pytest.approx([vp / tr, vm / tr], rel=1e-9)
    assert all(math.isnan(v) for r in got[:n] for v in r)
    assert feed(Vortex(2), [bar(5, 5)] * 3)[2] == (0.0, 0.0)


def test_rwi_reference():
    c = random_candles(80, seed=12)
    h, l, cl = c["high"], c["low"], c["close"]
    n = 6
    got = RWI(n).batch(h, l, cl).tolist()
    for i in range(n - 1, 80):
        hi = lo = 0.0
        for x in range(2, n + 1):
            o = i - x + 1
            trs = [max(h[k] - l[k], abs(h[k] - cl[k - 1]), abs(l[k] - cl[k - 1])) for k in range(o + 1, i + 1)]
            K = math.sqrt(x) * (sum(trs) / (x - 1))
            if K:
                hi, lo = max(hi, (h[i] - l[o]) / K), max(lo, (h[o] - l[i]) / K)
        assert got[i] == pytest.approx([hi, lo], rel=1e-12)
    assert RWI(n).warmup_period() == n
    assert feed(RWI(2), [bar(5, 5)] * 3)[1:] == [(0.0, 0.0), (0.0, 0.0)]


def test_tii_cases():
    assert TII(3, 2).batch([100.0] * 6).tolist()[4:] == [50.0, 50.0]
    assert TII(2, 3).batch([float(i) for i in range(8)]).tolist()[3:] == [100.0] * 5
    assert TII(2, 3).batch([float(-i) for i in range(8)]).tolist()[3:] == [0.0] * 5
    t = TII(1, 4)
    assert t.batch([1.0, 5.0, 2.0, 7.0, 3.0]).tolist()[3:] == [50.0, 50.0]
    assert TII().warmup_period() == 89 and t.value == 50.0


# ---- ZigZag and fractals ---------------------------------------------------

def test_zigzag_rules():
    z = ZigZag(0.05)
    assert feed(z, [bar(100, 99), bar(98, 95)]) == [None, (100.0, 1.0)]
    assert z.is_ready()
    # Falling leg at 95: a high of (0.05 + 1) * 95 confirms the swing low; 99.7 does not.
    assert z.update(bar(99.7, 96)) is None
    assert z.update(bar((0.05 + 1) * 95, 96)) == (95.0, -1.0)
    z2 = ZigZag(0.05)
    assert feed(z2, [bar(100, 99), bar(101, 90), bar(100, (1 - 0.05) * 101)]) == [None, None, (101.0, 1.0)]
    z2.reset()
    assert not z2.is_ready() and z2.update(bar(10, 1)) is None
    assert feed(ZigZag(0.05), [bar(100 + i, 99 + i) for i in range(20)]) == [None] * 20
    out = ZigZag(0.05).batch([100.0, 98.0, 97.0], [99.0, 95.0, 96.0]).tolist()
    assert math.isnan(out[0][0]) and out[1] == [100.0, 1.0] and math.isnan(out[2][1])


def test_williams_fractals():
    w = WilliamsFractals()
    out = feed(w, [bar(h, l) for h, l in zip([1, 2, 5, 2, 1], [0.5, 1.5, 4, 1.5, 0.5])])
    assert out == [None] * 4 + [(5.0, None)]
    w.reset()
    assert not w.is_ready()
    out = feed(w, [bar(h, l) for h, l in zip([6, 5, 2, 5, 6], [5, 4, 1, 4, 5])])
    assert out[4] == (None, 1.0)
    assert feed(WilliamsFractals(), [bar(h, 0) for h in (1, 2, 5, 5, 4)])[4] == (None, None)
    assert feed(WilliamsFractals(), [bar(h, l) for h, l in ((2, 1), (2, 1), (3, 0), (2, 1), (2, 1))])[4] == (3.0, 0.0)
    b = WilliamsFractals().batch([1, 2, 5, 2, 1, 1, 1, 1, 1, 1], [0.5] * 10).tolist()
    assert b[4][0] == 5.0 and math.isnan(b[4][1])
    assert all(math.isnan(v) for r in b[:4] for v in r)


# ---- choppiness, VHF, trend strength, PFE, TTM -------------------------------

def test_choppiness_reference():
    c = random_candles(60, seed=13)
    h, l, cl = c["high"], c["low"], c["close"]
    n = 5
    got = ChoppinessIndex(n).batch(h, l, cl)
    for i in range(n - 1, 60):
        trs = [h[k] - l[k] if k == 0 else max(h[k] - l[k], abs(h[k] - cl[k - 1]), abs(l[k] - cl[k - 1]))
               for k in range(i - n + 1, i + 1)]
        rng = max(h[i - n + 1:i + 1]) - min(l[i - n + 1:i + 1])
        assert got[i] == pytest.approx(100 * math.log10(sum(trs) / rng) / math.log10(n), rel=1e-9)
    assert feed(ChoppinessIndex(3), [bar(5, 5)] * 3) == [None, None, 100.0]


def test_vhf_cases():
    out = VerticalHorizontalFilter(3).batch([1.0, 2.0, 3.0, 5.0])
    assert all(math.isnan(x) for x in out[:3]) and out[3] == (5.0 - 2.0) / 4.0
    assert VerticalHorizontalFilter(2).batch([4.0] * 5).tolist()[2:] == [0.0] * 3
    v = VerticalHorizontalFilter(2)
    feed(v, [1.0, 3.0])
    assert v.update(math.nan) is None
    assert v.update(2.0) == (3.0 - 2.0) / 3.0


def test_trend_strength_cases():
    t = TREND_STRENGTH_INDEX(3)
    assert feed(t, [1.0, 2.0, 3.0]) == [None, None, 1.0]
    assert feed(TREND_STRENGTH_INDEX(3), [3.0, 2.0, 1.0])[2] == -1.0
    assert feed(TREND_STRENGTH_INDEX(3), [5.0, 5.0, 5.0])[2] == 0.0
    xs = [1.0, 4.0, 2.0, 8.0, 5.0]
    n = len(xs)
    mx, my = (n - 1) / 2, sum(xs) / n
    cov = sum((i - mx) * (y - my) for i, y in enumerate(xs))
    r2 = cov * cov / (sum((i - mx) ** 2 for i in range(n)) * sum((y - my) ** 2 for y in xs))
    assert feed(TREND_STRENGTH_INDEX(5), xs)[4] == pytest.approx(r2, rel=1e-12)


def test_pfe_cases():
    p = POLARIZED_FRACTAL_EFFICIENCY(2, 2)
    out = feed(p, [1.0, 2.0, 3.0, 4.0, 5.0])
    assert out[:3] == [None] * 3 and out[3] == pytest.approx(100.0) and p.warmup_period() == 4
    assert feed(POLARIZED_FRACTAL_EFFICIENCY(3, 1), [5.0, 4.0, 3.0, 2.0])[3] == pytest.approx(-100.0)
    assert feed(POLARIZED_FRACTAL_EFFICIENCY(2, 1), [1.0, 3.0, 1.0])[2] == 0.0
    xs = [1.0, 3.0, 2.0, 6.0]
    seg = sum(math.sqrt((b - a) ** 2 + 1) for a, b in zip(xs[1:], xs[2:]))
    raw = math.sqrt((6.0 - 3.0) ** 2 + 4) * 100 / seg
    assert feed(POLARIZED_FRACTAL_EFFICIENCY(2, 1), xs)[3] == pytest.approx(raw, rel=1e-12)


def test_ttm_trend():
    t = TTM_TREND(1)
    assert t.update(bar(10, 8, 9.5)) == 1.0
    assert t.update(bar(10, 8, 9.0)) == -1.0
    t3 = TTM_TREND(3)
    assert feed(t3, [bar(10, 8, 9)] * 2) == [None, None] and t3.warmup_period() == 3
    assert repr(TTM_TREND()) == "TTM_TREND(period=6)"


@pytest.mark.parametrize("make,width", [
    (lambda: PLUS_DM(5), 1), (lambda: MINUS_DI(5), 1), (lambda: DX(5), 1), (lambda: ADX(5), 3),
    (lambda: PSAR(), 1), (lambda: SAREXT(), 1), (lambda: Vortex(5), 2), (lambda: ChoppinessIndex(5), 1),
])
def test_bad_row_in_a_later_block_leaves_the_rows_before_it(make, width):
    c = random_candles(6000, seed=21)
    h, l, cl = c["high"].copy(), c["low"].copy(), c["close"].copy()
    bad = 4500
    cl[bad] = h[bad] + 1.0
    obj = make()
    with pytest.raises(ValueError, match="invalid candle: high must be >= open and >= close"):
        obj.batch(h, l, cl)
    ref = make()
    for i in range(bad):
        ref.update((cl[i], h[i], l[i], cl[i], 0.0, 0))
    tail = [(cl[i], h[i], l[i], cl[i], 0.0, 0) for i in range(bad + 1, bad + 40)]
    assert [obj.update(t) for t in tail] == [ref.update(t) for t in tail]


def test_supertrend_matches_reference():
    c = random_candles(300, seed=17)
    h, l, cl = c["high"], c["low"], c["close"]
    n, mult = 7, 2.5
    got = SuperTrend(n, mult).batch(h, l, cl).tolist()
    atr = None
    trs = []
    bands = None
    for i in range(300):
        tr = h[i] - l[i] if i == 0 else max(h[i] - l[i], abs(h[i] - cl[i - 1]), abs(l[i] - cl[i - 1]))
        if atr is None:
            trs.append(tr)
            if len(trs) == n:
                atr = sum(trs) / n
        else:
            atr = (atr * (n - 1) + tr) / n
        if atr is None:
            assert all(math.isnan(v) for v in got[i])
            continue
        m = (h[i] + l[i]) / 2
        bu, bl = m + atr * mult, m - atr * mult
        if bands is None:
            up, lo, d = bu, bl, 1.0
        else:
            pu, pl, pc, pd = bands
            up = bu if (bu < pu or pc > pu) else pu
            lo = bl if (bl > pl or pc < pl) else pl
            d = (1.0 if cl[i] > up else -1.0) if pd < 0 else (-1.0 if cl[i] < lo else 1.0)
        bands = (up, lo, cl[i], d)
        assert got[i][1] == d
        assert got[i][0] == pytest.approx(lo if d > 0 else up, rel=1e-12)
    assert {r[1] for r in got[n:]} == {1.0, -1.0}


def test_trend_strength_and_pfe_match_references():
    xs = list(100 + np.cumsum(np.random.default_rng(4).normal(0, 1, 200)))
    n = 8
    tsi = TREND_STRENGTH_INDEX(n).batch(xs)
    for i in range(n - 1, 200):
        w = xs[i - n + 1:i + 1]
        mx, my = (n - 1) / 2, sum(w) / n
        cov = sum((k - mx) * (y - my) for k, y in enumerate(w))
        r2 = cov * cov / (sum((k - mx) ** 2 for k in range(n)) * sum((y - my) ** 2 for y in w))
        assert tsi[i] == pytest.approx(math.copysign(r2, cov), rel=1e-9, abs=1e-12)
    p, s = 6, 3
    pfe = POLARIZED_FRACTAL_EFFICIENCY(p, s).batch(xs)
    alpha = 2 / (s + 1)
    raws, avg = [], None
    for i in range(p, 200):
        diff = xs[i] - xs[i - p]
        path = sum(math.sqrt((xs[k] - xs[k - 1]) ** 2 + 1) for k in range(i - p + 1, i + 1))
        raw = math.copysign(100.0, diff) * math.sqrt(diff * diff + p * p) / path if diff else 0.0
        if avg is None:
            raws.append(raw)
            if len(raws) == s:
                avg = sum(raws) / s
        else:
            avg = alpha * raw + (1 - alpha) * avg
        if avg is None:
            assert math.isnan(pfe[i])
        else:
            assert pfe[i] == pytest.approx(avg, rel=1e-9)


def test_tii_matches_reference():
    xs = list(100 + np.cumsum(np.random.default_rng(8).normal(0, 1, 200)))
    sp, dp = 5, 4
    got = TII(sp, dp).batch(xs)
    devs = []
    for i in range(200):
        if i < sp - 1:
            assert math.isnan(got[i])
            continue
        devs.append(xs[i] - sum(xs[i - sp + 1:i + 1]) / sp)
        w = devs[-dp:]
        if len(devs) < dp:
            assert math.isnan(got[i])
            continue
        up = sum(d for d in w if d > 0)
        down = -sum(d for d in w if d < 0)
        assert got[i] == pytest.approx(50.0 if up + down <= 0 else 100 * up / (up + down), rel=1e-9)


def exact_tii(xs, sp, dp):
    """TII on the rationals xs: the exact means and deviations; None in the
    warm-up."""
    q = [Fraction(v) for v in xs]
    devs, out = [], []
    for i in range(len(q)):
        if i >= sp - 1:
            devs.append(q[i] - sum(q[i - sp + 1:i + 1]) / sp)
        w = devs[-dp:]
        if len(w) < dp:
            out.append(None)
            continue
        up = sum(d for d in w if d > 0)
        down = -sum(d for d in w if d < 0)
        out.append(50.0 if up + down == 0 else float(100 * up / (up + down)))
    return out


@pytest.mark.parametrize("sp, dp", [(60, 30), (20, 7)])
def test_tii_quiet_tail_after_a_walk_answers_as_fresh(sp, dp):
    # A walk near 5,500, then closes a few cents apart over three and four
    # prices: the mean's running sum kept the walk's rounding (1e-9 of the
    # index there); a quiet window answers what a fresh object fed only the
    # tail answers, bit for bit, on update and batch, close to the exact data.
    walk = list(random_walk(400, seed=5) * 55.0)
    last = walk[-1]
    tail = [last + d for d in [0.0, 0.01, 0.03] * 60 + [0.02, 0.0, 0.05, 0.01] * 40]
    x = walk + tail
    got = TII(sp, dp).batch(x).tolist()
    t = TII(sp, dp)
    ups = [t.update(v) for v in x]
    fresh = TII(sp, dp).batch(tail).tolist()
    halves = TII(sp, dp)
    pieces = halves.batch(x[:450]).tolist() + halves.batch(x[450:]).tolist()
    start = sp + dp - 2
    assert [bits(v) for v in got[len(walk) + start:]] == [bits(v) for v in fresh[start:]]
    assert [bits(v) for v in ups[len(walk) + start:]] == [bits(v) for v in fresh[start:]]
    assert [bits(v) for v in pieces] == [bits(v) for v in got]
    want = exact_tii(tail, sp, dp)
    for i in range(start, len(tail)):
        assert fresh[i] == pytest.approx(want[i], rel=1e-8), i


@pytest.mark.parametrize("sp, dp", [(3, 1), (5, 1), (14, 1), (20, 2), (2, 2), (60, 30)])
@pytest.mark.parametrize("burst", [(1e308,) * 3, (-1e308,) * 3, (1.7e308,)], ids=["1e308x3", "-1e308x3", "1.7e308"])
def test_tii_after_a_burst_that_overflows_answers_the_rows_after_it(sp, dp, burst):
    # Finite values whose sums overflow: the mean turns infinite, its
    # deviations too, and their sums NaN as they leave. Once the burst has
    # left both windows the index is that of the rows after it, on every road.
    x = list(100 + np.cumsum(np.random.default_rng(1).normal(0, 1, 200)))
    x[100:100 + len(burst)] = burst
    after = 100 + len(burst)
    got = TII(sp, dp).batch(x).tolist()
    t = TII(sp, dp)
    ups = [math.nan if v is None else v for v in map(t.update, x)]
    halves = TII(sp, dp)
    pieces = halves.batch(x[:after + 1]).tolist() + halves.batch(x[after + 1:]).tolist()
    assert [bits(v) for v in ups] == [bits(v) for v in got]
    assert [bits(v) for v in pieces] == [bits(v) for v in got]
    want = exact_tii(x[after:], sp, dp)
    for i in range(after + sp + dp - 1, len(x)):
        assert got[i] == pytest.approx(want[i - after], rel=1e-9), i


# ---- long columns through the block roads of batch ----

DM_CLASSES = [(ADX, 3), (DX, 1), (PLUS_DI, 1), (MINUS_DI, 1), (PLUS_DM, 1), (MINUS_DM, 1)]


@pytest.mark.parametrize("cls,width", DM_CLASSES)
@pytest.mark.parametrize("n", [1, 14, 50])
def test_dm_long_batch_is_update_bit_for_bit(cls, width, n):
    c = random_candles(9000, seed=n)
    h, l, cl = c["high"], c["low"], c["close"]
    ref = cls(n)
    want = [update_row(ref.update(bar(h[i], l[i], cl[i])), width) for i in range(9000)]
    assert_rows_identical(as_rows(cls(n).batch(h, l, cl), width), want)
    # In pieces, then continued by updates.
    obj = cls(n)
    pieces = []
    for a, b in ((0, 2047), (2047, 2050), (2050, 8997), (8997, 9000)):
        pieces += as_rows(obj.batch(h[a:b], l[a:b], cl[a:b]), width)
    assert_rows_identical(pieces, want)
    tail = [bar(100.0 + k, 99.0 + k, 99.5 + k) for k in range(40)]
    assert_rows_identical([update_row(obj.update(b_), width) for b_ in tail],
                          [update_row(ref.update(b_), width) for b_ in tail])


@pytest.mark.parametrize("cls,width", [(DX, 1), (ADX, 3)])
def test_dm_period_one_dx_is_0_or_100_and_a_huge_bar_is_the_step(cls, width):
    # With a period of 1 the sums are the bar's own values and at most one
    # movement is nonzero: DX (and ADX, its average over one bar) is 100 where
    # the bar moved one way and 0 where it did not.
    c = random_candles(3000, seed=5)
    h, l, cl = c["high"].copy(), c["low"].copy(), c["close"].copy()
    ref = ref_dm_chain(list(h), list(l), list(cl), 1)
    got = as_rows(cls(1).batch(h, l, cl), width)
    assert math.isnan(got[0][-1])
    moved = [0.0 if r[0] == r[1] == 0.0 else 100.0 for r in ref[1:]]
    assert [row[-1] for row in got[1:]] == moved
    assert 0.0 in moved and 100.0 in moved
    # A bar near the largest double: its directional indicator overflows, and
    # the batch answers that row and the rest as the step does.
    for i in (1500, 2200):
        h[i], cl[i] = 1.7e308, 1.7e308
    ref_obj = cls(1)
    want = [update_row(ref_obj.update(bar(h[i], l[i], cl[i])), width) for i in range(3000)]
    assert_rows_identical(as_rows(cls(1).batch(h, l, cl), width), want)


@pytest.mark.parametrize("cls,width", DM_CLASSES)
@pytest.mark.parametrize("at", [0, 5, 14, 15, 27, 28, 29, 2047, 2048, 2049, 6000])
def test_dm_long_batch_bad_row_after_rows_applied(cls, width, at):
    c = random_candles(7000, seed=at)
    h, l, cl = c["high"].copy(), c["low"].copy(), c["close"].copy()
    l[at] = h[at] + 1.0
    obj, ref, _ = batch_stops_at(lambda: cls(14), [h, l, cl], at, invalid_candle("high must be >= low"),
                                 lambda o, i: o.update(bar(h[i], l[i], cl[i])))
    nxt = bar(150.0, 149.0, 149.5)
    assert_rows_identical([update_row(obj.update(nxt), width)], [update_row(ref.update(nxt), width)])


# The SARs' batch is their step over blocks of rows whose check is folded in;
# a block with a bad row is taken again row by row.
SARS = [lambda: PSAR(), lambda: PSAR(0.01, 0.03, 0.3), lambda: SAREXT(),
        lambda: SAREXT(-95.0, 0.01, 0.01, 0.02, 0.25, 0.03, 0.01, 0.15)]


@pytest.mark.parametrize("make", SARS)
@pytest.mark.parametrize("at", [0, 1, 2, 2047, 2048, 2049, 4096, 6999])
def test_sar_long_batch_bad_row_after_rows_applied(make, at):
    c = random_candles(7000, seed=at)
    h, l, cl = c["high"].copy(), c["low"].copy(), c["close"].copy()
    h[at] = math.nan
    obj, ref, want = batch_stops_at(make, [h, l, cl], at, invalid_candle("open, high, low, close must all be finite"),
                                    lambda o, i: o.update(bar(h[i], l[i], cl[i])))
    nxt = [bar(150.0 + k, 149.0 + k, 149.5 + k) for k in range(5)]
    assert_rows_identical([update_row(obj.update(b_), 1) for b_ in nxt], [update_row(ref.update(b_), 1) for b_ in nxt])
    # The clean columns, whole and in pieces: every answer bit for bit.
    h[at] = c["high"][at]
    ref = make()
    want = [update_row(ref.update(bar(h[i], l[i], cl[i])), 1) for i in range(7000)]
    assert_rows_identical(as_rows(make().batch(h, l, cl), 1), want)
    obj = make()
    pieces = as_rows(obj.batch(h[:at + 1], l[:at + 1], cl[:at + 1]), 1)
    pieces += as_rows(obj.batch(h[at + 1:], l[at + 1:], cl[at + 1:]), 1)
    assert_rows_identical(pieces, want)


# ---- the one-line definitions, rule by rule, each with a control that flips it ----

def _batch_last(obj, high, low):
    close = [(h + lo) / 2 for h, lo in zip(high, low)]
    return list(obj.batch(high, low, close))[-1]


@pytest.mark.parametrize(
    "make, high, low, want",
    [
        # an outside bar: the high rises 2 but the low falls 3, so only the fall counts
        (lambda: brenzo.PLUS_DM(1), [10.0, 12.0], [5.0, 2.0], 0.0),
        (lambda: brenzo.MINUS_DM(1), [10.0, 12.0], [5.0, 2.0], 3.0),
        # the low falls only 1: now the rise counts
        (lambda: brenzo.PLUS_DM(1), [10.0, 12.0], [5.0, 4.0], 2.0),
        (lambda: brenzo.MINUS_DM(1), [10.0, 12.0], [5.0, 4.0], 0.0),
        # SAREXT turning short at once at the start: the bar's high 11 plus a tenth of it, negated
        (lambda: brenzo.SAREXT(0.0, 0.1), [10.0, 11.0], [9.0, 9.0], -(11.0 + 11.0 * 0.1)),
        (lambda: brenzo.SAREXT(0.0, 0.0), [10.0, 11.0], [9.0, 9.0], -11.0),
        # turning long at once: the bar's low 8 minus a tenth of it
        (lambda: brenzo.SAREXT(0.0, 0.1), [10.0, 10.0], [9.0, 8.0], 8.0 - 8.0 * 0.1),
        # no range over the window: the choppiness index answers 100
        (lambda: brenzo.ChoppinessIndex(2), [5.0, 5.0], [5.0, 5.0], 100.0),
        # no true range: the directional indicators answer 0
        (lambda: brenzo.PLUS_DI(1), [5.0, 5.0], [5.0, 5.0], 0.0),
        (lambda: brenzo.MINUS_DI(1), [5.0, 5.0], [5.0, 5.0], 0.0),
    ],
)
def test_definition_rules(make, high, low, want):
    assert _batch_last(make(), high, low) == pytest.approx(want, rel=1e-12)


@pytest.mark.parametrize(
    "xs, want",
    [
        # the range covers the newest 2 values (4, 2), the changes the newest 3 (0 -> 4 -> 2): 2 / 6
        ([0.0, 4.0, 2.0], 2.0 / 6.0),
        # the value before the range window still counts through its change: 2 / 2
        ([4.0, 4.0, 2.0], 1.0),
        # no change at all: 0
        ([3.0, 3.0, 3.0], 0.0),
    ],
)
def test_vertical_horizontal_filter_definition(xs, want):
    v = brenzo.VerticalHorizontalFilter(2)
    got = [v.update(x) for x in xs]
    assert got[:2] == [None, None]
    assert got[2] == pytest.approx(want, rel=1e-15)


@pytest.mark.parametrize(
    "make, xs, want",
    [
        # every value on its mean: no deviation at all, TII answers 50
        (lambda: brenzo.TII(1, 1), [1.0, 3.0], 50.0),
        (lambda: brenzo.TII(2, 1), [1.0, 3.0], 100.0),
        # values that do not vary: r² has no meaning, 0
        (lambda: brenzo.TREND_STRENGTH_INDEX(3), [2.0, 2.0, 2.0], 0.0),
        (lambda: brenzo.TREND_STRENGTH_INDEX(3), [3.0, 2.0, 1.0], -1.0),
    ],
)
def test_value_definitions_on_an_empty_denominator(make, xs, want):
    obj = make()
    got = [obj.update(x) for x in xs][-1]
    assert got == pytest.approx(want, rel=1e-12)


@pytest.mark.parametrize(
    "high, low, close, want",
    [
        # no true range: both vortex lines 0
        ([5.0, 5.0], [5.0, 5.0], [5.0, 5.0], [0.0, 0.0]),
        # |12 - 8| and |9 - 10| over the true range 3
        ([10.0, 12.0], [8.0, 9.0], [9.0, 11.0], [4.0 / 3.0, 1.0 / 3.0]),
    ],
)
def test_vortex_on_an_empty_true_range(high, low, close, want):
    assert brenzo.Vortex(1).batch(high, low, close).tolist()[-1] == pytest.approx(want, rel=1e-15)


# ---- flat data: constant prices and halts after a walk ----
# The expected values are the definitions' on the exact data: the means and
# sums in exact rational arithmetic.

AWKWARD = AWKWARD_PRICES


def exact_tii(xs, sma_period, dev_period):
    """TII over the exact deviations from each window's exact mean."""
    out, devs = [], []
    for i, x in enumerate(xs):
        if i < sma_period - 1:
            out.append(None)
            continue
        mean = sum(Fraction(v) for v in xs[i - sma_period + 1:i + 1]) / sma_period
        devs.append(Fraction(x) - mean)
        window = devs[-dev_period:]
        if len(devs) < dev_period:
            out.append(None)
            continue
        up = sum(d for d in window if d > 0)
        down = -sum(d for d in window if d < 0)
        out.append(Fraction(50) if up + down == 0 else 100 * up / (up + down))
    return out


@pytest.mark.parametrize("price", AWKWARD)
@pytest.mark.parametrize("sma_period, dev_period", [(60, 30), (3, 1), (14, 5)])
def test_tii_constant_input_answers_50(price, sma_period, dev_period):
    # Every value lies on its mean: no deviation at all. The rounded mean of
    # 60 x 92.12 is 92.11999999999992, whose deviations all fell on one side.
    got = TII(sma_period, dev_period).batch([price] * 150).tolist()
    w = sma_period + dev_period - 2
    assert all(math.isnan(v) for v in got[:w])
    assert got[w:] == [50.0] * (150 - w)


@pytest.mark.parametrize("sma_period, dev_period", [(60, 30), (5, 4), (3, 1)])
def test_tii_halt_after_a_walk_answers_the_exact_deviations(sma_period, dev_period):
    # A walk, then its last value again and again: once the mean's window lies
    # in the halt every deviation is exactly 0 and TII answers 50, as a fresh
    # object fed the halt does; a window of deviations all on one side answers
    # exactly 0 or 100 (the walk's sums left 0.23 and 6e-14 there).
    walk = list(random_walk(150, seed=4))
    xs = walk + [walk[-1]] * (sma_period + dev_period + 20)
    got = TII(sma_period, dev_period).batch(xs).tolist()
    want = exact_tii(xs, sma_period, dev_period)
    for g, w in zip(got, want):
        if w is None:
            assert math.isnan(g)
        elif w in (0, 50, 100):
            assert g == float(w)
        else:
            assert g == pytest.approx(float(w), rel=1e-9)
    tail = sma_period + dev_period - 1
    assert got[-20:] == [50.0] * 20
    assert TII(sma_period, dev_period).batch(xs[-tail - 20:]).tolist()[-20:] == [50.0] * 20
    # A control on the walk alone: its windows on one side answer 0 and 100
    # exactly, the others their exact value.
    assert any(w == 0 for w in want[:150]) or any(w == 100 for w in want[:150])


def exact_ttm(bars, period):
    """+1 where the close lies above the exact mean of the median prices."""
    out = []
    mids = [(Fraction(h) + Fraction(lo)) / 2 for h, lo, _ in bars]
    for i, (_, _, c) in enumerate(bars):
        if i < period - 1:
            out.append(None)
            continue
        mean = sum(mids[i - period + 1:i + 1]) / period
        out.append(1.0 if Fraction(c) > mean else -1.0)
    return out


@pytest.mark.parametrize("price", AWKWARD)
@pytest.mark.parametrize("period", [6, 14, 60])
def test_ttm_trend_constant_input_answers_minus_one(price, period):
    # A close equal to the mean of its medians is not above it: -1 at every
    # price (33.33 gave +1, its rounded mean being 33.32999999999999).
    col = [price] * (period + 30)
    got = TTM_TREND(period).batch(col, col, col).tolist()
    assert got[period - 1:] == [-1.0] * 31


def test_ttm_trend_halt_after_a_walk_answers_the_exact_mean():
    # Six medians at the halt's close 83.27274773686023 sum to a mean of
    # 83.27274773686021, below the close: +1, where the exact mean answers -1.
    c = random_candles(120, seed=10)
    p = float(c["close"][-1])
    bars = [(float(h), float(lo), float(cl)) for h, lo, cl in zip(c["high"], c["low"], c["close"])]
    bars += [(p, p, p)] * 40
    # and halts of whole bars again, whose close lies off their median
    last = bars[119]
    bars += [last] * 30
    h, lo, cl = (np.array(col) for col in zip(*bars))
    got = TTM_TREND(6).batch(h, lo, cl).tolist()
    want = exact_ttm(bars, 6)
    assert [g if w is not None else None for g, w in zip(got, want)] == want


def exact_vortex(h, lo, c, n):
    """Vortex over exact window sums; (0, 0) where the true ranges sum to 0."""
    out = [None]
    entries = []
    for i in range(1, len(h)):
        f = [Fraction(v) for v in (h[i], lo[i], c[i], h[i - 1], lo[i - 1], c[i - 1])]
        hi, low, _, ph, pl, pc = f
        entries.append((abs(hi - pl), abs(low - ph), max(hi - low, abs(hi - pc), abs(low - pc))))
        if len(entries) < n:
            out.append(None)
            continue
        sp, sm, st = (sum(e[k] for e in entries[-n:]) for k in range(3))
        out.append((0.0, 0.0) if st == 0 else (float(sp / st), float(sm / st)))
    return out


def test_vortex_window_without_range_answers_zero():
    # Three one-price bars leave a true-range sum of 7.1e-15 once their ranges
    # have left the window, and the lines read 1.0 and 1.0, a quotient of two
    # residues; a window without any range answers (0, 0).
    closes = [92.12, 33.33, 0.1, 0.1, 0.1, 0.1]
    got = brenzo.Vortex(2).batch(closes, closes, closes).tolist()
    assert got[2:4] == [[1.0, 1.0], [1.0, 1.0]]
    assert got[4:] == [[0.0, 0.0], [0.0, 0.0]]
    # Candles, then one-price bars at the last close: the exact sums.
    c = random_candles(40, seed=3)
    p = float(c["close"][-1])
    h, lo, cl = (np.concatenate([c[k], [p] * 10]) for k in ("high", "low", "close"))
    got = brenzo.Vortex(4).batch(h, lo, cl).tolist()
    want = exact_vortex(h, lo, cl, 4)
    for g, w in zip(got, want):
        if w is None:
            assert all(math.isnan(v) for v in g)
        else:
            assert g == pytest.approx(list(w), rel=1e-12)
    assert got[-5:] == [[0.0, 0.0]] * 5


@pytest.mark.parametrize("xs", [[92.12, 0.1, 33.33, 33.33, 33.33], [92.12, 0.3, 7.77, 7.77, 7.77]])
def test_vhf_window_without_change_answers_plus_zero(xs):
    # The change sum of such a window is -7.1e-15 (or -8.9e-16) by its rounding;
    # without any change the filter answers 0.0, not a quotient of it.
    got = VerticalHorizontalFilter(2).batch(xs).tolist()
    assert got[-1] == 0.0 and math.copysign(1.0, got[-1]) == 1.0


@pytest.mark.parametrize("period, smoothing", [(10, 5), (3, 1), (2, 7)])
def test_pfe_halt_decays_from_a_raw_of_zero(period, smoothing):
    # Its path counts each bar one price unit wide, so its answers are not alike
    # at every price; on a halt the straight line is 0 long, whatever the running
    # segment sum kept, and the average decays by 1 - alpha a bar towards 0.
    walk = list(random_walk(80, seed=12))
    xs = walk + [walk[-1]] * 60
    got = POLARIZED_FRACTAL_EFFICIENCY(period, smoothing).batch(xs).tolist()
    keep = 1.0 - 2.0 / (smoothing + 1.0)
    start = 79 + period  # the first bar whose window holds the halt only (from the walk's last value)
    assert got[start - 1] != 0.0
    for i in range(start, len(xs)):
        assert got[i] == keep * got[i - 1]
    for price in AWKWARD:
        assert POLARIZED_FRACTAL_EFFICIENCY(period, smoothing).batch([price] * 40).tolist()[-20:] == [0.0] * 20


# ---- long halts: Wilder sums that fade together ----------------------------

def exact_dm_walk(h, lo, c, n):
    """The Wilder sums of +DM, -DM and the true range after the bars, and ADX,
    in exact arithmetic (the sums' step x + (s - s / n) is x + s (n - 1) / n)."""
    sums, seed, count, dxs, adx = None, [Fraction(0)] * 3, 0, [], None
    f = [[Fraction(v) for v in col] for col in (h, lo, c)]
    for i in range(1, len(h)):
        up, down = f[0][i] - f[0][i - 1], f[1][i - 1] - f[1][i]
        x = (up if down < up and up > 0 else Fraction(0), down if up < down and down > 0 else Fraction(0),
             max(f[0][i] - f[1][i], abs(f[0][i] - f[2][i - 1]), abs(f[1][i] - f[2][i - 1])))
        if sums is None:
            seed = [a + b for a, b in zip(seed, x)]
            count += 1
            if count < n:
                continue
            sums = seed
        else:
            sums = [xk + s * (n - 1) / n for xk, s in zip(x, sums)]
        pdi, mdi = (100 * sums[k] / sums[2] if sums[2] else Fraction(0) for k in (0, 1))
        dx = 100 * abs(pdi - mdi) / (pdi + mdi) if pdi + mdi else Fraction(0)
        if adx is None:
            dxs.append(dx)
            adx = sum(dxs) / n if len(dxs) == n else None
        else:
            adx = (dx + (n - 1) * adx) / n
    return sums, adx


def halted_dm_columns(n_walk, length, one_price, scale=1.0, seed=21):
    c = random_candles(n_walk, seed=seed)
    h, lo, cl = (list(map(float, c[k] * scale)) for k in ("high", "low", "close"))
    last = (cl[-1], cl[-1], cl[-1]) if one_price else (h[-1], lo[-1], cl[-1])
    return [np.array(col + [v] * length) for col, v in zip((h, lo, cl), last)], (h, lo, cl)


def exact_dm_halt(walk, n, length, one_price):
    """(+DI, -DI, DX, ADX) on each halt row from the exact sums: on a halt the
    movement sums shrink by (n - 1) / n a bar, and so does the range's on
    one-price bars (a whole bar again adds its range r: s q + r). The
    directional indicators and DX keep their exact values on one-price bars,
    DX also over whole bars; ADX goes from its walk's value towards DX."""
    (sp, sm, st), adx = exact_dm_walk(*walk, n)
    dx = 100 * abs(sp - sm) / (sp + sm) if sp + sm else Fraction(0)
    h, lo, c = walk
    r = 0.0 if one_price else max(h[-1] - lo[-1], abs(h[-1] - c[-1]), abs(lo[-1] - c[-1]))
    q = (n - 1) / n
    qk = q ** np.arange(1, length + 1, dtype=float)
    if one_price:
        pdi, mdi = (np.full(length, float(100 * s / st)) for s in (sp, sm))
    else:
        spread = float(st) * qk + r * n * (1 - qk)  # the range's sum: a level, in floats
        pdi, mdi = (float(s) * 100 * qk / spread for s in (sp, sm))
    dxs = np.full(length, float(dx))
    adxs = float(dx) + float(adx - dx) * qk if adx is not None else None
    return pdi, mdi, dxs, adxs


HALT_DM_CLASSES = [(PLUS_DI, 1), (MINUS_DI, 1), (DX, 1), (ADX, 3), (ADXR, 1)]


@pytest.mark.parametrize("cls,width", HALT_DM_CLASSES)
@pytest.mark.parametrize("n,length", [(2, 3000), (3, 4000), (14, 12000)])
@pytest.mark.parametrize("one_price", [True, False])
@pytest.mark.parametrize("scale", [1.0, 2.0**-300], ids=["walk", "walk-times-2^-300"])
def test_dm_long_halt_answers_the_exact_ratios(cls, width, n, length, one_price, scale):
    # After about 700 / ln(n / (n - 1)) one-price bars the sums shrink into
    # subnormal numbers: DX(14) moved by up to 3.5e-7 of itself, and with
    # period 2 the sums reached 0 and every line 0.0; over whole bars again
    # the movement sums fade beside the range's and DX turned to noise. The
    # exact sums keep their ratios: the lines hold them, at every price (the
    # walk times 2^-300 fades sooner).
    cols, walk = halted_dm_columns(80, length, one_price, scale)
    got = np.array(as_rows(cls(n).batch(*cols), width), float)[80:]
    pdi, mdi, dx, adx = exact_dm_halt(walk, n, length, one_price)
    lines = {PLUS_DI: [pdi], MINUS_DI: [mdi], DX: [dx], ADX: [pdi, mdi, adx],
             ADXR: [0.5 * (adx + np.roll(adx, n - 1))]}[cls]
    want = np.column_stack(lines)
    skip = n - 1 if cls is ADXR else 0  # ADXR's first halt rows read an ADX of the walk
    assert np.allclose(got[skip:], want[skip:], rtol=1e-11, atol=1e-11)
    # The same walk and halt times 1.1: the same values; batch is update.
    twin = np.array(as_rows(cls(n).batch(*[col * 1.1 for col in cols]), width), float)[80:]
    assert np.allclose(twin, got, rtol=1e-11, atol=1e-11)
    obj = cls(n)
    rows = [update_row(obj.update(bar(cols[0][i], cols[1][i], cols[2][i])), width) for i in range(len(cols[0]))]
    assert_rows_identical(as_rows(cls(n).batch(*cols), width), rows)


# ---- a finite spike that has left the window counts no more ----------------
# The running sums are checked against their windows every 16 laps, so once a
# bar at 1e20 and one at -1e20 have left the window (and the sums' next check
# has passed) the answers are a fresh instance's over the same rows, within
# the rounding of two histories, and a bounded line is back within its bounds.

SPIKE_N, SPIKE_ROW, SPIKE_FRESH, SPIKE_FROM = 3000, 1000, 1500, 2000


def spike_columns(names, seed=5):
    """The named columns of a 3,000-bar walk whose bars SPIKE_ROW and the next
    are one-price bars at 1e20 and -1e20."""
    c = random_candles(n=SPIKE_N, seed=seed)
    for k, v in ((SPIKE_ROW, 1e20), (SPIKE_ROW + 1, -1e20)):
        for f in ("open", "high", "low", "close"):
            c[f][k] = v
    return [c[name] for name in names]


def spike_rows(make, names):
    """The rows from SPIKE_FROM of a batch over the whole spiked walk, and of a
    fresh instance's batch over the rows from SPIKE_FRESH, as 2-D arrays
    (the fresh rows past its warm-up)."""
    cols = spike_columns(names)
    whole = np.array(as_rows(make().batch(*cols), 0), dtype=float)
    fresh = np.array(as_rows(make().batch(*[col[SPIKE_FRESH:] for col in cols]), 0), dtype=float)
    return whole[SPIKE_FROM:], fresh[SPIKE_FROM - SPIKE_FRESH:]


def assert_spike_forgotten(make, names, bounds):
    tail, fresh = spike_rows(make, names)
    assert not np.isnan(fresh).any()
    np.testing.assert_allclose(tail, fresh, rtol=1e-9, atol=1e-9)
    if bounds is not None:
        lo, hi = bounds
        assert np.all((tail >= lo) & (tail <= hi)), (tail.min(), tail.max())


HLC = ("high", "low", "close")


@pytest.mark.parametrize("make, names, bounds", [
    (lambda: Vortex(14), HLC, (0.0, math.inf)),
    (lambda: Vortex(1), HLC, (0.0, math.inf)),
    (lambda: TII(), ("close",), (0.0, 100.0)),
    (lambda: TII(5, 3), ("close",), (0.0, 100.0)),
    (lambda: VerticalHorizontalFilter(), ("close",), (0.0, math.inf)),
    (lambda: VerticalHorizontalFilter(1), ("close",), (0.0, math.inf)),
    (lambda: ChoppinessIndex(), HLC, None),
], ids=["Vortex(14)", "Vortex(1)", "TII()", "TII(5,3)", "VHF()", "VHF(1)", "ChoppinessIndex()"])
def test_a_spike_that_left_the_window_counts_no_more(make, names, bounds):
    assert_spike_forgotten(make, names, bounds)


def test_vortex_spike_batch_is_the_update_rows():
    cols = spike_columns(HLC)
    ref = Vortex(14)
    rows = [update_row(ref.update((c, h, lo, c, 0.0, 0)), 2) for h, lo, c in zip(*cols)]
    got = Vortex(14)
    split = 1777
    out = as_rows(got.batch(*[col[:split] for col in cols]), 2) + as_rows(got.batch(*[col[split:] for col in cols]), 2)
    assert_rows_identical(out, rows)


# ---- ties of the directional movement on a price grid -----------------------

def grid_tie_bars():
    """Bars on a 0.05 grid (as decimal strings) whose up and down moves often
    tie as decimals; of those ties, some round up > down and some down > up
    in binary."""
    hi, lo = [2001], [1971]
    for _ in range(4):
        for u, d in [(2, 2), (1, 1), (3, -1), (-2, 3), (3, 3), (1, 1), (-1, -1), (2, 2), (4, 0), (0, 4),
                     (1, 1), (2, 2), (-2, -2), (3, 3)]:
            hi.append(hi[-1] + u)
            lo.append(lo[-1] - d)
    text = lambda ticks: f"{ticks // 20}.{ticks % 20 * 5:02d}"
    return [(text(h), text(l), text((h + l) // 2)) for h, l in zip(hi, lo)]


def exact_dm_chain(bars, n):
    """(+DM sum, -DM sum, +DI, -DI, DX, ADX) per bar from the decimal values,
    in rationals; None during warm-up (ADX None until it has n DX values)."""
    h, l, c = ([Fraction(b[k]) for b in bars] for k in range(3))
    out, seed, sums, dxs, adx = [None], [0, 0, 0], None, [], None
    for i in range(1, len(bars)):
        up, down = h[i] - h[i - 1], l[i - 1] - l[i]
        x = [up if up > down and up > 0 else 0, down if down > up and down > 0 else 0,
             max(h[i] - l[i], abs(h[i] - c[i - 1]), abs(l[i] - c[i - 1]))]
        if sums is None:
            seed = [a + b for a, b in zip(seed, x)]
            if i < n:
                out.append(None)
                continue
            sums = seed
        else:
            sums = [a + (s - s / n) for a, s in zip(x, sums)]
        pdi, mdi = (0 if sums[2] == 0 else s * 100 / sums[2] for s in sums[:2])
        dx = 0 if pdi + mdi == 0 else abs(pdi - mdi) * 100 / (pdi + mdi)
        if adx is None:
            dxs.append(dx)
            adx = sum(dxs) / n if len(dxs) == n else None
        else:
            adx = (dx + (n - 1) * adx) / n
        out.append((sums[0], sums[1], pdi, mdi, dx, adx))
    return out


DM_TIE_LINES = [(PLUS_DM, 1, [0]), (MINUS_DM, 1, [1]), (PLUS_DI, 1, [2]), (MINUS_DI, 1, [3]), (DX, 1, [4]),
                (ADX, 3, [2, 3, 5])]


def test_dm_grid_bars_tie_both_ways_in_binary():
    # The data of the tests below: moves equal as decimals that round apart.
    bars = grid_tie_bars()
    h, l = ([float(b[k]) for b in bars] for k in range(2))
    ties = [(h[i] - h[i - 1], l[i - 1] - l[i]) for i in range(1, len(bars))
            if Fraction(bars[i][0]) - Fraction(bars[i - 1][0]) == Fraction(bars[i - 1][1]) - Fraction(bars[i][1])]
    assert sum(u > d > 0 for u, d in ties) >= 5 and sum(d > u > 0 for u, d in ties) >= 5


@pytest.mark.parametrize("cls,width,cols", DM_TIE_LINES)
@pytest.mark.parametrize("n", [1, 3, 14])
def test_dm_decimal_ties_give_no_movement(cls, width, cols, n):
    # An up move equal to a down move as decimals is no movement on either
    # side, whichever way the doubles round: the chain is the definition's on
    # the decimal values (before, PLUS_DM(1) answered 0.1 on such bars).
    bars = grid_tie_bars()
    h, l, c = (np.array([float(b[k]) for b in bars]) for k in range(3))
    got = np.array(as_rows(cls(n).batch(h, l, c), width), float)
    ref = exact_dm_chain(bars, n)
    for i, r in enumerate(ref):
        want = [math.nan if r is None or r[cols[-1]] is None else float(r[k]) for k in cols]
        # DX of two equal lines is their rounded difference: 0 within 1e-10 of its 100.
        assert np.allclose(got[i], want, rtol=1e-12, atol=1e-10, equal_nan=True), (i, got[i], want)
        if n == 1 and r is not None and cls in (PLUS_DM, MINUS_DM) and r[cols[0]] == 0:
            assert got[i][0] == 0.0
    obj = cls(n)
    assert_rows_identical(as_rows(cls(n).batch(h, l, c), width),
                          [update_row(obj.update(bar(h[i], l[i], c[i])), width) for i in range(len(h))])
    # The same bars x 2^20: the movements x 2^20 exactly, the ratios alike.
    k = 2.0 ** 20
    scaled = np.array(as_rows(cls(n).batch(h * k, l * k, c * k), width), float)
    unit = k if cls in (PLUS_DM, MINUS_DM) else 1.0
    assert np.array_equal(scaled, got * unit, equal_nan=True)


def grid_walk_bars(n=400, seed=4):
    """A walk on a 0.05 grid near 100 in steps of a tick or two, as decimal
    strings (high, low, close)."""
    return decimal_grid_bars(n, seed, step=2, spread=2)


@pytest.mark.parametrize("n", [1, 2, 3, 20])
def test_ttm_trend_close_on_the_mean_as_decimals_is_not_above(n):
    # +1 only where the close is above the mean of the medians on the decimal
    # values: a close equal to it as decimals answers -1 however the sums
    # round (before, TTM_TREND(2) answered +1 on such rows); x 2^20 alike.
    text = grid_walk_bars()
    h, l, c = ([Fraction(r[k]) for r in text] for k in range(3))
    want = [math.nan if i + 1 < n else
            (1.0 if c[i] > sum((h[j] + l[j]) / 2 for j in range(i + 1 - n, i + 1)) / n else -1.0)
            for i in range(len(text))]
    cols = [np.array([float(r[k]) for r in text]) for k in range(3)]
    got = np.array(TTM_TREND(n).batch(*cols))
    assert np.array_equal(got, np.array(want), equal_nan=True)
    obj = TTM_TREND(n)
    steps = [obj.update(bar(*(col[i] for col in cols))) for i in range(len(text))]
    assert np.array_equal(np.array([math.nan if s is None else s for s in steps]), got, equal_nan=True)
    assert np.array_equal(np.array(TTM_TREND(n).batch(*(col * 2.0 ** 20 for col in cols))), got, equal_nan=True)


# ---- SAREXT: the start value ----

@pytest.mark.parametrize("start, expected", [
    # 0.0: the first two bars decide; (100, 98) then (101, 99) rises: long at the first low, 98
    (0.0, [None, 98.0, (101 - 98) * 0.02 + 98]),
    # positive: long from the start value itself, 95, then accelerating toward the high 101
    (95.0, [None, 95.0, (101 - 95) * 0.02 + 95]),
    # negative: short at its magnitude, 105 (answered negative), then toward the low 99
    (-105.0, [None, -105.0, -((99 - 105) * 0.02 + 105)]),
    # a positive start the second bar's low reaches reverses at once: short at the highest high, 101, and
    # the third bar's high 102 reaches that: long again at the lowest low, 99
    (99.5, [None, -101.0, 99.0]),
])
def test_sarext_start_value_is_the_first_level(start, expected):
    assert feed(SAREXT(start), [bar(100, 98), bar(101, 99), bar(102, 100.5)]) == expected


def test_tii_two_prices_after_a_walk_answer_as_a_fresh_object():
    # A walk near 5,500, then two prices a tick apart: once both windows hold
    # only the bounce, the answer is a fresh object's bit for bit, and the
    # definition's on the exact prices (50: the mean lies halfway) but for the
    # rounding of the mean to a double (its share of the tick).
    rng = np.random.default_rng(5)
    walk = 5500.0 + np.cumsum(rng.normal(0.0, 55.0, 500))
    bounce = walk[-1] + 0.01 * (np.arange(300) % 2)
    got = np.asarray(brenzo.TII().batch(np.concatenate([walk, bounce])))[500:]
    fresh = np.asarray(brenzo.TII().batch(bounce))
    assert [bits(v) for v in got[89:]] == [bits(v) for v in fresh[89:]]
    lo, hi = (Fraction(float(v)) for v in bounce[:2])
    ulp_share = Fraction(math.ulp(5500.0)) / (hi - lo)
    assert all(abs(Fraction(float(v)) - 50) <= 100 * ulp_share for v in got[89:])


def test_tii_decimal_ties_with_the_mean_deviate_by_nothing():
    # Prices on a 0.05 grid as decimals: where a price equals the mean of its
    # window as decimals its deviation is zero (50 with one deviation), as
    # the same prices in whole ticks have it exactly.
    rng = np.random.default_rng(17)
    ticks = 2000 + np.cumsum(rng.integers(-1, 2, 400))
    text = [f"{t // 20}.{t % 20 * 5:02d}" for t in ticks]
    got = list(brenzo.TII(3, 1).batch(np.array([float(t) for t in text])))
    ties = 0
    for i in range(2, len(text)):
        window = [Fraction(t) for t in text[i - 2:i + 1]]
        d = window[-1] - sum(window) / 3
        want = 50.0 if d == 0 else 100.0 if d > 0 else 0.0
        ties += d == 0
        assert got[i] == want, (i, text[i - 2:i + 1], got[i])
    assert ties > 20


@pytest.mark.parametrize("sma_period", [1, 2, 3, 5])
def test_tii_of_one_deviation_is_its_side_around_an_overflow(sma_period):
    # One deviation a window: the index is 100 above the mean, 0 below, 50
    # on it (the mean as decimals, the prices being cents). Prices near
    # 1.7e308 overflow the mean's sum and the deviations' (inf, then NaN):
    # a hundred rows after they have left both windows the side is the
    # answer again; update and batch in halves answer bit for bit as batch.
    rng = np.random.default_rng(3)
    cents = [int(v) for v in 2000 + np.cumsum(rng.integers(-3, 4, 400))]
    text = [f"{c // 100}.{c % 100:02d}" for c in cents]
    burst = [1.7e308, 1.7e308, -1.7e308, 1.7e308, 1.6e308]
    xs = [float(t) for t in text[:20]] + burst + [float(t) for t in text[20:]]
    exact = [Fraction(t) for t in text[:20]] + [None] * len(burst) + [Fraction(t) for t in text[20:]]
    t = TII(sma_period, 1)
    got = t.batch(xs).tolist()
    stepped = TII(sma_period, 1)
    ups = [stepped.update(v) for v in xs]
    halves = TII(sma_period, 1)
    pieces = halves.batch(xs[:23]).tolist() + halves.batch(xs[23:]).tolist()
    assert [bits(v) for v in pieces] == [bits(v) for v in got]
    assert [bits(math.nan if v is None else v) for v in ups] == [bits(v) for v in got]
    checked = 0
    for i in range(sma_period - 1, len(xs)):
        if 20 <= i < 25 + sma_period + 100:
            continue
        window = exact[i - sma_period + 1:i + 1]
        d = window[-1] - sum(window) / sma_period
        assert got[i] == (50.0 if d == 0 else 100.0 if d > 0 else 0.0), i
        checked += 1
    assert checked > 250


# ---- Alligator and gator on equal bars ----

@pytest.mark.parametrize("price", AWKWARD_PRICES)
def test_alligator_of_one_price_bars_is_the_price_and_gator_zero(price):
    # Three Wilder averages of one median price are that price (the seed mean
    # of equal values, and a step fed the value it holds), so the gator's
    # distances are zero: (0.0, -0.0).
    n = 200
    for high in (price, round(price * 1.01, 6)):
        m = (high + price) * 0.5
        hi, lo = np.full(n, high), np.full(n, price)
        lines = as_rows(Alligator().batch(hi, lo), 3)
        assert all(row == [m, m, m] for row in lines[12:])
        gator = as_rows(GatorOscillator().batch(hi, lo, lo), 2)
        assert all(math.copysign(1.0, u) == 1.0 and u == 0.0 and math.copysign(1.0, d) == -1.0 and d == 0.0
                   for u, d in gator[12:])
        obj = GatorOscillator()
        assert [obj.update(bar(high, price)) for _ in range(n)][12:] == [tuple(r) for r in gator[12:]]
