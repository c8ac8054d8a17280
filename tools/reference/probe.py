"""What the module itself tells about each class: the kinds its parameters
convert from, objects built with the defaults, short valid inputs of the right
kind, and the shapes of the answers.

A parameter's kind is read from the TypeError its conversion raises for an
object of no kind at all; everything else comes from running the class on a
short deterministic input and on a long one (a random walk of hourly candles,
where the first value of every class comes). Both runs also feed a class over
a value series (one float or a pair of floats per update) the inputs it skips,
NaN, +inf and -inf in each position alone, once on the fresh object and once
after the run; a candle class is also given a candle of zero volume, fresh and
after the short run. Nothing here reads the network: the live feed and the
history request are described by hand in `generate.py`.
"""
from __future__ import annotations

import inspect
import random
from array import array
from dataclasses import dataclass, field
from typing import Any, Callable, Optional

ROWS = 160          # rows of a short run
MEMBERS = 5         # members of a breadth cross-section
START_MS = 1_704_153_600_000
STEP_MS = 60_000
# The long run: a random walk of hourly candles (about 42 days, across a month
# end), long enough for the classes whose first value waits for swing pivots,
# days or months.
WALK_ROWS = 1000
WALK_STEP_MS = 3_600_000

NETWORK = ("BinanceFeed", "fetch_binance_klines")


class _Nothing:
    """An argument of no kind: its conversion error names the kind expected."""


def kind_of_error(exc: BaseException) -> Optional[str]:
    text = str(exc)
    if not isinstance(exc, TypeError):
        return None
    if "cannot be interpreted as an integer" in text:
        return "int"
    if "must be real number" in text:
        return "float"
    if "instance of 'bool'" in text:
        return "bool"
    if "instance of 'str'" in text:
        return "str"
    if text.startswith("candle must be"):
        return "candle"
    if "instance of 'Sequence'" in text:
        return "seq"
    return None


SAMPLE = {"int": 5, "float": 1.0, "bool": False, "str": "", "candle": (1.0, 1.0, 1.0, 1.0, 1.0, 0), "seq": [1.0]}
CSV_TEXT = "timestamp,open,high,low,close,volume\n1704153600000,1,2,0.5,1.5,10\n1704153660000,1.5,2,1,1.2,12\n"


def _required_value(kind: str, name: str, rank: int) -> Any:
    if kind == "int":
        return 5 * (rank + 1)  # ascending: fast < slow where a class asks it
    if kind == "str" and name == "csv":
        return CSV_TEXT
    return SAMPLE[kind]


def parameter_kinds(call: Callable, params: list, fill: Callable[[int, str], Any]) -> list:
    """The kind of each parameter (inspect.Parameter) in order: each probed with
    an object of no kind, the ones before it given valid values of their kinds
    and the required ones after it a placeholder (conversion runs in order)."""
    kinds: list = []
    values: list = []
    for j in range(len(params)):
        later = [1.0 for p in params[j + 1:] if p.default is p.empty]
        try:
            call(*values, _Nothing(), *later)
            kinds.append(None)
        except BaseException as exc:  # noqa: BLE001 - every refusal is read
            kinds.append(kind_of_error(exc))
        values.append(fill(j, kinds[-1]) if kinds[-1] else SAMPLE["float"])
    return kinds


def sequence_element_kinds(obj, count: int) -> list:
    """For update arguments that are sequences: the kind of their elements."""
    kinds: list = []
    for j in range(count):
        args = [[SAMPLE[k]] for k in kinds] + [[_Nothing()]] + [[1.0]] * (count - j - 1)
        try:
            obj.update(*args)
            kinds.append("float")
        except BaseException as exc:  # noqa: BLE001
            kinds.append(kind_of_error(exc) or "float")
    return kinds


def signature_of(obj) -> Optional[inspect.Signature]:
    try:
        return inspect.signature(obj)
    except (ValueError, TypeError):
        return None


def method_params(method) -> list:
    sig = signature_of(method)
    return [p for p in sig.parameters.values() if p.name != "self"] if sig else []


# ---- short valid inputs ----

def _walk(rng: random.Random, n: int, start: float = 100.0, step: float = 1.0) -> list:
    x, out = start, []
    for _ in range(n):
        x += rng.gauss(0.0, step)
        out.append(x)
    return out


