"""Risk ratios: update per call and batch per element of SharpeRatio,
MaxDrawdown and ValueAtRisk over 1e6 returns (MaxDrawdown over the equity
curve they compound to).

No peer library offers these classes (TA-Lib and talipp have none). Each
figure is printed beside its floor: for update, the call floor (a trivial
limited-API method taking the same float); for batch, the memory bound (the
windows' sums are chains no floor loop models). Batch is set beside the class
of another family that runs the same row loop over a window of the same
length: Variance (the anchored moments SharpeRatio keeps, updated in constant
time) for SharpeRatio and MaxDrawdown, whose scan of the window is its own
cost, and RollingQuantile (the same sorted window and interpolation) for
ValueAtRisk; and beside the same measure written with numpy over sliding
windows."""
from array import array

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view
import floors
from common import N, best_of, per_call, per_element

import brenzo

SHARPE, DRAWDOWN, VAR = 20, 20, 250


def series(n: int = N, seed: int = 42):
    r = np.random.default_rng(seed).normal(0.0003, 0.01, n)
    return r, 100.0 * np.cumprod(1.0 + r)


def numpy_sharpe(r):
    w = sliding_window_view(r, SHARPE)
    return w.mean(axis=1) / w.std(axis=1, ddof=1)


def numpy_max_drawdown(levels):
    w = sliding_window_view(levels, DRAWDOWN)
    peaks = np.maximum.accumulate(w, axis=1)
    return ((peaks - w) / peaks).max(axis=1)


def numpy_value_at_risk(r):
    return np.maximum(-np.quantile(sliding_window_view(r, VAR), 0.05, axis=1), 0.0)


def run(report):
    r, levels = series()
    r_list = r.tolist()
    roads = (
        ("SharpeRatio(20)", lambda: brenzo.SharpeRatio(SHARPE), r, "floor Variance",
         lambda: brenzo.Variance(SHARPE), numpy_sharpe),
        ("MaxDrawdown(20)", lambda: brenzo.MaxDrawdown(DRAWDOWN), levels, "floor Variance",
         lambda: brenzo.Variance(DRAWDOWN), numpy_max_drawdown),
        ("ValueAtRisk(250)", lambda: brenzo.ValueAtRisk(VAR), r, "floor Quantile",
         lambda: brenzo.RollingQuantile(VAR, 0.05), numpy_value_at_risk),
    )
    call = floors.call(r_list)
    for label, make, col, floor_name, floor_make, numpy_fn in roads:
        values = col.tolist()
        report.row(f"{label} update", per_call(make, values), "ns/call", road="update", floor=call)
        peer = per_element(best_of(lambda: numpy_fn(col), 1), N)
        bound = floors.memory_floor([col], chain=True)
        for kind, c in (("numpy", col), ("array('d')", array("d", col))):
            ours = per_element(best_of(lambda: make().batch(c)), N)
            sibling = per_element(best_of(lambda: floor_make().batch(c)), N)
            report.row(f"{label} batch {kind}", ours, road="batch", floor=bound, peer_name=floor_name.split()[1],
                       peer=sibling)
            if kind == "numpy":
                report.row(f"{label} batch {kind}", ours, road="batch", floor=bound, peer_name="numpy windows",
                           peer=peer)
