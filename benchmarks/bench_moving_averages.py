"""SMA and EMA: update per call, batch and batch_fast per element."""
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")
talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811


def run(report):
    d = data()
    close, close_arr, close_list = d["close"], d["close_array"], d["close_list"]
    for name, cls, ta_fn, tp_name in (("SMA", brenzo.SMA, "SMA", "SMA"), ("EMA", brenzo.EMA, "EMA", "EMA")):
        # update: one Python float per call
        def stream():
            ind = cls(14)
            up = ind.update
            for x in close_list:
                up(x)

        ours = per_element(best_of(stream, 3), N)
        peer = None
        if talipp is not None:
            tp_cls = getattr(talipp, tp_name)

            def tp_stream():
                ind = tp_cls(14)
                add = ind.add
                for x in close_list[:100_000]:
                    add(x)

            peer = per_element(best_of(tp_stream, 1), 100_000)
        report.row(f"{name}(14) update", ours, "talipp", peer, "ns/call", target=15)
        ta_t = None
        if talib is not None:
            fn = getattr(talib, ta_fn)
            ta_t = per_element(best_of(lambda: fn(close, timeperiod=14)), N)
        for label, col in (("numpy", close), ("array('d')", close_arr)):
            b = per_element(best_of(lambda: cls(14).batch(col)), N)
            report.row(f"{name}(14) batch {label}", b, "ta-lib", ta_t, target=1)
            f = per_element(best_of(lambda: cls(14).batch_fast(col)), N)
            report.row(f"{name}(14) batch_fast {label}", f, "ta-lib", ta_t, target=2)
