"""KAMA, T3 and VWMA: update per call, batch and batch_fast per element."""
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")
talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811
    from talipp.ohlcv import OHLCV


def run(report):
    d = data()
    close, close_arr, close_list = d["close"], d["close_array"], d["close_list"]
    cases = (
        ("KAMA(10,2,30)", lambda: brenzo.KAMA(10, 2, 30), "KAMA", {"timeperiod": 10}, "KAMA", (10, 2, 30)),
        ("T3(5,0.7)", lambda: brenzo.T3(5, 0.7), "T3", {"timeperiod": 5, "vfactor": 0.7}, "T3", (5, 0.7)),
    )
    for label, make, ta_fn, ta_kw, tp_name, tp_args in cases:
        def stream():
            up = make().update
            for x in close_list:
                up(x)

        ours = per_element(best_of(stream, 3), N)
        peer = None
        if talipp is not None and hasattr(talipp, tp_name):
            tp_cls = getattr(talipp, tp_name)

            def tp_stream():
                ind = tp_cls(*tp_args)
                add = ind.add
                for x in close_list[:100_000]:
                    add(x)

            peer = per_element(best_of(tp_stream, 1), 100_000)
        report.row(f"{label} update", ours, "talipp", peer, "ns/call")
        ta_t = None
        if talib is not None:
            fn = getattr(talib, ta_fn)
            ta_t = per_element(best_of(lambda: fn(close, **ta_kw)), N)
        for kind, col in (("numpy", close), ("array('d')", close_arr)):
            b = per_element(best_of(lambda: make().batch(col)), N)
            report.row(f"{label} batch {kind}", b, "ta-lib", ta_t, target=1)
            f = per_element(best_of(lambda: make().batch_fast(col)), N)
            report.row(f"{label} batch_fast {kind}", f, "ta-lib", ta_t, target=1)

    # VWMA: a candle class (ta-lib has no VWMA; talipp streams OHLCV objects).
    vol, vol_list = d["volume"], d["volume"].tolist()
    candles = [(x, x, x, x, v, 0) for x, v in zip(close_list, vol_list)]

    def vwma_stream():
        up = brenzo.VWMA(20).update
        for c in candles:
            up(c)

    ours = per_element(best_of(vwma_stream, 3), N)
    peer = None
    if talipp is not None:
        bars = [OHLCV(x, x, x, x, v) for x, v in zip(close_list[:100_000], vol_list[:100_000])]

        def tp_vwma():
            add = talipp.VWMA(20).add
            for b in bars:
                add(b)

        peer = per_element(best_of(tp_vwma, 1), 100_000)
    report.row("VWMA(20) update", ours, "talipp", peer, "ns/call")
    b = per_element(best_of(lambda: brenzo.VWMA(20).batch(close, vol)), N)
    report.row("VWMA(20) batch numpy", b)
