"""The Hilbert chain of the phase classes at 50 significant digits: each input
double taken as the rational it is, the kernel, the smoothed period and the
phase of the dominant cycle in the same order of operations as the classes,
with the sines and cosines of the table and the arctangents exact to the
working precision, and the constants as the decimals they are written as.

Where the doubles' answer is a rounding away from the exact one (a sum whose
sign is rounding, a period that rounds to the other whole number), this one
says so. Its tests take a value within 1e-45 of the terms it is made of as
the exact 0 it is; the phase takes the arctangent where the cosine sum is
above 1e-5 of the mean smoothed price, as ours does.

Also the inputs those checks run on: a walk that is not rounded to cents, and
a coin quoted in ticks of 1e-8 near 2.5e-5."""
from __future__ import annotations

import dataclasses
import math
import random
from decimal import Decimal as D, localcontext

PREC = 50


def _pi():
    # The series of the decimal module's documentation.
    with localcontext() as ctx:
        ctx.prec = PREC + 4
        lasts, t, s, n, na, d, da = 0, D(3), D(3), 1, 0, 0, 24
        while s != lasts:
            lasts = s
            n, na = n + na, na + 8
            d, da = d + da, da + 32
            t = (t * n) / d
            s += t
    return s


def _sin_cos(x):
    """(sin x, cos x) by their series; x in [0, 2 pi)."""
    with localcontext() as ctx:
        ctx.prec = PREC + 6
        out = []
        for s, i in ((x, 1), (D(1), 0)):
            term, lasts = s, None
            while s != lasts:
                lasts = s
                term = -term * x * x / ((i + 1) * (i + 2))
                i += 2
                s += term
            out.append(s)
    return out[0], out[1]


def datan(x):
    if x < 0:
        return -datan(-x)
    if x > 1:
        return PI / 2 - datan(1 / x)
    with localcontext() as ctx:
        ctx.prec = PREC + 6
        halvings = 0
        while x > D("0.1"):
            x = x / (1 + (1 + x * x).sqrt())
            halvings += 1
        s, term, n, lasts = x, x, 1, None
        while s != lasts:
            lasts = s
            term = -term * x * x
            n += 2
            s += term / n
        return s * 2 ** halvings


def datan2(y, x):
    if x > 0:
        return datan(y / x)
    if x < 0:
        return datan(y / x) + (PI if y >= 0 else -PI)
    return PI / 2 if y > 0 else (-PI / 2 if y < 0 else D(0))


with localcontext() as _ctx:
    _ctx.prec = PREC
    PI = _pi()
    TABLE = [[_sin_cos(2 * i * PI / p) for i in range(p)] for p in range(51)]
TINY = D("1e-45")
A, B = D("0.0962"), D("0.5769")


def _push(h, v, n):
    h.insert(0, v)
    del h[n:]


def _filter(h, g):
    return (((A * h[0] + B * h[2]) - B * h[4]) - A * h[6]) * g


@dataclasses.dataclass
class Phase:
    """One row's phase and what it is made of."""
    degrees: D
    period: int          # the whole period the sums ran over
    real: D              # the sine sum
    imag: D              # the cosine sum
    mean: D              # the mean magnitude of the smoothed prices summed
    smoothed_period: D

    @property
    def branch(self):
        """The cosine sum within 1e-5 of the mean smoothed price: 0 or 180 degrees, not the arctangent."""
        return abs(self.imag) <= D("1e-5") * self.mean


