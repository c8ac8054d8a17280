"""Writes docs/peers.md: how the classes of brenzo that have a counterpart in
ta-lib or talipp compare with it, run on one seeded random walk.

    python tools/reference/peers.py            # rewrite docs/peers.md
    python tools/reference/peers.py --check    # fail if the page's verdicts are stale

Needs brenzo, ta-lib (`import talib`) and talipp. Each row builds our class and
the peer's at the same parameters (the peer's defaults, mapped by meaning),
feeds both the same candles and compares each output column on the rows where
both answer. Errors are relative to the larger of the two values and the mean
magnitude of the peer's column (so a line that crosses zero is not judged by
its smallest values), and are printed as a power of ten, which does not churn
across machines:

- "agrees": every compared row within TOLERANCE;
- "differs in the first N rows": the rows after the first N are within
  TOLERANCE and N is under half the compared rows (a different seed that the
  recursion forgets);
- "differs": neither; the row says why, from our class's definition.

Candlestick patterns compare signals: the peer's sign (it answers ±100 or
±200) against ours (±1).
"""
from __future__ import annotations

import argparse
import dataclasses
import functools
import math
import random
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
PAGE = Path("docs/peers.md")

ROWS = 2500
SEED = 20240611
TOLERANCE = 1e-9
START_MS = 1_704_067_200_000  # 2024-01-01 00:00 UTC
HOUR_MS = 3_600_000


def candles():
    """A seeded random walk of hourly candles: columns open, high, low, close,
    volume (floats) and timestamp (ms). Python's own generator, whose stream
    does not change across versions."""
    rng = random.Random(SEED)
    cols = {k: [] for k in ("open", "high", "low", "close", "volume", "timestamp")}
    close = 100.0
    for i in range(ROWS):
        open_ = close * (1.0 + rng.gauss(0.0, 0.002))
        close = open_ * math.exp(rng.gauss(0.0, 0.01))
        high = max(open_, close) * (1.0 + abs(rng.gauss(0.0, 0.004)))
        low = min(open_, close) * (1.0 - abs(rng.gauss(0.0, 0.004)))
        # Round to cents, as a feed does: equal prices (doji, equal lows) then occur.
        open_, high, low, close = (round(v, 2) for v in (open_, high, low, close))
        high, low = max(high, open_, close), min(low, open_, close)
        cols["open"].append(open_)
        cols["high"].append(high)
        cols["low"].append(low)
        cols["close"].append(close)
        cols["volume"].append(round(1000.0 * math.exp(rng.gauss(0.0, 0.5)), 3))
        cols["timestamp"].append(START_MS + i * HOUR_MS)
    return cols


# ---- the pairs ----

@dataclasses.dataclass
class Row:
    cls: str
    peer: str                    # "ta-lib" or "talipp"
    func: tuple                  # the peer's function or indicator (several for a pattern of two directions)
    ours: dict                   # our constructor's arguments
    theirs: object               # ta-lib: keyword arguments beyond its defaults; talipp: positional ones
    outputs: object = None       # None: one column each; else (our column, its column[, factor]) triples
    reason: str = ""             # why it differs, in our class's terms (empty where it agrees)
    feed: dict = dataclasses.field(default_factory=dict)  # our batch argument -> data column, beyond the usual
    their_feed: dict = dataclasses.field(default_factory=dict)  # ta-lib input -> data column
    note: str = ""               # what the row maps, said in the page


def T(cls, func, ours=None, theirs=None, outputs=None, reason="", feed=None, their_feed=None, note=""):
    funcs = func if isinstance(func, tuple) else (func,)
    return Row(cls, "ta-lib", funcs, ours or {}, theirs or {}, outputs, reason, feed or {}, their_feed or {}, note)


def L(cls, ind, ours=None, theirs=(), outputs=None, reason="", note=""):
    return Row(cls, "talipp", (ind,), ours or {}, tuple(theirs), outputs, reason, {}, {}, note)


def P(n):
    """The common case: one `period`."""
    return {"period": n}


