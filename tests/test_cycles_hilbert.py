"""The Hilbert-transform family: HT_PHASOR, HilbertDominantCycle, AdaptiveCycle,
HT_DCPHASE, SineWave, HT_TRENDMODE, MAMA and FAMA. Contract, a plain Python
reference of the kernel and of each step (same order of operations), edges and
constructor errors. libm enters through atan2, atan and sin, so floats are
compared within a few units in the last place."""
import math

import numpy as np
import pytest

from brenzo import AdaptiveCycle, FAMA, HT_DCPHASE, HT_PHASOR, HT_TRENDMODE, MAMA, HilbertDominantCycle, SineWave
from harness import Case, accepted_tests, contract_tests, random_walk, refusal_tests, ulps

NAN, INF = math.nan, math.inf
LIMITS = "invalid period: fast_limit, slow_limit must satisfy 0 < slow_limit <= fast_limit <= 1"
ULPS = 8


def cycle_series(n=400, period=18.0, seed=5):
    """A noisy cycle on a drift: every branch of the kernel and the phase gets used."""
    rng = np.random.default_rng(seed)
    t = np.arange(n)
    return 100.0 + 0.05 * t + 4.0 * np.sin(2 * math.pi * t / period) + rng.normal(0.0, 0.4, n)


CASES = [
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

globals().update(contract_tests(CASES))


# ---- plain Python reference ----------------------------------------------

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


class RefKernel:
    def __init__(self):
        self.price, self.smooth, self.det, self.q1, self.i1 = [], [], [], [], []
        self.i2 = self.q2 = self.re = self.im = self.period = 0.0

    @staticmethod
    def f(h, g):
        return (((0.0962 * h[0] + 0.5769 * h[2]) - 0.5769 * h[4]) - 0.0962 * h[6]) * g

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
        push(self.det, self.f(self.smooth, g), 7)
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
        prev = self.period
        c = prev
        if abs(self.re) > EPS and abs(self.im) > EPS:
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
    real = imag = 0.0
    for i in range(min(n, len(row))):
        real = real + history[i] * row[i][0]
        imag = imag + history[i] * row[i][1]
    if abs(imag) > 0.001:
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
        if abs(i1) > EPS:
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


SERIES = {"walk": random_walk(300), "cycle": cycle_series(300), "short-cycle": cycle_series(300, period=4.5)}


@pytest.mark.parametrize("name", SERIES)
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
def test_matches_reference(make, ref, name):
    xs = dirty(SERIES[name])
    assert_close(updates(make(), xs), ref(xs), name)


@pytest.mark.parametrize("case", CASES, ids=[c.id for c in CASES])
def test_extreme_inputs_never_fail(case):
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


@pytest.mark.parametrize("name", SERIES)
def test_derived_answers_follow_their_steps(name):
    xs = dirty(SERIES[name])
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


# ---- warm-up and readiness -----------------------------------------------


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


# ---- values --------------------------------------------------------------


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


def test_limits_survive_reset():
    for make in (MAMA, FAMA):
        obj = make(0.4, 0.1)
        obj.batch(list(random_walk(50)))
        obj.reset()
        assert obj.limits == (0.4, 0.1)
        assert obj.value is None if make is FAMA else not obj.is_ready()


# ---- surface -------------------------------------------------------------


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
    assert HT_PHASOR.__text_signature__ == "()"
    assert MAMA.__text_signature__ == "(fast_limit=0.5, slow_limit=0.05)"


globals().update(
    refusal_tests(
        [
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
            ("MAMA(0.5,0.5)", lambda: MAMA(0.5, 0.5), "limits", (0.5, 0.5)),
            ("MAMA(1,1)", lambda: MAMA(1, 1), "limits", (1.0, 1.0)),
            ("FAMA keywords", lambda: FAMA(slow_limit=0.1, fast_limit=0.2), "limits", (0.2, 0.1)),
        ]
    )
)
