"""How far `batch_fast` strays from `batch`, over many seeded inputs.

Runs every class that has `batch_fast` on the inputs below and sets its answer
beside `batch`'s. Classes whose answers are the same bit for bit on every
input are counted; for the others (the vectorised kernels) it prints, for
each column length, the worst over all seeds of:

- `rel max`: |fast - batch| divided by the largest magnitude in that output
  column of that input;
- `ulps`: the difference in units in the last place, over every value;
- `ulps big`: the same over the values at least a thousandth of the column's
  largest magnitude;
- `rel big`: |fast - batch| / |batch| over those same values (the measure that
  matters for outputs that are differences crossing zero);

and checks that NaN stands at the same positions.

Inputs, for each seed 0 .. seeds-1 and each length: a random walk starting at
100 with steps drawn from the standard normal (numpy's default_rng(seed));
candle classes get high = close + U(0, 1), low = close - U(0, 1) and volume
U(100, 1000) around that walk; pair classes a second, independent walk
(seed + 1,000,000) as their second column. Classes are built with their
defaults; a class without defaults, with each period of PERIODS (and
DecyclerOscillator with (10, 30), M2Measure with (14, 0.0, 1.0)).

    python benchmarks/fast_bounds.py [--seeds 460] [--lengths 600,5000,20000]
        [--exact-seeds 230] [--check-seeds 230]

Every class is first run on the first `--exact-seeds` seeds of each length
(about two minutes in all; the inputs are held in memory, some 330 MB for
230 seeds): those that answer
bit for bit what `batch` answers are counted, the others measured over all
seeds. Each class's bounds are its worst figures rounded up to one
significant digit; they are then tried on `--check-seeds` further seeds of
each length (seeds `--seeds` onward), and the share of those inputs on which
every figure of the class stays within its bounds is printed beside them.
"""
from __future__ import annotations

import argparse
import inspect
import math
import sys
import time
from array import array

import numpy as np

import brenzo

PERIODS = (5, 14, 50)
# Classes whose required parameters are not all periods.
PARAMETERS_OF = {"DecyclerOscillator": [(10, 30)], "M2Measure": [(14, 0.0, 1.0)]}
SECOND_SEED = 1_000_000
# Outputs that are differences crossing zero even on the shortest walks: near zero a difference of the
# same size is many more units in the last place, so their ulps bound no value and are not checked.
CROSS_ZERO = {"MACD", "MACDFIX", "ChaikinOscillator", "PearsonCorrelation", "Skewness"}


def walk(n: int, seed: int) -> np.ndarray:
    return 100.0 + np.cumsum(np.random.default_rng(seed).normal(0.0, 1.0, n))


def inputs(n: int, seed: int) -> dict:
    close = walk(n, seed)
    rng = np.random.default_rng([seed, n])
    return {
        "prices": close, "close": close, "x": close,
        "high": close + rng.uniform(0.0, 1.0, n),
        "low": close - rng.uniform(0.0, 1.0, n),
        "volume": rng.uniform(100.0, 1000.0, n),
        "y": walk(n, seed + SECOND_SEED),
    }


def ceil1(x: float) -> str:
    """x rounded up to one significant digit, as text ("5e-15")."""
    if x <= 0:
        return "0"
    e = math.floor(math.log10(x))
    d = math.ceil(x / 10.0**e)  # a hair above an exact digit rounds up: the bound stays a bound
    if d == 10:
        d, e = 1, e + 1
    return f"{d}e{e:+03d}".replace("e+0", "e").replace("e-0", "e-")


def column_names(cls) -> list:
    return [p for p in inspect.signature(cls.batch_fast).parameters if p != "self"]


def parameter_sets(name: str, cls) -> list:
    if name in PARAMETERS_OF:
        return PARAMETERS_OF[name]
    required = [p for p in inspect.signature(cls).parameters.values() if p.default is p.empty]
    if not required:
        return [()]
    return [(p,) * len(required) for p in PERIODS]


def as_table(result, n: int) -> np.ndarray:
    if isinstance(result, array):
        return np.frombuffer(result, dtype=np.float64).reshape(n, 1)
    flat = array("d")
    for row in result:
        flat.extend(row)
    return np.frombuffer(flat, dtype=np.float64).reshape(n, -1)


def ordered(x: np.ndarray) -> np.ndarray:
    """Doubles mapped to integers in the same order, one apart per ULP."""
    k = x.view(np.int64)
    return np.where(k < 0, np.int64(-(2**63)) - k, k)


