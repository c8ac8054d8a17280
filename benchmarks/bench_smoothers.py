"""KAMA, T3 and VWMA: update per call, batch and batch_fast per element,
beside their floors (the call floor; the chain floors of KAMA and T3 and the
memory bound for VWMA's exact road, whose recursion no floor loop models;
memory plus the allocation for batch_fast, also over 1e5 rows, the data in
cache). KAMA and T3 have no kernel: their batch_fast is their batch."""
import floors
from common import N, N_CACHED, best_of, data, ns, per_call, per_element, try_import

import brenzo

talib = try_import("talib")
talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811
    from talipp.ohlcv import OHLCV


def run(report):
    d = data()
    close, close_arr, close_list = d["close"], d["close_array"], d["close_list"]
    small = close[:N_CACHED]
    call = floors.call(close_list)
    fast = floors.memory_floor([close])
    cases = (
        ("KAMA(10,2,30)", lambda: brenzo.KAMA(10, 2, 30), "KAMA", {"timeperiod": 10}, "KAMA", (10, 2, 30), "kama"),
        ("T3(5,0.7)", lambda: brenzo.T3(5, 0.7), "T3", {"timeperiod": 5, "vfactor": 0.7}, "T3", (5, 0.7), "t3"),
    )
    for label, make, ta_fn, ta_kw, tp_name, tp_args, floor_name in cases:
        exact = floors.batch(floor_name, [close], tp_args, result=make().batch(close))
        ours = per_call(make, close_list)
        peer = None
        if talipp is not None and hasattr(talipp, tp_name):
            tp_cls = getattr(talipp, tp_name)
            peer = per_call(lambda: tp_cls(*tp_args), close_list[:100_000], 1, "add")
        report.row(f"{label} update", ours, "ns/call", road="update", floor=call,
                   peer_name="talipp" if peer else None, peer=peer)
        ta_t = None
        if talib is not None:
            fn = getattr(talib, ta_fn)
            ta_t = per_element(best_of(lambda: fn(close, **ta_kw)), N)
        for kind, col in (("numpy", close), ("array('d')", close_arr)):
            b = per_element(best_of(lambda: make().batch(col)), N)
            report.row(f"{label} batch {kind}", b, road="batch", floor=exact, peer_name="ta-lib", peer=ta_t)
            f = per_element(best_of(lambda: make().batch_fast(col)), N)
            report.row(f"{label} batch_fast {kind}", f, road="batch_fast", floor=fast, peer_name="ta-lib", peer=ta_t)
        if talib is not None:
            ta_small = ns(lambda: fn(small, **ta_kw), N_CACHED, 20)
            report.row(f"{label} batch_fast numpy 1e5", ns(lambda: make().batch_fast(small), N_CACHED, 20),
                       road="batch_fast", rows=N_CACHED, floor=floors.memory_floor([small]), peer_name="ta-lib",
                       peer=ta_small)

    # VWMA: a candle class (ta-lib has no VWMA; talipp streams OHLCV objects).
    vol, vol_list = d["volume"], d["volume"].tolist()
    candles = [(x, x, x, x, v, 0) for x, v in zip(close_list, vol_list)]
    ours = per_call(lambda: brenzo.VWMA(20), candles)
    peer = None
    if talipp is not None:
        bars = [OHLCV(x, x, x, x, v) for x, v in zip(close_list[:100_000], vol_list[:100_000])]
        peer = per_call(lambda: talipp.VWMA(20), bars, 1, "add")
    report.row("VWMA(20) update", ours, "ns/call", road="candle update", floor=floors.call(candles, candle=True),
               peer_name="talipp", peer=peer)
    b = per_element(best_of(lambda: brenzo.VWMA(20).batch(close, vol)), N)
    report.row("VWMA(20) batch numpy", b, road="batch", floor=floors.memory_floor([close, vol], chain=True))
