"""Volume and money flow: every class through the contract harness, their
constructors, the surface Python sees (names, reprs, getters, docs) and the
batch refusals every candle class shares; the whole-column routines of OBV,
ADL, MFI and ChaikinOscillator against update, bar for bar and bit for bit,
over long columns with hazards at block edges and inside blocks: valid bars
that leave the vectorised passes (a -0.0 volume, a range that overflows, lines
that overflow, windows of zero flows) and invalid rows, which end the batch
with their rule after the rows before them (ChaikinOscillator: before any
row); and the values of each class, worked out by hand or by a plain reference
written here, its edges, and the mended behaviours."""
import math
import sys
from array import array
from fractions import Fraction

import numpy as np
import pytest
import brenzo as b
from harness import (
    Case,
    MAX_PERIOD,
    MAX_PERIOD_TEXT,
    MULTIPLIER,
    PERIOD_ZERO,
    accepted_tests,
    bits,
    class_signature,
    contract_tests,
    fma,
    invalid_candle,
    invalid_parameter,
    invalid_period,
    random_candles,
    refusal_tests,
    state_probe,
)
from test_moving_averages import assert_near_exact, exact_vwma, volume_then_none

CV = ("close", "volume")
HLC = ("high", "low", "close")
HLCV = ("high", "low", "close", "volume")
HLV = ("high", "low", "volume")
OCV = ("open", "close", "volume")
OHLCV = ("open", "high", "low", "close", "volume")

# (id, make, columns, width[, batch_fast ULP budget where a kernel computes])
CLASSES = [
    ("OBV", lambda: b.OBV(), CV, 1),
    ("VolumePriceTrend", lambda: b.VolumePriceTrend(), CV, 1),
    ("NVI", lambda: b.NVI(), CV, 1),
    ("PVI(100)", lambda: b.PVI(100.0), CV, 1),
    ("TradeVolumeIndex", lambda: b.TradeVolumeIndex(), CV, 1),
    ("TradeVolumeIndex(0)", lambda: b.TradeVolumeIndex(0.0), CV, 1),
    ("ADL", lambda: b.ADL(), HLCV, 1),
    ("IntradayIntensity", lambda: b.IntradayIntensity(), HLCV, 1),
    ("Wad", lambda: b.Wad(), HLC, 1),
    ("AdOscillator", lambda: b.AdOscillator(), HLC, 1),
    ("ChaikinOscillator", lambda: b.ChaikinOscillator(), HLCV, 1, 64),
    ("ChaikinOscillator(1,2)", lambda: b.ChaikinOscillator(1, 2), HLCV, 1, 64),
    ("VWAP", lambda: b.VWAP(), HLCV, 1),
    ("RollingVWAP(20)", lambda: b.RollingVWAP(20), HLCV, 1),
    ("RollingVWAP(1)", lambda: b.RollingVWAP(1), HLCV, 1),
    ("AnchoredVWAP", lambda: b.AnchoredVWAP(), HLCV, 1),
    ("MFI", lambda: b.MFI(), HLCV, 1),
    ("MFI(1)", lambda: b.MFI(1), HLCV, 1),
    ("ChaikinMoneyFlow", lambda: b.ChaikinMoneyFlow(), HLCV, 1),
    ("ChaikinMoneyFlow(1)", lambda: b.ChaikinMoneyFlow(1), HLCV, 1),
    ("TwiggsMoneyFlow", lambda: b.TwiggsMoneyFlow(), HLCV, 1),
    ("TwiggsMoneyFlow(1)", lambda: b.TwiggsMoneyFlow(1), HLCV, 1),
    ("DemandIndex", lambda: b.DemandIndex(), HLCV, 1),
    ("DemandIndex(1)", lambda: b.DemandIndex(1), HLCV, 1),
    ("ForceIndex", lambda: b.ForceIndex(), CV, 1),
    ("ForceIndex(1)", lambda: b.ForceIndex(1), CV, 1),
    ("VolumeOscillator", lambda: b.VolumeOscillator(), ("volume",), 1),
    ("VolumeOscillator(1,2)", lambda: b.VolumeOscillator(1, 2), ("volume",), 1),
    ("VZO", lambda: b.VZO(), CV, 1),
    ("KVO", lambda: b.KVO(), HLCV, 1),
    ("KVO(1,2)", lambda: b.KVO(1, 2), HLCV, 1),
    ("TSV", lambda: b.TSV(), CV, 1),
    ("TSV(1)", lambda: b.TSV(1), CV, 1),
    ("EaseOfMovement", lambda: b.EaseOfMovement(), HLV, 1),
    ("EaseOfMovement(1)", lambda: b.EaseOfMovement(1, 3.0), HLV, 1),
    ("VolumeWeightedMacd", lambda: b.VolumeWeightedMacd(), CV, 3),
    ("VolumeWeightedMacd(1,2,1)", lambda: b.VolumeWeightedMacd(1, 2, 1), CV, 3),
    ("Equivolume", lambda: b.Equivolume(), HLV, 2),
    ("CandleVolume", lambda: b.CandleVolume(), OCV, 2),
    ("CandleVolume(1)", lambda: b.CandleVolume(1), OCV, 2),
    ("MarketFacilitationIndex", lambda: b.MarketFacilitationIndex(), HLV, 1),
    ("BetterVolume", lambda: b.BetterVolume(), OHLCV, 1),
    ("BetterVolume(1)", lambda: b.BetterVolume(1), OHLCV, 1),
]

# The classes that carry the walk into a halt: cumulative lines, sums since
# an anchor, and exponential or Wilder averages answer from everything seen.
REMEMBERS = {
    "OBV": "a cumulative sum",
    "VolumePriceTrend": "a cumulative sum",
    "NVI": "an index compounded over every bar",
    "PVI": "an index compounded over every bar",
    "TradeVolumeIndex": "a cumulative sum and a remembered direction",
    "ADL": "a cumulative sum",
    "Wad": "a cumulative sum",
    "ChaikinOscillator": "exponential averages of a cumulative line",
    "VWAP": "cumulative sums since the first bar",
    "AnchoredVWAP": "cumulative sums since the anchor",
    "TwiggsMoneyFlow": "Wilder averages",
    "DemandIndex": "exponential averages; a flat or volumeless window repeats the last value",
    "ForceIndex": "an exponential average",
    "VZO": "exponential averages",
    "KVO": "exponential averages, the trend and the range accumulated while it holds",
    "VolumeWeightedMacd": "an exponential signal line",
}
# Classes whose parameters are in price units.
ABSOLUTE = {
    "TradeVolumeIndex": "min_tick is a price difference",
}

# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {}
globals().update(
    contract_tests([Case(c[0], c[1], kind="candle", columns=c[2], width=c[3], fast_ulps=(c[4:] or [None])[0])
                    for c in CLASSES], pending=PENDING, remembers=REMEMBERS, absolute=ABSOLUTE)
)


def bar(h, l, c, v=0.0, o=None):
    """A candle tuple; the open defaults to the close."""
    return (float(c if o is None else o), float(h), float(l), float(c), float(v), 0)


# ---- constructors ----