def ulp_distance(a: np.ndarray, b: np.ndarray) -> np.ndarray:
    """ULPs between a and b (as floats; exact below 2**53)."""
    ka, kb = ordered(a), ordered(b)
    same_side = (ka < 0) == (kb < 0)
    out = np.abs(ka - np.where(same_side, kb, 0)).astype(np.float64)  # exact on one side of zero
    out[~same_side] = np.abs(ka[~same_side].astype(np.float64)) + np.abs(kb[~same_side].astype(np.float64))
    return out


class Worst:
    """The worst figures of one class, parameter set, length and output."""

    FIELDS = ("rel_max", "ulps", "ulps_big", "rel_big")

    def __init__(self):
        self.value = dict.fromkeys(self.FIELDS, 0.0)
        self.seed = dict.fromkeys(self.FIELDS, None)

    def add(self, field: str, v, seed: int):
        if v > self.value[field]:
            self.value[field], self.seed[field] = v, seed


def compare(fast: np.ndarray, exact: np.ndarray, worst: list, seed: int) -> bool:
    """Folds one input's differences into `worst` (one per output column);
    False where NaN positions differ."""
    same_nan = True
    for j in range(exact.shape[1]):
        e, f = exact[:, j], fast[:, j]
        nan = np.isnan(e)
        if not np.array_equal(nan, np.isnan(f)):
            same_nan = False
        e, f = e[~nan], f[~nan]
        if e.size == 0:
            continue
        top = np.max(np.abs(e))
        diff = np.abs(f - e)
        w = worst[j]
        if top > 0:
            w.add("rel_max", float(np.max(diff)) / top, seed)
        changed = diff > 0
        if np.any(changed):
            w.add("ulps", int(np.max(ulp_distance(f[changed], e[changed]))), seed)
            big = changed & (np.abs(e) >= 1e-3 * top)
            if np.any(big):
                w.add("ulps_big", int(np.max(ulp_distance(f[big], e[big]))), seed)
                w.add("rel_big", float(np.max(diff[big] / np.abs(e[big]))), seed)
    return same_nan


