"""Shared contract harness: every indicator class is checked the same way.

A family's test module declares its classes as `Case` entries and pulls the
generated tests into its namespace:

    from harness import Case, contract_tests
    globals().update(contract_tests([Case("SMA", lambda: SMA(5)), ...]))

Checked for every case: `update` one by one, `batch` in one go and `batch` in
two halves agree bit for bit (values and final state); non-finite inputs are
ignored (value series); `reset` gives a fresh object; the first value comes at
`warmup_period`; `batch_fast` (where offered) stays within a ULP budget of
`batch`, with NaN at exactly the same positions; flat and empty data (a
constant input at prices whose sums do not round exactly, halts after a walk,
bars without volume) answer what the definitions give, not rounding residues;
and rounding or the price's unit decide nothing (`unit_tests`): the same data
times 2^-20, 2^20 and 2^-30 answers bit for bit alike, a walk on a 1/64 grid
as the same times 3 and 5, candles on a 0.05 grid as the same in whole ticks,
two prices a tick apart after a walk as a fresh object, and a constant input
exactly 0.0 or the price where the definition gives it.

A family declares, beside its cases, which classes `remembers` the walk,
which are `absolute` (a parameter in price units), which are
`unit_dependent` (a definition that fixes a unit), and which are `pending`:
they fail a check of `unit_tests` today, each with what it answers; an entry
skips only that check for that class (`BRENZO_RUN_PENDING=1` runs it).

Classes of other shapes have runners of their own: `stream_tests` for inputs
that are not plain columns, `builder_tests` (cases `BuilderCase`) for the bar
builders, which answer the bars each input completed instead of one row per
input; `refusal_tests` and `accepted_tests` take constructor edges;
`fast_eligibility_tests` the inputs on which `batch_fast` runs `batch`;
`zero_spread_tests` (cases `ZeroSpreadCase`) data whose spread the decimals
make zero (returns equal as decimals, exact-zero slopes and covariances on a
cents grid), where a class answers its rule for a spread of zero.
"""
from __future__ import annotations

import ast
import functools
import itertools
import math
import os
import struct
import sys
from array import array
from dataclasses import dataclass
from typing import Callable, Optional

import numpy as np
import pytest

N = 600


def random_walk(n: int = N, seed: int = 7, start: float = 100.0) -> np.ndarray:
    rng = np.random.default_rng(seed)
    return start + np.cumsum(rng.normal(0.0, 1.0, n))


def cents_walk(rng, n: int, start: float = 20.0) -> np.ndarray:
    """Prices in cents from `start`, a step of a cent up or down or a repeat
    (half the steps): ties and short halts."""
    return np.round(start + np.cumsum(rng.choice([-0.01, 0.0, 0.0, 0.01], n)), 2)


def random_candles(n: int = N, seed: int = 11) -> dict:
    """Valid OHLCV columns around a random walk, with timestamps."""
    rng = np.random.default_rng(seed)
    close = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    open_ = np.concatenate([[close[0]], close[:-1]]) + rng.normal(0.0, 0.2, n)
    high = np.maximum(open_, close) + rng.uniform(0.0, 1.0, n)
    low = np.minimum(open_, close) - rng.uniform(0.0, 1.0, n)
    volume = rng.uniform(100.0, 1000.0, n)
    ts = (1_700_000_000_000 + 60_000 * np.arange(n)).astype(np.int64)
    return {"open": open_, "high": high, "low": low, "close": close, "volume": volume, "timestamp": ts}


def decimal_grid_bars(n: int, seed: int, step: int, spread: int) -> list:
    """A walk on a 0.05 grid near 100 as decimal strings (high, low, close):
    the close moves up to `step` ticks a bar, high and low lie up to
    `spread` ticks off it, so sums and averages often tie as decimals where
    the doubles round apart."""
    rng = np.random.default_rng(seed)
    c, rows = 2000, []
    for _ in range(n):
        c += int(rng.integers(-step, step + 1))
        h, lo = c + int(rng.integers(0, spread + 1)), c - int(rng.integers(0, spread + 1))
        rows.append(tuple(f"{t // 20}.{t % 20 * 5:02d}" for t in (h, lo, c)))
    return rows


@dataclass
class Case:
    """One class under the contract.

    kind: "value" (update(x), batch(prices)), "pair" (update(a, b), batch(a, b)),
    "candle" (update(candle), batch(*columns)), or "columns" (update(*row),
    batch(*columns)) for classes over several plain float columns.
    columns: for "candle", the batch column names in order (default
    high, low, close); for "pair"/"columns", the number of columns.
    fast_ulps: the ULP budget of batch_fast against batch; None when the class
    has no vectorised kernel (then batch_fast must equal batch bit for bit).
    data: a function answering the input columns (a list of arrays).
    warmup_exact: the first value comes at input warmup_period() exactly.
    warmup_bound: no value comes before input warmup_period(); False where
    the number counts something else (completed local days).
    """

    id: str
    make: Callable[[], object]
    kind: str = "value"
    columns: tuple = ("high", "low", "close")
    width: int = 1
    fast_ulps: Optional[int] = None
    data: Optional[Callable[[], list]] = None
    warmup_exact: bool = True
    warmup_bound: bool = True

    def inputs(self) -> list:
        if self.data is not None:
            cols = self.data()
            names = self.names() or ("",) * len(cols)
            return [np.asarray(c, dtype=np.int64 if n == "timestamp" else float) for n, c in zip(names, cols)]
        if self.kind == "value":
            return [random_walk()]
        if self.kind in ("pair", "columns"):
            k = self.columns if isinstance(self.columns, int) else 2
            return [random_walk(seed=3 + i) for i in range(k)]
        c = random_candles()
        return [c[name] for name in self.columns]

    def names(self) -> tuple:
        """The column names, where the case has them."""
        return self.columns if isinstance(self.columns, tuple) and self.kind == "candle" else ()

    def update_args(self, cols: list, i: int) -> tuple:
        if self.kind == "candle":
            c = {name: (int(col[i]) if name == "timestamp" else float(col[i])) for name, col in zip(self.columns, cols)}
            # Without a close or open column the bar is built on its low, as
            # the candle batches build it.
            close = c.get("close", c.get("open", c.get("low", c.get("high", 0.0))))
            o = c.get("open", close)
            h = c.get("high", max(o, close))
            lo = c.get("low", min(o, close))
            return ((o, h, lo, close, c.get("volume", 0.0), c.get("timestamp", 0)),)
        return tuple(float(col[i]) for col in cols)


# ---- readable ids of parametrized rows ----

@functools.lru_cache(maxsize=None)
def _lambda_ids(filename: str) -> dict:
    """The lambdas of a source file by first line: (key of their code, body
    as written with spaces squeezed) pairs; the key only where a line holds
    several."""
    try:
        with open(filename, "rb") as f:
            source = f.read()
    except OSError:
        return {}
    lines = source.splitlines(keepends=True)

    def written(node) -> str:  # ast offsets count UTF-8 bytes
        first, last = node.lineno - 1, node.end_lineno - 1
        if first == last:
            text = lines[first][node.col_offset:node.end_col_offset]
        else:
            text = lines[first][node.col_offset:] + b"".join(lines[first + 1:last]) + lines[last][:node.end_col_offset]
        return " ".join(text.decode("utf-8").split())

    by_line: dict = {}
    for node in ast.walk(ast.parse(source)):
        if isinstance(node, ast.Lambda):
            by_line.setdefault(node.lineno, []).append(node)
    ids = {}
    for line, nodes in by_line.items():
        keys = [None] * len(nodes)
        if len(nodes) > 1:
            for i, node in enumerate(nodes):
                expr = compile(ast.Expression(node), filename, "eval")
                keys[i] = _code_key(next(k for k in expr.co_consts if hasattr(k, "co_code")))
        ids[line] = [(k, written(n.body)) for k, n in zip(keys, nodes)]
    return ids


def _code_key(code) -> tuple:
    # The names and constants a lambda uses tell the lambdas of one line
    # apart (the bytecode itself depends on the scope it was compiled in).
    return code.co_names, code.co_varnames, tuple(k for k in code.co_consts if not hasattr(k, "co_code"))


def row_id(value) -> Optional[str]:
    """The id of a lambda in a table of cases: its body as written, spaces
    squeezed (`lambda: b.MACD(1, 2, 1)` reads "b.MACD(1, 2, 1)"); None for
    other values, which keep pytest's own ids."""
    code = getattr(value, "__code__", None)
    if code is None or getattr(value, "__name__", None) != "<lambda>":
        return None
    found = _lambda_ids(code.co_filename).get(code.co_firstlineno, [])
    if len(found) > 1:
        key = _code_key(code)
        found = [f for f in found if f[0] == key] or found
    return (found[0][1] or None) if found else None


# ---- the core's error texts ----

PERIOD_ZERO = "period must be greater than zero"
MAX_PERIOD = 16_777_216
MAX_PERIOD_TEXT = "invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)"
MULTIPLIER = "multiplier must be greater than zero"


def invalid_period(message: str) -> str:
    return "invalid period: " + message


def invalid_parameter(message: str) -> str:
    return "invalid parameter: " + message


def invalid_candle(message: str) -> str:
    return "invalid candle: " + message


# ---- references ----

def rolling(values, n: int, f) -> list:
    """f over each full window of the last n values; NaN before the first."""
    values = list(values)
    return [math.nan if i + 1 < n else f(values[i + 1 - n : i + 1]) for i in range(len(values))]


def fma(a: float, b: float, c: float) -> float:
    """a * b + c rounded once, as the C library's fma (exact rational arithmetic)."""
    from fractions import Fraction

    if not all(math.isfinite(v) for v in (a, b, c)):
        return a * b + c
    exact = Fraction(a) * Fraction(b) + Fraction(c)
    if exact == 0:
        # An exact zero is -0.0 only as the sum of two negative zeros.
        product_negative = math.copysign(1.0, a) * math.copysign(1.0, b) < 0
        both_negative_zeros = (a == 0 or b == 0) and c == 0 and product_negative and math.copysign(1.0, c) < 0
        return -0.0 if both_negative_zeros else 0.0
    try:
        return float(exact)  # int / int: correctly rounded
    except OverflowError:
        return math.inf if exact > 0 else -math.inf


def bits(x: float) -> int:
    return struct.unpack("<q", struct.pack("<d", x))[0]


def as_rows(result, width: int) -> list:
    """A batch result as a list of rows of floats (a Matrix of any width, or an array)."""
    if hasattr(result, "shape"):
        return [list(r) for r in result.tolist()]
    return [[v] for v in result]


def flat(answer) -> list:
    """An update answer's values in order: floats, Nones, and the items of any
    array or tuple inside it (whole profiles answer an array of bins)."""
    if isinstance(answer, array):
        return answer.tolist()
    if isinstance(answer, (tuple, list)):
        return [v for item in answer for v in flat(item)]
    return [answer]


def update_row(answer, width: int) -> list:
    if answer is None:
        return [math.nan] * width
    return [math.nan if v is None else float(v) for v in flat(answer)]


def assert_rows_identical(a: list, b: list):
    """Rows of floats alike bit for bit (a NaN against any NaN)."""
    assert len(a) == len(b)
    for i, (ra, rb) in enumerate(zip(a, b)):
        assert len(ra) == len(rb), f"row {i}: {len(ra)} values against {len(rb)}"
    xs = np.fromiter(itertools.chain.from_iterable(a), dtype=float)
    ys = np.fromiter(itertools.chain.from_iterable(b), dtype=float)
    differ = (xs.view(np.int64) != ys.view(np.int64)) & ~(np.isnan(xs) & np.isnan(ys))
    if differ.any():
        k = int(np.argmax(differ))
        i = int(np.searchsorted(np.cumsum([len(r) for r in a]), k, side="right"))
        assert False, f"row {i}: {float(xs[k])!r} != {float(ys[k])!r}"


