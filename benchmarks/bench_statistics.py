"""Rolling statistics and regression: batch per element against TA-Lib (VAR,
LINEARREG and its slope, angle and intercept, TSF, CORREL), and the
batch_fast roads of Skewness and PearsonCorrelation against their batch."""
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")


def run(report):
    d = data()
    c, ca = d["close"], d["close_array"]
    o = d["open"]

    def peer(fn):
        return per_element(best_of(fn), N) if talib is not None else None

    def ours(fn):
        return per_element(best_of(fn), N)

    single = [
        ("Variance(20)", lambda: brenzo.Variance(20), "ta-lib VAR", lambda: talib.VAR(c, timeperiod=20, nbdev=1.0)),
        ("LinearRegression(14)", lambda: brenzo.LinearRegression(14), "ta-lib LINEARREG",
         lambda: talib.LINEARREG(c, timeperiod=14)),
        ("LinRegSlope(14)", lambda: brenzo.LinRegSlope(14), "ta-lib LR_SLOPE",
         lambda: talib.LINEARREG_SLOPE(c, timeperiod=14)),
        ("LinRegAngle(14)", lambda: brenzo.LinRegAngle(14), "ta-lib LR_ANGLE",
         lambda: talib.LINEARREG_ANGLE(c, timeperiod=14)),
        ("LINEARREG_INTERCEPT(14)", lambda: brenzo.LINEARREG_INTERCEPT(14), "ta-lib LR_INTCPT",
         lambda: talib.LINEARREG_INTERCEPT(c, timeperiod=14)),
        ("TSF(14)", lambda: brenzo.TSF(14), "ta-lib TSF", lambda: talib.TSF(c, timeperiod=14)),
    ]
    for what, make, peer_name, peer_fn in single:
        ta = peer(peer_fn)
        for label, col in (("numpy", c), ("array('d')", ca)):
            report.row(f"{what} batch {label}", ours(lambda: make().batch(col)), peer_name, ta, target=1)

    ta_correl = peer(lambda: talib.CORREL(c, o, timeperiod=20))
    b = ours(lambda: brenzo.PearsonCorrelation(20).batch(c, o))
    report.row("PearsonCorrelation(20) batch numpy", b, "ta-lib CORREL", ta_correl, target=1)
    f = ours(lambda: brenzo.PearsonCorrelation(20).batch_fast(c, o))
    report.row("PearsonCorrelation(20) batch_fast numpy", f, "ta-lib CORREL", ta_correl, target=1)
    report.row("PearsonCorrelation(20) batch_fast vs batch", f, "own batch", b)

    b = ours(lambda: brenzo.Skewness(20).batch(c))
    f = ours(lambda: brenzo.Skewness(20).batch_fast(c))
    report.row("Skewness(20) batch_fast vs batch", f, "own batch", b)
