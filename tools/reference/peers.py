"""Writes docs/peers.md: how the classes of brenzo that have a counterpart in
ta-lib or talipp compare with it, run on four seeded inputs: a random walk;
a rough input with what the walk lacks (halts of one-price bars, held closes,
gaps, long trends, bars without volume); a thin market (minute bars on a
price grid, a third of them without volume, runs of one-price bars); and a
coin (hourly bars near 2.5e-5 on a tick of 1e-8, volumes near 1e11, a fifth
of them without volume).

    python tools/reference/peers.py            # rewrite docs/peers.md
    python tools/reference/peers.py --check    # fail if any line of the page differs from a fresh one

Needs brenzo, ta-lib (`import talib`) and talipp. Each row builds our class and
the peer's at the same parameters (the peer's defaults, mapped by meaning),
feeds both the same candles and compares each output column on the rows where
both answer. Errors are relative to the larger of the two values and the mean
magnitude of the peer's column (so a line that crosses zero is not judged by
its smallest values), and are printed as a power of ten, which does not churn
across machines. A row parts where its error reaches TOLERANCE, or where one
side answers and the other does not; the outputs of a row part where any of
them parts.

- "agrees": no row parts;
- "differs in the first N rows, then agrees": the parting rows start at the
  first compared row and end before the lines meet, and none parts later;
- "differs on K rows from row R": any other parting, with or after such a
  head. Parting rows are grouped in spans: a row joins the span before it
  unless more agreeing rows lie between them than the span has rows, or its
  error rises JUMP times above the JUMP_ROWS rows before it.

Every parting row is explained by the first reason of its row whose condition
holds on it (REASONS; PATTERN_REASONS and PATTERN_COMMON for candlestick
patterns): a condition that follows from our class's definition and that the
generator tests on the rows, such as a window without range or volume, a
one-price bar, a plain formula of ours that agrees with ours, ours within
OURS_EXACT of the exact value where the peer is not (EXACT), or the two sides
agreeing once fed the input after a burn-in (a start difference). The page
gives how many parting rows each reason covers on each input, and counts the
rows no reason covers as not explained; nothing is asserted that is not
tested on the rows it claims. A reason that covers no row is not said. A
reason marked as a fault of ours (typical prices that round apart) says
where ours is off, and its rows count as not explained: once ours is mended
it leaves the page, and if the fault comes back its rows show again. An input
where no row is compared (the peer raised before it answered) says so.

Candlestick patterns compare signals: the peer's sign (it answers ±100 or
±200) against ours (±1); a pattern neither side finds on an input says so.

`--check` regenerates the page and compares every line with the written one:
only a bound (a power of ten) may move one decade either way.

The parts live beside this file: peer_inputs (the seeded inputs), peer_rows
(the pairs and how each side is run), peer_compare (errors and spans),
peer_reasons (the reasons and the conditions they test), peer_exact (the
exact values the reasons test ours against, each double taken as the
rational it is), peer_patterns (the reasons of candlestick patterns),
peer_page (the text). This file runs the rows and writes or checks the page.
"""
from __future__ import annotations

import argparse
import dataclasses
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from peer_compare import Comparison, _np, combine, compare, spans_of  # noqa: E402
from peer_inputs import INPUTS, inputs  # noqa: E402
from peer_page import differences, installed_versions, mapping_parts, render, rows  # noqa: E402
from peer_patterns import PATTERN_COMMON, PATTERN_REASONS, PATTERN_RULES  # noqa: E402
from peer_reasons import EXACT, PEER_ROUNDS, REASONS, Case, explain, stopped  # noqa: E402
from peer_rows import (TALIB, TALIPP, Row, our_call_text, pattern_rows, pattern_signs, run_columns,  # noqa: E402
                       talib_defaults)

ROOT = HERE.parent.parent
PAGE = Path("docs/peers.md")


@dataclasses.dataclass
class Result:
    row: Row
    call: str                      # the peer's call, with every argument
    our_call: str                  # ours, with every argument
    mapping: list                  # what the comparison maps, each a short clause
    runs: dict                     # input -> Run


@dataclasses.dataclass
class Run:
    outputs: list                  # (our name, their name, how, Comparison)
    raised: object = None          # (row, exception name) where talipp raised
    combined: object = None        # the outputs' Comparison together: a row parts where any output parts
    why: object = None             # Why: the parting rows each reason covers, and those none covers
    case: object = None            # what the reasons read
    reasons: list = dataclasses.field(default_factory=list)
    uncompared: str = ""           # where no row is compared: why


