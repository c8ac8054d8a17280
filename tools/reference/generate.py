"""Writes docs/reference.md and the type stubs of brenzo from the installed
module and the table of ours (tools/reference/families/<family>.py).

    python tools/reference/generate.py            # regenerate
    python tools/reference/generate.py --check    # fail if a written file is stale
    python tools/reference/generate.py --out DIR  # write under DIR instead of the repository

Signatures, parameter kinds and answer shapes come from the module itself (its
text signatures, and a short and a long run of every class built with its
defaults); the one sentence, the output names and the other names users
search for come from the table. The stubs depend on the module alone.

A row of the table is a dict with `summary`, `outputs`, `aliases` and, where
the update signature does not say it, `takes` (a candle class without it
takes the plain candle phrase). `warmup` says what `warmup_period()` counts
for a class whose first value comes later than that number over the long run
of the probe; that first value depends on the data unless the row also has
`first`, which says where it comes; `notes` holds further lines of the
entry. For the methods typed by hand (HAND_TYPES), `answers` maps a method's
name ("" for a function) to the words that follow its answer's shape and
output names. Where the number of columns
follows from the constructor's parameters, the row also has `width`: that
number as an expression of the parameter names, integers, + - and * (e.g.
"buckets" or "bin_count + 2"), and `outputs` names the fixed columns followed
by one pattern of the repeated column holding `{i}` (e.g. ("price_low",
"price_high", "bin_{i}")), which stands for the rest of the columns, i
counting from 0. The reference shows the columns at the defaults, and the
width test checks the expression against short runs.
"""
from __future__ import annotations

import argparse
import ast
import functools
import importlib
import importlib.util
import inspect
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Optional

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE))

import probe  # noqa: E402
from families import CANDLE, FAMILIES  # noqa: E402

REFERENCE = Path("docs/reference.md")
STUB = Path("python/brenzo/_brenzo.pyi")
PACKAGE_STUB = Path("python/brenzo/__init__.pyi")
MARKER = Path("python/brenzo/py.typed")

RESULTS_TITLE = "Results"
MATRIX_ENTRY = dict(
    summary="The two-dimensional result of the batches with several outputs: rows of 64-bit floats, "
            "read with `shape`, `len()`, `m[i]` (a row as `array('d')`), `m[i, j]` and `tolist()`.",
    outputs=None,
    aliases=(),
)

# What the module's text signatures and a run cannot tell about the classes
# that talk to the network or read text: their parameters' types and answers.
CANDLE_TUPLE = "tuple[float, float, float, float, float, int]"
KLINE_TUPLE = "tuple[str, float, float, float, float, float, int, bool]"
HAND_TYPES = {
    ("BinanceFeed", "__init__"): {"symbols": "str", "interval": "int", "base_url": "str | None"},
    ("BinanceFeed", "next"): ({"timeout_ms": "float"}, KLINE_TUPLE + " | None"),
    ("BinanceFeed", "close"): ({}, "None"),
    ("fetch_binance_klines", None): ({"symbol": "str", "interval": "int", "limit": "int", "start_ms": "int | None",
                                      "end_ms": "int | None", "base_url": "str | None"}, f"list[{CANDLE_TUPLE}]"),
    ("CandleReader", "read"): ({}, f"list[{CANDLE_TUPLE}]"),
    ("TickAggregator", "push"): ({"price": "float", "size": "float", "timestamp": "int"}, f"list[{CANDLE_TUPLE}]"),
    ("Resampler", "flush"): ({}, CANDLE_TUPLE + " | None"),
}

NUMERIC = {"int": "int", "float": "float", "bool": "bool", "str": "str"}


def hand_shape_text(ret: str) -> str:
    """A hand-typed answer of tuples in words ("tuple of 8", "list of tuples
    of 6"); a None it may also be is for the row's `answers` words to say."""
    core = re.sub(r" \| None$", "", ret)
    m = re.fullmatch(r"(list\[)?tuple\[([^\]]*)\]\]?", core)
    if not m:
        raise ValueError(f"no words for the answer {ret!r}")
    count = len(m.group(2).split(","))
    return f"list of tuples of {count}" if m.group(1) else f"tuple of {count}"


