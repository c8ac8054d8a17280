"""The floors printed beside the timed roads, measured in the same run.

- The call floor: `floor_ext/floor_call.c`, a limited-API type whose methods
  take one float or one candle 6-tuple and answer a float, the least an
  `update` call can cost.
- Chain floors: `floors/*.cpp`, per class a loop of its exact arithmetic (the
  loop-carried chain, the divisions and roots a vector at a time beside it,
  window extremes by doubling), built with the library's flags once per
  instruction set and timed on every set this processor runs; the fastest
  counts.
- The memory floor (read k columns, write the result) and the allocation of
  the result (array('d') template repetition, or a fresh block first touched
  for Matrix widths).

A road's floor is its largest part (chain, divider, extremes or memory) plus
the result allocation. Everything is built with the system compiler under
build/floors/ at benchmark time and reused while the sources are unchanged.
"""
from __future__ import annotations

import ctypes
import hashlib
import importlib.machinery
import importlib.util
import os
import pathlib
import shlex
import subprocess
import sys
import sysconfig
from array import array
from typing import NamedTuple

import numpy as np

from common import best_of, per_element

HERE = pathlib.Path(__file__).resolve().parent
BUILD = HERE.parent / "build" / "floors"
CXX_FLAGS = ["-O2", "-ffp-contract=off", "-fno-fast-math", "-std=c++20", "-fPIC", "-shared",
             "-fvisibility=hidden", "-Wall", "-Wextra", "-Wno-unused-parameter"]
# The library's flags per instruction set; level 0, 1, 2 as the processor check answers.
SETS = (("baseline", []), ("avx2", ["-mavx2", "-mfma"]),
        ("avx512", ["-mavx512f", "-mavx2", "-mfma", "-mprefer-vector-width=256"]))


class Floor(NamedTuple):
    value: float  # ns per element (per call for update)
    label: str    # what binds: "chain+alloc", "memory+alloc", "call", ...


def _tool(var: str, default: str) -> list:
    return shlex.split(os.environ.get(var, default))


def _stamp(tool: list, files: list, flags: list) -> str:
    h = hashlib.sha256()
    h.update(subprocess.run(tool + ["--version"], capture_output=True, check=True).stdout)
    h.update(" ".join(flags).encode())
    for f in files:
        h.update(f.read_bytes())
    return h.hexdigest()[:16]


def _build(tool: list, sources: list, flags: list, target: pathlib.Path, extra: list = ()):
    """Starts the build of `target` unless it exists; answers the process or None."""
    if target.exists():
        return None
    target.parent.mkdir(parents=True, exist_ok=True)
    tmp = target.with_suffix(".tmp")
    return subprocess.Popen(tool + flags + [str(s) for s in sources] + list(extra) + ["-o", str(tmp)])


def _finish(proc, target):
    if proc is None:
        return
    if proc.wait() != 0:
        sys.exit(f"floors: building {target.name} failed")
    target.with_suffix(".tmp").rename(target)


_libs = None
_set = None
_ext = None


def _load():
    """Builds what is missing, loads the call-floor extension and the chain
    floors of every instruction set this processor runs."""
    global _libs, _set, _ext
    if _libs is not None:
        return
    cxx, cc = _tool("CXX", "c++"), _tool("CC", "cc")
    sources = sorted((HERE / "floors").glob("*.cpp"))
    header = sorted((HERE / "floors").glob("*.hpp"))
    jobs = []
    libs = []
    for name, flags in SETS:
        target = BUILD / f"floors_{name}_{_stamp(cxx, sources + header, CXX_FLAGS + flags)}.so"
        libs.append((name, target))
        jobs.append((_build(cxx, sources, CXX_FLAGS + flags, target), target))
    ext_src = HERE / "floor_ext" / "floor_call.c"
    ext_flags = ["-O2", "-fPIC", "-shared", f"-I{sysconfig.get_paths()['include']}"]
    ext_dir = BUILD / f"ext_{_stamp(cc, [ext_src], ext_flags)}"
    ext_path = ext_dir / "_floor_call.abi3.so"
    jobs.append((_build(cc, [ext_src], ext_flags, ext_path), ext_path))
    for proc, target in jobs:
        _finish(proc, target)
    level = ctypes.CDLL(str(libs[0][1])).floor_cpu_level()
    runs = libs[:min(level, len(libs) - 1) + 1]
    _set = ", ".join(name for name, _ in runs)
    _libs = [ctypes.CDLL(str(path)) for _, path in runs]
    loader = importlib.machinery.ExtensionFileLoader("_floor_call", str(ext_path))
    spec = importlib.util.spec_from_file_location("_floor_call", ext_path, loader=loader)
    _ext = importlib.util.module_from_spec(spec)
    loader.exec_module(_ext)