def uncompared(peer, columns, raised) -> str:
    """Why no row of an input is compared (no row where both sides answer): the peer raised before one did, or a
    side answers on no row."""
    np = _np()
    if raised is not None:
        return f"{peer} raises {raised[1]} on row {raised[0]} and answers nothing after it"
    ours = any(np.isfinite(o[3]).any() for o in columns)
    theirs = any(np.isfinite(o[4]).any() for o in columns)
    if not ours and not theirs:
        return "neither side answers"
    if not ours or not theirs:
        return f"{'ours' if not ours else peer} answers on no row"
    return "the two sides answer on different rows"


def run_row(row: Row, inputs: dict) -> Result:
    runs, call, changed, their_names = {}, None, [], None
    for name, data in inputs.items():
        columns, raised, call, their_names = run_columns(row, data)
        outs = [(o[0], o[1], o[2], compare(o[3], o[4])) for o in columns]
        combined = combine([o[3] for o in outs])
        case = Case(row, data, [(o[3], o[4]) for o in columns], combined, [o[0] for o in outs])
        reasons = list(REASONS.get((row.cls, row.peer), ())) + ([PEER_ROUNDS] if row.cls in EXACT else [])
        if raised is not None:
            reasons.insert(0, stopped(row.peer, *raised))
        runs[name] = Run(outs, raised, combined, explain(case, reasons), case, reasons,
                         uncompared(row.peer, columns, raised) if combined.kind == "none" else "")
    if row.peer == "ta-lib":
        defaults = talib_defaults(row.func[0])
        changed = [(k, v, defaults[k]) for k, v in row.theirs.items() if k in defaults and defaults[k] != v]
    named = [(p[0], their_names[p[1]] if isinstance(p[1], int) else p[1]) + tuple(p[2:])
             for p in row.outputs or [(0, 0)]]
    return Result(row, call, our_call_text(row.cls, row.ours), mapping_parts(row, named, changed), runs)


@dataclasses.dataclass
class Signals:
    ours: int                      # rows where ours signals
    theirs: int                    # rows where ta-lib signals
    mismatch: int                  # rows where the signs differ
    first: object = None           # the first of them
    why: object = None             # Why: the parting rows each reason covers
    case: object = None
    reasons: list = dataclasses.field(default_factory=list)


def run_pattern(row: Row, data) -> Signals:
    np = _np()
    ours, theirs = pattern_signs(row, data)
    off = np.flatnonzero(ours != theirs)
    err = (ours != theirs).astype(float)
    comparison = Comparison(0, err, spans_of(err, 0), len(err))
    case = Case(row, data, [(ours, theirs)], comparison, ["value"])
    reasons = PATTERN_REASONS.get(row.cls, []) + PATTERN_COMMON + (
        [PATTERN_RULES[row.cls]] if row.cls in PATTERN_RULES else [])
    return Signals(int((ours != 0).sum()), int((theirs != 0).sum()), len(off), int(off[0]) if len(off) else None,
                   explain(case, reasons), case, reasons)


def build() -> str:
    """The page, from fresh runs of the three libraries on every input."""
    data = inputs()
    results = [run_row(row, data) for row in TALIB + TALIPP]
    patterns = [(row, {i: run_pattern(row, data[i]) for i in INPUTS}) for row in pattern_rows()]
    return render(results, patterns, installed_versions())


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="fail if the written page differs from a fresh one")
    args = ap.parse_args(argv)
    text = build()
    path = ROOT / PAGE
    if args.check:
        found = differences(path.read_text(), text) if path.exists() else [(0, "", "the page is missing")]
        if found:
            print(f"stale: {PAGE} (run python tools/reference/peers.py); {rows(len(found), 'line')} "
                  f"{'differs' if len(found) == 1 else 'differ'}, the first:", file=sys.stderr)
            for n, x, y in found[:3]:
                at = next((k for k, (p, q) in enumerate(zip(x, y)) if p != q), min(len(x), len(y)))
                lo = max(0, at - 60)
                print(f"  line {n}, from character {at}:\n    written: …{x[lo:at + 120]}\n    fresh:   …"
                      f"{y[lo:at + 120]}", file=sys.stderr)
            return 1
        return 0
    path.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