TALIB = [
    T("SMA", "SMA", P(30)),
    T("EMA", "EMA", P(30)),
    T("WMA", "WMA", P(30)),
    T("DEMA", "DEMA", P(30)),
    T("TEMA", "TEMA", P(30)),
    T("HMA", "HMA", P(20)),
    T("KAMA", "KAMA", {"er_period": 30, "fast": 2, "slow": 30}),
    T("SMMA", "RMA", P(30)),
    T("TRIMA", "TRIMA", P(30)),
    T("ZLEMA", "ZLEMA", P(30)),
    T("T3", "T3", {"period": 5, "v": 0.7}),
    T("VWMA", "VWMA", P(30)),
    T("ALMA", "ALMA", {"period": 9, "offset": 0.85, "sigma": 6.0}),
    T("FRAMA", "FRAMA", P(16), feed={"prices": "median"}),
    T("McGinleyDynamic", "MCGD", P(14)),
    T("VIDYA", "VIDYA", {"period": 12, "cmo_period": 9}),
    T("MedianMA", "MEDIAN", P(30)),
    T("RSI", "RSI", P(14)),
    T("IMI", "IMI", P(14)),
    T("Stochastic", "STOCH", {"k_period": 14, "d_period": 3}, {"fastk_period": 14, "slowk_period": 1, "slowd_period": 3},
      [("k", "slowk"), ("d", "slowd")],
      note="ta-lib's `slowk_period` set to 1, so its slow %K is the raw %K of ours, and `fastk_period` to ours 14"),
    T("RVI", "RVI", P(14), {"timeperiod": 14}),
    T("SMI", "SMI", {"period": 13, "d_period": 25, "d2_period": 2}, {}, [(0, "smi")],
      note="ta-lib's windows mapped: `timeperiod` → `period`, `slowperiod` → `d_period`, `fastperiod` → "
           "`d2_period`; its signal line not compared (ours has none)"),
    T("ConnorsRSI", "CRSI", {"period_rsi": 3, "period_streak": 2, "period_rank": 100}),
    T("CCI", "CCI", P(14)),
    T("WilliamsR", "WILLR", P(14)),
    T("CMO", "CMO", P(14)),
    T("StochRSI", "STOCHRSI", {"rsi_period": 14, "stoch_period": 14}, {"fastk_period": 14, "fastd_period": 1},
      [(0, "fastk")], note="ta-lib's `fastk_period` set to ours 14 and `fastd_period` to 1 (ours has no %D)"),
    T("UltimateOscillator", "ULTOSC", {"short": 7, "mid": 14, "long": 28}),
    T("MACD", "MACD", {"fast": 12, "slow": 26, "signal": 9}, {},
      [("macd", "macd"), ("signal", "macdsignal"), ("histogram", "macdhist")]),
    T("MACDFIX", "MACDFIX", {"signal": 9}, {},
      [("macd", "macd"), ("signal", "macdsignal"), ("histogram", "macdhist")]),
    T("MACDEXT", "MACDEXT", {}, {},
      [("macd", "macd"), ("signal", "macdsignal"), ("histogram", "macdhist")]),
    T("ElderRay", "ERI", P(13), {}, [("bull_power", "bullpower"), ("bear_power", "bearpower")]),
    T("KST", "KST", {}, {}, [("kst", "kst"), ("signal", "kstsignal")]),
    T("ROC", "ROC", P(10)),
    T("TRIX", "TRIX", P(30)),
    T("AwesomeOscillator", "AO", {"fast": 5, "slow": 34}),
    T("MOM", "MOM", P(10)),
    T("TSI", "TSI", {"long": 25, "short": 13}),
    T("PPO", "PPO", {"fast": 12, "slow": 26}),
    T("DPO", "DPO", P(20)),
    T("Coppock", "COPPOCK", {"roc_long": 14, "roc_short": 11, "wma_period": 10}),
    T("WaveTrend", "WAVETREND", {}, {}, [("wt1", "wt1"), ("wt2", "wt2")]),
    T("AcceleratorOscillator", "AC", {"ao_fast": 5, "ao_slow": 34, "signal_period": 5}),
    T("BalanceOfPower", "BOP"),
    T("APO", "APO", {"fast": 12, "slow": 26}),
    T("STC", "STC", {"fast": 23, "slow": 50, "schaff_period": 10}),
    T("ROCP", "ROCP", P(10)),
    T("ROCR", "ROCR", P(10)),
    T("ROCR100", "ROCR100", P(10)),
    T("Qstick", "QSTICK", P(10)),
    T("ADX", "ADX", P(14), {}, [("adx", 0)], note="ours adx column; its DI lines are the rows of PLUS_DI and MINUS_DI"),
    T("ADXR", "ADXR", P(14)),
    T("PLUS_DM", "PLUS_DM", P(14)),
    T("MINUS_DM", "MINUS_DM", P(14)),
    T("PLUS_DI", "PLUS_DI", P(14)),
    T("MINUS_DI", "MINUS_DI", P(14)),
    T("DX", "DX", P(14)),
    T("PSAR", "SAR", {"af_start": 0.02, "af_step": 0.02, "af_max": 0.2}),
    T("SAREXT", "SAREXT"),
    T("Aroon", "AROON", P(14), {}, [("up", "aroonup"), ("down", "aroondown")]),
    T("AroonOscillator", "AROONOSC", P(14)),
    T("Vortex", "VORTEX", P(14), {}, [("plus", "plusvi"), ("minus", "minusvi")]),
    T("SuperTrend", "SUPERTREND", {"atr_period": 10, "multiplier": 3.0}, {},
      [("value", "supertrend"), ("direction", "trend")]),
    T("ChoppinessIndex", "CHOP", P(14)),
    T("VerticalHorizontalFilter", "VHF", P(28)),
    T("WilliamsFractals", "FRACTAL", {}, {}, [("up_fractal", "swinghigh", {"signal": True}),
                                               ("down_fractal", "swinglow", {"signal": True})],
      note="compared as signals: ours answers the fractal's price, ta-lib a flag"),
    T("ZigZag", "ZIGZAG", {"threshold": 0.05}, {"sensitivity": 5.0}, [("swing_price", "zigzag")]),
    T("Ichimoku", "ICHIMOKU", {"tenkan_period": 9, "kijun_period": 26, "senkou_b_period": 52}, {},
      [("tenkan", "tenkansen"), ("kijun", "kijunsen"), ("senkou_a", "senkouspana", {"shift": 25}),
       ("senkou_b", "senkouspanb", {"shift": 25})],
      note="ours answers the spans `displacement` − 1 = 25 bars after the bar they are computed on, ta-lib's on "
           "that bar: ta-lib's spans compared 25 rows later"),
    T("ATR", "ATR", P(14)),
    T("MassIndex", "MASSI", {"ema_period": 9, "sum_period": 25}),
    T("NATR", "NATR", P(14)),
    T("StdDev", "STDDEV", P(5)),
    T("TrueRange", "TRANGE"),
    T("RogersSatchellVolatility", "ROGERSSATCHELL", {"period": 10, "trading_periods": 252}, {},
      [(0, 0, {"factor": 100.0})], note="ours in percent, ta-lib's as a fraction: ta-lib × 100"),
    T("BollingerBands", "BBANDS", {"period": 20, "multiplier": 2.0}, {},
      [("upper", "upperband"), ("middle", "middleband"), ("lower", "lowerband")]),
    T("Keltner", "KC", {"ema_period": 20, "atr_period": 10, "multiplier": 2.0}, {},
      [("upper", "upperband"), ("middle", "middleband"), ("lower", "lowerband")]),
    T("Donchian", "DONCHIAN", P(20), {}, [("upper", "upperband"), ("middle", "middleband"), ("lower", "lowerband")]),
    T("BollingerBandwidth", "BBW", {"period": 20, "multiplier": 2.0}, {}, [(0, 0, {"factor": 0.01})],
      note="ours a fraction of the middle band, ta-lib's in percent: ta-lib ÷ 100"),
    T("PercentB", "PERCENTB", {"period": 20, "multiplier": 2.0}),
    T("AccelerationBands", "ACCBANDS", {"period": 20, "factor": 4.0}, {},
      [("upper", "upperband"), ("middle", "middleband"), ("lower", "lowerband")]),
    T("OBV", "OBV"),
    T("MFI", "MFI", P(14)),
    T("VWAP", "VWAP"),
    T("ADL", "AD"),
    T("VolumePriceTrend", "PVT"),
    T("ChaikinMoneyFlow", "CMF", P(20)),
    T("ChaikinOscillator", "ADOSC", {"fast": 3, "slow": 10}),
    T("ForceIndex", "EFI", P(13)),
    T("KVO", "KVO", {"fast": 34, "slow": 55}, {}, [(0, "kvo")], note="its signal line not compared (ours has none)"),
    T("VolumeOscillator", "PVO", {"fast": 12, "slow": 26}, {"matype": 0},
      note="ta-lib's `matype` set to 0 (simple means), as ours"),
    T("NVI", "NVI", {"baseline": 1000.0}),
    T("PVI", "PVI", {"baseline": 1000.0}),
    T("EaseOfMovement", "EMV", {"period": 14, "divisor": 10000.0}),
    T("Wad", "WAD"),
    T("ChandeKrollStop", "CKSP", {"atr_period": 10, "atr_multiplier": 1.0, "stop_period": 9}, {},
      [("stop_long", "lowstop"), ("stop_short", "highstop")]),
    T("LinearRegression", "LINEARREG", P(14)),
    T("LinRegSlope", "LINEARREG_SLOPE", P(14)),
    T("LinRegAngle", "LINEARREG_ANGLE", P(14)),
    T("LINEARREG_INTERCEPT", "LINEARREG_INTERCEPT", P(14)),
    T("TSF", "TSF", P(14)),
    T("Variance", "VAR", P(5)),
    T("Kurtosis", "KURTOSIS", P(30)),
    T("PearsonCorrelation", "CORREL", P(30)),
    T("MIDPRICE", "MIDPRICE", P(14)),
    T("MIDPOINT", "MIDPOINT", P(14)),
    T("RollingPercentileRank", "PERCENTRANK", P(100)),
    T("HT_PHASOR", "HT_PHASOR", {}, {}, [("inphase", "inphase"), ("quadrature", "quadrature")]),
    T("FisherTransform", "FISHER", P(10), {}, [(0, "fisher")], feed={"prices": "median"}),
    T("InverseFisherTransform", "TANH", {"scale": 1.0}, feed={"prices": "change"}, their_feed={"close": "change"},
      note="both fed the percent change of the close"),
    T("CenterOfGravity", "CG", P(10)),
    T("InstantaneousTrendline", "HT_TRENDLINE", P(20), note="ours at period 20; ta-lib's takes no parameter"),
    T("HilbertDominantCycle", "HT_DCPERIOD"),
    T("HT_DCPHASE", "HT_DCPHASE"),
    T("HT_TRENDMODE", "HT_TRENDMODE"),
    T("SineWave", "HT_SINE", {}, {}, [(0, "sine")]),
    T("MAMA", "MAMA", {"fast_limit": 0.5, "slow_limit": 0.05}, {}, [("mama", "mama"), ("fama", "fama")]),
    T("CTI", "CTI", P(20)),
    T("Beta", "BETA", P(5), feed={"asset": "low_return", "benchmark": "high_return"},
      note="ta-lib BETA(high, low) takes prices and turns them into returns; ours regresses the values as given, "
           "so it is fed the simple returns of low (asset) and high (benchmark)"),
    T("TypicalPrice", "TYPPRICE"),
    T("MedianPrice", "MEDPRICE"),
    T("WeightedClose", "WCLPRICE"),
    T("HeikinAshi", "HA", {}, {}, [("ha_open", "haopen"), ("ha_high", "hahigh"), ("ha_low", "halow"),
                                    ("ha_close", "haclose")]),
    T("AVGPRICE", "AVGPRICE"),
    T("AverageDailyRange", "ADR", P(14)),
    T("ChaikinVolatility", "CVI", {"ema_period": 10, "roc_period": 10}),
    T("RVIVolatility", "RVI", P(10), {"timeperiod": 10, "stddevperiod": 10},
      note="ta-lib's `timeperiod` set to 10, as ours: one `period` for both windows"),
    T("MarketFacilitationIndex", "MARKETFI"),
]

