"""Writes docs/peers.md: how the classes of brenzo that have a counterpart in
ta-lib or talipp compare with it, run on three seeded inputs: a random walk;
a rough input with what the walk lacks (halts of one-price bars, held closes,
gaps, long trends, bars without volume); and a thin market (minute bars on a
price grid, a third of them without volume, runs of one-price bars).

    python tools/reference/peers.py            # rewrite docs/peers.md
    python tools/reference/peers.py --check    # fail if any line of the page differs from a fresh one

Needs brenzo, ta-lib (`import talib`) and talipp. Each row builds our class and
the peer's at the same parameters (the peer's defaults, mapped by meaning),
feeds both the same candles and compares each output column on the rows where
both answer. Errors are relative to the larger of the two values and the mean
magnitude of the peer's column (so a line that crosses zero is not judged by
its smallest values), and are printed as a power of ten, which does not churn
across machines. A row parts where its error reaches TOLERANCE, or where one
side answers and the other does not; the outputs of a row part where any of
them parts.

- "agrees": no row parts;
- "differs in the first N rows, then agrees": the parting rows start at the
  first compared row and end before the lines meet, and none parts later;
- "differs on K rows from row R": any other parting, with or after such a
  head. Parting rows are grouped in spans: a row joins the span before it
  unless more agreeing rows lie between them than the span has rows, or its
  error rises JUMP times above the JUMP_ROWS rows before it.

Every parting row is explained by the first reason of its row whose condition
holds on it (REASONS; PATTERN_REASONS and PATTERN_COMMON for candlestick
patterns): a condition that follows from our class's definition and that the
generator tests on the rows, such as a window without range or volume, a
one-price bar, typical prices that round apart, a plain formula of ours that
agrees with ours, ours within OURS_EXACT of the exact value where the peer is
not (EXACT), or the two sides agreeing once fed the input after a burn-in (a
start difference). The page gives how many parting rows each reason covers on
each input, and counts the rows no reason covers as not explained; nothing is
asserted that is not tested on the rows it claims.

Candlestick patterns compare signals: the peer's sign (it answers ±100 or
±200) against ours (±1); a pattern neither side finds on an input says so.

`--check` regenerates the page and compares every line with the written one:
only a bound (a power of ten) may move one decade either way.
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
    return {k: list(v) for k, v in _walk().items()}


@functools.lru_cache(maxsize=None)
def _walk():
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


THIN_SEED = 20240613
TICK = 0.05
MINUTE_MS = 60_000


def thin_candles():
    """What a thin market gives: minute bars on a price grid of 0.05 (near
    40.00), drawn in stretches of one kind after another:

    - quiet: 3 to 30 minutes without a trade, each a one-price bar at the last
      close without volume;
    - trading: 5 to 40 minutes of bars that open a tick from the last close
      (or at it) and move a few ticks, one in five of them a single trade (a
      one-price bar with volume).

    About a third of the bars have no volume. Volumes are round lots."""
    rng = random.Random(THIN_SEED)
    cols = {k: [] for k in ("open", "high", "low", "close", "volume", "timestamp")}
    last, i = 800, 0  # prices in ticks

    def bar(o, h, lo, c, volume):
        nonlocal i
        for k, v in zip(("open", "high", "low", "close"), (o, h, lo, c)):
            cols[k].append(round(v * TICK, 2))
        cols["volume"].append(float(volume))
        cols["timestamp"].append(START_MS + i * MINUTE_MS)
        i += 1

    while i < ROWS:
        if i > 0 and rng.random() < 0.38:
            for _ in range(rng.randint(3, 30)):
                bar(last, last, last, last, 0)
        else:
            for _ in range(rng.randint(5, 40)):
                o = last + rng.choice((-1, 0, 0, 1))
                volume = 100 * rng.randint(1, 20)
                if rng.random() < 0.2:
                    bar(o, o, o, o, volume)
                    last = o
                    continue
                c = o + rng.randint(-3, 3)
                bar(o, max(o, c) + rng.randint(0, 2), min(o, c) - rng.randint(0, 2), c, volume)
                last = c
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

# REASONS: see the section on why rows part.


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


# A rise of the error by this factor over the rows just before starts a new span while the lines are still apart:
# a second cause has parted them again before the first one died out.
JUMP = 1e3
JUMP_ROWS = 10


@dataclasses.dataclass
class Span:
    """A stretch of parting rows (error at or above TOLERANCE): from `first`
    to `last`, `rows` of them parting."""
    first: int
    last: int
    rows: int
    head: bool = False           # starts at the first compared row, and the lines meet after it


@dataclasses.dataclass
class Comparison:
    start: object                # the first row where both answer (None: no such row)
    err: object                  # the error of each row: 0 before `start`, inf where only one answers
    spans: list
    rows: int                    # rows of the input

    @property
    def parting(self):
        return _np().flatnonzero(self.err >= TOLERANCE)

    @property
    def head(self):
        return self.spans[0] if self.spans and self.spans[0].head else None

    @property
    def kind(self) -> str:
        if self.start is None:
            return "none"
        if not self.spans:
            return "agrees"
        return "seed" if len(self.spans) == 1 and self.spans[0].head else "differs"

    def bound(self, rows=None) -> str:
        """The order of the largest finite error: of every row, or of `rows` (a mask or indices)."""
        np = _np()
        e = self.err if rows is None else self.err[rows]
        e = e[np.isfinite(e)]
        return order(float(e.max())) if len(e) else "exact"

    def after_head(self):
        np = _np()
        mask = np.zeros(len(self.err), dtype=bool)
        mask[self.start:] = True
        if self.head is not None:
            mask[:self.head.last + 1] = False
        return mask


def errors(a, b):
    """The error of each row, relative to the larger of the two values and the
    mean magnitude of the peer's column; inf where only one answers (after the
    first row where both do). Answers (start, err)."""
    np = _np()
    both = np.isfinite(a) & np.isfinite(b)
    either = np.isfinite(a) | np.isfinite(b)
    err = np.zeros(len(a))
    idx = np.flatnonzero(both)
    if len(idx) == 0:
        return None, err
    start = int(idx[0])
    scale = float(np.mean(np.abs(b[both]))) or 1e-300
    with np.errstate(invalid="ignore", divide="ignore"):
        den = np.maximum(np.maximum(np.abs(a), np.abs(b)), scale)
        err[both] = np.abs(a[both] - b[both]) / den[both]
    lone = either & ~both
    lone[:start] = False
    err[lone] = np.inf
    return start, err


def spans_of(err, start, jumps=True) -> list:
    """The parting rows of `err` grouped into spans. A parting row joins the
    span before it unless the agreeing rows between them outnumber that span's
    rows so far, or the lines are still apart (an error of TOLERANCE or more
    among the JUMP_ROWS rows before it) and its error rises JUMP times above
    every error of those rows. The first span is the head when it starts at
    `start` and the lines meet after it, for at least as many rows as it is
    long."""
    np = _np()
    if start is None:
        return []
    bad = np.flatnonzero(err >= TOLERANCE)
    # The largest error of the JUMP_ROWS rows before each row (from `start` on).
    before = np.full(len(err), -1.0)
    if jumps and len(bad):
        padded = np.concatenate([np.full(JUMP_ROWS, -1.0), np.where(np.arange(len(err)) >= start, err, -1.0)])
        before = np.lib.stride_tricks.sliding_window_view(padded[:-1], JUMP_ROWS).max(axis=1)
    spans = []
    for r in bad.tolist():
        if spans:
            s = spans[-1]
            jump = jumps and before[r] >= TOLERANCE and err[r] > JUMP * before[r]
            if r - s.last - 1 <= s.last - s.first + 1 and not jump:
                s.last, s.rows = r, s.rows + 1
                continue
        spans.append(Span(r, r, 1))
    if spans and spans[0].first == start:
        # The lines meet after it: at least as many agreeing rows follow it, up to the next span or the end, as
        # the head is long.
        first = spans[0]
        nxt = spans[1].first if len(spans) > 1 else len(err)
        first.head = nxt - first.last - 1 >= first.last - first.first + 1
    return spans


def compare(a, b) -> Comparison:
    start, err = errors(a, b)
    return Comparison(start, err, spans_of(err, start), len(a))


def combine(comparisons) -> Comparison:
    """One comparison for several outputs of a row: a row parts where any output parts."""
    np = _np()
    starts = [c.start for c in comparisons if c.start is not None]
    if not starts:
        return Comparison(None, np.zeros(comparisons[0].rows), [], comparisons[0].rows)
    err = np.max(np.vstack([c.err for c in comparisons]), axis=0)
    start = min(starts)
    return Comparison(start, err, spans_of(err, start), len(err))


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
    outputs: list                  # (our name, their name, how, Comparison)
    raised: object = None          # (row, exception name) where talipp raised
    combined: object = None        # the outputs' Comparison together: a row parts where any output parts
    why: object = None             # Why: the parting rows each reason covers, and those none covers
    case: object = None            # what the reasons read
    reasons: list = dataclasses.field(default_factory=list)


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


def run_columns(row: Row, data: dict):
    """Both sides on one input: the compared columns, (our name, their name, how, ours, theirs) per output, what
    the peer raised (talipp), the peer's call and its output names."""
    np = _np()
    our_names = list(_our_output_names(row.cls) or ["value"])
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
    out = []
    for p in row.outputs or [(0, 0)]:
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
        out.append((our_names[mine] if isinstance(mine, int) else mine,
                    their_names[its] if isinstance(its, int) else its, how, a, b))
    return out, raised, call, their_names


def run_row(row: Row, inputs: dict) -> Result:
    runs, call, changed, their_names = {}, None, [], None
    for name, data in inputs.items():
        columns, raised, call, their_names = run_columns(row, data)
        outs = [(o[0], o[1], o[2], compare(o[3], o[4])) for o in columns]
        combined = combine([o[3] for o in outs])
        case = Case(row, data, [(o[3], o[4]) for o in columns], combined, [o[0] for o in outs])
        reasons = list(REASONS.get((row.cls, row.peer), ())) + ([PEER_ROUNDS] if row.cls in EXACT else [])
        if raised is not None:
            reasons.insert(0, stopped(row.peer, *raised))
        runs[name] = Run(outs, raised, combined, explain(case, reasons), case, reasons)
    if row.peer == "ta-lib":
        defaults = talib_defaults(row.func[0])
        changed = [(k, v, defaults[k]) for k, v in row.theirs.items() if k in defaults and defaults[k] != v]
    named = [(p[0], their_names[p[1]] if isinstance(p[1], int) else p[1]) + tuple(p[2:])
             for p in row.outputs or [(0, 0)]]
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
    why: object = None             # Why: the parting rows each reason covers
    case: object = None
    reasons: list = dataclasses.field(default_factory=list)


def pattern_signs(row: Row, data):
    import brenzo
    import talib
    np = _np()
    o, h, lo, c = (np.asarray(data[k], dtype=float) for k in ("open", "high", "low", "close"))
    ours = np.sign(np.nan_to_num(np.asarray(getattr(brenzo, row.cls)().batch(o, h, lo, c), dtype=float)))
    theirs = np.sign(sum(getattr(talib, f)(o, h, lo, c).astype(float) for f in row.func))
    return ours, theirs


