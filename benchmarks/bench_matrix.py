"""A Matrix result into a numpy table: MACD's (1e6, 3) batch, then the two
routes its interface allows, in ns per row. `tolist()` makes a Python float
per cell and a list per row; joining the rows (each an array('d')) into one
array('d') makes one object per row and copies the values. The floor is that
one array('d') per row, made from a template in a C-level loop, plus reading
the table once; the compute row is the batch that made the Matrix.

The conversions are timed with the collector on, as a program runs them: the
lists of tolist() are tracked by the collector, which passes over them while
they are made."""
import collections
import gc
import itertools
import time
from array import array

import numpy as np
from common import N, best_of, data, per_element
from floors import Floor

import brenzo


def with_collector(fn, repeat: int = 5) -> float:
    """Best wall time of `repeat` runs, in seconds, with the collector on;
    each answer is freed outside the timing."""
    enabled = gc.isenabled()
    gc.enable()
    best = float("inf")
    try:
        for _ in range(repeat):
            t0 = time.perf_counter()
            held = fn()
            best = min(best, time.perf_counter() - t0)
            del held
    finally:
        if not enabled:
            gc.disable()
    return best


def via_tolist(m) -> np.ndarray:
    return np.array(m.tolist())


def via_rows(m) -> np.ndarray:
    flat = array("d")
    for row in m:
        flat.extend(row)
    return np.frombuffer(flat).reshape(m.shape)


def run(report):
    close = data()["close"]
    m = brenzo.MACD().batch(close)
    rows, cols = m.shape
    assert np.array_equal(via_tolist(m), via_rows(m), equal_nan=True)

    compute = per_element(best_of(lambda: brenzo.MACD().batch(close)), N)
    template = array("d", [0.0])
    one_per_row = per_element(best_of(
        lambda: collections.deque(map(template.__mul__, itertools.repeat(cols, rows)), maxlen=0)), rows)
    table = np.frombuffer(array("d", [0.0]) * (rows * cols))
    read = per_element(best_of(lambda: table.copy()), rows)
    floor = Floor(one_per_row + read, "array per row")
    report.row("MACD batch, (1e6, 3) Matrix", compute, "ns/row")
    report.row("Matrix -> numpy: rows into one array('d')", per_element(with_collector(lambda: via_rows(m)), rows),
               "ns/row", floor=floor, peer_name="tolist()", peer=per_element(with_collector(lambda: via_tolist(m)),
                                                                            rows))