TALIPP = [
    L("SMA", "SMA", P(20), (20,)),
    L("EMA", "EMA", P(20), (20,)),
    L("WMA", "WMA", P(20), (20,)),
    L("DEMA", "DEMA", P(20), (20,)),
    L("TEMA", "TEMA", P(20), (20,)),
    L("HMA", "HMA", P(20), (20,)),
    L("KAMA", "KAMA", {"er_period": 10, "fast": 2, "slow": 30}, (10, 2, 30)),
    L("SMMA", "SMMA", P(20), (20,)),
    L("ZLEMA", "ZLEMA", P(20), (20,)),
    L("T3", "T3", {"period": 5, "v": 0.7}, (5, 0.7)),
    L("VWMA", "VWMA", P(20), (20,)),
    L("ALMA", "ALMA", {"period": 9, "offset": 0.85, "sigma": 6.0}, (9, 0.85, 6.0)),
    L("McGinleyDynamic", "McGinleyDynamic", P(10), (10,)),
    L("RSI", "RSI", P(14), (14,)),
    L("Stochastic", "Stoch", {"k_period": 14, "d_period": 3}, (14, 3), [("k", "k"), ("d", "d")]),
    L("CCI", "CCI", P(20), (20,)),
    L("WilliamsR", "Williams", P(14), (14,)),
    L("StochRSI", "StochRSI", {"rsi_period": 14, "stoch_period": 14}, (14, 14, 1, 3), [(0, "k")],
      note="talipp's %K smoothing set to 1 (ours has none)"),
    L("UltimateOscillator", "UO", {"short": 7, "mid": 14, "long": 28}, (7, 14, 28)),
    L("MACD", "MACD", {"fast": 12, "slow": 26, "signal": 9}, (12, 26, 9),
      [("macd", "macd"), ("signal", "signal"), ("histogram", "histogram")]),
    L("KST", "KST", {}, (10, 10, 15, 10, 20, 10, 30, 15, 9), [("kst", "kst"), ("signal", "signal")]),
    L("ROC", "ROC", P(10), (10,)),
    L("TRIX", "TRIX", P(30), (30,), [(0, "value", {"factor": 0.01})],
      note="talipp's TRIX a hundred times ours: talipp ÷ 100"),
    L("AwesomeOscillator", "AO", {"fast": 5, "slow": 34}, (5, 34)),
    L("TSI", "TSI", {"long": 25, "short": 13}, (13, 25)),
    L("DPO", "DPO", P(20), (20,)),
    L("Coppock", "CoppockCurve", {"roc_long": 14, "roc_short": 11, "wma_period": 10}, (11, 14, 10)),
    L("BalanceOfPower", "BOP"),
    L("STC", "STC", {"fast": 23, "slow": 50, "schaff_period": 10}, (23, 50, 10, 3)),
    L("ADX", "ADX", P(14), (14, 14), [("plus_di", "plus_di"), ("minus_di", "minus_di"), ("adx", "adx")]),
    L("PSAR", "ParabolicSAR", {"af_start": 0.02, "af_step": 0.02, "af_max": 0.2}, (0.02, 0.02, 0.2)),
    L("Aroon", "Aroon", P(14), (14,), [("up", "up"), ("down", "down")]),
    L("Vortex", "VTX", P(14), (14,), [("plus", "plus_vtx"), ("minus", "minus_vtx")]),
    L("SuperTrend", "SuperTrend", {"atr_period": 10, "multiplier": 3.0}, (10, 3), [("value", "value")]),
    L("ChoppinessIndex", "CHOP", P(14), (14,)),
    L("Ichimoku", "Ichimoku", {}, (26, 9, 26, 52, 26),
      [("tenkan", "conversion_line"), ("kijun", "base_line"), ("senkou_a", "cloud_leading_fast_line", {"shift": -1}),
       ("senkou_b", "cloud_leading_slow_line", {"shift": -2}), ("chikou", "lagging_line", {"shift": 25})],
      note="the displaced lines stand on other rows: talipp's senkou A compared one row earlier, senkou B two rows "
           "earlier, the lagging line 25 rows later (ours: the close of `displacement` − 1 bars before)"),
    L("ATR", "ATR", P(14), (14,)),
    L("MassIndex", "MassIndex", {"ema_period": 9, "sum_period": 25}, (9, 9, 25)),
    L("NATR", "NATR", P(14), (14,)),
    L("StdDev", "StdDev", P(20), (20,)),
    L("RogersSatchellVolatility", "RogersSatchell", {"period": 20, "trading_periods": 252}, (20,),
      [(0, "value", {"factor": 100.0 * math.sqrt(252.0)})],
      note="ours annualised over 252 periods and in percent, talipp's per bar as a fraction: talipp × 100 × √252"),
    L("BollingerBands", "BB", {"period": 20, "multiplier": 2.0}, (20, 2.0),
      [("upper", "ub"), ("middle", "cb"), ("lower", "lb")]),
    L("Keltner", "KeltnerChannels", {"ema_period": 20, "atr_period": 10, "multiplier": 2.0}, (20, 10, 2.0, 2.0),
      [("upper", "ub"), ("middle", "cb"), ("lower", "lb")]),
    L("Donchian", "DonchianChannels", P(20), (20,), [("upper", "ub"), ("middle", "cb"), ("lower", "lb")]),
    L("OBV", "OBV"),
    L("VWAP", "VWAP"),
    L("ADL", "AccuDist"),
    L("ChaikinOscillator", "ChaikinOsc", {"fast": 3, "slow": 10}, (3, 10)),
    L("ForceIndex", "ForceIndex", P(13), (13,)),
    L("KVO", "KVO", {"fast": 34, "slow": 55}, (34, 55)),
    L("EaseOfMovement", "EMV", {"period": 14, "divisor": 10000.0}, (14, 10000)),
    L("ChandeKrollStop", "ChandeKrollStop", {"atr_period": 10, "atr_multiplier": 1.0, "stop_period": 9}, (10, 1.0, 9),
      [("stop_long", "long_stop"), ("stop_short", "short_stop")]),
    L("TtmSqueeze", "TTM", {"period": 20, "bb_mult": 2.0, "kc_mult": 1.5}, (20, 2.0, 1.5),
      [("squeeze", "squeeze"), ("momentum", "histogram")]),
]