def run_pattern(row: Row, data) -> Signals:
    np = _np()
    ours, theirs = pattern_signs(row, data)
    off = np.flatnonzero(ours != theirs)
    err = (ours != theirs).astype(float)
    comparison = Comparison(0, err, spans_of(err, 0), len(err))
    case = Case(row, data, [(ours, theirs)], comparison, ["value"])
    reasons = PATTERN_REASONS.get(row.cls, []) + PATTERN_COMMON + (
        [PATTERN_RULES[row.cls]] if row.cls in PATTERN_RULES else [])
    return Signals(int((ours != 0).sum()), int((theirs != 0).sum()), len(off), int(off[0]) if len(off) else None,
                   explain(case, reasons), case, reasons)


# ---- why rows part ----

class Case:
    """What a reason's test reads on one input: the candles, both sides'
    compared columns (ours as answered, the peer's once mapped) and their
    comparison. `todo` holds the parting rows no reason before has covered,
    so that a costly test may look at those rows only."""

    def __init__(self, row, data, columns, comparison, names):
        self.row, self.data, self.comparison, self.names = row, data, comparison, names
        self.n = comparison.rows
        self.a = [c[0] for c in columns]
        self.b = [c[1] for c in columns]
        self.todo = None
        self._cols, self._ours = {}, {}

    def col(self, name):
        if name not in self._cols:
            self._cols[name] = _np().asarray(self.data[name], dtype=float)
        return self._cols[name]

    def arg(self, name):
        """Our class's argument `name`: as the row gives it, else its default."""
        if name in self.row.ours:
            return self.row.ours[name]
        import inspect
        import brenzo
        return inspect.signature(getattr(brenzo, self.row.cls)).parameters[name].default

    def ours(self, name=None):
        return self.a[0 if name is None else self.names.index(name)]

    def theirs(self, name=None):
        return self.b[0 if name is None else self.names.index(name)]

    def of(self, cls, column=0, **args):
        """Another class of ours on this input (column by index or name)."""
        key = (cls, column, tuple(sorted(args.items())))
        if key not in self._ours:
            cols, _ = our_columns(cls, args, self.data, {})
            names = list(_our_output_names(cls) or ["value"])
            self._ours[key] = cols[column if isinstance(column, int) else names.index(column)]
        return self._ours[key]


@dataclasses.dataclass
class Reason:
    """Why rows part, in the terms of our class's definition, and the
    condition that says so on a row: `test` answers, for a Case, the rows
    where the condition holds (a bool per row). With `spans`, the test is
    read on the first row of each span and covers the whole span: a cause
    that parts the lines there and whose effect lasts until they meet; with
    `spans="from"` it covers each span from its first row where the test
    holds to its end. `text` may be a function of [(Case, covered rows)] per
    input, for a sentence that gives what the covered rows show."""
    text: object
    test: object
    spans: object = False        # True: from each span's first row; "from": from its first row where the test holds


@dataclasses.dataclass
class Why:
    parting: object                # bool per row: the rows that part
    covered: list                  # per reason: the parting rows it covers (the first reason that holds wins)
    left: object                   # the parting rows no reason covers


def explain(case: Case, reasons) -> Why:
    np = _np()
    comparison = case.comparison
    parting = comparison.err >= TOLERANCE
    left = parting.copy()
    covered = []
    for reason in reasons:
        if not left.any():
            covered.append(np.zeros(case.n, dtype=bool))
            continue
        case.todo = left.copy()
        holds = np.asarray(reason.test(case), dtype=bool)
        if reason.spans:
            whole = np.zeros(case.n, dtype=bool)
            for s in comparison.spans:
                if reason.spans == "from":
                    at = np.flatnonzero(holds[s.first:s.last + 1])
                    if len(at):
                        whole[s.first + int(at[0]):s.last + 1] = True
                elif holds[s.first]:
                    whole[s.first:s.last + 1] = True
            holds = whole
        covered.append(left & holds)
        left &= ~holds
    case.todo = None
    return Why(parting, covered, left)


# The conditions reasons are made of: arrays of a bool per row.

def window_all(mask, n):
    """True where the last `n` rows (this one included) all hold."""
    np = _np()
    n = int(n)
    fails = np.concatenate([[0], np.cumsum(~np.asarray(mask, dtype=bool))])
    out = np.zeros(len(mask), dtype=bool)
    if n <= len(mask):
        out[n - 1:] = fails[n:] == fails[:-n]
    return out


def window_any(mask, n):
    """True where any of the last `n` rows (this one included) holds."""
    np = _np()
    n = int(n)
    hits = np.concatenate([[0], np.cumsum(np.asarray(mask, dtype=bool))])
    out = np.zeros(len(mask), dtype=bool)
    out[:n - 1] = hits[1:n] > 0
    out[n - 1:] = hits[n:] > hits[:-n]
    return out


def window_max(x, n):
    np = _np()
    n = int(n)
    out = np.full(len(x), np.nan)
    if n <= len(x):
        out[n - 1:] = np.lib.stride_tricks.sliding_window_view(x, n).max(axis=1)
    return out


def window_min(x, n):
    return -window_max(-_np().asarray(x), n)


def previous(x, fill=math.nan):
    np = _np()
    return np.concatenate([[fill], np.asarray(x, dtype=float)[:-1]])


def one_price(c: Case):
    """open = high = low = close."""
    o, h, lo, cl = (c.col(k) for k in ("open", "high", "low", "close"))
    return (o == h) & (h == lo) & (lo == cl)


def flat_range(c: Case, n):
    """The last `n` bars' highest high equals their lowest low."""
    return window_max(c.col("high"), n) == window_min(c.col("low"), n)


def no_volume(c: Case, n):
    return window_all(c.col("volume") == 0.0, n)


def cents(x):
    """Prices in cents, exactly (every price of the inputs is a whole number of cents)."""
    np = _np()
    return np.rint(np.asarray(x, dtype=float) * 100.0).astype(np.int64)


def near(x, value, tol=0.0):
    np = _np()
    with np.errstate(invalid="ignore"):
        return np.abs(np.asarray(x) - value) <= tol


BURN_IN = 1000


def burned_in(data: dict) -> dict:
    """The input after BURN_IN bars of the walk, scaled to end where the input opens: long enough that where
    each side started is forgotten when the input begins."""
    walk = candles()
    f = data["open"][0] / walk["close"][BURN_IN - 1]
    cols = {k: [v * f for v in walk[k][:BURN_IN]] + list(data[k]) for k in ("open", "high", "low", "close")}
    cols["volume"] = walk["volume"][:BURN_IN] + list(data["volume"])
    step = data["timestamp"][1] - data["timestamp"][0]
    cols["timestamp"] = [data["timestamp"][0] - (BURN_IN - i) * step for i in range(BURN_IN)] + list(data["timestamp"])
    return data_columns(cols)


def from_the_start(c: Case):
    """The rows of a start difference: parting rows where the two sides, fed
    the same input after a burn-in of the walk (both starts long forgotten),
    agree; taken from the first stretch of parting rows (joined by the gap
    rule alone) and from the stretches after it, in order, up to the first
    one where fewer than half of its parting rows agree so (a stretch with a
    cause of its own)."""
    np = _np()
    out = np.zeros(c.n, dtype=bool)
    err = c.comparison.err
    groups = spans_of(err, c.comparison.start, jumps=False)
    if not groups:
        return out
    columns, _, _, _ = run_columns(c.row, burned_in(c.data))
    later = combine([compare(o[3][BURN_IN:], o[4][BURN_IN:]) for o in columns])
    for k, g in enumerate(groups):
        parting = err[g.first:g.last + 1] >= TOLERANCE
        agree = parting & (later.err[g.first:g.last + 1] < TOLERANCE)
        if k and 2 * agree.sum() < parting.sum():
            break
        out[g.first:g.last + 1] = agree
    return out


def seed(text):
    return Reason(text + f" (fed the same input after {BURN_IN:,} bars of the walk, the two agree on these rows)",
                  from_the_start)


SEED_EMA = seed("the seed: ours seeds each exponential average with the mean of its own first `period` inputs")
SEED_ATR = seed("the seed: ours seeds the Wilder average with the mean of the first `period` true ranges, the first "
                "bar's (no previous close) being its high − low")
SEED_DM = seed("the seed: ours seeds the Wilder smoothing with the plain sums of the movements and true ranges of "
               "the first `period` bars after the first one (the first bar's range never enters)")
SEED_HT = seed("the start of the Hilbert-transform recursions: ours runs them from the first input with zeroed "
               "history; the peer starts otherwise")
def held(c: Case, n):
    """The close unchanged over the last `n` bars (n − 1 changes of 0): a halt or a held close."""
    cl = c.col("close")
    return window_all(cl == previous(cl), n - 1)


def peer_column(c: Case, func, column=0):
    """A ta-lib function of the close on this input (column by index or name)."""
    key = ("ta-lib", func, column)
    if key not in c._ours:
        cols, names, _ = talib_columns(func, {}, c.data)
        c._ours[key] = cols[column if isinstance(column, int) else names.index(column)]
    return c._ours[key]


HT_RESIDUE_ROWS = 20


def ht_residues(c: Case):
    """Rows where a Hilbert component (HT_PHASOR's in-phase or quadrature
    line) is a rounding residue that the two sides round apart: within 1e-12
    of the price on both sides, and not equal."""
    np = _np()
    bound = 1e-12 * np.abs(c.col("close"))
    out = np.zeros(c.n, dtype=bool)
    for name in ("inphase", "quadrature"):
        ours, theirs = c.of("HT_PHASOR", name), peer_column(c, "HT_PHASOR", name)
        with np.errstate(invalid="ignore"):
            out |= (np.abs(ours) <= bound) & (np.abs(theirs) <= bound) & (ours != theirs)
    return out


def ht_parts(c: Case):
    """Rows where ours and ta-lib's dominant cycle (HT_DCPERIOD) or its phase (HT_DCPHASE) part."""
    out = _np().zeros(c.n, dtype=bool)
    for cls, func in (("HilbertDominantCycle", "HT_DCPERIOD"), ("HT_DCPHASE", "HT_DCPHASE")):
        _, err = errors(c.of(cls), peer_column(c, func))
        out |= err >= TOLERANCE
    return out


HT_FLAT = Reason("inside a halt or a held close (the close unchanged for at least the last 4 bars): over a constant "
                 "price the sums of the transform are rounding residues, and the period and the phase are ratios of "
                 "them", lambda c: held(c, 4), spans=True)
HT_AFTER = Reason(f"within {HT_RESIDUE_ROWS} bars after a bar where a Hilbert component is a rounding residue "
                  "(within 1e-12 of the price) that the two sides round apart: the period that scales the "
                  "components, and the phase, are ratios of those residues", 
                  lambda c: window_any(ht_residues(c), HT_RESIDUE_ROWS + 1), spans=True)
HT_DECIDES = Reason("the trend mode decides on the dominant cycle's period and phase of the last bars, and on these "
                    "rows or within the 10 bars before them ours and ta-lib's (HT_DCPERIOD or HT_DCPHASE) part",
                    lambda c: window_any(ht_parts(c), 11))
HT = [SEED_HT, HT_FLAT, HT_AFTER]

def is_(x, value, rel=0.0):
    """x equals `value` (within `rel` of its magnitude); NaN never does."""
    np = _np()
    x = np.asarray(x, dtype=float)
    with np.errstate(invalid="ignore"):
        return np.abs(x - value) <= rel * abs(value)