def hand_answer_lines(e: "Entry") -> list:
    """What the hand-typed methods (or the function) answer: their shape, the
    row's output names in order and the row's `answers` words for the method
    ("" for a function)."""
    row = e.row or {}
    lines = []
    for (name, method), value in HAND_TYPES.items():
        if name != e.name or method == "__init__" or method == "update" or value[1] == "None":
            continue
        text = hand_shape_text(value[1])
        if row.get("outputs"):
            text += " (" + ", ".join(row["outputs"]) + ")"
        extra = row.get("answers", {}).get(method or "")
        if extra:
            text += ", " + extra
        head = f"`{method_signature_text(getattr(e.obj, method), method)}` answers" if method else "answers"
        lines.append(f"- {head}: {text}")
    return lines


# ---- the table ----

@dataclass
class Family:
    module: str
    title: str
    entries: dict


def load_families() -> list:
    """Every family module that exists, in the order of FAMILIES."""
    out = []
    for name in FAMILIES:
        if importlib.util.find_spec(f"families.{name}") is None:
            if name == "results":
                out.append(Family(name, RESULTS_TITLE, {"Matrix": MATRIX_ENTRY}))
            continue
        mod = importlib.import_module(f"families.{name}")
        out.append(Family(name, mod.TITLE, dict(mod.ENTRIES)))
    return out


# ---- widths that follow from the parameters ----

_WIDTH_NODES = (ast.Expression, ast.BinOp, ast.Add, ast.Sub, ast.Mult, ast.Name, ast.Load, ast.Constant)


def width_of(row: dict, args: dict) -> int:
    """The number of batch columns a row states for the constructor's
    arguments `args` (name -> value): 1 without outputs, else the number of
    names, else the `width` expression evaluated at `args`."""
    if row.get("width") is None:
        return 1 if row.get("outputs") is None else len(row["outputs"])
    tree = ast.parse(row["width"], mode="eval")
    for node in ast.walk(tree):
        if not isinstance(node, _WIDTH_NODES) or isinstance(node, ast.Constant) and type(node.value) is not int:
            raise ValueError(f"width {row['width']!r}: only parameter names, integers, + - and *")
    return eval(compile(tree, "<width>", "eval"), {"__builtins__": {}}, dict(args))  # checked above


def column_names(row: dict, args: dict) -> list:
    """Every column's name for the constructor's arguments `args`."""
    outputs = list(row.get("outputs") or ())
    if row.get("width") is None:
        return outputs
    fixed, pattern = outputs[:-1], outputs[-1]
    if "{i}" not in pattern:
        raise ValueError(f"outputs of a row with width end in a pattern holding {{i}}, not {pattern!r}")
    return fixed + [pattern.format(i=i) for i in range(width_of(row, args) - len(fixed))]


def repeated_text(row: dict, args: dict) -> str:
    """The repeated columns in short: "bin_0, …, bin_49"."""
    rest = column_names(row, args)[len(row["outputs"]) - 1:]
    return ", ".join(rest) if len(rest) <= 2 else f"{rest[0]}, …, {rest[-1]}"


# ---- one entry of __all__ as the module shows it ----

@dataclass
class Entry:
    name: str
    obj: Any
    row: Optional[dict] = None
    pr: Optional[probe.Probe] = None
    methods: list = field(default_factory=list)   # (name, kind) in the class's order
    getters: list = field(default_factory=list)

    @property
    def is_class(self) -> bool:
        return isinstance(self.obj, type)