# Why a row differs, in the terms of our class's definition; (class, peer).
SEED_EMA = "the seed: ours seeds each exponential average with the mean of its own first `period` inputs"
SEED_ATR = ("the seed: ours seeds the Wilder average with the mean of the first `period` true ranges, the first "
            "bar's (no previous close) being its high − low")
SEED_DM = ("the seed: ours seeds the Wilder smoothing with the plain sums of the movements and true ranges of "
           "the first `period` bars after the first one (the first bar's range never enters)")
SEED_HT = ("the start of the Hilbert-transform recursions: ours runs them from the first input with zeroed "
           "history; the peer begins at another bar")
PATTERN = ("ours reads only the pattern's own candles and measures bodies and shadows by fixed fractions of their "
           "ranges; it takes no averages of earlier candles and no trend")
REASONS = {
    ("KAMA", "ta-lib"): "the seed: ours starts the average from the oldest price of the first window "
                        "(`er_period` inputs back)",
    ("KAMA", "talipp"): "the seed: ours starts the average from the oldest price of the first window "
                        "(`er_period` inputs back)",
    ("VIDYA", "ta-lib"): "the seed: ours starts the average from the input itself, on the first input its momentum "
                         "oscillator answers (input `cmo_period` + 1)",
    ("MACD", "ta-lib"): SEED_EMA + "; ta-lib's MACD starts its fast average elsewhere (its MACDEXT does as ours)",
    ("MACDFIX", "ta-lib"): SEED_EMA + "; ta-lib's MACDFIX starts its fast average elsewhere",
    ("STC", "ta-lib"): "the seed: ours seeds the two averages of the MACD line with the plain mean of their first "
                       "inputs and takes the first stochastic of each pass unsmoothed",
    ("ADX", "ta-lib"): SEED_DM, ("ADXR", "ta-lib"): SEED_DM, ("PLUS_DM", "ta-lib"): SEED_DM,
    ("MINUS_DM", "ta-lib"): SEED_DM, ("PLUS_DI", "ta-lib"): SEED_DM, ("MINUS_DI", "ta-lib"): SEED_DM,
    ("DX", "ta-lib"): SEED_DM,
    ("ADX", "talipp"): "the seed of the average true range that divides the directional movement; the ADX line, a "
                       "ratio of the two indicators, does not show it",
    ("ATR", "ta-lib"): SEED_ATR, ("NATR", "ta-lib"): SEED_ATR, ("SuperTrend", "ta-lib"): SEED_ATR,
    ("ChandeKrollStop", "ta-lib"): SEED_ATR,
    ("SuperTrend", "talipp"): "the start: ours begins long (direction +1, value = median price − `multiplier` × "
                              "ATR on the first answer); talipp begins on the short side",
    ("ChaikinOscillator", "ta-lib"): "the seed: ours seeds the fast and the slow exponential average of the "
                                     "accumulation/distribution line with the mean of their first values",
    ("KVO", "talipp"): "the seed: ours seeds the fast and the slow average of the volume force with the mean of "
                       "their first values",
    ("HT_PHASOR", "ta-lib"): SEED_HT, ("HilbertDominantCycle", "ta-lib"): SEED_HT, ("HT_DCPHASE", "ta-lib"): SEED_HT,
    ("HT_TRENDMODE", "ta-lib"): SEED_HT, ("SineWave", "ta-lib"): SEED_HT, ("MAMA", "ta-lib"): SEED_HT,
    ("ALMA", "ta-lib"): "weights: ours centres the Gaussian at `offset` × (`period` − 1) with a width of "
                        "`period` / `sigma` and normalises the weights to sum 1 (talipp agrees)",
    ("FRAMA", "ta-lib"): "the fractal dimension: ours measures it on the one series it averages (the extremes of "
                         "each half window of values); ta-lib reads high and low (ours fed their midpoint)",
    ("McGinleyDynamic", "ta-lib"): "smoothing: ours moves by (x − md) / (0.6 × `period` × (x / md)⁴), McGinley's "
                                   "constant 0.6 included, seeded with the mean of the first `period` inputs",
    ("McGinleyDynamic", "talipp"): "smoothing: ours moves by (x − md) / (0.6 × `period` × (x / md)⁴), McGinley's "
                                   "constant 0.6 included (talipp at period 6 follows ours at period 10)",
    ("RVI", "ta-lib"): "another indicator under the same name: ours is the relative vigor index (close − open "
                       "against high − low); ta-lib's RVI is a relative volatility index, see RVIVolatility",
    ("ConnorsRSI", "ta-lib"): "the percent rank: ours counts the returns of the last `period_rank` returns that are "
                              "strictly below the newest (the newest among them) and divides by `period_rank`",
    ("CMO", "ta-lib"): "smoothing: ours is Chande's plain sums of the gains and losses of the last `period` "
                       "changes, not a smoothed average",
    ("ZigZag", "ta-lib"): "the answer: ours answers a pivot only on the bar that confirms it (a reversal of "
                          "`threshold` from the leg's extreme on high and low) and nothing in between",
    ("Keltner", "ta-lib"): "the middle line: ours centres the channel on the exponential average of the close "
                           "(ta-lib's middle line is that of the typical price)",
    ("OBV", "ta-lib"): "the start value: ours does not count the first bar's volume (the line starts at 0); the "
                       "peer starts at the first volume, and the lines then move in step",
    ("OBV", "talipp"): "the start value: ours does not count the first bar's volume (the line starts at 0); the "
                       "peer starts at the first volume, and the lines then move in step",
    ("KVO", "ta-lib"): "the volume force: ours is Klinger's, volume × |2 × (range / cumulative range − 1)| × trend "
                       "× 100, the range accumulated while the trend of high + low + close holds (talipp agrees)",
    ("Kurtosis", "ta-lib"): "the estimator: ours is the population excess kurtosis (fourth central moment over the "
                            "squared variance, minus 3), with no small-sample correction",
    ("RollingPercentileRank", "ta-lib"): "ties and window: ours ranks the newest value among the last `period` "
                                         "values, itself included, ties counted half",
    ("FisherTransform", "ta-lib"): "the normalisation: ours smooths the value normalised to the window's range "
                                   "as 0.33 × v + 0.67 × previous and clamps it to ±0.999 before the logarithm "
                                   "(ours fed the midpoint of high and low)",
    ("CenterOfGravity", "ta-lib"): "the level: ours is (`period` + 1) / 2 − Σ(k + 1)·x / Σx, centred on zero; "
                                   "ta-lib's line lies (`period` + 1) / 2 lower on every row",
    ("InstantaneousTrendline", "ta-lib"): "another filter: ours is Ehlers' two-pole low-lag trendline with alpha "
                                          "2 / (`period` + 1), not the Hilbert-transform trendline",
    ("AverageDailyRange", "ta-lib"): "another measure: ours is the mean high − low range of the last `period` "
                                     "completed local days; ta-lib's averages the range of single bars",
    ("ZLEMA", "talipp"): "lag and seed: ours de-lags by (`period` − 1) / 2 inputs rounded down and seeds the average "
                         "with the mean of the first `period` de-lagged values",
    ("STC", "talipp"): "smoothing: ours smooths each stochastic pass towards its previous value by `factor` (0.5), "
                       "where talipp averages it over `stoch_smoothing_period` values",
    ("PSAR", "talipp"): "the start and the touch: on the second bar ours picks the side from the two bars' movement "
                        "(short when the low fell further than the high rose) and sets the SAR at the first bar's "
                        "extreme, where talipp starts later; and ours reverses when a bar touches the SAR (low ≤ SAR "
                        "while long), where talipp holds the side",
    ("TtmSqueeze", "talipp"): "the definitions: ours answers squeeze 1.0 while the Bollinger band lies inside the "
                              "Keltner-type channel (equality inside), and as momentum the least-squares line's value "
                              "at the newest bar through the closes taken relative to the average of their mean and "
                              "the midpoint of the range",
}