def same_as_before(x):
    """x equals its value on the row before: a side that holds its last answer."""
    np = _np()
    x = np.asarray(x, dtype=float)
    return x == previous(x)


def hlc_cents(c: Case):
    """high + low + close in cents: three times the typical price, exactly."""
    return cents(c.col("high")) + cents(c.col("low")) + cents(c.col("close"))


def equal_typical(c: Case, n):
    """The last `n` bars' typical prices are equal in exact arithmetic."""
    t = hlc_cents(c)
    return window_all(t == _np().concatenate([[-1], t[:-1]]), n - 1)


def no_true_range(c: Case):
    """A bar whose high and low equal the close before it: a true range of 0."""
    h, lo, pc = c.col("high"), c.col("low"), previous(c.col("close"))
    return (h == lo) & (lo == pc)


def stopped(peer, at, exc):
    """The rows from where the peer raised: it answers nothing after it."""
    def test(c):
        out = ~_np().isfinite(c.theirs())
        out[:at] = False
        return out
    return Reason(f"{peer} raises {exc} on row {at} and answers nothing after it", test)


def stoch_flat(peer, value):
    def test(c):
        flat = flat_range(c, c.arg("k_period")) & is_(c.ours("k"), 50.0) & is_(c.theirs("k"), value)
        return window_any(flat, c.arg("d_period"))
    return Reason("a window without range (the last `k_period` bars' highest high equals their lowest low), where "
                  f"ours answers %K = 50.0, its rule for such a window, and {peer} {value:g}; %D averages the last "
                  "`d_period` %K values", test)


def willr_flat(peer, value=None):
    def test(c):
        out = flat_range(c, c.arg("period")) & is_(c.ours(), -50.0)
        return out & (same_as_before(c.theirs()) if value is None else is_(c.theirs(), value))
    said = "holds the answer of the bar before" if value is None else f"{value:g}"
    return Reason("a window without range (the last `period` bars' highest high equals their lowest low), where ours "
                  f"answers −50.0, its rule for such a window, and {peer} {said}", test)


def cci_exact(peer):
    return Reason("a window of equal typical prices (in exact arithmetic), where ours answers 0.0 and "
                  f"{peer} ±66.67 (±1 / 0.015), which the exact data do not give",
                  lambda c: equal_typical(c, c.arg("period")) & is_(c.ours(), 0.0)
                  & is_(_np().abs(c.theirs()), 1.0 / 0.015, 1e-9))


def stochrsi_flat(peer, value=None):
    def test(c):
        out = held(c, c.arg("stoch_period")) & is_(c.ours(), 50.0)
        return out & (is_(c.theirs(), value) if value is not None else ~is_(c.theirs(), 50.0))
    said = f"{value:g}" if value is not None else "other values"
    return Reason("a window of RSI values that only rounding parts (the close unchanged over the last `stoch_period` bars, where both "
                  "Wilder averages shrink by the same factor and the RSI holds its value to its last bits), where ours "
                  f"answers 50.0, its rule for a window without range, and {peer} {said}", test)


STOCHRSI_NOISE = Reason("a window of RSI values that only rounding parts (the close unchanged over the last `stoch_period` bars), where "
                        "ours answers neither 50.0 nor the exact data's value: the RSI values it holds part by the "
                        "rounding of the two shrinking averages, and it answers the quotient of that noise — a fault "
                        "of ours", lambda c: held(c, c.arg("stoch_period")) & ~is_(c.ours(), 50.0))


def uo_exact(c: Case, flat_score):
    """The ultimate oscillator on the exact data (prices in cents): a window
    whose true ranges sum to 0 scores `flat_score`."""
    np = _np()
    h, lo, cl = cents(c.col("high")), cents(c.col("low")), cents(c.col("close"))
    pc = np.concatenate([[cl[0]], cl[:-1]])
    bp = (cl - np.minimum(lo, pc)).astype(float)
    tr = (np.maximum(h, pc) - np.minimum(lo, pc)).astype(float)
    total = np.zeros(c.n)
    for n, w in ((c.arg("short"), 4.0), (c.arg("mid"), 2.0), (c.arg("long"), 1.0)):
        sb = np.convolve(bp, np.ones(n))[:c.n]
        st = np.convolve(tr, np.ones(n))[:c.n]
        with np.errstate(invalid="ignore", divide="ignore"):
            total += w * np.where(st == 0, flat_score, sb / np.where(st == 0, 1.0, st))
    return 100.0 * total / 7.0


def uo_flat_window(c: Case):
    """One of the three windows has no true range."""
    return _np().logical_or.reduce([window_all(no_true_range(c), c.arg(k)) for k in ("short", "mid", "long")])


def uo_flat(peer, value):
    if value == "holds":
        theirs, said = peer_answers(peer, value)
    else:
        theirs = lambda c: near(c.theirs(), uo_exact(c, value), 1e-9 * 100.0)  # noqa: E731
        said = f"{peer} scores it {value:g} (within 1e-9 of the exact data's value so scored)"

    def test(c):
        return uo_flat_window(c) & near(c.ours(), uo_exact(c, 0.5), 1e-9 * 100.0) & theirs(c)
    return Reason("a window without true range (every bar's high and low at the close before it): ours scores it "
                  "0.5, its rule for such a window (within 1e-9 of the exact data's value so scored), and "
                  f"{said}", test)


def window_mean(x, n):
    """The mean of the last `n` values of x, from exact integer sums (x in cents) — in price units."""
    np = _np()
    n = int(n)
    total = np.convolve(x.astype(float), np.ones(n))[:len(x)]
    out = total / n / 100.0
    out[:n - 1] = np.nan
    return out


def vwma_plain(peer, value=None):
    def test(c):
        n = c.arg("period")
        out = no_volume(c, n) & near(c.ours(), window_mean(cents(c.col("close")), n), 1e-12 * 1000.0)
        return out & (~_np().isfinite(c.theirs()) if value is None else is_(c.theirs(), value))
    said = "nothing" if value is None else f"{value:g}"
    return Reason("a window without volume, where ours answers the plain mean of the window's closes, its rule for "
                  f"a volume sum of 0, and {peer} {said}", test)


def mfi_exact_tp(c: Case):
    """Typical prices equal to the bar before's in exact arithmetic."""
    t = hlc_cents(c)
    return t == _np().concatenate([[-1], t[:-1]])


def mfi_computed_tp(c: Case):
    h, lo, cl = c.col("high"), c.col("low"), c.col("close")
    return ((h + lo) + cl) / 3.0


MFI_NO_FLOW = Reason("a window without money flow (every bar's typical price, in exact arithmetic, equal to the one "
                     "before it, or its volume 0), where ours answers 50.0, its rule for no flow, and ta-lib 0.0",
                     lambda c: window_all(mfi_exact_tp(c) | (c.col("volume") == 0.0), c.arg("period"))
                     & is_(c.ours(), 50.0) & is_(c.theirs(), 0.0))
MFI_ROUNDS_APART = Reason("typical prices that are equal in exact arithmetic and round apart as ours computes them, "
                          "((high + low) + close) / 3: a bar of the window that ours counts as a rise or a fall "
                          "(its flow positive or negative) where the exact data have neither",
                          lambda c: window_any(mfi_exact_tp(c) & (c.col("volume") > 0.0)
                                               & (mfi_computed_tp(c) != previous(mfi_computed_tp(c))),
                                               c.arg("period")))

MARKETFI_QUIET = Reason("a bar without volume, where ours answers nothing (NaN in `batch`), its rule for it, and "
                        "ta-lib 0.0", lambda c: (c.col("volume") == 0.0) & ~_np().isfinite(c.ours())
                        & is_(c.theirs(), 0.0))

def rs_zero_terms(c: Case, n):
    """The last `n` bars' Rogers-Satchell terms are all exactly 0: each bar's high and low at its open or its close."""
    o, h, lo, cl = (c.col(k) for k in ("open", "high", "low", "close"))
    return window_all(((h == o) | (h == cl)) & ((lo == o) | (lo == cl)), n)


RS_WINDOW = ("a window whose terms are all exactly 0 (each bar's high and low at its open or its close, as on one-price "
             "bars)")
RS_HOLDS = Reason(RS_WINDOW + ", where ours answers 0.0 and talipp holds the answer of the bar before",
                  lambda c: rs_zero_terms(c, c.arg("period")) & is_(c.ours(), 0.0) & same_as_before(c.theirs()))

def unchanged_so_far(c: Case):
    """Every close so far equals the first."""
    cl = c.col("close")
    return _np().logical_and.accumulate(cl == cl[0])


RSI_UNCHANGED = Reason("no change yet (every close so far the same): both Wilder averages are 0, where ours answers "
                       "50.0, its rule for it, and talipp 100.0",
                       lambda c: unchanged_so_far(c) & is_(c.ours(), 50.0) & is_(c.theirs(), 100.0))

KAMA_HELD = Reason("from a bar where the close has not changed over the last `er_period` + 1 bars: the window's "
                   "volatility is 0, and ours takes an efficiency ratio of 0 there (the slowest constant); the "
                   "averages then stay apart until the difference dies out",
                   lambda c: held(c, c.arg("er_period") + 1), spans="from")

KVO_TIE = Reason("from a bar whose high + low + close equals the bar before's: ours keeps the stored trend and adds "
                 "the bar's range to the cumulative range (its rule for an unchanged high + low + close), and the "
                 "lines part until the difference dies out",
                 lambda c: (lambda t: t == previous(t))((c.col("high") + c.col("low")) + c.col("close")),
                 spans="from")

VORTEX_FLAT = Reason("a window without true range (every bar's high and low at the close before it), where ours "
                     "answers (0.0, 0.0), its rule for a true-range sum of 0, and talipp nothing, from there on",
                     lambda c: _np().maximum.accumulate(window_all(no_true_range(c), c.arg("period"))
                                                        & is_(c.ours("plus"), 0.0))
                     & ~_np().isfinite(c.theirs("plus")))

BOP_ONE_PRICE = Reason("a one-price bar (no range), where ours answers 0.0, its rule for it, and talipp holds the "
                       "answer of the bar before",
                       lambda c: one_price(c) & is_(c.ours(), 0.0) & same_as_before(c.theirs()))

def peer_answers(peer, value):
    """What the peer answers on the rows, as a test of its column and a clause: a value, "holds" (the answer of
    the bar before) or None (anything else)."""
    if value == "holds":
        return (lambda c: same_as_before(c.theirs())), f"{peer} holds the answer of the bar before"
    if value is None:
        return (lambda c: _np().ones(c.n, dtype=bool)), f"{peer} another value"
    return (lambda c: is_(c.theirs(), value)), f"{peer} {value:g}"


def chop_flat(value):
    theirs, said = peer_answers("talipp", value)
    return Reason("a window without range (the last `period` bars' highest high equals their lowest low), where ours "
                  f"answers 100.0, its rule for such a window, and {said}",
                  lambda c: flat_range(c, c.arg("period")) & is_(c.ours(), 100.0) & theirs(c))


# Exact values of ours on a row, from the window's prices in exact arithmetic (every price is a whole number of
# cents): the sums are integers, and one square root is taken to 40 digits. None where the exact value is not a
# number (a window of equal values).

def _sqrt(n: int):
    import decimal
    with decimal.localcontext() as ctx:
        ctx.prec = 40
        return decimal.Decimal(n).sqrt()


