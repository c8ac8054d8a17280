"""Instructions a row inside the extension, counted by callgrind.

Counts are repeatable on a busy machine, where timings are not: the same
binary, inputs and environment give the same figure. Each class runs in a
process of its own under `valgrind --tool=callgrind`, the roads apart (a call
of the frame's `reset` between them ends a part of the count); a road's
figure is what the extension's own code and the math library executed in its
part (argument parsing, conversions, the class's steps and kernels; not the
interpreter's or the C library's share, such as the result's allocation),
divided by the rows:

- batch: three calls of the whole column on one object (it carries on), so
  the rows are 3 x rows;
- batch_fast: three calls, each on a fresh object (the kernel's condition);
- update: one pass of the column, one call a row.

Up to 16 cases share a process (each case's objects are made in a part of
its own before its roads).

Two inputs: "walk", an unrounded random walk from 100 in steps of about 1 %
(no tie, no repeat: no rule of the exact data fires), and "cents", a quiet walk near 20.00 in
cents with steps of 0.1 %, a fifth of the closes repeated and about one bar
in fifty of one price. Candles, pairs and column classes take columns built
from them (see `columns`).

The classes are those of the contract harness's cases (the test modules'
`Case` entries, by id; `--match` takes substrings); `--pkg` points at a
folder holding a `brenzo` package to count another build (an older
commit's, say) with the same cases and data, with `--python` an interpreter
in which no brenzo is installed:

    python benchmarks/instructions.py 'SMA(14)' MACD --input walk cents

The road's parts are cut at the frame's `reset`, found by its symbol: the
extension counted must keep its symbols (pip strips an installed one unless
given `--config-settings=install.strip=false`).

    python benchmarks/instructions.py --match Bollinger --pkg /tmp/old/pkg --python /tmp/venv/bin/python

`--kernels NAME` runs the counted process with the environment variable
BRENZO_KERNELS=NAME, so that two builds are counted on the same kernel set
(valgrind does not decode every instruction a set's kernels may use, nor
AVX-512 at all). A build takes the scalar set for "scalar" and the
processor's own for any other value; a build that predates the variable
takes the processor's set whatever it says.

    python benchmarks/instructions.py 'HMA(30)' --kernels scalar
"""
from __future__ import annotations

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
TESTS = HERE.parent / "tests"
ROADS = ("batch", "batch_fast", "update")


def walk_data(n: int, seed: int = 42):
    import numpy as np
    rng = np.random.default_rng(seed)
    # Steps of 1 % in the logarithm: the prices stay positive over any
    # length (the classes of prices that must be positive take them too).
    close = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.01, n)))
    open_ = np.concatenate([[close[0]], close[:-1]])
    high = np.maximum(open_, close) * (1.0 + rng.uniform(0.0, 0.01, n))
    low = np.minimum(open_, close) * (1.0 - rng.uniform(0.0, 0.01, n))
    volume = rng.uniform(100.0, 1000.0, n)
    return {"open": open_, "high": high, "low": low, "close": close, "volume": volume}


def cents_data(n: int, seed: int = 43):
    """Closes in cents near 20.00, steps of 0.1 %, a fifth repeated; high
    and low a few cents off, about one bar in fifty of one price; whole
    volumes."""
    import numpy as np
    rng = np.random.default_rng(seed)
    # Steps of about 0.1 % of 20.00 (two cents), never zero but for the fifth
    # of the rows that repeat the close.
    size = np.maximum(1, np.round(np.abs(rng.normal(0.0, 2.0, n)))).astype(np.int64)
    steps = np.where(rng.random(n) < 0.5, size, -size)
    steps[rng.random(n) < 0.2] = 0
    cents = 2000 + np.cumsum(steps)
    cents = np.maximum(cents, 100)
    open_c = np.concatenate([[cents[0]], cents[:-1]])
    up = rng.integers(0, 4, n)
    down = rng.integers(0, 4, n)
    one = rng.random(n) < 0.02
    open_c = np.where(one, cents, open_c)
    high_c = np.where(one, cents, np.maximum(open_c, cents) + up)
    low_c = np.where(one, cents, np.minimum(open_c, cents) - down)
    volume = rng.integers(100, 1000, n).astype(float)
    return {"open": open_c / 100.0, "high": high_c / 100.0, "low": low_c / 100.0, "close": cents / 100.0,
            "volume": volume}


