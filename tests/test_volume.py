"""Volume and money flow: every class through the contract harness, their
constructors, the surface Python sees (names, reprs, getters, docs) and the
batch refusals every candle class shares."""
import math

import numpy as np
import pytest

import brenzo as b
from harness import (
    MAX_PERIOD,
    MAX_PERIOD_TEXT,
    MULTIPLIER,
    PERIOD_ZERO,
    Case,
    accepted_tests,
    contract_tests,
    invalid_candle,
    invalid_parameter,
    invalid_period,
    random_candles,
    refusal_tests,
    state_probe,
)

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

globals().update(
    contract_tests([Case(c[0], c[1], kind="candle", columns=c[2], width=c[3], fast_ulps=(c[4:] or [None])[0])
                    for c in CLASSES])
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
            ("NVI(nan)", lambda: b.NVI(math.nan), "warmup_period", 1),
            ("PVI(-inf)", lambda: b.PVI(-math.inf), "warmup_period", 1),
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
    assert cls.__text_signature__ == signature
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