# ---- running ----

def _np():
    import numpy as np
    return np


# Our batch arguments that are not a candle column by name.
FEED = {"prices": "close", "x": "high", "y": "low", "asset": "high", "benchmark": "low"}


def our_columns(cls_name, args, data, feed):
    import inspect
    import brenzo
    np = _np()
    obj = getattr(brenzo, cls_name)(**args)
    names = [p.name for p in inspect.signature(obj.batch).parameters.values() if p.name != "self"]
    cols = []
    for n in names:
        col = data[feed.get(n, FEED.get(n, n))]
        cols.append(np.asarray(col, dtype=np.int64 if n == "timestamp" else np.float64))
    out = obj.batch(*cols)
    if hasattr(out, "tolist") and hasattr(out, "shape") and type(out).__name__ == "Matrix":
        arr = np.asarray(out.tolist(), dtype=float)
        return [arr[:, j] for j in range(arr.shape[1])], obj
    return [np.asarray(out, dtype=float)], obj


def talib_columns(func, args, data, feed=None):
    import talib.abstract as abstract
    np = _np()
    f = abstract.Function(func)
    inputs = {k: np.asarray(v, dtype=float) for k, v in data.items() if k != "timestamp"}
    for name, col in (feed or {}).items():
        inputs[name] = np.asarray(data[col], dtype=float)
    params = dict(f.info["parameters"])
    params.update(args)
    out = f(inputs, **params)
    outs = out if isinstance(out, list) else [out]
    return [np.asarray(o, dtype=float) for o in outs], list(f.info["output_names"]), params