def describe(module, name: str) -> Entry:
    obj = getattr(module, name)
    e = Entry(name, obj)
    if not isinstance(obj, type):
        return e
    for attr, v in vars(obj).items():
        if attr.startswith("__"):
            continue
        if type(v).__name__ == "getset_descriptor":
            e.getters.append(attr)
        elif isinstance(v, staticmethod) or type(v).__name__ in ("staticmethod", "builtin_function_or_method"):
            e.methods.append((attr, "static"))
        else:
            e.methods.append((attr, "method"))
    if name != "Matrix":
        e.pr = probe.run(obj)
    return e


def signature_text(obj, name: str) -> str:
    sig = probe.signature_of(obj)
    return f"{name}{sig}" if sig is not None else name


def method_signature_text(method, name: str) -> str:
    sig = probe.signature_of(method)
    if sig is None:
        return f"{name}()"
    params = [p for p in sig.parameters.values() if p.name != "self"]
    return f"{name}{sig.replace(parameters=params)}"


# ---- types from shapes ----

def type_of(shape) -> str:
    if shape is None:
        return "Any"
    if isinstance(shape, str):
        return {"None": "None", "array": "array[float]", "Matrix": "Matrix"}.get(shape, NUMERIC.get(shape, "Any"))
    tag, inner = shape
    if tag == "tuple":
        return "tuple[" + ", ".join(type_of(s) for s in inner) + "]" if inner else "tuple[()]"
    if tag == "list":
        return f"list[{type_of(inner)}]"
    parts: list = []
    for s in inner:
        t = type_of(s)
        for piece in t.split(" | "):
            if piece not in parts:
                parts.append(piece)
    if "None" in parts:  # None last, as written by hand
        parts = [p for p in parts if p != "None"] + ["None"]
    return " | ".join(parts)


def is_tuple(shape) -> bool:
    return isinstance(shape, tuple) and shape[0] == "tuple"


def flat_alternatives(shape) -> list:
    """The alternatives of a shape, a union's members or the shape alone."""
    return list(shape[1]) if isinstance(shape, tuple) and shape[0] == "union" else [shape]


def update_shape(pr: Optional[probe.Probe]) -> Any:
    """What update answers, from the short run and the long one together (the
    skipped inputs included): the one source of the stubs' return type and the
    reference's words."""
    shapes = (pr.update_shapes + pr.walk_shapes + pr.skip_shapes + ["None"] * bool(pr.zero_volume)) if pr else []
    shape = probe.merge(shapes) if shapes else None
    if shape == "None":
        # No answer in either run: the batch width tells the form.
        width = pr.width or 1
        return ("union", ("float" if width == 1 else ("tuple", ("float",) * width), "None"))
    return shape


def update_type(pr: probe.Probe) -> str:
    shape = update_shape(pr)
    return "Any" if shape is None else type_of(shape)


def getter_type(shape) -> str:
    t = type_of(shape)
    return "float | None" if t == "None" else t


COLUMN_OF = {"float": "_Column", "int": "_IntColumn", "bool": "_BoolColumn"}


def batch_param_types(e: Entry) -> list:
    """(name, type) of each batch parameter."""
    params = probe.method_params(e.obj.batch)
    kinds = e.pr.update_kinds if e.pr else []
    names = [p.name for p in probe.method_params(e.obj.update)] if hasattr(e.obj, "update") else []
    out = []
    for p in params:
        if p.name == "snapshots":
            out.append((p.name, "Sequence[_Book]"))
            continue
        kind = kinds[names.index(p.name)] if p.name in names and kinds else ("int" if p.name == "timestamp" else "float")
        if kind == "candle" or kind is None:
            kind = "int" if p.name == "timestamp" else "float"
        if kind.startswith("seq:"):
            out.append((p.name, f"Sequence[Sequence[{NUMERIC[kind[4:]]}]]"))
        else:
            out.append((p.name, COLUMN_OF.get(kind, "_Column")))
    return out


