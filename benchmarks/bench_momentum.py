"""MACD family and other oscillators: batch and batch_fast against TA-Lib,
update against talipp, each beside its floor. The MACD lines, PPO, APO and
their histograms, MACDEXT, ROC, its formulas, MOM, TRIX and BalanceOfPower
have floor loops of their own; the other exact roads are set beside the
memory bound; MACD's batch_fast also runs over 1e5 rows, the data in cache."""
import floors
from common import N, N_CACHED, best_of, data, ns, per_call, per_element, try_import

import brenzo

talib = try_import("talib")
talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811

STREAM_N = 100_000


def run(report):
    d = data()
    close, close_list = d["close"], d["close_list"]
    high, low, open_ = d["high"], d["low"], d["open"]

    # name, our factory, ta-lib call, talipp factory, has batch_fast kernel; the
    # floor loops and their binding parts
    chain_floors = {"ROC(10)": ("roc", "divider"), "ROCP(10)": ("rocp", "divider"), "ROCR(10)": ("rocr", "divider"),
                    "ROCR100(10)": ("rocr100", "divider"), "MOM(10)": ("mom", "memory"), "TRIX(30)": ("trix", "chain")}
    # The classes whose floor loops take more than a period: loop, parameters.
    own_floors = {"MACD(12,26,9)": ("macd", (12, 26, 9, 0)), "MACDFIX(9)": ("macd", (12, 26, 9, 1)),
                  "MacdHistogram(12,26,9)": ("macd_histogram", (12, 26, 9, 0)),
                  "MACDEXT()": ("macdext", (12, 26, 9)), "PPO(12,26)": ("ppo", (12, 26)),
                  "APO(12,26)": ("apo", (12, 26)), "PpoHistogram(12,26,9)": ("ppo_histogram", (12, 26, 9))}
    value_classes = [
        ("MACD(12,26,9)", lambda: brenzo.MACD(12, 26, 9),
         lambda: talib.MACD(close, 12, 26, 9), lambda: talipp.MACD(12, 26, 9), True),
        ("MACDFIX(9)", lambda: brenzo.MACDFIX(9), lambda: talib.MACDFIX(close, 9), None, True),
        ("MacdHistogram(12,26,9)", lambda: brenzo.MacdHistogram(12, 26, 9),
         lambda: talib.MACD(close, 12, 26, 9), None, False),
        ("MACDEXT()", lambda: brenzo.MACDEXT(), lambda: talib.MACDEXT(close, 12, 0, 26, 0, 9, 0), None, False),
        ("PPO(12,26)", lambda: brenzo.PPO(12, 26), lambda: talib.PPO(close, 12, 26, 1), None, False),
        ("APO(12,26)", lambda: brenzo.APO(12, 26), lambda: talib.APO(close, 12, 26, 1), None, False),
        ("PpoHistogram(12,26,9)", lambda: brenzo.PpoHistogram(12, 26, 9), None, None, False),
        ("ROC(10)", lambda: brenzo.ROC(10), lambda: talib.ROC(close, 10), lambda: talipp.ROC(10), False),
        ("ROCP(10)", lambda: brenzo.ROCP(10), lambda: talib.ROCP(close, 10), None, False),
        ("ROCR(10)", lambda: brenzo.ROCR(10), lambda: talib.ROCR(close, 10), None, False),
        ("ROCR100(10)", lambda: brenzo.ROCR100(10), lambda: talib.ROCR100(close, 10), None, False),
        ("MOM(10)", lambda: brenzo.MOM(10), lambda: talib.MOM(close, 10), None, False),
        ("TRIX(30)", lambda: brenzo.TRIX(30), lambda: talib.TRIX(close, 30), lambda: talipp.TRIX(30), False),
        ("TSI(25,13)", lambda: brenzo.TSI(25, 13), None, lambda: talipp.TSI(13, 25), False),
        ("KST()", lambda: brenzo.KST(), None, lambda: talipp.KST(10, 10, 15, 10, 20, 10, 30, 15, 9), False),
        ("STC()", lambda: brenzo.STC(), None, lambda: talipp.STC(23, 50, 10, 3), False),
        ("DPO(20)", lambda: brenzo.DPO(20), None, lambda: talipp.DPO(20), False),
        ("Coppock()", lambda: brenzo.Coppock(), None, lambda: talipp.CoppockCurve(11, 14, 10), False),
    ]
    if talib is None:
        value_classes = [(n, m, None, p, k) for n, m, _, p, k in value_classes]
    if talipp is None:
        value_classes = [(n, m, t, None, k) for n, m, t, _, k in value_classes]

    xs = close_list[:STREAM_N * 3]
    call = floors.call(xs)
    small = close[:N_CACHED]
    for name, make, ta_call, tp_make, kernel in value_classes:
        peer = per_call(tp_make, xs[:STREAM_N], 1, "add") if tp_make is not None else None
        report.row(f"{name} update", per_call(make, xs), "ns/call", road="update", floor=call,
                   peer_name="talipp" if peer else None, peer=peer)
        ta_t = per_element(best_of(ta_call), N) if ta_call is not None else None
        result = make().batch(close)
        width = floors.width_of(result)
        if name in own_floors:
            fname, params = own_floors[name]
            exact = floors.batch(fname, [close], params, "chain", result=result)
        elif name in chain_floors:
            fname, kind = chain_floors[name]
            period = int(name[name.index("(") + 1:-1])
            exact = floors.batch(fname, [close], (period,), kind, result=result)
        else:
            exact = floors.batch(None, [close], result=result)
        t = per_element(best_of(lambda: make().batch(close)), N)
        report.row(f"{name} batch", t, road="batch", floor=exact, peer_name="ta-lib" if ta_t else None, peer=ta_t)
        if kernel:
            f = per_element(best_of(lambda: make().batch_fast(close)), N)
            report.row(f"{name} batch_fast", f, road="batch_fast", floor=floors.memory_floor([close], width),
                       peer_name="ta-lib", peer=ta_t)
    if talib is not None:
        ta_small = ns(lambda: talib.MACD(small, 12, 26, 9), N_CACHED, 20)
        f = ns(lambda: brenzo.MACD(12, 26, 9).batch_fast(small), N_CACHED, 20)
        report.row("MACD(12,26,9) batch_fast 1e5", f, road="batch_fast", rows=N_CACHED,
                   floor=floors.memory_floor([small], 3), peer_name="ta-lib", peer=ta_small)

    if talib is not None:
        cols = [open_, high, low, close]
        t = per_element(best_of(lambda: brenzo.BalanceOfPower().batch(*cols)), N)
        ta_t = per_element(best_of(lambda: talib.BOP(*cols)), N)
        floor = floors.batch("balance_of_power", cols, (), "divider", result=brenzo.BalanceOfPower().batch(*cols))
        report.row("BalanceOfPower batch", t, road="batch", floor=floor, peer_name="ta-lib", peer=ta_t)