def candle_columns(n: int = ROWS, seed: int = 11, step_ms: int = STEP_MS) -> dict:
    rng = random.Random(seed)
    close = _walk(rng, n)
    cols = {k: [] for k in ("open", "high", "low", "close", "volume", "timestamp")}
    prev = close[0]
    for i, c in enumerate(close):
        o = prev + rng.gauss(0.0, 0.2)
        cols["open"].append(o)
        cols["high"].append(max(o, c) + rng.uniform(0.0, 1.0))
        cols["low"].append(min(o, c) - rng.uniform(0.0, 1.0))
        cols["close"].append(c)
        cols["volume"].append(rng.uniform(100.0, 1000.0))
        cols["timestamp"].append(START_MS + step_ms * i)
        prev = c
    return cols


def _books(n: int, rng: random.Random) -> list:
    books, mid = [], 100.0
    for _ in range(n):
        mid += rng.gauss(0.0, 0.1)
        half = rng.uniform(0.01, 0.2)
        levels = rng.randint(1, 5)
        bid_px = [mid - half - 0.05 * k for k in range(levels)]
        ask_px = [mid + half + 0.05 * k for k in range(levels)]
        books.append((bid_px, [rng.uniform(1.0, 50.0) for _ in bid_px], ask_px,
                      [rng.uniform(1.0, 50.0) for _ in ask_px]))
    return books


def _scalar_column(name: str, kind: str, n: int, rng: random.Random, candles: dict, step_ms: int) -> list:
    if name in candles and name != "volume" or name == "volume" and kind == "float":
        col = candles[name]
        return [int(v) for v in col] if kind == "int" else [float(v) for v in col]
    if kind == "bool":
        return [rng.random() < 0.55 for _ in range(n)]
    if kind == "int":
        return [START_MS + step_ms * i for i in range(n)]
    if name in ("price", "mid", "value", "prices"):
        return _walk(rng, n)
    if name in ("size",):
        return [rng.uniform(0.5, 5.0) for _ in range(n)]
    if name == "funding_rate":
        return [rng.gauss(0.0001, 0.0002) for _ in range(n)]
    return _walk(rng, n, start=100.0 + 10.0 * len(name), step=0.5)


@dataclass
class Inputs:
    """A short run of one class: the arguments of each update and of batch."""

    updates: list
    batch: list
    batch_kwargs: dict = field(default_factory=dict)


def inputs_for(cls, obj, n: int = ROWS, seed: int = 5, step_ms: int = STEP_MS) -> Optional[Inputs]:
    """Updates and batch columns of one class, made from the names and kinds
    of its update and batch parameters, timestamps `step_ms` apart; None for
    a class that has no update."""
    rng = random.Random(seed)
    candles = candle_columns(n, seed + 6, step_ms)
    up = method_params(getattr(obj, "update", None)) if hasattr(obj, "update") else []
    bp = method_params(getattr(obj, "batch", None)) if hasattr(obj, "batch") else []
    if not up:
        return None
    ukinds = parameter_kinds(obj.update, up, lambda j, k: SAMPLE[k])
    if ukinds == ["candle"]:
        rows = [tuple(candles[k][i] for k in ("open", "high", "low", "close", "volume", "timestamp"))
                for i in range(n)]
        return Inputs([(r,) for r in rows], [candles[p.name] for p in bp])
    if "seq" in ukinds:
        if [p.name for p in bp] == ["snapshots"]:
            books = _books(n, rng)
            return Inputs([b for b in books], [books])
        elems = sequence_element_kinds(obj, len(up))
        ticks = []
        for _ in range(n):
            ticks.append(tuple([rng.random() < 0.5 for _ in range(MEMBERS)] if k == "bool"
                               else [rng.gauss(0.0, 1.0) if p.name == "change" else rng.uniform(10.0, 100.0)
                                     for _ in range(MEMBERS)]
                               for p, k in zip(up, elems)))
        return Inputs(ticks, [[t[j] for t in ticks] for j in range(len(up))])
    cols = [_scalar_column(p.name, k or "float", n, rng, candles, step_ms) for p, k in zip(up, ukinds)]
    rows = [tuple(c[i] for c in cols) for i in range(n)]
    names = [p.name for p in up]
    batch_cols = [cols[names.index(p.name)] if p.name in names
                  else _scalar_column(p.name, "float", n, rng, candles, step_ms) for p in bp]
    return Inputs(rows, batch_cols)


# ---- inputs a value series skips ----

NON_FINITE = (float("nan"), float("inf"), float("-inf"))


def skip_inputs(kinds: list, row: tuple) -> list:
    """The non-finite inputs of a class over a value series (update takes one
    float or a pair of floats, `kinds` as parameter_kinds reads them): each of
    NaN, +inf and -inf in each position alone, the other position taken from
    the valid `row`; [] for a class of any other input."""
    if kinds not in (["float"], ["float", "float"]):
        return []
    out = []
    for bad in NON_FINITE:
        for j in range(len(kinds)):
            args = list(row)
            args[j] = bad
            out.append(tuple(args))
    return out


