"""Rolling statistics and regression: batch per element against TA-Lib (VAR,
LINEARREG and its slope, angle and intercept, TSF, CORREL), and the
batch_fast roads of Skewness and PearsonCorrelation against their batch. The
exact roads are set beside their chain floors (floors/variance.cpp,
linear_regression.cpp, pearson_correlation.cpp: the laps between the
windows' rebuilds side by side in vector lanes), batch_fast beside memory
plus the allocation (also over 1e5 rows, the data in cache)."""
import floors
from common import N, N_CACHED, best_of, data, ns, per_element, try_import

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
        ("Variance(20)", lambda: brenzo.Variance(20), "variance", 20, "ta-lib VAR",
         lambda: talib.VAR(c, timeperiod=20, nbdev=1.0)),
        ("LinearRegression(14)", lambda: brenzo.LinearRegression(14), "linearreg", 14, "ta-lib LINEARREG",
         lambda: talib.LINEARREG(c, timeperiod=14)),
        ("LinRegSlope(14)", lambda: brenzo.LinRegSlope(14), "linreg_slope", 14, "ta-lib LR_SLOPE",
         lambda: talib.LINEARREG_SLOPE(c, timeperiod=14)),
        ("LinRegAngle(14)", lambda: brenzo.LinRegAngle(14), "linreg_angle", 14, "ta-lib LR_ANGLE",
         lambda: talib.LINEARREG_ANGLE(c, timeperiod=14)),
        ("LINEARREG_INTERCEPT(14)", lambda: brenzo.LINEARREG_INTERCEPT(14), "linreg_intercept", 14,
         "ta-lib LR_INTCPT", lambda: talib.LINEARREG_INTERCEPT(c, timeperiod=14)),
        ("TSF(14)", lambda: brenzo.TSF(14), "tsf", 14, "ta-lib TSF", lambda: talib.TSF(c, timeperiod=14)),
    ]
    for what, make, fname, period, peer_name, peer_fn in single:
        ta = peer(peer_fn)
        floor = floors.batch(fname, [c], (period,), result=make().batch(c))
        for label, col in (("numpy", c), ("array('d')", ca)):
            report.row(f"{what} batch {label}", ours(lambda: make().batch(col)), road="batch", floor=floor,
                       peer_name=peer_name, peer=ta)

    ta_correl = peer(lambda: talib.CORREL(c, o, timeperiod=20))
    b = ours(lambda: brenzo.PearsonCorrelation(20).batch(c, o))
    report.row("PearsonCorrelation(20) batch numpy", b, road="batch",
               floor=floors.batch("pearson", [c, o], (20,), result=brenzo.PearsonCorrelation(20).batch(c, o)),
               peer_name="ta-lib CORREL", peer=ta_correl)
    f = ours(lambda: brenzo.PearsonCorrelation(20).batch_fast(c, o))
    fast = floors.memory_floor([c, o])
    report.row("PearsonCorrelation(20) batch_fast numpy", f, road="batch_fast", floor=fast,
               peer_name="ta-lib CORREL", peer=ta_correl)
    report.row("PearsonCorrelation(20) batch_fast vs batch", f, floor=fast, peer_name="own batch", peer=b)
    cs, os_ = c[:N_CACHED], o[:N_CACHED]
    if talib is not None:
        report.row("PearsonCorrelation(20) batch_fast numpy 1e5",
                   ns(lambda: brenzo.PearsonCorrelation(20).batch_fast(cs, os_), N_CACHED, 20), road="batch_fast",
                   rows=N_CACHED, floor=floors.memory_floor([cs, os_]), peer_name="ta-lib CORREL",
                   peer=ns(lambda: talib.CORREL(cs, os_, timeperiod=20), N_CACHED, 20))

    b = ours(lambda: brenzo.Skewness(20).batch(c))
    f = ours(lambda: brenzo.Skewness(20).batch_fast(c))
    report.row("Skewness(20) batch_fast vs batch", f, floor=floors.memory_floor([c]), peer_name="own batch", peer=b)