def batch_stops_at(make: Callable[[], object], cols: list, at: int, text: str, update: Callable) -> tuple:
    """A batch over `cols`, whose row `at` is bad, raises ValueError with
    `text`; the rows before it stay applied. Answers the object, a twin fed
    those rows by `update(twin, i)`, and the twin's answers to them."""
    obj = make()
    with pytest.raises(ValueError) as e:
        obj.batch(*cols)
    assert str(e.value) == text
    twin = make()
    return obj, twin, [update(twin, i) for i in range(at)]


def ulps(a: float, b: float) -> int:
    def key(x):
        k = bits(x)
        return -(2**63) - k if k < 0 else k

    return abs(key(a) - key(b))


def state_probe(obj) -> list:
    """What the public surface shows of an object's state."""
    out = [obj.is_ready() if hasattr(obj, "is_ready") else None]
    for name in dir(type(obj)):
        attr = getattr(type(obj), name)
        if type(attr).__name__ == "getset_descriptor":
            v = getattr(obj, name)
            out.append((name, repr(v)))
    return out


def update_values(obj, xs) -> list:
    """update's answers over the values xs, None as NaN."""
    return [math.nan if v is None else v for v in (obj.update(float(x)) for x in xs)]


def run_updates(obj, case: Case, cols: list, start: int = 0, stop: Optional[int] = None) -> list:
    stop = len(cols[0]) if stop is None else stop
    return [update_row(obj.update(*case.update_args(cols, i)), case.width) for i in range(start, stop)]


def run_batch(obj, case: Case, cols: list, method: str = "batch") -> list:
    return as_rows(getattr(obj, method)(*cols), case.width)


