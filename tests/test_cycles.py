"""The cycle family. The filters and oscillators: HIGHPASS, RoofingFilter,
SuperSmoother, BANDPASS, Decycler, DecyclerOscillator, InstantaneousTrendline,
EVENBETTERSINE, AUTOCORRPGRAM, EmpiricalModeDecomposition, FisherTransform,
InverseFisherTransform, CenterOfGravity, CyberneticCycle, EhlersStochastic,
REFLEX, TRENDFLEX and CTI; and the Hilbert-transform family: HT_PHASOR,
HilbertDominantCycle, AdaptiveCycle, HT_DCPHASE, SineWave, HT_TRENDMODE, MAMA
and FAMA. For each: the contract, plain Python references (same order of
operations, the coefficients from Python's math; libm enters through the
coefficients and through atan2, atan and sin, so floats are compared within a
few units in the last place), edges, the high-pass overflow mend, the
constructor errors, and the Hilbert family and EVENBETTERSINE on the same data
in another unit (bit for bit), on a coin and on closes bouncing a tick apart."""
import math
import os
import subprocess
import sys
from decimal import Context, Decimal, localcontext
from fractions import Fraction

import numpy as np
import pytest
from brenzo import (
    AUTOCORRPGRAM, BANDPASS, CTI, EVENBETTERSINE, FAMA, HIGHPASS, HT_DCPHASE, HT_PHASOR, HT_TRENDMODE, MAMA, REFLEX,
    TRENDFLEX, AdaptiveCycle, CenterOfGravity, CyberneticCycle, Decycler, DecyclerOscillator, EhlersStochastic,
    EmpiricalModeDecomposition, FisherTransform, HilbertDominantCycle, InstantaneousTrendline, InverseFisherTransform,
    RoofingFilter, SineWave, SuperSmoother,
)
from harness import (
    AWKWARD_PRICES,
    MAX_PERIOD, MAX_PERIOD_TEXT, PERIOD_ZERO, Case, accepted_tests, class_signature, contract_tests, fma,
    invalid_parameter, invalid_period, random_walk, refusal_tests, ulps,
)
from harness import ALTERNATION_LEVEL, NEAR_FLAT_CYCLE, _scale, _tail, spike_variants
from test_momentum import WIDE

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools", "reference"))
import hilbert_exact  # noqa: E402

NAN, INF = math.nan, math.inf
TWO_PI = 6.283185307179586
HALF_MAX = 8.988465674311579e307

FILTERS = [
    Case("HIGHPASS", lambda: HIGHPASS()),
    Case("HIGHPASS(5)", lambda: HIGHPASS(5)),
    Case("RoofingFilter", lambda: RoofingFilter()),
    Case("RoofingFilter(2,3)", lambda: RoofingFilter(2, 3)),
    Case("SuperSmoother(10)", lambda: SuperSmoother(10)),
    Case("SuperSmoother(1)", lambda: SuperSmoother(1)),
    Case("BANDPASS", lambda: BANDPASS()),
    Case("BANDPASS(10,0.05)", lambda: BANDPASS(10, 0.05)),
    Case("Decycler(20)", lambda: Decycler(20)),
    Case("Decycler(2)", lambda: Decycler(2)),
    Case("DecyclerOscillator(10,30)", lambda: DecyclerOscillator(10, 30)),
    Case("InstantaneousTrendline(20)", lambda: InstantaneousTrendline(20)),
    Case("InstantaneousTrendline(1)", lambda: InstantaneousTrendline(1)),
    Case("EVENBETTERSINE", lambda: EVENBETTERSINE()),
    Case("EVENBETTERSINE(10,3)", lambda: EVENBETTERSINE(10, 3)),
    Case("AUTOCORRPGRAM", lambda: AUTOCORRPGRAM()),
    Case("AUTOCORRPGRAM(4,11)", lambda: AUTOCORRPGRAM(4, 11)),
    Case("EmpiricalModeDecomposition", lambda: EmpiricalModeDecomposition()),
    Case("EmpiricalModeDecomposition(30,0.5)", lambda: EmpiricalModeDecomposition(30, 0.5)),
    Case("EmpiricalModeDecomposition(1,1)", lambda: EmpiricalModeDecomposition(1, 1.0)),
    Case("FisherTransform(10)", lambda: FisherTransform(10)),
    Case("FisherTransform(1)", lambda: FisherTransform(1)),
    Case("InverseFisherTransform", lambda: InverseFisherTransform()),
    Case("InverseFisherTransform(0.01)", lambda: InverseFisherTransform(0.01)),
    Case("CenterOfGravity(10)", lambda: CenterOfGravity(10)),
    Case("CenterOfGravity(1)", lambda: CenterOfGravity(1)),
    Case("CyberneticCycle(10)", lambda: CyberneticCycle(10)),
    Case("EhlersStochastic(10)", lambda: EhlersStochastic(10)),
    Case("EhlersStochastic(1)", lambda: EhlersStochastic(1)),
    Case("REFLEX", lambda: REFLEX()),
    Case("REFLEX(1)", lambda: REFLEX(1)),
    Case("TRENDFLEX", lambda: TRENDFLEX()),
    Case("TRENDFLEX(5)", lambda: TRENDFLEX(5)),
    Case("CTI", lambda: CTI()),
    Case("CTI(2)", lambda: CTI(2)),
]

HILBERT = [
    Case("HT_PHASOR", lambda: HT_PHASOR(), width=2),
    Case("HilbertDominantCycle", lambda: HilbertDominantCycle()),
    Case("AdaptiveCycle", lambda: AdaptiveCycle()),
    Case("HT_DCPHASE", lambda: HT_DCPHASE()),
    Case("SineWave", lambda: SineWave()),
    Case("HT_TRENDMODE", lambda: HT_TRENDMODE()),
    Case("HT_TRENDMODE-cycle", lambda: HT_TRENDMODE(), data=lambda: [cycle_series()]),
    Case("MAMA", lambda: MAMA(), width=2),
    Case("MAMA(0.5,0.5)", lambda: MAMA(0.5, 0.5), width=2),
    Case("FAMA", lambda: FAMA()),
    Case("FAMA(1,0.01)", lambda: FAMA(1.0, 0.01)),
]

CASES = FILTERS + HILBERT

# Recursive filters carry the walk into a halt: their ringing decays there
# instead of starting from nothing, so they answer what the same walk and halt
# scaled answer, not what a fresh object does.
RINGING = "a recursive filter: its ringing from the walk decays through the halt"
REMEMBERS = {
    "HIGHPASS": RINGING,
    "RoofingFilter": RINGING,
    "SuperSmoother": RINGING,
    "BANDPASS": RINGING,
    "Decycler": RINGING,
    "DecyclerOscillator": RINGING,
    "InstantaneousTrendline": RINGING,
    "CyberneticCycle": RINGING,
    "EmpiricalModeDecomposition": "a band-pass recursion: its ringing from the walk decays through the halt",
    "EVENBETTERSINE": "a recursive high-pass and smoother: the wave of their decaying ringing",
    "EhlersStochastic": "its window holds a recursive roofing filter's decaying ringing",
    "AUTOCORRPGRAM": "powers smoothed over time and a decaying maximum, of a recursive filter's output",
    "FisherTransform": "a recursive smoothing of the range position, and half the previous answer",
    "REFLEX": "a recursive smoother and an exponential mean square",
    "TRENDFLEX": "a recursive smoother and an exponential mean square",
    "HilbertDominantCycle": "exponential averages of the Hilbert components and of the period",
    "AdaptiveCycle": "exponential averages of the Hilbert components and of the period",
    "HT_DCPHASE": "the smoothed period, from exponential averages of the walk's Hilbert components",
    "SineWave": "the smoothed period, from exponential averages of the walk's Hilbert components",
    "MAMA": "exponential averages whose factor follows the walk's phase",
    "FAMA": "exponential averages whose factor follows the walk's phase",
}
ABSOLUTE = {"InverseFisherTransform": "the hyperbolic tangent of the scaled price itself, not of a ratio"}

# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {
    "spike_left": {
        "HT_PHASOR": (
            "the Hilbert transform's gain reads its period, which is recursive and carries a spike on: 1e12 at row 200, row 225 answers -2.5064279250546515 where a fresh object answers -1.2707329684895936"),
        "HT_TRENDMODE": (
            "the Hilbert transform's smoothed period is recursive and carries a spike on: 1e12 at row 200, row 264 answers 0.0 where a fresh object answers 1.0"),
    },
}
# A near-flat tail after a walk (harness.spread_tests), where a fresh object
# answers otherwise. Both carry the walk by their definition (what they carry:
# test_phasor_carries_the_period_of_the_walk and
# test_trendmode_carries_the_period_and_the_count_of_the_walk below).
PENDING.setdefault("near_flat_tail", {}).update({
    'HT_PHASOR': "the Hilbert transform's gain reads its period, an average that carries the walk: "
                 "-0.008715098727105111 against -0.003997916999596782",
    'HT_TRENDMODE': "the smoothed period and the bars since the sines crossed carry the walk: "
                    "0.0 (cycle) where a fresh object answers 1.0 (trend)",
    'HT_TRENDMODE-cycle': "the smoothed period and the bars since the sines crossed carry the walk: "
                          "0.0 (cycle) where a fresh object answers 1.0 (trend)",
})
globals().update(contract_tests(CASES, pending=PENDING, remembers=REMEMBERS, absolute=ABSOLUTE))


# ---- plain Python references ----


def mid(a, b):
    if abs(a) <= HALF_MAX and abs(b) <= HALF_MAX:
        return (a + b) * 0.5
    return a * 0.5 + b * 0.5


def smoother_coefficients(length):
    w = 4.442882938158366 / length
    a1 = math.exp(-w)
    c2 = (a1 + a1) * math.cos(w)
    c3 = (-a1) * a1
    return (1.0 - c2) - c3, c2, c3


def highpass_alpha(w):
    return ((math.sin(w) + math.cos(w)) - 1.0) / math.cos(w)


class RefSmoother:
    def __init__(self, coefficients):
        self.c = coefficients
        self.x1 = self.f1 = self.f2 = None

    def step(self, x):
        c1, c2, c3 = self.c
        f = x
        if self.x1 is not None and self.f1 is not None and self.f2 is not None:
            f = (c1 * mid(self.x1, x) + c2 * self.f1) + c3 * self.f2
        self.f2, self.f1, self.x1 = self.f1, f, x
        return f


class RefTwoPole:
    """The two-pole high-pass."""

    def __init__(self, period):
        self.a = highpass_alpha(4.442212012175967 / period)
        self.x1 = self.x2 = None
        self.hp1 = self.hp2 = 0.0

    def step(self, x):
        a, hp = self.a, 0.0
        if self.x1 is not None and self.x2 is not None:
            k = a * -0.5 + 1.0
            hp = (((x - (self.x1 + self.x1)) + self.x2) * (k * k) + (2.0 * (1.0 - a)) * self.hp1) - (
                (1.0 - a) * (1.0 - a)
            ) * self.hp2
        self.hp2, self.hp1, self.x2, self.x1 = self.hp1, hp, self.x1, x
        return hp


class RefRoofing:
    """One-pole high-pass into a super smoother; an overflowing high-pass value is skipped."""

    def __init__(self, alpha, coefficients):
        self.a, self.x1, self.hp1 = alpha, None, 0.0
        self.smoother = RefSmoother(coefficients)

    def step(self, x):
        h = 0.0 if self.x1 is None else (self.a * -0.5 + 1.0) * (x - self.x1) + (1.0 - self.a) * self.hp1
        if not math.isfinite(h):
            return None
        self.x1, self.hp1 = x, h
        return self.smoother.step(h)


def run(step, xs):
    return [step(x) if math.isfinite(x) else None for x in xs]


def ref_super_smoother(xs, n):
    return run(RefSmoother(smoother_coefficients(float(n))).step, xs)


def ref_highpass(xs, n):
    return run(RefTwoPole(float(n)).step, xs)


def ref_decycler(xs, n):
    f = RefTwoPole(float(n))
    return run(lambda x: x - f.step(x), xs)


def ref_decycler_oscillator(xs, fast, slow):
    a, b = RefTwoPole(float(fast)), RefTwoPole(float(slow))

    def step(x):
        fv = x - a.step(x)
        return fv - (x - b.step(x))

    return run(step, xs)


def ref_roofing(xs, lp, hp):
    return run(RefRoofing(highpass_alpha(TWO_PI / hp), smoother_coefficients(float(lp))).step, xs)


def ref_bandpass(xs, n, bw, angle=None):
    p = float(n)
    g = 1.0 / math.cos((12.566370614359172 * bw) / p if angle is None else angle)
    alpha = g - math.sqrt(g * g - 1.0)
    beta = math.cos(TWO_PI / p)
    st = {"x1": None, "x2": None, "bp1": 0.0, "bp2": 0.0}

    def step(x):
        bp = 0.0
        if st["x2"] is not None:
            bp = ((x - st["x2"]) * ((1.0 - alpha) * 0.5) + ((1.0 + alpha) * beta) * st["bp1"]) - alpha * st["bp2"]
        st.update(bp2=st["bp1"], bp1=bp, x2=st["x1"], x1=x)
        return bp

    return step


def ref_trendline(xs, n):
    a = 2.0 / (float(n) + 1.0)
    st = {"n": 0, "p1": None, "p2": None, "t1": None, "t2": None}

    def step(x):
        st["n"] += 1
        p1, p2, t1, t2 = st["p1"], st["p2"], st["t1"], st["t2"]
        if st["n"] > 6:
            k0, k1, k2 = (a * a) * -0.25 + a, (0.5 * a) * a, (-0.75 * a) * a + a
            u = (p1 * k1 + x * k0) - p2 * k2
            t = ((2.0 * (1.0 - a)) * t1 + u) - ((1.0 - a) * (1.0 - a)) * t2
        else:
            q1 = x if p1 is None else p1
            q2 = x if p2 is None else p2
            t = ((x + (q1 + q1)) + q2) * 0.25
        st.update(p2=p1, p1=x, t2=t1, t1=t)
        return t

    return run(step, xs)