def update_param_types(e: Entry) -> list:
    params = probe.method_params(e.obj.update)
    kinds = e.pr.update_kinds if e.pr else [None] * len(params)
    out = []
    for p, k in zip(params, kinds):
        if k == "candle":
            out.append((p.name, "_Candle"))
        elif k and k.startswith("seq:"):
            out.append((p.name, f"Sequence[{NUMERIC[k[4:]]}]"))
        else:
            out.append((p.name, NUMERIC.get(k or "float", "float")))
    return out


def batch_type(e: Entry) -> str:
    shape = e.pr.batch_shape if e.pr else None
    if shape is None:
        return "array[float] | Matrix"
    return type_of(shape)


# ---- the stubs ----

def default_text(value) -> str:
    return repr(value)


def stub_params(params: list, types: dict, self_first: bool) -> str:
    parts = ["self", "/"] if self_first else []
    for p in params:
        t = types.get(p.name, "Any")
        parts.append(f"{p.name}: {t}" + ("" if p.default is p.empty else f" = {default_text(p.default)}"))
    if self_first and len(parts) == 2:
        parts = ["self"]
    return ", ".join(parts)


def constructor_types(e: Entry) -> dict:
    if (e.name, "__init__") in HAND_TYPES:
        return HAND_TYPES[(e.name, "__init__")]
    sig = probe.signature_of(e.obj)
    kinds = e.pr.kinds if e.pr else []
    return {p.name: NUMERIC.get(k or "float", "float") for p, k in zip(sig.parameters.values(), kinds)}


FIXED_RETURNS = {"name": "str", "is_ready": "bool", "warmup_period": "int", "reset": "None", "set_anchor": "None",
                 "is_locked": "bool", "is_signed": "bool"}


def stub_class(e: Entry) -> list:
    if e.name == "Matrix":
        return MATRIX_STUB
    lines = ["@final", f"class {e.name}:"]
    sig = probe.signature_of(e.obj)
    ctor = stub_params(list(sig.parameters.values()), constructor_types(e), False)
    lines.append(f"    def __new__(cls{', ' + ctor if ctor else ''}) -> {e.name}: ...")
    for g in e.getters:
        t = getter_type(e.pr.getters.get(g) if e.pr else None)
        lines += ["    @property", f"    def {g}(self) -> {t}: ..."]
    for m, kind in e.methods:
        method = getattr(e.obj, m)
        params = probe.method_params(method)
        if (e.name, m) in HAND_TYPES:
            types, ret = HAND_TYPES[(e.name, m)]
        elif kind == "static":
            types, ret = {}, e.name
        elif m == "update":
            types, ret = dict(update_param_types(e)), update_type(e.pr)
        elif m in ("batch", "batch_fast"):
            types, ret = dict(batch_param_types(e)), batch_type(e)
        else:
            types, ret = {}, FIXED_RETURNS.get(m, type_of(e.pr.methods.get(m)) if e.pr else "Any")
        if kind == "static":
            lines += ["    @staticmethod", f"    def {m}({stub_params(params, types, False)}) -> {ret}: ..."]
        else:
            lines.append(f"    def {m}({stub_params(params, types, True)}) -> {ret}: ...")
    return lines


MATRIX_STUB = [
    "@final",
    "class Matrix:",
    "    @property",
    "    def shape(self) -> tuple[int, int]: ...",
    "    def __len__(self) -> int: ...",
    "    @overload",
    "    def __getitem__(self, key: tuple[SupportsIndex, SupportsIndex], /) -> float: ...",
    "    @overload",
    "    def __getitem__(self, key: SupportsIndex, /) -> array[float]: ...",
    "    def tolist(self) -> list[list[float]]: ...",
    # The module iterates a Matrix through __getitem__ and __len__ (the
    # sequence protocol); mypy needs __iter__ to see it (see the allowlist).
    "    def __iter__(self) -> Iterator[array[float]]: ...",
]