def columns(case, data: dict, n: int):
    """The columns a case's batch takes, from the input's candles."""
    import numpy as np
    if case.kind == "value":
        return [data["close"]]
    if case.kind in ("pair", "columns"):
        k = case.columns if isinstance(case.columns, int) else 2
        # Further series: the close of other seeds of the same input.
        out = [data["close"]]
        for i in range(1, k):
            other = (walk_data if data.get("kind") == "walk" else cents_data)(n, seed=100 + i)
            out.append(other["close"])
        return out
    cols = []
    for name in case.columns:
        if name == "timestamp":
            cols.append((1_700_000_000_000 + 60_000 * np.arange(n)).astype(np.int64))
        else:
            cols.append(data[name])
    return cols


def collect_cases(only: str | None = None, tests: Path = TESTS) -> dict:
    """The harness's cases of every test module (or of the module `only`)
    in the folder `tests`, by id: (module, case)."""
    sys.path.insert(0, str(tests))
    import harness
    found: dict = {}
    real = harness.contract_tests
    module = None

    def recording(cases, **kw):
        for c in cases:
            found.setdefault(c.id, (module, c))
        return {}

    harness.contract_tests = recording
    try:
        for path in sorted(Path(tests).glob("test_*.py")):
            module = path.stem
            if only is not None and module != only:
                continue
            if module in ("test_core_cpp", "test_peers", "test_live_feed", "test_process_exit"):
                continue
            try:
                __import__(module)
            except Exception:
                continue
    finally:
        harness.contract_tests = real
    return found


# Classes whose repr does not rebuild them (it leaves parameters out): the
# child imports their test module instead.
ODD_REPR = {"KAMA", "KST", "MACDEXT", "SAREXT", "NVI", "PVI", "RSX", "TickAggregator"}


def recipe(case, case_id: str, module: str, data: dict, n: int, tmp: str, tests: Path) -> dict:
    """What the child needs: the constructor as an expression where the repr
    rebuilds the object (else the test module to import), the columns in
    files, and how update takes a row."""
    from array import array
    import brenzo
    obj = case.make()
    expr = repr(obj)
    name = type(obj).__name__
    try:
        ok = name not in ODD_REPR and repr(eval(expr, vars(brenzo))) == expr
    except Exception:
        ok = False
    files = []
    for i, c in enumerate(columns(case, data, n)):
        code = "q" if c.dtype.kind == "i" else "d"
        path = os.path.join(tmp, f"col{i}.bin")
        with open(path, "wb") as f:
            array(code, c).tofile(f)
        files.append([path, code])
    return {"expr": expr if ok else None, "module": module, "tests": str(tests), "case": case_id, "files": files, "rows": n,
            "kind": case.kind, "fast": hasattr(obj, "batch_fast"), "columns": list(case.columns) if isinstance(case.columns, tuple) else case.columns}


def update_rows(spec: dict, cols: list) -> list:
    """update's arguments row by row, as the harness's Case.update_args
    (a candle is one 6-tuple argument)."""
    n = spec["rows"]
    if spec["kind"] != "candle":
        return list(zip(*cols)) if cols else [()] * n
    c = dict(zip(spec["columns"], cols))
    # Without a close or open column the bar is built on its low, as the
    # candle batches build it.
    close = c.get("close", c.get("open", c.get("low", c.get("high"))))
    close = list(close) if close is not None else [0.0] * n
    o = list(c.get("open", close))
    h = list(c["high"]) if "high" in c else [max(a, b) for a, b in zip(o, close)]
    lo = list(c["low"]) if "low" in c else [min(a, b) for a, b in zip(o, close)]
    v = list(c["volume"]) if "volume" in c else [0.0] * n
    t = list(c["timestamp"]) if "timestamp" in c else [0] * n
    return [(row,) for row in zip(o, h, lo, close, v, t)]