def talipp_columns(name, args, data):
    import inspect
    import talipp.indicators as ti
    from talipp.ohlcv import OHLCV
    np = _np()
    cls = getattr(ti, name)
    ann = str(inspect.signature(cls.__init__).parameters["input_values"].annotation)
    if "OHLCV" in ann:
        values = [OHLCV(o, h, lo, c, v) for o, h, lo, c, v in
                  zip(data["open"], data["high"], data["low"], data["close"], data["volume"])]
    else:
        values = list(data["close"])
    ind = cls(*args, input_values=values)
    out = list(ind)
    first = next((v for v in out if v is not None), None)
    if first is not None and dataclasses.is_dataclass(first):
        names = [f.name for f in dataclasses.fields(first)]
        return [np.array([_number(None if v is None else getattr(v, n)) for v in out]) for n in names], names
    return [np.array([np.nan if v is None else float(v) for v in out])], ["value"]


def _number(v) -> float:
    """A talipp field as a float: None as NaN, an enum by its value, a
    field that is no number (a candle) as NaN."""
    v = getattr(v, "value", v)
    try:
        return float("nan") if v is None else float(v)
    except (TypeError, ValueError):
        return float("nan")


def order(e: float) -> str:
    """An error as a stable bound: "exact" or "< 1e-k"."""
    if e == 0.0:
        return "exact"
    return f"< 1e{math.ceil(math.log10(e)):+03d}".replace("+", "")