def exact_correlation(xs, ys):
    n = len(xs)
    sx, sy = sum(xs), sum(ys)
    num = n * sum(x * y for x, y in zip(xs, ys)) - sx * sy
    dx, dy = n * sum(x * x for x in xs) - sx * sx, n * sum(y * y for y in ys) - sy * sy
    if dx == 0 or dy == 0:
        return None
    import decimal
    with decimal.localcontext() as ctx:
        ctx.prec = 40
        return float(decimal.Decimal(num) / (_sqrt(dx) * _sqrt(dy)))


def exact_pearson(c: Case, r):
    n = c.arg("period")
    if r < n - 1:
        return None
    lo = r - n + 1
    return exact_correlation(cents(c.col("high"))[lo:r + 1].tolist(), cents(c.col("low"))[lo:r + 1].tolist())


def exact_cti(c: Case, r):
    n = c.arg("period")
    if r < n - 1:
        return None
    return exact_correlation(cents(c.col("close"))[r - n + 1:r + 1].tolist(), list(range(n)))


def exact_percent_b(c: Case, r):
    """(x − lower) / (upper − lower) = 1/2 + (n·x − Σx) / (2k·√(nΣx² − (Σx)²)), the deviation the population's."""
    n, k = c.arg("period"), c.arg("multiplier")
    if r < n - 1:
        return None
    xs = cents(c.col("close"))[r - n + 1:r + 1].tolist()
    d = n * sum(x * x for x in xs) - sum(xs) ** 2
    if d == 0:
        return None
    import decimal
    with decimal.localcontext() as ctx:
        ctx.prec = 40
        return float(decimal.Decimal(1) / 2 + decimal.Decimal(n * xs[-1] - sum(xs))
                     / (2 * decimal.Decimal(repr(float(k))) * _sqrt(d)))


EXACT = {"PearsonCorrelation": exact_pearson, "CTI": exact_cti, "PercentB": exact_percent_b}
OURS_EXACT = 1e-13               # ours within this of the exact value (relative, as the page's errors) ...
PEER_OFF = TOLERANCE             # ... and the peer this far off or more: the peer's rounding parts them


def rounding_errors(c: Case, rows):
    """(ours, the peer's) error against the exact value on each of `rows`, measured as the page's errors."""
    np = _np()
    exact = EXACT[c.row.cls]
    a, b = c.ours(), c.theirs()
    both = np.isfinite(a) & np.isfinite(b)
    scale = float(np.mean(np.abs(b[both]))) if both.any() else 1.0
    out = []
    for r in rows:
        x = exact(c, int(r))
        if x is None or not (math.isfinite(a[r]) and math.isfinite(b[r])):
            out.append((math.inf, 0.0))
            continue
        den = max(abs(x), abs(a[r]), abs(b[r]), scale)
        out.append((abs(a[r] - x) / den, abs(b[r] - x) / den))
    return out


def peer_rounds(c: Case):
    np = _np()
    out = np.zeros(c.n, dtype=bool)
    rows = np.flatnonzero(c.todo)
    for r, (ours, theirs) in zip(rows, rounding_errors(c, rows)):
        out[r] = ours <= OURS_EXACT and theirs >= PEER_OFF
    return out


def peer_rounds_text(found) -> str:
    """`found`: (Case, covered rows) per input."""
    np = _np()
    errs = [e for c, covered in found for e in rounding_errors(c, np.flatnonzero(covered))]
    peer = found[0][0].row.peer
    return (f"{peer}'s rounding: ours is off the exact value (the window's sums in exact arithmetic) by "
            f"{order(max(e[0] for e in errs))}, {peer} by {PEER_OFF:g} or more, {order(max(e[1] for e in errs))}")


PEER_ROUNDS = Reason(peer_rounds_text, peer_rounds)


# Plain references of our definitions, for the rows where the definitions of the two sides part: a reason then
# says what ours computes, and holds where a plain formula of that agrees with ours. Each answers a column of
# the input's length, NaN where it makes no claim.

FOLLOWS = 1e-10                  # ours within this of the plain formula (as the page's errors)


def follows(text, reference, column=None, within=FOLLOWS):
    def test(c):
        expected = reference(c)
        _, err = errors(c.ours(column), expected)
        return _np().isfinite(expected) & (err < within)
    return Reason(text + f" (a plain formula of it agrees with ours, to {within:g}, on these rows)", test)


def prices(c: Case):
    """What our class is fed as `prices`."""
    return c.col(c.row.feed.get("prices", FEED["prices"]))


def ema_reference(x, n):
    """The exponential average of the system: the mean of the first n values (after any leading NaN), then
    alpha = 2 / (n + 1)."""
    np = _np()
    x = np.asarray(x, dtype=float)
    out = np.full(len(x), np.nan)
    first = int(np.argmax(np.isfinite(x))) if np.isfinite(x).any() else len(x)
    alpha, value = 2.0 / (n + 1.0), None
    for i in range(first + n - 1, len(x)):
        value = float(np.sum(x[first:first + n])) / n if value is None else alpha * x[i] + (1.0 - alpha) * value
        out[i] = value
    return out


def alma_reference(c: Case):
    np = _np()
    n, offset, sigma = c.arg("period"), c.arg("offset"), c.arg("sigma")
    m, w = (n - 1.0) * offset, n / sigma
    weights = np.exp(-((np.arange(n) - m) ** 2) / (2.0 * w * w))
    weights /= weights.sum()
    out = np.full(c.n, np.nan)
    out[n - 1:] = np.lib.stride_tricks.sliding_window_view(prices(c), n) @ weights
    return out


def cmo_reference(c: Case):
    np = _np()
    n = c.arg("period")
    d = np.diff(cents(prices(c))).astype(float)
    gain = np.convolve(np.maximum(d, 0.0), np.ones(n))[:len(d)]
    loss = np.convolve(np.maximum(-d, 0.0), np.ones(n))[:len(d)]
    with np.errstate(invalid="ignore", divide="ignore"):
        v = np.where(gain + loss == 0, 0.0, 100.0 * (gain - loss) / (gain + loss))
    out = np.full(c.n, np.nan)
    out[n:] = v[n - 1:]
    return out


def kurtosis_reference(c: Case):
    """Population excess kurtosis of the window, its moments in exact arithmetic (from the power sums of the
    prices in cents); a window of equal values 0.0."""
    from fractions import Fraction
    np = _np()
    n = c.arg("period")
    x = cents(prices(c))
    sums = [np.convolve(x ** k, np.ones(n, dtype=np.int64))[:c.n] for k in (1, 2, 3, 4)]
    out = np.full(c.n, np.nan)
    for r in range(n - 1, c.n):
        s1, s2, s3, s4 = (int(v[r]) for v in sums)
        var = n * s2 - s1 * s1                                  # n² · m2
        m4 = n ** 3 * s4 - 4 * n * n * s1 * s3 + 6 * n * s1 * s1 * s2 - 3 * s1 ** 4  # n⁴ · m4
        out[r] = 0.0 if var == 0 else float(Fraction(m4, var * var) - 3)
    return out


def percent_rank_reference(c: Case):
    np = _np()
    n = c.arg("period")
    x = prices(c)
    out = np.full(c.n, np.nan)
    win = np.lib.stride_tricks.sliding_window_view(x, n)
    newest = win[:, -1:]
    out[n - 1:] = 100.0 * ((win < newest).sum(axis=1) + 0.5 * (win == newest).sum(axis=1)) / n
    return out


def mcginley_reference(c: Case):
    np = _np()
    n = c.arg("period")
    x = prices(c)
    out = np.full(c.n, np.nan)
    md = None
    for i in range(c.n):
        if md is None:
            if i + 1 == n:
                md = float(np.sum(x[:n])) / n
                out[i] = md
            continue
        if x[i] > 0 and md > 0:
            r = x[i] / md
            md = md + (x[i] - md) / (r ** 4 * (n * 0.6))
        out[i] = md
    return out


def zlema_reference(c: Case):
    np = _np()
    n = c.arg("period")
    lag = (n - 1) // 2
    x = prices(c)
    out = np.full(c.n, np.nan)
    out[lag:] = ema_reference(2.0 * x[lag:] - x[:c.n - lag], n)
    return out


def connors_reference(c: Case):
    import brenzo
    np = _np()
    x = prices(c)
    r1 = np.asarray(brenzo.RSI(c.arg("period_rsi")).batch(x), dtype=float)
    streak = np.zeros(c.n)
    for i in range(1, c.n):
        p = x[i - 1]
        streak[i] = max(streak[i - 1], 0.0) + 1.0 if x[i] > p else min(streak[i - 1], 0.0) - 1.0 if x[i] < p else 0.0
    r2 = np.full(c.n, np.nan)
    r2[1:] = np.asarray(brenzo.RSI(c.arg("period_streak")).batch(streak[1:]), dtype=float)
    k = c.arg("period_rank")
    ret = x[1:] / x[:-1] - 1.0
    rank = np.full(c.n, np.nan)
    win = np.lib.stride_tricks.sliding_window_view(ret, k)
    rank[k:] = 100.0 * (win < win[:, -1:]).sum(axis=1) / k
    return ((r1 + r2) + rank) / 3.0


def rvi_reference(c: Case):
    """The relative vigor index: the sums over `period` of (close − open) and (high − low), each smoothed over 4
    bars with weights 1, 2, 2, 1; held where the range sum is 0."""
    np = _np()
    n = c.arg("period")
    o, h, lo, cl = (cents(c.col(k)).astype(float) for k in ("open", "high", "low", "close"))
    kernel = np.array([1.0, 2.0, 2.0, 1.0])
    num = np.convolve(np.convolve(cl - o, kernel)[:c.n], np.ones(n))[:c.n]
    den = np.convolve(np.convolve(h - lo, kernel)[:c.n], np.ones(n))[:c.n]
    out = np.full(c.n, np.nan)
    for i in range(n + 2, c.n):
        out[i] = num[i] / den[i] if den[i] > 0 else out[i - 1]
    return out


def frama_on_median(c: Case):
    np = _np()
    m = c.col("median")
    cols, _, _ = talib_columns("FRAMA", c.row.theirs, {"high": m, "low": m, "close": m, "open": m, "volume": m})
    return errors(c.ours(), cols[0])[1] < TOLERANCE


def flat_half(c: Case):
    """A half window of equal values, the newer or the older half of the last `period` values."""
    x = prices(c)
    half = c.arg("period") // 2
    newer = window_all(x == previous(x), half - 1)
    return newer | _shift(newer, half)


def _shift(mask, k):
    np = _np()
    out = np.zeros(len(mask), dtype=bool)
    out[k:] = mask[:-k]
    return out


FRAMA_FLAT_HALF = Reason("from a bar whose window has a half of equal values (that half without range): ours's rule "
                         "takes alpha = 0.01 there, the slowest, where ta-lib, fed the same values, moves otherwise; "
                         "the averages stay apart until the difference dies out", flat_half, spans="from")


def wavetrend_cancels(c: Case):
    """Rows of a halt (the typical price unchanged) where tp − esa, the channel's average esa recomputed here, has
    fallen below 1e-6 of the price."""
    np = _np()
    tp = (c.col("high") + c.col("low") + c.col("close")) / 3.0
    esa = ema_reference(tp, c.arg("channel_period"))
    with np.errstate(invalid="ignore"):
        return (tp == previous(tp)) & (np.abs(tp - esa) <= 1e-6 * np.abs(tp))