def child(args) -> None:
    """Runs the roads of a list of cases (the process valgrind counts), a
    call of the frame's reset between them marking where one road's count
    ends: for each case a part for its setup, then one part for each road."""
    from array import array
    specs = json.loads(Path(args.spec).read_text())
    modules: dict = {}
    for spec in specs:
        if spec["expr"] is not None:
            import brenzo
            make = lambda e=spec["expr"]: eval(e, vars(brenzo))  # noqa: E731
        else:
            key = (spec["module"], spec.get("tests", str(TESTS)))
            if key not in modules:
                modules[key] = collect_cases(spec["module"], Path(key[1]))
            make = modules[key][spec["case"]][1].make
        cols = []
        for path, code in spec["files"]:
            a = array(code)
            with open(path, "rb") as f:
                a.fromfile(f, spec["rows"])
            cols.append(a)
        marker = make()
        objs = [make() for _ in range(5)]
        rows = update_rows(spec, cols)
        fast = [o.batch_fast for o in objs[1:4]] if hasattr(objs[1], "batch_fast") and not spec.get("skip_fast") else []
        f = objs[4].update
        marker.reset()
        for _ in range(3):
            objs[0].batch(*cols)
        marker.reset()
        for g in fast:
            g(*cols)
        marker.reset()
        for r in rows:
            f(*r)
        marker.reset()
        del marker, objs, rows, fast, f, cols


def self_costs(path: str) -> dict:
    """Self instruction counts by object file in one callgrind output file."""
    names: dict = {}
    by_object: dict = {}
    ob = None
    skip_next = False
    for line in open(path):
        if not line or line[0] == "#":
            continue
        c = line[0]
        if c.isdigit() or c in "+-*":
            if skip_next:
                skip_next = False
                continue
            parts = line.split()
            if len(parts) >= 2 and ob is not None:
                by_object[ob] = by_object.get(ob, 0) + int(parts[1])
            continue
        if line.startswith(("ob=", "cob=")):
            # Compressed names are shared by ob= and cob= lines.
            m = re.match(r"c?ob=\((\d+)\)(?: (.*))?", line.strip())
            name = line.split("=", 1)[1].strip()
            if m:
                if m.group(2):
                    names[m.group(1)] = m.group(2)
                name = names.get(m.group(1))
            if line[0] == "o":
                ob = name
        elif line.startswith("calls="):
            skip_next = True
    return by_object


# Cases counted in one process (the interpreter's and the module's start
# under valgrind costs as much as a few cases' roads).
CHUNK = 16