STUB_HEAD = '''# Type stubs of the extension module, written by tools/reference/generate.py
# from the module itself: do not edit by hand.
#
# Errors come as Python's own exception types: ValueError (a parameter, candle
# or input refused, a data error), TypeError (an argument of the wrong kind),
# OverflowError (an integer outside its parameter's range), IndexError
# (a Matrix index out of range), RuntimeError (an object in use by another
# call; the live feed closed, or one call of its next that failed to decode a
# message or to reconnect, after which the feed reads on) and MemoryError.
# A failed internal check raises brenzo._brenzo.InternalError, derived from
# BaseException and made on first use (it is no attribute of the module).
from array import array
from collections.abc import Iterator, Mapping, Sequence
from typing import Any, Protocol, SupportsIndex, final, overload

from typing_extensions import TypeAlias

class _ArrayInterface(Protocol):
    @property
    def __array_interface__(self) -> dict[str, Any]: ...

# A column: array('d'), a numpy array, a one-dimensional buffer or a sequence.
_Column: TypeAlias = Sequence[float] | _ArrayInterface
_IntColumn: TypeAlias = Sequence[int] | _ArrayInterface
_BoolColumn: TypeAlias = Sequence[bool] | _ArrayInterface
# A candle: (open, high, low, close, volume, timestamp) or a dict of those keys.
_Candle: TypeAlias = tuple[float, float, float, float, float, int] | Mapping[str, float]
# An order-book snapshot: (bid_px, bid_sz, ask_px, ask_sz).
_Book: TypeAlias = tuple[Sequence[float], Sequence[float], Sequence[float], Sequence[float]]

__version__: str
'''


def stub_function(e: Entry) -> list:
    types, ret = HAND_TYPES[(e.name, None)]
    sig = probe.signature_of(e.obj)
    return [f"def {e.name}({stub_params(list(sig.parameters.values()), types, False)}) -> {ret}: ..."]


def render_stub(names: list, entries: list) -> str:
    listed = "".join(f"    {n!r},\n" for n in names)
    out = [STUB_HEAD + f"__all__ = [\n{listed}]"]
    for e in entries:
        out.append("\n".join(stub_class(e) if e.is_class else stub_function(e)))
    return "\n\n".join(out).rstrip() + "\n"


PACKAGE_STUB_TEXT = '''# Type stubs of the package, written by tools/reference/generate.py.
from ._brenzo import *
from ._brenzo import __version__ as __version__

__all__: list[str]
'''


# ---- the reference ----

def plain_shape(shape) -> str:
    """An answer shape in words."""
    if shape in (None, "None"):
        return "None"
    if isinstance(shape, str):
        return {"array": "array('d')", "float": "float", "int": "int", "bool": "bool", "str": "str",
                "Matrix": "Matrix"}.get(shape, shape)
    tag, inner = shape
    if tag == "tuple":
        return "tuple of " + str(len(inner))
    if tag == "list":
        if inner in ("Matrix", "array"):
            return f"list of {plain_shape(inner)} objects"
        if isinstance(inner, tuple) and inner[0] == "tuple":
            return f"list of tuples of {len(inner[1])}"
        return "list of " + (plain_shape(inner) + "s" if inner else "items")
    return alternatives_text(inner)


def alternatives_text(shapes) -> str:
    """Alternatives in words, each named once and None last."""
    words: list = []
    for s in shapes:
        w = plain_shape(s)
        if w not in words:
            words.append(w)
    if "None" in words:
        words = [w for w in words if w != "None"] + ["None"]
    return " or ".join(words)


def elements_text(shape) -> str:
    """What each place of a tuple holds, where that is not a plain float: " of
    float or None each" when every place holds the same; nothing otherwise."""
    if not is_tuple(shape):
        return ""
    kinds = {alternatives_text(flat_alternatives(s)) for s in shape[1]}
    return f" of {kinds.pop()} each" if len(kinds) == 1 and kinds != {"float"} else ""


def names_text(outputs) -> str:
    return "(" + ", ".join(outputs) + ")"