def answers_to(obj, inputs: list) -> list:
    """The shapes of update's answers to `inputs`; an input refused with an
    error gives no answer and no shape."""
    shapes = []
    for args in inputs:
        try:
            value = obj.update(*args)
        except Exception:  # noqa: BLE001 - a refusal is not an answer
            continue
        shapes.append(shape_of(value))
    return shapes


def feed(obj, kinds: list, updates: list) -> tuple:
    """Runs `updates` on `obj`, with the skipped inputs before the first and
    after the last: (the shapes of the answers to `updates`, the shapes of the
    answers to the skipped inputs)."""
    if not updates:
        return [], []
    skipped = answers_to(obj, skip_inputs(kinds, updates[0]))
    shapes = [shape_of(obj.update(*args)) for args in updates]
    skipped += answers_to(obj, skip_inputs(kinds, updates[-1]))
    return shapes, skipped


def first_answer(shapes: list) -> Optional[int]:
    """The input (from 1) of the first answer that is not None, or None."""
    return next((i + 1 for i, s in enumerate(shapes) if s != "None"), None)


def zero_volume_nones(make: Callable, updates: list) -> list:
    """Where a candle class answers None for a candle of zero volume and an
    answer for the same candle with volume: "fresh" (the first candle of a
    fresh object) and "after" (the candle after the run `updates`), each
    tried on objects of their own from `make`."""
    last = updates[-1][0]
    c, ts = last[3], last[5] + STEP_MS
    out = []
    for when in ("fresh", "after"):
        objs = [make(), make()]
        if when == "after":
            for o in objs:
                for args in updates:
                    o.update(*args)
        zero, some = (answers_to(o, [((c, c, c, c, v, ts),)]) for o, v in zip(objs, (0.0, 1.0)))
        if zero == ["None"] and some and some != ["None"]:
            out.append(when)
    return out


# ---- building with defaults ----

def constructor_kinds(cls) -> list:
    sig = signature_of(cls)
    if sig is None:
        return []
    params = list(sig.parameters.values())
    if cls.__name__ in NETWORK:
        return [None] * len(params)

    def fill(j: int, kind: str):
        p = params[j]
        return p.default if p.default is not p.empty else _required_value(kind, p.name, j)

    def call(*args):
        return cls(*args)

    return parameter_kinds(call, params, fill)


def build(cls, kinds: list, overrides: Optional[dict] = None):
    """An object of the class at its defaults (or at `overrides` by name),
    required parameters given small valid values; (object, built_with_defaults,
    the constructor's arguments by name) or (None, False, {})."""
    sig = signature_of(cls)
    if sig is None or cls.__name__ in NETWORK:
        return None, False, {}
    overrides = overrides or {}
    args, used, required = [], {}, 0
    for j, p in enumerate(sig.parameters.values()):
        if p.name in overrides:
            value = overrides[p.name]
        elif p.default is p.empty:
            value = _required_value(kinds[j] or "float", p.name, required)
            required += 1
        else:
            value = p.default
        args.append(value)
        used[p.name] = value
    try:
        return cls(*args), required == 0 and not overrides, used
    except Exception:  # noqa: BLE001 - a class whose probe values are refused
        return None, False, {}


# ---- answer shapes ----

def shape_of(value) -> Any:
    """A small description of one answer: 'None', 'float', 'int', 'bool',
    'str', 'array', 'Matrix', ('tuple', [shapes]), ('list', shape)."""
    if value is None:
        return "None"
    if isinstance(value, bool):
        return "bool"
    if isinstance(value, float):
        return "float"
    if isinstance(value, int):
        return "int"
    if isinstance(value, str):
        return "str"
    if isinstance(value, array):
        return "array"
    if type(value).__name__ == "Matrix":
        return "Matrix"
    if isinstance(value, tuple):
        return ("tuple", tuple(shape_of(v) for v in value))
    if isinstance(value, list):
        inner = [shape_of(v) for v in value]
        return ("list", merge(inner) if inner else None)
    return type(value).__name__


