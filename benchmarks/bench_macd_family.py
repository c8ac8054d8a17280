"""MACD family and other oscillators: batch and batch_fast against TA-Lib,
update against talipp."""
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")
talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811

STREAM_N = 100_000


def _update_row(report, label, make, peer_make, xs):
    def ours():
        up = make().update
        for x in xs:
            up(x)

    t = per_element(best_of(ours, 3), len(xs))
    peer = None
    if talipp is not None and peer_make is not None:
        def theirs():
            add = peer_make().add
            for x in xs[:STREAM_N]:
                add(x)

        peer = per_element(best_of(theirs, 1), STREAM_N)
    report.row(f"{label} update", t, "talipp", peer, "ns/call", target=15)


def run(report):
    d = data()
    close, close_list = d["close"], d["close_list"]
    high, low, open_ = d["high"], d["low"], d["open"]

    # name, our factory, ta-lib call, talipp factory, has batch_fast kernel
    value_classes = [
        ("MACD(12,26,9)", lambda: brenzo.MACD(12, 26, 9),
         lambda: talib.MACD(close, 12, 26, 9), lambda: talipp.MACD(12, 26, 9), True),
        ("MACDFIX(9)", lambda: brenzo.MACDFIX(9), lambda: talib.MACDFIX(close, 9), None, True),
        ("MACDEXT()", lambda: brenzo.MACDEXT(), lambda: talib.MACDEXT(close, 12, 0, 26, 0, 9, 0), None, False),
        ("PPO(12,26)", lambda: brenzo.PPO(12, 26), lambda: talib.PPO(close, 12, 26, 1), None, False),
        ("APO(12,26)", lambda: brenzo.APO(12, 26), lambda: talib.APO(close, 12, 26, 1), None, False),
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

    for name, make, ta_call, tp_make, kernel in value_classes:
        _update_row(report, name, make, tp_make, close_list[:STREAM_N * 3])
        ta_t = per_element(best_of(ta_call), N) if ta_call is not None else None
        t = per_element(best_of(lambda: make().batch(close)), N)
        report.row(f"{name} batch", t, "ta-lib", ta_t, target=1 if ta_t else None)
        if kernel:
            f = per_element(best_of(lambda: make().batch_fast(close)), N)
            report.row(f"{name} batch_fast", f, "ta-lib", ta_t, target=2)

    if talib is not None:
        t = per_element(best_of(lambda: brenzo.BalanceOfPower().batch(open_, high, low, close)), N)
        ta_t = per_element(best_of(lambda: talib.BOP(open_, high, low, close)), N)
        report.row("BalanceOfPower batch", t, "ta-lib", ta_t, target=1)