def contract_tests(cases: list, *, remembers: dict, absolute: Optional[dict] = None,
                   settle: Optional[dict] = None, unit_dependent: Optional[dict] = None,
                   pending: Optional[dict] = None) -> dict:
    """The contract tests of `cases`, flat and empty data included: every
    family says which of its classes remember a walk (see `flat_tests`), and
    which depend on the price's unit or fail a unit test today (see
    `unit_tests`)."""
    ids = [c.id for c in cases]
    param = pytest.mark.parametrize("case", cases, ids=ids)

    @param
    def test_update_batch_halves_agree(case: Case):
        cols = case.inputs()
        n = len(cols[0])
        by_update = case.make()
        ref = run_updates(by_update, case, cols)
        whole = case.make()
        assert_rows_identical(run_batch(whole, case, cols), ref)
        halves = case.make()
        h = n // 2 + 3
        first = run_batch(halves, case, [c[:h] for c in cols])
        second = run_batch(halves, case, [c[h:] for c in cols])
        assert_rows_identical(first + second, ref)
        # The states agree too: the same next answers and the same getters.
        assert state_probe(whole) == state_probe(by_update) == state_probe(halves)
        tail = case.inputs()
        nxt = [run_updates(o, case, tail, 0, 25) for o in (by_update, whole, halves)]
        assert_rows_identical(nxt[0], nxt[1])
        assert_rows_identical(nxt[0], nxt[2])

    @param
    def test_batch_input_routes_agree(case: Case):
        cols = case.inputs()
        ref = run_batch(case.make(), case, cols)
        names = case.names() or ("",) * len(cols)
        for convert_f, convert_i in (
            (lambda c: array("d", c), lambda c: array("q", c)),
            (lambda c: [float(v) for v in c], lambda c: [int(v) for v in c]),
        ):
            converted = [convert_i(c) if n == "timestamp" else convert_f(c) for n, c in zip(names, cols)]
            assert_rows_identical(run_batch(case.make(), case, converted), ref)
        assert run_batch(case.make(), case, [c[:0] for c in cols]) == []

    @param
    def test_non_finite_inputs_ignored(case: Case):
        if case.kind == "candle":
            pytest.skip("candle inputs are validated, not ignored")
        cols = case.inputs()
        n = len(cols[0])
        clean = run_batch(case.make(), case, cols)
        bad_at = {5: math.nan, n // 3: math.inf, n // 2: -math.inf, n - 4: math.nan}
        dirty_cols = []
        for col in cols:
            d = list(col)
            for pos in sorted(bad_at, reverse=True):
                d.insert(pos, bad_at[pos])
            dirty_cols.append(np.array(d))
        dirty = run_batch(case.make(), case, dirty_cols)
        positions = sorted(bad_at)
        inserted = set()
        shift = 0
        for pos in positions:
            inserted.add(pos + shift)
            shift += 1
        for i in inserted:
            assert all(math.isnan(v) for v in dirty[i])
        kept = [row for i, row in enumerate(dirty) if i not in inserted]
        assert_rows_identical(kept, clean)
        # update answers None and changes nothing.
        obj = case.make()
        run_updates(obj, case, cols, 0, n // 2)
        before = state_probe(obj)
        for v in (math.nan, math.inf, -math.inf):
            assert obj.update(*([v] * len(cols))) is None
        assert state_probe(obj) == before

    @param
    def test_reset_gives_fresh_object(case: Case):
        cols = case.inputs()
        fresh = case.make()
        probe0 = state_probe(fresh)
        ref = run_batch(fresh, case, cols)
        obj = case.make()
        run_updates(obj, case, cols)
        assert obj.reset() is None
        assert state_probe(obj) == probe0
        assert_rows_identical(run_batch(obj, case, cols), ref)

    @param
    def test_warmup_position(case: Case):
        cols = case.inputs()
        probe = case.make()
        if not hasattr(probe, "warmup_period"):
            pytest.skip("no warm-up")
        w = probe.warmup_period()
        assert w >= 1
        first = None
        for i in range(len(cols[0])):
            ans = update_row(probe.update(*case.update_args(cols, i)), case.width)
            if not all(math.isnan(v) for v in ans):
                first = i
                break
            if case.warmup_exact:
                assert not probe.is_ready(), f"ready without a value at {i}"
        assert first is not None, "no value over the whole input"
        # No value comes before the published warm-up; for most classes the
        # first one comes exactly there.
        if case.warmup_bound:
            assert first >= w - 1, f"value at {first}, before the warm-up index {w - 1}"
        if case.warmup_exact:
            assert first == w - 1, f"first value at {first}, warm-up says {w - 1}"
        assert probe.is_ready(), f"a value at {first} but not ready"

    @param
    def test_batch_fast_within_budget(case: Case):
        obj = case.make()
        if not hasattr(obj, "batch_fast"):
            pytest.skip("no batch_fast")
        cols = case.inputs()
        exact = run_batch(case.make(), case, cols)
        fast_obj = case.make()
        fast = run_batch(fast_obj, case, cols, "batch_fast")
        assert len(fast) == len(exact)
        if case.fast_ulps is None:
            assert_rows_identical(fast, exact)
        else:
            for i, (rf, re_) in enumerate(zip(fast, exact)):
                for x, y in zip(rf, re_):
                    assert math.isnan(x) == math.isnan(y), f"NaN position differs at {i}"
                    if not math.isnan(x):
                        assert ulps(x, y) <= case.fast_ulps or abs(x - y) <= 1e-12 * max(1.0, abs(y)), (
                            f"row {i}: {x!r} vs {y!r}"
                        )
        # A second batch_fast continues through the exact path.
        more = case.inputs()
        cont_fast = run_batch(fast_obj, case, more, "batch_fast")
        ref_obj = case.make()
        run_batch(ref_obj, case, cols)
        cont_exact = run_batch(ref_obj, case, more)
        for rf, re_ in zip(cont_fast, cont_exact):
            for x, y in zip(rf, re_):
                assert math.isnan(x) == math.isnan(y)
                if not math.isnan(x):
                    assert x == y or abs(x - y) <= 1e-9 * max(1.0, abs(y))

    return {
        "test_update_batch_halves_agree": test_update_batch_halves_agree,
        "test_batch_input_routes_agree": test_batch_input_routes_agree,
        "test_non_finite_inputs_ignored": test_non_finite_inputs_ignored,
        "test_reset_gives_fresh_object": test_reset_gives_fresh_object,
        "test_warmup_position": test_warmup_position,
        "test_batch_fast_within_budget": test_batch_fast_within_budget,
        **flat_tests(cases, remembers, absolute or {}, settle or {}),
        **unit_tests(cases, unit_dependent={**(absolute or {}), **(unit_dependent or {})}, remembers=remembers,
                     absolute=absolute or {}, settle=settle or {}, pending=pending or {}),
        **seam_tests(cases, {t: {**SEAM_PENDING.get(t, {}), **(pending or {}).get(t, {})} for t in SEAM_TESTS},
                     {**(absolute or {}), **(unit_dependent or {})}),
        **spread_tests(cases, remembers=remembers, absolute=absolute or {}, settle=settle or {},
                       pending=pending or {}),
        **spike_tests(cases, remembers=remembers, settle=settle or {}, pending=pending or {}),
    }


# ---- seams: a spike then a halt, typical prices tied across bars ----

# A finite spike early in a walk (a price times SPIKE_FACTOR at row
# SPIKE_ROW; a candle's high, so it stays a candle), then a halt at the end
# (one-price bars at the last close, the last bar again for the others):
# update, batch and batch in two halves agree bit for bit, the halves cut
# inside the walk, just before the halt and inside it. Running sums that
# watch a spike leave (and rebuild on the way) must do it on every road.
SPIKE_ROW = 3
SPIKE_FACTOR = 1e6
SPIKE_HALTS = (7, 40)


def spike_halt_columns(case: Case, halt: int) -> list:
    """The case's input with a spike at SPIKE_ROW and its last `halt` rows a
    halt at the close of the row before."""
    cols = case.inputs()
    n = len(cols[0])
    names = case.names() or ("",) * len(cols)
    target = "high" if "high" in names else None
    out = []
    for j, (name, role, col) in enumerate(zip(names, _roles(case, cols), cols)):
        c = np.array(col, copy=True)
        if role == "price" and (name == target or (target is None and j == 0)):
            c[SPIKE_ROW] = c[SPIKE_ROW] * SPIKE_FACTOR if c[SPIKE_ROW] > 0 else c[SPIKE_ROW]
        out.append(c)
    if case.kind == "candle" and target is None:
        return out
    return halt_columns(case, out, n - halt, halt, True, False)


# Candles in whole ticks near 3280 (32.80 on a 0.01 grid) whose typical
# prices tie the one-price bars' exactly: (P, P, P), (P + 4, P - 6, P + 2) and
# (P + 10, P - 10, P) all have P as their typical price, in runs at a level
# that moves now and then. On the 0.01 grid the one-price bar's typical price
# is its price and the others' round a unit off it; the answers are those of
# the whole ticks (within SCALE_TOLERANCE of a column's largest value).
TYPICAL_TIE_UNIT = 0.01
_TIE_SHAPES = ((0, 0, 0), (4, -6, 2), (10, -10, 0), (0, 0, 0))


def typical_tie_candles(n: int, seed: int = 31) -> dict:
    rng = np.random.default_rng(seed)
    level, rows = 3280.0, []
    for i in range(n):
        if i % 37 == 36:
            level += float(rng.integers(-3, 4))
        dh, dl, dc = _TIE_SHAPES[int(rng.integers(0, len(_TIE_SHAPES)))]
        rows.append((level + dc, level + dh, level + dl, level + dc, float(rng.integers(1, 1000))))
    o, h, lo, c, v = (np.array(x) for x in zip(*rows))
    return {"open": o, "high": h, "low": lo, "close": c, "volume": v}


def _typical_tie_columns(case: Case) -> Optional[list]:
    """The tie candles in whole ticks, in the case's columns (its own
    timestamps kept), or None where the case takes no high, low and close."""
    names = case.names()
    if case.kind != "candle" or not {"high", "low", "close"} <= set(names):
        return None
    cols = case.inputs()
    ticks = typical_tie_candles(len(cols[0]))
    return [c if name == "timestamp" else ticks[name] for name, c in zip(names, cols)]


# The checks of this section by the names a `pending` table gives them, and
# the classes of every module that fail them today, with what they answer.
SEAM_TESTS = ("spike_halt", "typical_ties")
SEAM_PENDING: dict = {"spike_halt": {}, "typical_ties": {}}


def seam_tests(cases: list, pending: dict, unit_dependent: dict) -> dict:
    """The checks of this section; `pending` maps "spike_halt" and
    "typical_ties" to the classes that fail them today, with what they
    answer; the tie check, which counts the prices in another unit, skips
    the `unit_dependent` classes."""
    param = pytest.mark.parametrize("case", cases, ids=[c.id for c in cases])

    @param
    def test_spike_then_halt_roads_agree(case: Case):
        _skip_unless_due(case, "spike_halt", None, pending)
        for halt in SPIKE_HALTS:
            cols = spike_halt_columns(case, halt)
            n = len(cols[0])
            ref = run_updates(case.make(), case, cols)
            assert_rows_identical(run_batch(case.make(), case, cols), ref)
            for cut in (n // 2, n - halt - 1, n - halt // 2):
                halves = case.make()
                got = run_batch(halves, case, [c[:cut] for c in cols]) + run_batch(halves, case, [c[cut:] for c in cols])
                assert_rows_identical(got, ref)

    @param
    def test_typical_prices_tied_across_bars(case: Case):
        _skip_unless_due(case, "typical_ties", unit_dependent, pending)
        ticks = _typical_tie_columns(case)
        if ticks is None:
            pytest.skip("no high, low and close")
        answers = lambda cs: _table(case.make().batch(*cs), case.width)
        ref = answers(ticks)
        got = answers([c if r != "price" else np.asarray(c, dtype=float) * TYPICAL_TIE_UNIT
                       for r, c in zip(_roles(case, ticks), ticks)])
        _assert_scaled(f"on a grid of {TYPICAL_TIE_UNIT:g} against whole ticks", got, ref,
                       _output_factors(TYPICAL_TIE_UNIT), SCALE_TOLERANCE)

    return {
        "test_spike_then_halt_roads_agree": test_spike_then_halt_roads_agree,
        "test_typical_prices_tied_across_bars": test_typical_prices_tied_across_bars,
    }


# ---- flat and empty data: constant prices, halts, bars without volume ----

# Prices whose running sums do not round exactly (14 x 92.12 summed in order
# and divided by 14 is 92.11999999999999), against 100.0, whose sums do.
AWKWARD_PRICES = (92.12, 33.33, 0.1, 0.3, 7.77, 19.99, 1234.567)
EXACT_PRICE = 100.0
FLAT_VOLUME = 1000.0
# A flat answer that differs from the definition's by less than this, relative
# to the larger of 1 and its size, is rounding of a level, not a residue.
FLAT_TOLERANCE = 1e-9
# The factor of the scaled twin of a halt: not a power of two, so its sums
# round otherwise.
HALT_SCALE = 1.1


def _table(result, width: int) -> np.ndarray:
    """A batch result as a 2-D float array (rows x values)."""
    if hasattr(result, "shape"):
        rows = result.tolist()
        return np.array(rows, dtype=float).reshape(len(rows), -1)
    return np.frombuffer(result, dtype=float).reshape(-1, 1) if len(result) else np.zeros((0, max(width, 1)))


def _alike(got: np.ndarray, want: np.ndarray, factors=(1.0,), tolerance: float = FLAT_TOLERANCE) -> np.ndarray:
    """Where `got` is `want`, or `want` times one of `factors`, up to the
    tolerance (the flat one unless given); NaN only against NaN. Answers the
    mask of cells that are not."""
    nan_got, nan_want = np.isnan(got), np.isnan(want)
    ok = nan_got & nan_want
    with np.errstate(invalid="ignore", over="ignore"):
        for f in factors:
            scaled = want * f
            ok |= ~nan_got & ~nan_want & (np.abs(got - scaled) <= tolerance * np.maximum(1.0, np.abs(scaled)))
            ok |= got == scaled  # infinities alike
    return ~ok


def _first_miss(bad: np.ndarray, got: np.ndarray, want: np.ndarray, offset: int = 0) -> str:
    i, j = np.argwhere(bad)[0]
    return f"{int(bad.sum())} values differ; first at row {i + offset}, value {j}: {got[i, j]!r} against {want[i, j]!r}"


def _dyadic(x: float) -> float:
    """x rounded to 5 significant bits, so that sums of it are exact."""
    if x == 0.0 or not math.isfinite(x):
        return 0.0
    m, e = math.frexp(x)
    return math.ldexp(round(m * 32.0), e - 5)


def flat_columns(case: Case, price: float, volume: float = FLAT_VOLUME, like: Optional[float] = None) -> list:
    """A constant input for `case`: one-price candles (open = high = low =
    close = `price`, the volume given) for the candle classes, `price` in
    every column for the others. A case with data of its own keeps its
    timestamps; its other columns hold the middle row of its data, rounded to
    few bits and times price / `like`."""
    cols = case.inputs()
    n = len(cols[0])
    names = case.names() or ("",) * len(cols)
    out = []
    for name, col in zip(names, cols):
        if name == "timestamp":
            out.append(col)
        elif name == "volume":
            out.append(np.full(n, volume))
        elif case.data is not None and not case.names():
            out.append(np.full(n, _dyadic(float(col[n // 2])) * price / (like or EXACT_PRICE)))
        else:
            out.append(np.full(n, price))
    return out


def halt_columns(case: Case, cols: list, k: int, length: int, one_price: bool, no_volume: bool) -> list:
    """The first k rows of `cols`, then `length` rows that repeat row k - 1:
    one-price bars at its close (`one_price`) or the whole bar again, with its
    volume or none (`no_volume`); timestamps go on at the same step."""
    names = case.names() or ("",) * len(cols)
    last = {name: col[k - 1] for name, col in zip(names, cols)}
    close = last.get("close", last.get("low", last.get("high")))
    out = []
    for name, col in zip(names, cols):
        head = np.asarray(col[:k])
        if name == "timestamp":
            step = int(col[k - 1]) - int(col[k - 2])
            out.append(np.concatenate([head, int(col[k - 1]) + step * np.arange(1, length + 1)]).astype(np.int64))
            continue
        v = float(col[k - 1])
        if one_price and name in ("open", "high", "low", "close"):
            v = float(close)
        if no_volume and name == "volume":
            v = 0.0
        out.append(np.concatenate([np.asarray(head, dtype=float), np.full(length, v)]))
    return out


def halt_modes(case: Case) -> list:
    """(one_price, no_volume) pairs that make a different halt for `case`."""
    names = case.names()
    if case.kind != "candle":
        return [(False, False)]
    prices = [n for n in names if n in ("open", "high", "low", "close")]
    shapes = [True, False] if len(prices) > 1 else [True]
    volumes = [False, True] if "volume" in names else [False]
    return [(s, v) for s in shapes for v in volumes]


def _class_name(case: Case) -> str:
    return type(case.make()).__name__


def flat_tests(cases: list, remembers: dict, absolute: dict, settle: dict) -> dict:
    """Flat and empty data: every class answers what its definition gives on
    the exact data, never what rounding leaves in running sums.

    - A constant input answers alike at every price: at each of the awkward
      prices and at 100.0 a scale-free value is the same, a price level the
      same multiple of the price (`absolute` names, with the reason, the
      classes whose parameters or definition fix a price unit; they are not
      compared across prices).
    - A halt after a walk (one-price bars, or the last bar again, with its
      volume or without): once the window lies wholly in the halt, a class
      answers what a fresh object fed the same halt answers. A class that
      `remembers` (its name mapped to the reason: an exponential average, a
      cumulative sum, a trailing level, pivots found in the walk) may answer
      otherwise, but never by rounding: the same walk and halt times 1.1
      answers the same value, or the same multiple of the price, on every
      halt row.
    - `settle` maps a class to the number of halt rows after which its window
      lies wholly in the halt, where that is not warmup_period() + 2.
    """
    param = pytest.mark.parametrize("case", cases, ids=[c.id for c in cases])
    for name, why in list(remembers.items()) + list(absolute.items()):
        assert why, f"{name}: say why"

    @param
    def test_constant_input_alike_at_every_price(case: Case):
        if _class_name(case) in absolute:
            pytest.skip(absolute[_class_name(case)])
        volumes = (FLAT_VOLUME, 0.0) if "volume" in case.names() else (FLAT_VOLUME,)
        for volume in volumes:
            ref = _table(case.make().batch(*flat_columns(case, EXACT_PRICE, volume)), case.width)
            for p in AWKWARD_PRICES:
                got = _table(case.make().batch(*flat_columns(case, p, volume)), case.width)
                bad = _alike(got, ref, (1.0, p / EXACT_PRICE))
                assert not bad.any(), f"constant {p} (volume {volume}) against {EXACT_PRICE}: " + _first_miss(bad, got, ref)

    @param
    def test_halt_after_a_walk(case: Case):
        cols = case.inputs()
        n = len(cols[0])
        k = n // 2
        obj = case.make()
        warmup = obj.warmup_period() if hasattr(obj, "warmup_period") else 1
        name = type(obj).__name__
        after = settle.get(name, warmup + 2)
        length = max(n - k, after + 50)
        for one_price, no_volume in halt_modes(case):
            for start in (k, k + 1, k + 2):
                what = f"halt from row {start}" + (", one-price bars" if one_price else "") + (
                    ", no volume" if no_volume else "")
                halted = halt_columns(case, cols, start, length, one_price, no_volume)
                got = _table(case.make().batch(*halted), case.width)[start:]
                if name not in remembers:
                    fresh = _table(case.make().batch(*[c[start:] for c in halted]), case.width)
                    bad = _alike(got[after:], fresh[after:])
                    assert not bad.any(), f"{what}, against a fresh object: " + _first_miss(
                        bad, got[after:], fresh[after:], after)
                elif name not in absolute:
                    names = case.names() or ("",) * len(cols)
                    twin_cols = [c if nm in ("timestamp", "volume") else np.asarray(c, dtype=float) * HALT_SCALE
                                 for nm, c in zip(names, halted)]
                    twin = _table(case.make().batch(*twin_cols), case.width)[start:]
                    bad = _alike(twin, got, (1.0, HALT_SCALE, HALT_SCALE**2))
                    assert not bad.any(), f"{what}, against the same times {HALT_SCALE}: " + _first_miss(bad, twin, got)

    return {
        "test_constant_input_alike_at_every_price": test_constant_input_alike_at_every_price,
        "test_halt_after_a_walk": test_halt_after_a_walk,
    }


# ---- runs of equal inputs, then steps: every road, every parameter kind ----

# A walk, then runs of one price (prices whose sums do not round exactly)
# broken by steps of a tick or two, and a walk again: where a class keeps an
# input equal to its average at its level, every road must keep it alike.
RUN_PRICES = (101.2, 92.12, 0.1)
RUN_LENGTH = 45


def run_column(price: float, seed: int) -> np.ndarray:
    """A run of `price` from the first input (the averages seed on it), a
    step down, a run, a step up, a short run, a walk into a run, a step."""
    tick = price * 1e-3
    parts = [[price] * RUN_LENGTH, [price - 2 * tick] * 30, [price + tick] * 3,
             random_walk(40, seed=seed, start=price), [price] * RUN_LENGTH, [price + tick]]
    return np.concatenate([np.asarray(p, dtype=float) for p in parts])


def equal_run_tests(cases: list) -> dict:
    """update, batch whole and batch in two halves (cut inside a run, at a
    step and just after one) answer alike bit for bit on `run_column`, for
    each case: a family lists one case per parameter kind (every kind code,
    every triple of them)."""

    @pytest.mark.parametrize("case", cases, ids=[c.id for c in cases])
    def test_runs_then_steps_alike_on_every_road(case: Case):
        assert case.kind == "value", "equal-run cases take one column of values"
        for k, price in enumerate(RUN_PRICES):
            x = run_column(price, seed=31 + k)
            ref = run_updates(case.make(), case, [x])
            assert_rows_identical(run_batch(case.make(), case, [x]), ref)
            steps = [i for i in range(1, len(x)) if x[i] != x[i - 1] and x[i - 1] == x[i - 2]]
            for cut in sorted({20, steps[0], steps[0] + 1, steps[-1]}):
                obj = case.make()
                got = run_batch(obj, case, [x[:cut]]) + run_batch(obj, case, [x[cut:]])
                assert_rows_identical(got, ref)

    return {"test_runs_then_steps_alike_on_every_road": test_runs_then_steps_alike_on_every_road}


# ---- units, grids, alternations, ties: rounding and the unit decide nothing ----

# The same data times 2^k is exact in binary: every sum and ratio scales
# exactly, so a class answers the same bits (a scale-free output) or the same
# multiple of 2^k (a price level), unless its definition fixes a unit. 2^-30
# puts a stock's walk near 1e-7, where some coins are quoted.
UNIT_SCALES = (2.0**-20, 2.0**20, 2.0**-30)
# Volumes in a coin's units (fractions of one, or 1e11) scale apart from prices.
VOLUME_SCALES = (2.0**30, 2.0**-20)
# Output units the scalings may show: price^a times volume^b (on a tie of
# misses, the first: scale-free before a level).
PRICE_POWERS = (0, 1, 2, -1, -2)
VOLUME_POWERS = (0, 1, -1)
# A walk on a 1/64 grid times 3 or 5 is exact, but its sums round otherwise:
# alike within this share of a column's largest value (rounding, not a branch).
GRID = 64.0
GRID_FACTORS = (3.0, 5.0)
# The stream steps on a finer grid, which keeps a book's levels apart.
STREAM_GRID = 1024.0
SCALE_TOLERANCE = 1e-9
# Two prices a tick apart, after a walk near 5,500 (the case's walk times
# 55; the walk itself for the scaled twins of a class that remembers it).
ALTERNATION_LEVEL = 55.0
TICK = 0.01
# A window wholly in the alternation answers what a fresh object answers but
# for rounding of the levels: within this share of the larger of 1 and the
# answer (a residue of the walk's running sums shows at 1e-11 and above
# against a spread of one tick).
ALTERNATION_TOLERANCE = 1e-12
ALTERNATION_SCALES = (1.1, 1.21)
# Candles on a 0.05 grid: their typical prices tie as decimals, and as whole
# ticks (the same candles times 20) exactly.
TIES_PER_UNIT = 20.0

# The checks of `unit_tests` by the names a `pending` table gives them.
UNIT_TESTS = ("powers_of_two", "grid_multiples", "alternation", "exact_constant", "grid_ties", *SEAM_TESTS,
              "spike_left", "spike_roads", "burst_left", "burst_roads", "fill_burst_left", "fill_burst_roads")


def _listed(case, table: dict) -> Optional[str]:
    """The reason `table` gives for `case`, by its id or its class name."""
    if case.id in table:
        return table[case.id]
    return table.get(type(case.make()).__name__)


def _check_tables(cases: list, unit_dependent: dict, pending: dict):
    for name, why in unit_dependent.items():
        assert why, f"{name}: say why"
    known = {c.id for c in cases} | {type(c.make()).__name__ for c in cases}
    for test, entries in pending.items():
        assert test in UNIT_TESTS, f"pending names an unknown test {test!r}"
        for name, why in entries.items():
            assert why, f"{name}: say what fails"
            assert name in known, f"pending {test}: {name!r} is no case of this module"


# Set, the pending entries run too (to see which still fail).
RUN_PENDING = bool(os.environ.get("BRENZO_RUN_PENDING"))


def _skip_unless_due(case, test: str, unit_dependent: Optional[dict], pending: dict):
    if unit_dependent is not None:
        why = _listed(case, unit_dependent)
        if why:
            pytest.skip("unit-dependent: " + why)
    why = _listed(case, pending.get(test, {}))
    if why and not RUN_PENDING:
        pytest.skip("pending: " + why)


def _output_factors(price: float, volume: float = 1.0) -> list:
    out = []
    for b in (VOLUME_POWERS if volume != 1.0 else (0,)):
        for a in PRICE_POWERS:
            f = price**a * volume**b
            if f not in out:
                out.append(f)
    return out


def _column_misses(got: np.ndarray, want: np.ndarray, factors, rel: float):
    """Column by column, the factor under which `got` is `want` times it on
    the most cells (of those, the nearest in size) (bit for bit when rel is 0, else within rel of the
    column's largest value); answers the mask of cells that miss under the
    chosen factors, and those factors. All columns at once, factor by factor
    (a profile answers thousands of columns)."""
    both_nan = np.isnan(got) & np.isnan(want)
    neither_nan = ~np.isnan(got) & ~np.isnan(want)
    with np.errstate(invalid="ignore", over="ignore", divide="ignore"):
        got_mag = np.max(np.where(np.isfinite(got), np.abs(got), 0.0), axis=0, initial=0.0)
        best = best_count = best_dist = best_index = None
        for k, f in enumerate(factors):
            scaled = want * f
            mag = np.max(np.where(np.isfinite(scaled), np.abs(scaled), 0.0), axis=0, initial=0.0)
            ok = both_nan | (got == scaled)
            if rel > 0.0:
                ok |= neither_nan & (np.abs(got - scaled) <= rel * mag)
            miss = ~ok
            count = miss.sum(axis=0)
            # Between factors that miss alike, the one whose column is of the
            # size of got's (so that a report shows the reference in the
            # output's unit); the first of equals.
            dist = np.where((mag > 0.0) & (got_mag > 0.0), np.abs(np.log(mag / np.where(got_mag > 0.0, got_mag, 1.0))),
                            0.0)
            if best is None:
                best, best_count, best_dist, best_index = miss, count, dist, np.zeros(got.shape[1], dtype=int)
                continue
            better = (count < best_count) | ((count == best_count) & (dist < best_dist))
            best = np.where(better, miss, best)
            best_count = np.where(better, count, best_count)
            best_dist = np.where(better, dist, best_dist)
            best_index = np.where(better, k, best_index)
    factors = list(factors)
    return best, [factors[i] for i in best_index]


def _scaled_miss(what: str, bad: np.ndarray, got: np.ndarray, want: np.ndarray, chosen: list, offset: int = 0) -> str:
    i, j = (int(v) for v in np.argwhere(bad)[0])
    w = want[i, j] * chosen[j]
    finite = np.isfinite(want[:, j] * chosen[j])
    mag = float(np.max(np.abs(want[finite, j] * chosen[j]))) if finite.any() else 0.0
    size = abs(got[i, j] - w) / mag if mag > 0 and math.isfinite(got[i, j]) and math.isfinite(w) else math.inf
    return (f"{what}: {int(bad.sum())} values on {int(bad.any(axis=1).sum())} rows differ; first at row {i + offset},"
            f" value {j}: {got[i, j]!r} against {w!r} (the reference times {chosen[j]!r}), {size:.3g} of the column's"
            f" largest value")


def _assert_scaled(what: str, got: np.ndarray, want: np.ndarray, factors, rel: float, offset: int = 0):
    assert got.shape == want.shape, f"{what}: shape {got.shape} against {want.shape}"
    if not got.size:
        return
    bad, chosen = _column_misses(got, want, factors, rel)
    assert not bad.any(), _scaled_miss(what, bad, got, want, chosen, offset)


def _roles(case: Case, cols: list) -> list:
    """Each column's role: "price" (scaled with the price), "volume" or
    "time" (never scaled). Unnamed columns are all prices."""
    names = case.names() or ("",) * len(cols)
    return ["time" if n == "timestamp" else "volume" if n == "volume" else "price" for n in names]


def _scale(case: Case, cols: list, price: float, volume: float = 1.0) -> list:
    return [c if r == "time" else np.asarray(c, dtype=float) * (price if r == "price" else volume)
            for r, c in zip(_roles(case, cols), cols)]


def _on_grid(case: Case, cols: list, per_unit: float) -> list:
    """The price columns rounded to a grid of 1 / per_unit (rounding keeps
    every order, so a candle stays a candle)."""
    return [np.round(np.asarray(c, dtype=float) * per_unit) / per_unit if r == "price" else c
            for r, c in zip(_roles(case, cols), cols)]


def _tail(case: Case, cols: list, k: int, values: list) -> list:
    """The first k rows of `cols`, then one row per entry of `values` (the
    offset of each row's prices from row k - 1's close, or each unnamed
    column's own last value): one-price bars with the volume of row k - 1;
    timestamps go on at the same step."""
    names = case.names() or ("",) * len(cols)
    last = {name: col[k - 1] for name, col in zip(names, cols)}
    close = last.get("close", last.get("low", last.get("high")))
    offsets = np.asarray(values, dtype=float)
    out = []
    for name, role, col in zip(names, _roles(case, cols), cols):
        head = np.asarray(col[:k])
        if role == "time":
            step = int(col[k - 1]) - int(col[k - 2])
            out.append(np.concatenate([head, int(col[k - 1]) + step * np.arange(1, len(values) + 1)]).astype(np.int64))
        elif role == "volume":
            out.append(np.concatenate([np.asarray(head, dtype=float), np.full(len(values), float(col[k - 1]))]))
        else:
            base = float(close) if case.kind == "candle" else float(col[k - 1])
            out.append(np.concatenate([np.asarray(head, dtype=float), base + offsets]))
    return out


def tie_candles(n: int, seed: int = 29) -> dict:
    """Candles in whole ticks around 2000 whose high + low + close often
    equals the bar before's (steps of a few ticks), volumes in whole units."""
    rng = np.random.default_rng(seed)
    close = 2000.0 + np.cumsum(rng.integers(-2, 3, n))
    open_ = np.concatenate([[close[0]], close[:-1]]) + rng.integers(-1, 2, n)
    high = np.maximum(open_, close) + rng.integers(0, 3, n)
    low = np.minimum(open_, close) - rng.integers(0, 3, n)
    volume = rng.integers(1, 1000, n).astype(float)
    return {"open": open_, "high": high, "low": low, "close": close, "volume": volume}


def _tie_columns(case: Case) -> list:
    """The case's input in whole ticks: tie candles for the candle classes
    (its own timestamps kept), its own columns rounded to whole 0.05 steps
    and counted in them for the others."""
    cols = case.inputs()
    if case.kind != "candle":
        return [np.round(np.asarray(c, dtype=float) * TIES_PER_UNIT) if r == "price" else c
                for r, c in zip(_roles(case, cols), cols)]
    ticks = tie_candles(len(cols[0]))
    return [c if name == "timestamp" else ticks[name] for name, c in zip(case.names(), cols)]


def unit_tests(cases: list, *, unit_dependent: dict, remembers: dict, absolute: dict, settle: dict,
               pending: dict) -> dict:
    """Rounding and the unit decide nothing.

    - Powers of two: the same data times 2^-20, 2^20 and 2^-30 (prices;
      volumes apart from them as well) answers bit for bit alike: each output column
      the same bits or the same multiple of the scale (of the price, its
      square, the volume ...), unless the class is `unit_dependent` (its
      name mapped to the reason: a parameter in price units, an input that is
      not a price, a definition that fixes the unit).
    - A walk on a 1/64 grid, then a halt, then two prices a grid step apart,
      against the same times 3 and 5: alike within SCALE_TOLERANCE of each
      column's largest value, so that rounding may differ but no branch.
    - Two prices a tick apart after a walk: once the window lies wholly in
      the alternation, a windowed class answers what a fresh object fed it
      answers; a class that `remembers` answers its twins times 1.1 and 1.21
      alike (as the halt test does).
    - A constant input answers exactly what the definition gives once
      settled (the second half of the rows): where the answer at 100.0 (whose
      sums are exact) is 0.0, 0.0 at every price; where it is 100.0, the
      price itself (or 100.0): no rounding residue.
    - Ties on a price grid: the input on a 0.05 grid (candles whose typical
      prices tie as decimals) answers as the same in whole ticks (times 20,
      where the ties are exact) within SCALE_TOLERANCE.

    `pending` maps a test of UNIT_TESTS to the classes (name or case id) that
    fail it today, each with what fails; only that test is skipped for them.
    """
    param = pytest.mark.parametrize("case", cases, ids=[c.id for c in cases])
    _check_tables(cases, unit_dependent, pending)

    def answers(case, cols):
        return _table(case.make().batch(*cols), case.width)

    @param
    def test_scaled_by_powers_of_two(case: Case):
        _skip_unless_due(case, "powers_of_two", unit_dependent, pending)
        cols = case.inputs()
        ref = answers(case, cols)
        with_volume = "volume" in _roles(case, cols)
        modes = [(s, 1.0) for s in UNIT_SCALES]
        if with_volume:
            modes += list(zip(UNIT_SCALES, VOLUME_SCALES)) + [(1.0, VOLUME_SCALES[0])]
        for price, volume in modes:
            got = answers(case, _scale(case, cols, price, volume))
            _assert_scaled(f"prices times {price!r}, volumes times {volume!r}", got, ref,
                           _output_factors(price, volume), 0.0)

    @param
    def test_grid_walk_times_3_and_5(case: Case):
        _skip_unless_due(case, "grid_multiples", unit_dependent, pending)
        cols = _on_grid(case, case.inputs(), GRID)
        n = len(cols[0])
        k, halt = (3 * n) // 5, n // 5
        tick = 1.0 / GRID
        grid = _tail(case, cols, k, [0.0] * halt + [tick * (i % 2) for i in range(n - k - halt)])
        ref = answers(case, grid)
        for f in GRID_FACTORS:
            got = answers(case, _scale(case, grid, f))
            _assert_scaled(f"walk, halt from row {k} and alternation from row {k + halt} on a 1/{GRID:g} grid,"
                           f" times {f:g}", got, ref, _output_factors(f), SCALE_TOLERANCE)

    @param
    def test_alternation_after_a_walk(case: Case):
        _skip_unless_due(case, "alternation", None, pending)
        name = _class_name(case)
        # A windowed class after a walk near 5,500, where the sums' residues
        # are largest against a tick; the twins of one that remembers at the
        # walk's own level, as the halt test has them.
        remembering = name in remembers
        cols = case.inputs() if remembering else _scale(case, case.inputs(), ALTERNATION_LEVEL)
        n = len(cols[0])
        k = n // 2
        obj = case.make()
        warmup = obj.warmup_period() if hasattr(obj, "warmup_period") else 1
        after = settle.get(name, warmup + 2)
        length = max(n - k, after + 50)
        alternating = _tail(case, cols, k, [TICK * (i % 2) for i in range(length)])
        got = answers(case, alternating)[k:]
        if not remembering:
            fresh = answers(case, [c[k:] for c in alternating])
            bad = _alike(got[after:], fresh[after:], tolerance=ALTERNATION_TOLERANCE)
            assert not bad.any(), f"alternation from row {k}, against a fresh object: " + _first_miss(
                bad, got[after:], fresh[after:], k + after)
            return
        if _listed(case, unit_dependent):
            pytest.skip("remembers the walk, and its unit is fixed: no twin to compare")
        for s in ALTERNATION_SCALES:
            twin = answers(case, _scale(case, alternating, s))[k:]
            bad = _alike(twin, got, (1.0, s, s * s))
            assert not bad.any(), f"alternation from row {k}, against the same times {s}: " + _first_miss(
                bad, twin, got, k)

    @param
    def test_constant_input_exact(case: Case):
        if _class_name(case) in absolute:
            pytest.skip(absolute[_class_name(case)])
        _skip_unless_due(case, "exact_constant", None, pending)
        volumes = (FLAT_VOLUME, 0.0) if "volume" in case.names() else (FLAT_VOLUME,)
        for volume in volumes:
            ref = _table(case.make().batch(*flat_columns(case, EXACT_PRICE, volume)), case.width)
            h = len(ref) // 2
            ref = ref[h:]
            zero, level = ref == 0.0, ref == EXACT_PRICE
            for p in AWKWARD_PRICES:
                got = _table(case.make().batch(*flat_columns(case, p, volume)), case.width)[h:]
                bad = (zero & (got != 0.0)) | (level & (got != p) & (got != EXACT_PRICE))
                if bad.any():
                    i, j = (int(v) for v in np.argwhere(bad)[0])
                    due = 0.0 if zero[i, j] else p
                    pytest.fail(f"constant {p} (volume {volume}): {int(bad.sum())} values are not the definition's;"
                                f" first at row {i + h}, value {j}: {got[i, j]!r} where {due!r} is due"
                                f" (at {EXACT_PRICE}: {ref[i, j]!r})")

    @param
    def test_ties_on_a_price_grid(case: Case):
        _skip_unless_due(case, "grid_ties", unit_dependent, pending)
        ticks = _tie_columns(case)
        ref = answers(case, ticks)
        got = answers(case, [c if r == "time" or (r == "volume") else np.asarray(c, dtype=float) / TIES_PER_UNIT
                             for r, c in zip(_roles(case, ticks), ticks)])
        _assert_scaled(f"on a grid of {1.0 / TIES_PER_UNIT:g} against whole ticks", got, ref,
                       _output_factors(1.0 / TIES_PER_UNIT), SCALE_TOLERANCE)

    return {
        "test_scaled_by_powers_of_two": test_scaled_by_powers_of_two,
        "test_grid_walk_times_3_and_5": test_grid_walk_times_3_and_5,
        "test_alternation_after_a_walk": test_alternation_after_a_walk,
        "test_constant_input_exact": test_constant_input_exact,
        "test_ties_on_a_price_grid": test_ties_on_a_price_grid,
    }


# ---- spreads the decimals make zero: near-flat tails, constants anywhere ----

# After a walk near 5,500 (the case's walk times ALTERNATION_LEVEL), closes
# cycling the last close + 0, + 0.01, + 0.03 in whole cycles, the volume
# held: three values, so neither a halt nor a two-price run, and a spread
# the walk's running sums blur. A windowed class answers there what a fresh
# object fed the tail answers: where that is a bound of the class (0.0, 1.0,
# 100.0 and their negatives) exactly, elsewhere within ALTERNATION_TOLERANCE.
NEAR_FLAT_CYCLE = (0.0, 0.01, 0.03)
NEAR_FLAT_EXACT = (0.0, 1.0, -1.0, 100.0, -100.0)
# Constants at prices and volumes drawn at random over many decades (the
# coins' 2.5e-5 with volumes of 1e11 among them), each against the same
# constant at 100.0 with volume 1000: an exact 0.0 there is 0.0 everywhere, a
# level of 100.0 the price itself.
RANDOM_CONSTANTS = 12
RANDOM_CONSTANT_FIXED = ((0.000777, 1e11 / 3), (2.5e-5, 1e11), (5555.55, 0.3))

# The checks of `spread_tests` by the names a `pending` table gives them.
SPREAD_TESTS = ("near_flat_tail", "random_constant")
UNIT_TESTS = UNIT_TESTS + SPREAD_TESTS


def random_constants(seed: int = 62) -> list:
    """(price, volume) pairs: the fixed ones, then prices of three to five
    significant digits from 1e-6 to 1e5 and volumes from 1e-3 to 1e12."""
    rng = np.random.default_rng(seed)
    out = list(RANDOM_CONSTANT_FIXED)
    for _ in range(RANDOM_CONSTANTS):
        digits = int(rng.integers(3, 6))
        price = float(f"{10.0 ** rng.uniform(-6.0, 5.0):.{digits}g}")
        volume = float(f"{10.0 ** rng.uniform(-3.0, 12.0):.4g}") / float(rng.choice([1.0, 3.0, 7.0]))
        out.append((price, volume))
    return out


def spread_tests(cases: list, *, remembers: dict, absolute: dict, settle: dict, pending: dict) -> dict:
    """A spread that the decimals make zero is zero.

    - A near-flat tail after a walk (NEAR_FLAT_CYCLE): once the window lies
      wholly in it, a class that does not remember the walk answers what a
      fresh object fed the tail answers; where that is 0.0, 1.0 or 100.0 (or
      their negatives), exactly.
    - A constant input at random prices and volumes (`random_constants`)
      answers exactly what the definition gives once settled (the second half
      of the rows): 0.0 where the constant at 100.0 answers 0.0, the price
      where it answers 100.0.

    `pending` names the classes that fail one today under the test's name of
    SPREAD_TESTS, with what they answer.
    """
    param = pytest.mark.parametrize("case", cases, ids=[c.id for c in cases])

    def answers(case, cols):
        return _table(case.make().batch(*cols), case.width)

    @param
    def test_near_flat_tail_after_a_walk(case: Case):
        name = _class_name(case)
        if name in remembers:
            pytest.skip("remembers the walk: " + remembers[name])
        _skip_unless_due(case, "near_flat_tail", None, pending)
        cols = _scale(case, case.inputs(), ALTERNATION_LEVEL)
        n = len(cols[0])
        k = n // 2
        obj = case.make()
        warmup = obj.warmup_period() if hasattr(obj, "warmup_period") else 1
        after = settle.get(name, warmup + 2)
        cycles = -(-max(n - k, after + 50) // len(NEAR_FLAT_CYCLE))
        tail = _tail(case, cols, k, list(NEAR_FLAT_CYCLE) * cycles)
        got = answers(case, tail)[k:][after:]
        fresh = answers(case, [c[k:] for c in tail])[after:]
        bad = _alike(got, fresh, tolerance=ALTERNATION_TOLERANCE)
        bad |= np.isin(fresh, NEAR_FLAT_EXACT) & (got != fresh)
        assert not bad.any(), f"near-flat tail from row {k}, against a fresh object: " + _first_miss(
            bad, got, fresh, k + after)

    @param
    def test_constant_at_random_prices_and_volumes(case: Case):
        if _class_name(case) in absolute:
            pytest.skip(absolute[_class_name(case)])
        _skip_unless_due(case, "random_constant", None, pending)
        with_volume = "volume" in case.names()
        ref = answers(case, flat_columns(case, EXACT_PRICE, FLAT_VOLUME))
        h = len(ref) // 2
        ref = ref[h:]
        zero, level = ref == 0.0, ref == EXACT_PRICE
        for price, volume in random_constants():
            got = answers(case, flat_columns(case, price, volume if with_volume else FLAT_VOLUME, like=EXACT_PRICE))[h:]
            bad = (zero & (got != 0.0)) | (level & (got != price) & (got != EXACT_PRICE))
            if bad.any():
                i, j = (int(v) for v in np.argwhere(bad)[0])
                due = 0.0 if zero[i, j] else price
                pytest.fail(f"constant {price!r} (volume {volume!r}): {int(bad.sum())} values are not the"
                            f" definition's; first at row {i + h}, value {j}: {got[i, j]!r} where {due!r} is due")

    return {
        "test_near_flat_tail_after_a_walk": test_near_flat_tail_after_a_walk,
        "test_constant_at_random_prices_and_volumes": test_constant_at_random_prices_and_volumes,
    }


# ---- when batch_fast leaves its kernel ----

def fast_eligibility_tests(cases: list) -> dict:
    """Cases (id, make, cols, before, after): batch_fast over `cols` (a callable
    answering the input columns), on an object first fed the update argument
    tuples `before`, does not take its kernel (a NaN or infinity, a value beyond
    the 1e100 bound, fewer rows than the warm-up, a held window): it answers
    batch's rows bit for bit, NaN payloads included, leaves the same state, and
    the update argument tuples `after` then answer alike."""

    def same_bits(a: list, b: list):
        assert len(a) == len(b)
        for i, (ra, rb) in enumerate(zip(a, b)):
            assert [bits(x) for x in ra] == [bits(y) for y in rb], f"row {i}: {ra!r} != {rb!r}"

    @pytest.mark.parametrize("make, cols, before, after", [c[1:] for c in cases], ids=[c[0] for c in cases])
    def test_batch_fast_off_the_kernel_is_batch(make, cols, before, after):
        fast, exact = make(), make()
        for args in before:
            fast.update(*args)
            exact.update(*args)
        columns = cols()
        same_bits(as_rows(fast.batch_fast(*columns), 0), as_rows(exact.batch(*columns), 0))
        assert state_probe(fast) == state_probe(exact)
        for args in after:
            got, want = fast.update(*args), exact.update(*args)
            assert (got is None) == (want is None)
            same_bits([update_row(got, 0)], [update_row(want, 0)])

    return {"test_batch_fast_off_the_kernel_is_batch": test_batch_fast_off_the_kernel_is_batch}


# ---- constructor refusals and accepted edges ----

def refusal_tests(cases: list) -> dict:
    """Cases (id, make, exception, text): make() raises exactly that, with that
    text (None: any text)."""

    @pytest.mark.parametrize("make, exc, text", [c[1:] for c in cases], ids=[c[0] for c in cases])
    def test_refusals(make, exc, text):
        with pytest.raises(exc) as info:
            make()
        assert type(info.value) is exc
        if text is not None:
            assert str(info.value) == text

    return {"test_refusals": test_refusals}


def accepted_tests(cases: list) -> dict:
    """Cases (id, make, attribute, expected): make() builds an object whose
    getter (or method without arguments, such as warmup_period) answers
    `expected`."""

    @pytest.mark.parametrize("make, attr, expected", [c[1:] for c in cases], ids=[c[0] for c in cases])
    def test_accepted(make, attr, expected):
        value = getattr(make(), attr)
        if callable(value):
            value = value()
        assert value == expected

    return {"test_accepted": test_accepted}


# ---- the stream contract for input kinds the cases above do not read ----

def stream_tests(cases: list, *, remembers: dict, unit_dependent: Optional[dict] = None,
                 pending: Optional[dict] = None) -> dict:
    """The contract for classes whose inputs are not plain columns (trades with
    flags, order books, cross-sections). A case has `id`, `make()`,
    `steps(seed)` (a list of update argument tuples), `batch(obj, steps)` (the
    batch of those steps as a list of rows), `row(answer)` (an update answer as
    a row) and `warmup_exact`; and the tests of flat data, for which
    `remembers` names the classes that carry the past into a halt (see
    `stream_flat_tests`); and the same steps times 2^-20, 2^20 and 2^-30 (every
    float in them: prices, sizes, volumes and changes alike) answer the same
    bits, or the same multiple of the scale, and the same on a 1/1024 grid
    times 3 and 5 alike within SCALE_TOLERANCE of each column's largest
    value, unless the class is `unit_dependent` (with the reason); `pending`
    as for `unit_tests` (its tests "powers_of_two" and "grid_multiples")."""
    param = pytest.mark.parametrize("case", cases, ids=[c.id for c in cases])
    unit_dependent, pending = unit_dependent or {}, pending or {}
    _check_tables(cases, unit_dependent, pending)

    def updates(obj, case, steps):
        return [case.row(obj.update(*s)) for s in steps]

    @param
    def test_stream_update_batch_halves_agree(case):
        steps = case.steps(5)
        by_update = case.make()
        ref = updates(by_update, case, steps)
        whole = case.make()
        assert_rows_identical(case.batch(whole, steps), ref)
        halves = case.make()
        h = len(steps) // 2 + 3
        assert_rows_identical(case.batch(halves, steps[:h]) + case.batch(halves, steps[h:]), ref)
        # The three objects carry on alike.
        more = case.steps(77)[:25]
        nxt = [updates(o, case, more) for o in (by_update, whole, halves)]
        assert_rows_identical(nxt[0], nxt[1])
        assert_rows_identical(nxt[0], nxt[2])
        assert by_update.is_ready() == whole.is_ready() == halves.is_ready()

    @param
    def test_stream_empty_batch_changes_nothing(case):
        obj = case.make()
        assert case.batch(obj, []) == []
        assert not obj.is_ready()
        steps = case.steps(5)
        assert_rows_identical(updates(obj, case, steps), updates(case.make(), case, steps))

    @param
    def test_stream_reset_gives_fresh_object(case):
        steps = case.steps(5)
        ref = case.batch(case.make(), steps)
        obj = case.make()
        updates(obj, case, steps)
        assert obj.reset() is None
        assert not obj.is_ready()
        assert_rows_identical(case.batch(obj, steps), ref)

    @param
    def test_stream_warmup_position(case):
        obj = case.make()
        published = obj.warmup_period()
        first = None
        for i, s in enumerate(case.steps(5)):
            if not all(math.isnan(v) for v in case.row(obj.update(*s))):
                first = i
                break
            assert not obj.is_ready(), f"ready without a value at {i}"
        assert first is not None, "no value over the whole input"
        assert obj.is_ready()
        assert first >= published - 1
        if case.warmup_exact:
            assert first == published - 1
        else:
            # Where the first value depends on the data: once it has come,
            # the warm-up is its index.
            assert first == obj.warmup_period() - 1

    def scaled(step, f):
        if isinstance(step, bool) or isinstance(step, int):
            return step
        if isinstance(step, float):
            return step * f
        if isinstance(step, (list, tuple)):
            return type(step)(scaled(v, f) for v in step)
        return step

    def rows_table(case, obj, steps) -> np.ndarray:
        rows = case.batch(obj, steps)
        width = max((len(r) for r in rows), default=1)
        return np.array([list(r) + [math.nan] * (width - len(r)) for r in rows], dtype=float).reshape(len(rows), -1)

    @param
    def test_stream_scaled_by_powers_of_two(case):
        _skip_unless_due(case, "powers_of_two", unit_dependent, pending)
        steps = case.steps(5)
        ref = rows_table(case, case.make(), steps)
        for f in UNIT_SCALES:
            got = rows_table(case, case.make(), [scaled(s, f) for s in steps])
            _assert_scaled(f"every float times {f!r}", got, ref, _output_factors(f), 0.0)

    def gridded(step):
        if isinstance(step, bool) or isinstance(step, int):
            return step
        if isinstance(step, float):
            return round(step * STREAM_GRID) / STREAM_GRID
        if isinstance(step, (list, tuple)):
            return type(step)(gridded(v) for v in step)
        return step

    @param
    def test_stream_grid_times_3_and_5(case):
        _skip_unless_due(case, "grid_multiples", unit_dependent, pending)
        steps = [gridded(s) for s in case.steps(5)]
        ref = rows_table(case, case.make(), steps)
        for f in GRID_FACTORS:
            got = rows_table(case, case.make(), [scaled(s, f) for s in steps])
            _assert_scaled(f"every float on a 1/{STREAM_GRID:g} grid, times {f:g}", got, ref, _output_factors(f),
                           SCALE_TOLERANCE)

    return {
        "test_stream_scaled_by_powers_of_two": test_stream_scaled_by_powers_of_two,
        "test_stream_grid_times_3_and_5": test_stream_grid_times_3_and_5,
        "test_stream_update_batch_halves_agree": test_stream_update_batch_halves_agree,
        "test_stream_empty_batch_changes_nothing": test_stream_empty_batch_changes_nothing,
        "test_stream_reset_gives_fresh_object": test_stream_reset_gives_fresh_object,
        "test_stream_warmup_position": test_stream_warmup_position,
        **stream_flat_tests(cases, remembers),
    }


def stream_flat_tests(cases: list, remembers: dict) -> dict:
    """Flat data for the stream classes. A halt (the step before the middle of
    the case's steps, again and again) answers, once the window lies in it,
    what a fresh object fed the same halt answers, unless the class
    `remembers` (its name mapped to the reason). A case with `flat_steps(price,
    n)` (n steps of a market standing at `price`) answers alike at the awkward
    prices and at 100.0: the same value, or the same multiple of the price."""
    param = pytest.mark.parametrize("case", cases, ids=[c.id for c in cases])
    for name, why in remembers.items():
        assert why, f"{name}: say why"

    def table(case, obj, steps) -> np.ndarray:
        rows = case.batch(obj, steps)
        width = max((len(r) for r in rows), default=1)
        return np.array([list(r) + [math.nan] * (width - len(r)) for r in rows], dtype=float).reshape(len(rows), -1)

    @param
    def test_stream_halt(case):
        steps = case.steps(5)
        k = len(steps) // 2
        obj = case.make()
        if type(obj).__name__ in remembers:
            pytest.skip(remembers[type(obj).__name__])
        settle = obj.warmup_period() + 2
        halted = steps[:k] + [steps[k - 1]] * max(len(steps) - k, settle + 50)
        got = table(case, case.make(), halted)[k:]
        fresh = table(case, case.make(), halted[k:])
        bad = _alike(got[settle:], fresh[settle:])
        assert not bad.any(), "against a fresh object: " + _first_miss(bad, got[settle:], fresh[settle:], settle)

    @param
    def test_stream_flat_alike_at_every_price(case):
        if not hasattr(case, "flat_steps"):
            pytest.skip("no price to vary")
        ref = table(case, case.make(), case.flat_steps(EXACT_PRICE, 300))
        for p in AWKWARD_PRICES:
            got = table(case, case.make(), case.flat_steps(p, 300))
            bad = _alike(got, ref, (1.0, p / EXACT_PRICE))
            assert not bad.any(), f"at {p} against {EXACT_PRICE}: " + _first_miss(bad, got, ref)

    return {"test_stream_halt": test_stream_halt, "test_stream_flat_alike_at_every_price": test_stream_flat_alike_at_every_price}


# ---- the bar builders: bars completed per input, not one row per input ----

@dataclass
class BuilderCase:
    """One bar builder under the contract.

    data: a function answering the input columns, one per `update` argument in
    order (the close alone, or open, high, low, close and for some builders
    volume); width: the number of fields of the builder's bar record.
    """

    id: str
    make: Callable[[], object]
    data: Callable[[], list]
    width: int


NON_FINITE_PRICE = invalid_candle("open, high, low, close must all be finite")
NON_FINITE_VOLUME = invalid_candle("volume must be finite")


def builder_updates(obj, width: int, cols: list, start: int = 0, stop: Optional[int] = None) -> list:
    """Every bar the updates over rows start..stop complete, in order, as rows
    of floats. Each answer must be a list of tuples of the record width whose
    fields are floats (prices, sums) or ints (directions, counts)."""
    stop = len(cols[0]) if stop is None else stop
    rows = []
    for i in range(start, stop):
        answer = obj.update(*(float(c[i]) for c in cols))
        assert type(answer) is list, f"update answered {type(answer).__name__}"
        for bar in answer:
            assert type(bar) is tuple and len(bar) == width, f"bar {bar!r} is not a {width}-tuple"
            assert all(type(v) in (float, int) for v in bar), f"bar {bar!r}"
            rows.append([float(v) for v in bar])
    return rows


def builder_batch(obj, width: int, cols: list) -> list:
    """A builder's batch as rows of floats; it must answer a (k, width) Matrix."""
    from brenzo import Matrix

    m = obj.batch(*cols)
    assert type(m) is Matrix, f"batch answered {type(m).__name__}"
    rows = m.tolist()
    assert m.shape == (len(rows), width)
    return rows


def builder_tests(cases: list, *, absolute: dict, unit_dependent: Optional[dict] = None,
                  pending: Optional[dict] = None) -> dict:
    """The contract of the bar builders: `update` answers the list of bars the
    input completed, `batch` a Matrix of the bars the whole call completed; no
    warm-up; a non-finite input is refused with the candle error; a constant
    input builds the same bars at every price, but for the builders `absolute`
    names (their thresholds are in price units, each with the reason); the
    same data times 2^-20, 2^20 and 2^-30 (prices, and a fifth column, the volume,
    apart from them as well) builds the same bars, their fields the same bits
    or the same multiple of the scale; on a 1/64 grid times 3 and 5, and on a
    0.05 grid against the same in whole ticks, the same bars alike within
    SCALE_TOLERANCE; unless the builder is `unit_dependent` (with the
    reason); `pending` as for `unit_tests`."""
    param = pytest.mark.parametrize("case", cases, ids=[c.id for c in cases])
    unit_dependent, pending = {**absolute, **(unit_dependent or {})}, pending or {}
    _check_tables(cases, unit_dependent, pending)

    def feed(obj, case, cols, start=0, stop=None):
        return builder_updates(obj, case.width, cols, start, stop)

    def next_bars(obj, case):
        """What the state shows: the bars a further stretch of input completes."""
        tail = [np.asarray(c)[::-1].copy() for c in case.data()]
        return feed(obj, case, tail, 0, 200)

    @param
    def test_builder_update_batch_halves_agree(case: BuilderCase):
        cols = case.data()
        n = len(cols[0])
        by_update = case.make()
        ref = feed(by_update, case, cols)
        assert len(ref) > 10, "the data completes too few bars to test"
        whole = case.make()
        assert_rows_identical(builder_batch(whole, case.width, cols), ref)
        halves = case.make()
        h = n // 2 + 3
        first = builder_batch(halves, case.width, [c[:h] for c in cols])
        second = builder_batch(halves, case.width, [c[h:] for c in cols])
        assert_rows_identical(first + second, ref)
        # The bar in progress carries over alike.
        after = [next_bars(o, case) for o in (by_update, whole, halves)]
        assert after[0], "the continuation completes no bar"
        assert_rows_identical(after[0], after[1])
        assert_rows_identical(after[0], after[2])

    @param
    def test_builder_batch_input_routes_agree(case: BuilderCase):
        cols = case.data()
        ref = builder_batch(case.make(), case.width, cols)
        for convert in (lambda c: array("d", c), lambda c: [float(v) for v in c]):
            assert_rows_identical(builder_batch(case.make(), case.width, [convert(c) for c in cols]), ref)

    @param
    def test_builder_empty_batch_changes_nothing(case: BuilderCase):
        cols = case.data()
        k = len(cols[0]) // 2
        obj, twin = case.make(), case.make()
        assert builder_batch(obj, case.width, [c[:0] for c in cols]) == []
        feed(obj, case, cols, 0, k)
        feed(twin, case, cols, 0, k)
        assert builder_batch(obj, case.width, [c[:0] for c in cols]) == []
        assert_rows_identical(feed(obj, case, cols, k), feed(twin, case, cols, k))

    @param
    def test_builder_reset_gives_fresh_object(case: BuilderCase):
        cols = case.data()
        ref = builder_batch(case.make(), case.width, cols)
        obj = case.make()
        feed(obj, case, cols, 0, len(cols[0]) // 2 + 1)  # leave a bar or segment open
        assert obj.reset() is None
        assert_rows_identical(builder_batch(obj, case.width, cols), ref)

    @param
    def test_builder_non_finite_input_refused_and_state_kept(case: BuilderCase):
        cols = case.data()
        k = len(cols[0]) // 2

        def text(j):  # the first four inputs are prices, a fifth the volume
            return NON_FINITE_PRICE if j < 4 else NON_FINITE_VOLUME

        obj, twin = case.make(), case.make()
        feed(obj, case, cols, 0, k)
        feed(twin, case, cols, 0, k)
        for v in (math.nan, math.inf, -math.inf):
            for j in range(len(cols)):
                args = [float(c[k]) for c in cols]
                args[j] = v
                with pytest.raises(ValueError) as e:
                    obj.update(*args)
                assert str(e.value) == text(j)
        assert_rows_identical(feed(obj, case, cols, k), feed(twin, case, cols, k))
        # A batch stops at the bad row: the rows before it stay applied (their
        # bars are dropped with the result), the bad row and those after it
        # are not.
        for j in range(len(cols)):
            obj, twin = case.make(), case.make()
            dirty = [np.array(c, dtype=float) for c in cols]
            dirty[j][k] = (math.nan, math.inf, -math.inf)[j % 3]
            with pytest.raises(ValueError) as e:
                obj.batch(*dirty)
            assert str(e.value) == text(j)
            feed(twin, case, cols, 0, k)
            assert_rows_identical(feed(obj, case, cols, k), feed(twin, case, cols, k))

    @param
    def test_builder_constant_input_alike_at_every_price(case: BuilderCase):
        # A market standing at one price: the price columns hold it (a
        # fifth column, the volume, holds FLAT_VOLUME). The bars are the same
        # at every price, their prices the same multiple of it.
        name = type(case.make()).__name__
        if name in absolute:
            pytest.skip(absolute[name])
        k = len(case.data())

        def constant(price):
            return [np.full(400, FLAT_VOLUME if j == 4 else price) for j in range(k)]

        ref = case.make().batch(*constant(EXACT_PRICE)).tolist()
        for p in AWKWARD_PRICES:
            got = case.make().batch(*constant(p)).tolist()
            assert len(got) == len(ref), f"at {p}: {len(got)} bars against {len(ref)} at {EXACT_PRICE}"
            if got:
                bad = _alike(np.array(got), np.array(ref), (1.0, p / EXACT_PRICE))
                assert not bad.any(), f"at {p} against {EXACT_PRICE}: " + _first_miss(bad, np.array(got), np.array(ref))

    @param
    def test_builder_scaled_by_powers_of_two(case: BuilderCase):
        _skip_unless_due(case, "powers_of_two", unit_dependent, pending)
        cols = case.data()
        ref = np.array(builder_batch(case.make(), case.width, cols), dtype=float).reshape(-1, case.width)
        modes = [(s, 1.0) for s in UNIT_SCALES]
        if len(cols) > 4:
            modes += list(zip(UNIT_SCALES, VOLUME_SCALES)) + [(1.0, VOLUME_SCALES[0])]
        for price, volume in modes:
            scaled = [np.asarray(c, dtype=float) * (volume if j == 4 else price) for j, c in enumerate(cols)]
            got = np.array(builder_batch(case.make(), case.width, scaled), dtype=float).reshape(-1, case.width)
            _assert_scaled(f"prices times {price!r}, volumes times {volume!r}", got, ref,
                           _output_factors(price, volume), 0.0)

    def bars(case, cols):
        return np.array(builder_batch(case.make(), case.width, cols), dtype=float).reshape(-1, case.width)

    @param
    def test_builder_grid_times_3_and_5(case: BuilderCase):
        _skip_unless_due(case, "grid_multiples", unit_dependent, pending)
        cols = [np.round(np.asarray(c, dtype=float) * GRID) / GRID for c in case.data()]
        ref = bars(case, cols)
        for f in GRID_FACTORS:
            got = bars(case, [c if j == 4 else c * f for j, c in enumerate(cols)])
            _assert_scaled(f"on a 1/{GRID:g} grid, prices times {f:g}", got, ref, _output_factors(f), SCALE_TOLERANCE)

    @param
    def test_builder_ties_on_a_price_grid(case: BuilderCase):
        _skip_unless_due(case, "grid_ties", unit_dependent, pending)
        ticks = [np.round(np.asarray(c, dtype=float) * (1.0 if j == 4 else TIES_PER_UNIT))
                 for j, c in enumerate(case.data())]
        ref = bars(case, ticks)
        got = bars(case, [c if j == 4 else c / TIES_PER_UNIT for j, c in enumerate(ticks)])
        _assert_scaled(f"on a grid of {1.0 / TIES_PER_UNIT:g} against whole ticks", got, ref,
                       _output_factors(1.0 / TIES_PER_UNIT), SCALE_TOLERANCE)

    @param
    def test_builder_surface(case: BuilderCase):
        obj = case.make()
        for attr in ("is_ready", "warmup_period", "batch_fast"):
            assert not hasattr(obj, attr), attr
        assert obj.name() == type(obj).__name__
        assert not type(obj).__doc__
        assert obj.update.__doc__ and obj.batch.__doc__

    return {
        "test_builder_update_batch_halves_agree": test_builder_update_batch_halves_agree,
        "test_builder_batch_input_routes_agree": test_builder_batch_input_routes_agree,
        "test_builder_empty_batch_changes_nothing": test_builder_empty_batch_changes_nothing,
        "test_builder_reset_gives_fresh_object": test_builder_reset_gives_fresh_object,
        "test_builder_non_finite_input_refused_and_state_kept": test_builder_non_finite_input_refused_and_state_kept,
        "test_builder_surface": test_builder_surface,
        "test_builder_scaled_by_powers_of_two": test_builder_scaled_by_powers_of_two,
        "test_builder_grid_times_3_and_5": test_builder_grid_times_3_and_5,
        "test_builder_ties_on_a_price_grid": test_builder_ties_on_a_price_grid,
        "test_builder_constant_input_alike_at_every_price": test_builder_constant_input_alike_at_every_price,
    }


# Python 3.9 shows no text signature for a class made from a type spec (its
# methods keep theirs): there a class's __text_signature__ is None.
CLASS_SIGNATURES = sys.version_info >= (3, 10)
# The note naming the argument whose conversion failed exists from 3.11 on.
ARGUMENT_NOTES = sys.version_info >= (3, 11)


def class_signature(text):
    """What a class's __text_signature__ shows on this interpreter when its
    constructor's signature is `text`."""
    return text if CLASS_SIGNATURES else None


# ---- spreads the decimals make zero ----
#
# Values equal as decimals (0.3 - 0.1 and 0.2, a rise of 10 % from 1 and from
# 3, the rise and the fall back between two prices) are not equal as doubles:
# a deviation, a covariance or a slope of them comes out a few units of their
# magnitude instead of 0. A class that divides by such a spread, or takes its
# sign, answers its rule for a spread of zero, on every road and at every
# scale, as it does on the same data written exactly (in whole ticks, on a
# dyadic grid); a tick moved is a spread again.

def decimal_differences(value: str, n: int, seed: int, step: str = "0.05") -> list:
    """n doubles a - b, each of two decimals (b on a grid of `step`) whose
    difference is exactly `value` as decimals; they round apart."""
    from decimal import Decimal
    import random

    rng = random.Random(seed)
    v, s = Decimal(value), Decimal(step)
    out = []
    for _ in range(n):
        b = s * rng.randint(0, 60)
        out.append(float(b + v) - float(b))
    return out


def cents_walk_with_halts(n: int, seed: int, start: int = 11000, jump: int = 215) -> list:
    """A walk in whole cents (integers) that halts for long stretches and
    swings between two levels `jump` cents apart (returns r, 0, -r)."""
    import random

    rng = random.Random(seed)
    t = base = start
    out = []
    for _ in range(n):
        u = rng.random()
        if u < 0.85:
            pass
        elif u < 0.93:
            t = base + jump if t == base else base
        else:
            t += rng.choice((-1, 1)) * rng.randint(1, 300)
        out.append(t)
    return out


@dataclass
class ZeroSpreadCase:
    """A class on data whose spread the decimals make zero.

    case: the class and its input shape (`Case`), `case.data` the data.
    due: the answer of the class's rule for a spread of zero, at `rows`.
    twin: the same data written exactly (whole ticks, a dyadic grid): the
    class answers alike on every row (labels equal; values within 1e-9).
    moved: the data with a tick moved: the answer at rows[-1] is not `due`.
    scales: the data times 2^k are data of the same kind (not where a
    parameter is in the data's units).
    """

    case: Case
    due: float
    rows: tuple = (-1,)
    twin: Optional[Callable[[], list]] = None
    moved: Optional[Callable[[], list]] = None
    scales: bool = True


def _zero_spread_table(case: Case, cols: list) -> np.ndarray:
    names = case.names() or ("",) * len(cols)
    cols = [np.asarray(c, dtype=np.int64 if nm == "timestamp" else float) for nm, c in zip(names, cols)]
    return _table(case.make().batch(*cols), case.width)


def zero_spread_tests(cases: list) -> dict:
    param = pytest.mark.parametrize("zc", cases, ids=[z.case.id for z in cases])

    @param
    def test_spread_the_decimals_make_zero(zc: ZeroSpreadCase):
        case = zc.case
        cols = case.inputs()
        n = len(cols[0])
        whole = _zero_spread_table(case, cols)
        obj = case.make()
        ups = [update_row(obj.update(*case.update_args(cols, i)), case.width) for i in range(n)]
        assert_rows_identical(ups, whole.tolist())
        obj = case.make()
        k = n // 2
        halves = np.concatenate([_table(obj.batch(*[c[:k] for c in cols]), case.width),
                                 _table(obj.batch(*[c[k:] for c in cols]), case.width)])
        assert_rows_identical(halves.tolist(), whole.tolist())
        for r in zc.rows:
            assert whole[r, 0] == zc.due, f"row {r % n}: {whole[r, 0]!r}, due {zc.due!r}"
        if zc.scales:
            for f in (2.0**-30, 2.0**20):
                scaled = [c if nm == "timestamp" else np.asarray(c) * f for nm, c in zip(case.names() or ("",) * len(cols), cols)]
                assert_rows_identical(_zero_spread_table(case, scaled).tolist(), whole.tolist())

    @param
    def test_answers_as_the_exact_twin(zc: ZeroSpreadCase):
        if zc.twin is None:
            pytest.skip("no exact twin")
        case = zc.case
        got = _zero_spread_table(case, case.inputs())
        twin = _zero_spread_table(case, zc.twin())
        assert (np.isnan(got) == np.isnan(twin)).all()
        ok = np.isnan(got) | (np.abs(got - twin) <= 1e-9 * np.maximum(np.abs(got), np.abs(twin)))
        assert ok.all(), f"row {int(np.argmin(ok.ravel())) // case.width}: {got.ravel()[np.argmin(ok.ravel())]!r} " \
                         f"against {twin.ravel()[np.argmin(ok.ravel())]!r}"

    @param
    def test_a_tick_moved_is_a_spread(zc: ZeroSpreadCase):
        if zc.moved is None:
            pytest.skip("no moved data")
        case = zc.case
        got = _zero_spread_table(case, zc.moved())
        assert got[zc.rows[-1], 0] != zc.due and not math.isnan(got[zc.rows[-1], 0])

    return {
        "test_spread_the_decimals_make_zero": test_spread_the_decimals_make_zero,
        "test_answers_as_the_exact_twin": test_answers_as_the_exact_twin,
        "test_a_tick_moved_is_a_spread": test_a_tick_moved_is_a_spread,
    }


# ---- a spike that has left the window counts no more ----

# One value far beyond a walk near 100: its rounding in a running sum is of
# its own size, larger than the whole window's sum once it has left.
SPIKES = (1e12, 1e20, -1e20)
PRICE_COLUMNS = ("open", "high", "low", "close")


def spike_variants(case: Case, cols: list, k: int, runs=None) -> list:
    """(what, columns) pairs: `cols` with one spike at row k, or each run of
    `runs` (tuples of values) from row k on. A plain column takes each of
    SPIKES in its first column (the negative ones only on the case's default
    data, which need not be positive); a candle class takes a one-price bar at
    each positive spike, and a volume of each where it has volumes."""
    names = case.names() or ("",) * len(cols)
    out = []
    for run in runs or [(spike,) for spike in SPIKES]:
        spike = run[0]
        text = f"{spike:g}" if len(run) == 1 else f"{len(run)} rows of {spike:g}"
        if case.kind == "candle":
            if spike < 0:
                continue
            targets = [j for j, nm in enumerate(names) if nm in PRICE_COLUMNS]
            variants = [(f"a one-price bar at {text}" if len(run) == 1 else f"one-price bars, {text}", targets)]
            if "volume" in names:
                variants.append((f"a volume of {text}" if len(run) == 1 else f"volumes, {text}", [names.index("volume")]))
        else:
            if spike < 0 and case.data is not None:
                continue
            variants = [(f"{text} in the first column", [0])]
        for what, targets in variants:
            spiked = [np.array(c, copy=True) for c in cols]
            for j in targets:
                spiked[j][k:k + len(run)] = run
            out.append((what, spiked))
    return out


# Finite values whose running sums overflow: three rows of +-1e308 (their
# sum, and any square or product of them, is infinite, and a difference of
# two such sums NaN), and one row of 1.7e308 (twice it overflows).
BURSTS = ((1e308,) * 3, (-1e308,) * 3, (1.7e308,))


def _roads_agree(case: Case, runs, length: int, k: Optional[int] = None):
    """update, batch and two halves agree bit for bit on the case's input
    with each of `runs` (see `spike_variants`) from row k on (a third of it
    by default), split where a run of `length` rows leaves a window of the
    warm-up's length."""
    cols = case.inputs()
    k = len(cols[0]) // 3 if k is None else k
    obj = case.make()
    warmup = obj.warmup_period() if hasattr(obj, "warmup_period") else 1
    h = min(k + length - 1 + max(warmup, 1), len(cols[0]) - 1)
    for what, spiked in spike_variants(case, cols, k, runs):
        ref = run_updates(case.make(), case, spiked)
        try:
            assert_rows_identical(run_batch(case.make(), case, spiked), ref)
            halves = case.make()
            assert_rows_identical(run_batch(halves, case, [c[:h] for c in spiked])
                                  + run_batch(halves, case, [c[h:] for c in spiked]), ref)
        except AssertionError as e:
            raise AssertionError(f"{what} at row {k}: {e}") from None


def spike_tests(cases: list, *, remembers: dict, settle: dict, pending: dict) -> dict:
    """After a walk and one spike (see `spike_variants`), once the spike has
    left every window, a windowed class answers what a fresh object fed the
    rows after the spike answers (within FLAT_TOLERANCE): a running sum keeps
    nothing of it. The classes in `remembers` carry the past on by their
    definition and are not compared; `settle` as for `flat_tests`; `pending`
    names under "spike_left" the classes that fail it today."""
    param = pytest.mark.parametrize("case", cases, ids=[c.id for c in cases])

    @param
    def test_spike_has_left(case: Case):
        obj = case.make()
        name = type(obj).__name__
        if name in remembers:
            pytest.skip("remembers: " + remembers[name])
        _skip_unless_due(case, "spike_left", None, pending)
        cols = case.inputs()
        k = len(cols[0]) // 3
        warmup = obj.warmup_period() if hasattr(obj, "warmup_period") else 1
        after = settle.get(name, warmup + 2)
        if k + 1 + after >= len(cols[0]):
            pytest.skip("the window is longer than the rows after the spike")
        fresh = _table(case.make().batch(*[c[k + 1:] for c in cols]), case.width)[after:]
        for what, spiked in spike_variants(case, cols, k):
            got = _table(case.make().batch(*spiked), case.width)[k + 1 + after:]
            bad = _alike(got, fresh)
            assert not bad.any(), f"{what} at row {k}, against a fresh object: " + _first_miss(
                bad, got, fresh, k + 1 + after)

    @param
    def test_spike_roads_agree(case: Case):
        """update, batch and two halves (split where the spike leaves a
        window of the warm-up's length) agree bit for bit on the spiked data:
        the re-sum falls on the same row on every road."""
        _skip_unless_due(case, "spike_roads", None, pending)
        _roads_agree(case, None, 1)

    def burst_has_left(case: Case, burst: tuple, row):
        """The burst at row(obj, cols), once it has left every window, counts
        no more: the rows after it answer as a fresh object fed them."""
        obj = case.make()
        name = type(obj).__name__
        if name in remembers:
            pytest.skip("remembers: " + remembers[name])
        # A class that keeps a finite spike on keeps a burst on too.
        _skip_unless_due(case, "spike_left", None, pending)
        _skip_unless_due(case, "burst_left", None, pending)
        cols = case.inputs()
        k, m = row(obj, cols), len(burst)
        warmup = obj.warmup_period() if hasattr(obj, "warmup_period") else 1
        after = settle.get(name, warmup + 2)
        if k + m + after >= len(cols[0]):
            pytest.skip("the window is longer than the rows after the burst")
        fresh = _table(case.make().batch(*[c[k + m:] for c in cols]), case.width)[after:]
        for what, spiked in spike_variants(case, cols, k, [burst]):
            with np.errstate(all="ignore"):
                got = _table(case.make().batch(*spiked), case.width)[k + m + after:]
            bad = _alike(got, fresh)
            assert not bad.any(), f"{what} at row {k}, against a fresh object: " + _first_miss(
                bad, got, fresh, k + m + after)

    @param
    @pytest.mark.parametrize("burst", BURSTS, ids=["1e308x3", "-1e308x3", "1.7e308"])
    def test_burst_has_left(case: Case, burst: tuple):
        """A burst of finite values whose sums overflow (see BURSTS), once it
        has left every window, counts no more: as `test_spike_has_left`, and
        no NaN or infinity stays behind in a sum."""
        burst_has_left(case, burst, lambda obj, cols: len(cols[0]) // 3)

    @param
    def test_burst_roads_agree(case: Case):
        """update, batch and two halves (split where the burst leaves a
        window of the warm-up's length) agree bit for bit across a burst."""
        _skip_unless_due(case, "burst_roads", None, pending)
        _roads_agree(case, BURSTS, 3)

    def fill_burst_row(obj, burst: tuple) -> int:
        """The row of a burst that lands while the first windows fill: about
        half the warm-up in, ending before it (a warm-up under 3 is skipped)."""
        warmup = obj.warmup_period() if hasattr(obj, "warmup_period") else 1
        if warmup < 3:
            pytest.skip("a warm-up under 3 rows has no fill to land in")
        return max(1, warmup // 2 - len(burst))

    @param
    @pytest.mark.parametrize("burst", BURSTS, ids=["1e308x3", "-1e308x3", "1.7e308"])
    def test_burst_in_fill_has_left(case: Case, burst: tuple):
        """As `test_burst_has_left`, the burst landing while the first
        windows fill: a window that fills with sums past the largest double
        is summed again once the burst has left it, as a full one is."""
        _skip_unless_due(case, "fill_burst_left", None, pending)
        burst_has_left(case, burst, lambda obj, cols: fill_burst_row(obj, burst))

    @param
    def test_burst_in_fill_roads_agree(case: Case):
        """update, batch and two halves agree bit for bit across a burst
        that lands while the first windows fill."""
        _skip_unless_due(case, "burst_roads", None, pending)
        _skip_unless_due(case, "fill_burst_roads", None, pending)
        obj = case.make()
        for burst in BURSTS:
            _roads_agree(case, [burst], len(burst), fill_burst_row(obj, burst))

    return {"test_spike_has_left": test_spike_has_left, "test_spike_roads_agree": test_spike_roads_agree,
            "test_burst_has_left": test_burst_has_left, "test_burst_roads_agree": test_burst_roads_agree,
            "test_burst_in_fill_has_left": test_burst_in_fill_has_left,
            "test_burst_in_fill_roads_agree": test_burst_in_fill_roads_agree}