WAVETREND_CANCELS = Reason("from a bar of a halt where tp − esa (the typical price less its average) has fallen "
                           "below 1e-6 of the price: the subtraction cancels most of its digits, the channel index "
                           "is a ratio of what is left, and the lines part by its rounding until the difference dies "
                           "out", wavetrend_cancels, spans="from")


def fisher_clamped(c: Case):
    """Rows where our Fisher transform's smoothed value, recomputed here, lies beyond ±0.99."""
    np = _np()
    n = c.arg("period")
    x = prices(c)
    hi, lo = window_max(x, n), window_min(x, n)
    out = np.zeros(c.n, dtype=bool)
    m = 0.0
    for i in range(n - 1, c.n):
        v = 2.0 * (x[i] - lo[i]) / (hi[i] - lo[i]) - 1.0 if hi[i] > lo[i] else 0.0
        m = 0.33 * v + 0.67 * m
        out[i] = abs(m) > 0.99
        m = min(0.999, max(-0.999, m))
    return out


FISHER_CLAMP = Reason("from a bar where ours's smoothed value lies beyond ±0.99 (recomputed here): ours takes it as "
                      "it is, up to its clamp of ±0.999, where ta-lib answers otherwise, and the halving recursion "
                      "carries the difference until it dies out", fisher_clamped, spans="from")


def stc_reference(c: Case):
    """Two stochastic passes over `schaff_period` values of the MACD line (from our EMA, the same average),
    each smoothed towards its previous value by `factor`; a flat window's stochastic is 0.0; the answer clamped to
    [0, 100]."""
    np = _np()
    n, f = c.arg("schaff_period"), c.arg("factor")
    macd = c.of("EMA", period=c.arg("fast")) - c.of("EMA", period=c.arg("slow"))
    out = np.full(c.n, np.nan)
    win1, win2, k, d = [], [], None, None

    def stoch(v, w):
        hi, lo = max(w), min(w)
        return (v - lo) * 100.0 / (hi - lo) if hi > lo else 0.0

    for i in range(c.n):
        if not math.isfinite(macd[i]):
            continue
        win1 = (win1 + [macd[i]])[-n:]
        if len(win1) < n:
            continue
        s1 = stoch(macd[i], win1)
        k = s1 if k is None else (s1 - k) * f + k
        win2 = (win2 + [k])[-n:]
        if len(win2) < n:
            continue
        s2 = stoch(k, win2)
        d = s2 if d is None else (s2 - d) * f + d
        out[i] = min(100.0, max(0.0, d))
    return out


def ttm_reference(c: Case, column):
    """squeeze: 1.0 while the Bollinger band of `period` and `bb_mult` lies inside sma ± `kc_mult` × ATR, its ends
    included; momentum: the least-squares line's value at the newest bar through the window's closes less F, the
    mean of the sma and the midpoint of the window's highest high and lowest low."""
    np = _np()
    n = c.arg("period")
    bb = c.of("BollingerBands", "upper", period=n, multiplier=c.arg("bb_mult")), \
        c.of("BollingerBands", "lower", period=n, multiplier=c.arg("bb_mult"))
    sma = c.of("SMA", period=n)
    atr = c.of("ATR", period=n) * c.arg("kc_mult")
    if column == "squeeze":
        with np.errstate(invalid="ignore"):
            out = np.where((sma - atr <= bb[1]) & (bb[0] <= atr + sma), 1.0, 0.0)
        out[~np.isfinite(sma + atr + bb[0])] = np.nan
        return out
    cl = c.col("close")
    mid = (window_max(c.col("high"), n) + window_min(c.col("low"), n)) * 0.5
    f = (sma + mid) * 0.5
    out = np.full(c.n, np.nan)
    i = np.arange(n, dtype=float)
    for r in range(n - 1, c.n):
        if math.isfinite(f[r]):
            slope, intercept = np.polyfit(i, cl[r - n + 1:r + 1] - f[r], 1)
            out[r] = slope * (n - 1) + intercept
    return out


def ttm_follows(c: Case):
    out = None
    for column in ("squeeze", "momentum"):
        _, err = errors(c.ours(column), ttm_reference(c, column))
        ok = err < FOLLOWS * (1.0 if column == "squeeze" else 1e3)
        out = ok if out is None else out & ok
    return out


def adr_reference(c: Case):
    """The mean high − low range of up to `period` completed local days (the day in progress never in it)."""
    np = _np()
    day = (c.col("timestamp") + c.arg("utc_offset_minutes") * 60_000.0) // 86_400_000.0
    h, lo = c.col("high"), c.col("low")
    out = np.full(c.n, np.nan)
    ranges, hi_, lo_ = [], None, None
    for i in range(c.n):
        if i > 0 and day[i] != day[i - 1]:
            ranges = (ranges + [hi_ - lo_])[-c.arg("period"):]
            hi_, lo_ = h[i], lo[i]
        else:
            hi_ = h[i] if hi_ is None else max(hi_, h[i])
            lo_ = lo[i] if lo_ is None else min(lo_, lo[i])
        if ranges:
            out[i] = sum(ranges) / len(ranges)
    return out


def adr_both(c: Case):
    np = _np()
    bars = window_mean(cents(c.col("high")) - cents(c.col("low")), c.arg("period"))
    return (errors(c.ours(), adr_reference(c))[1] < FOLLOWS) & (errors(c.theirs(), bars)[1] < FOLLOWS)


def trendline_reference(c: Case):
    np = _np()
    a = 2.0 / (c.arg("period") + 1.0)
    x = prices(c)
    out = np.zeros(c.n)
    for i in range(c.n):
        if i >= 6:
            out[i] = ((a - a * a / 4.0) * x[i] + 0.5 * a * a * x[i - 1] - (a - 0.75 * a * a) * x[i - 2]
                      + 2.0 * (1.0 - a) * out[i - 1] - (1.0 - a) ** 2 * out[i - 2])
        else:
            out[i] = (x[i] + 2.0 * x[max(i - 1, 0)] + x[max(i - 2, 0)]) / 4.0
    return out


def kvo_reference(c: Case):
    """Klinger's volume force, volume × |2 × (range / cumulative range − 1)| × trend × 100, the range accumulated
    while the trend of high + low + close holds; the oscillator the fast less the slow average of it."""
    np = _np()
    h, lo, cl, v = c.col("high"), c.col("low"), c.col("close"), c.col("volume")
    force = np.full(c.n, np.nan)
    trend, cm = 0, 0.0
    for i in range(1, c.n):
        hlc, prev = (h[i] + lo[i]) + cl[i], (h[i - 1] + lo[i - 1]) + cl[i - 1]
        t = 1 if hlc > prev else -1 if hlc < prev else trend
        rng = h[i] - lo[i]
        cm = cm + rng if (t == trend and trend != 0) else (h[i - 1] - lo[i - 1]) + rng
        trend = t
        force[i] = 0.0 if cm == 0 else t * abs(2.0 * (rng / cm - 1.0)) * v[i] * 100.0
    out = np.full(c.n, np.nan)
    out[1:] = ema_reference(force[1:], c.arg("fast")) - ema_reference(force[1:], c.arg("slow"))
    return out


def in_step(offset):
    """The peer's line is ours moved by `offset`: the definitions differ by a constant."""
    def test(c):
        np = _np()
        _, err = errors(c.ours() - offset(c), c.theirs())
        return err < FOLLOWS
    return test


OBV_START = Reason("the start value: ours does not count the first bar's volume (the line starts at 0), the peer "
                   "starts at the first volume, and the lines then move in step (ours less that volume is the peer "
                   "on these rows)", in_step(lambda c: -c.col("volume")[0]))
COG_LEVEL = Reason("the level: ours is (`period` + 1) / 2 − Σ(k + 1)·x / Σx, centred on zero; ta-lib's line lies "
                   "(`period` + 1) / 2 lower (on these rows exactly so, to 1e-10)",
                   in_step(lambda c: (c.arg("period") + 1) / 2.0))


def keltner_middle(c: Case):
    """ta-lib's middle line is the exponential average of the typical price."""
    np = _np()
    tp = (c.col("high") + c.col("low") + c.col("close")) / 3.0
    _, mid = errors(ema_reference(tp, c.arg("ema_period")), c.theirs("middle"))
    return mid < FOLLOWS


KELTNER_MIDDLE = Reason("the middle line: ours centres the channel on the exponential average of the close; ta-lib's "
                        "middle line is that of the typical price (an exponential average of it agrees with ta-lib's "
                        "middle line, to 1e-10, on these rows)", keltner_middle)


SEED_KAMA = seed("the seed: ours starts the average from the oldest price of the first window (`er_period` inputs "
                 "back)")