def ref_even_better_sine(xs, hp_period=40, ssf_length=10):
    v = TWO_PI / float(hp_period)
    alpha1 = (1.0 - math.sin(v)) / math.cos(v)
    k = mid(1.0, alpha1)
    smoother = RefSmoother(smoother_coefficients(float(ssf_length)))
    st = {"x1": None, "hp1": 0.0, "filt": []}

    def step(x):
        a = 0.0 if st["x1"] is None else alpha1 * st["hp1"] + (x - st["x1"]) * k
        if not math.isfinite(a):
            return None
        st["x1"], st["hp1"] = x, a
        filt = st["filt"]
        filt.insert(0, smoother.step(a))
        del filt[3:]
        if len(filt) < 3:
            return None
        f0, f1, f2 = filt
        p = ((f2 * f2) + ((f1 * f1) + (f0 * f0))) / 3.0
        if not p > 0.0:
            return 0.0
        w = ((f2 + (f0 + f1)) / 3.0) / math.sqrt(p)
        return min(max(w, -1.0), 1.0)

    return run(step, xs)


def ref_autocorrpgram(xs, m=10, big_m=48):
    roofing = RefRoofing(highpass_alpha(TWO_PI / float(big_m)), smoother_coefficients(10.0))
    ring, power, st = [], [0.0] * (big_m + 1), {"max": 0.0}

    def step(x):
        y = roofing.step(x)
        if y is None:
            return None
        ring.append(y)
        del ring[: -(big_m + 3)]
        if len(ring) < big_m + 3:
            return None
        x0, x1, x2 = ring[-1], ring[-2], ring[-3]
        sx, sxx = ((0.0 + x0) + x1) + x2, x2 * x2 + (x1 * x1 + x0 * x0)
        corr = [0.0] * (big_m + 1)
        for lag in range(3, big_m + 1):
            y0, y1, y2 = ring[-1 - lag], ring[-2 - lag], ring[-3 - lag]
            sy, syy = ((0.0 + y0) + y1) + y2, y2 * y2 + (y1 * y1 + y0 * y0)
            sxy = x2 * y2 + (x1 * y1 + (x0 * y0 + 0.0))
            d = (3.0 * syy - sy * sy) * (3.0 * sxx - sx * sx)
            corr[lag] = (3.0 * sxy - sy * sx) / math.sqrt(d) if d > 0.0 else 0.0
        st["max"] = st["max"] * 0.995
        for p in range(m, big_m + 1):
            c = s = 0.0
            for n in range(3, big_m + 1):
                t = (n * TWO_PI) / p
                c = c + corr[n] * math.cos(t)
                s = s + corr[n] * math.sin(t)
            q = s * s + c * c
            power[p] = power[p] * 0.8 + (q * 0.2) * q
            if power[p] > st["max"]:
                st["max"] = power[p]
        dc = float(m)
        if st["max"] > 0.0:
            num = den = 0.0
            for p in range(m, big_m + 1):
                v = power[p] / st["max"]
                if v >= 0.5:
                    num, den = num + p * v, den + v
            if den > 0.0:
                dc = min(max(num / den, float(m)), float(big_m))
        return dc

    return run(step, xs)


def ref_emd(xs, n=20, fraction=0.1):
    """Trend values and the (upper, lower) thresholds after each input."""
    bp_step = ref_bandpass(None, n, None, angle=1.2566370614359172 / float(n))
    st = {"bp1": 0.0, "bp2": 0.0, "peak": 0.0, "valley": 0.0, "upper": 0.0, "lower": 0.0}
    windows = {"band": ([], 2 * n), "peak": ([], 50), "valley": ([], 50)}
    sums = {"band": 0.0, "peak": 0.0, "valley": 0.0}
    out, thresholds = [], []

    def push(name, v):
        w, cap = windows[name]
        if len(w) == cap:
            sums[name] = sums[name] - w.pop(0)
        w.append(v)
        sums[name] = v + sums[name]

    for x in xs:
        if math.isfinite(x):
            bp = bp_step(x)
            bp1, bp2 = st["bp1"], st["bp2"]
            if bp1 > bp and bp1 > bp2:
                st["peak"] = bp1
            if bp > bp1 and bp2 > bp1:
                st["valley"] = bp1
            st["bp2"], st["bp1"] = bp1, bp
            push("band", bp)
            push("peak", st["peak"])
            push("valley", st["valley"])
            if len(windows["band"][0]) == 2 * n and len(windows["peak"][0]) == 50:
                st["upper"] = (fraction * sums["peak"]) / 50.0
                st["lower"] = (fraction * sums["valley"]) / 50.0
                out.append(sums["band"] / float(2 * n))
            else:
                out.append(None)
        else:
            out.append(None)
        thresholds.append((st["upper"], st["lower"]))
    return out, thresholds


def window_ref(xs, n, f):
    """f over the last n finite inputs, once n are held."""
    window, out = [], []
    for x in xs:
        if not math.isfinite(x):
            out.append(None)
            continue
        window.append(x)
        del window[:-n]
        out.append(f(window) if len(window) == n else None)
    return out


def ref_fisher(xs, n):
    st = {"s": 0.0, "last": None}

    def f(w):
        x, hi, lo = w[-1], max(w), min(w)
        v = fma((x - lo) / (hi - lo), 2.0, -1.0) if hi - lo > 0 else 0.0
        m = min(max(fma(v, 0.33, st["s"] * 0.67), -0.999), 0.999)
        st["s"] = m
        o = 0.0 if st["last"] is None else st["last"] * 0.5
        st["last"] = fma(math.log((m + 1.0) / (1.0 - m)), 0.5, o)
        return st["last"]

    return window_ref(xs, n, f)


def ref_center_of_gravity(xs, n):
    def f(w):
        num = den = 0.0
        for k, v in enumerate(reversed(w)):
            num = num + (k + 1.0) * v
            den = den + v
        return (float(n) + 1.0) * 0.5 - num / den if abs(den) > 2.220446049250313e-16 else 0.0

    return window_ref(xs, n, f)


def ref_cybernetic(xs, n):
    a = 2.0 / (float(n) + 1.0)
    p, s, c = [], [], []

    def step(x):
        sm = (p[2] + ((p[1] + p[1]) + ((p[0] + p[0]) + x))) / 6.0 if len(p) == 3 else x
        if len(s) == 2 and len(c) == 2:
            d = s[1] + (sm - (s[0] + s[0]))
            h, b = -0.5 * a + 1.0, -a + 1.0
            cycle = (d * (h * h) + c[0] * (2.0 * b)) - c[1] * (b * b)
        else:
            q1 = p[0] if p else x
            q2 = p[1] if len(p) > 1 else x
            cycle = ((x - (q1 + q1)) + q2) * 0.25
        p.insert(0, x)
        s.insert(0, sm)
        c.insert(0, cycle)
        del p[3:], s[2:], c[2:]
        return cycle

    return run(step, xs)


def ref_ehlers_stochastic(xs, n):
    roofing = RefRoofing(0.1230235370072432, (0.2531948016118099, 1.1580458998309644, -0.4112407014427743))
    window, st = [], {"raw": None}

    def step(x):
        y = roofing.step(x)
        if y is None:
            return None
        window.append(y)
        del window[:-n]
        if len(window) < n:
            return None
        hi, lo = max(window), min(window)
        o = fma((y - lo) / (hi - lo), 2.0, -1.0) if hi - lo > 0 else 0.0
        r = o if st["raw"] is None else mid(st["raw"], o)
        st["raw"] = o
        return r

    return run(step, xs)


def ref_flex(xs, n, reflex):
    smoother = RefSmoother(smoother_coefficients(float(n) * 0.5))
    window, st = [], {"ms": 0.0}

    def step(x):
        window.append(smoother.step(x))
        del window[: -(n + 1)]
        if len(window) < n + 1:
            return None
        newest = window[-1]
        total = 0.0
        if reflex:
            slope = (window[0] - newest) / n
            for i in range(1, n + 1):
                total = (((i * slope) + newest) - window[-1 - i]) + total
        else:
            for i in range(1, n + 1):
                total = (newest - window[-1 - i]) + total
        dev = total / n
        st["ms"] = st["ms"] * 0.96 + (0.04 * dev) * dev
        return dev / math.sqrt(st["ms"]) if st["ms"] > 0.0 else 0.0

    return run(step, xs)


def ref_cti(xs, n):
    def f(w):
        nf = float(n)
        total = -0.0
        for v in w:
            total = total + v
        mean = total / nf
        sx = sxx = sxy = 0.0
        for i, v in enumerate(w):
            d = v - mean
            sx, sxx, sxy = sx + d, sxx + d * d, sxy + i * d
        a = (nf - 1.0) * nf
        si, sii = 0.5 * a, ((nf + nf) - 1.0) * a / 6.0
        h = (nf * sxx - sx * sx) * (nf * sii - si * si)
        if h == 0.0:
            return 0.0
        r = (sxy * nf - si * sx) / math.sqrt(h)
        return r if math.isnan(r) else min(max(r, -1.0), 1.0)

    return window_ref(xs, n, f)


def assert_exact(got, want, what=""):
    assert len(got) == len(want)
    for i, (g, w) in enumerate(zip(got, want)):
        assert (g is None and w is None) or (g is not None and w is not None and ulps(g, w) == 0), (
            f"{what} {i}: {g!r} vs {w!r}"
        )


def halted(xs, at, length):
    """xs to row `at`, then its last value again `length` times."""
    head = list(xs[:at])
    return head + [head[-1]] * length


def wave(n=300, period=20.0, seed=3):
    rng = np.random.default_rng(seed)
    t = np.arange(n)
    return 100.0 + 5.0 * np.sin(2 * math.pi * t / period) + rng.normal(0.0, 0.5, n) + 0.02 * t


SERIES = {"walk": random_walk(300), "wave": wave()}

# (id, make, reference, libm-free: compared bit for bit)
REFERENCES = [
    ("HIGHPASS(48)", lambda: HIGHPASS(48), lambda xs: ref_highpass(xs, 48), False),
    ("RoofingFilter(10,48)", lambda: RoofingFilter(), lambda xs: ref_roofing(xs, 10, 48), False),
    ("RoofingFilter(3,7)", lambda: RoofingFilter(3, 7), lambda xs: ref_roofing(xs, 3, 7), False),
    ("SuperSmoother(10)", lambda: SuperSmoother(10), lambda xs: ref_super_smoother(xs, 10), False),
    ("SuperSmoother(3)", lambda: SuperSmoother(3), lambda xs: ref_super_smoother(xs, 3), False),
    ("BANDPASS", lambda: BANDPASS(), lambda xs: run(ref_bandpass(xs, 20, 0.3), xs), False),
    ("BANDPASS(7,0.6)", lambda: BANDPASS(7, 0.6), lambda xs: run(ref_bandpass(xs, 7, 0.6), xs), False),
    ("Decycler(20)", lambda: Decycler(20), lambda xs: ref_decycler(xs, 20), False),
    ("DecyclerOscillator(10,30)", lambda: DecyclerOscillator(10, 30),
     lambda xs: ref_decycler_oscillator(xs, 10, 30), False),
    ("InstantaneousTrendline(20)", lambda: InstantaneousTrendline(20), lambda xs: ref_trendline(xs, 20), True),
    ("InstantaneousTrendline(3)", lambda: InstantaneousTrendline(3), lambda xs: ref_trendline(xs, 3), True),
    ("EVENBETTERSINE", lambda: EVENBETTERSINE(), lambda xs: ref_even_better_sine(xs), False),
    ("EVENBETTERSINE(15,4)", lambda: EVENBETTERSINE(15, 4), lambda xs: ref_even_better_sine(xs, 15, 4), False),
    ("AUTOCORRPGRAM", lambda: AUTOCORRPGRAM(), lambda xs: ref_autocorrpgram(xs), False),
    ("AUTOCORRPGRAM(5,14)", lambda: AUTOCORRPGRAM(5, 14), lambda xs: ref_autocorrpgram(xs, 5, 14), False),
    ("FisherTransform(9)", lambda: FisherTransform(9), lambda xs: ref_fisher(xs, 9), False),
    ("CenterOfGravity(10)", lambda: CenterOfGravity(10), lambda xs: ref_center_of_gravity(xs, 10), True),
    ("CyberneticCycle(8)", lambda: CyberneticCycle(8), lambda xs: ref_cybernetic(xs, 8), True),
    ("EhlersStochastic(10)", lambda: EhlersStochastic(10), lambda xs: ref_ehlers_stochastic(xs, 10), True),
    ("REFLEX(20)", lambda: REFLEX(20), lambda xs: ref_flex(xs, 20, True), False),
    ("REFLEX(5)", lambda: REFLEX(5), lambda xs: ref_flex(xs, 5, True), False),
    ("TRENDFLEX(20)", lambda: TRENDFLEX(20), lambda xs: ref_flex(xs, 20, False), False),
    ("CTI(20)", lambda: CTI(20), lambda xs: ref_cti(xs, 20), False),
    ("CTI(3)", lambda: CTI(3), lambda xs: ref_cti(xs, 3), False),
]


@pytest.mark.parametrize("name", SERIES)
@pytest.mark.parametrize("make, ref, exact", [r[1:] for r in REFERENCES], ids=[r[0] for r in REFERENCES])
def test_matches_reference(make, ref, exact, name):
    xs = dirty(SERIES[name])
    (assert_exact if exact else assert_close)(updates(make(), xs), ref(xs), name)


@pytest.mark.parametrize("make, n, fraction", [(EmpiricalModeDecomposition, 20, 0.1),
                                               (lambda: EmpiricalModeDecomposition(30, 0.7), 30, 0.7),
                                               (lambda: EmpiricalModeDecomposition(5, 1.0), 5, 1.0)])
def test_emd_trend_and_thresholds_match_reference(make, n, fraction):
    xs = dirty(wave(400, period=15.0))
    want, thresholds = ref_emd(xs, n, fraction)
    obj = make()
    got = []
    for x, (up, lo) in zip(xs, thresholds):
        got.append(obj.update(x))
        assert ulps(obj.upper, up) <= ULPS or abs(obj.upper - up) <= 1e-13
        assert ulps(obj.lower, lo) <= ULPS or abs(obj.lower - lo) <= 1e-13
    assert_close(got, want)
    assert obj.upper > 0.0 > obj.lower


# ---- the high-pass overflow mend ----
# One input whose high-pass value overflows is skipped like a non-finite
# input: the state stays as it was and later inputs keep answering.

MENDED = [
    ("RoofingFilter", RoofingFilter),
    ("EhlersStochastic(10)", lambda: EhlersStochastic(10)),
    ("EVENBETTERSINE", EVENBETTERSINE),
    ("AUTOCORRPGRAM", AUTOCORRPGRAM),
]