def _core(shape):
    """The shape without the None answered while warming up, and whether there is one."""
    if isinstance(shape, tuple) and shape[0] == "union" and "None" in shape[1]:
        rest = tuple(s for s in shape[1] if s != "None")
        return (rest[0] if len(rest) == 1 else ("union", rest)), True
    return shape, False


ZERO_VOLUME = {"after": "for a candle of zero volume", "fresh": "until a candle with volume comes"}


def none_reasons(pr: probe.Probe) -> list:
    """Why update answers None, in words: while warming up (a None in the runs
    of valid inputs), for a skipped input, for a candle of zero volume."""
    valid = pr.update_shapes + pr.walk_shapes
    reasons = ["while warming up"] if "None" in valid else []
    if "None" in pr.skip_shapes:
        reasons.append("for a skipped input")
    if pr.zero_volume:
        reasons.append(ZERO_VOLUME["after" if "after" in pr.zero_volume else "fresh"])
    return reasons


def none_text(pr: Optional[probe.Probe]) -> str:
    reasons = none_reasons(pr) if pr else []
    return ", or None " + " or ".join(reasons) if reasons else ""


def batch_nan_text(pr: probe.Probe) -> str:
    """What puts NaN into a one-column batch: the reasons update answers None
    (the warm-up, a skipped input, a candle of zero volume), or nothing."""
    reasons = none_reasons(pr)
    return " (NaN " + " or ".join(reasons) + ")" if reasons else ""


def answers(e: Entry) -> tuple:
    """What update answers and what batch answers, in words."""
    pr, row = e.pr, e.row or {}
    outputs = row.get("outputs")
    shape = update_shape(pr)
    args = pr.args if pr else {}
    if row.get("width") is not None:
        fixed, rep = list(outputs[:-1]), repeated_text(row, args)
        core, _ = _core(shape)
        if isinstance(core, tuple) and core[0] == "tuple" and len(core[1]) == len(fixed) + 1:
            up_names = names_text(fixed + [f"array('d') of {rep}"])
        else:
            up_names = names_text(fixed + [rep])
        at = " at the defaults" if pr and pr.defaults else ""
        batch_names = f"`{row['width']}` columns, {width_of(row, args)}{at}: " + names_text(fixed + [rep])
    else:
        up_names = batch_names = names_text(outputs) if outputs else ""
    if shape is None:
        up = "—"
    else:
        core, warming = _core(shape)
        up = plain_shape(core)
        if core == "Matrix" and outputs:
            up += f" of {len(outputs)} columns"
        up += (" " + up_names if outputs else "") + elements_text(core) + (none_text(pr) if warming else "")
    if pr is None or pr.batch_shape is None:
        batch = "—"
    elif pr.batch_shape == "array":
        batch = "array('d'), one value per input" + batch_nan_text(pr)
    elif row.get("width") is not None:
        batch = "Matrix of " + batch_names
    elif pr.batch_shape == "Matrix":
        batch = f"Matrix of {pr.width} columns" + (" " + batch_names if outputs else "")
    else:
        batch = plain_shape(pr.batch_shape) + (f" of {pr.width} columns" if pr.width else "") \
            + (" " + batch_names if outputs else "")
    return up, batch


def anchor(title: str) -> str:
    keep = "".join(ch for ch in title.lower() if ch.isalnum() or ch in " -")
    return keep.replace(" ", "-")


LONG_RUN = f"{probe.WALK_ROWS:,} hourly candles of a random walk"


def warmup_text(e: Entry) -> str:
    """The warm-up line: the number at the defaults and, for a class whose
    first value comes later, what the number counts and where the first value
    comes (for the data to decide: where it came in the long run)."""
    wp = e.pr.obj.warmup_period() if e.pr.defaults else None
    text = f"`warmup_period()` at the defaults: {wp if wp is not None else '— (no defaults for every parameter)'}"
    counts = (e.row or {}).get("warmup")
    if counts and (e.row or {}).get("first"):
        text += f"; it counts {counts}. The first value comes later, {e.row['first']}"
    elif counts:
        text += f"; it counts {counts}. The first value depends on the data and can come much later"
        if e.pr.defaults and e.pr.walk_first is not None:
            text += f" (at input {e.pr.walk_first} of {LONG_RUN})"
    return text


