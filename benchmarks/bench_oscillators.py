"""Bounded oscillators: Stochastic, CCI, WilliamsR, UltimateOscillator and CMO,
update per call against talipp and batch per element against ta-lib."""
from common import N, best_of, data, per_element, try_import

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
    candles = list(zip(close_list, high.tolist(), low.tolist(), close_list, [0.0] * N, [0] * N))
    tp_bars = None
    if talipp is not None:
        tp_bars = [OHLCV(c[0], c[1], c[2], c[3], 0.0) for c in candles[:TP_N]]

    cases = [
        # label, maker, candle?, talipp maker, ta-lib call
        ("Stochastic(14, 3)", lambda: brenzo.Stochastic(14, 3), True,
         lambda: talipp.Stoch(14, 3), lambda: talib.STOCH(high, low, close, 14, 3, 0, 3, 0)),
        ("CCI(20)", lambda: brenzo.CCI(20), True,
         lambda: talipp.CCI(20), lambda: talib.CCI(high, low, close, timeperiod=20)),
        ("WilliamsR(14)", lambda: brenzo.WilliamsR(14), True,
         lambda: talipp.Williams(14), lambda: talib.WILLR(high, low, close, timeperiod=14)),
        ("UltimateOscillator(7, 14, 28)", lambda: brenzo.UltimateOscillator(7, 14, 28), True,
         lambda: talipp.UO(7, 14, 28), lambda: talib.ULTOSC(high, low, close, 7, 14, 28)),
        ("CMO(14)", lambda: brenzo.CMO(14), False, None, lambda: talib.CMO(close, timeperiod=14)),
    ]
    for label, make, is_candle, tp_make, ta_call in cases:
        inputs = candles if is_candle else close_list

        def stream():
            up = make().update
            for x in inputs:
                up(x)

        ours = per_element(best_of(stream, 3), N)
        peer = None
        if talipp is not None and tp_make is not None:
            def tp_stream():
                add = tp_make().add
                for x in tp_bars:
                    add(x)

            peer = per_element(best_of(tp_stream, 1), TP_N)
        report.row(f"{label} update", ours, "talipp" if peer else None, peer, "ns/call",
                   target=15 if peer else None)
        ta_t = per_element(best_of(ta_call), N) if talib is not None else None
        if is_candle:
            b = per_element(best_of(lambda: make().batch(high, low, close)), N)
        else:
            b = per_element(best_of(lambda: make().batch(close)), N)
        report.row(f"{label} batch", b, "ta-lib", ta_t, target=1)
