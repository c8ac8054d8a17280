"""Exact values of our definitions on the exact data: each double of the input
taken as the rational it is. The columns of one formula are written as whole
multiples of one power of two (x = m · 2**e, m a Python integer), so that the
sums are integers of any size, whatever the prices' unit or grid (cents, a
coin's 1e-8, or none); a ratio is rounded once, and a square root is taken to
40 digits. Each answers a float (or a column of them, NaN where the value is
not defined yet); None where the exact value is not a number.

Ties are told on the prices as written (written_sum): decimal prices are not
exact in binary, and a grid's ties are the grid's.
"""
from __future__ import annotations

import decimal
import itertools
import math
from fractions import Fraction

from peer_compare import _np

DIGITS = 40                      # the precision of a square root


def scaled(*columns):
    """The columns as integers of one common scale: ([m per value] per column, e) with x = m · 2**e exactly; a
    value that is not finite is None."""
    ratios = [[x.as_integer_ratio() if math.isfinite(x) else None for x in map(float, col)] for col in columns]
    # Every denominator is a power of two: the largest one is a multiple of all.
    den = max((q for col in ratios for r in col if r is not None for q in (r[1],)), default=1)
    ints = [[None if r is None else r[0] * (den // r[1]) for r in col] for col in ratios]
    return ints, -(den.bit_length() - 1)


def window_sums(values, n):
    """The sum of the last `n` values at each row (integers), None before the first full window or where a
    value of the window is None."""
    n = int(n)
    bad = list(itertools.accumulate((v is None for v in values), initial=0))
    total = list(itertools.accumulate((0 if v is None else v for v in values), initial=0))
    return [None if r < n - 1 or bad[r + 1] != bad[r + 1 - n] else total[r + 1] - total[r + 1 - n]
            for r in range(len(values))]


def _column(values):
    """A list of Fractions, floats or None as a float column (None as NaN)."""
    return _np().array([math.nan if v is None else float(v) for v in values])


def _sqrt(x: Fraction) -> decimal.Decimal:
    with decimal.localcontext() as ctx:
        ctx.prec = DIGITS
        return (decimal.Decimal(x.numerator) / decimal.Decimal(x.denominator)).sqrt()


def _quotient(num: Fraction, den: decimal.Decimal) -> float:
    with decimal.localcontext() as ctx:
        ctx.prec = DIGITS
        return float(decimal.Decimal(num.numerator) / decimal.Decimal(num.denominator) / den)


def window_mean(x, n, less=None):
    """The mean of the last `n` values of x (of x − `less`, where given), rounded once: a column, NaN before the
    first full window."""
    (m, s), e = scaled(x, x if less is None else less)
    values = m if less is None else [None if a is None or b is None else a - b for a, b in zip(m, s)]
    scale = Fraction(2) ** e
    return _column(None if v is None else Fraction(v, int(n)) * scale for v in window_sums(values, n))


def written(x) -> Fraction:
    """A price as written: the shortest decimal that reads back as the double (a price on a decimal grid is its
    grid value, 10.05 and not the double nearest it)."""
    return Fraction(decimal.Decimal(repr(float(x))))


def written_sum(*columns):
    """The sum of the columns' written values at each row, exactly (None where a value is not finite): equal
    where the prices as written sum alike (three times the typical price from high, low and close)."""
    return [sum(map(written, vs)) if all(map(math.isfinite, vs)) else None for vs in zip(*columns)]


def correlation(xs, ys):
    """Pearson's correlation of two windows: (nΣxy − ΣxΣy) / √((nΣx² − (Σx)²)(nΣy² − (Σy)²)); None for a window of
    equal values."""
    (mx,), _ = scaled(xs)
    (my,), _ = scaled(ys)
    n = len(mx)
    sx, sy = sum(mx), sum(my)
    num = n * sum(x * y for x, y in zip(mx, my)) - sx * sy
    dx, dy = n * sum(x * x for x in mx) - sx * sx, n * sum(y * y for y in my) - sy * sy
    if dx == 0 or dy == 0:
        return None
    with decimal.localcontext() as ctx:
        ctx.prec = DIGITS
        return float(decimal.Decimal(num) / (_sqrt(Fraction(dx)) * _sqrt(Fraction(dy))))


def percent_b(xs, k):
    """(x − lower) / (upper − lower) of a window whose newest value is x, the band's ends at the mean ± k
    population deviations: 1/2 + (n·x − Σx) / (2k·√(nΣx² − (Σx)²)); None for a window of equal values."""
    (m,), _ = scaled(xs)
    n = len(m)
    d = n * sum(x * x for x in m) - sum(m) ** 2
    if d == 0:
        return None
    return float(Fraction(1, 2) + Fraction(n * m[-1] - sum(m)) / (2 * Fraction(k) * Fraction(_sqrt(Fraction(d)))))


def cmo(x, n):
    """Chande's momentum oscillator: 100 × (gains − losses) / (gains + losses) over the last `n` changes; 0.0
    for a window without change."""
    (m,), _ = scaled(x)
    d = [None] + [None if a is None or b is None else b - a for a, b in zip(m, m[1:])]
    gains = window_sums([None if v is None else max(v, 0) for v in d], n)
    losses = window_sums([None if v is None else max(-v, 0) for v in d], n)
    return _column(None if g is None else 0 if g + lo == 0 else Fraction(100 * (g - lo), g + lo)
                   for g, lo in zip(gains, losses))


def kurtosis(x, n):
    """Population excess kurtosis of the last `n` values: the fourth central moment over the squared variance,
    less 3, from the window's power sums; 0.0 for a window of equal values."""
    (m,), _ = scaled(x)
    n = int(n)
    sums = [window_sums([None if v is None else v ** k for v in m], n) for k in (1, 2, 3, 4)]
    out = []
    for s1, s2, s3, s4 in zip(*sums):
        if s1 is None:
            out.append(None)
            continue
        var = n * s2 - s1 * s1                                                       # n² · m2
        m4 = n ** 3 * s4 - 4 * n * n * s1 * s3 + 6 * n * s1 * s1 * s2 - 3 * s1 ** 4  # n⁴ · m4
        out.append(0 if var == 0 else Fraction(m4, var * var) - 3)
    return _column(out)


def rvi(o, h, lo, c, n):
    """The relative vigor index: the sums over `n` of (close − open) and (high − low), each weighted over 4 bars
    1, 2, 2, 1; the answer of the bar before where the range sum is 0."""
    (mo, mh, ml, mc), _ = scaled(o, h, lo, c)
    rows = len(mo)

    def smoothed(a):
        w = [None if r < 3 else a[r] + 2 * a[r - 1] + 2 * a[r - 2] + a[r - 3] for r in range(rows)]
        return window_sums(w, n)

    num = smoothed([b - a for a, b in zip(mo, mc)])
    den = smoothed([b - a for a, b in zip(ml, mh)])
    out, last = [], None
    for a, b in zip(num, den):
        if b is not None and b > 0:
            last = Fraction(a, b)
        out.append(last if b is not None else None)
    return _column(out)


def ultimate(h, lo, c, windows, flat_score):
    """The ultimate oscillator: 100 × Σ w · (Σ buying pressure / Σ true range) / Σ w over the (window, weight)
    pairs, a window whose true ranges sum to 0 scoring `flat_score`; the first bar's previous close is its own."""
    (mh, ml, mc), _ = scaled(h, lo, c)
    pc = mc[:1] + mc[:-1]
    bp = [b - min(a, p) for a, b, p in zip(ml, mc, pc)]
    tr = [max(a, p) - min(b, p) for a, b, p in zip(mh, ml, pc)]
    flat = Fraction(flat_score)
    weight = sum(w for _, w in windows)
    parts = []
    for n, w in windows:
        sb, st = window_sums(bp, n), window_sums(tr, n)
        # w · Σbp / Σtr as (numerator, denominator), in integers.
        parts.append([None if d is None else (w * flat.numerator, flat.denominator) if d == 0 else (w * b, d)
                      for b, d in zip(sb, st)])
    out = []
    for ps in zip(*parts):
        if None in ps:
            out.append(None)
            continue
        num, den = 0, 1
        for a, b in ps:
            num, den = num * b + a * den, den * b
        out.append(100 * num / (weight * den))      # one rounding: int / int is correctly rounded
    return _column(out)