def merge(shapes: list) -> Any:
    """One shape for several answers of one position (int and float give float).
    Tuples of one length fold into one tuple, position by position, also beside
    other answers: (float, None) and (None, float) answered on different bars
    are one tuple of float or None, not two alternatives."""
    distinct: list = []
    for s in shapes:
        if s not in distinct:
            distinct.append(s)
    lengths: dict = {}
    for t in distinct:
        if isinstance(t, tuple) and t[0] == "tuple":
            lengths.setdefault(len(t[1]), []).append(t)
    for n, group in lengths.items():
        if len(group) > 1:
            folded = ("tuple", tuple(merge([t[1][i] for t in group]) for i in range(n)))
            distinct = [folded if s is group[0] else s for s in distinct if s is group[0] or s not in group]
    if len(distinct) == 1:
        return distinct[0]
    if set(distinct) <= {"int", "float"}:
        return "float"
    lists = [s for s in distinct if isinstance(s, tuple) and s[0] == "list"]
    if lists and len(lists) == len(distinct):
        known = [s[1] for s in lists if s[1] is not None]
        return ("list", merge(known) if known else None)
    return ("union", tuple(distinct))


def batch_width(result) -> Optional[int]:
    """Columns of a batch answer: 1 for an array, shape[1] for a Matrix."""
    if isinstance(result, array):
        return 1
    if type(result).__name__ == "Matrix":
        return result.shape[1]
    return None


@dataclass
class Probe:
    """What a short run of one class showed."""

    obj: Any = None
    defaults: bool = False
    args: dict = field(default_factory=dict)   # the constructor's arguments by name
    kinds: list = field(default_factory=list)
    update_kinds: list = field(default_factory=list)
    update_shapes: list = field(default_factory=list)
    batch_shape: Any = None
    width: Optional[int] = None
    getters: dict = field(default_factory=dict)
    methods: dict = field(default_factory=dict)
    first: Optional[int] = None   # the input (from 1) of the first answer that is not None in the short run
    walk_shapes: list = field(default_factory=list)   # update's answers over the long run
    walk_first: Optional[int] = None   # the input (from 1) of the first answer that is not None there
    skip_shapes: list = field(default_factory=list)   # update's answers to skipped inputs, both runs
    zero_volume: list = field(default_factory=list)   # "fresh", "after": None for a candle of zero volume


def walk(cls, kinds: list, update_kinds: list, overrides: Optional[dict] = None) -> tuple:
    """Runs a fresh object over the long run (WALK_ROWS hourly inputs, and
    the skipped ones): (the shapes of update's answers, the input from 1 of
    the first answer that is not None, or None, the shapes of the answers to
    the skipped inputs), or ([], None, []) for a class without update."""
    obj = build(cls, kinds, overrides)[0]
    data = inputs_for(cls, obj, WALK_ROWS, seed=7, step_ms=WALK_STEP_MS) if obj is not None else None
    if data is None:
        return [], None, []
    shapes, skipped = feed(obj, update_kinds, data.updates)
    return shapes, first_answer(shapes), skipped


def run(cls, rows: int = ROWS, overrides: Optional[dict] = None) -> Probe:
    """Builds the class (at its defaults, or with `overrides` by name), runs
    updates over a short input on one object (with the skipped inputs) and
    batch over the same input on another, updates over the long run on a
    third, and records the answers' shapes."""
    pr = Probe(kinds=constructor_kinds(cls))
    obj, pr.defaults, pr.args = build(cls, pr.kinds, overrides)
    pr.obj = obj
    if obj is None:
        return pr
    fresh = {name: shape_of(getattr(obj, name)) for name, v in vars(cls).items()
             if type(v).__name__ == "getset_descriptor"}
    data = inputs_for(cls, obj, rows)
    if data is not None:
        up = method_params(obj.update)
        pr.update_kinds = parameter_kinds(obj.update, up, lambda j, k: SAMPLE[k])
        if "seq" in pr.update_kinds:  # per-member or per-level sequences throughout
            pr.update_kinds = ["seq:" + k for k in sequence_element_kinds(obj, len(up))]
        pr.update_shapes, pr.skip_shapes = feed(obj, pr.update_kinds, data.updates)
        pr.first = first_answer(pr.update_shapes)
        if pr.update_kinds == ["candle"]:
            pr.zero_volume = zero_volume_nones(lambda: build(cls, pr.kinds, overrides)[0], data.updates)
        if hasattr(cls, "batch"):
            other = build(cls, pr.kinds, overrides)[0]
            result = other.batch(*data.batch)
            pr.batch_shape = shape_of(result)
            pr.width = batch_width(result)
            if pr.width is None and isinstance(result, list) and result:
                pr.width = batch_width(result[0])
        pr.walk_shapes, pr.walk_first, walk_skipped = walk(cls, pr.kinds, pr.update_kinds, overrides)
        pr.skip_shapes += walk_skipped
    pr.getters = {name: merge([fresh[name], shape_of(getattr(obj, name))]) for name in fresh}
    for name in ("name", "is_ready", "warmup_period", "is_locked", "is_signed", "flush", "reset"):
        if hasattr(cls, name):
            pr.methods[name] = shape_of(getattr(obj, name)())
    return pr