def instruction_set() -> str:
    _load()
    return _set


def _address(col) -> int:
    if isinstance(col, np.ndarray):
        assert col.dtype == np.float64 and col.flags.c_contiguous
        return col.ctypes.data
    return col.buffer_info()[0]


def _as_array(result) -> np.ndarray:
    if isinstance(result, array):
        return np.frombuffer(result, dtype=np.float64)
    if isinstance(result, np.ndarray):
        return result.ravel()
    return np.asarray(result.tolist(), dtype=np.float64).ravel()


def width_of(result) -> int:
    """Values a row of a batch answer: 1 for a column, else the Matrix width."""
    shape = getattr(result, "shape", None)
    return shape[1] if shape is not None and len(shape) == 2 else 1


def run_chain(name: str, cols, params, width: int = 1, repeat: int = 9):
    """Best time of floor_<name> over the columns, ns per row, on whichever
    instruction set runs it fastest (a wider vector is not always the faster
    one beside a scalar chain), and its output."""
    _load()
    n = len(cols[0])
    ptrs = (ctypes.c_void_p * len(cols))(*[_address(c) for c in cols])
    par = (ctypes.c_double * max(1, len(params)))(*[float(p) for p in params])
    # The result sits half a page away from the first column modulo 4 KiB, so
    # its stores never alias the column's loads: the floor's best placement.
    block = np.empty(n * width + 512)
    skip = ((2048 + _address(cols[0]) - block.ctypes.data) % 4096) // 8
    out = block[skip:skip + n * width]
    best = float("inf")
    for lib in _libs:
        fn = getattr(lib, f"floor_{name}")
        fn.restype = None
        args = (ptrs, ctypes.c_size_t(n), ctypes.c_void_p(out.ctypes.data), par)
        fn(*args)  # touches the result buffer, as a warm road would find it
        best = min(best, per_element(best_of(lambda: fn(*args), repeat), n))
    return best, out


def memory(cols, width: int = 1, repeat: int = 15) -> float:
    """Reading the columns and writing `width` values a row, ns per row."""
    return run_chain("memory", cols, (len(cols), width), width, repeat)[0]


def alloc(n: int, width: int = 1, repeat: int = 15) -> float:
    """The result's allocation, ns per row: array('d') template repetition for
    one column; for a Matrix width a fresh block of n * width values with each
    page touched once (its first use), as the road's own block is."""
    if width == 1:
        template = array("d", [0.0])
        return per_element(best_of(lambda: template * n, repeat), n)

    def fresh():
        block = np.empty(n * width)
        block[::512] = 0.0
        return block

    return per_element(best_of(fresh, repeat), n)


def batch(name: str | None, cols, params=(), kind: str = "chain", width: int | None = None, result=None) -> Floor:
    """The floor of an exact batch road: the larger of floor_<name> (whose
    binding part is `kind`) and the memory floor, plus the allocation. With
    `result` (the road's own answer) the floor's values are compared with it
    and a difference is marked on the label; the width is the result's unless
    given. A name of None: the class has no floor loop, and the floor is the
    memory bound (memory_floor with chain)."""
    if width is None:
        width = width_of(result) if result is not None else 1
    if name is None:
        return memory_floor(cols, width, chain=True)
    t, out = run_chain(name, cols, params, width)
    mem = memory(cols, width)
    part, label = (t, kind) if t >= mem else (mem, "memory")
    label += "+alloc"
    if result is not None:
        ours = _as_array(result)
        if ours.shape != out.shape or not np.array_equal(ours, out, equal_nan=True):
            label += " (differs)"
    return Floor(part + alloc(len(cols[0]), width), label)


def memory_floor(cols, width: int = 1, chain: bool = False) -> Floor:
    """Memory plus the allocation: the floor of a road whose arithmetic has
    no loop-carried chain (vectorised roads, plain per-row formulas). With
    `chain` the class does have a chain that no floor loop here models: the
    figure is then only a lower bound ("memory bound"), and no target is
    judged against it."""
    value = memory(cols, width) + alloc(len(cols[0]), width)
    return Floor(value, "memory bound" if chain else "memory+alloc")


def call(xs, candle: bool = False, repeat: int = 5) -> Floor:
    """The call floor over the same inputs, ns per call: a trivial limited-API
    method taking one float, or one candle 6-tuple."""
    _load()
    step = _ext.Step()
    method = step.candle if candle else step.update

    def loop():
        f = method
        for x in xs:
            f(x)

    return Floor(per_element(best_of(loop, repeat), len(xs)), "candle call" if candle else "call")
