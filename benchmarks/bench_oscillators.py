"""Bounded oscillators: Stochastic, CCI, WilliamsR, UltimateOscillator and CMO,
update per call against talipp and batch per element against ta-lib, each
beside its floor (Stochastic, WilliamsR, UltimateOscillator and CMO have
floor loops of their own; CCI's exact road is set beside the memory bound;
update beside the call floor of its input)."""
import floors
from common import N, best_of, candles, data, per_call, per_element, try_import

import brenzo

talib = try_import("talib")
talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811
    from talipp.ohlcv import OHLCV

TP_N = 100_000


def run(report):
    d = data()
    high, low, close = d["high"], d["low"], d["close"]
    close_list = d["close_list"]
    rows = candles(close, high, low, close)
    tp_bars = None
    if talipp is not None:
        tp_bars = [OHLCV(c[0], c[1], c[2], c[3], 0.0) for c in rows[:TP_N]]

    call = floors.call(close_list)
    candle_call = floors.call(rows, candle=True)
    report.row("call floor (one float)", call.value, "ns/call")
    report.row("call floor (one candle)", candle_call.value, "ns/call")
    cases = [
        # label, maker, candle?, talipp maker, ta-lib call, floor loop (name, params, binding part)
        ("Stochastic(14, 3)", lambda: brenzo.Stochastic(14, 3), True,
         lambda: talipp.Stoch(14, 3), lambda: talib.STOCH(high, low, close, 14, 3, 0, 3, 0),
         ("stochastic", (14, 3), "chain")),
        ("CCI(20)", lambda: brenzo.CCI(20), True,
         lambda: talipp.CCI(20), lambda: talib.CCI(high, low, close, timeperiod=20), (None, (), "chain")),
        ("WilliamsR(14)", lambda: brenzo.WilliamsR(14), True,
         lambda: talipp.Williams(14), lambda: talib.WILLR(high, low, close, timeperiod=14),
         ("williams_r", (14,), "extremes")),
        ("UltimateOscillator(7, 14, 28)", lambda: brenzo.UltimateOscillator(7, 14, 28), True,
         lambda: talipp.UO(7, 14, 28), lambda: talib.ULTOSC(high, low, close, 7, 14, 28),
         ("ultimate_oscillator", (7, 14, 28), "divider")),
        ("CMO(14)", lambda: brenzo.CMO(14), False, None, lambda: talib.CMO(close, timeperiod=14),
         ("cmo", (14,), "chain")),
    ]
    for label, make, is_candle, tp_make, ta_call, loop in cases:
        ours = per_call(make, rows if is_candle else close_list)
        peer = None
        if talipp is not None and tp_make is not None:
            peer = per_call(tp_make, tp_bars, 1, "add")
        report.row(f"{label} update", ours, "ns/call", road="candle update" if is_candle else "update",
                   floor=candle_call if is_candle else call, peer_name="talipp" if peer else None, peer=peer)
        ta_t = per_element(best_of(ta_call), N) if talib is not None else None
        cols = [high, low, close] if is_candle else [close]
        result = make().batch(*cols)
        fname, params, kind = loop
        floor = floors.batch(fname, cols, params, kind, result=result)
        b = per_element(best_of(lambda: make().batch(*cols)), N)
        report.row(f"{label} batch", b, road="batch", floor=floor, peer_name="ta-lib", peer=ta_t)
