"""Profiles, Fibonacci tools and pivot levels over 1e6 candles: update of
VolumeProfile and FibRetracement, batch of ClassicPivots. No peer computes
these; each row is set beside its floor, the same road of TrueRange, a candle
class over high, low and close that only subtracts and compares, so the gap is
what the class itself costs. ClassicPivots answers seven columns, 56 MB of
fresh result for 1e6 rows, so it is also set beside numpy filling a fresh
(n, 7) block: most of its time is the first touch of that memory.

VolumeProfile(20, 50) rebuilds its histogram from the whole window on every
candle and answers a new array of 50 bins, so its update is measured over
fewer candles, per call. FibRetracement runs on a log random walk (1 % a bar,
a pivot every few dozen bars) and again on the shared data, whose prices are
mostly negative after the first few thousand bars, where nearly every bar
confirms a pivot.

The floors printed are memory plus the allocation for ClassicPivots (a
formula of each bar, seven columns), the candle call floor for update;
TrueRange's road and numpy's fill are the peers.

The levels of a sliding window: MurreyMathLines (nine eighths of the
window's range, from the highs and lows), MIDPOINT and ROLLINGMINMAX (the
middle of, and the place in, the range of the last values of one column),
each batch beside its extremes floor (the window extremes by doubling and the
formula a vector at a time, floors/window_levels.cpp),
MIDPOINT beside TA-Lib's."""
import numpy as np

from bench_chart_patterns import log_walk
import floors
from common import N, best_of, candles, data, per_call, per_element, try_import

import brenzo

talib = try_import("talib")

PROFILE_N = 200_000
CALLS = 200_000


def run(report):
    d = data()
    h, l, c = d["high"], d["low"], d["close"]
    tr = per_element(best_of(lambda: brenzo.TrueRange().batch(h, l, c)), N)
    floor = floors.memory_floor([h, l, c], floors.width_of(brenzo.ClassicPivots().batch(h[:100], l[:100], c[:100])))
    t = per_element(best_of(lambda: brenzo.ClassicPivots().batch(h, l, c)), N)
    report.row("ClassicPivots batch", t, road="batch", floor=floor, peer_name="TrueRange batch", peer=tr)
    fill = per_element(best_of(lambda: np.full((N, 7), 1.0)), N)
    report.row("ClassicPivots batch (vs a fresh (n, 7) fill)", t, road="batch", floor=floor, peer_name="numpy fill",
               peer=fill)
    ha, la, ca = d["high_array"], d["low_array"], d["close_array"]
    t = per_element(best_of(lambda: brenzo.ClassicPivots().batch(ha, la, ca)), N)
    report.row("ClassicPivots batch array('d')", t, road="batch", floor=floor, peer_name="TrueRange batch", peer=tr)

    shared = candles(d["open"], h, l, c, d["volume"])
    walk = candles(*log_walk(), d["volume"])
    tr = per_call(brenzo.TrueRange, walk)
    call = floors.call(walk, candle=True)
    for label, rows in (("", walk), (" (shared data)", shared)):
        report.row(f"FibRetracement update{label}", per_call(brenzo.FibRetracement, rows), "ns/call",
                   road="candle update", floor=call, peer_name="TrueRange update", peer=tr)

    part = shared[:PROFILE_N]
    tr = per_call(brenzo.TrueRange, part)
    call = floors.call(part, candle=True)
    for make, label in ((lambda: brenzo.VolumeProfile(), "VolumeProfile(20, 50)"),
                        (lambda: brenzo.VolumeProfile(20, 10), "VolumeProfile(20, 10)")):
        t = per_call(make, part)
        report.row(f"{label} update", t, "ns/call", road="candle update", floor=call, peer_name="TrueRange update",
                   peer=tr)

    window_levels(report, d)


def window_levels(report, d):
    h, l, c = d["high"], d["low"], d["close"]
    ha, la, ca = d["high_array"], d["low_array"], d["close_array"]
    rows = candles(d["open"], h, l, c, n=CALLS)
    report.row("MurreyMathLines(64) update", per_call(brenzo.MurreyMathLines, rows), "ns/call",
               road="candle update", floor=floors.call(rows, candle=True))
    for kind, cols in (("numpy", (h, l)), ("array('d')", (ha, la))):
        ours = per_element(best_of(lambda: brenzo.MurreyMathLines(64).batch(*cols)), N)
        floor = floors.batch("murrey_math_lines", list(cols), (64,), kind="extremes", width=9,
                             result=brenzo.MurreyMathLines(64).batch(*cols))
        report.row(f"MurreyMathLines(64) batch {kind}", ours, road="batch", floor=floor)

    xs = c[:CALLS].tolist()
    call = floors.call(xs)
    ta = per_element(best_of(lambda: talib.MIDPOINT(c, timeperiod=14)), N) if talib is not None else None
    for label, make, loop in (("MIDPOINT(14)", lambda: brenzo.MIDPOINT(14), "midpoint"),
                              ("ROLLINGMINMAX(20)", lambda: brenzo.ROLLINGMINMAX(20), "rollingminmax")):
        period = make().period
        report.row(f"{label} update", per_call(make, xs), "ns/call", road="update", floor=call)
        for kind, col in (("numpy", c), ("array('d')", ca)):
            ours = per_element(best_of(lambda: make().batch(col)), N)
            floor = floors.batch(loop, [col], (period,), kind="extremes", result=make().batch(col))
            peer = ("ta-lib", ta) if loop == "midpoint" else (None, None)
            report.row(f"{label} batch {kind}", ours, road="batch", floor=floor, peer_name=peer[0], peer=peer[1])
