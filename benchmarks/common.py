"""Timing helpers shared by the benchmark scripts.

Each family script defines `run(report)` and calls `report.row(...)` for each
comparison; `run.py` runs every script in one process on the same data.
"""
from __future__ import annotations

import gc
import time
from array import array

import numpy as np

N = 1_000_000


def data(n: int = N, seed: int = 42) -> dict:
    rng = np.random.default_rng(seed)
    close = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    open_ = np.concatenate([[close[0]], close[:-1]])
    high = np.maximum(open_, close) + rng.uniform(0.0, 1.0, n)
    low = np.minimum(open_, close) - rng.uniform(0.0, 1.0, n)
    volume = rng.uniform(100.0, 1000.0, n)
    cols = {"open": open_, "high": high, "low": low, "close": close, "volume": volume}
    cols.update({f"{k}_array": array("d", v) for k, v in list(cols.items())})
    cols["close_list"] = close.tolist()
    return cols


def best_of(fn, repeat: int = 5) -> float:
    """Best wall time of `repeat` runs, in seconds, with the collector off."""
    best = float("inf")
    enabled = gc.isenabled()
    gc.disable()
    try:
        for _ in range(repeat):
            t0 = time.perf_counter()
            fn()
            best = min(best, time.perf_counter() - t0)
    finally:
        if enabled:
            gc.enable()
    return best


def try_import(name):
    try:
        return __import__(name)
    except Exception:
        return None


class Report:
    def __init__(self):
        self.rows = []

    def row(self, what: str, ours: float, peer_name: str | None = None, peer: float | None = None,
            unit: str = "ns/elem", target: float | None = None):
        """One line: our time, the peer's, and how many times faster we are."""
        ratio = (peer / ours) if (peer is not None and ours > 0) else None
        self.rows.append((what, ours, peer_name, peer, unit, ratio, target))
        ratio_txt = f"{ratio:7.2f}x" if ratio is not None else "      -"
        peer_txt = f"{peer:10.2f}" if peer is not None else "         -"
        goal = f"(target >= {target:g}x{'' if ratio is None or ratio >= target else ' MISSED'})" if target else ""
        print(f"{what:44s} {ours:10.2f} {unit:8s} {peer_name or '-':>14s} {peer_txt} {ratio_txt} {goal}")


def per_element(seconds: float, n: int) -> float:
    return seconds / n * 1e9