def count(chunk: list, input_name: str, rows: int, pkg: str | None, python: str, tests: Path,
          skip_fast: bool = False, kernels: str | None = None) -> list:
    """The figures of a chunk of (case, module, id) in one process; a chunk
    that fails is counted again one case at a time, and a case that fails
    once more without its batch_fast (valgrind does not decode every AVX2
    instruction a kernel may use)."""
    with tempfile.TemporaryDirectory() as tmp:
        data = (walk_data if input_name == "walk" else cents_data)(rows)
        data["kind"] = input_name
        specs = []
        for k, (case, module, case_id) in enumerate(chunk):
            d = os.path.join(tmp, str(k))
            os.mkdir(d)
            specs.append(recipe(case, case_id, module, data, rows, d, tests))
            specs[-1]["skip_fast"] = skip_fast
        spec_path = os.path.join(tmp, "spec.json")
        Path(spec_path).write_text(json.dumps(specs))
        out = os.path.join(tmp, "cg.out")
        env = dict(os.environ)
        if pkg:
            env["PYTHONPATH"] = pkg + os.pathsep + env.get("PYTHONPATH", "")
        env["PYTHONHASHSEED"] = "0"
        if kernels is not None:
            env["BRENZO_KERNELS"] = kernels
        # Without the site module the interpreter starts faster under valgrind,
        # but only a package on PYTHONPATH is then found (not an editable
        # install's, which site's path hooks serve).
        plain = pkg is not None and all(sp["expr"] is not None for sp in specs)
        cmd = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--dump-instr=no",
               "--dump-before=brenzo::py::reset(*",
               python, "-S" if plain else "-s", __file__, "--child", "--spec", spec_path]
        r = subprocess.run(cmd, env=env, capture_output=True, text=True)
        parts = sorted((p for p in os.listdir(tmp) if p.startswith("cg.out.")),
                       key=lambda p: int(p.rsplit(".", 1)[1]))
        if r.returncode != 0 or len(parts) < 4 * len(chunk):
            if len(chunk) > 1:
                return [x for one in chunk for x in count([one], input_name, rows, pkg, python, tests, kernels=kernels)]
            if not skip_fast and specs[0]["fast"]:
                res = count(chunk, input_name, rows, pkg, python, tests, skip_fast=True, kernels=kernels)
                if "error" not in res[0]:
                    res[0]["fast_error"] = "not counted: " + ((r.stderr or "").strip().splitlines() or [""])[-1]
                return res
            tail = (r.stderr or "").strip().splitlines()[-3:]
            return [{"case": chunk[0][2], "input": input_name, "error": " | ".join(tail)}]
        results = []
        per = {"batch": 3 * rows, "batch_fast": 3 * rows, "update": rows}
        for k, spec in enumerate(specs):
            # Part 4k + 1 is the case's setup; the next three are its roads.
            res = {"case": spec["case"], "input": input_name}
            for road, p in zip(ROADS, parts[4 * k + 1:4 * k + 4]):
                costs = self_costs(os.path.join(tmp, p))
                c = sum(v for kk, v in costs.items() if "_brenzo" in kk or "libm" in kk)
                res[road] = c / per[road] if c and (road != "batch_fast" or (spec["fast"] and not skip_fast)) else None
            results.append(res)
        return results


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("names", nargs="*", help="case ids (exact) or, with --match, substrings; none: every case")
    ap.add_argument("--match", action="store_true", help="take every case whose id contains a name")
    ap.add_argument("--input", nargs="+", default=["walk", "cents"], choices=["walk", "cents"])
    ap.add_argument("--rows", type=int, default=100_000)
    ap.add_argument("--pkg", default=None, help="a folder holding the brenzo package to count")
    ap.add_argument("--python", default=sys.executable,
                    help="the interpreter to count with (one without brenzo installed where --pkg is given)")
    ap.add_argument("--tests", default=str(TESTS), help="the test folder whose cases to take (default: this checkout's)")
    ap.add_argument("--kernels", default=None,
                    help="run the counted process with BRENZO_KERNELS set to this (\"scalar\": the scalar kernel set)")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--json", default=None, help="also write the figures to this file")
    ap.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--spec", help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.child:
        child(args)
        return
    if args.pkg:
        sys.path.insert(0, args.pkg)
    tests = Path(args.tests).resolve()
    cases = collect_cases(tests=tests)
    if not args.names:
        ids = list(cases)
    elif args.match:
        ids = [c for c in cases if any(nm in c for nm in args.names)]
    else:
        missing = [nm for nm in args.names if nm not in cases]
        if missing:
            sys.exit(f"no case with id {', '.join(missing)}")
        ids = args.names
    entries = [(cases[c][1], cases[c][0], c) for c in ids]
    chunk = max(1, min(CHUNK, -(-len(entries) // args.jobs)))
    jobs = [(entries[i:i + chunk], inp) for inp in args.input for i in range(0, len(entries), chunk)]
    results = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as ex:
        futs = [ex.submit(count, ch, inp, args.rows, args.pkg, args.python, tests, kernels=args.kernels)
                for ch, inp in jobs]
        for fut in futs:
            for r in fut.result():
                results.append(r)
                if "error" in r:
                    print(f"{r['case']:40s} {r['input']:6s} error: {r['error']}", flush=True)
                    continue
                cells = "  ".join(f"{road} {r[road]:9.1f}" if r[road] is not None else
                                  f"{road} {'x' if road == 'batch_fast' and 'fast_error' in r else '-':>9s}"
                                  for road in ROADS)
                print(f"{r['case']:40s} {r['input']:6s} {cells}", flush=True)
    if args.json:
        Path(args.json).write_text(json.dumps(results, indent=1))


if __name__ == "__main__":
    main()