def compare(a, b):
    """Verdict of one column: (kind, start, n, bound). kind is "agrees",
    "seed" or "differs"; start the first row where both answer; n the rows
    that differ at the head (seed) ; bound the order of the error after them."""
    np = _np()
    both = np.isfinite(a) & np.isfinite(b)
    either = np.isfinite(a) | np.isfinite(b)
    idx = np.flatnonzero(both)
    if len(idx) == 0:
        return ("differs", None, None, None)
    start = int(idx[0])
    scale = float(np.mean(np.abs(b[both]))) or 1e-300
    err = np.zeros(len(a))
    with np.errstate(invalid="ignore", divide="ignore"):
        den = np.maximum(np.maximum(np.abs(a), np.abs(b)), scale)
        err[both] = np.abs(a[both] - b[both]) / den[both]
    # A row after the start where one answers and the other does not is a disagreement.
    lone = either & ~both
    lone[:start] = False
    err[lone] = np.inf
    compared = len(a) - start
    if not (err >= TOLERANCE).any():
        return ("agrees", start, 0, order(float(err.max())))
    # The level the two lines settle at: the largest error of the later half.
    floor = float(err[start + compared // 2:].max())
    if floor >= TOLERANCE:
        return ("differs", start, None, None)
    # The head that differs: up to the last row above ten times that level.
    limit = max(10.0 * floor, 1e-15)
    last = int(np.flatnonzero(err > limit)[-1])
    n = last - start + 1
    return ("seed", start, n, order(float(err[last + 1:].max())))


def first_finite(a):
    np = _np()
    idx = np.flatnonzero(np.isfinite(a))
    return int(idx[0]) if len(idx) else None


def data_columns():
    cols = candles()
    cols["median"] = [(h + lo) / 2.0 for h, lo in zip(cols["high"], cols["low"])]
    prev = [cols["close"][0]] + cols["close"][:-1]
    cols["change"] = [100.0 * (c / p - 1.0) for c, p in zip(cols["close"], prev)]
    for k in ("high", "low"):
        col = cols[k]
        cols[f"{k}_return"] = [float("nan")] + [c / p - 1.0 for c, p in zip(col[1:], col[:-1])]
    return cols


def _column(cols, names, key):
    if isinstance(key, int):
        return cols[key]
    return cols[names.index(key)]


@dataclasses.dataclass
class Result:
    row: Row
    call: str                      # the peer's call, with every argument
    our_call: str
    outputs: list                  # (our name, their name, factor, verdict tuple)


def run_row(row: Row, data) -> Result:
    import brenzo
    np = _np()
    feed = dict(row.feed)
    ours, obj = our_columns(row.cls, row.ours, data, feed)
    our_names = list(_our_output_names(row.cls) or ["value"])
    if row.peer == "ta-lib":
        theirs, their_names, params = None, None, None
        for func in row.func:
            cols, their_names, params = talib_columns(func, row.theirs, data, row.their_feed)
            theirs = cols if theirs is None else [t + c for t, c in zip(theirs, cols)]
        shown = ", ".join(f"{k}={v!r}" for k, v in params.items())
        call = " + ".join(f"{f}({shown})" for f in row.func)
    else:
        theirs, their_names = talipp_columns(row.func[0], row.theirs, data)
        call = f"{row.func[0]}({', '.join(repr(a) for a in row.theirs)})"
    our_call = repr(obj)
    if not our_call.startswith(row.cls):
        our_call = f"{row.cls}({', '.join(f'{k}={v!r}' for k, v in row.ours.items())})"
    pairs = row.outputs or [(0, 0)]
    outs = []
    for p in pairs:
        mine, its = p[0], p[1]
        how = p[2] if len(p) > 2 else {}
        a = _column(ours, our_names, mine)
        b = _column(theirs, their_names, its) * how.get("factor", 1.0)
        if how.get("shift"):
            # The peer's row r compared with our row r + shift; rows without a partner leave the comparison.
            k = how["shift"]
            a = a.copy()
            if k > 0:
                b = np.concatenate([np.full(k, np.nan), b[:-k]])
                a[:k] = np.nan
            else:
                b = np.concatenate([b[-k:], np.full(-k, np.nan)])
                a[k:] = np.nan
        if how.get("signal"):
            a, b = np.where(np.isfinite(a), 1.0, 0.0), np.where(b != 0, 1.0, 0.0)
        outs.append((our_names[mine] if isinstance(mine, int) else mine,
                     their_names[its] if isinstance(its, int) else its, how, compare(a, b)))
    return Result(row, call, our_call, outs)


def _our_output_names(cls):
    for entries in _families().values():
        if cls in entries:
            return entries[cls].get("outputs")
    return None


# ---- candlestick patterns ----

def _norm(name):
    return re.sub(r"[^A-Z0-9]", "", name.upper())


def pattern_rows():
    """One ta-lib row per candlestick class whose other names are ta-lib CDL
    functions (a class of two directions sums its two functions)."""
    import talib
    known = set(talib.get_functions())
    rows = []
    for cls, entry in _families().get("candlestick", {}).items():
        funcs = []
        for alias in entry.get("aliases", ()):
            n = _norm(alias)
            if n.startswith("CDL") and n in known and n not in funcs:
                funcs.append(n)
        if funcs:
            rows.append(Row(cls, "ta-lib", tuple(funcs), {}, {}, None, "", {}, {}, ""))
    return rows


def run_pattern(row: Row, data):
    import brenzo
    import talib
    np = _np()
    o, h, lo, c = (np.asarray(data[k], dtype=float) for k in ("open", "high", "low", "close"))
    ours = np.sign(np.nan_to_num(np.asarray(getattr(brenzo, row.cls)().batch(o, h, lo, c), dtype=float)))
    theirs = np.sign(sum(getattr(talib, f)(o, h, lo, c).astype(float) for f in row.func))
    return int((ours != 0).sum()), int((theirs != 0).sum()), int((ours != theirs).sum())


# ---- the page ----

PEERS = ("ta-lib", "talipp")
RANK = {"agrees": 0, "seed": 1, "differs": 2}


def to(bound: str) -> str:
    return "exactly" if bound == "exact" else "to " + bound


def verdict_text(v) -> str:
    kind, start, n, bound = v
    if kind == "agrees":
        return f"agrees from row {start}, {to(bound)}"
    if kind == "seed":
        return f"differs in the first {n} rows from row {start}, then agrees {to(bound)}"
    return "differs"


def summary(outputs) -> str:
    """One verdict for all the outputs of a row: the worst of them."""
    worst = max(outputs, key=lambda o: RANK[o[3][0]])[3][0]
    if worst == "agrees":
        bounds = [o[3][3] for o in outputs]
        return "agrees " + to(max(bounds, key=_bound_value))
    if worst == "seed":
        seeds = [o[3] for o in outputs if o[3][0] != "agrees"]
        n = max(v[2] for v in seeds)
        bound = max((o[3][3] for o in outputs), key=_bound_value)
        return f"differs in the first {n} rows, then agrees {to(bound)}"
    differing = [o[0] for o in outputs if o[3][0] == "differs"]
    if len(outputs) > 1 and len(differing) < len(outputs):
        return "differs in " + ", ".join(differing)
    return "differs"


def _bound_value(b: str) -> float:
    return 0.0 if b == "exact" else float(b[2:])


def rows(n: int, word: str = "row") -> str:
    return f"{n} {word}" + ("" if n == 1 else "s")


def pattern_summary(ours: int, theirs: int, mismatch: int) -> str:
    if mismatch == 0:
        return "agrees on every row" + (f" ({rows(ours, 'signal')})" if ours else " (neither finds the pattern here)")
    return f"differs on {rows(mismatch)}"


def render(results, patterns, versions) -> str:
    by_class = {}
    for r in results:
        by_class.setdefault(r.row.cls, {})[r.row.peer] = r
    for row, counts in patterns:
        by_class.setdefault(row.cls, {})["ta-lib"] = (row, counts)
    order = [name for fam in _families().values() for name in fam if name in by_class]
    tally = {p: {"agrees": 0, "seed": 0, "differs": 0} for p in PEERS}
    signals = {"agrees": 0, "differs": 0}
    lines = [
        "# brenzo beside ta-lib and talipp", "",
        "Written by `python tools/reference/peers.py` from runs of the three libraries; do not edit by hand. "
        "`tests/test_peers.py` runs it again where the peers are installed and checks every verdict.", "",
        f"Every class that has a counterpart in ta-lib ({versions['ta-lib']}) or talipp ({versions['talipp']}), "
        "by its name or one of the names it is also searched as in the [reference](reference.md), run on the same "
        f"seeded random walk of {ROWS:,} hourly candles (prices rounded to cents, seed {SEED}), our class at the "
        "peer's parameters (its defaults where it has them, mapped by meaning). Each output is compared on the rows "
        "where both answer; rows count from 0. The error of a row is relative to the larger of the two values and "
        "the mean magnitude of the peer's column, and is printed as a power of ten.", "",
        f"- **agrees**: every compared row within {TOLERANCE:g}.",
        "- **differs in the first N rows, then agrees**: the lines start apart (a different seed) and meet; after "
        "the first N rows the error stays within ten times the level of the later half.",
        "- **differs**: a different definition; the row says which, in the terms of ours. No value of ours is "
        "changed to match a peer.",
        "- Candlestick patterns compare signals: ta-lib's sign (it answers ±100 or ±200) against ours (±1) on "
        "every row.", "",
        "Where scale, order or row differ, the row maps the peer's column and says so.", "",
        "| class | ta-lib | talipp |", "|---|---|---|",
    ]
    body = []
    for cls in order:
        cells = []
        for peer in PEERS:
            got = by_class[cls].get(peer)
            if got is None:
                cells.append("—")
                continue
            if isinstance(got, tuple):
                text = pattern_summary(*got[1])
                signals["agrees" if got[1][2] == 0 else "differs"] += 1
            else:
                text = summary(got.outputs)
                kind = "seed" if text.startswith("differs in the first") else text.split(" ")[0]
                tally[peer][kind] += 1
            cells.append(text)
        lines.append(f"| [{cls}](#{anchor(cls)}) | {cells[0]} | {cells[1]} |")
        body += [f"### {cls}", ""]
        for peer in PEERS:
            got = by_class[cls].get(peer)
            if got is None:
                continue
            if isinstance(got, tuple):
                row, (ours, theirs, mismatch) = got
                detail = f"`{' + '.join(row.func)}` beside ours `{cls}()`: signals on {rows(ours)} (ours) and " \
                         f"{theirs} (ta-lib), different on {mismatch} of {ROWS:,}"
                if mismatch:
                    detail += f". Why: {PATTERN}"
                body.append(f"- **{peer}**: {pattern_summary(ours, theirs, mismatch)} · {detail}.")
                continue
            r = got
            parts = [f"`{r.call}` beside ours `{r.our_call}`"]
            if r.row.outputs:
                parts.append("outputs " + "; ".join(
                    f"[{o[0]} ↔ {o[1]}: {verdict_text(o[3])}]" for o in r.outputs))
            else:
                parts.append(f"[{verdict_text(r.outputs[0][3])}]")
            if r.row.note:
                parts.append(r.row.note)
            reason = REASONS.get((cls, peer), "")
            worst = max(RANK[o[3][0]] for o in r.outputs)
            if worst and reason:
                parts.append("why: " + reason)
            elif worst:
                raise SystemExit(f"no reason written for {cls} beside {peer}")
            body.append(f"- **{peer}**: {summary(r.outputs)} · " + "; ".join(parts) + ".")
        body.append("")
    counts = []
    for peer in PEERS:
        t = tally[peer]
        counts.append(f"Beside {peer}: {sum(t.values())} classes, {t['agrees']} agree, {t['seed']} differ in their "
                      f"first rows, {t['differs']} differ.")
    counts.append(f"Candlestick patterns beside ta-lib: {sum(signals.values())}, {signals['agrees']} give the same "
                  f"signals on every row, {signals['differs']} differ.")
    lines += ["", f"{len(order)} classes have a row. " + " ".join(counts), ""]
    return "\n".join(lines + body).rstrip() + "\n"


def anchor(name: str) -> str:
    return "".join(ch for ch in name.lower() if ch.isalnum() or ch in "-_")


@functools.lru_cache(maxsize=None)
def _families():
    sys.path.insert(0, str(HERE))
    import importlib
    from families import FAMILIES
    out = {}
    for name in FAMILIES:
        try:
            mod = importlib.import_module(f"families.{name}")
        except ImportError:
            continue
        out[name] = dict(mod.ENTRIES)
    return out


def installed_versions() -> dict:
    """The versions of the peers installed here, by the names the page uses."""
    import importlib.metadata as md
    return {"ta-lib": md.version("TA-Lib"), "talipp": md.version("talipp")}


def written_versions(text: str) -> dict:
    """The versions a page names for the peers it was written with."""
    return dict(re.findall(r"\b(ta-lib|talipp) \(([^)\s]+)\)", text))


def build() -> str:
    """The page, from fresh runs of the three libraries."""
    data = data_columns()
    results = [run_row(row, data) for row in TALIB + TALIPP]
    patterns = [(row, run_pattern(row, data)) for row in pattern_rows()]
    return render(results, patterns, installed_versions())


# ---- reading the page back ----

_ROW = re.compile(r"^- \*\*(ta-lib|talipp)\*\*: (.*?) · (.*)$")
_BOUND = r"(?:to )?(exactly|< 1e-\d+)"
_VERDICT = re.compile(r"agrees from row (\d+), " + _BOUND
                      + r"|differs in the first (\d+) rows from row (\d+), then agrees " + _BOUND
                      + r"|(differs)")


def verdicts(text: str) -> dict:
    """(class, peer) -> (summary, [(kind, start, n, bound) per output]) of a page."""
    out, cls = {}, None
    for line in text.splitlines():
        if line.startswith("### "):
            cls = line[4:].strip()
            continue
        m = _ROW.match(line)
        if not m or cls is None:
            continue
        peer, head, rest = m.groups()
        found = []
        exact = lambda b: "exact" if b == "exactly" else b  # noqa: E731
        for seg in re.findall(r"\[([^\[\]]*)\]", rest):
            v = _VERDICT.search(seg)
            if v is None:
                continue
            if v.group(1):
                found.append(("agrees", int(v.group(1)), 0, exact(v.group(2))))
            elif v.group(3):
                found.append(("seed", int(v.group(4)), int(v.group(3)), exact(v.group(5))))
            else:
                found.append(("differs", None, None, None))
        m = re.search(r"different on (\d+) of", rest)
        if m and not found:
            found.append(("signals", None, int(m.group(1)), None))
        out[(cls, peer)] = (head, found)
    return out


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="fail if the written page's verdicts are stale")
    args = ap.parse_args(argv)
    text = build()
    path = ROOT / PAGE
    if args.check:
        if not path.exists() or verdicts(path.read_text()) != verdicts(text):
            print(f"stale: {PAGE} (run python tools/reference/peers.py)", file=sys.stderr)
            return 1
        return 0
    path.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