REASONS = {
    ("VIDYA", "ta-lib"): [seed("the seed: ours starts the average from the input itself, on the first input its "
                               "momentum oscillator answers (input `cmo_period` + 1)")],
    ("MACD", "ta-lib"): [seed("the seed: ours seeds each exponential average with the mean of its own first `period` "
                              "inputs; ta-lib's MACD starts otherwise")],
    ("MACDFIX", "ta-lib"): [seed("the seed: ours seeds each exponential average with the mean of its own first "
                                 "`period` inputs; ta-lib's MACDFIX starts otherwise")],
    ("ADX", "ta-lib"): [SEED_DM], ("ADXR", "ta-lib"): [SEED_DM], ("PLUS_DM", "ta-lib"): [SEED_DM],
    ("MINUS_DM", "ta-lib"): [SEED_DM], ("PLUS_DI", "ta-lib"): [SEED_DM], ("MINUS_DI", "ta-lib"): [SEED_DM],
    ("DX", "ta-lib"): [SEED_DM],
    ("ADX", "talipp"): [seed("the seed of the average true range that divides the directional movement")],
    ("ATR", "ta-lib"): [SEED_ATR], ("NATR", "ta-lib"): [SEED_ATR], ("SuperTrend", "ta-lib"): [SEED_ATR],
    ("ChandeKrollStop", "ta-lib"): [SEED_ATR],
    ("SuperTrend", "talipp"): [seed("the start: ours begins long (direction +1, value = median price − `multiplier` "
                                    "× ATR on the first answer); talipp starts otherwise")],
    ("ChaikinOscillator", "ta-lib"): [seed("the seed: ours seeds the fast and the slow exponential average of the "
                                           "accumulation/distribution line with the mean of their first values")],
    ("KVO", "talipp"): [seed("the seed: ours seeds the fast and the slow average of the volume force with the mean "
                             "of their first values"), KVO_TIE],
    ("HT_PHASOR", "ta-lib"): HT, ("HilbertDominantCycle", "ta-lib"): HT,
    ("HT_DCPHASE", "ta-lib"): HT, ("HT_TRENDMODE", "ta-lib"): HT + [HT_DECIDES], ("SineWave", "ta-lib"): HT,
    ("MAMA", "ta-lib"): HT,
    ("Stochastic", "ta-lib"): [stoch_flat("ta-lib", 0.0)], ("Stochastic", "talipp"): [stoch_flat("talipp", 100.0)],
    ("WilliamsR", "ta-lib"): [willr_flat("ta-lib", 0.0)], ("WilliamsR", "talipp"): [willr_flat("talipp")],
    ("CCI", "ta-lib"): [cci_exact("ta-lib")], ("CCI", "talipp"): [cci_exact("talipp")],
    ("StochRSI", "ta-lib"): [stochrsi_flat("ta-lib", 0.0), STOCHRSI_NOISE],
    ("StochRSI", "talipp"): [stochrsi_flat("talipp", 100.0), stochrsi_flat("talipp"), STOCHRSI_NOISE],
    ("UltimateOscillator", "ta-lib"): [uo_flat("ta-lib", 0.0)],
    ("UltimateOscillator", "talipp"): [uo_flat("talipp", "holds")],
    ("VWMA", "ta-lib"): [vwma_plain("ta-lib")], ("VWMA", "talipp"): [vwma_plain("talipp")],
    ("MFI", "ta-lib"): [MFI_NO_FLOW, MFI_ROUNDS_APART],
    ("MarketFacilitationIndex", "ta-lib"): [MARKETFI_QUIET],
    ("RogersSatchellVolatility", "talipp"): [RS_HOLDS],
    ("KAMA", "ta-lib"): [SEED_KAMA, KAMA_HELD], ("KAMA", "talipp"): [SEED_KAMA, KAMA_HELD],
    ("Vortex", "talipp"): [VORTEX_FLAT],
    ("BalanceOfPower", "talipp"): [BOP_ONE_PRICE],
    ("ChoppinessIndex", "talipp"): [chop_flat(0.0), chop_flat("holds")],
    ("ALMA", "ta-lib"): [follows("weights: ours centres the Gaussian at `offset` × (`period` − 1) with a width of "
                                 "`period` / `sigma` and normalises the weights to sum 1", alma_reference)],
    ("CMO", "ta-lib"): [follows("smoothing: ours is Chande's plain sums of the gains and losses of the last `period` "
                                "changes, 100 × (gains − losses) / (gains + losses)", cmo_reference)],
    ("Kurtosis", "ta-lib"): [follows("the estimator: ours is the population excess kurtosis (fourth central moment "
                                     "over the squared variance, minus 3), with no small-sample correction",
                                     kurtosis_reference, within=1e-8)],
    ("RollingPercentileRank", "ta-lib"): [follows("ties and window: ours ranks the newest value among the last "
                                                  "`period` values, itself included, ties counted half",
                                                  percent_rank_reference)],
    ("McGinleyDynamic", "ta-lib"): [follows(MCGINLEY := "smoothing: ours moves by (x − md) / (0.6 × `period` × "
                                            "(x / md)⁴), McGinley's constant 0.6 included, seeded with the mean of "
                                            "the first `period` inputs", mcginley_reference)],
    ("McGinleyDynamic", "talipp"): [follows(MCGINLEY, mcginley_reference)],
    ("ZLEMA", "talipp"): [follows("lag and seed: ours de-lags by (`period` − 1) / 2 inputs rounded down (2x − the "
                                  "input that many before) and seeds the average with the mean of the first `period` "
                                  "de-lagged values", zlema_reference)],
    ("ConnorsRSI", "ta-lib"): [follows("the percent rank: ours counts the returns of the last `period_rank` returns "
                                       "that are strictly below the newest (the newest among them) and divides by "
                                       "`period_rank`", connors_reference)],
    ("RVI", "ta-lib"): [follows("another indicator under the same name: ours is the relative vigor index, the "
                                "window's sum of (close − open) over its sum of (high − low), both smoothed over four "
                                "bars; ta-lib's RVI is a relative volatility index, see RVIVolatility",
                                rvi_reference)],
    ("InstantaneousTrendline", "ta-lib"): [follows("another filter: ours is Ehlers' two-pole low-lag trendline with "
                                                   "alpha 2 / (`period` + 1), not the Hilbert-transform trendline",
                                                   trendline_reference)],
    ("KVO", "ta-lib"): [follows("the volume force: ours is Klinger's, volume × |2 × (range / cumulative range − 1)| "
                                "× trend × 100, the range accumulated while the trend of high + low + close holds",
                                kvo_reference)],
    ("OBV", "ta-lib"): [OBV_START], ("OBV", "talipp"): [OBV_START],
    ("CenterOfGravity", "ta-lib"): [COG_LEVEL],
    ("Keltner", "ta-lib"): [KELTNER_MIDDLE],
    ("RSI", "talipp"): [RSI_UNCHANGED],
    ("WaveTrend", "ta-lib"): [WAVETREND_CANCELS],
    ("FisherTransform", "ta-lib"): [FISHER_CLAMP],
    ("STC", "talipp"): [follows("smoothing: ours smooths each stochastic pass towards its previous value by "
                                "`factor` (0.5); talipp smooths otherwise",
                                stc_reference)],
    ("TtmSqueeze", "talipp"): [
        Reason("the definitions: ours answers squeeze 1.0 while the Bollinger band lies inside the channel sma ± "
               "`kc_mult` × ATR (its ends included), and as momentum the least-squares line's value at the newest "
               "bar through the closes taken relative to the average of their mean and the midpoint of the range "
               "(plain formulas of both agree with ours, the momentum to 1e-7, on these rows)", ttm_follows)],
    ("PSAR", "talipp"): [
        seed("the start: on the second bar ours picks the side from the two bars' movement (short when the low fell "
             "further than the high rose) and sets the SAR at the first bar's extreme; talipp starts otherwise"),
        Reason("from a bar that touches the SAR exactly (its low at talipp's SAR, or its high): ours reverses there "
               "(a touch counts), talipp holds the side, and the lines stay apart until later reversals join them",
               lambda c: (c.col("low") == c.theirs()) | (c.col("high") == c.theirs()), spans="from")],
    ("AverageDailyRange", "ta-lib"): [
        Reason("another measure: ours is the mean high − low range of the last `period` completed local days, and "
               "ta-lib's the mean range of the last `period` bars (plain formulas of both agree with each side, to "
               "1e-10, on these rows)", adr_both)],
    ("ZigZag", "ta-lib"): [
        Reason("ours answers a pivot only on the bar that confirms it (a reversal of `threshold` from the leg's "
               "extreme on high and low) and nothing in between; ta-lib answers on every bar",
               lambda c: ~_np().isfinite(c.ours()) & _np().isfinite(c.theirs())),
        Reason("on the bar that confirms a pivot ours answers the pivot's price, the leg's extreme that ta-lib "
               "answered on the bar before; ta-lib answers another value there",
               lambda c: _np().isfinite(c.ours()) & (c.ours() == previous(c.theirs())))],
    ("STC", "ta-lib"): [seed("the seed: ours seeds the two averages of the MACD line with the plain mean of their "
                             "first inputs and takes the first stochastic of each pass unsmoothed")],
    ("FRAMA", "ta-lib"): [Reason("the fractal dimension: ours measures it on the one series it averages (the "
                                 "extremes of each half window of values); ta-lib reads high and low (ours fed their "
                                 "midpoint): ta-lib fed that midpoint as its high and its low agrees with ours on "
                                 "these rows", frama_on_median), FRAMA_FLAT_HALF],
}


# Why candlestick patterns part: on the rows where the signs differ.

HISTORY = 40                     # candles of history before a pattern's own that ta-lib is fed with them


@functools.lru_cache(maxsize=None)
def reach(cls) -> int:
    """The candles our pattern reads: as many as a fresh object takes before its first answer."""
    import brenzo
    np = _np()
    cols = candles()
    o, h, lo, c = (np.asarray(cols[k][:20], dtype=float) for k in ("open", "high", "low", "close"))
    return int(np.argmax(np.isfinite(np.asarray(getattr(brenzo, cls)().batch(o, h, lo, c), dtype=float)))) + 1


def pattern_on(cls, funcs, o, h, lo, c):
    """(ours, ta-lib's) sign on the last of the candles given, each fed them alone."""
    import brenzo
    import talib
    np = _np()
    ours = float(getattr(brenzo, cls)().batch(o, h, lo, c)[-1])
    theirs = sum(float(getattr(talib, f)(o, h, lo, c)[-1]) for f in funcs)
    return float(np.sign(ours)) if math.isfinite(ours) else 0.0, float(np.sign(theirs))


def other_histories(o, h, lo, c, level):
    """The candles before a pattern's own, changed: their bodies and shadows scaled about their closes (to nothing,
    a tenth, half, twice, ten times), or the whole stretch moved 5 % up or down."""
    for f in (0.0, 0.1, 0.5, 2.0, 10.0):
        yield tuple(c + f * (x - c) for x in (o, h, lo)) + (c,)
    for f in (0.95, 1.05):
        yield o * f, h * f, lo * f, c * f


def reads_history(c: Case):
    """Rows where ours, fed only the candles it reads, answers as it does, and ta-lib's answer changes when only
    the candles before them change (see other_histories)."""
    np = _np()
    out = np.zeros(c.n, dtype=bool)
    w = reach(c.row.cls)
    o, h, lo, cl = (c.col(k) for k in ("open", "high", "low", "close"))
    for r in np.flatnonzero(c.todo):
        first = r - w + 1
        if first - HISTORY < 0:
            continue
        mine, _ = pattern_on(c.row.cls, c.row.func, o[first:r + 1], h[first:r + 1], lo[first:r + 1], cl[first:r + 1])
        if mine != c.ours()[r]:
            continue
        past = slice(first - HISTORY, first)
        _, real = pattern_on(c.row.cls, c.row.func, o[past.start:r + 1], h[past.start:r + 1], lo[past.start:r + 1],
                             cl[past.start:r + 1])
        if real != c.theirs()[r]:
            continue
        for po, ph, pl, pc in other_histories(o[past], h[past], lo[past], cl[past], o[first]):
            _, other = pattern_on(c.row.cls, c.row.func, np.concatenate([po, o[first:r + 1]]),
                                  np.concatenate([ph, h[first:r + 1]]), np.concatenate([pl, lo[first:r + 1]]),
                                  np.concatenate([pc, cl[first:r + 1]]))
            if other != real:
                out[r] = True
                break
    return out


def reads_one_price(c: Case):
    """Rows where one of the candles ours reads is a one-price bar and ours answers 0 while ta-lib signals."""
    return window_any(one_price(c), reach(c.row.cls)) & (c.ours() == 0) & (c.theirs() != 0)


PATTERN_COMMON = [
    Reason("a one-price bar (open = high = low = close) among the candles ours reads: ours answers 0, every rule "
           "needs a range, and ta-lib signals", reads_one_price),
    Reason("ours reads only the pattern's own candles (fed them alone it answers the same) and measures bodies and "
           "shadows by fixed fractions of their ranges; ta-lib's answer on these rows changes when only the candles "
           "before them change", reads_history),
]

def _shape(c: Case):
    o, h, lo, cl = (c.col(k) for k in ("open", "high", "low", "close"))
    rng = h - lo
    return o, h, lo, cl, rng, _np().abs(cl - o), h - _np().maximum(o, cl), _np().minimum(o, cl) - lo


def line_rule(longer):
    """Long or short line: the range against the mean of the five ranges before, the body at least half the range;
    +1 white, -1 otherwise."""
    def rule(c):
        np = _np()
        o, h, lo, cl, rng, body, _, _ = _shape(c)
        mean = np.full(c.n, np.nan)
        mean[5:] = np.lib.stride_tricks.sliding_window_view(rng, 5)[:-1].sum(axis=1) / 5.0
        kind = (rng > mean) if longer else (rng < mean)
        return np.where(kind & (body >= rng * 0.5), np.where(cl > o, 1.0, -1.0), 0.0)
    return rule