PEERS_PAGE = Path("docs/peers.md")


def peer_lines(name: str) -> list:
    """The verdicts of the committed peers page (tools/reference/peers.py) for
    the class `name`: one line per peer, linked to its row. Reads the page
    only, so the reference needs neither ta-lib nor talipp."""
    path = ROOT / PEERS_PAGE
    if not path.exists():
        return []
    out, here = [], False
    for line in path.read_text().splitlines():
        if line.startswith("### "):
            here = line[4:].strip() == name
        elif here and line.startswith("- **") and "**: " in line:
            peer, _, rest = line[4:].partition("**: ")
            link = "".join(ch for ch in name.lower() if ch.isalnum() or ch in "-_")
            out.append(f"- {peer}: {rest.split(' · ')[0]} — [peers](peers.md#{link})")
    return out


def render_entry(e: Entry) -> list:
    row = e.row or {}
    lines = [f"### {e.name}", ""]
    lines.append(f"`{signature_text(e.obj, e.name)}`")
    lines.append("")
    if row.get("summary"):
        lines += [row["summary"], ""]
    if e.is_class and e.name != "Matrix":
        if hasattr(e.obj, "update"):
            takes = row.get("takes")
            if takes is None and e.pr and e.pr.update_kinds == ["candle"]:
                takes = CANDLE
            text = f"`{method_signature_text(e.obj.update, 'update')}`"
            lines.append(f"- update takes: {text}" + (f": {takes}" if takes else ""))
        up, batch = answers(e)
        if hasattr(e.obj, "update"):
            lines.append(f"- update answers: {up}")
        if hasattr(e.obj, "batch"):
            lines.append(f"- batch: `{method_signature_text(e.obj.batch, 'batch')}` answers {batch}")
        if hasattr(e.obj, "batch_fast"):
            lines.append("- batch_fast: the same columns, vectorised where a kernel applies")
        if e.pr and hasattr(e.obj, "warmup_period"):
            lines.append("- " + warmup_text(e))
        other = [f"`{method_signature_text(getattr(e.obj, m), m)}`" for m, _ in e.methods
                 if m not in ("update", "batch", "batch_fast", "reset", "name", "is_ready", "warmup_period")]
        if other:
            lines.append("- other methods: " + ", ".join(other))
        lines += hand_answer_lines(e)
        if e.getters:
            lines.append("- getters: " + ", ".join(f"`{g}`" for g in e.getters))
    elif e.name == "Matrix":
        lines.append("- `shape`, `len(m)`, `m[i]`, `m[i, j]`, `tolist()`, `for row in m` (rows as `array('d')`); "
                     "no constructor")
    else:
        lines += hand_answer_lines(e)
    lines += ["- " + note for note in row.get("notes", ())]
    if row.get("aliases"):
        lines.append("- also searched as: " + ", ".join(row["aliases"]))
    lines += peer_lines(e.name)
    lines.append("")
    return lines


EXCEPTIONS = """## Exceptions

The module raises Python's own exception types:

| exception | when |
|---|---|
| `ValueError` | a parameter, a candle or an input is refused; a data or network error of the data classes |
| `TypeError` | an argument of the wrong kind (a `str` given as a column included) |
| `OverflowError` | an integer outside its parameter's range |
| `IndexError` | a `Matrix` index out of range ("index out of range") |
| `RuntimeError` | an object used by another call still running ("Already borrowed"); `BinanceFeed.next` ("binance feed closed") after `close`, and for one call whose message failed to decode or whose reconnection gave up: the feed stays open and the next call reads on |
| `MemoryError` | an allocation failed |
| `brenzo._brenzo.InternalError` | a failed internal check; derived from `BaseException`, so `except Exception` does not catch it; made on first use, not an attribute of the module |
"""


