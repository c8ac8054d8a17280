"""WMA, HMA, DEMA, TEMA, SMMA, TRIMA and RSI: update per call, batch and
batch_fast per element, beside TA-Lib (batch) and talipp (streaming)."""
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")
talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811

# class, TA-Lib function (SMA stands in for SMMA), talipp class
CLASSES = (
    ("WMA", "WMA", "WMA"),
    ("HMA", None, "HMA"),
    ("DEMA", "DEMA", "DEMA"),
    ("TEMA", "TEMA", "TEMA"),
    ("SMMA", "SMA", "SMMA"),
    ("TRIMA", "TRIMA", None),
    ("RSI", "RSI", "RSI"),
)
TALIPP_N = 100_000


def run(report):
    d = data()
    close, close_arr, close_list = d["close"], d["close_array"], d["close_list"]
    for name, ta_name, tp_name in CLASSES:
        cls = getattr(brenzo, name)

        def stream():
            ind = cls(14)
            up = ind.update
            for x in close_list:
                up(x)

        ours = per_element(best_of(stream, 3), N)
        peer = None
        if talipp is not None and tp_name is not None:
            tp_cls = getattr(talipp, tp_name)

            def tp_stream():
                ind = tp_cls(14)
                add = ind.add
                for x in close_list[:TALIPP_N]:
                    add(x)

            peer = per_element(best_of(tp_stream, 1), TALIPP_N)
        report.row(f"{name}(14) update", ours, "talipp" if peer else None, peer, "ns/call", target=15)
        ta_t = None
        peer_name = None
        if talib is not None and ta_name is not None:
            fn = getattr(talib, ta_name)
            ta_t = per_element(best_of(lambda: fn(close, timeperiod=14)), N)
            peer_name = f"ta-lib {ta_name}"
        for label, col in (("numpy", close), ("array('d')", close_arr)):
            b = per_element(best_of(lambda: cls(14).batch(col)), N)
            report.row(f"{name}(14) batch {label}", b, peer_name, ta_t, target=1)
            f = per_element(best_of(lambda: cls(14).batch_fast(col)), N)
            report.row(f"{name}(14) batch_fast {label}", f, peer_name, ta_t, target=2)
