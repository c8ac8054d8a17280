"""Writes docs/peers.md: how the classes of brenzo that have a counterpart in
ta-lib or talipp compare with it, run on two seeded inputs: a random walk, and
a rough input with what the walk lacks (halts of one-price bars, held closes,
gaps, long trends, bars without volume).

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
  TOLERANCE and within ten times the level of the later half, and the first N
  rows are not (a different seed that the recursion forgets);
- "differs": neither (also where errors reach TOLERANCE but none passes ten
  times that level: no head sets the lines apart); the row says from which
  row and why, from our class's definition.

A verdict that holds on both inputs stands; where they part, the row gives
both and says why the rough input parts. Every mapping of one side to the
other (a scale, a peer parameter away from its default, shifted rows,
signals, another input column) follows the verdict it qualifies.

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
        _append(cols, i, open_, high, low, close, round(1000.0 * math.exp(rng.gauss(0.0, 0.5)), 3))
    return cols


def _append(cols, i, open_, high, low, close, volume):
    for k, v in zip(("open", "high", "low", "close", "volume"), (open_, high, low, close, volume)):
        cols[k].append(v)
    cols["timestamp"].append(START_MS + i * HOUR_MS)


ROUGH_SEED = 20240612


def rough_candles():
    """What the walk lacks, seeded the same way and in cents: stretches of one
    kind after another, drawn in turn:

    - walk: the walk's own bars, 20 to 80 of them;
    - halt: one-price bars (open = high = low = close) at the last close, 20 to
      60 of them, half the halts without volume;
    - pin: the close held while the bars keep a range, 15 to 40 bars;
    - gap: one bar that opens 3 % to 8 % away from the last close, either way;
    - trend: a geometric climb or fall of 0.3 % to 0.8 % a bar with a little
      noise, 100 to 250 bars.

    Besides, one bar in twenty-five trades no volume."""
    rng = random.Random(ROUGH_SEED)
    cols = {k: [] for k in ("open", "high", "low", "close", "volume", "timestamp")}
    close, i = 100.0, 0

    def bar(open_, high, low, close_, quiet=False):
        nonlocal i
        open_, high, low, close_ = (round(v, 2) for v in (open_, high, low, close_))
        high, low = max(high, open_, close_), min(low, open_, close_)
        volume = 0.0 if quiet or rng.random() < 0.04 else round(1000.0 * math.exp(rng.gauss(0.0, 0.5)), 3)
        _append(cols, i, open_, high, low, close_, volume)
        i += 1
        return close_

    while i < ROWS:
        kind = rng.choice(("walk", "walk", "halt", "pin", "gap", "trend"))
        if kind == "walk":
            for _ in range(rng.randint(20, 80)):
                open_ = close * (1.0 + rng.gauss(0.0, 0.002))
                c = open_ * math.exp(rng.gauss(0.0, 0.01))
                close = bar(open_, max(open_, c) * (1.0 + abs(rng.gauss(0.0, 0.004))),
                            min(open_, c) * (1.0 - abs(rng.gauss(0.0, 0.004))), c)
        elif kind == "halt":
            quiet = rng.random() < 0.5
            for _ in range(rng.randint(20, 60)):
                close = bar(close, close, close, close, quiet)
        elif kind == "pin":
            for _ in range(rng.randint(15, 40)):
                close = bar(close, close * (1.0 + abs(rng.gauss(0.0, 0.004))),
                            close * (1.0 - abs(rng.gauss(0.0, 0.004))), close)
        elif kind == "gap":
            open_ = close * (1.0 + rng.choice((-1.0, 1.0)) * rng.uniform(0.03, 0.08))
            c = open_ * math.exp(rng.gauss(0.0, 0.01))
            close = bar(open_, max(open_, c) * 1.002, min(open_, c) * 0.998, c)
        else:
            step = rng.choice((-1.0, 1.0)) * rng.uniform(0.003, 0.008)
            for _ in range(rng.randint(100, 250)):
                open_ = close
                c = close * math.exp(step + rng.gauss(0.0, 0.001))
                close = bar(open_, max(open_, c) * 1.001, min(open_, c) * 0.999, c)
        if i >= ROWS:
            break
    return {k: v[:ROWS] for k, v in cols.items()}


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
    mapping: str = ""            # a mapping no column or parameter shows, as a clause after the verdict


def T(cls, func, ours=None, theirs=None, outputs=None, reason="", feed=None, their_feed=None, note="", mapping=""):
    funcs = func if isinstance(func, tuple) else (func,)
    return Row(cls, "ta-lib", funcs, ours or {}, theirs or {}, outputs, reason, feed or {}, their_feed or {}, note,
               mapping)


def L(cls, ind, ours=None, theirs=(), outputs=None, reason="", note="", mapping=""):
    return Row(cls, "talipp", (ind,), ours or {}, tuple(theirs), outputs, reason, {}, {}, note, mapping)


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
    T("KAMA", "KAMA", {"er_period": 30, "fast": 2, "slow": 30},
      mapping="with ours at `er_period`=30 (default 10), as ta-lib's `timeperiod`"),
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
      note="talipp's %K smoothing set to 1 (ours has none)", mapping="with talipp's `k_smoothing_period`=1"),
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
      [(0, "value", {"factor": 100.0 * math.sqrt(252.0), "label": "talipp × 100 × √252"})],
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

# Why the rough input parts from the walk, in the terms of our class's definition; (class, peer).
ONE_PRICE = ("ours answers 0 on a one-price bar (open = high = low = close): every rule needs a range, and a range "
             "≤ 0 scores 0")
SEEDS_MEET = ("the rough input opens on a held close (100.00 for its first 15 bars), where every seed, ours and the "
              "peer's, is that close: the seeds meet from the start")
STOCHRSI_FLAT = ("over a held close the RSI is exactly 50.0 and the window's range 0, where ours answers 50.0; where "
                 "the window's RSI values differ by rounding noise only, ours answers the quotient of that noise")
CCI_FLAT = ("over a halt reached after motion the mean, from a running sum, keeps a rounding residue while the mean "
            "deviation is recomputed from the window: tp − mean and the deviation are the same residue, and ours "
            "answers ±1 / 0.015 = ±66.67 (0.0 only where the deviation is exactly 0)")
UO_FLAT = ("over a halt every true range is 0: a window whose true-range sum is exactly 0.0 scores its weight × 0.5 "
           "(2.0, 1.0, 0.5), and the running sums, never recomputed, can hold residues instead")
HT_ROUGH = ("the recursions of ours run from the first input with zeroed history (see why); on the rough input a "
            "halt or a held close arrives before that start difference dies out, and over it the components decay "
            "towards 0, so their ratios (period and phase) come from what is left of it")
FLAT_HL = "over a halt the window's highest high equals its lowest low, and ours answers "
PATTERNS_MEET = ("no bar of the rough input falls where the two definitions part (see why): its walk stretches are "
                 "short, and its halts, held closes and trends make none of the candles they read apart")
ROUGH = {
    # The seeds meet on the rough input's opening stretch.
    ("KAMA", "talipp"): SEEDS_MEET, ("VIDYA", "ta-lib"): SEEDS_MEET, ("MACD", "ta-lib"): SEEDS_MEET,
    ("MACDFIX", "ta-lib"): SEEDS_MEET,
    ("RSI", "talipp"): "the rough input opens on a held close: a constant series gives both Wilder averages 0, "
                       "and ours answers exactly 50.0 there (talipp 100) until the first change",
    # A window without range or without volume.
    ("Stochastic", "ta-lib"): FLAT_HL + "%K = 50.0 exactly (ta-lib 0); %D averages it",
    ("Stochastic", "talipp"): FLAT_HL + "%K = 50.0 exactly (talipp 100); %D averages it",
    ("WilliamsR", "ta-lib"): FLAT_HL + "−50.0 exactly (ta-lib 0)",
    ("WilliamsR", "talipp"): FLAT_HL + "−50.0 exactly (talipp another value, −81.6 at row 415)",
    ("StochRSI", "ta-lib"): STOCHRSI_FLAT + " (ta-lib 0)",
    ("StochRSI", "talipp"): STOCHRSI_FLAT + " (talipp 100)",
    ("CCI", "ta-lib"): CCI_FLAT + " (ta-lib 0)",
    ("CCI", "talipp"): CCI_FLAT + " (talipp the opposite sign)",
    ("UltimateOscillator", "ta-lib"): UO_FLAT, ("UltimateOscillator", "talipp"): UO_FLAT,
    ("ChoppinessIndex", "talipp"): FLAT_HL + "100.0 (talipp 0)",
    ("BalanceOfPower", "talipp"): "a one-price bar has no range, and ours answers 0.0 for it (talipp another value, "
                                  "−0.68 at row 402)",
    ("Vortex", "talipp"): "over a halt every true range is 0: ours answers (0.0, 0.0) where the sum of the true "
                          "ranges is exactly 0.0, the quotient of the sums' rounding residues otherwise",
    ("VWMA", "ta-lib"): "over a stretch without volume the volume sum is 0, and ours answers the plain mean of the "
                        "window's prices (ta-lib nothing)",
    ("VWMA", "talipp"): "over a stretch without volume the volume sum is 0, and ours answers the plain mean of the "
                        "window's prices",
    ("EaseOfMovement", "talipp"): "a bar without volume gives the value 0.0 instead of a division by zero",
    ("MarketFacilitationIndex", "ta-lib"): "a bar without volume answers nothing (NaN in `batch`) rather than 0",
    ("VolumeOscillator", "ta-lib"): "the two means are running sums rebuilt every `period` pushes: over a stretch "
                                    "without volume they hold rounding residues rather than 0, and ours answers "
                                    "their quotient (a slow mean of exactly 0 answers 0.0; ta-lib 0)",
    ("MFI", "ta-lib"): "equal typical prices that round apart: ours compares the typical prices as computed, "
                       "(high + low + close) / 3, so rows 8 and 9 ((100.21 + 99.83 + 100) / 3 and (100.17 + 99.87 "
                       "+ 100) / 3, one unit in the last place apart) count a fall, and the flows part from there",
    ("KAMA", "ta-lib"): "over a held close the volatility of the window is 0, and ours takes an efficiency ratio of "
                        "0 there (the slowest constant); the lines then stay apart for hundreds of rows",
    # Rounding residues of running sums over a window that has gone flat after motion.
    ("BollingerBandwidth", "ta-lib"): "over a halt reached after motion the running sums of the window keep a "
                                      "rounding residue until their exact rebuild every `period` pushes, so the "
                                      "deviation is about 3e-8 and the width about 1e-9 (ta-lib 0)",
    ("RogersSatchellVolatility", "ta-lib"): "over a halt reached after motion the running sum of the terms keeps a "
                                            "rounding residue until its exact re-sum, so ours answers about 1e-7 "
                                            "(ta-lib 0)",
    ("RogersSatchellVolatility", "talipp"): "a one-price bar's term is 0, and over a window of them ours answers "
                                            "0.0 once its sum is exact (talipp another value, 6.0 at row 421)",
    ("WaveTrend", "ta-lib"): "over a halt the deviation average decays towards 0, and ours answers a channel index "
                             "of exactly 0 once it is near zero; the averages carry that difference, by up to 4e-9, "
                             "for some rows after the halt",
    ("PearsonCorrelation", "ta-lib"): "rounding: over windows of a held close the variance is small against the "
                                      "prices, and the running co-moments of ours leave errors of about 1e-9 on two "
                                      "rows",
    # The recursions of the Hilbert transform: their start never dies out before a halt.
    ("HT_PHASOR", "ta-lib"): HT_ROUGH, ("HilbertDominantCycle", "ta-lib"): HT_ROUGH,
    ("HT_DCPHASE", "ta-lib"): HT_ROUGH + "; over a halt the phase's imaginary sum falls to |imag| ≤ 0.001, where "
                                         "ours answers a phase of 0 or 180",
    ("SineWave", "ta-lib"): HT_ROUGH + "; the sine is that of the phase, 0 or 180 over a halt",
    ("MAMA", "ta-lib"): "the rough input opens on a held close, where ours seeds `mama` and `fama` with the "
                        "smoothed prices, 100.0, and stays there (ta-lib 99.9997 at row 32); " + HT_ROUGH,
    ("KVO", "talipp"): "the lines never meet: the rough input's halts and held closes bring ours's rules for an "
                       "unchanged high + low + close (the stored trend kept and the range added to the cumulative "
                       "range) and for a zero cumulative range (a force of 0.0) into play again and again, before "
                       "the seed difference has died out",
    # Candlestick patterns.
    ("TwoCrows", "ta-lib"): "ours asks nothing of bar 1 but that it is white: at row 269 bar 1 (row 267) is a "
                            "white body of 0.78 after the taller bars of a climb, and ta-lib takes no pattern there",
    ("TasukiGap", "ta-lib"): "the colour of bar 1 chooses ours's test: at row 1978 bar 1 (row 1976) is white by one "
                             "cent (21.53 to 21.54), so only the upward form is tried, and bar 2 is black; ta-lib "
                             "signals the downward form",
    ("OnNeck", "ta-lib"): PATTERNS_MEET, ("Thrusting", "ta-lib"): PATTERNS_MEET,
    ("RisingThreeMethods", "ta-lib"): PATTERNS_MEET, ("Tristar", "ta-lib"): PATTERNS_MEET,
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
    # Fed one value at a time, so a value the peer raises on is known by its row; the rows from it on stay empty.
    ind = cls(*args)
    raised = None
    for i, v in enumerate(values):
        try:
            ind.add(v)
        except ArithmeticError as e:
            raised = (i, type(e).__name__)
            break
    kept = len(values) if raised is None else raised[0]
    out = list(ind)[:kept] + [None] * (len(values) - kept)
    first = next((v for v in out if v is not None), None)
    if first is not None and dataclasses.is_dataclass(first):
        names = [f.name for f in dataclasses.fields(first)]
        cols = [np.array([_number(None if v is None else getattr(v, n)) for v in out]) for n in names]
        return cols, names, raised
    return [np.array([np.nan if v is None else float(v) for v in out])], ["value"], raised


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
    "seed" or "differs"; start the first row where both answer. For "seed" n
    counts the rows that differ at the head and bound is the order of the
    error after them; for "differs" n is the first row at or above TOLERANCE
    and bound the order of the largest error ("alone" where one answers and
    the other does not)."""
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
    bad = np.flatnonzero(err >= TOLERANCE)
    if len(bad) == 0:
        return ("agrees", start, 0, order(float(err.max())))
    worst = float(err.max())
    differs = ("differs", start, int(bad[0]), "alone" if math.isinf(worst) else order(worst))
    # The level the two lines settle at: the largest error of the later half.
    floor = float(err[start + compared // 2:].max())
    if floor >= TOLERANCE:
        return differs
    # The head that differs: up to the last row above ten times that level. Where no row passes it, the rows at
    # or above TOLERANCE are within ten times the level the lines settle at: no head sets them apart, and the
    # lines do not agree either.
    above = np.flatnonzero(err > max(10.0 * floor, 1e-15))
    if len(above) == 0:
        return differs
    # "then agrees" holds to its word: the head also takes in any later row at or above TOLERANCE.
    last = max(int(above[-1]), int(bad[-1]))
    return ("seed", start, last - start + 1, order(float(err[last + 1:].max())))


def first_finite(a):
    np = _np()
    idx = np.flatnonzero(np.isfinite(a))
    return int(idx[0]) if len(idx) else None


def data_columns(cols=None):
    cols = candles() if cols is None else cols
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
    our_call: str                  # ours, with every argument
    mapping: list                  # what the comparison maps, each a short clause
    runs: dict                     # input -> Run


@dataclasses.dataclass
class Run:
    outputs: list                  # (our name, their name, how, verdict tuple)
    raised: object = None          # (row, exception name) where talipp raised


def our_call_text(cls, args) -> str:
    """Our constructor call with every argument: those given, then the defaults."""
    import inspect
    import brenzo
    try:
        params = inspect.signature(getattr(brenzo, cls)).parameters.values()
    except (TypeError, ValueError):
        params = ()
    shown = {p.name: args.get(p.name, p.default) for p in params}
    shown.update(args)
    return f"{cls}({', '.join(f'{k}={v!r}' for k, v in shown.items())})"


# How a data column fed in place of the usual one is named in the page.
COLUMN_TEXT = {"median": "the median price (high + low) / 2", "change": "the close's percent change",
               "low_return": "the simple returns of low", "high_return": "the simple returns of high"}


def mapping_parts(row: Row, pairs, changed) -> list:
    """Every way the row maps one side to the other, as clauses that follow
    a verdict: "agrees to < 1e-12, once talipp ÷ 100". `changed` holds the
    peer's parameters set away from its defaults, (name, value, default)."""
    peer = row.peer
    parts = []
    if changed:
        parts.append(f"with {peer}'s " + ", ".join(f"`{k}`={v!r} (default {d!r})" for k, v, d in changed))
    if row.mapping:
        parts.append(row.mapping)
    hows = [(p[1], p[2]) for p in pairs if len(p) > 2]
    factors = sorted({h["factor"] for _, h in hows if "factor" in h})
    for f in factors:
        label = next((h.get("label") for _, h in hows if h.get("factor") == f and h.get("label")), None)
        if label is None:
            label = f"{peer} × {f:g}" if f > 1 else f"{peer} ÷ {1.0 / f:g}"
        parts.append(f"once {label}")
    shifts = [(name, h["shift"]) for name, h in hows if h.get("shift")]
    if shifts:
        parts.append(f"once {peer}'s " + ", ".join(
            f"`{name}` moved {rows(abs(k))} {'later' if k > 0 else 'earlier'}" for name, k in shifts))
    if any(h.get("signal") for _, h in hows):
        parts.append("as signals")
    ours = sorted(set(row.feed.values()))
    theirs = sorted(set(row.their_feed.values()))
    if ours and ours == theirs:
        parts.append("both fed " + " and ".join(COLUMN_TEXT[c] for c in ours))
    else:
        if ours:
            parts.append("ours fed " + " and ".join(f"{COLUMN_TEXT[c]} as `{k}`" for k, c in row.feed.items()))
        if theirs:
            parts.append(f"{peer} fed " + " and ".join(COLUMN_TEXT[c] for c in theirs))
    return parts


def run_row(row: Row, inputs: dict) -> Result:
    np = _np()
    our_names = list(_our_output_names(row.cls) or ["value"])
    pairs = row.outputs or [(0, 0)]
    runs, call, changed = {}, None, []
    for name, data in inputs.items():
        ours, _ = our_columns(row.cls, row.ours, data, dict(row.feed))
        raised = None
        if row.peer == "ta-lib":
            theirs, their_names, params = None, None, None
            for func in row.func:
                cols, their_names, params = talib_columns(func, row.theirs, data, row.their_feed)
                theirs = cols if theirs is None else [t + c for t, c in zip(theirs, cols)]
            shown = ", ".join(f"{k}={v!r}" for k, v in params.items())
            call = " + ".join(f"{f}({shown})" for f in row.func)
        else:
            theirs, their_names, raised = talipp_columns(row.func[0], row.theirs, data)
            call = f"{row.func[0]}({', '.join(repr(a) for a in row.theirs)})"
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
        runs[name] = Run(outs, raised)
    if row.peer == "ta-lib":
        defaults = talib_defaults(row.func[0])
        changed = [(k, v, defaults[k]) for k, v in row.theirs.items() if k in defaults and defaults[k] != v]
    named = [(p[0], their_names[p[1]] if isinstance(p[1], int) else p[1]) + tuple(p[2:]) for p in pairs]
    return Result(row, call, our_call_text(row.cls, row.ours), mapping_parts(row, named, changed), runs)


def talib_defaults(func) -> dict:
    import talib.abstract as abstract
    return dict(abstract.Function(func).info["parameters"])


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


@dataclasses.dataclass
class Signals:
    ours: int                      # rows where ours signals
    theirs: int                    # rows where ta-lib signals
    mismatch: int                  # rows where the signs differ
    first: object = None           # the first of them
    one_price: int = 0             # of them, the one-price bars (open = high = low = close)


def run_pattern(row: Row, data) -> Signals:
    import brenzo
    import talib
    np = _np()
    o, h, lo, c = (np.asarray(data[k], dtype=float) for k in ("open", "high", "low", "close"))
    ours = np.sign(np.nan_to_num(np.asarray(getattr(brenzo, row.cls)().batch(o, h, lo, c), dtype=float)))
    theirs = np.sign(sum(getattr(talib, f)(o, h, lo, c).astype(float) for f in row.func))
    off = np.flatnonzero(ours != theirs)
    flat = (o == h) & (h == lo) & (lo == c)
    return Signals(int((ours != 0).sum()), int((theirs != 0).sum()), len(off),
                   int(off[0]) if len(off) else None, int(flat[off].sum()))


# ---- the page ----

PEERS = ("ta-lib", "talipp")
INPUTS = ("walk", "rough")
ON = {"walk": "on the walk", "rough": "on the rough input"}
RANK = {"agrees": 0, "seed": 1, "differs": 2}


def to(bound: str) -> str:
    return "exactly" if bound == "exact" else "to " + bound


def verdict_text(v) -> str:
    kind, start, n, bound = v
    if kind == "agrees":
        return f"agrees from row {start}, {to(bound)}"
    if kind == "seed":
        return f"differs in the first {n} rows from row {start}, then agrees {to(bound)}"
    if start is None:
        return "differs: no row where both answer"
    if bound == "alone":
        return f"differs from row {n}, where one answers and the other does not"
    return f"differs from row {n}, largest error {bound}"


def summary(outputs) -> str:
    """One verdict for all the outputs of a row on one input: the worst of them."""
    worst = max(outputs, key=lambda o: RANK[o[3][0]])[3][0]
    if worst == "agrees":
        bounds = [o[3][3] for o in outputs]
        return "agrees " + to(max(bounds, key=_bound_value))
    if worst == "seed":
        seeds = [o[3] for o in outputs if o[3][0] != "agrees"]
        n = max(v[2] for v in seeds)
        bound = max((o[3][3] for o in outputs), key=_bound_value)
        return f"differs in the first {n} rows, then agrees {to(bound)}"
    differing = [o for o in outputs if o[3][0] == "differs"]
    text = "differs"
    if len(outputs) > 1 and len(differing) < len(outputs):
        text += " in " + ", ".join(o[0] for o in differing)
    firsts = [o[3][2] for o in differing if o[3][2] is not None]
    return text + (f" from row {min(firsts)}" if firsts else "")


def worst_kind(outputs) -> str:
    return max((o[3][0] for o in outputs), key=RANK.get)


def head(r: Result) -> str:
    """The verdict of a row over both inputs: one that holds on both stands;
    where they part, each input's. Then what the row maps."""
    runs = [r.runs[i].outputs for i in INPUTS]
    kinds = [worst_kind(o) for o in runs]
    if len(set(kinds)) == 1 and kinds[0] != "differs":
        outs = [o for run in runs for o in run]
        bound = max((o[3][3] for o in outs), key=_bound_value)
        if kinds[0] == "agrees":
            text = "agrees " + to(bound)
        else:
            n = [max(o[3][2] for o in run if o[3][0] == "seed") for run in runs]
            text = (f"differs in the first {n[0]} rows of the walk and {n[1]} of the rough input, "
                    f"then agrees {to(bound)}")
    elif len(set(kinds)) == 1:
        texts = [summary(run).split(" from row")[0] for run in runs]
        text = texts[0] if texts[0] == texts[1] else "differs"
    else:
        text = "; ".join(f"{summary(run)} {ON[i]}" for i, run in zip(INPUTS, runs))
    return ", ".join([text] + r.mapping)


def _bound_value(b: str) -> float:
    return 0.0 if b == "exact" else math.inf if b in ("alone", None) else float(b[2:])


def rows(n: int, word: str = "row") -> str:
    return f"{n} {word}" + ("" if n == 1 else "s")


def pattern_summary(s: Signals) -> str:
    if s.mismatch == 0:
        return "agrees on every row" + (f" ({rows(s.ours, 'signal')})" if s.ours else " (neither finds the pattern)")
    return f"differs on {rows(s.mismatch)}"


def pattern_head(runs: dict) -> str:
    walk, rough = runs["walk"], runs["rough"]
    if walk.mismatch == 0 and rough.mismatch == 0:
        return "agrees on every row of both inputs"
    if walk.mismatch and rough.mismatch:
        return f"differs on {rows(walk.mismatch)} of the walk and {rough.mismatch} of the rough input"
    return "; ".join(f"{pattern_summary(runs[i])} {ON[i]}" for i in INPUTS)


def pattern_detail(s: Signals) -> str:
    text = f"signals on {rows(s.ours)} (ours) and {s.theirs} (ta-lib), different on {s.mismatch} of {ROWS:,}"
    if s.mismatch:
        text += f" from row {s.first}"
    if s.one_price:
        text += f", {s.one_price} of them one-price bars"
    return text


INTRO = """\
Every class that has a counterpart in ta-lib ({talib}) or talipp ({talipp}), by its name or one of the names it is \
also searched as in the [reference](reference.md), run on two seeded inputs of {rows:,} hourly candles each, prices \
in cents, our class at the peer's parameters (its defaults where it has them, mapped by meaning):

- **the walk** (seed {seed}): a random walk, every bar with a range and a volume;
- **the rough input** (seed {rough_seed}): what the walk lacks, stretches drawn in turn: the walk's own bars; halts \
of one-price bars (open = high = low = close), half of them without volume; a held close while the bars keep a \
range; single bars that open 3 % to 8 % away from the last close; geometric climbs and falls of 0.3 % to 0.8 % a \
bar; and one bar in twenty-five without volume.

Each output is compared on the rows where both answer; rows count from 0. The error of a row is relative to the \
larger of the two values and the mean magnitude of the peer's column, and is printed as a power of ten.

- **agrees**: every compared row within {tol:g}.
- **differs in the first N rows, then agrees**: the lines start apart (a different seed) and meet; after the first \
N rows every error is within {tol:g} and within ten times the level of the later half.
- **differs**: neither; the row says from which row, and why in the terms of ours. Where the largest errors are no \
larger than ten times the level of the later half yet reach {tol:g}, no head sets the lines apart: that too differs.
- A verdict that holds on both inputs stands; where the inputs part, the row gives each input's verdict, and why \
the rough input parts.
- Candlestick patterns compare signals: ta-lib's sign (it answers ±100 or ±200) against ours (±1) on every row.
- No value of ours is changed to match a peer.

Where a row maps one side to the other (a scale, a peer parameter away from its default, rows shifted, signals, \
another input column), the verdict says so: "agrees to < 1e-12, once talipp ÷ 100" agrees only after that mapping.
"""


def why(r: Result) -> list:
    """The reasons a row owes: why it differs on the walk, and why the rough input parts from the walk."""
    cls, peer = r.row.cls, r.row.peer
    kinds = {i: worst_kind(r.runs[i].outputs) for i in INPUTS}
    out = []
    if kinds["walk"] != "agrees":
        reason = REASONS.get((cls, peer))
        if reason is None:
            raise SystemExit(f"no reason written for {cls} beside {peer}")
        out.append("why: " + reason)
    out += rough_why(cls, peer, kinds["walk"] != kinds["rough"])
    return out


def rough_why(cls, peer, parted: bool, known=()) -> list:
    """Why the rough input parts from the walk: the reasons `known` from the
    run itself, then the one written for the row; a row whose inputs part
    owes one of them."""
    reasons = list(known) + ([ROUGH[(cls, peer)]] if (cls, peer) in ROUGH else [])
    if parted and not reasons:
        raise SystemExit(f"no reason written for {cls} beside {peer} on the rough input")
    return ["why on the rough input: " + "; ".join(reasons)] if reasons else []


def render(results, patterns, versions) -> str:
    by_class = {}
    for r in results:
        by_class.setdefault(r.row.cls, {})[r.row.peer] = r
    for row, runs in patterns:
        by_class.setdefault(row.cls, {})["ta-lib"] = (row, runs)
    order = [name for fam in _families().values() for name in fam if name in by_class]
    tally = {p: {"agrees": 0, "seed": 0, "differs": 0, "parts": 0} for p in PEERS}
    signals = {"agrees": 0, "differs": 0, "parts": 0}
    lines = [
        "# brenzo beside ta-lib and talipp", "",
        "Written by `python tools/reference/peers.py` from runs of the three libraries; do not edit by hand. "
        "`tests/test_peers.py` runs it again where the peers are installed and checks every verdict.", "",
        INTRO.format(talib=versions["ta-lib"], talipp=versions["talipp"], rows=ROWS, seed=SEED,
                     rough_seed=ROUGH_SEED, tol=TOLERANCE),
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
                runs = got[1]
                text = pattern_head(runs)
                same = {runs[i].mismatch == 0 for i in INPUTS}
                signals["parts" if len(same) > 1 else "agrees" if same == {True} else "differs"] += 1
            else:
                text = head(got)
                kinds = {worst_kind(got.runs[i].outputs) for i in INPUTS}
                tally[peer]["parts" if len(kinds) > 1 else kinds.pop()] += 1
            cells.append(text)
        lines.append(f"| [{cls}](#{anchor(cls)}) | {cells[0]} | {cells[1]} |")
        body += [f"### {cls}", ""]
        for peer in PEERS:
            got = by_class[cls].get(peer)
            if got is None:
                continue
            if isinstance(got, tuple):
                row, runs = got
                parts = [f"`{' + '.join(row.func)}` beside ours `{our_call_text(cls, {})}`"]
                parts += [f"{ON[i]} [{pattern_detail(runs[i])}]" for i in INPUTS]
                if runs["walk"].mismatch:
                    parts.append("why: " + PATTERN)
                parts += rough_why(cls, peer, (runs["walk"].mismatch == 0) != (runs["rough"].mismatch == 0),
                                   [ONE_PRICE] if runs["rough"].one_price else [])
                body.append(f"- **{peer}**: {pattern_head(runs)} · " + "; ".join(parts) + ".")
                continue
            r = got
            parts = [f"`{r.call}` beside ours `{r.our_call}`"]
            for i in INPUTS:
                run = r.runs[i]
                if r.row.outputs:
                    segs = " ".join(f"[{o[0]} ↔ {o[1]}: {verdict_text(o[3])}]" for o in run.outputs)
                else:
                    segs = f"[{verdict_text(run.outputs[0][3])}]"
                parts.append(f"{ON[i]} {segs}")
                if run.raised:
                    parts.append(f"{peer} raises {run.raised[1]} on row {run.raised[0]} of {ON[i][3:]} and answers "
                                 "nothing after it")
            if r.row.note:
                parts.append(r.row.note)
            parts += why(r)
            body.append(f"- **{peer}**: {head(r)} · " + "; ".join(parts) + ".")
        body.append("")
    counts = []
    for peer in PEERS:
        t = tally[peer]
        counts.append(f"Beside {peer}: {sum(t.values())} classes; on both inputs {t['agrees']} agree, {t['seed']} "
                      f"differ in their first rows, {t['differs']} differ; {t['parts']} part between the inputs.")
    counts.append(f"Candlestick patterns beside ta-lib: {sum(signals.values())}; {signals['agrees']} give the same "
                  f"signals on every row of both inputs, {signals['differs']} differ on both, {signals['parts']} "
                  "part between the inputs.")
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


def inputs() -> dict:
    return {"walk": data_columns(candles()), "rough": data_columns(rough_candles())}


def build() -> str:
    """The page, from fresh runs of the three libraries on both inputs."""
    data = inputs()
    results = [run_row(row, data) for row in TALIB + TALIPP]
    patterns = [(row, {i: run_pattern(row, data[i]) for i in INPUTS}) for row in pattern_rows()]
    return render(results, patterns, installed_versions())


# ---- reading the page back ----

_ROW = re.compile(r"^- \*\*(ta-lib|talipp)\*\*: (.*?) · (.*)$")
_BOUND = r"(?:to )?(exactly|< 1e-?\d+)"
_VERDICT = re.compile(r"agrees from row (\d+), " + _BOUND
                      + r"|differs in the first (\d+) rows from row (\d+), then agrees " + _BOUND
                      + r"|differs from row (\d+), (?:largest error (< 1e-?\d+)|where one answers)"
                      + r"|(differs)")
_INPUT = re.compile(r"on (the walk|the rough input) ((?:\[[^\[\]]*\] ?)+)")


def _verdict(seg: str):
    v = _VERDICT.search(seg)
    if v is None:
        m = re.search(r"different on (\d+) of [\d,]+(?: from row (\d+))?", seg)
        return None if m is None else ("signals", int(m.group(2)) if m.group(2) else None, int(m.group(1)), None)
    exact = lambda b: "exact" if b == "exactly" else b  # noqa: E731
    if v.group(1):
        return ("agrees", int(v.group(1)), 0, exact(v.group(2)))
    if v.group(3):
        return ("seed", int(v.group(4)), int(v.group(3)), exact(v.group(5)))
    if v.group(6):
        return ("differs", None, int(v.group(6)), v.group(7) or "alone")
    return ("differs", None, None, None)


def verdicts(text: str) -> dict:
    """(class, peer) -> (summary, {input: [(kind, start, n, bound) per output]}) of a page. The start of a
    "differs" is not printed and reads None."""
    out, cls = {}, None
    names = {"the walk": "walk", "the rough input": "rough"}
    for line in text.splitlines():
        if line.startswith("### "):
            cls = line[4:].strip()
            continue
        m = _ROW.match(line)
        if not m or cls is None:
            continue
        peer, summary_text, rest = m.groups()
        found = {}
        for inp, segs in _INPUT.findall(rest):
            found[names[inp]] = [v for v in map(_verdict, re.findall(r"\[([^\[\]]*)\]", segs)) if v is not None]
        out[(cls, peer)] = (summary_text, found)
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
