"""Pairs and cross-asset analytics: batch of RollingCorrelation and Beta against
TA-Lib's CORREL and BETA computing the same measure, and update per call of
KalmanHedgeRatio and Cointegration.

RollingCorrelation correlates the changes of two series, so CORREL is given
the differenced columns (the differencing timed with it). TA-Lib's BETA takes
prices and regresses the second series' percent returns on the first's; Beta
is given the same returns, their computation timed with it (and once more
without, as the class's own figure). Each update figure is printed beside its
floor: the same loop calling a C no-op ("".format) with the same arguments;
each batch beside its chain floor (floors/pearson_correlation.cpp), the row
that times the returns too beside the memory bound."""
import numpy as np
import floors
from common import N, best_of, data, per_call_args, per_element, try_import
from floors import Floor

import brenzo

talib = try_import("talib")
CALLS = 200_000


def run(report):
    d = data()
    a, b = d["close"], d["open"] + np.cumsum(np.random.default_rng(9).normal(0.0, 0.5, N))

    def ours(fn):
        return per_element(best_of(fn), N)

    def peer(fn):
        return per_element(best_of(fn), N) if talib is not None else None

    bound = floors.memory_floor([a, b], chain=True)
    ta_correl = peer(lambda: talib.CORREL(np.diff(a), np.diff(b), timeperiod=20))
    report.row("RollingCorrelation(20) batch numpy", ours(lambda: brenzo.RollingCorrelation(20).batch(a, b)),
               road="batch",
               floor=floors.batch("rolling_correlation", [a, b], (20,), result=brenzo.RollingCorrelation(20).batch(a, b)),
               peer_name="ta-lib CORREL", peer=ta_correl)

    def returns(x):
        return x[1:] / x[:-1] - 1.0

    ra, rb = returns(a), returns(b)
    ta_beta = peer(lambda: talib.BETA(a, b, timeperiod=20))
    report.row("Beta(20) batch numpy (returns included)",
               ours(lambda: brenzo.Beta(20).batch(returns(b), returns(a))), road="batch", floor=bound,
               peer_name="ta-lib BETA", peer=ta_beta)
    report.row("Beta(20) batch numpy (returns given)", ours(lambda: brenzo.Beta(20).batch(rb, ra)), road="batch",
               floor=floors.batch("beta", [rb, ra], (20,), result=brenzo.Beta(20).batch(rb, ra)), peer_name="ta-lib BETA",
               peer=ta_beta)

    rows = list(zip(a[:CALLS].tolist(), b[:CALLS].tolist()))
    floor = Floor(per_call_args("".format, rows), "no-op call")
    report.row("KalmanHedgeRatio() update", per_call_args(brenzo.KalmanHedgeRatio().update, rows), "ns/call",
               floor=floor)
    report.row("Cointegration(30, 1) update", per_call_args(brenzo.Cointegration(30, 1).update, rows), "ns/call",
               floor=floor)