globals().update(
    refusal_tests(
        [
            ("RollingVWAP(0)", lambda: b.RollingVWAP(0), ValueError, PERIOD_ZERO),
            ("RollingVWAP(max+1)", lambda: b.RollingVWAP(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("RollingVWAP()", lambda: b.RollingVWAP(), TypeError, None),
            ("RollingVWAP(-1)", lambda: b.RollingVWAP(-1), OverflowError, None),
            ("RollingVWAP(2.0)", lambda: b.RollingVWAP(2.0), TypeError, None),
            ("MFI(0)", lambda: b.MFI(0), ValueError, PERIOD_ZERO),
            ("MFI(max+1)", lambda: b.MFI(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("CMF(0)", lambda: b.ChaikinMoneyFlow(0), ValueError, PERIOD_ZERO),
            ("CMF(max+1)", lambda: b.ChaikinMoneyFlow(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("Twiggs(0)", lambda: b.TwiggsMoneyFlow(0), ValueError, PERIOD_ZERO),
            ("Twiggs(max+1)", lambda: b.TwiggsMoneyFlow(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("Chaikin(3,3)", lambda: b.ChaikinOscillator(3, 3), ValueError,
             invalid_period("Chaikin Oscillator needs fast < slow")),
            ("Chaikin(5,3)", lambda: b.ChaikinOscillator(5, 3), ValueError,
             invalid_period("Chaikin Oscillator needs fast < slow")),
            ("Chaikin(0,10)", lambda: b.ChaikinOscillator(0, 10), ValueError, PERIOD_ZERO),
            ("Chaikin(3,0)", lambda: b.ChaikinOscillator(3, 0), ValueError, PERIOD_ZERO),
            ("Chaikin(1,max+1)", lambda: b.ChaikinOscillator(1, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("Chaikin(-1)", lambda: b.ChaikinOscillator(-1), OverflowError, None),
            ("ForceIndex(0)", lambda: b.ForceIndex(0), ValueError, PERIOD_ZERO),
            ("ForceIndex(max+1)", lambda: b.ForceIndex(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("VolumeOscillator(5,5)", lambda: b.VolumeOscillator(5, 5), ValueError,
             invalid_period("VolumeOscillator needs fast < slow")),
            ("VolumeOscillator(30,0)", lambda: b.VolumeOscillator(30, 0), ValueError, PERIOD_ZERO),
            ("VolumeOscillator(1,max+1)", lambda: b.VolumeOscillator(1, MAX_PERIOD + 1), ValueError,
             MAX_PERIOD_TEXT),
            ("VZO(0)", lambda: b.VZO(0), ValueError, PERIOD_ZERO),
            ("VZO(max+1)", lambda: b.VZO(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("KVO(55,34)", lambda: b.KVO(55, 34), ValueError, invalid_period("KVO needs fast < slow")),
            ("KVO(34,34)", lambda: b.KVO(34, 34), ValueError, invalid_period("KVO needs fast < slow")),
            ("KVO(0)", lambda: b.KVO(0), ValueError, PERIOD_ZERO),
            ("KVO(1,max+1)", lambda: b.KVO(1, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("TSV(0)", lambda: b.TSV(0), ValueError, PERIOD_ZERO),
            ("TSV(max+1)", lambda: b.TSV(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("EOM(0)", lambda: b.EaseOfMovement(0), ValueError, PERIOD_ZERO),
            ("EOM(max+1)", lambda: b.EaseOfMovement(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("EOM(divisor 0)", lambda: b.EaseOfMovement(14, 0.0), ValueError, MULTIPLIER),
            ("EOM(divisor -0)", lambda: b.EaseOfMovement(14, -0.0), ValueError, MULTIPLIER),
            ("EOM(divisor -1)", lambda: b.EaseOfMovement(14, -1.0), ValueError, MULTIPLIER),
            ("EOM(divisor nan)", lambda: b.EaseOfMovement(14, math.nan), ValueError, MULTIPLIER),
            ("EOM(divisor inf)", lambda: b.EaseOfMovement(14, math.inf), ValueError, MULTIPLIER),
            ("EOM(0, divisor nan)", lambda: b.EaseOfMovement(0, math.nan), ValueError, PERIOD_ZERO),
            ("EOM(divisor str)", lambda: b.EaseOfMovement(14, "1"), TypeError, None),
            ("VWMacd(12,12)", lambda: b.VolumeWeightedMacd(12, 12), ValueError,
             invalid_period("fast period must be strictly less than slow period")),
            ("VWMacd(13,12)", lambda: b.VolumeWeightedMacd(13, 12), ValueError,
             invalid_period("fast period must be strictly less than slow period")),
            ("VWMacd(0,26,9)", lambda: b.VolumeWeightedMacd(0, 26, 9), ValueError, PERIOD_ZERO),
            ("VWMacd(12,11,0)", lambda: b.VolumeWeightedMacd(12, 11, 0), ValueError, PERIOD_ZERO),
            ("VWMacd(1,max+1)", lambda: b.VolumeWeightedMacd(1, MAX_PERIOD + 1, 1), ValueError, MAX_PERIOD_TEXT),
            ("VWMacd(signal max+1)", lambda: b.VolumeWeightedMacd(1, 2, MAX_PERIOD + 1), ValueError,
             MAX_PERIOD_TEXT),
            ("Equivolume(0)", lambda: b.Equivolume(0), ValueError, PERIOD_ZERO),
            ("CandleVolume(max+1)", lambda: b.CandleVolume(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("BetterVolume(0)", lambda: b.BetterVolume(0), ValueError, PERIOD_ZERO),
            ("BetterVolume(max+1)", lambda: b.BetterVolume(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("DemandIndex(0)", lambda: b.DemandIndex(0), ValueError, PERIOD_ZERO),
            ("DemandIndex(max+1)", lambda: b.DemandIndex(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("TVI(-0.01)", lambda: b.TradeVolumeIndex(-0.01), ValueError,
             invalid_parameter("trade volume index min_tick must be finite and non-negative")),
            ("TVI(nan)", lambda: b.TradeVolumeIndex(math.nan), ValueError,
             invalid_parameter("trade volume index min_tick must be finite and non-negative")),
            ("TVI(inf)", lambda: b.TradeVolumeIndex(math.inf), ValueError,
             invalid_parameter("trade volume index min_tick must be finite and non-negative")),
            ("TVI(str)", lambda: b.TradeVolumeIndex("0.25"), TypeError, None),
            ("NVI(str)", lambda: b.NVI("1000"), TypeError, None),
            ("OBV(1)", lambda: b.OBV(1), TypeError, None),
            ("VWAP(1)", lambda: b.VWAP(1), TypeError, None),
            ("AnchoredVWAP(1)", lambda: b.AnchoredVWAP(1), TypeError, None),
            ("AdOscillator(13)", lambda: b.AdOscillator(13), TypeError, None),
            ("MarketFacilitationIndex(1)", lambda: b.MarketFacilitationIndex(1), TypeError, None),
        ]
    )
)

globals().update(
    accepted_tests(
        [
            ("Chaikin(1,max)", lambda: b.ChaikinOscillator(1, MAX_PERIOD), "periods", (1, MAX_PERIOD)),
            ("ForceIndex(max)", lambda: b.ForceIndex(MAX_PERIOD), "period", MAX_PERIOD),
            ("VZO(max)", lambda: b.VZO(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
            ("KVO(1,max)", lambda: b.KVO(1, MAX_PERIOD), "periods", (1, MAX_PERIOD)),
            ("TVI(0)", lambda: b.TradeVolumeIndex(0.0), "min_tick", 0.0),
            ("TVI(-0)", lambda: b.TradeVolumeIndex(-0.0), "min_tick", 0.0),
            ("TVI(int)", lambda: b.TradeVolumeIndex(1), "min_tick", 1.0),
            ("EOM(subnormal)", lambda: b.EaseOfMovement(14, 5e-324), "divisor", 5e-324),
            ("EOM(int divisor)", lambda: b.EaseOfMovement(3, 2), "divisor", 2.0),
            ("NVI(0)", lambda: b.NVI(0.0), "warmup_period", 1),
            ("PVI(-1)", lambda: b.PVI(-1.0), "warmup_period", 1),
            ("NVI(int)", lambda: b.NVI(5), "is_ready", False),
            ("RollingVWAP(max)", lambda: b.RollingVWAP(MAX_PERIOD), "period", MAX_PERIOD),
        ]
    )
)


# ---- names, reprs, getters, texts ----

@pytest.mark.parametrize(
    "make, name, text",
    [
        (lambda: b.OBV(), "OBV", "OBV()"),
        (lambda: b.VolumePriceTrend(), "VPT", "VolumePriceTrend()"),
        (lambda: b.ADL(), "ADL", "ADL()"),
        (lambda: b.IntradayIntensity(), "IntradayIntensity", "IntradayIntensity()"),
        (lambda: b.Wad(), "Wad", "Wad()"),
        (lambda: b.NVI(55.5), "NVI", "NVI()"),
        (lambda: b.PVI(), "PVI", "PVI()"),
        (lambda: b.TradeVolumeIndex(), "TradeVolumeIndex", "TradeVolumeIndex(min_tick=0.25)"),
        (lambda: b.TradeVolumeIndex(1.0), "TradeVolumeIndex", "TradeVolumeIndex(min_tick=1)"),
        (lambda: b.RollingVWAP(20), "RollingVWAP", "RollingVWAP(period=20)"),
        (lambda: b.AnchoredVWAP(), "AnchoredVWAP", "AnchoredVWAP()"),
        (lambda: b.ChaikinMoneyFlow(), "CMF", "ChaikinMoneyFlow(period=20)"),
        (lambda: b.TwiggsMoneyFlow(), "TwiggsMoneyFlow", "TwiggsMoneyFlow(period=21)"),
        (lambda: b.ChaikinOscillator(), "ChaikinOscillator", "ChaikinOscillator(fast=3, slow=10)"),
        (lambda: b.ChaikinOscillator(2, 7), "ChaikinOscillator", "ChaikinOscillator(fast=2, slow=7)"),
        (lambda: b.AdOscillator(), "WilliamsAdOscillator", "AdOscillator()"),
        (lambda: b.ForceIndex(), "ForceIndex", "ForceIndex(period=13)"),
        (lambda: b.VolumeOscillator(), "VolumeOscillator", "VolumeOscillator(fast=14, slow=28)"),
        (lambda: b.VZO(), "VZO", "VZO(period=14)"),
        (lambda: b.KVO(), "KVO", "KVO(fast=34, slow=55)"),
        (lambda: b.TSV(), "TSV", "TSV(period=18)"),
        (lambda: b.EaseOfMovement(), "EaseOfMovement", "EaseOfMovement(period=14, divisor=100000000)"),
        (lambda: b.EaseOfMovement(3, 1.5), "EaseOfMovement", "EaseOfMovement(period=3, divisor=1.5)"),
        (lambda: b.VolumeWeightedMacd(), "VolumeWeightedMacd", "VolumeWeightedMacd(fast=12, slow=26, signal=9)"),
        (lambda: b.MarketFacilitationIndex(), "MarketFacilitationIndex", "MarketFacilitationIndex()"),
        (lambda: b.BetterVolume(), "BetterVolume", "BetterVolume(period=14)"),
        (lambda: b.DemandIndex(), "DemandIndex", "DemandIndex(period=10)"),
        # Python's own object repr.
        (lambda: b.VWAP(), "VWAP", None),
        (lambda: b.MFI(), "MFI", None),
        (lambda: b.Equivolume(), "Equivolume", None),
        (lambda: b.CandleVolume(), "CandleVolume", None),
    ],
)
def test_name_and_repr(make, name, text):
    obj = make()
    assert obj.name() == name
    if text is None:
        assert repr(obj).startswith(f"<brenzo._brenzo.{type(obj).__name__} object at 0x")
    else:
        assert repr(obj) == text


def test_getters_are_attributes():
    assert b.RollingVWAP(7).period == 7
    assert b.ChaikinMoneyFlow().period == 20
    assert b.TwiggsMoneyFlow().period == 21
    assert b.ChaikinOscillator().periods == (3, 10)
    assert b.ForceIndex().period == 13
    assert b.VolumeOscillator().periods == (14, 28)
    assert b.VZO().period == 14
    assert b.KVO().periods == (34, 55)
    assert b.TSV().period == 18
    e = b.EaseOfMovement()
    assert e.period == 14 and type(e.divisor) is float and e.divisor == 100000000.0
    assert b.VolumeWeightedMacd().periods == (12, 26, 9)
    assert b.BetterVolume().period == 14 and b.DemandIndex().period == 10
    assert b.TradeVolumeIndex().min_tick == 0.25
    for cls in (b.OBV, b.VolumePriceTrend, b.ADL):
        assert cls().value is None
    # Classes without attributes.
    for obj in (b.MFI(), b.IntradayIntensity(), b.Wad(), b.NVI(), b.PVI(), b.VWAP(), b.AnchoredVWAP(),
                b.AdOscillator(), b.Equivolume(), b.CandleVolume(), b.MarketFacilitationIndex()):
        assert [k for k in dir(type(obj)) if type(getattr(type(obj), k)).__name__ == "getset_descriptor"] == []


@pytest.mark.parametrize(
    "cls, signature, batch_signature, batch_doc",
    [
        (b.OBV, "()", "($self, close, volume)", "Batch over close + volume series."),
        (b.VolumePriceTrend, "()", "($self, close, volume)",
         "Batch over close + volume series (both 1-D, equal length)."),
        (b.ADL, "()", "($self, high, low, close, volume)",
         "Batch over input columns: high, low, close, volume (all equal length)."),
        (b.IntradayIntensity, "()", "($self, high, low, close, volume)",
         "Batch over high, low, close, volume series (all 1-D, equal length)."),
        (b.Wad, "()", "($self, high, low, close)", "Batch over high, low, close series (all 1-D, equal length)."),
        (b.NVI, "(baseline=1000.0)", "($self, close, volume)", "Batch over close + volume series."),
        (b.PVI, "(baseline=1000.0)", "($self, close, volume)", None),
        (b.TradeVolumeIndex, "(min_tick=0.25)", "($self, close, volume)",
         "Batch over close + volume series (both 1-D, equal length)."),
        (b.VWAP, "()", "($self, high, low, close, volume)", None),
        (b.RollingVWAP, "(period)", "($self, high, low, close, volume)", None),
        (b.AnchoredVWAP, "()", "($self, high, low, close, volume)", "Batch over high/low/close/volume input columns."),
        (b.MFI, "(period=14)", "($self, high, low, close, volume)", None),
        (b.ChaikinMoneyFlow, "(period=20)", "($self, high, low, close, volume)",
         "Batch over input columns: high, low, close, volume (all equal length)."),
        (b.TwiggsMoneyFlow, "(period=21)", "($self, high, low, close, volume)",
         "Batch over high, low, close, volume series (all 1-D, equal length)."),
        (b.ChaikinOscillator, "(fast=3, slow=10)", "($self, high, low, close, volume)",
         "Batch over input columns: high, low, close, volume (all equal length)."),
        (b.AdOscillator, "()", "($self, high, low, close)", "Batch over high/low/close input columns."),
        (b.ForceIndex, "(period=13)", "($self, close, volume)",
         "Batch over close + volume series (both 1-D, equal length)."),
        (b.VolumeOscillator, "(fast=14, slow=28)", "($self, volume)", "Batch over a 1-D volume series."),
        (b.VZO, "(period=14)", "($self, close, volume)", "Batch over close + volume input columns."),
        (b.KVO, "(fast=34, slow=55)", "($self, high, low, close, volume)",
         "Batch over high/low/close/volume input columns."),
        (b.TSV, "(period=18)", "($self, close, volume)", "Batch over close + volume input columns."),
        (b.EaseOfMovement, "(period=14, divisor=100000000.0)", "($self, high, low, volume)",
         "Batch over input columns: high, low, volume (all equal length)."),
        (b.VolumeWeightedMacd, "(fast=12, slow=26, signal=9)", "($self, close, volume)",
         "Batch over close + volume series. Returns shape `(n, 3)` with\n"
         "columns `[macd, signal, histogram]`; warmup rows are `NaN`."),
        (b.Equivolume, "(period=20)", "($self, high, low, volume)", None),
        (b.CandleVolume, "(period=20)", "($self, open, close, volume)", None),
        (b.MarketFacilitationIndex, "()", "($self, high, low, volume)", "Batch over high/low/volume input columns."),
        (b.BetterVolume, "(period=14)", "($self, open, high, low, close, volume)",
         "Batch over open, high, low, close, volume series (all 1-D, equal length)."),
        (b.DemandIndex, "(period=10)", "($self, high, low, close, volume)",
         "Batch over high/low/close/volume input columns."),
    ],
)
def test_signatures_and_docs(cls, signature, batch_signature, batch_doc):
    assert cls.__text_signature__ == class_signature(signature)
    assert cls.batch.__text_signature__ == batch_signature
    assert cls.batch.__doc__ == batch_doc
    assert cls.update.__text_signature__ == "($self, candle)"
    for m in ("reset", "name", "is_ready", "warmup_period"):
        assert getattr(cls, m).__text_signature__ == "($self)"


def test_method_docs_of_their_own():
    assert b.AnchoredVWAP.set_anchor.__text_signature__ == "($self)"
    assert b.AnchoredVWAP.set_anchor.__doc__ == "Re-anchor the cumulative window at the next bar that arrives."
    assert b.Equivolume.update.__doc__ == "Returns `(height, width)`."
    assert b.CandleVolume.update.__doc__ == "Returns `(body, width)`."
    assert b.ChaikinOscillator.batch_fast.__text_signature__ == "($self, high, low, close, volume)"
    assert b.ChaikinOscillator.batch_fast.__doc__ is None
    others = [getattr(b, n) for n in ("OBV", "ADL", "VWAP", "MFI", "KVO", "ForceIndex", "DemandIndex")]
    assert not any(hasattr(c, "batch_fast") for c in others)


# ---- batch refusals shared by every class ----

def columns(cols, n=40, seed=5):
    c = random_candles(n, seed)
    return [np.array(c[k]) for k in cols]


def unequal_text(cols):
    if len(cols) == 2:
        return f"{cols[0]} and {cols[1]} must be equal length"
    return ", ".join(cols) + " must be equal length"


@pytest.mark.parametrize("make, cols", [c[1:3] for c in CLASSES if len(c[2]) > 1], ids=[c[0] for c in CLASSES if len(c[2]) > 1])
def test_unequal_columns_refused_before_any_row(make, cols):
    data = columns(cols)
    obj = make()
    obj.batch(*[c[:10] for c in data])
    before = state_probe(obj)
    for k in range(len(cols)):
        short = [c[:-1] if j == k else c for j, c in enumerate(data)]
        with pytest.raises(ValueError) as e:
            obj.batch(*short)
        assert str(e.value) == unequal_text(cols)
        assert state_probe(obj) == before
    # The object is untouched: it goes on exactly as its twin.
    twin = make()
    twin.batch(*[c[:10] for c in data])
    np.testing.assert_array_equal(obj.batch(*data).tolist(), twin.batch(*data).tolist())


# The column to spoil and the value, per rule; the bad row is row 7.
SPOILS = [
    ("close", math.nan, "open, high, low, close must all be finite"),
    ("high", math.inf, "open, high, low, close must all be finite"),
    ("low", -math.inf, "open, high, low, close must all be finite"),
    ("open", math.nan, "open, high, low, close must all be finite"),
    ("volume", math.nan, "volume must be finite"),
    ("volume", math.inf, "volume must be finite"),
    ("volume", -1.0, "volume must be non-negative"),
    ("low", "above high", "high must be >= low"),
    ("close", "above high", "high must be >= open and >= close"),
    ("close", "below low", "low must be <= open and <= close"),
]


def spoil(cols, data, column, value, row):
    """The columns with one row broken by `value` in `column`."""
    k = cols.index(column)
    at = {name: data[i][row] for i, name in enumerate(cols)}
    if isinstance(value, str):
        if value == "above high":
            value = at["high"] + 1.0
        else:
            value = at["low"] - 1.0
    out = [c.copy() for c in data]
    out[k][row] = value
    return out


def applies(cols, column, value):
    if column not in cols:
        return False
    return not isinstance(value, str) or ("high" in cols and "low" in cols)


def bad_row_cases():
    for ident, make, cols, *_ in CLASSES:
        for column, value, text in SPOILS:
            if applies(cols, column, value):
                yield pytest.param(make, cols, column, value, text, id=f"{ident}-{column}-{value}")


@pytest.mark.parametrize("make, cols, column, value, text", list(bad_row_cases()))
def test_bad_row_refused_after_the_rows_before(make, cols, column, value, text):
    data = columns(cols)
    broken = spoil(cols, data, column, value, 7)
    obj = make()
    with pytest.raises(ValueError) as e:
        obj.batch(*broken)
    assert str(e.value) == invalid_candle(text)
    # Rows 0..6 stay applied (the Chaikin oscillator judges every row first
    # and applies none): the object goes on as a twin fed only those rows.
    twin = make()
    if not isinstance(obj, b.ChaikinOscillator):
        twin.batch(*[c[:7] for c in data])
    assert state_probe(obj) == state_probe(twin)
    rest = [c[7:] for c in data]
    np.testing.assert_array_equal(obj.batch(*rest).tolist(), twin.batch(*rest).tolist())


@pytest.mark.parametrize("make", [c[1] for c in CLASSES], ids=[c[0] for c in CLASSES])
def test_update_refuses_an_invalid_candle_and_keeps_the_state(make):
    obj = make()
    obj.update(bar(11, 9, 10, 50, o=10.5))
    before = state_probe(obj)
    for candle, text in [
        (bar(11, 9, 10, 5, o=12), "high must be >= open and >= close"),
        (bar(11, 9, 10, 5, o=8), "low must be <= open and <= close"),
        (bar(11, 9, 10, -5), "volume must be non-negative"),
        (bar(9, 11, 10, 5), "high must be >= low"),
        (bar(11, 9, math.nan, 5), "open, high, low, close must all be finite"),
    ]:
        with pytest.raises(ValueError) as e:
            obj.update(candle)
        assert str(e.value) == invalid_candle(text)
    with pytest.raises(TypeError):
        obj.update(10.0)
    with pytest.raises(ValueError) as e:
        obj.update({"open": 1.0, "high": 1.0, "low": 1.0, "close": 1.0})
    assert str(e.value) == "candle missing key 'volume'"
    assert state_probe(obj) == before


BIG = sys.float_info.max
N = 5000
# Rows where the routines' blocks and chunks meet, and some inside them.
EDGES = (0, 1, 63, 64, 511, 512, 513, 1023, 1024, 1025, 1500, 2047, 2048, 3071, 4095, 4096, 4999)

# (id, factory, columns)
ROUTINES = [
    ("OBV", lambda: b.OBV(), ("close", "volume")),
    ("ADL", lambda: b.ADL(), ("high", "low", "close", "volume")),
    ("MFI(1)", lambda: b.MFI(1), ("high", "low", "close", "volume")),
    ("MFI(2)", lambda: b.MFI(2), ("high", "low", "close", "volume")),
    ("MFI(14)", lambda: b.MFI(14), ("high", "low", "close", "volume")),
    ("MFI(37)", lambda: b.MFI(37), ("high", "low", "close", "volume")),
    ("MFI(300)", lambda: b.MFI(300), ("high", "low", "close", "volume")),
    ("MFI(2000)", lambda: b.MFI(2000), ("high", "low", "close", "volume")),
    ("ChaikinOscillator", lambda: b.ChaikinOscillator(), ("high", "low", "close", "volume")),
    ("ChaikinOscillator(1,2)", lambda: b.ChaikinOscillator(1, 2), ("high", "low", "close", "volume")),
]
IDS = [r[0] for r in ROUTINES]


def hazard_columns(n=N, seed=21):
    """Valid high, low, close, volume columns with the bars that leave the
    vectorised passes at the edges and inside blocks."""
    d = random_candles(n, seed)
    h, l, c, v = (np.array(d[k], dtype=float) for k in ("high", "low", "close", "volume"))
    rng = np.random.default_rng(seed)
    for i in (e for e in EDGES if e < n):
        kind = i % 5
        if kind == 0:
            v[i] = -0.0  # a valid volume whose sign bit is set
        elif kind == 1:
            h[i], l[i], c[i] = 1e308, -1e308, 0.5e308  # the range overflows
        elif kind == 2:
            h[i] = l[i] = c[i]  # a zero range
        elif kind == 3:
            v[i] = 0.0
        else:
            h[i], l[i], c[i] = -h[i], -h[i], -h[i]  # a negative price
    for i in rng.choice(n, min(60, n), replace=False):
        h[i] = l[i] = c[i]
    # Stretches of zero volume and of one unchanged bar, longer than the
    # short windows: their flows are all zero.
    v[700:760] = 0.0
    h[1800:1840], l[1800:1840], c[1800:1840] = h[1800 % n], l[1800 % n], c[1800 % n]
    v[3000:3003] = -0.0
    return {"high": h, "low": l, "close": c, "volume": v}


def overflowing_columns(n=1500):
    """Volumes near the float limit with closes at their highs: the lines
    overflow to infinity and further on meet the opposite infinity."""
    d = hazard_columns(n, seed=4)
    for i in (300, 301, 302):
        d["close"][i], d["volume"][i] = d["high"][i], BIG
    for i in (900, 901, 902):
        d["close"][i], d["volume"][i] = d["low"][i], BIG
    return d


def candle_at(d, i):
    h, l, c = d["high"][i], d["low"][i], d["close"][i]
    return (float(c), float(h), float(l), float(c), float(d["volume"][i]), 0)


def update_answers(obj, d, start, stop):
    out = []
    for i in range(start, stop):
        r = obj.update(candle_at(d, i))
        out.append(math.nan if r is None else r)
    return out


def assert_bits(got, want):
    assert len(got) == len(want)
    for i, (x, y) in enumerate(zip(got, want)):
        assert bits(x) == bits(y), (i, x, y)


def probe(obj, d, rows=(17, 18, 19, 20)):
    """The answers of further updates: the state as the next bars see it."""
    return [bits(math.nan if (r := obj.update(candle_at(d, i))) is None else r) for i in rows] + [obj.is_ready()]


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
@pytest.mark.parametrize("data", [hazard_columns, overflowing_columns], ids=["hazards", "overflow"])
def test_batch_equals_update(make, cols, data):
    d = data()
    n = len(d["close"])
    want = update_answers(make(), d, 0, n)
    obj = make()
    got = list(obj.batch(*[d[k] for k in cols]))
    assert_bits(got, want)
    ref = make()
    update_answers(ref, d, 0, n)
    assert probe(obj, d) == probe(ref, d)


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
@pytest.mark.parametrize("before", [0, 1, 5, 40])
def test_split_batches_continue_the_state(make, cols, before):
    # Some updates first (a fresh, a warming and a full object), then the rest
    # in batches cut at unaligned rows.
    d = hazard_columns(seed=9)
    n = len(d["close"])
    want = update_answers(make(), d, 0, n)
    obj = make()
    got = update_answers(obj, d, 0, before)
    cuts = [before, before + 1, 777, 778, 2049, 3333, n]
    for a, z in zip(cuts, cuts[1:]):
        got += list(obj.batch(*[d[k][a:z] for k in cols]))
    assert_bits(got, want)


# The rules a row without an open column can break (the open is the close).
BAD = [s for s in SPOILS if s[0] != "open"]


def spoil_columns(d, column, value, at):
    if value == "above high":
        if column == "low":
            d["low"][at] = d["high"][at] + 1.0
            d["close"][at] = d["high"][at]
        else:
            d["close"][at] = d["high"][at] + 1.0
    elif value == "below low":
        d["close"][at] = d["low"][at] - 1.0
    else:
        d[column][at] = value


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
@pytest.mark.parametrize("at", [0, 1, 63, 512, 1025, 2048, 4999])
def test_bad_row_ends_the_batch(make, cols, at):
    case = (at // 3) % len(BAD)
    column, value, rule = BAD[case]
    if "high" not in cols and (column in ("high", "low") or isinstance(value, str)):
        column, value, rule = "close", math.nan, "open, high, low, close must all be finite"  # no order rules
    d = hazard_columns(seed=13)
    spoil_columns(d, column, value, at)
    spoil_columns(d, "volume", -5.0, min(at + 7, N - 1))  # a later bad row does not decide
    obj = make()
    with pytest.raises(ValueError) as info:
        obj.batch(*[d[k] for k in cols])
    assert str(info.value) == invalid_candle(rule)
    ref = make()
    if isinstance(obj, b.ChaikinOscillator):
        pass  # every row is judged first: nothing is applied
    else:
        update_answers(ref, d, 0, at)
    assert probe(obj, d) == probe(ref, d)


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
def test_bad_row_after_updates(make, cols):
    d = hazard_columns(seed=17)
    spoil_columns(d, "volume", -2.0, 2600)
    obj, ref = make(), make()
    update_answers(obj, d, 0, 30)
    update_answers(ref, d, 0, 30 if isinstance(obj, b.ChaikinOscillator) else 2600)
    with pytest.raises(ValueError):
        obj.batch(*[d[k][30:] for k in cols])
    assert probe(obj, d) == probe(ref, d)


# The volume-weighted means of one price, whose column roads leave the
# one-price tracking out of the blocks that need none: (id, factory, columns).
WEIGHTED = [
    ("VWAP", lambda: b.VWAP(), ("high", "low", "close", "volume")),
    ("AnchoredVWAP", lambda: b.AnchoredVWAP(), ("high", "low", "close", "volume")),
    ("RollingVWAP(1)", lambda: b.RollingVWAP(1), ("high", "low", "close", "volume")),
    ("RollingVWAP(2)", lambda: b.RollingVWAP(2), ("high", "low", "close", "volume")),
    ("RollingVWAP(20)", lambda: b.RollingVWAP(20), ("high", "low", "close", "volume")),
    ("VWMA(1)", lambda: b.VWMA(1), CV),
    ("VWMA(20)", lambda: b.VWMA(20), CV),
    ("VolumeWeightedMacd(2,5,3)", lambda: b.VolumeWeightedMacd(2, 5, 3), CV),
    ("VolumeWeightedMacd", lambda: b.VolumeWeightedMacd(), CV),
    ("VolumeWeightedSr(1)", lambda: b.VolumeWeightedSr(1), ("high", "low", "volume")),
    ("VolumeWeightedSr(20)", lambda: b.VolumeWeightedSr(20), ("high", "low", "volume")),
]
# A bar repeated in a row (a range bar: its typical price, close, high and
# low repeat), across and inside blocks of otherwise ordinary rows.
REPEATS = ((1000, 1050), (2040, 2060), (3000, 3003), (4090, 4200))


def repeat_columns(n=N, seed=23):
    d = random_candles(n, seed)
    h, l, c, v = (np.array(d[k], dtype=float) for k in ("high", "low", "close", "volume"))
    for a, z in REPEATS:
        h[a:z], l[a:z], c[a:z] = 101.0, 99.0, 100.3
    h[4500:4510] = l[4500:4510] = c[4500:4510] = 0.1  # one-price bars in the last block
    v[4800:4830] = 0.0
    return {"high": h, "low": l, "close": c, "volume": v}


def cents_columns(n=N, seed=29):
    """A quiet walk in cents near 20.00: a fifth of the closes repeated,
    about one bar in fifty of one price in every block, whole volumes; and
    runs of equal closes (bars of other highs and lows, other volumes) that
    cross the blocks' edges, one of 25 and one of 40."""
    rng = np.random.default_rng(seed)
    steps = np.where(rng.random(n) < 0.5, 1, -1) * np.maximum(1, np.round(np.abs(rng.normal(0, 2, n))))
    steps[rng.random(n) < 0.2] = 0
    cents = 2000 + np.cumsum(steps)
    for a, z in CENTS_RUNS:
        cents[a - 1], cents[a:z], cents[z] = cents[a] - 3, cents[a], cents[a] + 3
    up, down = rng.integers(0, 4, n), rng.integers(0, 4, n)
    one = rng.random(n) < 0.02
    high = np.where(one, cents, cents + up)
    low = np.where(one, cents, cents - down)
    return {"high": high / 100.0, "low": low / 100.0, "close": cents / 100.0,
            "volume": rng.integers(100, 1000, n).astype(float)}


CENTS_RUNS = ((2030, 2055), (4080, 4120))


def flat_answers(res) -> list:
    rows = res.tolist() if hasattr(res, "tolist") else list(res)
    return [x for r in rows for x in (r if isinstance(r, (list, tuple)) else (r,))]


def flat_updates(obj, d, start, stop, width) -> list:
    out = []
    for i in range(start, stop):
        r = obj.update(candle_at(d, i))
        out += [math.nan] * width if r is None else [math.nan if x is None else x for x in r] \
            if isinstance(r, tuple) else [r]
    return out


@pytest.mark.parametrize("make, cols", [r[1:] for r in WEIGHTED], ids=[r[0] for r in WEIGHTED])
@pytest.mark.parametrize("data", [repeat_columns, hazard_columns, cents_columns], ids=["repeats", "hazards", "cents"])
def test_weighted_column_roads_are_update(make, cols, data):
    d = data()
    width = len(flat_answers(make().batch(*[d[k][:1] for k in cols])))
    want = flat_updates(make(), d, 0, N, width)
    obj = make()
    assert_bits(flat_answers(obj.batch(*[d[k] for k in cols])), want)
    split, got = make(), []
    cuts = [0, 1, 2, 1049, 2048, 2049, 3001, 4096, N]
    for a, z in zip(cuts, cuts[1:]):
        if isinstance(split, b.AnchoredVWAP) and a == 2049:
            split.set_anchor()
            want = want[:2049 * width] + flat_updates(make(), d, 2049, N, width)
        got += flat_answers(split.batch(*[d[k][a:z] for k in cols]))
    assert_bits(got, want)
    ref = make()
    flat_updates(ref, d, 0, N, width)
    assert flat_updates(obj, d, 4000, 4030, width) == flat_updates(ref, d, 4000, 4030, width)


def test_weighted_means_of_a_repeated_bar_are_its_price():
    # Twenty bars alike inside a block of ordinary rows: the window's means
    # are the bar's typical price (and close) exactly.
    d = repeat_columns()
    tp = (101.0 + 99.0 + 100.3) / 3.0
    hlcv = [d[k] for k in ("high", "low", "close", "volume")]
    rolling = list(b.RollingVWAP(20).batch(*hlcv))
    vwma = list(b.VWMA(20).batch(d["close"], d["volume"]))
    sr = b.VolumeWeightedSr(20).batch(d["high"], d["low"], d["volume"]).tolist()
    for a, z in REPEATS:
        for i in range(a + 19, z):
            assert rolling[i] == tp and vwma[i] == 100.3 and sr[i] == [99.0, 101.0], i
        assert rolling[a + 18] != tp


def test_weighted_means_on_cents_keep_their_rules():
    # Cents with one-price bars in every block and runs of equal closes across
    # the blocks' edges: a one-price bar weighs in at its close, and a window
    # of equal closes answers that close, whatever the volumes.
    d = cents_columns()
    h, l, c, v = (d[k] for k in ("high", "low", "close", "volume"))

    def tp(i):
        return float(c[i]) if h[i] == l[i] else ((float(h[i]) + float(l[i])) + float(c[i])) / 3.0

    assert (h == l).sum() > 50
    pv, vol, one = 0.0, 0.0, True
    want = []
    for i in range(N):
        pv, vol = tp(i) * v[i] + pv, v[i] + vol
        one = one and tp(i) == tp(0)  # bars of one typical price so far answer it
        want.append(tp(0) if one else pv / vol)
    assert_bits(list(b.VWAP().batch(h, l, c, v)), want)
    vwma = list(b.VWMA(20).batch(c, v))
    for a, z in CENTS_RUNS:
        assert all(vwma[i] == c[a] for i in range(a + 19, z)), (a, z)
        assert vwma[a + 18] != c[a] and vwma[z] != c[a]
    rolling = list(b.RollingVWAP(3).batch(h, l, c, v))
    # Windows whose three typical prices are one answer it exactly.
    same = [i for i in range(2, N) if tp(i) == tp(i - 1) == tp(i - 2)]
    assert same and all(rolling[i] == tp(i) for i in same)


def test_mfi_zero_flow_windows_at_every_phase():
    # Windows of zero flows starting at every offset of the rebuild rhythm
    # and of the side-by-side stretches: each answers 50.0 exactly while the
    # window is empty, as update does.
    p = 14
    d = hazard_columns(3000, seed=2)
    for start in range(600, 600 + 4 * p * 3, 3 * p + 5):
        d["volume"][start:start + p + 3] = 0.0
    want = update_answers(b.MFI(p), d, 0, 3000)
    got = list(b.MFI(p).batch(*[d[k] for k in ("high", "low", "close", "volume")]))
    assert_bits(got, want)
    assert got.count(50.0) >= 12


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
def test_empty_and_single_row_batches(make, cols):
    d = hazard_columns(10, seed=1)
    obj = make()
    assert len(obj.batch(*[d[k][:0] for k in cols])) == 0
    assert not obj.is_ready()
    one = list(obj.batch(*[d[k][:1] for k in cols]))
    assert_bits(one, update_answers(make(), d, 0, 1))


def plain_columns(n=N, seed=23):
    d = random_candles(n, seed)
    return {k: np.array(d[k], dtype=float) for k in ("high", "low", "close", "volume")}


@pytest.mark.parametrize("fast, slow", [(3, 10), (1, 2)])
@pytest.mark.parametrize("at", [None, 10, 600, 4999])
def test_chaikin_batch_fast_tail_judges_its_bars(fast, slow, at):
    # Within the bound the tail agrees with batch to rounding; a bar beyond
    # it anywhere in the tail sends the whole batch down the exact road,
    # bit for bit batch's, the state included.
    d = plain_columns()
    cols = [d[k] for k in ("high", "low", "close", "volume")]
    if at is not None:
        d["volume"][at] = 2e100
    f, e = b.ChaikinOscillator(fast, slow), b.ChaikinOscillator(fast, slow)
    got, want = list(f.batch_fast(*cols)), list(e.batch(*cols))
    if at is None:
        assert_bits(got[:slow], want[:slow])
        assert got[slow:] == pytest.approx(want[slow:], rel=1e-12, abs=1e-9)
    else:
        assert_bits(got, want)
        assert probe(f, d) == probe(e, d)


@pytest.mark.parametrize("at", [3, 10, 511, 512, 600, 4999])
@pytest.mark.parametrize("method", ["batch", "batch_fast"])
def test_chaikin_bad_row_anywhere_leaves_the_state(at, method):
    d = plain_columns()
    d["low"][at] = d["high"][at] + 1.0
    d["close"][at] = d["high"][at]
    obj, ref = b.ChaikinOscillator(), b.ChaikinOscillator()
    with pytest.raises(ValueError) as info:
        getattr(obj, method)(*[d[k] for k in ("high", "low", "close", "volume")])
    assert str(info.value) == invalid_candle("high must be >= low")
    assert not obj.is_ready()
    assert probe(obj, d) == probe(ref, d)


def test_chaikin_batch_fast_over_hazards_is_batch():
    # The hazard columns hold ranges beyond the fast bound: the exact road.
    d = hazard_columns()
    cols = [d[k] for k in ("high", "low", "close", "volume")]
    assert_bits(list(b.ChaikinOscillator().batch_fast(*cols)), list(b.ChaikinOscillator().batch(*cols)))


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
def test_many_short_batches(make, cols):
    # Batches of 1 to 70 rows: the rebuilds fall at every place of a batch,
    # its first rows included, and most batches are too short for whole
    # groups of stretches.
    d = hazard_columns(3000, seed=31)
    want = update_answers(make(), d, 0, 3000)
    rng = np.random.default_rng(5)
    obj, got, a = make(), [], 0
    while a < 3000:
        z = min(3000, a + int(rng.integers(1, 71)))
        got += list(obj.batch(*[d[k][a:z] for k in cols]))
        a = z
    assert_bits(got, want)


def cv(c, v):
    """A bar that only has a close and a volume."""
    return bar(c, c, c, v)


def feed(obj, bars):
    return [obj.update(x) for x in bars]


def columns_values(bars, *names):
    """The named columns of a list of candle tuples."""
    at = {"open": 0, "high": 1, "low": 2, "close": 3, "volume": 4}
    return [np.array([x[at[n]] for x in bars]) for n in names]


def none_for_nan(values):
    return [None if math.isnan(v) else v for v in values]


def same_bits(a, b_):
    assert len(a) == len(b_)
    for i, (x, y) in enumerate(zip(a, b_)):
        if x is None or y is None:
            assert x is None and y is None, (i, x, y)
        else:
            assert bits(x) == bits(y), (i, x, y)


def candle_rows(n, seed=3, flats=True):
    """Valid candles from the harness data, some flat (high = low = close) and
    some without volume when `flats`."""
    c = random_candles(n, seed)
    out = []
    for i in range(n):
        o, h, l, cl, v = (float(c[k][i]) for k in ("open", "high", "low", "close", "volume"))
        if flats and i % 17 == 4:
            o = h = l = cl
        if flats and i % 13 == 6:
            v = 0.0
        out.append((o, h, l, cl, v, 0))
    return out


class Ema:
    """The exponential average written out: seed mean of the first n inputs
    (sum from -0.0), then fma(alpha, x, (1 - alpha) * value)."""

    def __init__(self, n):
        self.n, self.a = n, 2.0 / (n + 1.0)
        self.b = 1.0 - self.a
        self.v, self.s, self.count, self.seeded = 0.0, -0.0, 0, False

    def step(self, x):
        if self.seeded:
            self.v = fma(self.a, x, self.b * self.v)
            return self.v
        self.s = x + self.s
        self.count += 1
        if self.count == self.n:
            self.v, self.seeded = self.s / self.count, True
            return self.v
        return None


def money_flow_volume(h, l, c, v):
    r = h - l
    return 0.0 if r == 0.0 else ((c - l) - (h - c)) / r * v


# ---------------------------------------------------------------- OBV, VPT

def test_obv_counts_volume_by_the_close():
    o = b.OBV()
    assert o.value is None and not o.is_ready() and o.warmup_period() == 1
    assert feed(o, [cv(10, 100), cv(11, 50), cv(11, 70), cv(10, 20)]) == [0.0, 50.0, 50.0, 30.0]
    assert o.value == 30.0 and o.is_ready()
    # A bar of volume 0 leaves the line but becomes the previous close.
    assert feed(o, [cv(12, 0), cv(11, 5)]) == [30.0, 25.0]
    # batch continues from the last close.
    assert list(o.batch([12.0, 12.0], [7.0, 9.0])) == [32.0, 32.0]
    o.reset()
    assert o.value is None and not o.is_ready()
    assert o.update(cv(5, 1)) == 0.0 and o.value == 0.0


def test_cumulative_lines_batch_edges():
    o = b.OBV()
    assert o.batch([], []) == array("d") and o.value is None
    with pytest.raises(ValueError) as e:
        o.batch([10.0, 11.0, 12.0], [100.0, 50.0, -1.0])
    assert str(e.value) == invalid_candle("volume must be non-negative")
    assert o.value == 50.0
    with pytest.raises(ValueError) as e:
        b.VolumePriceTrend().batch([1.0, math.inf], [1.0, 1.0])
    assert str(e.value) == invalid_candle("open, high, low, close must all be finite")


def test_volume_price_trend_weights_by_the_relative_change():
    v = b.VolumePriceTrend()
    assert feed(v, [cv(10, 100), cv(11, 100)]) == [0.0, 10.0]
    # After a close of 0 the next bar leaves the line and becomes the previous.
    assert feed(v, [cv(0, 100), cv(5, 100), cv(10, 100)]) == [10.0 - 100.0, -90.0, -90.0 + 100.0]
    # Negative closes are taken as they are: the ratio's sign follows them.
    n = b.VolumePriceTrend()
    assert feed(n, [cv(-10, 100), cv(-11, 100)]) == [0.0, 100.0 * ((-11.0 + 10.0) / -10.0) + 0.0]
    assert n.value > 0.0


# ---------------------------------------------------------------- ADL, IntradayIntensity, Wad

def test_adl_accumulates_the_money_flow_volume():
    a = b.ADL()
    assert a.value is None
    assert feed(a, [bar(12, 10, 11.5, 100), bar(12, 10, 11.5, 100), bar(10, 10, 10, 100), bar(12, 10, 10, 100)]) == [
        50.0, 100.0, 100.0, 0.0]
    a.reset()
    assert a.value is None and not a.is_ready()
    assert a.update(bar(7, 7, 7, 3)) == 0.0 and a.value == 0.0


def test_adl_update_judges_the_open_batch_has_none():
    with pytest.raises(ValueError):
        b.ADL().update(bar(12, 10, 11, 100, o=13))
    assert list(b.ADL().batch([12.0], [10.0], [11.0], [100.0])) == [0.0]


def test_intraday_intensity_is_per_bar():
    i = b.IntradayIntensity()
    assert not i.is_ready()
    assert feed(i, [bar(12, 10, 11.5, 100), bar(12, 10, 11.5, 100), bar(10, 10, 10, 100)]) == [50.0, 50.0, 0.0]
    # Its own order: the volume multiplies before the range divides.
    assert i.update(bar(0.3, 0.0, 0.1, 3.0)) == (((0.1 + 0.1) - 0.3) - 0.0) * 3.0 / 0.3
    assert i.is_ready() and i.warmup_period() == 1


def test_intraday_intensity_of_a_bar_at_the_float_limit():
    # Mend: a valid bar whose range or product overflows answered NaN; the
    # close's place in the range times the volume is finite (rational
    # arithmetic gives the expected values).
    from fractions import Fraction
    for h, l, c, v in [(1.5e308, -1.5e308, 1e308, 2.0), (3.0, 1.0, 1.0, BIG), (1.5e308, -1.5e308, 1.5e308, BIG)]:
        want = float((2 * Fraction(c) - Fraction(h) - Fraction(l)) * Fraction(v) / (Fraction(h) - Fraction(l)))
        assert math.isclose(b.IntradayIntensity().update(bar(h, l, c, v)), want, rel_tol=1e-15)
    assert math.isclose(b.IntradayIntensity().batch([1.5e308], [-1.5e308], [1e308], [2.0])[0], 4.0 / 3.0, rel_tol=1e-15)


def test_wad_values():
    w = b.Wad()
    bars = [bar(10, 10, 10), bar(11.2, 10.5, 11), bar(11.5, 10.8, 11), bar(11, 10.2, 10.5)]
    assert feed(w, bars) == [None, 1.0, 1.0, 0.5]
    assert w.warmup_period() == 2
    fresh = b.Wad()
    assert math.isnan(fresh.batch([10.0], [10.0], [10.0])[0]) and not fresh.is_ready()
    # A batch after updates answers from its first row.
    assert list(fresh.batch([11.2], [10.5], [11.0])) == [1.0] and fresh.is_ready()


def test_williams_line_reaches_back_to_the_previous_close():
    w = b.Wad()
    w.update(bar(10, 10, 10))
    assert w.update(bar(12, 11, 11.5)) == 1.5  # gap up: the true low is the previous close
    assert w.update(bar(12.5, 11, 12)) == 2.5  # low below the previous close: close - low
    assert w.update(bar(12.5, 10, 11.5)) == 1.5  # falling, high above the previous close


# ---------------------------------------------------------------- NVI, PVI

def test_nvi_and_pvi_values():
    assert feed(b.NVI(), [cv(10, 100), cv(11, 80), cv(12, 90), cv(11, 90)]) == [1000.0, 1100.0, 1100.0, 1100.0]
    assert feed(b.PVI(), [cv(10, 100), cv(12, 150), cv(9, 120)]) == [1000.0, 1200.0, 1200.0]
    assert b.NVI(100.0).update(cv(10, 5)) == 100.0
    assert feed(b.NVI(0.0), [cv(10, 100), cv(11, 80), cv(20, 10)]) == [0.0, 0.0, 0.0]
    # A previous close of 0 leaves the index, whatever the volume.
    assert feed(b.PVI(), [cv(0, 1), cv(5, 9), cv(10, 20)]) == [1000.0, 1000.0, 2000.0]
    n = b.NVI()
    assert n.update(cv(10, 1)) == 1000.0 and n.is_ready() and n.warmup_period() == 1


def test_nvi_batch_continues_from_updates():
    n = b.NVI()
    feed(n, [cv(10, 100)])
    assert list(n.batch([11.0, 12.0], [80.0, 90.0])) == [1100.0, 1100.0]
    with pytest.raises(ValueError) as e:
        n.batch([13.0, 14.0], [70.0, -1.0])
    assert str(e.value) == invalid_candle("volume must be non-negative")
    # The first row stayed applied; an equal volume then leaves the index.
    assert n.update(cv(13, 70)) == (13.0 - 12.0) / 12.0 * 1100.0 + 1100.0


@pytest.mark.parametrize("cls, bars", [
    (b.NVI, [cv(10, 100), cv(11, 80), cv(12, 60)]),
    (b.PVI, [cv(10, 100), cv(11, 120), cv(12, 160)]),
])
def test_volume_index_reset_returns_to_its_baseline(cls, bars):
    # Mend: reset restores the baseline that was given, not 1000.0.
    obj = cls(250.0)
    moved = feed(obj, bars)
    assert moved[0] == 250.0 and moved[-1] != 250.0
    obj.reset()
    assert not obj.is_ready()
    assert feed(obj, bars) == moved
    obj.reset()
    assert list(obj.batch(*columns_values(bars, "close", "volume"))) == moved


# ---------------------------------------------------------------- TradeVolumeIndex

def test_trade_volume_index_values():
    t = b.TradeVolumeIndex()
    assert feed(t, [cv(10, 100), cv(10.1, 50), cv(10.5, 40), cv(10.4, 30), cv(10.0, 20)]) == [
        None, 0.0, 40.0, 70.0, 50.0]
    # A change of exactly the tick keeps the direction, either way.
    e = b.TradeVolumeIndex()
    assert feed(e, [cv(10, 100), cv(10.25, 10), cv(11, 10), cv(10.75, 10)]) == [None, 0.0, 10.0, 20.0]
    # Tick 0: every change sets the direction, an unchanged close keeps it.
    z = b.TradeVolumeIndex(0.0)
    assert feed(z, [cv(10, 1), cv(10, 5), cv(11, 5), cv(11, 5), cv(10, 5)]) == [None, 0.0, 5.0, 10.0, 5.0]
    # After reset there is no direction again.
    t.reset()
    assert feed(t, [cv(10, 1), cv(10.1, 7)]) == [None, 0.0]


def test_trade_volume_index_batch_readiness():
    t = b.TradeVolumeIndex()
    assert t.warmup_period() == 2
    assert math.isnan(t.batch([10.0], [1.0])[0]) and not t.is_ready()
    assert list(t.batch([11.0], [3.0])) == [3.0] and t.is_ready()


# ---------------------------------------------------------------- VWAPs

def test_vwap_values():
    v = b.VWAP()
    assert v.update(bar(10, 8, 9, 0)) is None and not v.is_ready()
    assert v.update(bar(12, 10, 11, 3)) == 11.0 and v.is_ready()
    w = b.VWAP()
    assert feed(w, [bar(10, 8, 9, 1, o=9), bar(12, 10, 11, 3, o=11)]) == [9.0, 10.5]
    z = b.VWAP()
    assert none_for_nan(z.batch([2.0, 3.0], [1.0, 1.0], [1.5, 2.0], [0.0, 0.0])) == [None, None]
    assert not z.is_ready()
    assert len(z.batch([], [], [], [])) == 0


def test_rolling_vwap_window():
    r = b.RollingVWAP(3)
    prices, vols = [10, 20, 30, 40, 50, 60], [1, 2, 4, 0, 0, 0]
    out = feed(r, [cv(p, v) for p, v in zip(prices, vols)])
    assert out == [None, None, 170.0 / 7.0, 160.0 / 6.0, 30.0, None]
    assert not r.is_ready() and r.warmup_period() == 3
    one = b.RollingVWAP(1)
    assert feed(one, [cv(3, 2), cv(4, 0), bar(12, 9, 12, 3)]) == [3.0, None, 11.0]


def test_rolling_vwap_zero_volume_window_is_decided_by_the_window():
    # Mend: the rebuild at update 6 sums 0.1 + 0.2 + 0; subtracting 0.1 and
    # 0.2 as they leave keeps a remainder in the plain running sum, yet the
    # window of zero volumes at update 8 answers None and is not ready.
    assert ((0.1 + 0.2) - 0.1) - 0.2 != 0.0
    r = b.RollingVWAP(3)
    out = feed(r, [cv(10, v) for v in (1, 1, 1, 0.1, 0.2, 0, 0, 0)])
    assert out[-1] is None and not r.is_ready()
    assert r.update(cv(10, 2)) == 10.0
    # The other way round: rounding has lost the window's volume from the
    # running sum (1e20 + 1 - 1e20 = 0), yet the window holds volume 1.
    s = b.RollingVWAP(2)
    assert feed(s, [cv(10, 1e20), cv(20, 1), cv(30, 0)])[-1] == 20.0 and s.is_ready()
    # Answers and readiness agree on every bar of an irregular run.
    t = b.RollingVWAP(3)
    for i in range(300):
        v = 0.0 if i % 7 < 3 else 0.1 * (i % 5)
        assert (t.update(cv(1.0 + i, v)) is not None) == t.is_ready()


def test_anchored_vwap_restarts_at_the_next_bar():
    a = b.AnchoredVWAP()
    feed(a, [bar(10, 8, 9, 5), bar(12, 10, 11, 5)])
    a.set_anchor()
    assert a.is_ready()
    assert a.update(bar(20, 20, 20, 0)) is None and not a.is_ready()
    assert a.update(bar(31, 29, 30, 2)) == 30.0 and a.is_ready()
    # set_anchor before a batch restarts at row 0; a second call adds nothing.
    a.set_anchor()
    a.set_anchor()
    assert list(a.batch([5.0, 7.0], [5.0, 7.0], [5.0, 7.0], [1.0, 1.0])) == [5.0, 6.0]
    a.reset()
    assert not a.is_ready() and a.update(bar(3, 3, 3, 1)) == 3.0


# ---------------------------------------------------------------- MFI

def test_mfi_values():
    one = b.MFI(1)
    assert feed(one, [cv(10, 5), cv(11, 5), cv(10, 5), cv(10, 5), cv(12, 0)]) == [None, 100.0, 0.0, 50.0, 50.0]
    three = b.MFI(3)
    assert feed(three, [cv(p, 1) for p in (1, 2, 3, 4)]) == [None, None, None, 100.0]
    assert three.warmup_period() == 4 and three.is_ready()
    three.reset()
    assert not three.is_ready() and three.update(cv(9, 1)) is None
    assert feed(b.MFI(2), [cv(5, 3)] * 4)[-1] == 50.0
    assert feed(b.MFI(2), [cv(p, 0) for p in (1, 2, 3, 4)])[-1] == 50.0
    assert feed(b.MFI(2), [cv(p, 2) for p in (9, 8, 7, 6)])[-1] == 0.0
    # Against the formula over a window of three flows: +22, -10, +24.
    m = b.MFI(3)
    assert feed(m, [cv(p, v) for p, v in zip((10, 11, 10, 12), (1, 2, 1, 2))])[-1] == 100.0 - 100.0 / (
        46.0 / 10.0 + 1.0)


def test_mfi_batch_warmup_rows():
    cols = columns_values(candle_rows(30, flats=False), "high", "low", "close", "volume")
    out = b.MFI(5).batch(*cols)
    assert all(math.isnan(v) for v in out[:5]) and not any(math.isnan(v) for v in out[5:])


def test_mfi_flat_window_answers_fifty_despite_rounding():
    # Mend: flows 4 and 5 are up flows of 0.1 and 0.2, the rest 0; the
    # rebuild at flow 6 sums them and subtracting them keeps a remainder, so
    # the plain positive sum of the window of zero flows at flow 8 is not 0.
    assert ((0.1 + 0.2) - 0.1) - 0.2 != 0.0
    m = b.MFI(3)
    out = feed(m, [cv(p, v) for p, v in zip((0.5, 0.5, 0.5, 0.5, 1, 2, 2, 2, 2), (1, 1, 1, 1, 0.1, 0.1, 1, 1, 1))])
    assert out[6] == 100.0 and out[8] == 50.0


# ---------------------------------------------------------------- ChaikinMoneyFlow, TwiggsMoneyFlow

def test_chaikin_money_flow_values():
    one = b.ChaikinMoneyFlow(1)
    assert feed(one, [bar(12, 10, 12, 5), bar(12, 10, 10, 5), bar(12, 10, 11, 5)]) == [1.0, -1.0, 0.0]
    two = b.ChaikinMoneyFlow(2)
    assert feed(two, [bar(12, 10, 12, 1), bar(10, 10, 10, 1)]) == [None, 0.5]  # a flat bar's volume counts
    z = b.ChaikinMoneyFlow(2)
    assert feed(z, [bar(2, 1, 2, 0), bar(2, 1, 1, 0)]) == [None, 0.0] and z.is_ready()
    three = b.ChaikinMoneyFlow(3)
    assert feed(three, [bar(3, 1, 2, 1)] * 3)[:2] == [None, None] and three.warmup_period() == 3


def test_chaikin_money_flow_window_sums_decided_by_the_window():
    # Mend: volumes 0.1 and 0.2 leave remainders in both plain sums; a later
    # window of zero volumes answers exactly 0.0, not remainder / remainder.
    c = b.ChaikinMoneyFlow(2)
    out = feed(c, [bar(3, 1, 3, 0.1), bar(3, 1, 3, 0.2), bar(3, 1, 2, 0.0), bar(3, 1, 2, 0.0)])
    assert bits(out[-1]) == bits(0.0)
    # A window with volume divides by its positive sum even when rounding has
    # lost that volume from the running sum.
    d = b.ChaikinMoneyFlow(2)
    assert feed(d, [bar(3, 1, 3, 1e20), bar(3, 1, 3, 1.0), bar(3, 1, 2, 0.0)])[-1] == 1.0


def test_chaikin_money_flow_heals_after_an_overflowing_volume():
    # Mend: two volumes at the float limit make the plain volume sum infinite;
    # once they have left the window the sums are rebuilt and the line heals.
    m = b.ChaikinMoneyFlow(2)
    out = feed(m, [bar(3, 1, 3, BIG), bar(3, 1, 3, BIG), bar(3, 1, 3, 1.0), bar(3, 1, 1, 1.0), bar(3, 1, 3, 1.0)])
    assert out[-2:] == [0.0, 0.0]


def test_twiggs_money_flow_values():
    one = b.TwiggsMoneyFlow(1)
    # True range 12 - 9.5: flow ((24 - 12) - 9.5) * 4 / 2.5 = 4, over volume 4.
    assert feed(one, [bar(10, 9, 9.5, 1), bar(12, 10, 12, 4)]) == [None, 1.0]
    assert one.update(bar(12, 10, 11, 0)) == 0.0
    # The previous close widens the range: true high 12, true low 10.
    w = b.TwiggsMoneyFlow(1)
    assert feed(w, [bar(12, 12, 12, 1), bar(11, 10, 11, 1)]) == [None, 0.0]
    three = b.TwiggsMoneyFlow(3)
    out = feed(three, [bar(11, 9, 10 + 0.1 * i, 5) for i in range(6)])
    assert out[:3] == [None] * 3 and all(v is not None for v in out[3:])
    assert three.warmup_period() == 4 and three.is_ready()
    z = b.TwiggsMoneyFlow(2)
    assert feed(z, [bar(11, 9, 10, 0)] * 5) == [None, None, 0.0, 0.0, 0.0]


def twiggs_reference(rows, n, num=float):
    """The Twiggs money flow written out over numbers of the kind `num`:
    floats in the class's order of operations, or exact fractions."""
    prev, sf, sv, fs, vs, count, ref = None, None, None, num(0), num(0), 0, []
    for o, h, l, c, v, _ in rows:
        h, l, c, v = num(h), num(l), num(c), num(v)
        if prev is None:
            prev = c
            ref.append(None)
            continue
        th, tl = max(h, prev), min(l, prev)
        r = th - tl
        flow = (((c + c) - th) - tl) * v / r if r > 0 else num(0)
        prev = c
        if sf is not None:
            sf = (flow - sf) / n + sf
            sv = (v - sv) / n + sv
        else:
            fs, vs, count = flow + fs, v + vs, count + 1
            if count != n:
                ref.append(None)
                continue
            sf, sv = fs / count, vs / count
        ref.append(float(sf / sv) if sv != 0 else 0.0)
    return ref


def test_twiggs_money_flow_against_a_plain_reference():
    rows = candle_rows(200)
    same_bits(feed(b.TwiggsMoneyFlow(5), rows), twiggs_reference(rows, 5))


@pytest.mark.parametrize("where", ["seed", "smoothing"])
def test_twiggs_money_flow_bars_at_the_float_limit(where):
    # Mend: volumes and prices near the largest double overflowed the bar
    # flow's product, the true range, the seed sums or a smoothing difference,
    # and the line stayed NaN for good. The exact values (rational arithmetic)
    # are finite; the answers follow them.
    from fractions import Fraction
    huge = [bar(3, 1, 3, BIG), bar(3, 1, 1, BIG), bar(3, 1, 3, BIG), bar(1.5e308, -1.5e308, 1e307, 2.0),
            bar(3, 1, 3, BIG)]
    calm = [bar(11, 9, 10 + 0.3 * (i % 4), 5.0 + i) for i in range(12)]
    rows = [bar(10, 9, 9.5, 1.0)] + (huge + calm if where == "seed" else calm[:6] + huge + calm)
    want = twiggs_reference(rows, 4, Fraction)
    got = feed(b.TwiggsMoneyFlow(4), rows)
    assert [g is None for g in got] == [w is None for w in want]
    for g, w in zip(got, want):
        if w is not None:
            assert math.isclose(g, w, rel_tol=1e-12, abs_tol=1e-300), (got, want)


# ---------------------------------------------------------------- ChaikinOscillator

def chaikin_reference(rows, fast, slow):
    line, f, s, out = 0.0, Ema(fast), Ema(slow), []
    for _, h, l, c, v, _ in rows:
        line = money_flow_volume(h, l, c, v) + line
        if not math.isfinite(line):
            out.append(None)
            continue
        x, y = f.step(line), s.step(line)
        out.append(x - y if x is not None and y is not None else None)
    return out


@pytest.mark.parametrize("fast, slow", [(3, 10), (1, 2), (2, 9)])
def test_chaikin_oscillator_against_a_plain_reference(fast, slow):
    rows = candle_rows(150)
    ref = chaikin_reference(rows, fast, slow)
    same_bits(feed(b.ChaikinOscillator(fast, slow), rows), ref)
    cols = columns_values(rows, "high", "low", "close", "volume")
    same_bits(none_for_nan(b.ChaikinOscillator(fast, slow).batch(*cols)), ref)
    # The vectorised tail: the seed rows bit for bit, the rest within rounding.
    got = none_for_nan(b.ChaikinOscillator(fast, slow).batch_fast(*cols))
    same_bits(got[:slow], ref[:slow])
    for x, y in zip(got[slow:], ref[slow:]):
        assert x == pytest.approx(y, rel=1e-12, abs=1e-9)


def test_chaikin_oscillator_warmup_and_flat_bars():
    c = b.ChaikinOscillator()
    out = feed(c, [bar(11, 9, 10.5, 100)] * 9)
    assert out == [None] * 9 and not c.is_ready()
    assert c.update(bar(5, 5, 5, 1e6)) is not None and c.is_ready()  # a flat bar adds 0.0
    assert c.warmup_period() == 10


def test_chaikin_oscillator_overflowing_line_until_reset():
    rows = candle_rows(30, flats=False)
    for i in (16, 17):
        o, h, l, c, v, t = rows[i]
        rows[i] = (o, h, l, h, BIG * 0.75, t)
    c = b.ChaikinOscillator()
    out = feed(c, rows)
    assert out[16] is not None and all(v is None for v in out[17:])
    assert c.is_ready()
    cols = columns_values(rows, "high", "low", "close", "volume")
    batch = none_for_nan(b.ChaikinOscillator().batch(*cols))
    same_bits(batch, out)
    c.reset()
    same_bits(feed(c, rows[:16]), out[:16])


def test_chaikin_oscillator_bar_with_overflowing_range():
    # Mend: a valid bar whose high - low overflows is placed in its range like
    # any other (here at its high: its whole volume), so the line goes on.
    rows = candle_rows(30, flats=False)
    rows[12] = (BIG, BIG, -BIG, BIG, 100.0, 0)
    out = feed(b.ChaikinOscillator(), rows)
    assert all(v is not None for v in out[9:])
    a = b.ADL()
    assert feed(a, [bar(BIG, -BIG, BIG, 10), bar(BIG, -BIG, 0.0, 10), bar(BIG, -BIG, -BIG, 4)]) == [10.0, 10.0, 6.0]
    m = b.ChaikinMoneyFlow(2)
    assert feed(m, [bar(BIG, -BIG, BIG, 1), bar(3, 1, 2, 1), bar(3, 1, 3, 2)]) == [None, 0.5, 2.0 / 3.0]


def test_chaikin_money_flow_batch_blocks_match_a_plain_reference():
    # Whole ticks on a range of 4 and whole volumes: every flow and sum is
    # exact, so the answer is the window's own quotient. Over many blocks,
    # with bars of one price, bars and windows without volume, and bars
    # whose range overflows (placed at their high: their whole volume).
    n, p = 1500, 20
    rng = np.random.default_rng(5)
    rows = []
    for i in range(n):
        lo = float(100 + rng.integers(0, 9))
        h, c = lo + 4, lo + float(rng.integers(0, 5))
        v = 0.0 if 300 <= i < 340 or rng.random() < 0.1 else float(rng.integers(1, 10))
        rows.append(bar(c, c, c, v) if i % 97 == 0 else bar(h, lo, c, v))
    for i in (700, 1030):
        rows[i] = bar(BIG, -BIG, BIG, 3.0)
    flows = [(((r[3] - r[2]) - (r[1] - r[3])) / (r[1] - r[2]) * r[4]) if r[1] != r[2] else 0.0 for r in rows]
    for i in (700, 1030):
        flows[i] = 3.0
    want = [None] * (p - 1)
    for i in range(p - 1, n):
        f, v = sum(flows[i - p + 1:i + 1]), sum(r[4] for r in rows[i - p + 1:i + 1])
        want.append(f / v if v != 0.0 else 0.0)
    cols = columns_values(rows, "high", "low", "close", "volume")
    whole = b.ChaikinMoneyFlow(p)
    same_bits(none_for_nan(whole.batch(*cols)), want)
    halves = b.ChaikinMoneyFlow(p)
    got = [x for k in (0, 777) for x in halves.batch(*[c[k:k + 777] if k == 0 else c[k:] for c in cols])]
    same_bits(none_for_nan(got), want)
    same_bits(feed(b.ChaikinMoneyFlow(p), rows), want)
    # A bad row in a later block ends the batch after the rows before it.
    bad = [c.copy() for c in cols]
    bad[2][1200] = math.nan
    m = b.ChaikinMoneyFlow(p)
    with pytest.raises(ValueError) as e:
        m.batch(*bad)
    assert str(e.value) == invalid_candle("open, high, low, close must all be finite")
    twin = b.ChaikinMoneyFlow(p)
    feed(twin, rows[:1200])
    same_bits(feed(m, rows[1200:]), feed(twin, rows[1200:]))


@pytest.mark.parametrize("method", ["batch", "batch_fast"])
def test_chaikin_oscillator_judges_every_row_first(method):
    rows = candle_rows(100, flats=False)
    cols = columns_values(rows, "high", "low", "close", "volume")
    c = b.ChaikinOscillator()
    feed(c, rows[:20])
    twin = b.ChaikinOscillator()
    feed(twin, rows[:20])
    bad = [x.copy() for x in cols]
    bad[3][5] = math.nan
    with pytest.raises(ValueError) as e:
        getattr(c, method)(*bad)
    assert str(e.value) == invalid_candle("volume must be finite")
    bad = [x.copy() for x in cols]
    bad[2][50] = bad[0][50] + 1.0
    with pytest.raises(ValueError) as e:
        getattr(c, method)(*bad)
    assert str(e.value) == invalid_candle("high must be >= open and >= close")
    # High below low and a NaN close: finiteness is judged first.
    bad = [x.copy() for x in cols]
    bad[0][70], bad[2][70] = bad[1][70] - 1.0, math.nan
    with pytest.raises(ValueError) as e:
        getattr(c, method)(*bad)
    assert str(e.value) == invalid_candle("open, high, low, close must all be finite")
    same_bits(feed(c, rows[20:40]), feed(twin, rows[20:40]))


def test_chaikin_oscillator_batch_fast_roads():
    rows = candle_rows(10 + 13, flats=False)
    cols = columns_values(rows, "high", "low", "close", "volume")
    # Empty columns change nothing.
    c = b.ChaikinOscillator()
    assert len(c.batch_fast(*[x[:0] for x in cols])) == 0 and len(c.batch(*[x[:0] for x in cols])) == 0
    same_bits(feed(c, rows), feed(b.ChaikinOscillator(), rows))
    # Fewer than slow rows and exactly slow rows (the kernel with an empty
    # tail): the values of batch bit for bit; slow + 13 rows: the seed rows
    # bit for bit, one group of eight and five single rows within rounding.
    for n in (4, 10):
        f, e = b.ChaikinOscillator(), b.ChaikinOscillator()
        same_bits(none_for_nan(f.batch_fast(*[x[:n] for x in cols])), none_for_nan(e.batch(*[x[:n] for x in cols])))
        same_bits(feed(f, rows[:5]), feed(e, rows[:5]))
    f, e = b.ChaikinOscillator(), b.ChaikinOscillator()
    fast, exact = none_for_nan(f.batch_fast(*cols)), none_for_nan(e.batch(*cols))
    same_bits(fast[:10], exact[:10])
    assert fast[10:] == pytest.approx(exact[10:], rel=1e-12, abs=1e-9)
    for x, y in zip(feed(f, rows[:5]), feed(e, rows[:5])):
        assert x == pytest.approx(y, rel=1e-12, abs=1e-9)
    # After one update, and with a volume of 2e100: the exact road.
    f, e = b.ChaikinOscillator(), b.ChaikinOscillator()
    f.update(rows[0])
    e.update(rows[0])
    same_bits(none_for_nan(f.batch_fast(*cols)), none_for_nan(e.batch(*cols)))
    big = [x.copy() for x in cols]
    big[3][3] = 2e100
    same_bits(none_for_nan(b.ChaikinOscillator().batch_fast(*big)), none_for_nan(b.ChaikinOscillator().batch(*big)))
    after = b.ChaikinOscillator()
    after.batch_fast(*cols)
    assert after.is_ready() and after.update(rows[0]) is not None


# ---------------------------------------------------------------- AdOscillator

def test_ad_oscillator_values():
    rows = candle_rows(60, flats=False)
    line, prev, lines, ref = 0.0, None, [], []
    for _, h, l, c, _, _ in rows:
        if prev is None:
            prev = c
            ref.append(None)
            continue
        move = c - min(l, prev) if c > prev else (c - max(h, prev) if c < prev else 0.0)
        line, prev = move + line, c
        lines.append(line)
        ref.append(None if len(lines) < 13 else line - sum(lines[-13:]) / 13)
    a = b.AdOscillator()
    out = feed(a, rows)
    assert out[:13] == [None] * 13 and a.warmup_period() == 14
    for x, y in zip(out[13:], ref[13:]):
        assert x == pytest.approx(y, rel=1e-12, abs=1e-9)
    # A constant line answers 0.0; reset starts over.
    flat = b.AdOscillator()
    assert feed(flat, [bar(11, 9, 10)] * 14)[-1] == 0.0
    flat.reset()
    assert not flat.is_ready()
    assert feed(flat, rows[:14])[-1] is not None and flat.is_ready()


def test_ad_oscillator_batch_blocks_match_a_plain_reference():
    # Whole-tick prices: the line and its window sums are exact, so each
    # answer is the line less the window's own quotient. Over several
    # blocks, with a halt (a level line) and the first bar in a block.
    n = 5000
    rng = np.random.default_rng(8)
    rows, close = [], 100.0
    for i in range(n):
        close = close if 2100 <= i < 2200 else close + float(rng.integers(-3, 4))
        lo, hi = close - float(rng.integers(0, 3)), close + float(rng.integers(0, 3))
        rows.append(bar(hi, lo, close))
    line, lines, want = 0.0, [], [None]
    for (_, _, _, p, _, _), (_, h, l, c, _, _) in zip(rows, rows[1:]):
        move = c - min(l, p) if c > p else (c - max(h, p) if c < p else 0.0)
        line = move + line
        lines.append(line)
        want.append(None if len(lines) < 13 else line - sum(lines[-13:]) / 13)
    cols = columns_values(rows, "high", "low", "close")
    same_bits(none_for_nan(b.AdOscillator().batch(*cols)), want)
    for k in (1, 2048, 3001):
        a = b.AdOscillator()
        got = list(a.batch(*[c[:k] for c in cols])) + list(a.batch(*[c[k:] for c in cols]))
        same_bits(none_for_nan(got), want)
    # A bad row in a later block ends the batch after the rows before it.
    bad = [c.copy() for c in cols]
    bad[0][4100] = bad[1][4100] - 1.0
    a = b.AdOscillator()
    with pytest.raises(ValueError) as e:
        a.batch(*bad)
    assert str(e.value) == invalid_candle("high must be >= low")
    same_bits(feed(a, rows[4100:]), want[4100:])


# ---------------------------------------------------------------- ForceIndex

def test_force_index_values():
    one = b.ForceIndex(1)
    assert feed(one, [cv(10, 5), cv(12, 3), cv(11, 7), cv(11, 0)]) == [None, 6.0, -7.0, 0.0]
    rows = candle_rows(80)
    ema, prev, ref = Ema(13), None, []
    for _, _, _, c, v, _ in rows:
        if prev is None:
            prev = c
            ref.append(None)
            continue
        raw, prev = (c - prev) * v, c
        ref.append(ema.step(raw))
    f = b.ForceIndex()
    same_bits(feed(f, rows), ref)
    assert ref[12] is None and ref[13] is not None and f.warmup_period() == 14


def test_force_index_skips_an_overflowing_force():
    f = b.ForceIndex(1)
    assert feed(f, [cv(-1e308, 1), cv(1e308, 2), cv(1e308, 2), cv(1e308 - 1e292, 1)]) == [
        None, None, 0.0, ((1e308 - 1e292) - 1e308) * 1.0]


# ---------------------------------------------------------------- VolumeOscillator, VZO

def test_volume_oscillator_values():
    v = b.VolumeOscillator(2, 3)
    assert feed(v, [cv(1, 10), cv(1, 20), cv(1, 30)]) == [None, None, 25.0]
    assert feed(b.VolumeOscillator(2, 3), [cv(1, 0)] * 3)[-1] == 0.0
    assert list(b.VolumeOscillator(2, 3).batch([10.0, 20.0, 30.0, 40.0])) [2:] == [25.0, ((35.0 - 30.0) * 100.0) / 30.0]
    w = b.VolumeOscillator()
    assert w.warmup_period() == 28 and w.periods == (14, 28)
    with pytest.raises(ValueError) as e:
        w.batch([10.0, 20.0, -1.0])
    assert str(e.value) == invalid_candle("volume must be non-negative")
    with pytest.raises(ValueError) as e:
        w.batch([math.nan])
    assert str(e.value) == invalid_candle("volume must be finite")


def test_vzo_values():
    z = b.VZO(2)
    assert feed(z, [cv(10, 100), cv(11, 100), cv(10, 50), cv(10, 40)]) == [
        None, None, 33.333333333333336, 16.129032258064516]
    assert feed(b.VZO(2), [cv(10 + i, 0) for i in range(4)])[2:] == [0.0, 0.0]
    assert b.VZO().warmup_period() == 15
    with pytest.raises(ValueError) as e:
        b.VZO().batch([1.0] * 5, [1.0] * 4)
    assert str(e.value) == "close and volume must be equal length"


# ---------------------------------------------------------------- KVO

def kvo_reference(rows, fast, slow, sums=None):
    """KVO over rows, the trend decided by the sums high + low + close as
    computed, or by `sums` where given (the exact ones)."""
    f, s, out = Ema(fast), Ema(slow), []
    prev_range, prev_hlc, cum, trend = None, 0.0, 0.0, 0
    for (_, h, l, c, v, _), hlc in zip(rows, sums or [(r[1] + r[2]) + r[3] for r in rows]):
        rng = h - l
        if prev_range is None:
            prev_range, prev_hlc = rng, hlc
            out.append(None)
            continue
        t = 1 if hlc > prev_hlc else (-1 if hlc < prev_hlc else trend)
        cum = cum + rng if (t == trend and trend != 0) else prev_range + rng
        trend = t
        force = 0.0
        if cum != 0.0:
            q = rng / cum
            q = q + -1.0
            q = q + q
            q = abs(q) * v
            force = (float(t) * q) * 100.0
        prev_range, prev_hlc = rng, hlc
        x, y = f.step(force), s.step(force)
        out.append(x - y if x is not None and y is not None else None)
    return out


def test_kvo_values():
    k = b.KVO(1, 2)
    out = feed(k, [bar(10, 8, 9, 100), bar(11, 9, 10, 100), bar(12, 10, 11, 50), bar(12, 10, 11, 50)])
    assert out == [None, None, -1666.666666666667, -277.7777777777783]
    rows = candle_rows(200)
    same_bits(feed(b.KVO(5, 12), rows), kvo_reference(rows, 5, 12))
    assert b.KVO().warmup_period() == 56


def test_kvo_without_a_trend():
    # The second candle's high + low + close equals the first's: no trend and
    # force 0.0. The third rises: the trend turns +1 from none, so its
    # cumulative range is the previous range plus its own, 3 + 2.
    rows = [bar(10, 8, 9, 100), bar(10.5, 7.5, 9, 100), bar(11, 9, 10, 100)]
    q = 2.0 / 5.0
    q = q + -1.0
    q = q + q
    force = (1.0 * (abs(q) * 100.0)) * 100.0
    assert feed(b.KVO(1, 2), rows) == [None, None, force - (force + (0.0 + -0.0)) / 2.0]


# ---------------------------------------------------------------- TSV

def test_tsv_values():
    assert feed(b.TSV(2), [cv(10, 100), cv(11, 100), cv(12, 100), cv(11, 100)]) == [None, None, 200.0, 0.0]
    assert feed(b.TSV(1), [cv(10, 3), cv(12, 4), cv(12, 9)]) == [None, 8.0, 0.0]
    t = b.TSV()
    feed(t, [cv(10 + i, 1) for i in range(18)])
    assert not t.is_ready()
    t.update(cv(30, 1))
    assert t.is_ready() and t.warmup_period() == 19


def test_tsv_heals_after_an_overflowing_contribution():
    # Mend: the plain sum turns infinite with the overflowing term and NaN when
    # it leaves; it is rebuilt then, so the line answers the window's sum again.
    t = b.TSV(2)
    out = feed(t, [cv(10, 1), cv(11, 1), cv(12, 1), cv(15, BIG), cv(16, 1), cv(18, 1), cv(19, 1)])
    assert out[:3] == [None, None, 2.0]
    assert out[3] == math.inf and out[4] == math.inf
    assert out[5:] == [3.0, 3.0]


# ---------------------------------------------------------------- EaseOfMovement

def test_ease_of_movement_values():
    bars = [bar(10, 8, 9, 1e6), bar(12, 10, 11, 1e6), bar(13, 11, 12, 2e6), bar(13, 11, 12, 0), bar(13, 13, 13, 1e6)]
    e = b.EaseOfMovement(2)
    assert feed(e, bars) == [None, None, 250.0, 50.0, 0.0]
    assert feed(b.EaseOfMovement(2, 2e8), bars)[2:] == [500.0, 100.0, 0.0]
    assert feed(b.EaseOfMovement(1), bars[:3]) == [None, 400.0, 100.0]
    assert b.EaseOfMovement().warmup_period() == 15


# ---------------------------------------------------------------- VolumeWeightedMacd

def test_volume_weighted_macd_values():
    m = b.VolumeWeightedMacd(1, 2, 1)
    assert feed(m, [cv(10, 1), cv(13, 2)]) == [None, (13.0 * 2.0 / 2.0 - (10.0 + 26.0) / 3.0, 1.0, 0.0)]
    assert m.warmup_period() == 2 and m.is_ready()
    # With every volume 0 the averages are plain means of the closes.
    assert feed(b.VolumeWeightedMacd(1, 2, 1), [cv(10, 0), cv(14, 0)])[-1] == (2.0, 2.0, 0.0)


def test_volume_weighted_macd_signal_seed():
    rows = candle_rows(40, flats=False)
    macds = [t[0] if t else None for t in feed(b.VolumeWeightedMacd(12, 26, 1), rows)]
    out = feed(b.VolumeWeightedMacd(), rows)
    assert out[:33] == [None] * 33
    seed = -0.0
    for x in macds[25:34]:
        seed = x + seed
    assert out[33] == (macds[33], seed / 9, macds[33] - seed / 9)
    mat = b.VolumeWeightedMacd().batch(*columns_values(rows, "close", "volume"))
    assert mat.shape == (40, 3)
    got = mat.tolist()
    assert all(all(math.isnan(v) for v in r) for r in got[:33]) and not any(math.isnan(v) for r in got[33:] for v in r)
    assert b.VolumeWeightedMacd().batch([], []).shape == (0, 3)


def test_volume_weighted_macd_overflowing_macd_is_skipped():
    m = b.VolumeWeightedMacd(1, 2, 1)
    feed(m, [cv(10, 1), cv(13, 2)])
    assert m.update(cv(1e300, 1e300)) is None and m.is_ready()
    m.reset()
    assert not m.is_ready()
    rows = candle_rows(30, flats=False)
    assert feed(m, rows) == feed(b.VolumeWeightedMacd(1, 2, 1), rows)


# ---------------------------------------------------------------- Equivolume, CandleVolume, MarketFacilitationIndex

def test_volume_shaped_bars():
    e = b.Equivolume(1)
    assert feed(e, [bar(12, 10, 11, 5), bar(12, 11, 11, 0)]) == [(2.0, 1.0), (1.0, 0.0)]
    twenty = b.Equivolume(20)
    out = feed(twenty, [bar(11, 10, 10.5, 0)] * 20 + [bar(11, 10, 10.5, 10)])
    assert out[18] is None and out[19] == (1.0, 0.0) and out[20] == (1.0, 20.0)
    assert twenty.warmup_period() == 20
    assert b.CandleVolume(1).update(bar(5, 5, 5, 3)) == (0.0, 1.0)
    assert b.Equivolume(1).update(bar(5, 5, 5, 3)) == (0.0, 1.0)
    body = b.CandleVolume(1).batch([12.0], [10.0], [4.0]).tolist()
    assert body == [[-2.0, 1.0]]
    with pytest.raises(ValueError) as err:
        b.CandleVolume(1).batch([math.nan], [10.0], [4.0])
    assert str(err.value) == invalid_candle("open, high, low, close must all be finite")


@pytest.mark.parametrize("make, names, first", [
    (b.Equivolume, ("high", "low", "volume"), lambda o, h, lo, c: h - lo),
    (b.CandleVolume, ("open", "close", "volume"), lambda o, h, lo, c: c - o),
])
@pytest.mark.parametrize("p", [1, 20])
def test_volume_shaped_bar_batch_blocks_match_a_plain_reference(make, names, first, p):
    # Whole volumes: each window's sum is exact, so the width is the volume
    # over the window's own mean (its volume where all are equal). Over
    # several blocks, with windows without volume and of one held volume.
    n = 1400
    rng = np.random.default_rng(4)
    rows = []
    for i in range(n):
        v = 0.0 if 200 <= i < 260 else 7.0 if 600 <= i < 700 else float(rng.integers(0, 9))
        o, c = 10.0 + rng.integers(0, 5) * 0.01, 10.0 + rng.integers(0, 5) * 0.01
        rows.append((o, max(o, c) + 0.02, min(o, c) - 0.01, c, v, 0))
    want = []
    for i, r in enumerate(rows):
        if i + 1 < p:
            want.append(None)
            continue
        vols = [x[4] for x in rows[i + 1 - p:i + 1]]
        mean = vols[0] if len(set(vols)) == 1 else sum(vols) / p
        # Equivolume's bar is its high and low, with the low as open and close.
        k = r if make is b.CandleVolume else (r[2], r[1], r[2], r[2], r[4], 0)
        want.append((first(*k[:4]), r[4] / mean if mean > 0.0 else 0.0))
    cols = columns_values(rows, *names)

    def pairs(out):
        return [None if math.isnan(x[0]) else (x[0], x[1]) for x in out.tolist()]
    assert pairs(make(p).batch(*cols)) == want
    m = make(p)
    assert pairs(m.batch(*[c[:777] for c in cols])) + pairs(m.batch(*[c[777:] for c in cols])) == want
    # A bad row in a later block ends the batch after the rows before it.
    bad = [c.copy() for c in cols]
    bad[2][1100] = -1.0
    m = make(p)
    with pytest.raises(ValueError) as e:
        m.batch(*bad)
    assert str(e.value) == invalid_candle("volume must be non-negative")
    assert pairs(m.batch(*[c[1100:] for c in cols])) == want[1100:]


def test_market_facilitation_index():
    m = b.MarketFacilitationIndex()
    assert m.update(bar(12, 10, 11, 4)) == 0.5 and m.update(bar(5, 5, 5, 3)) == 0.0
    assert m.update(bar(12, 10, 11, 0)) is None and m.is_ready() and m.warmup_period() == 1
    assert none_for_nan(b.MarketFacilitationIndex().batch([12.0, 12.0], [10.0, 10.0], [0.0, 4.0])) == [None, 0.5]


# ---------------------------------------------------------------- BetterVolume

BASE = [bar(11, 10, 10.5, 10), bar(11, 10, 10.5, 10)]


@pytest.mark.parametrize("third, code", [
    (bar(12, 10, 11.5, 30, o=10.5), 4.0),   # climax and churn
    (bar(14, 10, 11, 20, o=12), -3.0),      # climax on a falling bar
    (bar(14, 10, 12, 20, o=12), 3.0),       # climax, close = open
    (bar(10.5, 10, 10.25, 8), 2.0),         # churn: 16 per unit of range
    (bar(12, 10, 11, 4), 1.0),              # low volume
    (bar(11, 10, 10.5, 10), 0.0),           # ties count for nothing
])
def test_better_volume_codes(third, code):
    v = b.BetterVolume(3)
    assert feed(v, BASE + [third]) == [None, None, code]


def test_better_volume_edges():
    flat = b.BetterVolume(3)
    assert feed(flat, [bar(5, 5, 5, 5), bar(5, 5, 5, 5), bar(5, 5, 5, 3), bar(5, 5, 5, 7)])[2:] == [1.0, 0.0]
    assert feed(b.BetterVolume(1), [bar(11, 10, 10.5, 1), bar(5, 5, 5, 1)]) == [4.0, 3.0]
    d = b.BetterVolume()
    assert feed(d, [bar(11, 10, 10.5, 1)] * 13) == [None] * 13 and d.warmup_period() == 14


# ---------------------------------------------------------------- DemandIndex

def test_demand_index_values():
    one = b.DemandIndex(1)
    assert one.update(bar(10, 9, 9.5, 100)) is None
    p = (10.5 - 9.5) / 9.5
    damped = 1.0 / math.exp(abs(p) * ((10.5 * 3.0) / 2.0))
    assert one.update(bar(11, 10, 10.5, 100)) == (1.0 - damped / 1.0) * 100.0
    mirror = b.DemandIndex(1)
    mirror.update(bar(11, 10, 10.5, 100))
    q = abs((9.5 - 10.5) / 9.5) * ((9.5 * 3.0) / 2.0)
    assert mirror.update(bar(10, 9, 9.5, 100)) == (1.0 - (1.0 / math.exp(q)) / 1.0) * -100.0
    # The exponent is capped at 88: the damped pressure is small, not 0.
    cap = b.DemandIndex(1)
    cap.update(bar(1, 1, 1, 10))
    assert cap.update(bar(1000, 1, 1000, 10)) == (1.0 - (1.0 / math.exp(88.0)) / 1.0) * 100.0
    d = b.DemandIndex()
    assert d.warmup_period() == 11 and d.period == 10


def test_demand_index_edges():
    flat = b.DemandIndex(3)
    assert feed(flat, [bar(5, 5, 5, 1)] * 5) == [None, None, None, 0.0, 0.0] and flat.is_ready()
    same = b.DemandIndex(2)
    assert feed(same, [bar(11, 9, 10, 5), bar(12, 8, 10, 5), bar(12, 8, 10, 5)])[-1] == 0.0
    quiet = b.DemandIndex(2)
    assert feed(quiet, [bar(11, 9, 10, 10), bar(12, 10, 11, 10), bar(13, 11, 12, 0)])[-1] == 0.0
    up = feed(b.DemandIndex(2), [bar(11, 9, 10, 10), bar(12, 10, 11, 10), bar(13, 11, 12, 10)])[-1]
    down = feed(b.DemandIndex(2), [bar(13, 11, 12, 10), bar(12, 10, 11, 10), bar(11, 9, 10, 10)])[-1]
    assert 0.0 < up < 100.0 and -100.0 < down < 0.0


def test_demand_index_flat_stretch_repeats_the_last_value():
    # Mend: two-bar ranges 3.0, 0.7, 0.0, 0.0: subtracting 3.0 and 0.7 as
    # they leave keeps a remainder in the plain range sum; the window of zero
    # ranges still reads as a zero average range and repeats the last value.
    assert ((0.7 + 3.0) - 3.0) - 0.7 != 0.0
    e = b.DemandIndex(2)
    out = feed(e, [bar(4, 1, 2, 1), bar(1, 1, 1, 1), bar(1.7, 1.7, 1.7, 1)] + [bar(1.7, 1.7, 1.7, 1)] * 3)
    assert out[3] is not None and out[4] == out[3] and out[5] == out[3]


def test_demand_index_heals_after_an_overflowing_volume():
    # Mend: two volumes at the float limit make the plain volume sum infinite;
    # once they have left the window it is rebuilt, so the fourth bar sees an
    # average volume of 10 again (relative volume 1) instead of infinity.
    d = b.DemandIndex(2)
    out = feed(d, [bar(11, 9, 10, BIG), bar(12, 10, 11, BIG), bar(13, 11, 12, 10), bar(14, 12, 13, 10)])
    assert out[:3] == [None, None, 0.0]
    a = 2.0 / 3.0
    p = (13.0 - 12.0) / 12.0
    damped = 1.0 / math.exp(abs(p) * ((13.0 * 3.0) / 3.0))
    buy, sell = fma(a, 1.0, (1.0 - a) * 0.0), fma(a, damped, (1.0 - a) * 0.0)
    assert out[3] == (1.0 - sell / buy) * 100.0


# ---- the one-line definition of MFI: within 0 to 100 only while the typical prices are positive ----

@pytest.mark.parametrize(
    "prices, want",
    [
        # a rise to 2 (flow +2) and a fall to 1 (flow 1): P / N = 2
        ([1.0, 2.0, 1.0], 100.0 - 100.0 / 3.0),
        # the fall goes to -1, whose flow is -1: P / N = -2 and the index leaves the range
        ([1.0, 2.0, -1.0], 200.0),
        # only falls: P = 0
        ([3.0, 2.0, 1.0], 0.0),
        # no change at all: both sums 0
        ([2.0, 2.0, 2.0], 50.0),
    ],
)
def test_mfi_definition(prices, want):
    got = list(b.MFI(2).batch(prices, prices, prices, [1.0] * len(prices)))
    assert got[-1] == pytest.approx(want, rel=1e-12)



@pytest.mark.parametrize(
    "make, bars, want",
    [
        # the volume-weighted averages have no value while their volume is 0
        (lambda: b.VWAP(), [bar(11, 9, 10, 0.0)], None),
        (lambda: b.RollingVWAP(2), [bar(11, 9, 10, 0.0)] * 2, None),
        (lambda: b.RollingVWAP(2), [bar(11, 9, 10, 0.0), bar(12, 9, 9, 2.0)], 10.0),
        (lambda: b.MarketFacilitationIndex(), [bar(11, 9, 10, 0.0)], None),
        (lambda: b.MarketFacilitationIndex(), [bar(11, 9, 10, 4.0)], 0.5),
        # the ratios to a volume of 0 answer 0
        (lambda: b.ChaikinMoneyFlow(2), [bar(11, 9, 11, 0.0)] * 2, 0.0),
        (lambda: b.VolumeOscillator(1, 2), [bar(11, 9, 10, 0.0)] * 2, 0.0),
        (lambda: b.Equivolume(2), [bar(11, 9, 10, 0.0)] * 2, [2.0, 0.0]),
        # a bar without range has a close location value of 0
        (lambda: b.IntradayIntensity(), [bar(10, 10, 10, 5.0)], 0.0),
        (lambda: b.IntradayIntensity(), [bar(11, 9, 11, 5.0)], 5.0),
        (lambda: b.ADL(), [bar(10, 10, 10, 5.0)], 0.0),
    ],
)
def test_volume_definitions_on_an_empty_denominator(make, bars, want):
    obj = make()
    got = [obj.update(c) for c in bars][-1]
    got = list(got) if isinstance(want, list) else got
    assert got == (None if want is None else pytest.approx(want, rel=1e-12))


# ---- windows without volume, and halts, after a walk ----
#
# A running sum that had values added and taken away keeps a remainder of
# rounding where its window holds none; the expected answers come from the
# exact data, so a class that divides by such a remainder (or answers it)
# fails.

def window_means(values, n: int) -> list:
    """The exact mean of each full window of n values, None before."""
    xs = [Fraction(float(x)) for x in values]
    return [None if i + 1 < n else sum(xs[i + 1 - n : i + 1]) / n for i in range(len(xs))]


def exact_volume_oscillator(volume, fast: int, slow: int) -> list:
    f, s = window_means(volume, fast), window_means(volume, slow)
    return [None if y is None else (Fraction(0) if y == 0 else (x - y) * 100 / y) for x, y in zip(f, s)]


@pytest.mark.parametrize("fast, slow", [(5, 10), (14, 28)])
def test_volume_oscillator_windows_without_volume(fast, slow):
    # A walk's volumes, then none: -100.0 while the long window still holds
    # volume and the short one has none, then 0.0 for a long window without.
    for k in range(1, 60, 2):
        _, volume = volume_then_none(k, k, slow + 20)
        got = list(b.VolumeOscillator(fast, slow).batch(volume))
        want = exact_volume_oscillator(volume, fast, slow)
        assert_near_exact(got, want)
        for i in range(k + slow - 1, len(volume)):
            assert bits(got[i]) == bits(0.0), (k, i)


def exact_ema(values, n: int) -> list:
    """The exponential average of exact values: the mean of the first n, then
    alpha * x + (1 - alpha) * value, alpha = 2 / (n + 1)."""
    alpha, out, seed, value = Fraction(2, n + 1), [], [], None
    for x in values:
        if x is None:
            out.append(None)
        elif value is None:
            seed.append(x)
            value = sum(seed) / n if len(seed) == n else None
            out.append(value)
        else:
            value = alpha * x + (1 - alpha) * value
            out.append(value)
    return out


@pytest.mark.parametrize("fast, slow, signal", [(3, 5, 2), (12, 26, 9)])
def test_volume_weighted_macd_windows_without_volume(fast, slow, signal):
    # Without volume both averages are plain means of the closes: over a halt
    # at one price the MACD line is 0.0, not a quotient of remainders.
    for k in range(1, 60, 2):
        close, volume = volume_then_none(k, k, slow + signal + 10)
        close[k:] = close[k - 1]
        rows = b.VolumeWeightedMacd(fast, slow, signal).batch(close, volume).tolist()
        f, s = exact_vwma(close, volume, fast), exact_vwma(close, volume, slow)
        macd = [None if y is None else x - y for x, y in zip(f, s)]
        sig = exact_ema(macd, signal)
        want = [None if g is None else (m, g, m - g) for m, g in zip(macd, sig)]
        for i, (row, w) in enumerate(zip(rows, want)):
            if w is None:
                assert all(math.isnan(x) for x in row), (k, i)
            else:
                # Differences of prices near 100: within 1e-11 of the exact values.
                assert all(abs(Fraction(x) - y) <= Fraction(1, 10**11) for x, y in zip(row, w)), (k, i, row)
        # Once the long window has no volume: 0.0 up to the rounding of the means.
        assert all(abs(r[0]) <= 1e-12 for r in rows[max(k + 1, signal) + slow - 2 :]), k


def halt_rows(seed: int, one_price: bool, n: int = 200, length: int = 60) -> list:
    """A walk of n candles, then its last bar again (or one-price bars at its
    close), with the bar's volume."""
    c = random_candles(n, seed)
    rows = [tuple(float(c[k][i]) for k in ("open", "high", "low", "close", "volume")) + (0,) for i in range(n)]
    o, h, l, cl, v, _ = rows[-1]
    last = (cl, cl, cl, cl, v, 0) if one_price else rows[-1]
    return rows + [last] * length


def exact_tsv(rows, n: int) -> list:
    flows = [None] + [Fraction(r[4]) * (Fraction(r[3]) - Fraction(p[3])) for p, r in zip(rows, rows[1:])]
    return [None if i < n else sum(flows[i + 1 - n : i + 1]) for i in range(len(rows))]


@pytest.mark.parametrize("one_price", [False, True])
@pytest.mark.parametrize("seed", range(10))
def test_tsv_and_ease_of_movement_halts_answer_zero(seed, one_price):
    # Once the window lies in the halt every close change (TSV) and midpoint
    # move (EaseOfMovement) in it is 0: the answer is exactly 0.0.
    rows = halt_rows(seed, one_price)
    c, v = columns_values(rows, "close", "volume")
    tsv = list(b.TSV(18).batch(c, v))
    assert_near_exact(tsv, exact_tsv(rows, 18), rel=1e-9)
    assert all(bits(x) == bits(0.0) for x in tsv[200 + 18 :])
    h, l, v = columns_values(rows, "high", "low", "volume")
    eom = list(b.EaseOfMovement(14).batch(h, l, v))
    assert all(bits(x) == bits(0.0) for x in eom[200 + 14 :])


def exact_vzo(rows, n: int):
    """The last answer of VZO(n) over `rows` from the exact data."""
    sv = [Fraction(r[4]) * ((r[3] > p[3]) - (r[3] < p[3])) for p, r in zip(rows, rows[1:])]
    e1, e2 = exact_ema(sv, n)[-1], exact_ema([Fraction(r[4]) for r in rows[1:]], n)[-1]
    return e1 * 100 / e2


@pytest.mark.parametrize("make, cols, exact, length", [
    (lambda: b.VZO(), ("close", "volume"), lambda rows: exact_vzo(rows, 14), 7000),
    (lambda: b.TwiggsMoneyFlow(), HLCV, lambda rows: twiggs_reference(rows, 21, Fraction)[-1], 16000),
])
def test_ratio_of_averages_holds_over_a_long_stretch_without_volume(make, cols, exact, length):
    # A bar without volume shrinks the flow's and the volume's average by the
    # same factor, so the exact ratio stays the last bar's with volume, for as
    # long as the stretch lasts: also once the averages have shrunk past the
    # normal range of floats (after about 5,000 and 14,000 such bars).
    for seed in range(3):
        rows = halt_rows(seed, one_price=True, n=300, length=length)
        rows[300:] = [(o, h, l, c, 0.0, t) for o, h, l, c, _, t in rows[300:]]
        want = float(exact(rows[:300]))
        got = list(make().batch(*columns_values(rows, *cols)))
        assert all(abs(x - want) <= 1e-9 * max(abs(want), 1.0) for x in got[299:]), seed
    # Over one bar the averages are the bar's own: without volume, 0.0.
    one = make().__class__(1)
    assert feed(one, [bar(11, 9, 10, 5.0), bar(12, 10, 11, 5.0), bar(12, 10, 11, 0.0)])[-1] == 0.0


# ---------------------------------------------------------------- MFI, KVO: ties of prices on a decimal grid
#
# Minute bars on a 0.05 grid. Two bars whose typical prices (or high + low +
# close sums) are equal as decimals often are not equal as doubles (10.05 +
# 10.10 + 10.15 and 10.00 + 10.15 + 10.15): the definitions' branch for an
# unchanged price is the data's, never the rounding's.

def grid_rows(n=2500, seed=11, tick="0.05"):
    """Bars whose prices are the doubles nearest decimals on a grid, with the
    decimals: (candle, Decimal high, low, close)."""
    from decimal import Decimal
    rng = np.random.default_rng(seed)
    t, step, out = 2000, Decimal(tick), []
    for _ in range(n):
        t += int(rng.integers(-1, 2))
        lo, hi = t - int(rng.integers(0, 3)), t + int(rng.integers(0, 3))
        c = int(rng.integers(lo, hi + 1))
        dh, dl, dc = hi * step, lo * step, c * step
        v = float(rng.integers(1, 50) * 100)
        out.append(((float(dc), float(dh), float(dl), float(dc), v, 0), dh, dl, dc))
    return out


def test_grid_fixture_has_ties_that_round_apart():
    rows = grid_rows()
    ties = [i for i in range(1, len(rows)) if sum(rows[i][1:]) == sum(rows[i - 1][1:])]
    apart = [i for i in ties if (lambda r, p: (r[1] + r[2]) + r[3] != (p[1] + p[2]) + p[3])(rows[i][0], rows[i - 1][0])]
    assert len(ties) > 200 and len(apart) > 20
    assert (10.00 + 10.00) + 10.15 != (10.00 + 10.10) + 10.05  # 30.15 as decimals, both


def exact_mfi(rows, n):
    """MFI(n) on the grid's decimals, in rationals."""
    tp = [Fraction(dh + dl + dc) / 3 for _, dh, dl, dc in rows]
    pos, neg, out = [], [], [None]
    for i in range(1, len(rows)):
        raw = tp[i] * Fraction(rows[i][0][4])
        pos.append(raw if tp[i] > tp[i - 1] else 0)
        neg.append(raw if tp[i] < tp[i - 1] else 0)
        if len(pos) < n:
            out.append(None)
            continue
        p, q = sum(pos[-n:]), sum(neg[-n:])
        out.append(50.0 if p == q == 0 else 100.0 if q == 0 else float(100 - 100 / (p / q + 1)))
    return out


def scaled_columns(bars, k, *names):
    """Columns with the prices (not the volume) times 2^k, exactly."""
    return [c if n == "volume" else np.ldexp(c, k) for n, c in zip(names, columns_values(bars, *names))]


@pytest.mark.parametrize("period", [1, 3, 14])
@pytest.mark.parametrize("tick", ["0.05", "0.01", "0.00000001"])
def test_mfi_equal_decimal_typical_prices_are_unchanged(period, tick):
    rows = grid_rows(tick=tick)
    bars = [r[0] for r in rows]
    want = exact_mfi(rows, period)
    cols = columns_values(bars, *HLCV)
    got = none_for_nan(list(b.MFI(period).batch(*cols)))
    for i, (x, y) in enumerate(zip(got, want)):
        assert (x is None) == (y is None), i
        # A rounding bound of float sums; a tie decided apart misses by far more.
        assert x is None or abs(x - y) <= 1e-9, (i, x, y)
    same_bits(feed(b.MFI(period), bars), got)
    # The same prices x 2^k (exact): the same decisions, bit for bit.
    for k in (-20, 20):
        same_bits(none_for_nan(list(b.MFI(period).batch(*scaled_columns(bars, k, *HLCV)))), got)


def test_mfi_a_decimal_tie_that_rounds_down_is_no_down_bar():
    # A rise to a bar at 10.05, then a bar of 10.15, 10.00, 10.00: typical
    # price 10.05 as decimals, 10.049999999999999 as computed. Only up flow in
    # the window: 100.0 (the rounding made it 50-odd); a fall after it, 0.0.
    rows = [bar(10.0, 10.0, 10.0, 1.0), bar(10.05, 10.05, 10.05, 1.0), bar(10.15, 10.0, 10.0, 1.0)]
    assert ((10.15 + 10.0) + 10.0) / 3.0 < 10.05
    assert feed(b.MFI(2), rows)[-1] == 100.0
    assert feed(b.MFI(1), rows + [bar(10.0, 10.0, 10.0, 1.0)])[-2:] == [50.0, 0.0]


@pytest.mark.parametrize("at", [1300, 1538, 2049])
def test_mfi_a_lone_tie_among_wide_moves_is_unchanged(at):
    # A walk of wide moves with one decimal tie at row `at` (10.05 and then
    # 10.15, 10.00, 10.00: 10.05 as decimals, below it as computed), inside
    # a block of the whole-column routine, first in one or last (its blocks
    # of 512 rows start at row 2 for MFI(1)): MFI(1) answers 50.0 there, the
    # walk's rows 100.0 or 0.0 by the sign of their moves.
    rng = np.random.default_rng(3)
    closes = 100.0 + np.cumsum(rng.normal(0.0, 1.0, 3000))
    bars = [bar(x + 0.5, x - 0.5, x, 10.0) for x in closes]
    bars[at - 1] = bar(10.05, 10.05, 10.05, 10.0)
    bars[at] = bar(10.15, 10.0, 10.0, 10.0)
    got = none_for_nan(list(b.MFI(1).batch(*columns_values(bars, *HLCV))))
    assert got[at] == 50.0
    tp = [(h + l + c) / 3 for _, h, l, c, _, _ in bars]
    for i in (at - 2, at - 1, at + 1, at + 2):
        assert got[i] == (100.0 if tp[i] > tp[i - 1] else 0.0), i
    same_bits(feed(b.MFI(1), bars), got)


def kvo_on_sums(rows, fast, slow, sums):
    """kvo_reference with the trend decided by the exact sums `sums`."""
    return kvo_reference(rows, fast, slow, sums)


@pytest.mark.parametrize("fast, slow", [(34, 55), (1, 2), (5, 12)])
@pytest.mark.parametrize("tick", ["0.05", "0.01"])
def test_kvo_equal_decimal_sums_keep_the_trend(fast, slow, tick):
    rows = grid_rows(tick=tick)
    bars = [r[0] for r in rows]
    want = kvo_on_sums(bars, fast, slow, [dh + dl + dc for _, dh, dl, dc in rows])
    cols = columns_values(bars, *HLCV)
    got = none_for_nan(list(b.KVO(fast, slow).batch(*cols)))
    same_bits(got, want)
    same_bits(feed(b.KVO(fast, slow), bars), want)
    # The sums of the doubles decide differently on this grid: the test sees the tie.
    plain = kvo_on_sums(bars, fast, slow, [(h + l) + c for _, h, l, c, _, _ in bars])
    assert any(x != y for x, y in zip(plain, want))


# ---- TSV: a finite spike that has left the window counts no more -----------
# The sum is checked every 16 laps against its window: once the bars at 1e20
# and -1e20 have left and a check has passed, TSV is a fresh instance's over
# the same rows within rounding.

from test_trend import spike_columns, spike_rows  # noqa: E402


@pytest.mark.parametrize("period", [1, 18, 40])
def test_tsv_spike_that_left_the_window_counts_no_more(period):
    tail, fresh = spike_rows(lambda: b.TSV(period), ("close", "volume"))
    assert not np.isnan(fresh).any()
    # A sum of signed terms: within rounding of the window's magnitude.
    cols = spike_columns(("close", "volume"))
    scale = np.max(np.abs(np.diff(cols[0][2000:])) * cols[1][2001:]) * period
    np.testing.assert_allclose(tail, fresh, rtol=0, atol=1e-9 * scale)


@pytest.mark.parametrize("period", [18, 5, 3])
def test_tsv_two_closes_after_a_walk_sum_their_window(period):
    # Closes a tick apart after a walk near 5,500: once the window holds only
    # the bounce's contributions (+v * tick and -v * tick, exact negatives)
    # the answer is their exact sum, whatever the walk left in the running
    # sum: 0.0 for an even window, one contribution for an odd one.
    rng = np.random.default_rng(3)
    walk = 5500.0 + np.cumsum(rng.normal(0.0, 55.0, 400))
    close = np.concatenate([walk, walk[-1] + 0.01 * (np.arange(1, 201) % 2)])
    volume = np.concatenate([rng.uniform(100.0, 1000.0, 400), np.full(200, 750.0)])
    got = np.asarray(b.TSV(period).batch(close, volume))
    for i in range(402 + period, 600):
        want = sum(Fraction(float(volume[j] * (close[j] - close[j - 1]))) for j in range(i - period + 1, i + 1))
        assert got[i] == float(want), (i, got[i], float(want))


@pytest.mark.parametrize("period, volume", [(18, 750.0), (9, 1e11 / 3), (3, 0.3), (6, 2.5e-5)])
def test_tsv_closes_cycling_after_a_walk_sum_to_zero(period, volume):
    # Closes cycling +0, +0.01, +0.03 after a walk near 5,555 with a held
    # volume: a window of whole cycles sums its contributions to 0 in the
    # decimals, and answers exactly 0.0 as a fresh object does, not the
    # residue (4e-11) the walk left in the running sum. A window that is
    # not whole cycles answers the exact sum of its contributions (within
    # their rounding).
    rng = np.random.default_rng(5)
    walk = 5555.0 + np.round(np.cumsum(rng.normal(0.0, 55.0, 400)), 2)
    tail = walk[-1] + np.tile([0.0, 0.01, 0.03], 70)
    close = np.concatenate([walk, tail])
    vols = np.concatenate([rng.uniform(0.1, 100.0, 400) * volume, np.full(len(tail), volume)])
    got = np.asarray(b.TSV(period).batch(close, vols))
    fresh = np.asarray(b.TSV(period).batch(tail, np.full(len(tail), volume)))
    for i in range(401 + period, len(close)):
        terms = [Fraction(float(vols[j] * (close[j] - close[j - 1]))) for j in range(i - period + 1, i + 1)]
        if period % 3 == 0:
            assert got[i] == 0.0 == fresh[i - 400], (i, got[i])
        else:
            assert abs(got[i] - float(sum(terms))) <= 1e-12 * float(sum(abs(t) for t in terms)), (i, got[i])


@pytest.mark.parametrize("fast, slow", [(1, 2), (14, 28), (5, 7)])
@pytest.mark.parametrize("volume", [1e11 / 3, 0.3, 92.12, 2.5e-5, 7.77])
def test_volume_oscillator_held_volume_answers_zero(fast, slow, volume):
    # A held volume, after varied volumes and from the start: both means are
    # the volume on the exact data, and the oscillator 0.0, where their sums
    # need not divide back to it (-4e-14). A step off the held volume moves
    # it again.
    rng = np.random.default_rng(7)
    head = rng.uniform(10.0, 1e4, 60) * volume
    held = np.full(3 * slow, volume)
    got = list(b.VolumeOscillator(fast, slow).batch(np.concatenate([head, held])))
    assert got[60 + slow - 1:] == [0.0] * (2 * slow + 1)
    assert list(b.VolumeOscillator(fast, slow).batch(held))[slow - 1:] == [0.0] * (2 * slow + 1)
    o = b.VolumeOscillator(fast, slow)
    o.batch(held)
    f = (volume * (fast - 1) + 2 * volume) / fast
    s_ = (volume * (slow - 1) + 2 * volume) / slow
    assert o.update(cv(1.0, 2 * volume)) == pytest.approx(((f - s_) * 100.0) / s_, rel=1e-12)



# ---- a volume-weighted mean of one price is that price ---------------------
# Bars of one typical price: sum(tp * v) / sum(v) is tp on the exact data,
# whatever the volumes, where the rounded price-volumes need not divide back
# to it. A bar whose typical price differs makes the mean the rounded sums'.

AWKWARD = (92.12, 33.33, 0.1, 0.3, 7.77, 19.99, 1234.567, 2.5e-5)
ODD_VOLUMES = (1000.0, 0.1, 3.0, 1e11, 7.7)


def walk_bars(n, seed=9):
    """Bars of a random walk with volume (ordinary rows)."""
    rng = np.random.default_rng(seed)
    c = 50.0 + np.cumsum(rng.normal(0, 1, n))
    return [bar(x + 0.5, x - 0.7, x, v) for x, v in zip(c.tolist(), rng.uniform(10, 1000, n).tolist())]


def tp_of(row):
    """The typical price; a one-price bar's is its price."""
    _, h, l, c, _, _ = row
    return c if h == l == c else ((h + l) + c) / 3.0


def ref_weighted(bars):
    """The rounded weighted mean of the bars' typical prices, oldest first."""
    pv = v = 0.0
    for row in bars:
        pv, v = tp_of(row) * row[4] + pv, row[4] + v
    return pv / v


VWAPS = [("VWAP", b.VWAP), ("AnchoredVWAP", b.AnchoredVWAP), ("RollingVWAP(4)", lambda: b.RollingVWAP(4)),
         ("RollingVWAP(1)", lambda: b.RollingVWAP(1))]


@pytest.mark.parametrize("price", AWKWARD)
@pytest.mark.parametrize("make", [m for _, m in VWAPS], ids=[i for i, _ in VWAPS])
def test_vwaps_of_one_price_answer_it(make, price):
    warm = make().warmup_period() - 1
    rows = [bar(price, price, price, v) for v in ODD_VOLUMES * 3]
    assert feed(make(), rows)[warm:] == [price] * (len(rows) - warm)
    # Bars of one typical price that are no one-price bars answer that typical price.
    rows = [bar(0.2, 0.0, 0.1, v) for v in ODD_VOLUMES]
    assert feed(make(), rows)[warm:] == [tp_of(rows[0])] * (len(rows) - warm)


def test_vwaps_after_motion():
    walk = walk_bars(30)
    flat = [bar(0.1, 0.1, 0.1, v) for v in ODD_VOLUMES]
    # Cumulative: ordinary rows keep the rounded quotient; the first bar is a
    # weighted mean of one price.
    got = feed(b.VWAP(), walk + flat)
    assert got[0] == tp_of(walk[0])
    assert got[1:] == [ref_weighted((walk + flat)[:i + 1]) for i in range(1, len(walk + flat))]
    # Rolling: the window turns to one price after motion.
    got = feed(b.RollingVWAP(5), walk + flat)
    assert got[-1] == 0.1 and got[-2] == ref_weighted((walk + flat)[-6:-1])
    # Anchored: the bars since the anchor are of one price.
    a = b.AnchoredVWAP()
    feed(a, walk)
    a.set_anchor()
    assert feed(a, flat) == [0.1] * len(flat)
    # Bars without volume carry no weight, whatever their price.
    rows = [bar(0.2, 0.2, 0.2, 0.0)] + flat[:2] + [bar(7, 5, 6, 0.0)] + flat[2:]
    cols = columns_values(rows, "high", "low", "close", "volume")
    assert none_for_nan(b.VWAP().batch(*cols)) == [None] + [0.1] * (len(rows) - 1)
    assert none_for_nan(b.RollingVWAP(3).batch(*cols)) == [None, None] + [0.1] * (len(rows) - 2)
    assert none_for_nan(b.RollingVWAP(1).batch(*cols)) == [None, 0.1, 0.1, None] + [0.1] * (len(rows) - 4)


@pytest.mark.parametrize("price", AWKWARD)
def test_volume_weighted_macd_of_one_price_is_zero(price):
    for vol in (0.0, 1000.0, 0.1):
        rows = b.VolumeWeightedMacd(3, 5, 2).batch([price] * 12, [vol] * 12).tolist()
        assert all(r == [0.0, 0.0, 0.0] for r in rows[5:]), (vol, rows[5:])


def whole_tick_bars(seed, n=400):
    """Bars in whole ticks near 1000 with ranges of a few ticks and volumes of
    a few sizes: products and volumes per range often tie exactly."""
    rng = np.random.default_rng(seed)
    close = 1000 + np.cumsum(rng.integers(-3, 4, n))
    open_ = np.concatenate([[close[0]], close[:-1]])
    high = np.maximum(open_, close) + rng.integers(0, 3, n)
    low = np.minimum(open_, close) - rng.integers(0, 3, n)
    volume = rng.choice([100.0, 200.0, 300.0, 600.0], n)
    return [np.asarray(x, dtype=float) for x in (open_, high, low, close)] + [volume]


@pytest.mark.parametrize("period", [14, 3, 2])
@pytest.mark.parametrize("seed", range(6))
def test_better_volume_on_a_cent_grid_answers_as_whole_ticks(period, seed):
    # The same bars at a 0.01 tick: a range of 0.03 at 10.05 and at 20.05
    # rounds apart, but ties of products and volumes per range are ties of
    # the data, and the codes are those of the whole ticks, where they are
    # exact (3.0 against 0.0 before).
    o, h, lo, c, v = whole_tick_bars(seed)
    whole = b.BetterVolume(period).batch(o, h, lo, c, v).tolist()
    for tick in (100.0, 20.0, 2.0**10):
        cents = b.BetterVolume(period).batch(o / tick, h / tick, lo / tick, c / tick, v).tolist()
        assert cents[period - 1:] == whole[period - 1:]
    assert any(x == 0.0 for x in whole[period - 1:]) and any(abs(x) == 3.0 for x in whole[period - 1:])


def test_better_volume_ties_of_the_decimals():
    # (10.02, 10.05) and (10.00, 10.03) are both a range of 0.03, with equal
    # volumes equal products and volumes per range: no climax, no churn,
    # whichever comes first.
    a = (10.05, 10.05, 10.02, 10.02, 100.0, 0)
    c = (10.03, 10.03, 10.0, 10.0, 100.0, 0)
    assert (10.05 - 10.02) * 100.0 > (10.03 - 10.0) * 100.0
    for first, then in ((a, c), (c, a)):
        o = b.BetterVolume(2)
        o.update(first)
        assert o.update(then) == 0.0
    # A tick more is beyond the bound: climax on a down bar; and churn for
    # the same volume over a tick less.
    o = b.BetterVolume(2)
    o.update(a)
    assert o.update((10.04, 10.04, 10.0, 10.0, 100.0, 0)) == -3.0
    o = b.BetterVolume(2)
    o.update(a)
    assert o.update((10.02, 10.02, 10.0, 10.0, 100.0, 0)) == 2.0