def family_table(groups: list, unsorted: list, link: str = "") -> list:
    rows = ["| family | entries |", "|---|---|"]
    for fam, es in groups:
        rows.append(f"| [{fam.title}]({link}#{anchor(fam.title)}) | {len(es)} |")
    if unsorted:
        rows.append(f"| [Not yet in a family]({link}#not-yet-in-a-family) | {len(unsorted)} |")
    return rows


README = Path("README.md")
README_BEGIN = "<!-- families: written by tools/reference/generate.py -->"
README_END = "<!-- end of families -->"


def render_readme(current: str, groups: list, unsorted: list) -> str:
    """The README with its table of the families rewritten between the markers."""
    head, sep, rest = current.partition(README_BEGIN)
    if not sep:
        return current
    _, sep2, tail = rest.partition(README_END)
    table = "\n".join(family_table(groups, unsorted, "docs/reference.md"))
    return head + README_BEGIN + "\n" + table + "\n" + README_END + tail


def render_reference(version: str, groups: list, unsorted: list) -> str:
    total = sum(len(es) for _, es in groups) + len(unsorted)
    out = ["# brenzo reference", "",
           f"Every entry of `brenzo.__all__` of brenzo {version} ({total} names and `__version__`), grouped by family. "
           "Written by `python tools/reference/generate.py` from the module and the table in "
           "`tools/reference/families/`; do not edit by hand.", "",
           "Signatures are the module's own (`inspect.signature`). \"update answers\" is what one `update` returns; "
           "for tuples and `Matrix` columns the names are given in order. `warmup_period()` is a method: the number "
           "of accepted inputs up to and including the first value, for an object built with the defaults. Where "
           "the first value comes later (as a rule because it depends on the data: swing pivots, local days), the "
           "entry says what the number counts.", "",
           ] + family_table(groups, unsorted)
    out += ["| [Exceptions](#exceptions) | |", ""]
    out += ["`__version__`: the version string, \"" + version + "\".", ""]
    for fam, es in groups:
        out += [f"## {fam.title}", ""]
        for e in es:
            out += render_entry(e)
    if unsorted:
        out += ["## Not yet in a family", ""]
        for e in unsorted:
            out += render_entry(e)
    out.append(EXCEPTIONS)
    return "\n".join(out).rstrip() + "\n"


# ---- putting it together ----

@functools.lru_cache(maxsize=None)  # one probe of the module per process
def collect():
    import brenzo
    module = brenzo._brenzo
    families = load_families()
    row_of = {}
    for fam in families:
        for name, row in fam.entries.items():
            row_of.setdefault(name, (fam, row))
    entries = [describe(module, n) for n in module.__all__ if n != "__version__"]
    groups = {fam.module: [] for fam in families}
    unsorted = []
    for e in entries:
        if e.name in row_of:
            fam, e.row = row_of[e.name]
            groups[fam.module].append(e)
        else:
            unsorted.append(e)
    ordered = [(fam, groups[fam.module]) for fam in families if groups[fam.module]]
    return module, entries, ordered, unsorted


def outputs() -> dict:
    """Every generated file: path relative to the repository -> text."""
    module, entries, groups, unsorted = collect()
    return {
        REFERENCE: render_reference(module.__version__, groups, unsorted),
        STUB: render_stub(list(module.__all__), entries),
        PACKAGE_STUB: PACKAGE_STUB_TEXT,
        MARKER: "",
        README: render_readme((ROOT / README).read_text(), groups, unsorted),
    }


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare with the written files; fail if stale")
    ap.add_argument("--out", type=Path, default=ROOT, help="root to write under (default: the repository)")
    args = ap.parse_args(argv)
    stale = []
    for rel, text in outputs().items():
        path = args.out / rel
        if args.check:
            if not path.exists() or path.read_text() != text:
                stale.append(str(rel))
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    if stale:
        print("stale: " + ", ".join(stale) + " (run python tools/reference/generate.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