@pytest.mark.parametrize("make", [m[1] for m in MENDED], ids=[m[0] for m in MENDED])
def test_high_pass_overflow_is_skipped(make):
    clean = list(random_walk(200))
    clean[120] = 1.7e308  # accepted: its high-pass value is large but finite
    spoiled = clean[:121] + [-1.7e308] + clean[121:]  # x - x1 overflows to -inf
    ref = make().batch(clean)
    obj = make()
    out = obj.batch(spoiled)
    assert math.isnan(out[121])
    kept = list(out[:121]) + list(out[122:])
    assert [ulps(a, b) == 0 or (math.isnan(a) and math.isnan(b)) for a, b in zip(kept, ref)] == [True] * 200
    # The series survives: answers keep coming after the overflowing input.
    assert all(math.isfinite(v) for v in out[-20:])
    assert obj.update(100.0) is not None
    # update refuses the same input the same way and leaves the state alone.
    a, b = make(), make()
    a.batch(clean[:121])
    b.batch(clean[:121])
    assert a.update(-1.7e308) is None
    assert a.batch(clean[121:]).tolist() == b.batch(clean[121:]).tolist()


@pytest.mark.parametrize("case", FILTERS, ids=[c.id for c in FILTERS])
def test_extreme_inputs_never_fail(case):
    # Inputs near the largest finite magnitude may turn a filter's state
    # infinite or NaN (kept as is, except for the high-pass skip above), but
    # every input is answered without an error, by batch and by update alike.
    xs = [1.7e308, -1.7e308, 1e308, 5.0, -1e308, 1.7e308, 3.0] * 20
    obj = case.make()
    out = obj.batch(xs)
    assert len(out) == len(xs)
    ref = case.make()
    got = [ref.update(x) for x in xs]
    assert [None if math.isnan(v) else v for v in out] == [None if v is None or math.isnan(v) else v for v in got]


def test_highpass_answers_an_overflowing_result():
    obj = HIGHPASS(48)
    obj.batch([0.0, 1.7e308])
    assert obj.update(-1.7e308) == -INF
    assert obj.is_ready()


def test_diverging_short_windows_answer_without_failing():
    # Accepted although their recursions grow without bound.
    xs = list(random_walk(3000))
    for obj in (BANDPASS(2), Decycler(1), HIGHPASS(1)):
        out = obj.batch(xs)
        assert len(out) == len(xs)
        assert not all(math.isfinite(v) for v in out) or max(abs(v) for v in out) > 1e100
        assert obj.is_ready()


# ---- values from the formulas ----


def test_super_smoother_first_values():
    c1, c2, c3 = smoother_coefficients(10.0)
    assert abs(c1 - 0.2531948) < 1e-7 and abs(c2 - 1.1580459) < 1e-7 and abs(c3 + 0.4112407) < 1e-7
    out = updates(SuperSmoother(10), [1.0, 2.0, 3.0])
    assert out[:2] == [1.0, 2.0]
    assert ulps(out[2], (c1 * 2.5 + c2 * 2.0) + c3 * 1.0) <= ULPS
    assert abs(out[2] - 2.5378) < 1e-4


def test_highpass_and_roofing_hand_values():
    out = updates(HIGHPASS(48), [1.0, 2.0, 4.0, 8.0])
    assert out[:2] == [0.0, 0.0]
    assert f"{out[2]:.12g}" == "0.913445179489" and f"{out[3]:.12g}" == "3.49207629557"
    assert updates(RoofingFilter(10, 48), [1.0, 2.0]) == [0.0, 0.9384882314963784]


@pytest.mark.parametrize(
    "make",
    [HIGHPASS, RoofingFilter, BANDPASS, lambda: DecyclerOscillator(10, 30), lambda: EhlersStochastic(5), CTI,
     lambda: CenterOfGravity(4), lambda: FisherTransform(4), lambda: CyberneticCycle(5), EVENBETTERSINE,
     EmpiricalModeDecomposition, REFLEX, TRENDFLEX],
    ids=["HIGHPASS", "RoofingFilter", "BANDPASS", "DecyclerOscillator", "EhlersStochastic", "CTI",
         "CenterOfGravity", "FisherTransform", "CyberneticCycle", "EVENBETTERSINE", "EMD", "REFLEX", "TRENDFLEX"],
)
def test_constant_series_answers_zero(make):
    obj = make()
    out = obj.batch([3.0] * 120)
    w = obj.warmup_period()
    assert all(math.isnan(v) for v in out[: w - 1])
    assert set(out[w - 1:]) == {0.0}


def test_constant_series_autocorrpgram_answers_min_period():
    out = AUTOCORRPGRAM().batch([50.0] * 80)
    assert all(math.isnan(v) for v in out[:50])
    assert set(out[50:]) == {10.0}
    assert set(AUTOCORRPGRAM(6, 30).batch([50.0] * 80)[32:]) == {6.0}


def test_autocorrpgram_finds_a_period_twenty_sine():
    t = np.arange(400)
    out = AUTOCORRPGRAM().batch(100.0 + 10.0 * np.sin(2 * math.pi * t / 20.0))
    assert all(20.0 <= v <= 20.5 for v in out[250:])
    assert all(10.0 <= v <= 48.0 for v in out[50:])


@pytest.mark.parametrize("big_m, tabled", [(260, True), (262, False)])
def test_autocorrpgram_with_and_without_table(big_m, tabled):
    # 251 * 258 = 64758 pairs fit the table; 253 * 260 = 65780 are computed per input.
    assert ((big_m - 10 + 1) * (big_m - 2) <= 65536) == tabled
    xs = list(wave(big_m + 8, period=31.0))
    assert_close(updates(AUTOCORRPGRAM(10, big_m), xs), ref_autocorrpgram(xs, 10, big_m))


