"""The rows of the page: our class beside ta-lib's function or talipp's
indicator, at parameters mapped by meaning; and how each side is run on an
input (both fed the same candles, the peer's columns mapped onto ours).
"""
from __future__ import annotations

import dataclasses
import functools
import math
import re
import sys
from pathlib import Path

from peer_compare import _np


HERE = Path(__file__).resolve().parent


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


def _column(cols, names, key):
    if isinstance(key, int):
        return cols[key]
    return cols[names.index(key)]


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


def talib_defaults(func) -> dict:
    import talib.abstract as abstract
    return dict(abstract.Function(func).info["parameters"])


def _our_output_names(cls):
    for entries in _families().values():
        if cls in entries:
            return entries[cls].get("outputs")
    return None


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


def pattern_signs(row: Row, data):
    import brenzo
    import talib
    np = _np()
    o, h, lo, c = (np.asarray(data[k], dtype=float) for k in ("open", "high", "low", "close"))
    ours = np.sign(np.nan_to_num(np.asarray(getattr(brenzo, row.cls)().batch(o, h, lo, c), dtype=float)))
    theirs = np.sign(sum(getattr(talib, f)(o, h, lo, c).astype(float) for f in row.func))
    return ours, theirs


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
