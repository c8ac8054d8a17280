"""Timing helpers shared by the benchmark scripts.

Each family script defines `run(report)` and calls `report.row(...)` for each
timed road, with its floor (see floors.py) and peer; `run.py` runs every
script in one process on the same data.
"""
from __future__ import annotations

import gc
import time
from array import array

import numpy as np

N = 1_000_000
N_CACHED = 100_000  # batch_fast rows with the data in cache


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


# Floors that the performance rule's targets are measured against: a chain,
# divider, extremes or memory floor plus the result allocation (batch), the
# call floor (update).
RULE_FLOORS = ("chain+alloc", "divider+alloc", "extremes+alloc", "memory+alloc")


class Report:
    """Prints one line per timed road: our figure; its floor, what the floor
    is and the multiple of it; the peer, its time and how many times faster
    we are; and each target of the performance rule that applies, MISSED
    where it is not met.

    road: "batch" (exact), "batch_fast", "update" (one value a call) or
    "candle update"; None for rows no target applies to. rows: the column
    length of a batch_fast row (its ta-lib target is 2x at 1e5, 1.1x at 1e6).
    An exact batch is held to ta-lib only where the arithmetic allows it:
    where its floor is above ta-lib's time the target reads "ta-lib below
    floor" (the floor then binds).

    Every row is also kept in `rows` as a Row; `medians` merges the rows of
    several passes over the same scripts into one line each (quiet passes
    print nothing).
    """

    HEADER = (f"{'measure':46s} {'brenzo':>9s} {'unit':8s} {'floor':>8s} {'floor is':17s} {'x floor':>7s} "
              f"{'peer':>16s} {'peer time':>9s} {'ratio':>8s}  targets")

    def __init__(self, quiet: bool = False):
        self.rows = []
        self.notes = []
        self.quiet = quiet

    def row(self, what: str, ours: float, unit: str = "ns/elem", *, road: str | None = None, floor=None,
            peer_name: str | None = None, peer: float | None = None, rows: int = N):
        r = Row(what, ours, unit, road, floor, peer_name, peer, rows)
        self.rows.append(r)
        if not self.quiet:
            print(r.line(), flush=True)

    def note(self, text: str):
        """A line of the page beside the rows (printed on a loud pass, kept
        in `notes`)."""
        self.notes.append(text)
        if not self.quiet:
            print(text, flush=True)

    @staticmethod
    def medians(passes: list) -> list:
        """One Row per measure over the passes' rows (each pass a list of
        Rows, the same measures in the same order): the median of our
        figure, of the floor and of the peer, each taken on its own, and our
        figure's spread (least and largest)."""
        from statistics import median

        merged = {}
        for rows in passes:
            for r in rows:
                merged.setdefault(r.what, []).append(r)
        out = []
        for what, rs in merged.items():
            first = rs[0]
            floor = None
            if first.floor is not None:
                floor = type(first.floor)(median(r.floor.value for r in rs), first.floor.label)
            peers = [r.peer for r in rs if r.peer is not None]
            ours = [r.ours for r in rs]
            out.append(Row(what, median(ours), first.unit, first.road, floor, first.peer_name,
                           median(peers) if peers else None, first.n, (min(ours), max(ours))))
        return out


class Row:
    """A timed road's figures and the targets that apply to them."""

    def __init__(self, what, ours, unit, road, floor, peer_name, peer, n, spread=None):
        self.what, self.ours, self.unit, self.road, self.floor = what, ours, unit, road, floor
        self.peer_name, self.peer, self.n, self.spread = peer_name, peer, n, spread
        self.mult = ours / floor.value if floor is not None and floor.value > 0 else None
        self.ratio = peer / ours if peer is not None and ours > 0 else None

    def targets(self) -> list:
        floor, mult, ratio, road, peer_name = self.floor, self.mult, self.ratio, self.road, self.peer_name
        targets = []
        if floor is not None and mult is not None:
            if road == "batch" and floor.label in RULE_FLOORS:
                targets.append(("<=1.2x floor", mult <= 1.2))
            elif road == "update" and floor.label == "call":
                targets.append(("<=1.5x call", mult <= 1.5))
            elif road == "candle update" and floor.label == "candle call":
                targets.append(("<=3x candle call", mult <= 3.0))
        if ratio is not None and peer_name:
            if road == "batch" and peer_name.startswith("ta-lib"):
                if floor is not None and floor.label in RULE_FLOORS and floor.value > self.peer:
                    # The arithmetic does not allow it: the floor of the
                    # road's own order of operations is above ta-lib's time.
                    targets.append(("ta-lib below floor", True))
                else:
                    targets.append((">=1x ta-lib", ratio >= 1.0))
            elif road == "batch_fast" and peer_name.startswith("ta-lib"):
                goal = 2.0 if self.n <= 100_000 else 1.1
                targets.append((f">={goal:g}x ta-lib", ratio >= goal))
            elif road in ("update", "candle update") and peer_name.startswith("talipp"):
                targets.append((">=15x talipp", ratio >= 15.0))
        return targets

    def line(self) -> str:
        floor = self.floor
        floor_txt = f"{floor.value:8.2f} {floor.label:17s}" if floor is not None else f"{'-':>8s} {'-':17s}"
        mult_txt = f"{self.mult:6.2f}x" if self.mult is not None else f"{'-':>7s}"
        peer_txt = f"{self.peer:9.2f}" if self.peer is not None else f"{'-':>9s}"
        ratio_txt = f"{self.ratio:7.2f}x" if self.ratio is not None else f"{'-':>8s}"
        goal_txt = " | ".join(t + ("" if ok else " MISSED") for t, ok in self.targets())
        spread_txt = ""
        if self.spread is not None:
            lo, hi = self.spread
            spread_txt = f"  [ours {lo:.2f} .. {hi:.2f}]"
        return (f"{self.what:46s} {self.ours:9.2f} {self.unit:8s} {floor_txt} {mult_txt} {self.peer_name or '-':>16s} "
                f"{peer_txt} {ratio_txt}  {goal_txt}{spread_txt}").rstrip()


def per_call(make, xs, repeat: int = 3, method: str = "update") -> float:
    """ns per call of make().<method>(x) for each x of xs, on a fresh object
    each run (method "add" for talipp's indicators)."""
    def loop():
        f = getattr(make(), method)
        for x in xs:
            f(x)

    return per_element(best_of(loop, repeat), len(xs))


def per_call_args(fn, rows, repeat: int = 3) -> float:
    """ns per call of fn(*row) for each row of rows (one object for every run)."""
    def loop():
        f = fn
        for r in rows:
            f(*r)

    return per_element(best_of(loop, repeat), len(rows))


def candles(o, h, l, c, v=None, n: int | None = None) -> list:
    """The first n rows of the columns as candle 6-tuples of Python floats, as
    a candle update takes them: volume 0.0 without v, timestamp 0. Each row's
    floats are made together, so a candle's values lie side by side in memory
    as a stream's would (converting whole columns first scatters them, which
    slows every update and the call floor alike)."""
    o, h, l, c = o[:n], h[:n], l[:n], c[:n]
    if v is None:
        return [(float(a), float(b), float(x), float(y), 0.0, 0) for a, b, x, y in zip(o, h, l, c)]
    return [(float(a), float(b), float(x), float(y), float(w), 0) for a, b, x, y, w in zip(o, h, l, c, v[:n])]


def ns(fn, n: int, repeat: int = 5) -> float:
    """Best of `repeat` runs of fn, in ns per element of n."""
    return per_element(best_of(fn, repeat), n)


def per_element(seconds: float, n: int) -> float:
    return seconds / n * 1e9