def main(argv) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seeds", type=int, default=460)
    ap.add_argument("--lengths", default="600,5000,20000")
    ap.add_argument("--exact-seeds", type=int, default=230)
    ap.add_argument("--check-seeds", type=int, default=230)
    args = ap.parse_args(argv[1:])
    lengths = [int(x) for x in args.lengths.split(",")]
    seeds = range(args.seeds)
    started = time.perf_counter()

    classes = [(name, getattr(brenzo, name)) for name in brenzo.__all__
               if hasattr(getattr(brenzo, name), "batch_fast")]
    cases = [(name, cls, params) for name, cls in classes for params in parameter_sets(name, cls)]
    data = {(n, s): inputs(n, s) for n in lengths for s in range(min(args.exact_seeds, args.seeds))}

    kernels = []  # cases whose batch_fast differs from batch somewhere
    for name, cls, params in cases:
        cols = column_names(cls)
        for (n, s), d in data.items():
            c = [d[k] for k in cols]
            if as_table(cls(*params).batch(*c), n).tobytes() != as_table(cls(*params).batch_fast(*c), n).tobytes():
                kernels.append((name, cls, params))
                break
    kernel_names = sorted({name for name, _, _ in kernels}, key=[n for n, _ in classes].index)
    exact_names = [n for n, _ in classes if n not in kernel_names]
    print(f"{len(classes)} classes with batch_fast; {len(exact_names)} answer exactly what batch answers on "
          f"{len(data)} inputs ({min(args.exact_seeds, args.seeds)} seeds x lengths {args.lengths}); "
          f"{len(kernel_names)} differ: {', '.join(kernel_names)}")

    results = {}  # (name, params, n) -> list of Worst per output column
    nan_faults = []
    for n in lengths:
        for s in seeds:
            d = data.get((n, s)) or inputs(n, s)
            for name, cls, params in kernels:
                c = [d[k] for k in column_names(cls)]
                exact = as_table(cls(*params).batch(*c), n)
                fast = as_table(cls(*params).batch_fast(*c), n)
                worst = results.setdefault((name, params, n), [Worst() for _ in range(exact.shape[1])])
                if not compare(fast, exact, worst, s):
                    nan_faults.append((name, params, n, s))

    print(f"\n{args.seeds} seeds x lengths {args.lengths} = {args.seeds * len(lengths)} inputs per case; "
          f"worst over the seeds (seed in brackets)")
    print(f"{'class':34s} {'n':>6s} {'rel max':>16s} {'ulps':>16s} {'ulps big':>14s} {'rel big':>16s}")
    for (name, params, n), worst in results.items():
        label = f"{name}{params if params else ''}"
        for j, w in enumerate(worst):
            col = f"{label}[{j}]" if len(worst) > 1 else label
            v, sd = w.value, w.seed
            print(f"{col:34s} {n:6d} {v['rel_max']:9.2e} [{sd['rel_max']!s:>4}] {v['ulps']:9d} [{sd['ulps']!s:>4}] "
                  f"{v['ulps_big']:7d} [{sd['ulps_big']!s:>4}] {v['rel_big']:9.2e} [{sd['rel_big']!s:>4}]")

    shortest = min(lengths)
    print(f"\nworst by class over every parameter set and output column (ulps on the walks of {shortest} values; "
          f"the others over every length), and each figure's bound: one significant digit, rounded up")
    bounds = {}  # name -> (rel max, ulps on the shortest walks, rel big), each rounded up
    print(f"{'class':20s} {'rel max':>9s} {'below':>6s} {'ulps':>6s} {'below':>6s} {'rel big':>9s} {'below':>6s}")
    for name in kernel_names:
        rows = [w.value for (k, _, _), ws in results.items() if k == name for w in ws]
        short = [w.value for (k, _, n), ws in results.items() if k == name and n == shortest for w in ws]
        rel_max, rel_big = max(r["rel_max"] for r in rows), max(r["rel_big"] for r in rows)
        ulps = max(r["ulps"] for r in short)
        bounds[name] = tuple(float(ceil1(v)) for v in (rel_max, ulps, rel_big))
        shown = ceil1(ulps) if name not in CROSS_ZERO else "-"
        print(f"{name:20s} {rel_max:9.2e} {ceil1(rel_max):>6s} {ulps:6d} {shown:>6s} "
              f"{rel_big:9.2e} {ceil1(rel_big):>6s}")

    if args.check_seeds:
        # The bounds on inputs they were not taken from: per class, the inputs on which one of its
        # parameter sets or outputs strays past a bound.
        checked = range(args.seeds, args.seeds + args.check_seeds)
        beyond = {name: [] for name in kernel_names}
        past = dict.fromkeys(kernel_names, 1.0)  # the largest figure / its bound, where one is past
        for n in lengths:
            for s in checked:
                d = inputs(n, s)
                for name, cls, params in kernels:
                    c = [d[k] for k in column_names(cls)]
                    exact = as_table(cls(*params).batch(*c), n)
                    worst = [Worst() for _ in range(exact.shape[1])]
                    if not compare(as_table(cls(*params).batch_fast(*c), n), exact, worst, s):
                        nan_faults.append((name, params, n, s))
                    rel_max, ulps, rel_big = bounds[name]
                    by_ulps = n == shortest and name not in CROSS_ZERO
                    ratio = max(max(w.value["rel_max"] / rel_max, w.value["rel_big"] / rel_big,
                                    w.value["ulps"] / ulps if by_ulps else 0.0) for w in worst)
                    if ratio > 1.0:
                        past[name] = max(past[name], ratio)
                        if (n, s) not in beyond[name]:
                            beyond[name].append((n, s))
        total = args.check_seeds * len(lengths)
        print(f"\nthe bounds on {args.check_seeds} further seeds x lengths {args.lengths} = {total} inputs "
              f"(seeds {checked.start} to {checked.stop - 1}): the share within every bound, how far past its "
              f"bound the worst figure went (x the bound) and the first inputs past one (length, seed)")
        for name in kernel_names:
            out = beyond[name]
            print(f"{name:20s} {total - len(out):5d} of {total} ({(total - len(out)) / total:.1%}) "
                  f"x{past[name]:.2f} {out[:4]}")
    for n in lengths:
        lows = [walk(n, s).min() for s in seeds]
        print(f"walks of {n}: lowest value {min(lows):.1f}; {sum(v < 0 for v in lows)} of {len(lows)} cross zero")
    if nan_faults:
        print(f"\nNaN positions differ in {len(nan_faults)} runs, first: {nan_faults[:5]}")
    else:
        print("\nNaN at the same positions in every run")
    print(f"({time.perf_counter() - started:.0f} s)")
    return 1 if nan_faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
