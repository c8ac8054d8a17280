"""How the page compares two columns: the error of each row, the parting rows
grouped in spans, and a comparison's verdict kind and bound.
"""
from __future__ import annotations

import dataclasses
import math


TOLERANCE = 1e-9                 # a row parts where its error reaches this


def _np():
    import numpy as np
    return np


def order(e: float) -> str:
    """An error as a stable bound: "exact" or "< 1e-k"."""
    if e == 0.0:
        return "exact"
    return f"< 1e{math.ceil(math.log10(e)):+03d}".replace("+", "")


# A rise of the error by this factor over the rows just before starts a new span while the lines are still apart:
# a second cause has parted them again before the first one died out.
JUMP = 1e3
JUMP_ROWS = 10


@dataclasses.dataclass
class Span:
    """A stretch of parting rows (error at or above TOLERANCE): from `first`
    to `last`, `rows` of them parting."""
    first: int
    last: int
    rows: int
    head: bool = False           # starts at the first compared row, and the lines meet after it


@dataclasses.dataclass
class Comparison:
    start: object                # the first row where both answer (None: no such row)
    err: object                  # the error of each row: 0 before `start`, inf where only one answers
    spans: list
    rows: int                    # rows of the input

    @property
    def parting(self):
        return _np().flatnonzero(self.err >= TOLERANCE)

    @property
    def head(self):
        return self.spans[0] if self.spans and self.spans[0].head else None

    @property
    def kind(self) -> str:
        if self.start is None:
            return "none"
        if not self.spans:
            return "agrees"
        return "seed" if len(self.spans) == 1 and self.spans[0].head else "differs"

    def bound(self, rows=None) -> str:
        """The order of the largest finite error: of every row, or of `rows` (a mask or indices)."""
        np = _np()
        e = self.err if rows is None else self.err[rows]
        e = e[np.isfinite(e)]
        return order(float(e.max())) if len(e) else "exact"

    def after_head(self):
        np = _np()
        mask = np.zeros(len(self.err), dtype=bool)
        mask[self.start:] = True
        if self.head is not None:
            mask[:self.head.last + 1] = False
        return mask


def errors(a, b):
    """The error of each row, relative to the larger of the two values and the
    mean magnitude of the peer's column; inf where only one answers (after the
    first row where both do). Answers (start, err)."""
    np = _np()
    both = np.isfinite(a) & np.isfinite(b)
    either = np.isfinite(a) | np.isfinite(b)
    err = np.zeros(len(a))
    idx = np.flatnonzero(both)
    if len(idx) == 0:
        return None, err
    start = int(idx[0])
    scale = float(np.mean(np.abs(b[both]))) or 1e-300
    with np.errstate(invalid="ignore", divide="ignore"):
        den = np.maximum(np.maximum(np.abs(a), np.abs(b)), scale)
        err[both] = np.abs(a[both] - b[both]) / den[both]
    lone = either & ~both
    lone[:start] = False
    err[lone] = np.inf
    return start, err


def spans_of(err, start, jumps=True) -> list:
    """The parting rows of `err` grouped into spans. A parting row joins the
    span before it unless the agreeing rows between them outnumber that span's
    rows so far, or the lines are still apart (an error of TOLERANCE or more
    among the JUMP_ROWS rows before it) and its error rises JUMP times above
    every error of those rows. The first span is the head when it starts at
    `start` and the lines meet after it, for at least as many rows as it is
    long."""
    np = _np()
    if start is None:
        return []
    bad = np.flatnonzero(err >= TOLERANCE)
    # The largest error of the JUMP_ROWS rows before each row (from `start` on).
    before = np.full(len(err), -1.0)
    if jumps and len(bad):
        padded = np.concatenate([np.full(JUMP_ROWS, -1.0), np.where(np.arange(len(err)) >= start, err, -1.0)])
        before = np.lib.stride_tricks.sliding_window_view(padded[:-1], JUMP_ROWS).max(axis=1)
    spans = []
    for r in bad.tolist():
        if spans:
            s = spans[-1]
            jump = jumps and before[r] >= TOLERANCE and err[r] > JUMP * before[r]
            if r - s.last - 1 <= s.last - s.first + 1 and not jump:
                s.last, s.rows = r, s.rows + 1
                continue
        spans.append(Span(r, r, 1))
    if spans and spans[0].first == start:
        # The lines meet after it: at least as many agreeing rows follow it, up to the next span or the end, as
        # the head is long.
        first = spans[0]
        nxt = spans[1].first if len(spans) > 1 else len(err)
        first.head = nxt - first.last - 1 >= first.last - first.first + 1
    return spans


def compare(a, b) -> Comparison:
    start, err = errors(a, b)
    return Comparison(start, err, spans_of(err, start), len(a))


def combine(comparisons) -> Comparison:
    """One comparison for several outputs of a row: a row parts where any output parts."""
    np = _np()
    starts = [c.start for c in comparisons if c.start is not None]
    if not starts:
        return Comparison(None, np.zeros(comparisons[0].rows), [], comparisons[0].rows)
    err = np.max(np.vstack([c.err for c in comparisons]), axis=0)
    start = min(starts)
    return Comparison(start, err, spans_of(err, start), len(err))