class Chain:
    """The kernel, the smoothed period and the last 50 smoothed prices."""

    def __init__(self):
        self.price, self.smooth, self.det, self.q1, self.i1, self.hist = [], [], [], [], [], []
        self.i2 = self.q2 = self.re = self.im = self.mag = self.period = self.sp = D(0)
        self.samples = 0

    def feed(self, x: float) -> bool:
        """True once the kernel has completed and 50 inputs are in: a phase is due."""
        x = D(x)
        self.samples += 1
        _push(self.price, x, 4)
        if len(self.price) < 4:
            return False
        p = self.price
        s = (((4 * x + 3 * p[1]) + 2 * p[2]) + p[3]) / 10
        _push(self.smooth, s, 7)
        _push(self.hist, s, 50)
        if len(self.smooth) < 7:
            return False
        g = D("0.075") * min(max(self.period, D(6)), D(50)) + D("0.54")
        h = self.smooth
        taps = (A * h[0], B * h[2], B * h[4], A * h[6])
        total = ((taps[0] + taps[1]) - taps[2]) - taps[3]
        _push(self.det, D(0) if abs(total) <= TINY * sum(abs(t) for t in taps) else total * g, 7)
        if len(self.det) < 7:
            return False
        q, i = _filter(self.det, g), self.det[3]
        _push(self.q1, q, 7)
        _push(self.i1, i, 7)
        if len(self.q1) < 7:
            return False
        ji, jq = _filter(self.i1, g), _filter(self.q1, g)
        i2p, q2p = self.i2, self.q2
        self.i2 = D("0.2") * (i - jq) + D("0.8") * i2p
        self.q2 = D("0.2") * (q + ji) + D("0.8") * q2p
        self.re = D("0.2") * (self.i2 * i2p + self.q2 * q2p) + D("0.8") * self.re
        self.im = D("0.2") * (self.i2 * q2p - self.q2 * i2p) + D("0.8") * self.im
        self.mag = D("0.2") * ((abs(self.i2) + abs(self.q2)) * (abs(i2p) + abs(q2p))) + D("0.8") * self.mag
        prev = self.period
        c = prev
        if abs(self.re) > TINY * self.mag and abs(self.im) > TINY * self.mag:
            c = 2 * PI / datan2(self.im, self.re)
        c = max(min(c, D("1.5") * prev), D("0.67") * prev)
        c = min(max(c, D(6)), D(50))
        self.period = D("0.8") * prev + D("0.2") * c
        self.sp = D("0.67") * self.sp + D("0.33") * self.period
        return self.samples >= 50

    def phase(self) -> Phase:
        sp, hist = self.sp, self.hist
        k = int(D("0.5") + sp)
        p = max(1, min(k, len(hist)))
        m = min(len(hist), p)
        real = sum((hist[i] * TABLE[p][i][0] for i in range(m)), D(0))
        imag = sum((hist[i] * TABLE[p][i][1] for i in range(m)), D(0))
        size = sum((abs(hist[i]) for i in range(m)), D(0))
        real = D(0) if abs(real) <= TINY * size else real
        imag = D(0) if abs(imag) <= TINY * size else imag
        mean = size / m
        if abs(imag) > D("1e-5") * mean:
            deg = datan(real / imag) * 180 / PI + 90
        else:
            deg = D(0) if real < 0 else D(180)
        deg = 360 / sp + deg
        if imag < 0:
            deg += 180
        if deg > 315:
            deg -= 360
        return Phase(deg, p, real, imag, mean, sp)


def phases(xs, rows=None) -> list:
    """The exact Phase of each row (None before the 50th input, and off `rows` where they are given)."""
    with localcontext() as ctx:
        ctx.prec = PREC
        chain, out = Chain(), []
        for j, x in enumerate(xs):
            due = chain.feed(float(x))
            out.append(chain.phase() if due and (rows is None or j in rows) else None)
    return out


def unrounded_walk(seed: int, n: int = 2500) -> list:
    """Closes of a random walk of about 1 % a bar from 100, kept as the doubles they come to."""
    rng = random.Random(seed)
    close, out = 100.0, []
    for _ in range(n):
        open_ = close * (1.0 + rng.gauss(0.0, 0.002))
        close = open_ * math.exp(rng.gauss(0.0, 0.01))
        out.append(close)
    return out


def coin(seed: int, n: int = 2500) -> list:
    """Closes of a coin on a tick of 1e-8 near 2.5e-5: a tick's move or none between bars, about 1 % in a bar, one
    bar in ten without a move; each the double nearest its decimal."""
    rng = random.Random(seed)
    last, out = 2500, []
    for _ in range(n):
        o = max(1, last + rng.choice((-1, 0, 0, 1)))
        last = o if rng.random() < 0.1 else max(1, round(o * math.exp(rng.gauss(0.0, 0.01))))
        out.append(last / 1e8)
    return out