def long_legged_rule(c):
    np = _np()
    _, _, _, _, rng, body, upper, lower = _shape(c)
    return np.where((rng > 0) & (body <= rng * 0.1) & (upper >= rng * 0.3) & (lower >= rng * 0.3), 1.0, 0.0)


def high_wave_rule(c):
    np = _np()
    _, _, _, _, rng, _, upper, lower = _shape(c)
    bound = rng * 0.4
    return np.where((rng > 0) & (upper >= bound) & (lower >= bound), 1.0, 0.0)


def soldiers_rule(c):
    np = _np()
    o, _, _, cl, _, _, _, _ = _shape(c)
    o1, o2, c1, c2 = previous(previous(o)), previous(o), previous(previous(cl)), previous(cl)
    white = (c1 > o1) & (c2 > o2) & (cl > o)
    black = (c1 < o1) & (c2 < o2) & (cl < o)
    up = white & (c1 < c2) & (c2 < cl) & (o1 <= o2) & (o2 <= c1) & (o2 <= o) & (o <= c2)
    down = black & (c1 > c2) & (c2 > cl) & (c1 <= o2) & (o2 <= o1) & (c2 <= o) & (o <= o2)
    return np.where(up, 1.0, np.where(down, -1.0, 0.0))


def _pair(c: Case):
    o, h, lo, cl = (c.col(k) for k in ("open", "high", "low", "close"))
    return previous(o), previous(h), previous(lo), previous(cl), o, h, lo, cl


def harami_rule(c):
    np = _np()
    o1, _, _, c1, o2, _, _, c2 = _pair(c)
    b1, b2 = np.abs(c1 - o1), np.abs(c2 - o2)
    ok = (c2 - o2 != 0) & (c1 - o1 != 0) & (b2 < b1)
    up = ok & (c2 <= o1) & (o2 >= c1) & (c2 > o2) & (o1 > c1)
    down = ok & (c2 < o2) & (o1 < c1) & (o2 <= c1) & (o1 <= c2)
    return np.where(up, 1.0, np.where(down, -1.0, 0.0))


def harami_cross_rule(c):
    np = _np()
    o1, h1, l1, c1, o2, h2, l2, c2 = _pair(c)
    r1, r2, b1, b2 = h1 - l1, h2 - l2, np.abs(c1 - o1), np.abs(c2 - o2)
    first_doji = (r1 > 0) & (r1 * 0.1 >= b1)
    second_doji = (r2 > 0) & (r2 * 0.1 >= b2)
    bottom, top = np.minimum(o1, c1), np.maximum(o1, c1)
    inside = (c2 >= bottom) & (o2 >= bottom) & (o2 <= top) & (c2 <= top)
    return np.where(~first_doji & second_doji & inside, np.where(o1 > c1, 1.0, -1.0), 0.0)


def homing_pigeon_rule(c):
    np = _np()
    o1, _, _, c1, o2, _, _, c2 = _pair(c)
    return np.where((o1 > c1) & (c2 >= c1) & (o2 > c2) & (o2 <= o1) & (o1 - c1 > o2 - c2), 1.0, 0.0)


def _three(c: Case):
    o, cl = c.col("open"), c.col("close")
    return previous(previous(o)), previous(previous(cl)), previous(o), previous(cl), o, cl


def three_inside_rule(c):
    np = _np()
    o1, c1, o2, c2, o3, c3 = _three(c)
    ok = (c1 - o1 != 0) & (c2 - o2 != 0) & (np.abs(c2 - o2) < np.abs(c1 - o1))
    up = ok & (c3 > o1) & (c3 > o3) & (o1 >= c2) & (o2 >= c1) & (o1 > c1) & (c2 > o2)
    down = ok & (c3 < o1) & (c3 < o3) & (c2 >= o1) & (c1 >= o2) & (c1 > o1) & (o2 > c2)
    return np.where(up, 1.0, np.where(down, -1.0, 0.0))


def three_outside_rule(c):
    np = _np()
    o1, c1, o2, c2, o3, c3 = _three(c)
    ok = (c1 - o1 != 0) & (np.abs(c1 - o1) < np.abs(c2 - o2))
    up = ok & (c3 > c2) & (c3 > o3) & (c2 >= o1) & (c1 >= o2) & (o1 > c1) & (c2 > o2)
    down = ok & (c3 < c2) & (c3 < o3) & (o1 >= c2) & (o2 >= c1) & (c1 > o1) & (o2 > c2)
    return np.where(up, 1.0, np.where(down, -1.0, 0.0))


def rule_reason(text, rule):
    return Reason(text + "; ta-lib's rule answers otherwise (a plain formula of ours's rule gives ours's answer on "
                  "these rows)",
                  lambda c: rule(c) == c.ours())


PATTERN_REASONS = {
    "Engulfing": [Reason("the first candle has no body (open = close): it has no colour, and ours's rule needs a "
                         "black or a white first body",
                         lambda c: previous(c.col("open")) == previous(c.col("close")))],
}
# Where the two rules part on the candles themselves: ours's rule, as its definition gives it, tried last.
PATTERN_RULES = {
    "LongLine": rule_reason("another rule: ours scores a candle whose range exceeds the mean range of the five "
                            "before it and whose body is at least half its range", line_rule(True)),
    "ShortLine": rule_reason("another rule: ours scores a candle whose range is below the mean range of the five "
                             "before it and whose body is at least half its range", line_rule(False)),
    "LongLeggedDoji": rule_reason("another rule: ours scores a doji (a body of at most a tenth of the range) whose "
                                  "shadows are each at least 0.3 of its range", long_legged_rule),
    "HighWave": rule_reason("another rule: ours scores a candle whose shadows are each at least 0.4 of its range, "
                            "whatever its body", high_wave_rule),
    "Harami": rule_reason("another rule: ours asks for a shorter body of the other colour inside the first body, its "
                          "ends included", harami_rule),
    "HaramiCross": rule_reason("another rule: ours asks for a doji (a body of at most a tenth of the range) inside "
                               "the body of a bar that is no doji, its ends included", harami_cross_rule),
    "HomingPigeon": rule_reason("another rule: ours asks for a shorter black body inside the black body before it, "
                                "its ends included", homing_pigeon_rule),
    "ThreeInside": rule_reason("another rule: ours asks for a harami of bodies (a shorter body of the other colour "
                               "inside the first, its ends included) and a third bar of the second's colour closing "
                               "beyond the first bar's open", three_inside_rule),
    "ThreeOutside": rule_reason("another rule: ours asks for an engulfing of bodies (a longer body of the other "
                                "colour covering the first, its ends included) and a third bar of the second's colour "
                                "closing beyond the second bar's close", three_outside_rule),
    "ThreeSoldiersOrCrows": rule_reason("another rule: ours asks only for three bars of one colour with closes in "
                                        "step, each opening inside the body before it, its ends included",
                                        soldiers_rule),
}


# ---- the page ----

PEERS = ("ta-lib", "talipp")
INPUTS = ("walk", "rough", "thin")
ON = {"walk": "on the walk", "rough": "on the rough input", "thin": "on the thin market"}
OF = {"walk": "of the walk", "rough": "of the rough input", "thin": "of the thin market"}
NAMED = {"walk": "the walk", "rough": "the rough input", "thin": "the thin market"}


def to(bound: str) -> str:
    return "exactly" if bound == "exact" else "to " + bound


def rows(n: int, word: str = "row") -> str:
    return f"{n:,} {word}" + ("" if n == 1 else "s")


def listing(items) -> str:
    items = list(items)
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def _bound_value(b: str) -> float:
    return 0.0 if b == "exact" else float(b[2:])


def later_spans(c: Comparison):
    return [s for s in c.spans if not s.head]


def first_rows(c: Comparison) -> str:
    n = c.head.last - c.start + 1
    return f"the first {rows(n)}" if n > 1 else "the first row"


def verdict_text(c: Comparison) -> str:
    """One output on one input, in full."""
    if c.kind == "none":
        return "differs: no row where both answer"
    if c.kind == "agrees":
        return f"agrees from row {c.start}, {to(c.bound())}"
    head = c.head
    if c.kind == "seed":
        return f"differs in {first_rows(c)} from row {c.start}, then agrees {to(c.bound(c.after_head()))}"
    spans = later_spans(c)
    parting = sum(s.rows for s in spans)
    if head is None and parting == c.rows - c.start:
        text = f"differs on every row from row {c.start}"
    else:
        text = (f"differs in {first_rows(c)} from row {c.start}, then on {rows(parting)} from row "
                f"{spans[0].first}" if head is not None
                else f"differs on {rows(parting)} from row {spans[0].first}")
        if len(spans) > 1:
            text += f" in {len(spans)} spans"
    mask = c.after_head() & (c.err >= TOLERANCE)
    lone = int((~_np().isfinite(c.err[mask])).sum())
    if lone < mask.sum():
        text += f", largest error {c.bound(mask)}"
    if lone:
        text += f", on {lone:,} of them only one side answers"
    return text


def input_summary(c: Comparison, unexplained: int) -> str:
    """One input's verdict for the summary: the comparison of the row's outputs together."""
    if c.kind == "none":
        text = "differs: no row where both answer"
    elif c.kind == "agrees":
        text = f"agrees {to(c.bound())}"
    elif c.kind == "seed":
        text = f"differs in {first_rows(c)}, then agrees {to(c.bound(c.after_head()))}"
    else:
        spans = later_spans(c)
        parting = sum(s.rows for s in spans)
        if c.head is None and parting == c.rows - c.start:
            text = "differs on every row"
        elif c.head is not None:
            text = f"differs in {first_rows(c)}, then on {rows(parting)} from row {spans[0].first}"
        else:
            text = f"differs on {rows(parting)} from row {spans[0].first}"
    if unexplained:
        text += f" ({unexplained:,} not explained)"
    return text


def grouped(texts: dict) -> str:
    """Per-input texts, the inputs that say the same said once: "agrees exactly on the walk and the thin market;
    differs on 3 rows from row 12 on the rough input"."""
    order = []
    for i in INPUTS:
        if texts[i] not in order:
            order.append(texts[i])
    if len(order) == 1:
        return order[0]
    return "; ".join(f"{t} on " + listing(NAMED[i] for i in INPUTS if texts[i] == t) for t in order)


def head(r: Result) -> str:
    """The verdict of a row over every input, then what the row maps."""
    runs = {i: r.runs[i] for i in INPUTS}
    kinds = {run.combined.kind for run in runs.values()}
    left = {i: int(runs[i].why.left.sum()) for i in INPUTS}
    if kinds == {"agrees"}:
        text = "agrees " + to(max((run.combined.bound() for run in runs.values()), key=_bound_value))
    elif kinds == {"seed"} and not any(left.values()):
        n = {i: runs[i].combined.head.last - runs[i].combined.start + 1 for i in INPUTS}
        bound = max((run.combined.bound(run.combined.after_head()) for run in runs.values()), key=_bound_value)
        if len(set(n.values())) == 1:
            text = f"differs in the first {rows(n['walk'])} of every input, then agrees {to(bound)}"
        else:
            text = (f"differs in the first {rows(n['walk'])} of the walk, "
                    + listing(f"{n[i]:,} {OF[i]}" for i in INPUTS[1:]) + f", then agrees {to(bound)}")
    else:
        text = grouped({i: input_summary(runs[i].combined, left[i]) for i in INPUTS})
    return ", ".join([text] + r.mapping)


