"""SMA and EMA: update per call, batch and batch_fast per element, beside
their floors, TA-Lib (batch) and talipp (update); batch_fast also over 1e5
rows, the data in cache. Where an exact road's floor is above ta-lib's time
a note says what binds: the road's chain of two roundings a row, beside the
time of a chain of one."""
import floors
from common import N, N_CACHED, data, ns, per_call, try_import

import brenzo

talib = try_import("talib")
talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811

TP_N = 100_000
# The two dependent roundings of each exact road's row, in its fixed order.
CHAINS = {"SMA": "s - old, then x + that", "EMA": "(1 - alpha) v, then the fused add of alpha x"}


def run(report):
    d = data()
    close, close_arr, close_list = d["close"], d["close_array"], d["close_list"]
    small = close[:N_CACHED]
    call = floors.call(close_list)
    fast_floor = floors.memory_floor([close])
    small_floor = floors.memory_floor([small])
    report.row("call floor (one float)", call.value, "ns/call")
    one = floors.run_chain("one_rounding", [close], ())[0]
    report.row("one rounding a row on the chain", one)
    for name, cls, floor_name in (("SMA", brenzo.SMA, "sma"), ("EMA", brenzo.EMA, "ema")):
        peer = None
        if talipp is not None:
            tp_cls = getattr(talipp, name)
            peer = per_call(lambda: tp_cls(14), close_list[:TP_N], 1, "add")
        report.row(f"{name}(14) update", per_call(lambda: cls(14), close_list), "ns/call", road="update", floor=call,
                   peer_name="talipp", peer=peer)
        fn = getattr(talib, name) if talib is not None else None
        ta_t = ns(lambda: fn(close, timeperiod=14), N) if fn else None
        exact = floors.batch(floor_name, [close], (14,), result=cls(14).batch(close))
        for label, col in (("numpy", close), ("array('d')", close_arr)):
            report.row(f"{name}(14) batch {label}", ns(lambda: cls(14).batch(col), N), road="batch", floor=exact,
                       peer_name="ta-lib", peer=ta_t)
            report.row(f"{name}(14) batch_fast {label}", ns(lambda: cls(14).batch_fast(col), N), road="batch_fast",
                       floor=fast_floor, peer_name="ta-lib", peer=ta_t)
        if ta_t is not None and exact.value > ta_t:
            report.note(f"{'':46s} {name}(14) exact rounds twice a row on its chain ({CHAINS[name]}): its floor, "
                        f"the chain and the result's allocation, {exact.value:.2f} ns a row, is above ta-lib's "
                        f"{ta_t:.2f}, so no road in this order of operations gets there (a chain of one rounding "
                        f"a row alone: {one:.2f})")
        ta_small = ns(lambda: fn(small, timeperiod=14), N_CACHED, 20) if fn else None
        report.row(f"{name}(14) batch_fast numpy 1e5", ns(lambda: cls(14).batch_fast(small), N_CACHED, 20),
                   road="batch_fast", rows=N_CACHED, floor=small_floor, peer_name="ta-lib", peer=ta_small)