def test_autocorrpgram_window_limit():
    # A large max_period is built (without the table) ...
    obj = AUTOCORRPGRAM(10, 100_000)
    assert obj.warmup_period() == 100_003 and obj.update(1.0) is None
    # ... up to the window limit; above it nothing is allocated ...
    with pytest.raises(ValueError) as refused:
        AUTOCORRPGRAM(10, MAX_PERIOD + 1)
    assert str(refused.value) == MAX_PERIOD_TEXT
    # ... and at the limit storage that cannot be had is a MemoryError, never a crash.
    code = (
        "import resource\n"
        "import brenzo\n"
        "size = int(open('/proc/self/statm').read().split()[0]) * resource.getpagesize()\n"
        "resource.setrlimit(resource.RLIMIT_AS, (size + (32 << 20), resource.RLIM_INFINITY))\n"
        "try:\n"
        "    brenzo.AUTOCORRPGRAM(10, 16777216)\n"
        "except MemoryError:\n"
        "    print('memory error')\n"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "memory error"


def test_bandpass_and_decycler_coefficients_by_their_effect():
    # BANDPASS answers 0.0 twice; Decycler answers its inputs while the second difference is 0.
    assert updates(BANDPASS(), [5.0, 7.0]) == [0.0, 0.0]
    assert updates(Decycler(20), [float(i) for i in range(1, 40)]) == [float(i) for i in range(1, 40)]
    assert updates(Decycler(20), [3.0, 9.0]) == [3.0, 9.0]
    assert updates(DecyclerOscillator(10, 30), [3.0, 9.0]) == [0.0, 0.0]
    assert set(DecyclerOscillator(5, 9).batch([2.0 * i for i in range(50)])) == {0.0}
    # BANDPASS(2) has beta = -1 and alpha about -6.3138; a decycler of length 1 has alpha about 8.357.
    assert abs(highpass_alpha(4.442212012175967 / 1.0) - 8.357) < 1e-3
    g = 1.0 / math.cos(12.566370614359172 * 0.3 / 2.0)
    assert abs((g - math.sqrt(g * g - 1.0)) + 6.3138) < 1e-4


def test_trendline_start_and_period_one():
    assert updates(InstantaneousTrendline(20), [4.0, 8.0]) == [4.0, 6.0]
    assert updates(InstantaneousTrendline(5), [1.0, 2.0, 3.0]) == [1.0, 1.5, 2.0]
    xs = [1.0, 4.0, 2.0, 8.0, 5.0, 7.0, 3.0, 9.0, 6.0]
    out = updates(InstantaneousTrendline(1), xs)
    # alpha 1: the recursion is 0.75 x + 0.5 x[1] - 0.25 x[2] from the seventh input on.
    for i in range(6, 9):
        assert out[i] == (xs[i - 1] * 0.5 + xs[i] * 0.75) - xs[i - 2] * 0.25


def test_even_better_sine_first_values_and_range():
    obj = EVENBETTERSINE()
    assert updates(obj, [1.0, 2.0]) == [None, None]
    assert obj.update(3.0) is not None
    out = EVENBETTERSINE(8, 2).batch(random_walk(500))
    assert all(-1.0 <= v <= 1.0 for v in out[2:])


def test_fisher_transform_hand_values():
    assert [None if v is None else round(v, 6) for v in updates(FisherTransform(3), [1, 2, 3, 4, 5])] == [
        None, None, 0.342828, 0.791374, 1.261493]
    assert ulps(updates(FisherTransform(3), [1.0, 2.0, 3.0])[2], fma(math.log(1.33 / 0.67), 0.5, 0.0)) <= ULPS
    assert set(FisherTransform(1).batch(random_walk(50))) == {0.0}
    rising = FisherTransform(5).batch([float(i) for i in range(300)])
    assert abs(rising[-1] - math.log(1999.0)) < 1e-9


def test_center_of_gravity_and_cybernetic_hand_values():
    assert updates(CenterOfGravity(3), [1.0, 2.0, 3.0]) == [None, None, 0.33333333333333326]
    assert updates(CenterOfGravity(3), [-1.0, 0.0, 1.0])[2] == 0.0
    assert updates(CenterOfGravity(2), [1.0, -1.0])[1] == 0.0
    out = updates(CyberneticCycle(5), [1.0, 2.0, 3.0, 4.0, 5.0, 6.0])
    assert out[:2] == [0.0, 0.5]
    assert out[2:4] == pytest.approx([2.0 / 3.0, -0.375], rel=1e-15)
    assert abs(out[4] - 0.245370) < 1e-6 and abs(out[5] - 0.493827) < 1e-6
    assert updates(CyberneticCycle(9), [1.0, 3.0]) == [0.0, 1.0]


def test_ehlers_stochastic_rising_series():
    assert updates(EhlersStochastic(3), [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]) == [None, None, 1.0, 1.0, 1.0, 1.0]
    assert set(EhlersStochastic(3).batch([float(i) for i in range(1, 40)])[2:]) == {1.0}


def test_inverse_fisher_values():
    assert InverseFisherTransform().update(0.5) == math.tanh(0.5)
    assert InverseFisherTransform(2.0).update(0.5) == math.tanh(1.0)
    assert InverseFisherTransform(10.0).update(1e308) == 1.0
    assert InverseFisherTransform(10.0).update(-1e308) == -1.0


def test_flex_hand_values():
    assert updates(TRENDFLEX(1), [1.0, 2.0]) == [None, 5.0]
    assert updates(REFLEX(1), [1.0, 2.0]) == [None, 0.0]
    assert set(REFLEX(4).batch([0.0] * 30)[4:]) == {0.0}
    assert REFLEX(20).warmup_period() == 21
    out = updates(REFLEX(20), list(random_walk(21)))
    assert out[:20] == [None] * 20 and isinstance(out[20], float)


def test_cti_hand_values():
    assert updates(CTI(2), [1.0, 2.0]) == [None, 1.0]
    assert updates(CTI(2), [2.0, 1.0]) == [None, -1.0]
    assert updates(CTI(3), [1.0, 2.0, 3.0]) == [None, None, 1.0]
    assert updates(CTI(3), [3.0, 2.0, 1.0])[2] == -1.0
    assert CTI().update(0.1) is None and CTI().batch([0.1] * 20)[19] == 0.0


def test_emd_warmup_zero_input_and_peaks():
    assert EmpiricalModeDecomposition().warmup_period() == 50
    assert EmpiricalModeDecomposition(30).warmup_period() == 60
    assert EmpiricalModeDecomposition(25).warmup_period() == 50
    assert EmpiricalModeDecomposition(26).warmup_period() == 52
    obj = EmpiricalModeDecomposition()
    assert obj.upper == 0.0 and obj.lower == 0.0
    out = obj.batch([7.0] * 60)
    assert all(math.isnan(v) for v in out[:49]) and set(out[49:]) == {0.0}
    assert obj.upper == 0.0 and obj.lower == 0.0
    # Peaks and valleys need a middle output strictly above (below) both neighbours; a
    # series of plateaus checks the strict comparisons against the reference.
    xs = [0.0, 0.0, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0] * 10
    want, thresholds = ref_emd(xs, 3, 1.0)
    obj = EmpiricalModeDecomposition(3, 1.0)
    assert_close(updates(obj, xs), want)
    assert (obj.upper, obj.lower) == thresholds[-1]
    obj.reset()
    assert obj.upper == 0.0 and obj.lower == 0.0 and obj.fraction == 1.0 and obj.period == 3


# ---- flat data: constant prices and halts after motion ----

# Prices whose sums and products do not cancel exactly when computed.
AWKWARD = AWKWARD_PRICES
FLEX = [REFLEX, TRENDFLEX, lambda: TRENDFLEX(5), lambda: REFLEX(1), lambda: REFLEX(200), lambda: TRENDFLEX(1000)]
FLEX_IDS = ["REFLEX", "TRENDFLEX", "TRENDFLEX(5)", "REFLEX(1)", "REFLEX(200)", "TRENDFLEX(1000)"]


@pytest.mark.parametrize("price", AWKWARD + (100.0, -7.77))
@pytest.mark.parametrize("make", FLEX, ids=FLEX_IDS)
def test_flex_of_equal_prices_is_zero_at_every_price(make, price):
    # Equal prices smooth to equal values, so every deviation is 0, the mean
    # square stays 0 and the answer is 0.0 (REFLEX at 0.3 answered 1.000012,
    # TRENDFLEX(5) at 100.0 answered -5.0, from the smoother's rounding).
    obj = make()
    w = obj.warmup_period()
    out = obj.batch([price] * (w + 300))
    assert all(math.isnan(v) for v in out[: w - 1])
    assert set(out[w - 1:]) == {0.0}


@pytest.mark.parametrize("make", FLEX[:3], ids=FLEX_IDS[:3])
def test_flex_in_a_long_halt_decays_to_zero(make):
    # The smoother's ringing from the walk dies out geometrically in a halt,
    # and with it the deviation and the answer; what the rounding of the price
    # level leaves once the ringing is gone is no deviation: 0.0, however long
    # the halt lasts (on this walk the residues answered about 1.0).
    walk = list(random_walk(300, seed=1) * 0.9212)
    out = make().batch(halted(walk, 300, 3000))[300:]
    assert out[0] != 0.0
    assert set(out[-2500:]) == {0.0}


@pytest.mark.parametrize("n", [1, 3, 10, 14, 50])
def test_center_of_gravity_of_equal_inputs_is_zero(n):
    # A window of equal inputs balances at its centre: 0.0 at every price
    # (the sums left -8.9e-16 for 14 x 92.12).
    for price in AWKWARD + (100.0, -7.77):
        out = CenterOfGravity(n).batch([price] * (n + 50))
        assert set(out[n - 1:]) == {0.0}
    # A halt after motion: 0.0 once the window holds only the halt; the
    # window before it, one older value and n - 1 equal ones, answers the
    # formula, here in exact arithmetic.
    walk = list(random_walk(100))
    xs = halted(walk, 100, 60)
    out = CenterOfGravity(n).batch(xs)
    assert set(out[100 + n - 2:]) == {0.0}
    if n >= 3:
        window = [Fraction(v) for v in xs[100 - 2: 100 + n - 2]]
        num = sum((k + 1) * v for k, v in enumerate(reversed(window)))
        want = Fraction(n + 1, 2) - num / sum(window)
        assert want != 0 and abs(out[100 + n - 3] - float(want)) < 1e-12


# ---- surface ----

SURFACE = [
    (HIGHPASS(), "HighpassFilter", "HIGHPASS(period=48)", {"period": 48}),
    (RoofingFilter(), "RoofingFilter", "RoofingFilter(lp_period=10, hp_period=48)", {"periods": (10, 48)}),
    (SuperSmoother(7), "SuperSmoother", "SuperSmoother(period=7)", {"period": 7, "value": None}),
    (BANDPASS(), "BandpassFilter", "BANDPASS(period=20, bandwidth=0.3)", {"params": (20, 0.3), "value": None}),
    (Decycler(9), "Decycler", "Decycler(period=9)", {"period": 9, "value": None}),
    (DecyclerOscillator(3, 8), "DecyclerOscillator", "DecyclerOscillator(fast=3, slow=8)", {"periods": (3, 8)}),
    (InstantaneousTrendline(4), "InstantaneousTrendline", "InstantaneousTrendline(period=4)",
     {"period": 4, "value": None}),
    (EVENBETTERSINE(), "EvenBetterSinewave", "EVENBETTERSINE(hp_period=40, ssf_length=10)",
     {"params": (40, 10), "value": None}),
    (AUTOCORRPGRAM(), "AutocorrelationPeriodogram", "AUTOCORRPGRAM(min_period=10, max_period=48)",
     {"periods": (10, 48), "value": None}),
    (EmpiricalModeDecomposition(), "EmpiricalModeDecomposition", "EmpiricalModeDecomposition(period=20, fraction=0.1)",
     {"period": 20, "fraction": 0.1, "upper": 0.0, "lower": 0.0}),
    (FisherTransform(5), "FisherTransform", "FisherTransform(period=5)", {"period": 5, "value": None}),
    (InverseFisherTransform(), "InverseFisherTransform", "InverseFisherTransform(scale=1)",
     {"scale": 1.0, "value": None}),
    (InverseFisherTransform(0.25), "InverseFisherTransform", "InverseFisherTransform(scale=0.25)", {"scale": 0.25}),
    (CenterOfGravity(6), "CenterOfGravity", "CenterOfGravity(period=6)", {"period": 6, "value": None}),
    (CyberneticCycle(6), "CyberneticCycle", "CyberneticCycle(period=6)", {"period": 6, "value": None}),
    (EhlersStochastic(6), "EhlersStochastic", "EhlersStochastic(period=6)", {"period": 6, "value": None}),
    (REFLEX(), "Reflex", "REFLEX(period=20)", {"period": 20}),
    (TRENDFLEX(), "Trendflex", "TRENDFLEX(period=20)", {"period": 20}),
    (CTI(), "CorrelationTrendIndicator", "CTI(period=20)", {"period": 20}),
]


@pytest.mark.parametrize("obj, name, text, getters", SURFACE, ids=[s[2] for s in SURFACE])
def test_names_reprs_getters(obj, name, text, getters):
    assert obj.name() == name
    assert repr(obj) == text
    for attr, want in getters.items():
        got = getattr(obj, attr)
        assert got == want and type(got) is type(want)
    for method, text in (("update", "($self, value)"), ("batch", "($self, prices)"), ("batch_fast", "($self, prices)")):
        assert getattr(type(obj), method).__text_signature__ == text
    if name in ("HighpassFilter", "RoofingFilter", "DecyclerOscillator", "Reflex", "Trendflex",
                "CorrelationTrendIndicator"):
        assert not hasattr(obj, "value")


def test_emd_threshold_docstrings():
    assert EmpiricalModeDecomposition.upper.__doc__ == (
        "Upper trend threshold `fraction \u00b7 SMA(peak, 50)` after the last update."
    )
    assert EmpiricalModeDecomposition.lower.__doc__ == (
        "Lower trend threshold `fraction \u00b7 SMA(valley, 50)` after the last update."
    )


@pytest.mark.parametrize(
    "make",
    [lambda: SuperSmoother(4), lambda: InstantaneousTrendline(4), lambda: FisherTransform(4), EVENBETTERSINE,
     lambda: AUTOCORRPGRAM(4, 11), lambda: CyberneticCycle(3), InverseFisherTransform, lambda: CenterOfGravity(3)],
    ids=["SuperSmoother", "InstantaneousTrendline", "FisherTransform", "EVENBETTERSINE", "AUTOCORRPGRAM",
         "CyberneticCycle", "InverseFisherTransform", "CenterOfGravity"],
)
def test_value_getter_keeps_the_last_answer(make):
    obj = make()
    assert obj.value is None
    last = None
    for x in random_walk(40):
        a = obj.update(x)
        last = a if a is not None else last
        assert obj.value == last
    assert obj.update(NAN) is None and obj.value == last
    obj.reset()
    assert obj.value is None and not obj.is_ready()


ZERO = PERIOD_ZERO
BIG = MAX_PERIOD + 1
BANDWIDTH = invalid_parameter("bandpass bandwidth must be in (0, 1)")
LP_HP = invalid_period("lp_period must be strictly less than hp_period")
FAST_SLOW = invalid_period("fast period must be strictly less than slow period")
AVG = invalid_period("autocorrelation periodogram needs AvgLength < min_period < max_period")
SCALE = invalid_period("scale must be a positive finite number")
CTI_MIN = invalid_period("CTI needs period >= 2")
FRACTION = invalid_period("fraction must be in (0, 1]")
LIMITS = "invalid period: fast_limit, slow_limit must satisfy 0 < slow_limit <= fast_limit <= 1"

globals().update(
    refusal_tests(
        [
            ("HIGHPASS(0)", lambda: HIGHPASS(0), ValueError, ZERO),
            ("HIGHPASS(big)", lambda: HIGHPASS(BIG), ValueError, MAX_PERIOD_TEXT),
            ("HIGHPASS(-1)", lambda: HIGHPASS(-1), OverflowError, None),
            ("HIGHPASS(1.5)", lambda: HIGHPASS(1.5), TypeError, None),
            ("RoofingFilter(10,10)", lambda: RoofingFilter(10, 10), ValueError, LP_HP),
            ("RoofingFilter(11,10)", lambda: RoofingFilter(11, 10), ValueError, LP_HP),
            ("RoofingFilter(0,0)", lambda: RoofingFilter(0, 0), ValueError, ZERO),
            ("RoofingFilter(10,0)", lambda: RoofingFilter(10, 0), ValueError, ZERO),
            ("RoofingFilter(big,big+1)", lambda: RoofingFilter(BIG, BIG + 1), ValueError, MAX_PERIOD_TEXT),
            ("SuperSmoother(0)", lambda: SuperSmoother(0), ValueError, ZERO),
            ("SuperSmoother(big)", lambda: SuperSmoother(BIG), ValueError, MAX_PERIOD_TEXT),
            ("SuperSmoother()", lambda: SuperSmoother(), TypeError, None),
            ("BANDPASS(20,1)", lambda: BANDPASS(20, 1.0), ValueError, BANDWIDTH),
            ("BANDPASS(20,0)", lambda: BANDPASS(20, 0.0), ValueError, BANDWIDTH),
            ("BANDPASS(20,-0)", lambda: BANDPASS(20, -0.0), ValueError, BANDWIDTH),
            ("BANDPASS(20,-0.1)", lambda: BANDPASS(20, -0.1), ValueError, BANDWIDTH),
            ("BANDPASS(20,nan)", lambda: BANDPASS(20, NAN), ValueError, BANDWIDTH),
            ("BANDPASS(20,inf)", lambda: BANDPASS(20, INF), ValueError, BANDWIDTH),
            ("BANDPASS(0,5)", lambda: BANDPASS(0, 5.0), ValueError, ZERO),
            ("BANDPASS(big,5)", lambda: BANDPASS(BIG, 5.0), ValueError, MAX_PERIOD_TEXT),
            ("Decycler(0)", lambda: Decycler(0), ValueError, ZERO),
            ("Decycler(big)", lambda: Decycler(BIG), ValueError, MAX_PERIOD_TEXT),
            ("DecyclerOscillator(30,10)", lambda: DecyclerOscillator(30, 10), ValueError, FAST_SLOW),
            ("DecyclerOscillator(10,10)", lambda: DecyclerOscillator(10, 10), ValueError, FAST_SLOW),
            ("DecyclerOscillator(0,10)", lambda: DecyclerOscillator(0, 10), ValueError, ZERO),
            ("DecyclerOscillator(10,0)", lambda: DecyclerOscillator(10, 0), ValueError, ZERO),
            ("DecyclerOscillator(10,big)", lambda: DecyclerOscillator(10, BIG), ValueError, MAX_PERIOD_TEXT),
            ("InstantaneousTrendline(0)", lambda: InstantaneousTrendline(0), ValueError, ZERO),
            ("InstantaneousTrendline(big)", lambda: InstantaneousTrendline(BIG), ValueError, MAX_PERIOD_TEXT),
            ("EVENBETTERSINE(0,10)", lambda: EVENBETTERSINE(0, 10), ValueError, ZERO),
            ("EVENBETTERSINE(40,0)", lambda: EVENBETTERSINE(40, 0), ValueError, ZERO),
            ("EVENBETTERSINE(40,big)", lambda: EVENBETTERSINE(40, BIG), ValueError, MAX_PERIOD_TEXT),
            ("AUTOCORRPGRAM(3,48)", lambda: AUTOCORRPGRAM(3, 48), ValueError, AVG),
            ("AUTOCORRPGRAM(20,20)", lambda: AUTOCORRPGRAM(20, 20), ValueError, AVG),
            ("AUTOCORRPGRAM(4,10)", lambda: AUTOCORRPGRAM(4, 10), ValueError, LP_HP),
            ("AUTOCORRPGRAM(0,48)", lambda: AUTOCORRPGRAM(0, 48), ValueError, ZERO),
            ("AUTOCORRPGRAM(10,0)", lambda: AUTOCORRPGRAM(10, 0), ValueError, ZERO),
            # A ring length max_period + 3 that would wrap is refused, never allocated.
            ("AUTOCORRPGRAM(10,2**64-1)", lambda: AUTOCORRPGRAM(10, 2**64 - 1), ValueError, MAX_PERIOD_TEXT),
            ("EMD(0,0.1)", lambda: EmpiricalModeDecomposition(0, 0.1), ValueError, ZERO),
            ("EMD(0,-1)", lambda: EmpiricalModeDecomposition(0, -1.0), ValueError, ZERO),
            ("EMD(big,nan)", lambda: EmpiricalModeDecomposition(BIG, NAN), ValueError, MAX_PERIOD_TEXT),
            ("EMD(20,0)", lambda: EmpiricalModeDecomposition(20, 0.0), ValueError, FRACTION),
            ("EMD(20,-0)", lambda: EmpiricalModeDecomposition(20, -0.0), ValueError, FRACTION),
            ("EMD(20,-0.5)", lambda: EmpiricalModeDecomposition(20, -0.5), ValueError, FRACTION),
            ("EMD(20,nan)", lambda: EmpiricalModeDecomposition(20, NAN), ValueError, FRACTION),
            ("EMD(20,1.5)", lambda: EmpiricalModeDecomposition(20, 1.5), ValueError, FRACTION),
            ("EMD(20,inf)", lambda: EmpiricalModeDecomposition(20, INF), ValueError, FRACTION),
            ("FisherTransform(0)", lambda: FisherTransform(0), ValueError, ZERO),
            ("FisherTransform(big)", lambda: FisherTransform(BIG), ValueError, MAX_PERIOD_TEXT),
            ("InverseFisherTransform(0)", lambda: InverseFisherTransform(0.0), ValueError, SCALE),
            ("InverseFisherTransform(-0)", lambda: InverseFisherTransform(-0.0), ValueError, SCALE),
            ("InverseFisherTransform(-1)", lambda: InverseFisherTransform(-1.0), ValueError, SCALE),
            ("InverseFisherTransform(nan)", lambda: InverseFisherTransform(NAN), ValueError, SCALE),
            ("InverseFisherTransform(inf)", lambda: InverseFisherTransform(INF), ValueError, SCALE),
            ("InverseFisherTransform(-inf)", lambda: InverseFisherTransform(-INF), ValueError, SCALE),
            ("CenterOfGravity(0)", lambda: CenterOfGravity(0), ValueError, ZERO),
            ("CenterOfGravity(big)", lambda: CenterOfGravity(BIG), ValueError, MAX_PERIOD_TEXT),
            ("CyberneticCycle(0)", lambda: CyberneticCycle(0), ValueError, ZERO),
            ("CyberneticCycle(big)", lambda: CyberneticCycle(BIG), ValueError, MAX_PERIOD_TEXT),
            ("EhlersStochastic(0)", lambda: EhlersStochastic(0), ValueError, ZERO),
            ("EhlersStochastic(big)", lambda: EhlersStochastic(BIG), ValueError, MAX_PERIOD_TEXT),
            ("REFLEX(0)", lambda: REFLEX(0), ValueError, ZERO),
            ("REFLEX(big)", lambda: REFLEX(BIG), ValueError, MAX_PERIOD_TEXT),
            ("TRENDFLEX(0)", lambda: TRENDFLEX(0), ValueError, ZERO),
            ("TRENDFLEX(big)", lambda: TRENDFLEX(BIG), ValueError, MAX_PERIOD_TEXT),
            ("CTI(0)", lambda: CTI(0), ValueError, CTI_MIN),
            ("CTI(1)", lambda: CTI(1), ValueError, CTI_MIN),
            ("CTI(big)", lambda: CTI(BIG), ValueError, MAX_PERIOD_TEXT),
            ("CTI(-1)", lambda: CTI(-1), OverflowError, None),
            ("HT_PHASOR(1)", lambda: HT_PHASOR(1), TypeError, None),
            ("HT_TRENDMODE(x=1)", lambda: HT_TRENDMODE(x=1), TypeError, None),
            ("MAMA slow>fast", lambda: MAMA(0.05, 0.5), ValueError, LIMITS),
            ("MAMA slow=0", lambda: MAMA(0.5, 0.0), ValueError, LIMITS),
            ("MAMA slow<0", lambda: MAMA(0.5, -0.1), ValueError, LIMITS),
            ("MAMA fast>1", lambda: MAMA(1.5, 0.05), ValueError, LIMITS),
            ("MAMA fast nan", lambda: MAMA(NAN, 0.05), ValueError, LIMITS),
            ("MAMA slow nan", lambda: MAMA(0.5, NAN), ValueError, LIMITS),
            ("MAMA fast inf", lambda: MAMA(INF, 0.05), ValueError, LIMITS),
            ("FAMA slow -inf", lambda: FAMA(0.5, -INF), ValueError, LIMITS),
            ("FAMA slow>1", lambda: FAMA(1.0, 1.5), ValueError, LIMITS),
            ("MAMA str", lambda: MAMA("a"), TypeError, None),
        ]
    )
)

globals().update(
    accepted_tests(
        [
            ("RoofingFilter(10,big+100)", lambda: RoofingFilter(10, MAX_PERIOD + 100), "periods",
             (10, MAX_PERIOD + 100)),
            ("SuperSmoother(max)", lambda: SuperSmoother(MAX_PERIOD), "period", MAX_PERIOD),
            ("BANDPASS subnormal", lambda: BANDPASS(20, 5e-324), "params", (20, 5e-324)),
            ("DecyclerOscillator(max-1,max)", lambda: DecyclerOscillator(MAX_PERIOD - 1, MAX_PERIOD), "periods",
             (MAX_PERIOD - 1, MAX_PERIOD)),
            ("EVENBETTERSINE(big,10)", lambda: EVENBETTERSINE(BIG, 10), "params", (BIG, 10)),
            ("AUTOCORRPGRAM(4,11)", lambda: AUTOCORRPGRAM(4, 11), "warmup_period", 14),
            ("AUTOCORRPGRAM defaults", lambda: AUTOCORRPGRAM(), "warmup_period", 51),
            ("CenterOfGravity(max)", lambda: CenterOfGravity(MAX_PERIOD), "period", MAX_PERIOD),
            ("TRENDFLEX(max)", lambda: TRENDFLEX(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
            ("EMD fraction 1", lambda: EmpiricalModeDecomposition(20, 1.0), "fraction", 1.0),
            ("EMD fraction subnormal", lambda: EmpiricalModeDecomposition(20, 5e-324), "fraction", 5e-324),
            ("InverseFisherTransform subnormal", lambda: InverseFisherTransform(5e-324), "scale", 5e-324),
            ("CTI(2)", lambda: CTI(2), "warmup_period", 2),
            ("CyberneticCycle(max)", lambda: CyberneticCycle(MAX_PERIOD), "warmup_period", 1),
            ("FisherTransform warm-up", lambda: FisherTransform(7), "warmup_period", 7),
            ("EhlersStochastic warm-up", lambda: EhlersStochastic(7), "warmup_period", 7),
            ("BANDPASS warm-up", lambda: BANDPASS(), "warmup_period", 1),
            ("DecyclerOscillator warm-up", lambda: DecyclerOscillator(2, 3), "warmup_period", 1),
            ("MAMA(0.5,0.5)", lambda: MAMA(0.5, 0.5), "limits", (0.5, 0.5)),
            ("MAMA(1,1)", lambda: MAMA(1, 1), "limits", (1.0, 1.0)),
            ("FAMA keywords", lambda: FAMA(slow_limit=0.1, fast_limit=0.2), "limits", (0.2, 0.1)),
        ]
    )
)


ULPS = 8


def cycle_series(n=400, period=18.0, seed=5):
    """A noisy cycle on a drift: every branch of the kernel and the phase gets used."""
    rng = np.random.default_rng(seed)
    t = np.arange(n)
    return 100.0 + 0.05 * t + 4.0 * np.sin(2 * math.pi * t / period) + rng.normal(0.0, 0.4, n)


# ---- the Hilbert family: plain Python reference ----

EPS = 2.220446049250313e-16


def nmin(p, q):
    """min passing over a NaN operand."""
    if math.isnan(q):
        return p
    if math.isnan(p):
        return q
    return p if p < q else q


def nmax(p, q):
    if math.isnan(q):
        return p
    if math.isnan(p):
        return q
    return p if p > q else q


def push(h, v, k):
    h.insert(0, v)
    del h[k:]


# The kernel's thresholds are relative: a detrender within 16 EPS of the sum
# of its terms' magnitudes is a residue of an exact 0 and answers 0; the
# period moves where |re| and |im| are above EPS times the same average of
# the magnitudes of their products; the phase sums within 64 EPS of the sum
# of the smoothed prices' magnitudes are 0, and the arctangent is taken where
# |imag| is above 1e-5 of their mean (0.001 at a price of 100).
RESIDUE = 16 * EPS
PHASE_RESIDUE = 64 * EPS


class RefKernel:
    def __init__(self):
        self.price, self.smooth, self.det, self.q1, self.i1 = [], [], [], [], []
        self.i2 = self.q2 = self.re = self.im = self.mag = self.period = 0.0

    @staticmethod
    def f(h, g):
        return (((0.0962 * h[0] + 0.5769 * h[2]) - 0.5769 * h[4]) - 0.0962 * h[6]) * g

    @staticmethod
    def detrend(h, g):
        a = (0.0962 * h[0], 0.5769 * h[2], 0.5769 * h[4], 0.0962 * h[6])
        total = ((a[0] + a[1]) - a[2]) - a[3]
        size = ((abs(a[0]) + abs(a[1])) + abs(a[2])) + abs(a[3])
        return 0.0 if abs(total) <= RESIDUE * size else total * g

    def advance(self, x):
        """(stage reached, smoothed price, i1, q1); stage 'done' once the period moved."""
        push(self.price, x, 4)
        if len(self.price) < 4:
            return "price", None, None, None
        p = self.price
        s = (((4.0 * x + 3.0 * p[1]) + 2.0 * p[2]) + p[3]) / 10.0
        push(self.smooth, s, 7)
        if len(self.smooth) < 7:
            return "smooth", s, None, None
        g = 0.075 * nmin(nmax(self.period, 6.0), 50.0) + 0.54
        push(self.det, self.detrend(self.smooth, g), 7)
        if len(self.det) < 7:
            return "filling", s, None, None
        q, i = self.f(self.det, g), self.det[3]
        push(self.q1, q, 7)
        push(self.i1, i, 7)
        if len(self.q1) < 7:
            return "filling", s, None, None
        ji, jq = self.f(self.i1, g), self.f(self.q1, g)
        i2p, q2p = self.i2, self.q2
        self.i2 = 0.2 * (i - jq) + 0.8 * i2p
        self.q2 = 0.2 * (q + ji) + 0.8 * q2p
        self.re = 0.2 * (self.i2 * i2p + self.q2 * q2p) + 0.8 * self.re
        self.im = 0.2 * (self.i2 * q2p - self.q2 * i2p) + 0.8 * self.im
        self.mag = 0.2 * ((abs(self.i2) + abs(self.q2)) * (abs(i2p) + abs(q2p))) + 0.8 * self.mag
        prev = self.period
        c = prev
        if abs(self.re) > EPS * self.mag and abs(self.im) > EPS * self.mag:
            c = 6.283185307179586 / math.atan2(self.im, self.re)
        c = nmin(c, 1.5 * prev)
        c = nmax(c, 0.67 * prev)
        c = nmin(nmax(c, 6.0), 50.0)
        self.period = 0.8 * prev + 0.2 * c
        return "done", s, i, q


def ref_phasor(xs):
    k, out = RefKernel(), []
    for x in xs:
        if not math.isfinite(x):
            out.append(None)
            continue
        stage, _, i, q = k.advance(x)
        out.append((i, q) if stage == "done" else None)
    return out


class RefCycleKernel(RefKernel):
    """The kernel with the sample count, the smoothed period and the last 50
    smoothed prices and inputs, as the dominant-cycle steps keep them."""

    def __init__(self):
        super().__init__()
        self.n, self.sp, self.hist, self.inputs, self.s = 0, 0.0, [], [], None

    def feed(self, x):
        """True when the kernel completed and the smoothed period moved."""
        self.n += 1
        push(self.inputs, x, 50)
        stage, self.s, _, _ = self.advance(x)
        if self.s is not None:
            push(self.hist, self.s, 50)
        if stage != "done":
            return False
        self.sp = 0.67 * self.sp + 0.33 * self.period
        return True


def ref_cycle_series(xs, answer):
    """answer(kernel) after each completed kernel step; None elsewhere."""
    k = RefCycleKernel()
    return [answer(k) if math.isfinite(x) and k.feed(x) else None for x in xs]


def ref_dominant_cycle(xs):
    return ref_cycle_series(xs, lambda k: k.sp if k.n >= 50 else None)


def half_away(v):
    f = math.floor(v)
    return f + 1.0 if v - f >= 0.5 else f


TABLE = [[(math.sin(((2 * i) * math.pi) / p), math.cos(((2 * i) * math.pi) / p)) for i in range(p)] for p in range(51)]


def ref_phase(history, sp):
    """The phase in degrees and the rounded period used."""
    v = 0.5 + sp
    k = 0 if math.isnan(v) or v < 0 else int(v)
    n = len(history)
    p = 1 if k == 0 else min(k, n)
    row = TABLE[p]
    m = min(n, len(row))
    real = imag = size = 0.0
    for i in range(m):
        real = real + history[i] * row[i][0]
        imag = imag + history[i] * row[i][1]
        size = size + abs(history[i])
    if abs(real) <= PHASE_RESIDUE * size:
        real = 0.0
    if abs(imag) <= PHASE_RESIDUE * size:
        imag = 0.0
    if abs(imag) > 1e-5 * (size / m):
        phase = math.atan(real / imag) * 57.29577951308232 + 90.0
    else:
        phase = 0.0 if real < 0 else 180.0
    phase = 360.0 / sp + phase
    if imag < 0:
        phase = phase + 180.0
    if phase > 315.0:
        phase = phase - 360.0
    return phase, p


def ref_dcphase(xs):
    return ref_cycle_series(xs, lambda k: ref_phase(k.hist, k.sp)[0] if k.n >= 50 else None)


def ref_trendmode(xs):
    st = {"phase": 0.0, "sine": 0.0, "lead": 0.0, "days": 0.0, "itrend": [0.0, 0.0, 0.0]}

    def answer(k):
        sp = k.sp
        phase, p = ref_phase(k.hist, sp)
        sine = math.sin((phase * math.pi) / 180.0)
        lead = math.sin(((45.0 + phase) * math.pi) / 180.0)
        total = 0.0
        for i in range(p):
            total = total + k.inputs[i]
        it = total / p
        ih = st["itrend"]
        trendline = (((4.0 * it + 3.0 * ih[0]) + 2.0 * ih[1]) + ih[2]) / 10.0
        st["itrend"] = [it, ih[0], ih[1]]
        trend = 1.0
        if (sine > lead and st["lead"] >= st["sine"]) or (lead > sine and st["sine"] >= st["lead"]):
            st["days"], trend = 0.0, 0.0
        st["days"] = st["days"] + 1.0
        if st["days"] < 0.5 * sp:
            trend = 0.0
        delta = phase - st["phase"]
        if sp != 0.0 and 241.20000000000002 / sp < delta < 540.0 / sp:
            trend = 0.0
        if trendline != 0.0 and abs((k.s - trendline) / trendline) >= 0.015:
            trend = 1.0
        st["phase"], st["sine"], st["lead"] = phase, sine, lead
        return trend if k.n >= 50 else None

    return ref_cycle_series(xs, answer)


def ref_mama(xs, fast=0.5, slow=0.05):
    k, n, phase, mama, fama, out = RefKernel(), 0, 0.0, 0.0, 0.0, []
    for x in xs:
        if not math.isfinite(x):
            out.append(None)
            continue
        n += 1
        stage, s, i1, q1 = k.advance(x)
        if stage == "smooth":
            mama = fama = s
        if stage != "done":
            out.append(None)
            continue
        prev = phase
        if i1 != 0.0:
            phase = math.atan(q1 / i1) * 57.29577951308232
        delta = prev - phase
        if delta < 1.0:
            delta = 1.0
        alpha = fast / delta
        if alpha < slow:
            alpha = slow
        mama = (1.0 - alpha) * mama + x * alpha
        fama = (1.0 - alpha * 0.5) * fama + (alpha * 0.5) * mama
        out.append((mama, fama) if n >= 33 else None)
    return out


def assert_close(got, want, what=""):
    assert len(got) == len(want)
    for i, (g, w) in enumerate(zip(got, want)):
        if w is None:
            assert g is None, f"{what} {i}: {g!r}, expected None"
            continue
        assert g is not None, f"{what} {i}: None, expected {w!r}"
        gs, ws = (g, w) if isinstance(w, tuple) else ((g,), (w,))
        for a, b in zip(gs, ws):
            assert ulps(a, b) <= ULPS or abs(a - b) <= 1e-13 * max(1.0, abs(b)), f"{what} {i}: {a!r} vs {b!r}"


def updates(obj, xs):
    return [obj.update(float(x)) for x in xs]


def dirty(xs):
    """The series with non-finite values mixed in."""
    out = []
    for i, x in enumerate(xs):
        if i % 17 == 3:
            out.append([NAN, INF, -INF][i % 3])
        out.append(float(x))
    return out


SERIES_HILBERT = {
    "walk": random_walk(300),
    "cycle": cycle_series(300),
    "short-cycle": cycle_series(300, period=4.5),
    "constant-92.12": [92.12] * 300,
    "constant-0.3": [0.3] * 300,
    "walk-halt": halted(random_walk(300), 150, 250),
    "cycle-halt": halted(cycle_series(300), 200, 200),
}


@pytest.mark.parametrize("name", SERIES_HILBERT)
@pytest.mark.parametrize(
    "make, ref",
    [
        (HT_PHASOR, ref_phasor),
        (HilbertDominantCycle, ref_dominant_cycle),
        (HT_DCPHASE, ref_dcphase),
        (HT_TRENDMODE, ref_trendmode),
        (MAMA, ref_mama),
        (lambda: MAMA(0.5, 0.5), lambda xs: ref_mama(xs, 0.5, 0.5)),
    ],
    ids=["HT_PHASOR", "HilbertDominantCycle", "HT_DCPHASE", "HT_TRENDMODE", "MAMA", "MAMA(0.5,0.5)"],
)
def test_matches_reference_hilbert(make, ref, name):
    xs = dirty(SERIES_HILBERT[name])
    assert_close(updates(make(), xs), ref(xs), name)


@pytest.mark.parametrize("case", HILBERT, ids=[c.id for c in HILBERT])
def test_extreme_inputs_never_fail_hilbert(case):
    # Inputs near the largest finite magnitude may leave NaN in the kernel's
    # state (kept as is), but every input is answered without an error.
    xs = [1.7e308, -1.7e308, 1e308, 5.0, -1e308, 1.7e308, 3.0] * 20
    out = case.make().batch(xs)
    assert len(out) == len(xs)
    obj = case.make()
    for x in xs:
        obj.update(x)
    obj.reset()
    assert not obj.is_ready()


def test_trendmode_reference_sees_both_answers():
    # The cycle series must exercise both decisions for the reference check to mean much.
    answers = {v for v in ref_trendmode(list(cycle_series())) if v is not None}
    assert answers == {0.0, 1.0}


@pytest.mark.parametrize("name", SERIES_HILBERT)
def test_derived_answers_follow_their_steps(name):
    xs = dirty(SERIES_HILBERT[name])
    period = updates(HilbertDominantCycle(), xs)
    phase = updates(HT_DCPHASE(), xs)
    pairs = updates(MAMA(), xs)
    adaptive = updates(AdaptiveCycle(), xs)
    sine_obj = SineWave()
    fama_obj = FAMA()
    for i, x in enumerate(xs):
        s = sine_obj.update(x)
        f = fama_obj.update(x)
        if period[i] is None:
            assert adaptive[i] is None
        else:
            assert adaptive[i] == min(max(half_away(0.5 * period[i]), 3.0), 25.0)
        if phase[i] is None:
            assert s is None
        else:
            r = phase[i] * 0.017453292519943295
            assert s == math.sin(r)
            assert sine_obj.lead == math.sin(r + 0.7853981633974483)
        assert f == (None if pairs[i] is None else pairs[i][1])


# ---- the Hilbert family: the phase beside the chain at 50 digits ----

# Unrounded walks and a coin, each with a row whose cosine sum lies below 1e-5 of the mean smoothed price and is
# negative: there the phase is 0 or 180 degrees by the sine sum, and 180 more, not the arctangent of the ratio,
# which lies near +-90 degrees and so about 180 degrees away.
PHASE_BRANCH = [(lambda: hilbert_exact.unrounded_walk(5), 2159), (lambda: hilbert_exact.unrounded_walk(11), 1081),
                (lambda: hilbert_exact.coin(32), 940)]


@pytest.mark.parametrize("series, at", PHASE_BRANCH, ids=["walk-5", "walk-11", "coin-32"])
def test_phase_is_the_exact_chains(series, at):
    xs = series()
    exact = hilbert_exact.phases(xs)
    phase = HT_DCPHASE().batch(xs).tolist()
    sine = SineWave().batch(xs).tolist()
    for i, (p, got, s) in enumerate(zip(exact, phase, sine)):
        if p is None:
            assert math.isnan(got) and math.isnan(s), i
            continue
        assert abs(got - float(p.degrees)) < 1e-9, (i, got, p)
        assert abs(s - math.sin(math.radians(float(p.degrees)))) < 1e-11, i
    p = exact[at]
    assert p.branch and p.imag < 0 and p.real != 0
    sp = float(p.smoothed_period)
    assert math.remainder(phase[at] - 360.0 / sp, 180.0) == pytest.approx(0.0, abs=1e-9)
    # The arctangent of the exact sums, corrected alike, lies about 180 degrees away.
    arctangent = math.degrees(math.atan(float(p.real / p.imag))) + 90.0 + 360.0 / sp + 180.0
    assert abs(abs(math.remainder(arctangent - phase[at], 360.0)) - 180.0) < 1.0


def _carried(case):
    """The harness's inputs where the Hilbert classes carry the walk on: its near-flat tail after the walk
    (harness.spread_tests) and its walk with a spike of 1e12 (harness.spike_tests), as (what, closes, row) with
    the row from which a fresh object is fed the rest."""
    cols = _scale(case, case.inputs(), ALTERNATION_LEVEL)
    n = len(cols[0])
    k = n // 2
    cycles = -(-max(n - k, 50 + 2 + 50) // len(NEAR_FLAT_CYCLE))
    tail = _tail(case, cols, k, list(NEAR_FLAT_CYCLE) * cycles)[0]
    raw = case.inputs()
    j = len(raw[0]) // 3
    spiked = spike_variants(case, raw, j)[0][1][0]
    return [("near-flat tail", [float(x) for x in tail], k), ("spike", [float(x) for x in spiked], j + 1)]


def _gains(xs):
    """The kernel's gain on each input (0.075 times the period it holds, within [6, 50], plus 0.54), as the
    reference kernel runs."""
    k, out = RefKernel(), []
    for x in xs:
        out.append(0.075 * nmin(nmax(k.period, 6.0), 50.0) + 0.54)
        k.advance(x)
    return out


@pytest.mark.parametrize("case", [c for c in HILBERT if c.id == "HT_PHASOR"], ids=["HT_PHASOR"])
def test_phasor_carries_the_period_of_the_walk(case):
    # Why HT_PHASOR stays pending under near_flat_tail and spike_left: its
    # components are filters of the last prices times the kernel's gain, and
    # the gain reads the period, an exponential average that the walk (or the
    # spike) left behind. Ours is the definition on the whole input, and its
    # in-phase part, the detrender of three bars back, is a fresh object's
    # times the ratio of the two gains of that bar.
    for what, xs, k in _carried(case):
        ours = updates(HT_PHASOR(), xs)
        assert_close(ours, ref_phasor(xs), what)
        fresh = updates(HT_PHASOR(), xs[k:])
        whole, rest = _gains(xs), _gains(xs[k:])
        parted = 0
        for r in range(k + 25, len(xs)):
            i, f = ours[r][0], fresh[r - k][0]
            g, h = whole[r - 3], rest[r - k - 3]
            assert (i == 0.0) == (f == 0.0), (what, r)
            if f != 0.0:
                assert i / f == pytest.approx(g / h, rel=1e-14), (what, r)
                parted += i != f
        assert parted > 20, what


@pytest.mark.parametrize("case", [c for c in HILBERT if c.id.startswith("HT_TRENDMODE")],
                         ids=lambda c: c.id)
def test_trendmode_carries_the_period_and_the_count_of_the_walk(case):
    # Why HT_TRENDMODE stays pending there: its decision reads the smoothed
    # period and the bars since the sines last crossed, both carried from the
    # walk by the definition. Ours is the definition on the whole input and
    # on the rest alone, and the two part where the smoothed periods differ.
    for what, xs, k in _carried(case):
        ours, fresh = updates(HT_TRENDMODE(), xs), updates(HT_TRENDMODE(), xs[k:])
        assert ours == ref_trendmode(xs) and fresh == ref_trendmode(xs[k:]), what
        period, period_fresh = updates(HilbertDominantCycle(), xs), updates(HilbertDominantCycle(), xs[k:])
        parted = [r for r in range(k + 52, len(xs)) if ours[r] != fresh[r - k]]
        assert parted, what
        assert all(period[r] != period_fresh[r - k] for r in parted), what


# ---- the Hilbert family: warm-up and readiness ----


@pytest.mark.parametrize(
    "make, warmup",
    [(HT_PHASOR, 22), (HilbertDominantCycle, 50), (AdaptiveCycle, 50), (HT_DCPHASE, 50), (SineWave, 50),
     (HT_TRENDMODE, 50), (MAMA, 33), (FAMA, 33)],
    ids=["HT_PHASOR", "HilbertDominantCycle", "AdaptiveCycle", "HT_DCPHASE", "SineWave", "HT_TRENDMODE", "MAMA",
         "FAMA"],
)
def test_non_finite_inputs_do_not_count_towards_warmup(make, warmup):
    obj = make()
    assert obj.warmup_period() == warmup
    xs = list(random_walk(warmup))
    for x in xs[:-1]:
        assert obj.update(x) is None
        for bad in (NAN, INF, -INF):
            assert obj.update(bad) is None
        assert not obj.is_ready()
    assert obj.update(xs[-1]) is not None
    assert obj.is_ready()
    obj.reset()
    assert not obj.is_ready()
    assert obj.warmup_period() == warmup


def test_phasor_answers_two_floats_and_batch_shape():
    xs = list(random_walk(40))
    obj = HT_PHASOR()
    first = [obj.update(x) for x in xs[:22]]
    assert first[:21] == [None] * 21
    assert isinstance(first[21], tuple) and len(first[21]) == 2 and all(isinstance(v, float) for v in first[21])
    m = HT_PHASOR().batch(xs)
    assert m.shape == (40, 2)
    rows = m.tolist()
    assert all(math.isnan(v) for r in rows[:21] for v in r)
    assert tuple(rows[21]) == first[21]
    assert HT_PHASOR().batch([]).shape == (0, 2)


def test_mama_batch_of_forty_values():
    m = MAMA().batch(list(random_walk(40)))
    assert m.shape == (40, 2)
    rows = m.tolist()
    assert all(math.isnan(v) for r in rows[:32] for v in r)
    assert not any(math.isnan(v) for r in rows[32:] for v in r)


def test_value_getters_hold_the_last_answer():
    xs = list(random_walk(60))
    for make in (HilbertDominantCycle, AdaptiveCycle, HT_DCPHASE, SineWave, HT_TRENDMODE, FAMA):
        obj = make()
        assert obj.value is None
        last = None
        for x in xs:
            a = obj.update(x)
            last = a if a is not None else last
            assert obj.value == last
        assert obj.update(NAN) is None
        assert obj.value == last
        obj.reset()
        assert obj.value is None


def test_sinewave_lead_is_zero_before_the_first_sine_and_after_reset():
    obj = SineWave()
    assert obj.lead == 0.0 and obj.value is None
    obj.batch(list(random_walk(49)))
    assert obj.lead == 0.0
    obj.update(100.0)
    assert obj.lead != 0.0 and obj.value is not None
    obj.reset()
    assert obj.lead == 0.0 and obj.value is None


# ---- the Hilbert family: values ----


def test_short_cycles_start_below_six_and_adaptive_cycle_answers_three():
    xs = list(cycle_series(120, period=4.0))
    first = [v for v in (HilbertDominantCycle().batch(xs)) if not math.isnan(v)][0]
    assert 5.0 < first < 6.0
    assert set(AdaptiveCycle().batch(xs)[49:]) == {3.0}


def test_long_cycles_reach_the_upper_clamp_of_adaptive_cycle():
    t = np.arange(600)
    xs = 100.0 + 10.0 * np.sin(2 * math.pi * t / 120.0)
    period = HilbertDominantCycle().batch(xs)
    adaptive = AdaptiveCycle().batch(xs)
    assert max(period[49:]) >= 49.0
    assert 25.0 in set(adaptive[49:])
    assert all(3.0 <= v <= 25.0 and v == int(v) for v in adaptive[49:])


def test_all_zero_series_periods_follow_the_start_rule():
    # re and im stay 0, so the period moves as P <- 0.8 P + 0.2 * 6 from 0.
    p = 0.0
    sp = 0.0
    for _ in range(22, 51):
        p = 0.8 * p + 0.2 * 6.0
        sp = 0.67 * sp + 0.33 * p
    assert HilbertDominantCycle().batch([0.0] * 50)[49] == sp


def test_constant_series_mama_answers_the_constant():
    out = MAMA().batch([100.0] * 60).tolist()
    assert all(r == [100.0, 100.0] for r in out[32:])


@pytest.mark.parametrize("price", AWKWARD + (100.0,))
def test_hilbert_family_on_equal_prices_at_every_price(price):
    # Equal prices smooth to equal values: the detrender and every component
    # after it are 0, so re and im stay 0 and the period rises from 0 as
    # P <- 0.8 P + 0.2 * 6, the smoothed period as sp <- 0.67 sp + 0.33 P.
    # Over a whole period of equal smoothed prices both phase sums are 0: the
    # phase is 180 + 360 / sp, 240 once sp is 6, its sine -sqrt(3)/2 (at 92.12
    # they were 60 and +0.866, from the signs of rounding residues). MAMA and
    # FAMA are the price itself: the mean of four equal prices is the price,
    # and an average at its input stays there (computed, they were a unit in
    # the last place off at 0.3, 7.77, 19.99 and 1234.567).
    xs = [price] * 300
    p = sp = 0.0
    periods = []
    for i in range(1, 301):
        if i >= 22:
            p = 0.8 * p + 0.2 * 6.0
            sp = 0.67 * sp + 0.33 * p
        periods.append(sp if i >= 50 else None)
    pairs = [[price, price]] * 300
    assert all(r == [0.0, 0.0] for r in HT_PHASOR().batch(xs).tolist()[21:])
    assert updates(HilbertDominantCycle(), xs) == periods
    phase = updates(HT_DCPHASE(), xs)
    assert phase[49:] == [180.0 + 360.0 / v for v in periods[49:]]
    assert abs(phase[-1] - 240.0) < 1e-9
    assert updates(SineWave(), xs)[49:] == [math.sin(v * 0.017453292519943295) for v in phase[49:]]
    assert abs(updates(SineWave(), xs)[-1] + math.sqrt(3.0) / 2.0) < 1e-9
    assert updates(HT_TRENDMODE(), xs)[-200:] == [1.0] * 200
    assert MAMA().batch(xs).tolist()[32:] == pairs[32:]


@pytest.mark.parametrize("name", ["walk", "cycle"])
def test_hilbert_family_in_a_halt_after_motion(name):
    # The last value of a walk repeated. Its smoothed prices are equal from
    # the third halt input on, the detrender is 0 from the ninth, I1 from the
    # twelfth; the walk lives on in the exponential averages only.
    at = 200
    xs = halted(random_walk(300) if name == "walk" else cycle_series(300), at, 300)
    sp = updates(HilbertDominantCycle(), xs)
    phase = updates(HT_DCPHASE(), xs)
    sine = updates(SineWave(), xs)
    trend = updates(HT_TRENDMODE(), xs)
    pairs = MAMA().batch(xs).tolist()
    # From the 52nd halt input every rounded period (at most 50) spans equal
    # smoothed prices: both phase sums are 0, the phase 180 + 360 / sp with
    # the walk's smoothed period.
    for j in range(at + 51, len(xs)):
        want = 180.0 + 360.0 / sp[j]
        want = want - 360.0 if want > 315.0 else want
        assert phase[j] == want and sine[j] == math.sin(want * 0.017453292519943295), j
    # On such a phase (187.2 to 240 degrees) the sine stays above the lead
    # sine: no crossing, so the series trends once half a period (at most 25
    # inputs) has passed.
    assert trend[at + 80:] == [1.0] * (len(xs) - at - 80)
    # With I1 at 0 MAMA's phase is held, so its factor is the fast limit 0.5.
    for j in range(at + 11, len(xs)):
        (m0, f0), (m1, f1) = pairs[j - 1], pairs[j]
        assert m1 == (1.0 - 0.5) * m0 + xs[j] * 0.5 and f1 == (1.0 - 0.25) * f0 + 0.25 * m1, j


def test_limits_survive_reset():
    for make in (MAMA, FAMA):
        obj = make(0.4, 0.1)
        obj.batch(list(random_walk(50)))
        obj.reset()
        assert obj.limits == (0.4, 0.1)
        assert obj.value is None if make is FAMA else not obj.is_ready()


# ---- the Hilbert family: surface ----


def test_names_reprs_and_docstrings():
    for cls, name in [(HT_PHASOR, "HT_PHASOR"), (HilbertDominantCycle, "HilbertDominantCycle"),
                      (AdaptiveCycle, "AdaptiveCycle"), (HT_DCPHASE, "HT_DCPHASE"), (SineWave, "SineWave"),
                      (HT_TRENDMODE, "HT_TRENDMODE")]:
        obj = cls()
        assert obj.name() == name
        assert repr(obj) == name + "()"
    assert repr(MAMA()) == "MAMA(fast_limit=0.5, slow_limit=0.05)"
    assert repr(FAMA(1, 0.25)) == "FAMA(fast_limit=1, slow_limit=0.25)"
    assert MAMA().name() == "MAMA" and FAMA().name() == "FAMA"
    assert HT_PHASOR.update.__doc__ == "Returns `(inphase, quadrature)` or `None` during warmup."
    assert HT_PHASOR.batch.__doc__ == (
        "Batch over a series of closes. Returns a 2D array of shape `(n, 2)`\n"
        "with columns `[inphase, quadrature]`. Warmup rows are NaN."
    )
    assert MAMA.update.__doc__ == "Returns `(mama, fama)` or `None` during warmup."
    assert MAMA.batch.__doc__ == "Batch returns shape `(n, 2)` columns `[mama, fama]`. Warmup rows NaN."
    for cls in (HT_PHASOR, MAMA):
        assert not hasattr(cls, "batch_fast") and not hasattr(cls, "value")
    assert HT_PHASOR.update.__text_signature__ == "($self, value)"
    assert MAMA.batch.__text_signature__ == "($self, prices)"
    for cls in (HilbertDominantCycle, AdaptiveCycle, HT_DCPHASE, SineWave, HT_TRENDMODE, FAMA):
        assert hasattr(cls, "batch_fast")
    assert HT_PHASOR.__text_signature__ == class_signature("()")
    assert MAMA.__text_signature__ == class_signature("(fast_limit=0.5, slow_limit=0.05)")


# ---- long halts: filters that ring down ----
#
# The references run in decimals of 40 digits with an exponent range no halt
# leaves: the exact data, without the subnormal range of doubles. The float
# coefficients (as the references above form them) are taken as they stand.

def wide_smoother(coefficients):
    c1, c2, c3 = map(Decimal, coefficients)
    st = {"x1": None, "f1": None, "f2": None}

    def step(x):
        f = x
        if st["x1"] is not None and st["f2"] is not None:
            f = c1 * (st["x1"] + x) / 2 + c2 * st["f1"] + c3 * st["f2"]
        st["f2"], st["f1"], st["x1"] = st["f1"], f, x
        return f

    return step


def wide_roofing(alpha):
    smooth = wide_smoother((0.2531948016118099, 1.1580458998309644, -0.4112407014427743))
    k, keep = Decimal(alpha * -0.5 + 1.0), Decimal(1.0 - alpha)
    st = {"x1": None, "hp1": Decimal(0)}

    def step(x):
        h = Decimal(0) if st["x1"] is None else k * (x - st["x1"]) + keep * st["hp1"]
        st["x1"], st["hp1"] = x, h
        return smooth(h)

    return step


def wide_even_better_sine(xs, hp_period, ssf_length):
    v = TWO_PI / float(hp_period)
    alpha1 = (1.0 - math.sin(v)) / math.cos(v)
    with localcontext(WIDE):
        a1, k = Decimal(alpha1), Decimal(mid(1.0, alpha1))
        smooth = wide_smoother(smoother_coefficients(float(ssf_length)))
        x1, hp1, filt, out = None, Decimal(0), [], []
        for x in map(Decimal, xs):
            hp1 = Decimal(0) if x1 is None else a1 * hp1 + (x - x1) * k
            x1 = x
            filt = [smooth(hp1)] + filt[:2]
            if len(filt) < 3:
                out.append(None)
                continue
            p = sum(f * f for f in filt) / 3
            out.append(0.0 if p == 0 else min(max(float(sum(filt) / 3 / p.sqrt()), -1.0), 1.0))
    return out


def wide_ehlers_stochastic(xs, n):
    with localcontext(WIDE):
        roof, window, raw, out = wide_roofing(0.1230235370072432), [], None, []
        for x in map(Decimal, xs):
            window = (window + [roof(x)])[-n:]
            if len(window) < n:
                out.append(None)
                continue
            hi, lo = max(window), min(window)
            o = 2 * (window[-1] - lo) / (hi - lo) - 1 if hi > lo else Decimal(0)
            out.append(float(o if raw is None else (raw + o) / 2))
            raw = o
    return out


def wide_autocorrpgram(xs, m, big_m, context=WIDE):
    with localcontext(context):
        roof = wide_roofing(highpass_alpha(TWO_PI / float(big_m)))
        trig = {(n, p): (Decimal(math.cos((n * TWO_PI) / p)), Decimal(math.sin((n * TWO_PI) / p)))
                for p in range(m, big_m + 1) for n in range(3, big_m + 1)}
        ring, power, top, out = [], [Decimal(0)] * (big_m + 1), Decimal(0), []
        for x in map(Decimal, xs):
            ring = (ring + [roof(x)])[-(big_m + 3):]
            if len(ring) < big_m + 3:
                out.append(None)
                continue
            xw = ring[-1:-4:-1]
            sx, sxx = sum(xw), sum(v * v for v in xw)
            corr = {}
            for lag in range(3, big_m + 1):
                yw = ring[-1 - lag:-4 - lag:-1]
                sy, syy = sum(yw), sum(v * v for v in yw)
                d = (3 * syy - sy * sy) * (3 * sxx - sx * sx)
                corr[lag] = (3 * sum(a * c for a, c in zip(xw, yw)) - sy * sx) / d.sqrt() if d > 0 else Decimal(0)
            top = top * Decimal(0.995)
            for p in range(m, big_m + 1):
                c = sum(corr[n] * trig[n, p][0] for n in range(3, big_m + 1))
                s = sum(corr[n] * trig[n, p][1] for n in range(3, big_m + 1))
                q = s * s + c * c
                power[p] = power[p] * Decimal(0.8) + (q * Decimal(0.2)) * q
                top = max(top, power[p])
            w = [(p, power[p] / top) for p in range(m, big_m + 1)] if top > 0 else []
            w = [(p, v) for p, v in w if v >= Decimal(0.5)]
            den = sum(v for _, v in w)
            out.append(min(max(float(sum(p * v for p, v in w) / den), float(m)), float(big_m)) if den > 0 else float(m))
    return out


def assert_like(got, want, tol=1e-11):
    for i, (g, w) in enumerate(zip(got, want)):
        if w is None:
            assert math.isnan(g), i
        else:
            assert g == pytest.approx(w, rel=tol, abs=tol), i


@pytest.mark.parametrize("hp_period,ssf_length,length", [(40, 10, 5000), (5, 10, 3000), (10, 3, 3000)])
def test_even_better_sine_long_halt_answers_the_exact_wave(hp_period, ssf_length, length):
    # A walk, then its last value again: the high-pass decays by alpha1 a bar
    # and the smoother rings down with it. Where its own ringing outlasts the
    # high-pass (hp_period 5, ssf_length 10) the exact wave keeps turning;
    # elsewhere it settles. Once the squares went subnormal (about bar 2,200
    # with the defaults) the wave moved by rounding; now the filters are held
    # lifted and the wave is the exact one, at every price.
    walk = list(random_walk(150, seed=9))
    xs = np.array(walk + [walk[-1]] * length)
    got = EVENBETTERSINE(hp_period, ssf_length).batch(xs).tolist()
    assert_like(got, wide_even_better_sine(xs, hp_period, ssf_length))
    assert np.allclose(EVENBETTERSINE(hp_period, ssf_length).batch(xs * 1.1).tolist(), got, rtol=1e-11, atol=1e-11,
                       equal_nan=True)
    assert EVENBETTERSINE(hp_period, ssf_length).batch(xs * 2.0**-300).tolist()[2:] == got[2:]


@pytest.mark.parametrize("n,length", [(10, 8000), (3, 8000)])
def test_ehlers_stochastic_long_halt_answers_the_exact_places(n, length):
    # The roofing filter rings down on a halt: each new value lies at an end
    # of the window's range in the exact data. Once its values went subnormal
    # (about bar 5,700) ties among them moved the place by rounding (-1.0 to
    # -0.5); now they are held lifted.
    walk = list(random_walk(150, seed=12))
    xs = np.array(walk + [walk[-1]] * length)
    got = EhlersStochastic(n).batch(xs).tolist()
    assert_like(got, wide_ehlers_stochastic(xs, n))
    assert EhlersStochastic(n).batch(xs * 2.0**-600).tolist()[n - 1:] == got[n - 1:]


def test_autocorrpgram_long_halt_answers_the_exact_periodogram():
    # The roofing filter (max_period 11) rings down with the smoother's own
    # turning, so the exact answer keeps moving on a halt; its correlations
    # multiply four filtered values, which went subnormal from about bar 400.
    walk = list(random_walk(100, seed=14))
    xs = np.array(walk + [walk[-1]] * 1400)
    got = AUTOCORRPGRAM(4, 11).batch(xs).tolist()
    assert_like(got, wide_autocorrpgram(xs, 4, 11), 1e-9)
    assert np.allclose(AUTOCORRPGRAM(4, 11).batch(xs * 1.1).tolist(), got, rtol=1e-9, equal_nan=True)
    assert AUTOCORRPGRAM(4, 11).batch(xs * 2.0**-150).tolist()[13:] == got[13:]


# ---- the Hilbert family and EVENBETTERSINE in any unit, on ties and bounces ----


def answers(make, xs):
    """The batch answers as rows of floats (one column, or two for the pairs)."""
    r = make().batch(np.asarray(xs, dtype=float))
    return np.asarray(r.tolist() if hasattr(r, "tolist") else list(r), dtype=float).reshape(len(xs), -1)


def same_bits(a, b):
    return a.shape == b.shape and np.array_equal(a.view(np.int64), b.view(np.int64))


def coin(n=4000, seed=21):
    """Hourly closes of a coin quoted near 2.5e-5 on a tick of 1e-8."""
    rng = np.random.default_rng(seed)
    return np.round((2.5e-5 + np.cumsum(rng.normal(0.0, 2e-7, n))) / 1e-8) * 1e-8


def grid_walk(n=300, seed=4, tick=1 / 64):
    rng = np.random.default_rng(seed)
    return np.round((100.0 + np.cumsum(rng.normal(0.0, 0.5, n))) / tick) * tick


def bounce(xs, length, tick):
    """xs, then its last value and that value plus a tick in turn."""
    xs = list(xs)
    return np.array(xs + [xs[-1] + (tick if i % 2 else 0.0) for i in range(length)])


# (class, whether its answers are price levels that scale with the data)
UNIT_CLASSES = [
    ("HT_PHASOR", HT_PHASOR, True),
    ("HilbertDominantCycle", HilbertDominantCycle, False),
    ("AdaptiveCycle", AdaptiveCycle, False),
    ("HT_DCPHASE", HT_DCPHASE, False),
    ("SineWave", SineWave, False),
    ("HT_TRENDMODE", HT_TRENDMODE, False),
    ("MAMA", MAMA, True),
    ("FAMA", FAMA, True),
    ("EVENBETTERSINE", EVENBETTERSINE, False),
    ("EVENBETTERSINE(10,3)", lambda: EVENBETTERSINE(10, 3), False),
]
UNIT_SERIES = {
    "walk": lambda: random_walk(4000),
    "coin": coin,
    "walk-halt": lambda: np.array(halted(random_walk(600, seed=3), 400, 400)),
    # re and im fade by 0.8 a bar through the halt: past bar 3,000 they would
    # be subnormal (a period frozen by rounding), so they are held lifted.
    "walk-long-halt-walk": lambda: np.array(halted(random_walk(400, seed=3), 400, 4000) + list(random_walk(300))),
    "walk-bounce": lambda: bounce(grid_walk(400), 600, 0.01),
    "bounce": lambda: np.array([100.0, 100.01] * 1500),
}


@pytest.mark.parametrize("series", UNIT_SERIES)
@pytest.mark.parametrize("name, make, level", UNIT_CLASSES, ids=[c[0] for c in UNIT_CLASSES])
def test_the_same_data_in_another_unit_answers_bit_for_bit(name, make, level, series):
    # Times 2^20 or 2^-20 every sum and product is the exact one scaled, so
    # thresholds relative to the terms they test take the same branches; a
    # price level (the phasor, MAMA and FAMA) comes out scaled exactly. With
    # the old thresholds in price units (|imag| > 0.001, |Re|, |Im| and |I1|
    # above 2.2e-16) the coin answered otherwise than its scaled twin on up
    # to every row.
    xs = UNIT_SERIES[series]()
    got = answers(make, xs)
    for k in (20, -20):
        want = got * 2.0**k if level else got
        assert same_bits(answers(make, xs * 2.0**k), want), (name, series, k)


@pytest.mark.parametrize(
    "make, ref", [(HT_PHASOR, ref_phasor), (HilbertDominantCycle, ref_dominant_cycle), (HT_DCPHASE, ref_dcphase),
                  (HT_TRENDMODE, ref_trendmode), (MAMA, ref_mama)],
    ids=["HT_PHASOR", "HilbertDominantCycle", "HT_DCPHASE", "HT_TRENDMODE", "MAMA"],
)
def test_a_coin_answers_the_reference_with_relative_thresholds(make, ref):
    # The plain reference above, whose thresholds are relative, on the coin.
    xs = list(coin(1500))
    assert_close(updates(make(), xs), ref(xs), "coin")


def test_the_phase_threshold_is_1e5_of_the_mean_price():
    # Row 2841 of a walk in cents: |imag| = 0.00123 over prices near 137
    # (1e-5 of their mean is 0.00137), so the 0 / 180 branch, not the
    # arctangent the old 0.001 took: the few rows of ordinary walks whose
    # phase changed lie there.
    rng = np.random.default_rng(2)
    rng.normal(0, 1, 5000)
    xs = list(np.round(100 + np.cumsum(rng.normal(0, 0.3, 5000)), 2))[:2842]
    k = RefCycleKernel()
    for x in xs:
        k.feed(x)
    p = int(0.5 + k.sp)
    row = TABLE[p]
    imag = 0.0
    for i in range(p):
        imag = imag + k.hist[i] * row[i][1]
    mean = sum(abs(v) for v in k.hist[:p]) / p
    assert 0.001 < abs(imag) <= 1e-5 * mean
    assert HT_DCPHASE().batch(xs)[-1] == ref_phase(k.hist, k.sp)[0]


def zero_recursion(n):
    """The periods of a kernel whose detrender is 0 from the start: re and im
    stay 0, P <- 0.8 P + 0.2 * 6, sp <- 0.67 sp + 0.33 P, from input 22."""
    p = sp = 0.0
    out = []
    for i in range(1, n + 1):
        if i >= 22:
            p = 0.8 * p + 0.2 * 6.0
            sp = 0.67 * sp + 0.33 * p
        out.append(sp)
    return out


@pytest.mark.parametrize("a, b", [(100.0, 100.01), (100.0 * 1.1, 100.01 * 1.1), (92.12, 92.13), (2.5e-5, 2.501e-5),
                                  (5500.0, 5500.5), (100.0 * 3, 100.01 * 3)])
def test_a_fresh_bounce_a_tick_apart_answers_the_exact_data(a, b):
    # Closes a, b, a, b ...: the smoothed prices alternate, so the taps of
    # every kernel filter (lags 0, 2, 4, 6) meet equal values and cancel: the
    # detrender is exactly 0, and with it I1, Q1, re and im. The periods
    # follow the zero recursion; from input 50 the rounded period is 6, over
    # which both phase sums of alternating values cancel too: the phase is
    # 180 + 360 / sp, as on a constant. The sine (-0.866) stays above its
    # lead, so the series trends. MAMA's phase stays 0: its factor is the fast
    # limit. Rounding once picked 240 or 60 degrees, a sine of -0.866 or
    # +0.866 and a trend of 1 or 0 by the price.
    n = 400
    xs = [a, b] * (n // 2)
    sp = zero_recursion(n)
    phase = updates(HT_DCPHASE(), xs)
    want = [180.0 + 360.0 / v for v in sp[49:]]
    assert phase[49:] == want
    assert updates(SineWave(), xs)[49:] == [math.sin(v * 0.017453292519943295) for v in want]
    assert updates(HilbertDominantCycle(), xs)[49:] == sp[49:]
    assert updates(HT_TRENDMODE(), xs)[49:] == [1.0] * (n - 49)
    assert all(r == [0.0, 0.0] for r in HT_PHASOR().batch(xs).tolist()[21:])
    s = (((4.0 * xs[8] + 3.0 * xs[7]) + 2.0 * xs[6]) + xs[5]) / 10.0
    mama = fama = s
    pairs = []
    for i, x in enumerate(xs, 1):
        if i >= 22:
            mama = (1.0 - 0.5) * mama + x * 0.5
            fama = (1.0 - 0.5 * 0.5) * fama + (0.5 * 0.5) * mama
        pairs.append([mama, fama])
    assert MAMA().batch(xs).tolist()[32:] == pairs[32:]


@pytest.mark.parametrize("shape", ["halt", "bounce"])
@pytest.mark.parametrize("seed", [0, 1, 2, 3])
def test_a_grid_walk_then_a_halt_or_bounce_answers_as_its_twins(seed, shape):
    # A walk on a 1/64 grid, then its last price held or bounced a tick: times
    # 3 or 5 the prices stay exact, so the twins are the same data. A residue
    # of the bounce's cancelling detrender once gave MAMA a phase and a
    # factor: MAMA x 5 answered 527.3049 where 5 x MAMA was 526.9183.
    walk = grid_walk(300, seed)
    xs = np.array(list(walk) + [walk[-1]] * 300) if shape == "halt" else bounce(walk, 300, 1 / 64)
    for name, make, level in UNIT_CLASSES[:8]:
        got = answers(make, xs)
        for f in (3.0, 5.0):
            want = got * f if level else got
            twin = answers(make, xs * f)
            ok = np.isclose(twin, want, rtol=1e-9, atol=1e-9 * f) | (np.isnan(twin) & np.isnan(want))
            assert ok.all(), (name, f, np.nonzero(~ok.all(axis=1))[0][:5])


def bounce_limit(hp_period):
    """The wave that a bounce's high-pass sum decaying by alpha1 a bar tends to:
    the smoother follows a decay of alpha1 a bar, so the last three values are
    in the ratio 1 : 1 / alpha1 : 1 / alpha1^2."""
    v = TWO_PI / float(hp_period)
    a = Fraction((1.0 - math.sin(v)) / math.cos(v))
    r = [Fraction(1), 1 / a, 1 / (a * a)]
    mean = sum(r) / 3
    return float(mean) / math.sqrt(float(sum(x * x for x in r) / 3))


@pytest.mark.parametrize("hp_period, ssf_length", [(40, 10), (10, 3)])
@pytest.mark.parametrize("a, b", [(100.0, 100.01), (1.0, 1.01), (50.0, 50.5), (2.5e-5, 2.501e-5),
                                  (100.0 * 1.1, 100.01 * 1.1)])
def test_even_better_sine_of_a_bounce_answers_the_exact_wave(hp_period, ssf_length, a, b):
    # Closes a, b, a, b ...: the sum of two high-pass values in a row decays by
    # alpha1 a bar (the change enters it twice, with opposite signs), while
    # the values themselves stay near +-k (b - a) / (1 + alpha1). Computed,
    # their sum lost every bit by row 250: EVENBETTERSINE(40, 10) answered
    # -0.3948 at 100 / 100.01 and 1.0 at other prices; the exact wave tends
    # to 0.991859 at every price.
    # The 40 digits of the wide reference hold the sum while alpha1^n is above
    # 1e-25 (300 rows at hp_period 40, 85 at 10); by then the wave is at its
    # limit.
    xs = [a, b] * 1500
    got = EVENBETTERSINE(hp_period, ssf_length).batch(xs).tolist()
    v = TWO_PI / float(hp_period)
    rows = min(300, int(25 / -math.log10((1.0 - math.sin(v)) / math.cos(v))))
    assert_like(got[:rows], wide_even_better_sine(xs[:rows], hp_period, ssf_length))
    limit = bounce_limit(hp_period)
    if hp_period == 40:
        assert limit == pytest.approx(0.991859, abs=1e-6)
    assert np.allclose(got[rows:], limit, rtol=0, atol=1e-11)


# ---- unit gain: equal inputs and values answer the value ----


@pytest.mark.parametrize("price", [0.3, 0.1, 7.77, 92.12, 2.5e-5, 1e-300, 5e-324, 1e300, -3.3])
@pytest.mark.parametrize("make", [lambda: SuperSmoother(10), lambda: SuperSmoother(1), lambda: SuperSmoother(3),
                                  lambda: InstantaneousTrendline(20), lambda: InstantaneousTrendline(1),
                                  lambda: InstantaneousTrendline(2)],
                         ids=["SuperSmoother(10)", "SuperSmoother(1)", "SuperSmoother(3)", "Trendline(20)",
                              "Trendline(1)", "Trendline(2)"])
def test_a_constant_answers_itself_exactly(make, price):
    # Both recursions have gain 1 (their coefficients sum to 1 exactly, not in
    # doubles): fed one value throughout they hold it. The rounded
    # coefficients once answered 0.29999999999999993 for 0.3.
    assert make().batch([price] * 300).tolist() == [price] * 300
    obj = make()
    assert [obj.update(price) for _ in range(20)] == [price] * 20


# ---- AUTOCORRPGRAM on a bounce between two prices ----

# The two high-pass values of a row cancel ever more on a bounce (their sum
# decays by the pole, 0.546 a bar at max_period 11): the reference holds them
# to 400 digits, enough for about 1,400 bars.
DEEP = Context(prec=400, Emin=-10**9, Emax=10**9)
@pytest.mark.parametrize("periods, head, a, b", [
    ((4, 11), "walk", 0.0, 0.01), ((4, 11), "walk", 0.0, 1 / 64), ((4, 11), "grid", 0.0, 1 / 64),
    ((4, 11), "fresh", 100.0, 100.01), ((4, 11), "fresh", 2.5e-5, 2.501e-5), ((4, 11), "walk", 0.0, 0.5),
    ((10, 48), "walk", 0.0, 0.01),
])
def test_autocorrpgram_of_a_bounce_answers_the_exact_periodogram(periods, head, a, b):
    # A walk (or nothing), then two prices in turn. The change enters the sum
    # of two high-pass values in a row twice with opposite signs, so the
    # smoother's midpoint decays by the pole a bar; computed from the two
    # values, which stay near +-k (b - a), it kept only rounding, and the
    # rounding decided the correlations: the walk times 1.1 answered
    # 10.2082711144 where the walk gave 10.2082711021, on a 1/64 grid times 3
    # 10.202844351 against 10.202844363. At max_period 11 its values reach
    # the subnormal range after about 600 bars and are held lifted there.
    m, big_m = periods
    length = 1400 if big_m == 11 else 300
    if head == "fresh":
        xs = np.array([a, b] * (length // 2))
    else:
        walk = grid_walk(200, seed=6) if head == "grid" else random_walk(200, seed=8)
        xs = bounce(walk, length, b)
    got = AUTOCORRPGRAM(m, big_m).batch(xs).tolist()
    assert_like(got, wide_autocorrpgram(xs, m, big_m, DEEP), 1e-9)
    for f in (1.1, 3.0, 5.0):
        assert np.allclose(AUTOCORRPGRAM(m, big_m).batch(xs * f).tolist(), got, rtol=1e-10, equal_nan=True), f
    for f in (2.0**-150, 2.0**100):
        assert AUTOCORRPGRAM(m, big_m).batch(xs * f).tolist()[big_m + 2:] == got[big_m + 2:], f


# ---- EVENBETTERSINE: the plain filters on a walk, the step's rules elsewhere ----
@pytest.mark.parametrize("hp_period, ssf_length", [(40, 10), (15, 4), (5, 1)])
def test_even_better_sine_walk_is_the_plain_filters_on_every_road(hp_period, ssf_length):
    # No input repeats either of the two before it: every road answers the
    # plain filters' arithmetic, bit for bit.
    xs = random_walk(600, seed=31).tolist()
    want = [repr(math.nan if v is None else v) for v in ref_even_better_sine(xs, hp_period, ssf_length)]
    o = EVENBETTERSINE(hp_period, ssf_length)
    assert [repr(math.nan if v is None else v) for v in map(o.update, xs)] == want
    assert [repr(v) for v in EVENBETTERSINE(hp_period, ssf_length).batch(xs)] == want
    o = EVENBETTERSINE(hp_period, ssf_length)
    assert [repr(v) for v in list(o.batch(xs[:2])) + list(o.batch(xs[2:300])) + list(o.batch(xs[300:]))] == want


@pytest.mark.parametrize("tail", ["long halt, then a walk", "bounce, then a walk", "gaps in a walk and a halt"])
def test_even_better_sine_rules_batch_is_update(tail):
    # Rows the plain filters do not take (a halt long enough to lift the
    # filters, a quote bouncing between two prices, missing rows) between
    # plain ones: batch, update and batch in pieces answer alike, bit for bit.
    x = random_walk(300, seed=32).tolist()
    if tail == "long halt, then a walk":
        x += [x[-1]] * 3000 + random_walk(200, seed=33).tolist()
    elif tail == "bounce, then a walk":
        x += [x[-1] + (i % 2) * 0.01 for i in range(600)] + random_walk(200, seed=34).tolist()
    else:
        x[50] = x[51] = math.nan
        x[120] = math.inf
        x += [x[-1]] * 40 + [math.nan] + [x[-1]] * 5 + random_walk(100, seed=35).tolist()
    o = EVENBETTERSINE(10, 3)
    stepped = [repr(math.nan if v is None else v) for v in map(o.update, x)]
    assert [repr(v) for v in EVENBETTERSINE(10, 3).batch(x)] == stepped
    assert o.value == EVENBETTERSINE(10, 3).batch(x)[-1]
    for cut in (2, 51, 301, len(x) - 150):
        p = EVENBETTERSINE(10, 3)
        assert [repr(v) for v in list(p.batch(x[:cut])) + list(p.batch(x[cut:]))] == stepped, cut
        assert p.value == o.value