def why_lines(runs: dict) -> list:
    """The reasons of a row with the parting rows each covers on each input, then the rows none covers."""
    found = {}                     # text or reason -> {input: covered}
    texts = {}
    for i in INPUTS:
        run = runs[i]
        for reason, covered in zip(run.reasons, run.why.covered):
            if covered.any():
                found.setdefault(id(reason), {})[i] = (run.case, covered)
                texts[id(reason)] = reason.text
    lines = []
    for key, per in found.items():
        text = texts[key]
        if callable(text):
            text = text([per[i] for i in INPUTS if i in per])
        counts = listing(f"{rows(int(per[i][1].sum()))} {OF[i]}" if n == 0 else f"{int(per[i][1].sum()):,} {OF[i]}"
                         for n, i in enumerate(i for i in INPUTS if i in per))
        lines.append(f"why, on {counts}: {text}")
    left = [(i, runs[i].why.left) for i in INPUTS if runs[i].why.left.any()]
    if left:
        np = _np()
        lines.append("not explained: " + listing(
            f"{rows(int(m.sum()))} {OF[i]} from row {int(np.flatnonzero(m)[0])}" if n == 0
            else f"{int(m.sum()):,} {OF[i]} from row {int(np.flatnonzero(m)[0])}" for n, (i, m) in enumerate(left)))
    return lines


def pattern_summary(s: Signals) -> str:
    if s.ours == 0 and s.theirs == 0:
        return "neither signals"
    if s.mismatch == 0:
        return f"agrees on every row ({rows(s.ours, 'signal')})"
    left = int(s.why.left.sum())
    return f"differs on {rows(s.mismatch)}" + (f" ({left:,} not explained)" if left else "")


def pattern_head(runs: dict) -> str:
    texts = {i: pattern_summary(runs[i]) for i in INPUTS}
    if set(texts.values()) == {"neither signals"}:
        return "neither signals on any input"
    if all(runs[i].mismatch == 0 and runs[i].ours for i in INPUTS):
        return "agrees on every row of every input"
    if all(runs[i].mismatch for i in INPUTS):
        def one(n, i):
            left = int(runs[i].why.left.sum())
            return (rows(runs[i].mismatch) if n == 0 else f"{runs[i].mismatch:,}") + f" {OF[i]}" + \
                (f" ({left:,} not explained)" if left else "")
        return "differs on " + listing(one(n, i) for n, i in enumerate(INPUTS))
    return grouped(texts)


def pattern_detail(s: Signals) -> str:
    if s.ours == 0 and s.theirs == 0:
        return f"neither signals on any of {ROWS:,} rows"
    text = f"signals on {rows(s.ours)} (ours) and {s.theirs:,} (ta-lib), different on {s.mismatch:,} of {ROWS:,}"
    if s.mismatch:
        text += f" from row {s.first}"
    return text


def pattern_kind(runs: dict) -> str:
    if all(runs[i].ours == 0 and runs[i].theirs == 0 for i in INPUTS):
        return "never"
    same = {runs[i].mismatch == 0 for i in INPUTS}
    return "parts" if len(same) > 1 else "agrees" if same == {True} else "differs"


INTRO = """\
Every class that has a counterpart in ta-lib ({talib}) or talipp ({talipp}), by its name or one of the names it is \
also searched as in the [reference](reference.md), run on three seeded inputs of {rows:,} candles each, prices on a \
grid of cents, our class at the peer's parameters (its defaults where it has them, mapped by meaning):

- **the walk** (seed {seed}): a random walk of hourly candles, every bar with a range and a volume;
- **the rough input** (seed {rough_seed}): what the walk lacks, stretches drawn in turn: the walk's own bars; halts \
of one-price bars (open = high = low = close), half of them without volume; a held close while the bars keep a \
range; single bars that open 3 % to 8 % away from the last close; geometric climbs and falls of 0.3 % to 0.8 % a \
bar; and one bar in twenty-five without volume;
- **the thin market** (seed {thin_seed}): what a thin market gives, minute bars on a price grid of {tick}: quiet \
stretches of one-price bars at the last close without volume, and trading stretches of bars a few ticks wide, one \
in five of them a single trade (a one-price bar with volume); about a third of the bars have no volume.

Each output is compared on the rows where both answer; rows count from 0. The error of a row is relative to the \
larger of the two values and the mean magnitude of the peer's column, and is printed as a power of ten; a row \
parts where it reaches {tol:g}, or where one side answers and the other does not. The outputs of a row part on a \
row where any of them parts.

- **agrees**: no row parts.
- **differs in the first N rows, then agrees**: the rows that part start at the first compared row and end before \
the lines meet, and no row parts after them.
- **differs on K rows from row R**: rows part elsewhere (after such a head, or without one), in spans: a parting \
row joins the span before it when no more agreeing rows lie between them than the span is long, unless the lines \
are still apart and its error rises a thousandfold over the ten rows before it (a second cause).
- **why**: each reason is a condition that follows from our class's definition, and the generator tests it on the \
rows it claims: a window without range or without volume, a one-price bar, a halt, a bar without a body, typical \
prices that round apart, ours within {ours_exact:g} of the exact value (the window's sums in exact arithmetic) where \
the peer is not, a plain formula of ours that agrees with ours, the two sides agreeing when fed the input after \
{burn_in:,} bars of the walk (a start difference), ta-lib's answer changing when only the candles before a \
pattern's own change. A parting row counts for the first reason that holds on it; the row says how many each \
reason covers, and the rows no reason covers are counted as not explained.
- Candlestick patterns compare signals: ta-lib's sign (it answers ±100 or ±200) against ours (±1) on every row; a \
pattern neither side finds on an input says so.
- No value of ours is changed to match a peer.

Where a row maps one side to the other (a scale, a peer parameter away from its default, rows shifted, signals, \
another input column), the verdict says so: "agrees to < 1e-12, once talipp ÷ 100" agrees only after that mapping.
"""


def verb(n: int, one: str, more: str) -> str:
    return f"{n} {one if n == 1 else more}"


def render(results, patterns, versions) -> str:
    by_class = {}
    for r in results:
        by_class.setdefault(r.row.cls, {})[r.row.peer] = r
    for row, runs in patterns:
        by_class.setdefault(row.cls, {})["ta-lib"] = (row, runs)
    order = [name for fam in _families().values() for name in fam if name in by_class]
    tally = {p: {"agrees": 0, "seed": 0, "differs": 0, "parts": 0, "left": 0} for p in PEERS}
    signals = {"agrees": 0, "never": 0, "differs": 0, "parts": 0, "left": 0}
    lines = [
        "# brenzo beside ta-lib and talipp", "",
        "Written by `python tools/reference/peers.py` from runs of the three libraries; do not edit by hand. "
        "`tests/test_peers.py` runs it again where the peers are installed and checks the whole page.", "",
        INTRO.format(talib=versions["ta-lib"], talipp=versions["talipp"], rows=ROWS, seed=SEED,
                     rough_seed=ROUGH_SEED, thin_seed=THIN_SEED, tick=TICK, tol=TOLERANCE, ours_exact=OURS_EXACT,
                     burn_in=BURN_IN),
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
                signals[pattern_kind(runs)] += 1
                signals["left"] += any(runs[i].why.left.any() for i in INPUTS)
                cells.append(pattern_head(runs))
            else:
                kinds = {got.runs[i].combined.kind for i in INPUTS}
                kinds = {"differs" if k == "none" else k for k in kinds}
                tally[peer]["parts" if len(kinds) > 1 else kinds.pop()] += 1
                tally[peer]["left"] += any(got.runs[i].why.left.any() for i in INPUTS)
                cells.append(head(got))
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
                parts += why_lines(runs)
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
            if r.row.note:
                parts.append(r.row.note)
            parts += why_lines(r.runs)
            body.append(f"- **{peer}**: {head(r)} · " + "; ".join(parts) + ".")
        body.append("")
    counts = []
    for peer in PEERS:
        t = tally[peer]
        counts.append(f"Beside {peer}: {sum(t[k] for k in ('agrees', 'seed', 'differs', 'parts'))} classes; on every "
                      f"input {verb(t['agrees'], 'agrees', 'agree')}, {verb(t['seed'], 'differs', 'differ')} in "
                      f"{'its' if t['seed'] == 1 else 'their'} first rows only, "
                      f"{verb(t['differs'], 'differs', 'differ')}; "
                      f"{verb(t['parts'], 'parts', 'part')} between the inputs; "
                      f"{verb(t['left'], 'has', 'have')} rows no reason explains.")
    total = sum(signals[k] for k in ("agrees", "never", "differs", "parts"))
    counts.append(f"Candlestick patterns beside ta-lib: {total}; "
                  f"{verb(signals['agrees'], 'gives', 'give')} the same signals on every row of every input, "
                  f"{verb(signals['never'], 'is', 'are')} found by neither side on any input, "
                  f"{verb(signals['differs'], 'differs', 'differ')} on every input, "
                  f"{verb(signals['parts'], 'parts', 'part')} between the inputs; "
                  f"{verb(signals['left'], 'has', 'have')} rows no reason explains.")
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
    return {"walk": data_columns(candles()), "rough": data_columns(rough_candles()),
            "thin": data_columns(thin_candles())}


def build() -> str:
    """The page, from fresh runs of the three libraries on both inputs."""
    data = inputs()
    results = [run_row(row, data) for row in TALIB + TALIPP]
    patterns = [(row, {i: run_pattern(row, data[i]) for i in INPUTS}) for row in pattern_rows()]
    return render(results, patterns, installed_versions())


# ---- reading the page back ----

_BOUND_TEXT = re.compile(r"< 1e-?\d+")


def _decade(bound: str) -> int:
    return int(bound[len("< 1e"):])


def differences(written: str, fresh: str) -> list:
    """The lines where a written page differs from a fresh one: every character the same, except that a bound
    (a power of ten) may move one decade either way, as rounding across machines does."""
    a, b = written.splitlines(), fresh.splitlines()
    out = []
    for n in range(max(len(a), len(b))):
        x = a[n] if n < len(a) else ""
        y = b[n] if n < len(b) else ""
        if x == y:
            continue
        bx, by = _BOUND_TEXT.findall(x), _BOUND_TEXT.findall(y)
        same = (_BOUND_TEXT.sub("<b>", x) == _BOUND_TEXT.sub("<b>", y) and len(bx) == len(by)
                and all(abs(_decade(p) - _decade(q)) <= 1 for p, q in zip(bx, by)))
        if not same:
            out.append((n + 1, x, y))
    return out


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="fail if the written page differs from a fresh one")
    args = ap.parse_args(argv)
    text = build()
    path = ROOT / PAGE
    if args.check:
        found = differences(path.read_text(), text) if path.exists() else [(0, "", "the page is missing")]
        if found:
            print(f"stale: {PAGE} (run python tools/reference/peers.py); {rows(len(found), 'line')} "
                  f"{'differs' if len(found) == 1 else 'differ'}, the first:", file=sys.stderr)
            for n, x, y in found[:3]:
                at = next((k for k, (p, q) in enumerate(zip(x, y)) if p != q), min(len(x), len(y)))
                lo = max(0, at - 60)
                print(f"  line {n}, from character {at}:\n    written: …{x[lo:at + 120]}\n    fresh:   …"
                      f"{y[lo:at + 120]}", file=sys.stderr)
            return 1
        return 0
    path.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
