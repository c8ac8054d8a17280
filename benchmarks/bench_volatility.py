"""ATR, NATR, TRANGE and STDDEV: batch (and ATR's batch_fast) per element
against TA-Lib."""
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")


def run(report):
    d = data()
    h, l, c = d["high"], d["low"], d["close"]
    ha, la, ca = d["high_array"], d["low_array"], d["close_array"]

    def peer(fn):
        return per_element(best_of(fn), N) if talib is not None else None

    ta_atr = peer(lambda: talib.ATR(h, l, c, timeperiod=14))
    for label, cols in (("numpy", (h, l, c)), ("array('d')", (ha, la, ca))):
        b = per_element(best_of(lambda: brenzo.ATR(14).batch(*cols)), N)
        report.row(f"ATR(14) batch {label}", b, "ta-lib", ta_atr, target=1)
        f = per_element(best_of(lambda: brenzo.ATR(14).batch_fast(*cols)), N)
        report.row(f"ATR(14) batch_fast {label}", f, "ta-lib", ta_atr, target=2)

    ta_natr = peer(lambda: talib.NATR(h, l, c, timeperiod=14))
    b = per_element(best_of(lambda: brenzo.NATR(14).batch(h, l, c)), N)
    report.row("NATR(14) batch numpy", b, "ta-lib", ta_natr, target=1)

    ta_tr = peer(lambda: talib.TRANGE(h, l, c))
    b = per_element(best_of(lambda: brenzo.TrueRange().batch(h, l, c)), N)
    report.row("TrueRange batch numpy", b, "ta-lib TRANGE", ta_tr, target=1)

    ta_sd = peer(lambda: talib.STDDEV(c, timeperiod=20, nbdev=1.0))
    for label, col in (("numpy", c), ("array('d')", ca)):
        b = per_element(best_of(lambda: brenzo.StdDev(20).batch(col)), N)
        report.row(f"StdDev(20) batch {label}", b, "ta-lib STDDEV", ta_sd, target=1)
