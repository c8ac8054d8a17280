"""Rate-of-change and moving-average oscillators: contract cases, hand and
reference values, constructor errors."""
import math
from decimal import Context, Decimal, localcontext
from fractions import Fraction

import numpy as np
import pytest

import brenzo as b
from harness import (Case, MAX_PERIOD, cents_walk, MAX_PERIOD_TEXT, PERIOD_ZERO, accepted_tests, as_rows, assert_rows_identical,
                     bits, contract_tests, fast_eligibility_tests, fma, random_candles, random_walk, refusal_tests,
                     equal_run_tests, state_probe, ulps, update_row)
from test_exact_column_roads import N as ROAD_N, column as road_column, hazard_column

HL = ("high", "low")
HLC = ("high", "low", "close")

CASES = [
    Case("MACD", lambda: b.MACD(), width=3, fast_ulps=64),
    Case("MACD(1,2,1)", lambda: b.MACD(1, 2, 1), width=3, fast_ulps=64),
    Case("MACD(5,300,40)", lambda: b.MACD(5, 300, 40), width=3, fast_ulps=64),
    Case("MACDFIX", lambda: b.MACDFIX(), width=3, fast_ulps=64),
    Case("MACDFIX(1)", lambda: b.MACDFIX(1), width=3, fast_ulps=64),
    Case("MacdHistogram", lambda: b.MacdHistogram()),
    Case("ZeroLagMACD", lambda: b.ZeroLagMACD(), width=3),
    Case("ZeroLagMACD(1,2,1)", lambda: b.ZeroLagMACD(1, 2, 1), width=3),
    Case("MACDEXT", lambda: b.MACDEXT(), width=3),
    Case("MACDEXT(EMA,DEMA,WMA)", lambda: b.MACDEXT(5, 1, 35, 3, 5, 2), width=3),
    Case("MACDEXT(TEMA,SMA,TRIMA)", lambda: b.MACDEXT(10, 4, 26, 0, 9, 5), width=3),
    Case("MACDEXT(TRIMA,TEMA,DEMA)", lambda: b.MACDEXT(10, 5, 12, 4, 4, 3), width=3),
    Case("Coppock", lambda: b.Coppock()),
    Case("Coppock(5,20,10)", lambda: b.Coppock(5, 20, 10)),
    Case("PPO", lambda: b.PPO()),
    Case("APO", lambda: b.APO(3, 7)),
    Case("PpoHistogram", lambda: b.PpoHistogram()),
    Case("ElderImpulse", lambda: b.ElderImpulse()),
    Case("ElderImpulse(50)", lambda: b.ElderImpulse(50, 5, 10, 3)),
    Case("ROC", lambda: b.ROC()),
    Case("ROCP", lambda: b.ROCP(3)),
    Case("ROCR", lambda: b.ROCR(1)),
    Case("ROCR100", lambda: b.ROCR100(7)),
    Case("MOM", lambda: b.MOM(4)),
    Case("KST", lambda: b.KST(), width=2),
    Case("KST.classic", lambda: b.KST.classic(), width=2),
    Case("KST(mixed)", lambda: b.KST(30, 2, 7, 1, 3, 20, 1, 4, 5), width=2),
    Case("PMO", lambda: b.PMO()),
    Case("TRIX", lambda: b.TRIX(7)),
    Case("TSI", lambda: b.TSI()),
    Case("TSI(5,10)", lambda: b.TSI(5, 10)),
    Case("STC", lambda: b.STC()),
    Case("STC(3,9,4,1.0)", lambda: b.STC(3, 9, 4, 1.0)),
    Case("AwesomeOscillator", lambda: b.AwesomeOscillator(), kind="candle", columns=HL),
    Case("AwesomeOscillatorHistogram", lambda: b.AwesomeOscillatorHistogram(), kind="candle", columns=HL),
    Case("AcceleratorOscillator", lambda: b.AcceleratorOscillator(), kind="candle", columns=HL),
    Case("WaveTrend", lambda: b.WaveTrend(), kind="candle", columns=HLC, width=2),
    Case("WaveTrend.classic", lambda: b.WaveTrend.classic(), kind="candle", columns=HLC, width=2),
    Case("WAVE_PM", lambda: b.WAVE_PM()),
    Case("WAVE_PM(1,1)", lambda: b.WAVE_PM(1, 1)),
    Case("ElderRay", lambda: b.ElderRay(), kind="candle", columns=HLC, width=2),
    Case("BalanceOfPower", lambda: b.BalanceOfPower(), kind="candle", columns=("open", "high", "low", "close")),
    Case("Qstick", lambda: b.Qstick(), kind="candle", columns=("open", "close")),
    Case("TsfOscillator", lambda: b.TsfOscillator()),
    Case("CFO", lambda: b.CFO(5)),
    Case("ProjectionOscillator", lambda: b.ProjectionOscillator(), kind="candle", columns=HLC),
    Case("DPO", lambda: b.DPO()),
    Case("DPO(1)", lambda: b.DPO(1)),
    Case("DPO(2)", lambda: b.DPO(2)),
    Case("DisparityIndex", lambda: b.DisparityIndex()),
    Case("PGO", lambda: b.PGO(), kind="candle", columns=HLC),
]

# Classes whose definition carries the walk into a halt (the flat-data tests
# then ask the same walk and halt times 1.1 to answer alike, not a fresh object).
REMEMBERS = {
    "MACD": "exponential averages",
    "MACDFIX": "exponential averages",
    "MacdHistogram": "exponential averages",
    "ZeroLagMACD": "exponential averages",
    "MACDEXT": "exponential averages (the exponential average types)",
    "PPO": "exponential averages",
    "APO": "exponential averages",
    "PpoHistogram": "exponential averages",
    "ElderImpulse": "exponential averages",
    "PMO": "exponential smoothing",
    "TRIX": "exponential averages",
    "TSI": "exponential averages",
    "STC": "exponential averages",
    "WaveTrend": "exponential averages",
    "WAVE_PM": "exponential averages",
    "ElderRay": "an exponential average",
    "PGO": "an exponential average of the true range",
}

# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {
}
# A near-flat tail after a walk (harness.spread_tests), where a fresh object
# answers otherwise.
PENDING.setdefault("near_flat_tail", {}).update({
})
# A burst whose sums overflow, once it has left the windows (harness.spike_tests),
# where a fresh object answers otherwise.
PENDING.setdefault("burst_left", {}).update({
})
globals().update(contract_tests(CASES, pending=PENDING, remembers=REMEMBERS))

# Runs of equal inputs then steps, on every road: the MACD family, and every
# triple of MACDEXT's average kinds (0 simple ... 5 triangular).
KIND_NAMES = ("SMA", "EMA", "WMA", "DEMA", "TEMA", "TRIMA")
EQUAL_RUN_CASES = [
    Case("MACD", lambda: b.MACD(), width=3),
    Case("MACD(1,2,1)", lambda: b.MACD(1, 2, 1), width=3),
    Case("MACDFIX", lambda: b.MACDFIX(), width=3),
    Case("MacdHistogram", lambda: b.MacdHistogram()),
    Case("MACDEXT(12,EMA,26,EMA,9,WMA)", lambda: b.MACDEXT(12, 1, 26, 1, 9, 2), width=3),
] + [
    Case(f"MACDEXT({KIND_NAMES[f]},{KIND_NAMES[s]},{KIND_NAMES[g]})",
         lambda f=f, s=s, g=g: b.MACDEXT(4, f, 9, s, 3, g), width=3)
    for f in range(6) for s in range(6) for g in range(6)
]
globals().update(equal_run_tests(EQUAL_RUN_CASES))



def feed(obj, xs):
    return [obj.update(x) for x in xs]


def same_rows(a, c):
    return len(a) == len(c) and all(
        all((math.isnan(x) and math.isnan(y)) or x == y for x, y in zip(ra, rc)) for ra, rc in zip(a, c))


def candle(o, h, lo, c):
    return (o, h, lo, c, 0.0, 0)


def hlc(h, lo, c):
    return candle(c, h, lo, c)


# ---- constructor refusals, in the order the rules are tested ----



FAST_SLOW = "invalid period: fast period must be strictly less than slow period"

globals().update(refusal_tests([
    ("MACD(26, 26)", lambda: b.MACD(26, 26), ValueError, FAST_SLOW),
    ("MACD(27, 26)", lambda: b.MACD(27, 26), ValueError, FAST_SLOW),
    ("MACD(signal=0)", lambda: b.MACD(signal=0), ValueError, PERIOD_ZERO),
    ("MACD(slow=MAX_PERIOD + 1)", lambda: b.MACD(slow=MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("MACD(MAX_PERIOD, MAX_PERIOD + 1)", lambda: b.MACD(MAX_PERIOD, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("MACD(MAX_PERIOD + 5, 3)", lambda: b.MACD(MAX_PERIOD + 5, 3), ValueError, FAST_SLOW),
    ("MACDFIX(0)", lambda: b.MACDFIX(0), ValueError, PERIOD_ZERO),
    ("MACDFIX(MAX_PERIOD + 1)", lambda: b.MACDFIX(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("MacdHistogram(26, 26)", lambda: b.MacdHistogram(26, 26), ValueError, FAST_SLOW),
    ("ZeroLagMACD(26, 26)", lambda: b.ZeroLagMACD(26, 26), ValueError,
     "invalid period: ZeroLagMACD fast period must be strictly less than slow"),
    ("ZeroLagMACD(signal=0)", lambda: b.ZeroLagMACD(signal=0), ValueError, PERIOD_ZERO),
    ("ZeroLagMACD(signal=MAX_PERIOD + 1)", lambda: b.ZeroLagMACD(signal=MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("MACDEXT(fast=0, signal_matype=6)", lambda: b.MACDEXT(fast=0, signal_matype=6), ValueError,
     "invalid period: unsupported moving-average type code (expected 0..=5)"),
    ("MACDEXT(slow=0)", lambda: b.MACDEXT(slow=0), ValueError, PERIOD_ZERO),
    ("MACDEXT(26, 0, 26)", lambda: b.MACDEXT(26, 0, 26), ValueError,
     "invalid period: fast period must be < slow period"),
    ("MACDEXT(signal=MAX_PERIOD + 1, signal_matype=5)", lambda: b.MACDEXT(signal=MAX_PERIOD + 1, signal_matype=5),
     ValueError, MAX_PERIOD_TEXT),
    ("PPO(12, 12)", lambda: b.PPO(12, 12), ValueError, "invalid period: PPO fast period must be < slow period"),
    ("APO(13, 12)", lambda: b.APO(13, 12), ValueError,
     "invalid period: APO fast period must be strictly less than slow"),
    ("PPO(0, 5)", lambda: b.PPO(0, 5), ValueError, PERIOD_ZERO),
    ("PPO(5, MAX_PERIOD + 1)", lambda: b.PPO(5, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("PpoHistogram(30, 26, 0)", lambda: b.PpoHistogram(30, 26, 0), ValueError, PERIOD_ZERO),
    ("PpoHistogram(30, 26, 9)", lambda: b.PpoHistogram(30, 26, 9), ValueError,
     "invalid period: PPO fast period must be < slow period"),
    ("ElderImpulse(0, 30)", lambda: b.ElderImpulse(0, 30), ValueError, PERIOD_ZERO),
    ("ElderImpulse(13, 26, 26)", lambda: b.ElderImpulse(13, 26, 26), ValueError, FAST_SLOW),
    ("ROC(0)", lambda: b.ROC(0), ValueError, PERIOD_ZERO),
    ("MOM(MAX_PERIOD + 1)", lambda: b.MOM(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("KST(roc1=MAX_PERIOD + 1, signal=0)", lambda: b.KST(roc1=MAX_PERIOD + 1, signal=0), ValueError, PERIOD_ZERO),
    ("KST(sma4=MAX_PERIOD + 1)", lambda: b.KST(sma4=MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("PMO(1, 20)", lambda: b.PMO(1, 20), ValueError, "invalid period: PMO smoothing periods must be >= 2"),
    ("PMO(20, 1)", lambda: b.PMO(20, 1), ValueError, "invalid period: PMO smoothing periods must be >= 2"),
    ("PMO(0, 1)", lambda: b.PMO(0, 1), ValueError, PERIOD_ZERO),
    ("TRIX(0)", lambda: b.TRIX(0), ValueError, PERIOD_ZERO),
    ("TRIX(MAX_PERIOD + 1)", lambda: b.TRIX(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("TSI(0, MAX_PERIOD + 1)", lambda: b.TSI(0, MAX_PERIOD + 1), ValueError, PERIOD_ZERO),
    ("TSI(MAX_PERIOD + 1, 13)", lambda: b.TSI(MAX_PERIOD + 1, 13), ValueError, MAX_PERIOD_TEXT),
    ("Coppock(0, 11, 10)", lambda: b.Coppock(0, 11, 10), ValueError, PERIOD_ZERO),
    ("Coppock(14, 11, MAX_PERIOD + 1)", lambda: b.Coppock(14, 11, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("STC(fast=50, slow=50)", lambda: b.STC(fast=50, slow=50), ValueError,
     "invalid period: STC fast period must be strictly less than slow"),
    ("STC(fast=60, slow=50, factor=2.0)", lambda: b.STC(fast=60, slow=50, factor=2.0), ValueError,
     "invalid period: STC fast period must be strictly less than slow"),
    ("STC(factor=0.0)", lambda: b.STC(factor=0.0), ValueError,
     "invalid period: STC factor must be a finite value in (0, 1]"),
    ("STC(factor=-0.0)", lambda: b.STC(factor=-0.0), ValueError,
     "invalid period: STC factor must be a finite value in (0, 1]"),
    ("STC(factor=1.5)", lambda: b.STC(factor=1.5), ValueError,
     "invalid period: STC factor must be a finite value in (0, 1]"),
    ("STC(factor=math.nan)", lambda: b.STC(factor=math.nan), ValueError,
     "invalid period: STC factor must be a finite value in (0, 1]"),
    ("STC(factor=math.inf)", lambda: b.STC(factor=math.inf), ValueError,
     "invalid period: STC factor must be a finite value in (0, 1]"),
    ("STC(fast=0)", lambda: b.STC(fast=0), ValueError, PERIOD_ZERO),
    ("STC(fast=23, slow=MAX_PERIOD + 1)", lambda: b.STC(fast=23, slow=MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("AwesomeOscillator(5, 5)", lambda: b.AwesomeOscillator(5, 5), ValueError,
     "invalid period: AO fast period must be strictly less than slow"),
    ("AwesomeOscillator(34, 5)", lambda: b.AwesomeOscillator(34, 5), ValueError,
     "invalid period: AO fast period must be strictly less than slow"),
    ("AwesomeOscillator(0, 5)", lambda: b.AwesomeOscillator(0, 5), ValueError, PERIOD_ZERO),
    ("AwesomeOscillatorHistogram(34, 5, 0)", lambda: b.AwesomeOscillatorHistogram(34, 5, 0), ValueError, PERIOD_ZERO),
    ("AwesomeOscillatorHistogram(34, 5, 5)", lambda: b.AwesomeOscillatorHistogram(34, 5, 5), ValueError,
     "invalid period: AwesomeOscillatorHistogram fast must be strictly less than slow"),
    ("AcceleratorOscillator(34, 5, 0)", lambda: b.AcceleratorOscillator(34, 5, 0), ValueError,
     "invalid period: AO fast period must be strictly less than slow"),
    ("AcceleratorOscillator(5, 34, MAX_PERIOD + 1)", lambda: b.AcceleratorOscillator(5, 34, MAX_PERIOD + 1), ValueError,
     MAX_PERIOD_TEXT),
    ("WaveTrend(channel_period=0)", lambda: b.WaveTrend(channel_period=0), ValueError, PERIOD_ZERO),
    ("WaveTrend(signal_period=MAX_PERIOD + 1)", lambda: b.WaveTrend(signal_period=MAX_PERIOD + 1), ValueError,
     MAX_PERIOD_TEXT),
    ("WAVE_PM(0, 3)", lambda: b.WAVE_PM(0, 3), ValueError, PERIOD_ZERO),
    ("WAVE_PM(32, 0)", lambda: b.WAVE_PM(32, 0), ValueError, PERIOD_ZERO),
    ("WAVE_PM(MAX_PERIOD + 1, 0)", lambda: b.WAVE_PM(MAX_PERIOD + 1, 0), ValueError, MAX_PERIOD_TEXT),
    ("ElderRay(0)", lambda: b.ElderRay(0), ValueError, PERIOD_ZERO),
    ("Qstick(0)", lambda: b.Qstick(0), ValueError, PERIOD_ZERO),
    ("Qstick(MAX_PERIOD + 1)", lambda: b.Qstick(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("TsfOscillator(0)", lambda: b.TsfOscillator(0), ValueError, "invalid period: TSF oscillator needs period >= 2"),
    ("TsfOscillator(1)", lambda: b.TsfOscillator(1), ValueError, "invalid period: TSF oscillator needs period >= 2"),
    ("TsfOscillator(MAX_PERIOD + 1)", lambda: b.TsfOscillator(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("CFO(0)", lambda: b.CFO(0), ValueError, PERIOD_ZERO),
    ("CFO(1)", lambda: b.CFO(1), ValueError, "invalid period: linear regression needs period >= 2"),
    ("CFO(MAX_PERIOD + 1)", lambda: b.CFO(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("ProjectionOscillator(0)", lambda: b.ProjectionOscillator(0), ValueError,
     "invalid period: projection bands need period >= 2"),
    ("ProjectionOscillator(1)", lambda: b.ProjectionOscillator(1), ValueError,
     "invalid period: projection bands need period >= 2"),
    ("DPO(0)", lambda: b.DPO(0), ValueError, PERIOD_ZERO),
    ("DPO(MAX_PERIOD + 1)", lambda: b.DPO(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("DisparityIndex(0)", lambda: b.DisparityIndex(0), ValueError, PERIOD_ZERO),
    ("PGO(MAX_PERIOD + 1)", lambda: b.PGO(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
]))


# The edges each constructor accepts, with the warm-up or getters they publish.
globals().update(accepted_tests([
    ("ROC(MAX_PERIOD)", lambda: b.ROC(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
    ("ROC(MAX_PERIOD).period", lambda: b.ROC(MAX_PERIOD), "period", MAX_PERIOD),
    ("TRIX(MAX_PERIOD)", lambda: b.TRIX(MAX_PERIOD), "warmup_period", 3 * MAX_PERIOD - 1),
    ("TSI(5,10)", lambda: b.TSI(5, 10), "warmup_period", 15),
    ("TSI(5,10).periods", lambda: b.TSI(5, 10), "periods", (5, 10)),
    ("PMO(MAX_PERIOD+1,20)", lambda: b.PMO(MAX_PERIOD + 1, 20), "warmup_period", 2),
    ("PMO(MAX_PERIOD+1,20).periods", lambda: b.PMO(MAX_PERIOD + 1, 20), "periods", (MAX_PERIOD + 1, 20)),
    # max(roc_i + sma_i) + signal - 1 over (MAX_PERIOD+10, 15+10, 20+10, 30+15)
    ("KST(roc1=MAX_PERIOD)", lambda: b.KST(roc1=MAX_PERIOD), "warmup_period", MAX_PERIOD + 10 + 9 - 1),
    ("KST(30,1)", lambda: b.KST(30, 1), "warmup_period", 30 + 15 + 9 - 1),
    ("Coppock(5,20,10)", lambda: b.Coppock(5, 20, 10), "warmup_period", 30),
    ("Coppock(5,20,10).periods", lambda: b.Coppock(5, 20, 10), "periods", (5, 20, 10)),
    ("STC(factor=1)", lambda: b.STC(factor=1.0), "warmup_period", 50 + 2 * 10 - 2),
    ("STC(factor=5e-324)", lambda: b.STC(factor=5e-324), "warmup_period", 50 + 2 * 10 - 2),
    ("DPO(MAX_PERIOD)", lambda: b.DPO(MAX_PERIOD), "warmup_period", MAX_PERIOD),
    ("DPO(MAX_PERIOD).shift", lambda: b.DPO(MAX_PERIOD), "shift", MAX_PERIOD // 2 + 1),
    ("CFO(MAX_PERIOD)", lambda: b.CFO(MAX_PERIOD), "warmup_period", MAX_PERIOD),
    ("CFO(MAX_PERIOD).period", lambda: b.CFO(MAX_PERIOD), "period", MAX_PERIOD),
]))


def test_matype_conversion_overflows():
    with pytest.raises(OverflowError):
        b.MACDEXT(fast_matype=-1)
    with pytest.raises(OverflowError):
        b.MACDEXT(slow_matype=2**32)


# ---- windows above the limit: refused before anything is allocated ----

@pytest.mark.parametrize(
    "make",
    [
        lambda: b.STC(schaff_period=2**62),
        lambda: b.STC(schaff_period=2**64 - 1),
        lambda: b.AwesomeOscillatorHistogram(sma_period=2**62),
        lambda: b.AwesomeOscillatorHistogram(sma_period=2**64 - 1),  # sma_period + 1 would wrap
    ],
)
def test_windows_above_max_period_are_refused(make):
    with pytest.raises(ValueError) as refused:
        make()
    assert str(refused.value) == MAX_PERIOD_TEXT


def test_windows_accepted_up_to_max_period():
    s = b.STC(schaff_period=MAX_PERIOD)
    assert s.warmup_period() == 50 + 2 * MAX_PERIOD - 2
    h = b.AwesomeOscillatorHistogram(sma_period=MAX_PERIOD)
    assert h.warmup_period() == 34 + MAX_PERIOD
    for make in (lambda: b.STC(schaff_period=MAX_PERIOD + 1), lambda: b.AwesomeOscillatorHistogram(sma_period=MAX_PERIOD + 1)):
        with pytest.raises(ValueError) as refused:
            make()
        assert str(refused.value) == MAX_PERIOD_TEXT


# ---- MACD family ----

def macd_ref(xs, f, s, g, af=None, as_=None):
    """Plain reference: seeds by mean, then a*x + (1-a)*y (no fused op)."""
    af = 2 / (f + 1) if af is None else af
    as_ = 2 / (s + 1) if as_ is None else as_
    ag = 2 / (g + 1)
    out, fv, sv, gv, macds = [], None, None, None, []
    for i, x in enumerate(xs):
        fv = sum(xs[:f]) / f if i == f - 1 else (af * x + (1 - af) * fv if i >= f else None)
        sv = sum(xs[:s]) / s if i == s - 1 else (as_ * x + (1 - as_) * sv if i >= s else None)
        if sv is None:
            out.append(None)
            continue
        m = fv - sv
        macds.append(m)
        if len(macds) < g:
            out.append(None)
            continue
        gv = sum(macds) / g if len(macds) == g else ag * m + (1 - ag) * gv
        out.append((m, gv, m - gv))
    return out


@pytest.mark.parametrize("make, ref", [
    (lambda: b.MACD(), lambda xs: macd_ref(xs, 12, 26, 9)),
    (lambda: b.MACD(3, 7, 4), lambda xs: macd_ref(xs, 3, 7, 4)),
    (lambda: b.MACDFIX(), lambda xs: macd_ref(xs, 12, 26, 9, 0.15, 0.075)),
])
def test_macd_against_reference(make, ref):
    xs = list(random_walk(300))
    got = feed(make(), xs)
    want = ref(xs)
    for g, w in zip(got, want):
        assert (g is None) == (w is None)
        if g is not None:
            assert g == pytest.approx(w, rel=1e-9, abs=1e-9)


def test_macd_surface():
    m = b.MACD()
    assert m.periods == (12, 26, 9) and repr(m) == "MACD(fast=12, slow=26, signal=9)"
    assert m.name() == "MACD" and m.warmup_period() == 34
    xs = list(random_walk(40))
    out = feed(m, xs[:33])
    assert out == [None] * 33 and not m.is_ready()
    assert isinstance(m.update(xs[33]), tuple) and m.is_ready()
    assert m.batch(xs).shape == (40, 3)
    assert b.MACD().batch([]).shape == (0, 3)
    f = b.MACDFIX()
    assert f.signal_period == 9 and repr(f) == "MACDFIX(signal=9)" and f.warmup_period() == 34
    assert not hasattr(f, "periods")
    assert b.MACD.update.__doc__ == "Returns `(macd, signal, histogram)` or `None` during warmup."
    assert b.MACD.batch.__doc__.startswith("Batch over a series of closes. Returns a 2D array of shape `(n, 3)`\n")
    assert b.MACDFIX.batch_fast.__doc__ == (
        "Opt-in fast batch, shape `(n, 3)` like `batch`; each value agrees with\n"
        "`batch` to within a few units in the last place.")


def test_macdfix_signal_one_and_fixed_constants():
    xs = list(random_walk(60))
    f = b.MACDFIX(1)
    out = feed(f, xs)
    assert out[24] is None and out[25] is not None
    assert out[25][1] == out[25][0] and out[25][2] == 0.0
    # The fixed constants are not 2/13 and 2/27.
    m = feed(b.MACD(12, 26, 1), xs)
    assert m[25][0] != out[25][0]


def test_macd_batch_fast_state_and_fallback():
    xs = random_walk(5000)
    exact, fast = b.MACD(), b.MACD()
    e = exact.batch(xs).tolist()
    fa = fast.batch_fast(xs).tolist()
    assert same_rows(fa[:34], e[:34])
    assert all(abs(x - y) <= 1e-12 * max(1.0, abs(y)) for rf, re_ in zip(fa[34:], e[34:]) for x, y in zip(rf, re_))
    assert fast.is_ready()
    # 1e200: the exact routine runs, the kernel falls back to it bit for bit.
    ys = xs.copy()
    ys[100] = 1e200
    assert same_rows(b.MACD().batch_fast(ys).tolist(), b.MACD().batch(ys).tolist())
    # A column shorter than the warm-up: all NaN, object no longer fresh.
    short = b.MACD()
    assert all(math.isnan(v) for r in short.batch(xs[:33]).tolist() for v in r)
    assert list(short.update(xs[33])) == b.MACD().batch(xs[:34]).tolist()[33]


def test_macd_histogram_matches_macd():
    xs = list(random_walk(80))
    h = feed(b.MacdHistogram(), xs)
    m = feed(b.MACD(), xs)
    assert h[:33] == [None] * 33
    assert [t[2] for t in m[33:]] == h[33:]
    assert repr(b.MacdHistogram()) == "MacdHistogram(fast=12, slow=26, signal=9)"


def test_zero_lag_macd():
    z = b.ZeroLagMACD()
    assert z.warmup_period() == 50 and repr(z) == "ZeroLagMACD(fast=12, slow=26, signal=9)"
    xs = list(random_walk(60))
    out = feed(z, xs)
    assert out[:49] == [None] * 49 and out[49] is not None
    # lags 0: plain exponential averages, the first triple as MACD's
    assert feed(b.ZeroLagMACD(1, 2, 1), xs[:2])[1] == feed(b.MACD(1, 2, 1), xs[:2])[1]


def test_macdext():
    xs = list(random_walk(200))
    d = b.MACDEXT()
    assert repr(d) == "MACDEXT()" and repr(b.MACDEXT(5, 1, 35, 3, 5, 2)) == "MACDEXT()"
    assert d.warmup_period() == 34
    out = feed(d, xs)
    assert out[32] is None and out[33] is not None
    # SMA lines: plain means of the inputs and of the MACD line.
    sma = lambda v, n, i: sum(v[i - n + 1:i + 1]) / n  # noqa: E731
    macd = [sma(xs, 12, i) - sma(xs, 26, i) if i >= 25 else None for i in range(len(xs))]
    i = 40
    assert out[i][0] == pytest.approx(macd[i], abs=1e-9)
    assert out[i][1] == pytest.approx(sma(macd, 9, i), abs=1e-9)
    # Period 1 of every kind answers the input itself.
    for code in range(6):
        e = b.MACDEXT(1, code, 2, 0, 1, code)
        assert feed(e, [3.0, 5.0]) == [None, (1.0, 1.0, 0.0)]
    assert b.MACDEXT().batch([]).shape == (0, 3)
    d.update(math.nan)
    assert d.is_ready()


@pytest.mark.parametrize("kinds", [(1, 1, 2), (0, 1, 0), (3, 1, 4), (1, 3, 5), (1, 0, 1), (3, 0, 2)])
def test_macdext_exponential_lines_settle_on_a_run(kinds):
    # 70 inputs at 101.2, then 101.0: the exponential (and double
    # exponential) averages of the run are exactly 101.2 and the line 0.0, so
    # the line after the step is the definition's on the exact data (within
    # the rounding of the two averages, far below an average a few units in
    # the last place off the run), on every road.
    f, s, g = kinds
    x = [101.2] * 70 + [101.0, 101.0]
    a, d = Fraction(101.2), 101 - Fraction(101.2)

    def after_step(kind, n):
        alpha = Fraction(2, n + 1)
        return {0: a + d / n, 1: a + d * alpha, 3: a + d * (2 * alpha - alpha**2)}[kind]

    upd = [update_row(v, 3) for v in feed(b.MACDEXT(12, f, 26, s, 9, g), x)]
    assert_rows_identical(as_rows(b.MACDEXT(12, f, 26, s, 9, g).batch(x), 3), upd)
    halves = b.MACDEXT(12, f, 26, s, 9, g)
    assert_rows_identical(as_rows(halves.batch(x[:70]), 3) + as_rows(halves.batch(x[70:]), 3), upd)
    assert all(row[0] == 0.0 for row in upd[60:70])
    if f != 4:
        exact = float(after_step(f, 12) - after_step(s, 26))
        assert abs(upd[70][0] - exact) <= 2 * math.ulp(101.2), (upd[70][0], exact)


def test_macdext_warmup_is_the_first_value():
    # A fast TEMA(10) holds a value from input 28, after the slow SMA(26).
    e = b.MACDEXT(10, 4, 26, 0, 9, 0)
    assert e.warmup_period() == 36
    out = feed(e, list(random_walk(60)))
    assert out[34] is None and out[35] is not None


# ---- PPO / APO / histogram / impulse ----

def test_ppo_apo():
    xs = list(random_walk(40))
    p, a = b.PPO(), b.APO()
    assert p.warmup_period() == a.warmup_period() == 26
    po, ao = feed(p, xs), feed(a, xs)
    assert po[:25] == [None] * 25 and ao[:25] == [None] * 25
    assert po[25] is not None and ao[25] is not None
    assert p.periods == (12, 26) and repr(p) == "PPO(fast=12, slow=26)" and repr(a) == "APO(fast=12, slow=26)"
    assert p.update(math.nan) is None and p.value == po[-1] and p.is_ready()
    z = b.PPO()
    assert feed(z, [-1.0] * 13 + [1.0] * 13)[-1] == 0.0
    assert feed(b.APO(), [0.0] * 26)[-1] == 0.0
    assert feed(b.PPO(1, 2), [2.0, 4.0]) == [None, ((4.0 - 3.0) * 100.0) / 3.0]
    r = b.PPO()
    assert r.value is None
    out = r.batch([math.nan] + xs[:26]).tolist()
    assert all(math.isnan(v) for v in out[:26]) and not math.isnan(out[26])


def test_ppo_histogram():
    h = b.PpoHistogram()
    assert h.warmup_period() == 34 and repr(h) == "PpoHistogram(fast=12, slow=26, signal=9)"
    out = feed(h, list(random_walk(40)))
    assert out[:33] == [None] * 33 and out[33] is not None
    one = feed(b.PpoHistogram(signal=1), list(random_walk(40)))
    assert one[25:] == [0.0] * 15


def test_elder_impulse():
    e = b.ElderImpulse()
    assert e.warmup_period() == 35
    assert repr(e) == "ElderImpulse(ema_period=13, macd_fast=12, macd_slow=26, macd_signal=9)"
    xs = list(random_walk(80))
    out = feed(e, xs)
    assert out[:34] == [None] * 34 and out[34] in (1.0, -1.0, 0.0)
    assert b.ElderImpulse(50).warmup_period() == 51
    # Impulse from the two slopes: ema(2) and the histogram of MACD(1, 2, 1)
    # (always 0.0, so never strictly rising or falling).
    ramp = feed(b.ElderImpulse(2, 1, 2, 1), [1.0, 2.0, 3.0, 4.0, 5.0])
    assert ramp == [None, None, 0.0, 0.0, 0.0]
    # MACD(1, 3, 1) histogram is 0 too; use signal 2 for a moving histogram.
    up = feed(b.ElderImpulse(1, 1, 2, 2), [1.0, 2.0, 4.0, 8.0, 16.0])
    down = feed(b.ElderImpulse(1, 1, 2, 2), [16.0, 8.0, 4.0, 2.0, 1.0])
    assert up[3:] == [1.0, 1.0] and down[3:] == [-1.0, -1.0]
    last = e.update(math.nan)
    assert last is None and e.is_ready()


# ---- rate of change ----

@pytest.mark.parametrize("cls, steady, zero_base, neg_base", [
    (b.ROC, 0.0, 0.0, -50.0),
    (b.ROCP, 0.0, 0.0, -0.5),
    (b.ROCR, 1.0, 0.0, 0.5),
    (b.ROCR100, 100.0, 0.0, 50.0),
    (b.MOM, 0.0, 5.0, 5.0),
])
def test_rate_of_change_family(cls, steady, zero_base, neg_base):
    assert feed(cls(3), [7.0] * 6)[3:] == [steady] * 3
    assert feed(cls(1), [0.0, 5.0]) == [None, zero_base]
    assert feed(cls(1), [-10.0, -5.0]) == [None, neg_base]
    o = cls()
    assert o.period == 10 and o.warmup_period() == 11 and repr(o) == f"{cls.__name__}(period=10)"


def test_roc_lag_counts_finite_inputs():
    assert feed(b.ROC(1), [100.0, 110.0]) == [None, 10.0]
    assert feed(b.ROC(2), [1.0, math.nan, 2.0, 3.0]) == [None, None, None, 200.0]
    assert b.ROC(2).batch([1.0, math.nan, 2.0, 3.0]).tolist()[3] == 200.0
    m = b.MOM(1)
    assert m.value is None
    m.batch([1.0, 4.0])
    assert m.value == 3.0
    m.update(math.inf)
    assert m.value == 3.0
    m.reset()
    assert m.value is None and not m.is_ready()


def test_kst():
    k = b.KST()
    assert repr(k) == "KST" and repr(b.KST(1, 1, 1, 1, 1, 1, 1, 1, 1)) == "KST"
    assert k.warmup_period() == 53 and b.KST.classic().warmup_period() == 53
    out = feed(k, list(random_walk(60)))
    assert out[:52] == [None] * 52 and out[52] is not None
    assert feed(b.KST(1, 1, 1, 1, 1, 1, 1, 1, 1), [100.0, 110.0]) == [None, (100.0, 100.0)]
    assert feed(b.KST(1, 1, 1, 1, 1, 1, 1, 1, 1), [0.0, 0.0, 0.0])[2] == (0.0, 0.0)
    assert b.KST().batch([]).shape == (0, 2)
    assert type(b.KST.classic()) is b.KST


def test_pmo():
    assert feed(b.PMO(), [100.0, 150.0, 150.0]) == [None, 500.0, 497.14285714285717]
    assert feed(b.PMO(2, 2), [100.0, 150.0, 75.0]) == [None, 500.0, -500.0]
    assert feed(b.PMO(2, 2), [0.0, 5.0]) == [None, 0.0]
    assert feed(b.PMO(), [100.0, math.nan, 150.0]) == [None, None, 500.0]
    p = b.PMO()
    assert p.periods == (35, 20) and p.value is None and p.warmup_period() == 2
    assert repr(p) == "PMO(smoothing1=35, smoothing2=20)"


def ref_pmo(xs, s1: int, s2: int) -> list:
    """The percent change, smoothed twice with weight 2 / n (fused steps), the first value the seed."""
    a1, a2 = 2.0 / s1, 2.0 / s2
    prev = v1 = v2 = None
    out = []
    for x in xs:
        if not math.isfinite(x):
            out.append(math.nan)
            continue
        if prev is None:
            prev = x
            out.append(math.nan)
            continue
        q, prev = prev, x
        r = 0.0 if q == 0.0 else (x / q + -1.0) * 100.0
        if not math.isfinite(r):
            out.append(math.nan)
            continue
        v1 = r if v1 is None else fma(a1, r, (1.0 - a1) * v1)
        m = v1 * 10.0
        if not math.isfinite(m):
            out.append(math.nan)
            continue
        v2 = m if v2 is None else fma(a2, m, (1.0 - a2) * v2)
        out.append(v2)
    return out


# Columns for the column routines against their definitions: a walk, a
# constant, zeros and rates that overflow, non-finite rows, a late start, a
# halt after motion (equal windows), and cents with repeats.
PLAIN_COLUMNS = pytest.mark.parametrize("xs", [
    list(random_walk(1500)),
    [92.12] * 40,
    [0.1] * 10 + [0.2, 0.0, 0.0, 5.0, 5.0, -3.0, 1e-300, 1e300, 1e300, 2.0] * 3,
    [100.0, math.nan, 101.0, math.inf, -math.inf, 102.0, 102.0, math.nan, 99.5, 1e12, 100.0] * 4,
    [math.nan, math.nan, 5.0],
    list(random_walk(60)) + [97.25] * 80,
    [round(20.0 + 0.01 * ((i * i) % 7), 2) for i in range(1200)],
], ids=["walk", "constant", "zeros-and-overflow", "non-finite rows", "late start", "halt", "cents"])


def batch_and_halves(make, xs) -> tuple:
    """A fresh object's batch, and the rows of another's batch of two halves."""
    h = len(xs) // 2
    other = make()
    return as_rows(make().batch(xs), 1), as_rows(list(other.batch(xs[:h])) + list(other.batch(xs[h:])), 1)


@PLAIN_COLUMNS
@pytest.mark.parametrize("periods", [(35, 20), (2, 2), (3, 7)])
def test_pmo_column_is_the_plain_recursion(xs, periods):
    due = as_rows(ref_pmo(xs, *periods), 1)
    for got in batch_and_halves(lambda: b.PMO(*periods), xs):
        assert_rows_identical(got, due)


@PLAIN_COLUMNS
@pytest.mark.parametrize("periods", [(14, 11, 10), (1, 1, 1), (5, 20, 3)])
def test_coppock_column_is_the_weighted_mean_of_the_rates(xs, periods):
    # The two percent rates of each finite row (once both have a base), the
    # finite sums fed to a WMA of their own; the other rows answer nothing.
    long_, short, n = periods
    seen, sums, rows = [], [], []
    for i, x in enumerate(xs):
        if not math.isfinite(x):
            continue
        seen.append(x)
        if len(seen) <= max(long_, short):
            continue
        rate = lambda base: 0.0 if base == 0.0 else ((x - base) / base) * 100.0  # noqa: E731
        u = rate(seen[-1 - long_]) + rate(seen[-1 - short])
        if math.isfinite(u):
            sums.append(u)
            rows.append(i)
    due = [[math.nan] for _ in xs]
    for i, w in zip(rows, b.WMA(n).batch(sums) if sums else []):
        due[i] = [w]
    for got in batch_and_halves(lambda: b.Coppock(*periods), xs):
        assert_rows_identical(got, due)


def ref_dpo(xs, n: int) -> list:
    """The finite input n // 2 + 1 back minus the mean of the last n: a running
    sum, summed again oldest first every n inputs and where a value leaves
    whose size leaves the rest below 2^-16 of it; n equal inputs their value."""
    k = n // 2 + 1
    g = max(n, k + 1)
    seen, out = [], []
    total, count, run = 0.0, 0, 0
    for x in xs:
        if not math.isfinite(x):
            out.append(math.nan)
            continue
        run = run + 1 if seen and x == seen[-1] else 1
        seen.append(x)
        total = x + total
        count += 1
        spike = False
        if len(seen) > n:
            old = seen[-1 - n]
            total = total - old
            spike = abs(old) * 2.0**-16 > abs(total)
        if count >= n or spike:
            total = -0.0
            for v in seen[-n:]:
                total = total + v
            count = 0
        if len(seen) < g:
            out.append(math.nan)
            continue
        mean = x if n > 1 and run >= n else total / n
        out.append(seen[-1 - k] - mean)
    return out


@PLAIN_COLUMNS
@pytest.mark.parametrize("n", [1, 2, 3, 20])
def test_dpo_column_is_the_running_sum(xs, n):
    spiked = xs[:30] + [1e20] + xs[30:]
    for column in (xs, spiked):
        due = as_rows(ref_dpo(column, n), 1)
        for got in batch_and_halves(lambda: b.DPO(n), column):
            assert_rows_identical(got, due)


@pytest.mark.parametrize("n", [1, 2, 13])
def test_elder_ray_column_is_the_fused_average_with_the_halt_rule(n):
    # Closes in cents with repeats and a halt over several blocks of rows: the
    # average is the fused exponential step after its mean seed, and a close
    # that repeats the one before answers itself as the level where the
    # average lies within 4 (n + 1) units of 2^-52 of it; batch in one call or
    # two answers bull and bear power from that level, bit for bit.
    rng = np.random.default_rng(8)
    c = cents_walk(rng, 1500)
    c[700:1100] = c[699]
    h, l = c + 0.02, c - 0.01
    alpha = 2.0 / (n + 1.0)
    due, v, total, held, before = [], None, -0.0, 0, math.nan
    for i, x in enumerate(c):
        if v is None:
            total = x + total
            if i + 1 == n:
                v = total / n
        else:
            v = fma(alpha, x, (1.0 - alpha) * v)
        if v is None:
            due.append([math.nan, math.nan])
        else:
            settled = x == before and abs(v - x) <= 4.0 * (n + 1.0) * 2.0 ** -52 * abs(x)
            held += settled and v != x
            e = x if settled else v
            due.append([h[i] - e, l[i] - e])
        before = x
    assert held > 0 or n == 1
    one, other, k = b.ElderRay(n), b.ElderRay(n), 800
    assert_rows_identical(as_rows(one.batch(h, l, c), 2), due)
    halves = as_rows(other.batch(h[:k], l[:k], c[:k]), 2) + as_rows(other.batch(h[k:], l[k:], c[k:]), 2)
    assert_rows_identical(halves, due)


@pytest.mark.parametrize("n", [1, 2, 14])
def test_qstick_column_is_the_mean_of_the_bodies(n):
    # Opens and closes in cents with repeats and a halt, bodies of 2e300 and
    # -1e300 that then leave, over 4096 rows (several blocks):
    # the column is the simple mean of close - open, as SMA has it, in one
    # call or two; a bar without a finite price ends the batch after the rows
    # before it.
    rng = np.random.default_rng(5)
    c = cents_walk(rng, 4500)
    c[3000:3200] = c[2999]
    o = np.concatenate([[c[0]], c[:-1]])
    o[1000], c[1000], o[1001] = -1e300, 1e300, 1e300
    due = as_rows(b.SMA(n).batch(c - o), 1)
    one, other, h = b.Qstick(n), b.Qstick(n), 2100
    assert_rows_identical(as_rows(one.batch(o, c), 1), due)
    assert_rows_identical(as_rows(list(other.batch(o[:h], c[:h])) + list(other.batch(o[h:], c[h:])), 1), due)
    bad = b.Qstick(n)
    o2 = o.copy()
    o2[2500] = math.nan
    with pytest.raises(ValueError, match="must all be finite"):
        bad.batch(o2, c)
    fresh = b.Qstick(n)
    fresh.batch(o[:2500], c[:2500])
    assert [bits(bad.update(candle(1.0, 2.0, 1.0, 2.0)))] == [bits(fresh.update(candle(1.0, 2.0, 1.0, 2.0)))]


@PLAIN_COLUMNS
@pytest.mark.parametrize("n", [1, 2, 14])
def test_disparity_index_column_is_the_distance_from_the_mean(xs, n):
    means = b.SMA(n).batch(xs)
    due = [[m if math.isnan(m) else 0.0 if m == 0.0 else ((x - m) * 100.0) / m] for x, m in zip(xs, means)]
    for got in batch_and_halves(lambda: b.DisparityIndex(n), xs):
        assert_rows_identical(got, due)


def test_trix():
    assert feed(b.TRIX(1), [100.0, 110.0]) == [None, 10.0]
    assert feed(b.TRIX(1), [0.0, 5.0]) == [None, 0.0]
    assert feed(b.TRIX(1), [-10.0, -5.0]) == [None, -50.0]
    t = b.TRIX(4)
    out = feed(t, [1.0] * 12)
    assert out[:10] == [None] * 10 and out[10:] == [0.0, 0.0]
    assert b.TRIX().warmup_period() == 89
    assert repr(b.TRIX()).startswith("<")


def test_tsi():
    assert feed(b.TSI(1, 1), [1.0, 2.0, 1.0, 1.0]) == [None, 100.0, -100.0, 0.0]
    assert feed(b.TSI(1, 1), [1.0, math.nan, 2.0]) == [None, None, 100.0]
    up = feed(b.TSI(3, 2), [float(i) for i in range(1, 12)])
    assert up[4:] == [100.0] * 7
    t = b.TSI()
    assert t.periods == (25, 13) and t.warmup_period() == 38 and t.value is None
    assert repr(t) == "TSI(long=25, short=13)"


def test_coppock():
    assert feed(b.Coppock(1, 1, 1), [100.0, 150.0]) == [None, 100.0]
    assert feed(b.Coppock(1, 1, 1), [0.0, 5.0]) == [None, 0.0]
    c = b.Coppock()
    assert c.periods == (14, 11, 10) and c.warmup_period() == 24 and c.value is None
    assert b.Coppock(5, 20, 10).warmup_period() == 30
    assert repr(c) == "Coppock(roc_long=14, roc_short=11, wma_period=10)"
    # weighted mean of the rate sums, weights 1..n oldest to newest
    xs = list(random_walk(40))
    out = feed(b.Coppock(3, 2, 4), xs)
    sums = [((xs[i] - xs[i - 3]) / xs[i - 3]) * 100 + ((xs[i] - xs[i - 2]) / xs[i - 2]) * 100 for i in range(3, 40)]
    want = sum(w * v for w, v in zip(range(1, 5), sums[-4:])) / 10
    assert out[-1] == pytest.approx(want, rel=1e-12)


def test_stc():
    xs = [5, 4, 3, 2, 1, 2, 3, 4, 5]
    assert feed(b.STC(1, 2, 2, 0.5), xs) == [None, None, None, 0.0, 0.0, 50.0, 75.0, 87.5, 93.75]
    # factor 1: the second pass settles at 100 from the sixth input, its window goes flat and repeats the 100.
    assert feed(b.STC(1, 2, 2, 1.0), xs) == [None, None, None, 0.0, 0.0, 100.0, 100.0, 100.0, 100.0]
    assert feed(b.STC(1, 2, 1, 0.5), xs)[1:] == [0.0] * 8
    s = b.STC()
    assert s.warmup_period() == 68 and repr(s) == "STC(fast=23, slow=50, schaff_period=10, factor=0.5)"
    vals = [v for v in s.batch(random_walk(400)).tolist() if not math.isnan(v)]
    assert vals and all(0.0 <= v <= 100.0 for v in vals)


def sine_then(rate, n, start=300):
    """`start` bars of 100 + 5 sin(i/6), then `n` bars moving by `rate` a bar."""
    xs = [100.0 + 5.0 * math.sin(i / 6) for i in range(start)]
    for _ in range(n):
        xs.append(xs[-1] * rate)
    return xs


RISE = sine_then(1.01, 120)
FALL = sine_then(0.99, 400)


def stc_reference(xs, fast=23, slow=50, period=10, factor=0.5):
    """Plain Schaff trend cycle; a flat window repeats the pass's previous raw stochastic (0 at first)."""
    def ema(n):
        out, seed = [], []
        for x in xs:
            if len(seed) < n:
                seed.append(x)
                out.append(sum(seed) / n if len(seed) == n else None)
            else:
                out.append(out[-1] + 2.0 / (n + 1) * (x - out[-1]))
        return out

    def stoch(window, v, held):
        hi, lo = max(window), min(window)
        return (v - lo) * 100.0 / (hi - lo) if hi > lo else held

    out, macd, passes, raw, k, d = [], [], [], [0.0, 0.0], None, None
    for f, s in zip(ema(fast), ema(slow)):
        if s is None:
            out.append(None)
            continue
        macd = (macd + [f - s])[-period:]
        if len(macd) < period:
            out.append(None)
            continue
        raw[0] = stoch(macd, macd[-1], raw[0])
        k = raw[0] if k is None else (raw[0] - k) * factor + k
        passes = (passes + [k])[-period:]
        if len(passes) < period:
            out.append(None)
            continue
        raw[1] = stoch(passes, k, raw[1])
        d = raw[1] if d is None else (raw[1] - d) * factor + d
        out.append(min(100.0, max(0.0, d)))
    return out


@pytest.mark.parametrize("xs", [RISE, FALL], ids=["rise", "fall"])
def test_stc_holds_the_top_when_its_first_pass_settles_there(xs):
    # On a steady rise (or geometric fall) the MACD line keeps making new highs, the first pass settles at
    # exactly 100 and its window goes flat: the answer stays at 100 instead of halving towards 0.
    got = b.STC().batch(xs).tolist()
    want = stc_reference(xs)
    assert all(w is None and math.isnan(g) or abs(g - w) <= 1e-9 for g, w in zip(got, want))
    top = next(i for i in range(300, len(xs)) if got[i] == 100.0)
    assert top < len(xs) - 50 and got[top:] == [100.0] * (len(xs) - top)
    s = b.STC()
    assert [s.update(x) for x in xs][top:] == got[top:]


def test_stc_flat_window_memory_resets():
    s = b.STC(1, 2, 2, 1.0)
    xs = [5, 4, 3, 2, 1, 2, 3, 4, 5]
    assert feed(s, xs)[-1] == 100.0
    s.reset()
    # After reset no stochastic is held: flat windows answer 0 again, as on a fresh object.
    assert feed(s, [7.0] * 6) == [None, None, None, 0.0, 0.0, 0.0]
    assert feed(b.STC(), [1.0] * 200)[67:] == [0.0] * 133


# ---- candle classes ----

def test_awesome_family():
    ao = b.AwesomeOscillator(1, 2)
    assert ao.update(hlc(4, 2, 3)) is None
    assert ao.update(hlc(8, 6, 7)) == 7.0 - (3.0 + 7.0) / 2
    assert repr(ao).startswith("<")
    const = [hlc(2, 2, 2)] * 50
    assert feed(b.AwesomeOscillator(), const)[-1] == 0.0
    assert feed(b.AwesomeOscillatorHistogram(), const)[-1] == 0.0
    assert feed(b.AcceleratorOscillator(), const)[-1] == 0.0
    h = b.AwesomeOscillatorHistogram(1, 2, 1)
    hs = feed(h, [hlc(v + 1, v - 1, v) for v in (1.0, 2.0, 4.0, 8.0)])
    assert hs[:2] == [None, None] and hs[2] == 0.5 and hs[3] == 1.0
    assert repr(h) == "AwesomeOscillatorHistogram(fast=1, slow=2, sma_period=1)"
    a = b.AcceleratorOscillator()
    assert a.params == (5, 34, 5) and a.warmup_period() == 38
    assert repr(a) == "AcceleratorOscillator(ao_fast=5, ao_slow=34, signal_period=5)"
    # Medians of huge bars are taken by halves: finite, and they cancel in
    # the slow sum here.
    big = b.AwesomeOscillator(1, 2)
    assert big.update(hlc(1.7e308, 1.6e308, 1.65e308)) is None
    assert big.update(hlc(-1.6e308, -1.7e308, -1.65e308)) == -(1.7e308 * 0.5 + 1.6e308 * 0.5)


def test_candle_batch_errors_after_applied_rows():
    ao = b.AwesomeOscillator(1, 2)
    with pytest.raises(ValueError, match="high and low must be equal length"):
        ao.batch([1.0, 2.0], [0.0])
    with pytest.raises(ValueError) as e:
        ao.batch([2.0, 3.0, 1.0], [1.0, 2.0, 2.0])
    assert str(e.value) == "invalid candle: high must be >= low"
    # the first two rows were applied
    assert ao.update(hlc(4.0, 3.0, 3.5)) == 3.5 - (2.5 + 3.5) / 2
    w = b.WaveTrend()
    with pytest.raises(ValueError) as e:
        w.batch([2.0], [1.0], [3.0])
    assert str(e.value) == "invalid candle: high must be >= open and >= close"
    with pytest.raises(ValueError, match="high, low, close must be equal length"):
        b.ProjectionOscillator().batch([1.0] * 3, [1.0] * 3, [1.0] * 2)
    with pytest.raises(ValueError) as e:
        b.ProjectionOscillator().batch([1.0], [1.0], [math.nan])
    assert str(e.value) == "invalid candle: open, high, low, close must all be finite"
    with pytest.raises(ValueError) as e:
        b.BalanceOfPower().batch([0.5], [3.0], [1.0], [2.0])
    assert str(e.value) == "invalid candle: low must be <= open and <= close"
    with pytest.raises(ValueError, match="high, low and close must be equal length"):
        b.PGO().batch([1.0], [1.0, 2.0], [1.0])
    with pytest.raises(ValueError) as e:
        b.PGO().batch([1.0], [1.0], [2.0])
    assert str(e.value) == "invalid candle: high must be >= open and >= close"
    q = b.Qstick(1)
    assert q.batch([3.0, 1.0], [1.0, 2.0]).tolist() == [-2.0, 1.0]
    with pytest.raises(ValueError, match="open, close must be equal length"):
        q.batch([1.0], [])
    with pytest.raises(ValueError, match="must all be finite"):
        q.batch([math.nan], [1.0])


def test_wave_trend():
    w = b.WaveTrend()
    assert w.warmup_period() == 42 and w.periods == (10, 21, 4)
    assert repr(w) == repr(b.WaveTrend.classic()) == "WaveTrend(channel_period=10, average_period=21, signal_period=4)"
    for level in (100.0, 0.1):
        out = feed(b.WaveTrend(), [hlc(level, level, level)] * 45)
        assert out[:41] == [None] * 41 and out[41:] == [(0.0, 0.0)] * 4
    assert b.WaveTrend(1, 1, 1).update(hlc(3, 1, 2)) == (0.0, 0.0)


def test_wave_pm():
    w = b.WAVE_PM()
    assert w.name() == "WavePm" and w.length == 32 and w.smoothing == 3 and w.warmup_period() == 66
    assert feed(b.WAVE_PM(1, 1), [1.0, 3.0])[1] == pytest.approx(100 * (1 - math.exp(-0.5)))
    assert feed(b.WAVE_PM(1, 1), [2.0, 2.0])[1] == 0.0
    assert feed(b.WAVE_PM(2, 2), [4.0] * 10)[4:] == [0.0] * 6


def test_elder_ray_bop_qstick():
    assert b.ElderRay(1).update(hlc(5, 1, 2)) == (3.0, -1.0)
    e = b.ElderRay()
    assert e.period == 13 and repr(e).startswith("<")
    assert b.ElderRay.batch.__doc__.endswith("Returns shape `(n, 2)` for\n`[bull_power, bear_power]`.")
    bop = b.BalanceOfPower()
    assert not bop.is_ready() and repr(bop) == "BalanceOfPower()"
    assert bop.update(candle(1, 3, 1, 3)) == 1.0 and bop.is_ready()
    assert bop.update(candle(2, 2, 2, 2)) == 0.0
    q = b.Qstick(3)
    assert feed(q, [candle(0, 1, 0, 1), candle(0, 2, 0, 2), candle(0, 3, 0, 3), candle(0, 4, 0, 4)]) == [
        None, None, 2.0, 3.0]
    assert q.period == 3


def test_tsf_cfo():
    assert feed(b.TsfOscillator(2), [1.0, 2.0]) == [None, -50.0]
    assert feed(b.CFO(2), [1.0, 2.0]) == [None, 0.0]
    t = b.TsfOscillator(2)
    first = feed(t, [1.0, 2.0])[1]
    assert t.update(0.0) == first  # zero input repeats the last value
    z = b.CFO(2)
    assert feed(z, [0.0, 0.0]) == [None, None] and not z.is_ready()
    assert repr(b.TsfOscillator()) == "TsfOscillator(period=14)" and repr(b.CFO()) == "CFO(period=14)"
    # reference: least squares by hand on a window of 5
    xs = list(random_walk(30))
    n = 5
    got = feed(b.TsfOscillator(n), xs)[-1]
    ys = xs[-n:]
    mx, my = (n - 1) / 2, sum(ys) / n
    slope = sum((i - mx) * (y - my) for i, y in enumerate(ys)) / sum((i - mx) ** 2 for i in range(n))
    fc = my + slope * (n - mx)
    assert got == pytest.approx((xs[-1] - fc) * 100 / xs[-1], rel=1e-9)


def test_projection_oscillator():
    p = b.ProjectionOscillator(2)
    assert p.update(hlc(10, 8, 9)) is None
    assert p.update(hlc(12, 10, 12)) == 100.0
    for close, want in ((11, 50.0), (10, 0.0)):
        q = b.ProjectionOscillator(2)
        q.update(hlc(10, 8, 9))
        assert q.update(hlc(12, 10, close)) == want
    assert feed(b.ProjectionOscillator(3), [hlc(5, 5, 5)] * 4)[2:] == [50.0, 50.0]
    assert repr(b.ProjectionOscillator()) == "ProjectionOscillator(period=14)"


def test_dpo():
    assert feed(b.DPO(4), [1.0, 2.0, 3.0, 4.0, 5.0]) == [None, None, None, -1.5, -1.5]
    d1 = b.DPO(1)
    assert feed(d1, [5.0, 3.0]) == [None, 2.0] and d1.warmup_period() == 2
    assert feed(b.DPO(2), [7.0, 2.0, 4.0])[2] == 7.0 - 3.0
    d = b.DPO()
    assert d.shift == 11 and d.period == 20 and d.value is None and repr(d) == "DPO(period=20)"
    assert feed(b.DPO(5), [5.0] * 8)[4:] == [0.0] * 4


def test_disparity_pgo():
    assert feed(b.DisparityIndex(2), [1.0, 3.0]) == [None, 50.0]
    assert feed(b.DisparityIndex(2), [-1.0, -3.0]) == [None, 50.0]
    assert feed(b.DisparityIndex(2), [-1.0, 1.0]) == [None, 0.0]
    neg = b.DisparityIndex(1).update(-4.0)
    assert neg == 0.0 and math.copysign(1.0, neg) == -1.0
    p = b.PGO(2)
    assert feed(p, [hlc(10, 8, 9), hlc(12, 9, 11)]) == [None, 0.4]
    flat = b.PGO(2)
    assert feed(flat, [hlc(3, 3, 3)] * 5) == [None] * 5 and not flat.is_ready()
    assert repr(b.PGO()) == "PGO(period=14)" and repr(b.DisparityIndex()) == "DisparityIndex(period=14)"


@pytest.mark.parametrize("make", [
    lambda: b.ROC(7), lambda: b.ROCP(7), lambda: b.ROCR(7), lambda: b.ROCR100(7), lambda: b.MOM(7),
    lambda: b.PPO(2, 7), lambda: b.APO(3, 7), lambda: b.TRIX(3), lambda: b.TSI(5, 3), lambda: b.TSI(1, 1),
])
def test_column_paths_in_short_chunks(make):
    # Chunks shorter and longer than the warm-up continue one series, bit for
    # bit, through the column paths.
    xs = list(random_walk(60, seed=5))
    xs[7] = 0.0  # a zero base on the way
    ref = feed(make(), xs)
    obj, got, at = make(), [], 0
    for size in (0, 1, 3, 2, 9, 5, 20, 1, 19):
        got += obj.batch(xs[at:at + size]).tolist()
        at += size
    assert at == len(xs)
    assert [None if math.isnan(v) else v for v in got] == ref
    nxt = make()
    feed(nxt, xs)
    assert obj.update(1.5) == nxt.update(1.5) and obj.is_ready()
    assert state_probe(obj) == state_probe(nxt)


@pytest.mark.parametrize("scale", [1.0, 1e295])
@pytest.mark.parametrize("params", [(3, 2, 8, 4, 4, 5), (4, 5, 9, 3, 3, 1), (2, 1, 5, 2, 6, 0)])
def test_macdext_batch_chunks_match_update(params, scale):
    # Line-by-line column path (and, for huge inputs, the per-row one) give
    # the rows and the state of update, chunk after chunk.
    xs = [v * scale for v in random_walk(120, seed=9)]
    xs[30] = math.nan
    ref = [list(t) if t else [math.nan] * 3 for t in feed(b.MACDEXT(*params), xs)]
    obj, got, at = b.MACDEXT(*params), [], 0
    for size in (5, 0, 17, 1, 40, 57):
        got += obj.batch(xs[at:at + size]).tolist()
        at += size
    assert same_rows(got, ref)
    nxt = b.MACDEXT(*params)
    feed(nxt, xs)
    assert obj.update(xs[5]) == nxt.update(xs[5]) and obj.is_ready() == nxt.is_ready()


# ---- the block roads of the average-pair oscillators against update ----

PAIR_ROADS = [
    ("MACD", lambda: b.MACD(), 3), ("MACD(1,2,1)", lambda: b.MACD(1, 2, 1), 3),
    ("MACDFIX", lambda: b.MACDFIX(), 3), ("MACDFIX(1)", lambda: b.MACDFIX(1), 3),
    ("MacdHistogram", lambda: b.MacdHistogram(), 1), ("MacdHistogram(1,2,1)", lambda: b.MacdHistogram(1, 2, 1), 1),
    ("APO", lambda: b.APO(), 1), ("APO(1,2)", lambda: b.APO(1, 2), 1),
    ("PPO", lambda: b.PPO(), 1), ("PPO(1,2)", lambda: b.PPO(1, 2), 1),
    ("PpoHistogram", lambda: b.PpoHistogram(), 1), ("PpoHistogram(1,2,1)", lambda: b.PpoHistogram(1, 2, 1), 1),
    # MACDEXT: the simple means in one pass, simple lines with other signals,
    # and the other kinds line by line.
    ("MACDEXT", lambda: b.MACDEXT(), 3), ("MACDEXT(1,0,2,0,1,0)", lambda: b.MACDEXT(1, 0, 2, 0, 1, 0), 3),
    ("MACDEXT(EMA,EMA,EMA)", lambda: b.MACDEXT(12, 1, 26, 1, 9, 1), 3),
    ("MACDEXT(SMA,SMA,EMA)", lambda: b.MACDEXT(3, 0, 7, 0, 4, 1), 3),
    ("MACDEXT(SMA,SMA,WMA)", lambda: b.MACDEXT(2, 0, 5, 0, 3, 2), 3),
    ("MACDEXT(EMA,DEMA,WMA)", lambda: b.MACDEXT(5, 1, 35, 3, 5, 2), 3),
    ("MACDEXT(TEMA,SMA,TRIMA)", lambda: b.MACDEXT(10, 4, 26, 0, 9, 5), 3),
    ("MACDEXT(TRIMA,TEMA,DEMA)", lambda: b.MACDEXT(10, 5, 12, 4, 4, 3), 3),
]


def update_rows(obj, xs, width):
    return [update_row(obj.update(float(x)), width) for x in xs]


@pytest.mark.parametrize("name,make,width", PAIR_ROADS, ids=[r[0] for r in PAIR_ROADS])
@pytest.mark.parametrize("seed", [1, 2])
@pytest.mark.parametrize("cuts", [(), (2000,), (1, 34, 513, 1700, 3001)], ids=["whole", "halves", "pieces"])
@pytest.mark.parametrize("before", [0, 20, 60], ids=["fresh", "warming", "used"])
def test_pair_roads_are_update_row_by_row(name, make, width, seed, cuts, before):
    pre = random_walk(before, seed=seed + 7)
    x = road_column(seed)
    a, c = make(), make()
    update_rows(a, pre, width)
    update_rows(c, pre, width)
    got = []
    edges = [0, *cuts, ROAD_N]
    for lo, hi in zip(edges, edges[1:]):
        got += as_rows(a.batch(x[lo:hi]), width)
    assert_rows_identical(got, update_rows(c, x, width))
    assert state_probe(a) == state_probe(c)
    tail = random_walk(50, seed=seed + 9)
    assert_rows_identical(update_rows(a, tail, width), update_rows(c, tail, width))


@pytest.mark.parametrize("make", [lambda: b.PPO(), lambda: b.PpoHistogram(), lambda: b.PpoHistogram(1, 2, 1)])
def test_ppo_roads_on_a_zero_slow_average(make):
    # The slow seed mean is exactly 0.0, and so is every later average: the
    # zero rule on every row of the blocks.
    xs = [-1.0] * 13 + [1.0] * 13 + [0.0] * 2000
    width = 1
    assert_rows_identical(as_rows(make().batch(xs), width), update_rows(make(), xs, width))
    assert b.PPO().batch(xs).tolist()[-1] == 0.0


globals().update(fast_eligibility_tests([
    (f"{name}-{at}", make, hazard_column(ROAD_N, at, h, random_walk), (),
     [(float(v),) for v in random_walk(10, seed=3)])
    for name, make in [("MACD()", lambda: b.MACD()), ("MACDFIX()", lambda: b.MACDFIX()),
                       ("MACD(5, 300, 40)", lambda: b.MACD(5, 300, 40))]
    for at, h in [(3, math.nan), (700, math.inf), (1535, math.nextafter(1e100, math.inf)), (ROAD_N - 1, -1e300)]
]))


@pytest.mark.parametrize("make", [lambda: b.MACD(), lambda: b.MACDFIX(), lambda: b.MACD(1, 2, 1)])
@pytest.mark.parametrize("n", [34, 49, 50, 57, 58, 4000])
def test_macd_batch_fast_on_a_clean_column_is_close_to_batch(make, n):
    x = random_walk(n, seed=n)
    fast, exact = make(), make()
    rf, re_ = as_rows(fast.batch_fast(x), 3), as_rows(exact.batch(x), 3)
    warm = exact.warmup_period()
    assert_rows_identical(rf[:warm], re_[:warm])
    for i in range(warm, n):
        for p, q in zip(rf[i], re_[i]):
            assert ulps(p, q) <= 64 or abs(p - q) <= 1e-12 * max(1.0, abs(q)), (i, p, q)
    assert fast.is_ready()


def test_macd_batch_fast_takes_exactly_the_bound():
    # 1e100 itself keeps the kernel (its rows are not the exact ones); the
    # next double up sends the call to the exact path.
    x = random_walk(4000, seed=4)
    x[2000] = 1e100
    assert as_rows(b.MACD().batch_fast(x), 3) != as_rows(b.MACD().batch(x), 3)
    x[2000] = math.nextafter(1e100, math.inf)
    assert_rows_identical(as_rows(b.MACD().batch_fast(x), 3), as_rows(b.MACD().batch(x), 3))


@pytest.mark.parametrize("at", [0, 1, 511, 512, 513, 1023, 2047, 2999])
@pytest.mark.parametrize("field, value, text", [
    (0, math.nan, "open, high, low, close must all be finite"), (1, math.inf, "open, high, low, close must all be finite"),
    (2, 1e9, "high must be >= low"), (3, 1e9, "high must be >= open and >= close"),
    (0, -1e9, "low must be <= open and <= close")])
def test_balance_of_power_batch_stops_at_the_bad_row(at, field, value, text):
    cols = [np.array(c) for c in hlc_walk(3000, 5)]
    cols[field][at] = value
    bop = b.BalanceOfPower()
    with pytest.raises(ValueError) as e:
        bop.batch(*cols)
    assert str(e.value) == "invalid candle: " + text
    assert bop.is_ready() == (at > 0)  # the rows before it were applied
    good = [c[:at] for c in cols]
    ref = b.BalanceOfPower()
    want = [ref.update(candle(*row)) for row in zip(*good)]
    assert_rows_identical(as_rows(b.BalanceOfPower().batch(*good), 1), [[v] for v in want])


def hlc_walk(n, seed):
    """Open, high, low, close of valid bars around a walk, some of them flat."""
    c = random_walk(n, seed=seed)
    o = np.concatenate([[c[0]], c[:-1]])
    rng = np.random.default_rng(seed)
    h = np.maximum(o, c) + rng.uniform(0.0, 1.0, n)
    lo = np.minimum(o, c) - rng.uniform(0.0, 1.0, n)
    h[100:140] = lo[100:140] = o[100:140] = c[100:140] = 7.0
    return o, h, lo, c



# ---- the one-line definition of WAVE_PM: the squared change against the average of squared changes ----

@pytest.mark.parametrize(
    "xs, q, v",
    [
        # changes +1 then -1: squared 1 and 1, so q / v = 1 although the changes average 0
        ([0, 0, 1, -1], 1.0, 1.0),
        # changes +1 then +3: squared 1 and 9, their mean 5 seeds the average
        ([0, 0, 1, 3], 9.0, 5.0),
        # no change at all: the average of squares is 0, the score 0
        ([2, 2, 2, 2], 0.0, 0.0),
    ],
)
def test_wave_pm_definition(xs, q, v):
    w = b.WAVE_PM(2, 1)
    got = [w.update(float(x)) for x in xs]
    assert got[:3] == [None] * 3
    want = 0.0 if v <= 0 else 100.0 * (1.0 - math.exp(-q / (v + v)))
    assert got[3] == pytest.approx(want, rel=1e-12, abs=1e-15)


# ---- the one-line definitions: what the percentage measures answer on a base of 0 ----

def _flat(v):
    """A candle (open, high, low, close, volume, timestamp) with every price at v."""
    return (v, v, v, v, 0.0, 0)


@pytest.mark.parametrize(
    "make, steps, want",
    [
        (lambda: b.ROC(1), [0.0, 5.0], 0.0),
        (lambda: b.ROC(1), [2.0, 5.0], 150.0),
        (lambda: b.ROCR(1), [0.0, 5.0], 0.0),
        (lambda: b.DisparityIndex(2), [-1.0, 1.0], 0.0),
        (lambda: b.DisparityIndex(2), [1.0, 3.0], 50.0),
        (lambda: b.PPO(1, 2), [0.0, 0.0, 0.0], 0.0),
        (lambda: b.TSI(1, 1), [3.0, 3.0, 3.0], 0.0),
        (lambda: b.TRIX(1), [0.0, 0.0, 0.0], 0.0),
        # the forecast oscillator of 1, 2 is -50 (forecast 3); a value of 0 then repeats it, and none is
        # answered before there is one
        (lambda: b.TsfOscillator(2), [1.0, 2.0, 0.0], -50.0),
        (lambda: b.TsfOscillator(2), [1.0, 0.0], None),
        # no range: the body ratio is 0 and the range average of PGO stays 0, so no value yet
        (lambda: b.BalanceOfPower(), [_flat(4.0)], 0.0),
        (lambda: b.PGO(2), [_flat(4.0)] * 3, None),
        # the first range: close 6 against the mean 5, in units of the average range 2 / 3 * 2
        (lambda: b.PGO(2), [_flat(4.0), _flat(4.0), (4.0, 6.0, 4.0, 6.0, 0.0, 0)], 1.0 / (4.0 / 3.0)),
    ],
)
def test_zero_base_definitions(make, steps, want):
    obj = make()
    got = [obj.update(s) for s in steps][-1]
    assert got == (None if want is None else pytest.approx(want, rel=1e-12))


# ---- flat data: constant prices and halts after a walk ----
# The expected values are the definitions' on the exact data: the averages in
# exact rational arithmetic (alpha = 2 / (n + 1) exactly), the stochastics and
# comparisons on them.

def exact_ema(xs, n):
    """Seeded with the mean of the first n values, then alpha x + (1 - alpha) v; None skips."""
    alpha, out, value, seed = Fraction(2, n + 1), [], None, []
    for x in xs:
        if x is None:
            out.append(None)
        elif value is None:
            seed.append(Fraction(x))
            if len(seed) == n:
                value = sum(seed) / n
            out.append(value)
        else:
            value = alpha * Fraction(x) + (1 - alpha) * value
            out.append(value)
    return out


def exact_elder_impulse(xs, ema_n, fast, slow, signal):
    average, f, s = exact_ema(xs, ema_n), exact_ema(xs, fast), exact_ema(xs, slow)
    line = [None if b_ is None else a - b_ for a, b_ in zip(f, s)]
    sig = exact_ema(line, signal)
    out, before = [], None
    for e, m, g in zip(average, line, sig):
        if e is None or g is None:
            out.append(None)
            continue
        h = m - g
        if before is not None:
            pe, ph = before
            out.append(1.0 if e > pe and h > ph else (-1.0 if e < pe and h < ph else 0.0))
        else:
            out.append(None)
        before = (e, h)
    return out


@pytest.mark.parametrize("seed", [0, 1, 5])
@pytest.mark.parametrize("periods", [(3, 2, 5, 2), (2, 2, 3, 2), (13, 12, 26, 9)])
def test_elder_impulse_halt_keeps_the_slopes_of_the_exact_averages(seed, periods):
    # While the price holds still the exact averages keep moving towards it,
    # so their slopes keep their signs. The rounded averages settle on it and
    # their slopes turned 0 (impulse 0) on the last bits.
    walk = list(random_walk(60, seed=seed))
    xs = walk + [walk[-1]] * 250
    got = [None if math.isnan(v) else v for v in b.ElderImpulse(*periods).batch(xs).tolist()]
    assert got == exact_elder_impulse(xs, *periods)


@pytest.mark.parametrize("one_price", [True, False], ids=["one-price bars", "the last bar again"])
def test_pgo_halt_answers_zero_once_the_mean_lies_in_it(one_price):
    # A window of equal closes has them as its mean: the distance is exactly
    # 0, whatever the average range (which decays on one-price bars). The
    # rounded mean left -5.8e-10 over the decayed range there.
    c = random_candles(60, seed=8)
    last = {k: float(c[k][-1]) for k in ("high", "low", "close")}
    if one_price:
        last = {k: last["close"] for k in last}
    h, lo, cl = (np.concatenate([c[k], [last[k]] * 120]) for k in ("high", "low", "close"))
    got = b.PGO(14).batch(h, lo, cl).tolist()
    # A plain reference on the walk: (close - mean) / the exponential average of the true range.
    trs = [h[0] - lo[0]] + [max(h[i] - lo[i], abs(h[i] - cl[i - 1]), abs(lo[i] - cl[i - 1])) for i in range(1, 180)]
    atr = exact_ema(trs, 14)
    for i in range(13, 60):
        mean = sum(Fraction(v) for v in cl[i - 13:i + 1]) / 14
        assert got[i] == pytest.approx(float((Fraction(cl[i]) - mean) / atr[i]), rel=1e-9)
    assert got[60 + 13:] == [0.0] * (120 - 13)


def exact_wave_trend(h, lo, c, channel=10, average=21, signal=4):
    """wt1, wt2 over exact averages; the channel index is 0 where the deviation
    average is within 16 epsilon of esa's size (of max(|esa|, 1) off a halt)."""
    eps = Fraction(2.220446049250313e-16)
    alpha = Fraction(2, channel + 1)
    esa, seed, devs, d, before, moved, cis = None, [], [], None, None, False, []
    for tp in ((Fraction(a) + Fraction(b_) + Fraction(x)) / 3 for a, b_, x in zip(h, lo, c)):
        halt, before = tp == before, tp
        if esa is None:
            seed.append(tp)
            if len(seed) < channel:
                cis.append(None)
                continue
            esa = sum(seed) / channel
        else:
            esa = alpha * tp + (1 - alpha) * esa
        carried, moved = halt and moved, True
        dev = tp - esa
        if d is None:
            devs.append(abs(dev))
            if len(devs) < channel:
                cis.append(None)
                continue
            d = sum(devs) / channel
        else:
            d = alpha * abs(dev) + (1 - alpha) * d
        limit = (abs(esa) if carried else max(abs(esa), 1)) * 16 * eps
        cis.append(Fraction(0) if d <= limit else dev / (d * Fraction(0.015)))
    wt1 = exact_ema(cis, average)
    out = []
    for i, w in enumerate(wt1):
        window = wt1[max(0, i - signal + 1):i + 1]
        ok = w is not None and i >= signal - 1 and all(v is not None for v in window)
        out.append((float(w), float(sum(window) / signal)) if ok else None)
    return out


@pytest.mark.parametrize("one_price", [True, False], ids=["one-price bars", "the last bar again"])
def test_wave_trend_halt_answers_the_exact_channel_index(one_price):
    # While the typical price holds still its distance from esa shrinks by
    # 1 - alpha a bar; as a difference of the price and the rounded esa it
    # lost a digit every few bars (1e-9 off by bar 64 of the halt), and once it
    # is esa's last bits the channel index is their quotient.
    c = random_candles(50, seed=2)
    last = {k: float(c[k][-1]) for k in ("high", "low", "close")}
    if one_price:
        last = {k: last["close"] for k in last}
    h, lo, cl = (np.concatenate([c[k], [last[k]] * 150]) for k in ("high", "low", "close"))
    got = b.WaveTrend().batch(h, lo, cl).tolist()
    want = exact_wave_trend(h, lo, cl)
    for g, w in zip(got, want):
        if w is None:
            assert all(math.isnan(v) for v in g)
        else:
            assert g == pytest.approx(list(w), rel=1e-11, abs=1e-11)
    assert abs(got[-1][0]) > 1.0  # still a channel index, not yet cut at the limit


def exact_stc(xs, fast, slow, period, factor):
    """STC over exact averages and stochastics; a window of equal values repeats the previous raw."""
    f, s, factor = exact_ema(xs, fast), exact_ema(xs, slow), Fraction(factor)
    out, line, passes, raw, k, d = [], [], [], [Fraction(0)] * 2, None, None

    def stochastic(window, v, i):
        hi, lo = max(window), min(window)
        if hi > lo:
            raw[i] = (v - lo) * 100 / (hi - lo)
        return raw[i]

    for a, b_ in zip(f, s):
        if b_ is None:
            out.append(None)
            continue
        line = (line + [a - b_])[-period:]
        if len(line) < period:
            out.append(None)
            continue
        r = stochastic(line, line[-1], 0)
        k = r if k is None else (r - k) * factor + k
        passes = (passes + [k])[-period:]
        if len(passes) < period:
            out.append(None)
            continue
        r = stochastic(passes, k, 1)
        d = r if d is None else (r - d) * factor + d
        out.append(float(min(Fraction(100), max(Fraction(0), d))))
    return out


@pytest.mark.parametrize("seed", [7, 101, 102])
@pytest.mark.parametrize("periods", [(3, 9, 4, 1.0), (5, 12, 6, 1.0), (2, 5, 3, 1.0)])
def test_stc_answers_the_exact_stochastics(seed, periods):
    # The first pass at the top of its window is exactly 100; rounded it is
    # 100 or 99.99999999999999, and the second pass over such a window jumped
    # between 0 and 100 (row 583 of the first walk with factor 1).
    xs = list(random_walk(seed=seed))
    got = b.STC(*periods).batch(xs).tolist()
    want = exact_stc(xs, *periods)
    for g, w in zip(got, want):
        if w is None:
            assert math.isnan(g)
        else:
            assert g == pytest.approx(w, abs=1e-9)


# ---- long halts: averages that fade together ----
#
# The reference runs in decimal arithmetic of 40 digits with an exponent range
# no halt leaves: the exact data, without the subnormal range of doubles. Each
# float constant of a class (alpha, 1 - alpha) is taken as it stands.

WIDE = Context(prec=40, Emin=-10**9, Emax=10**9)


class WideEma:
    """The exponential average of the system in wide decimals: the mean of the
    first n inputs, then alpha x + (1 - alpha) value."""

    def __init__(self, n):
        alpha = 2.0 / (n + 1.0)
        self.n, self.alpha, self.keep = n, Decimal(alpha), Decimal(1.0 - alpha)
        self.seed, self.count, self.value = Decimal(0), 0, None

    def step(self, x):
        if self.value is not None:
            self.value = self.alpha * x + self.keep * self.value
        else:
            self.seed, self.count = self.seed + x, self.count + 1
            if self.count == self.n:
                self.value = self.seed / self.n
        return self.value


def wide_tsi(xs, lng, sht):
    with localcontext(WIDE):
        ml, ms, al, as_ = WideEma(lng), WideEma(sht), WideEma(lng), WideEma(sht)
        out, prev = [None], Decimal(xs[0])
        for x in map(Decimal, xs[1:]):
            m, prev = x - prev, x
            a = ml.step(m)
            n = ms.step(a) if a is not None else None
            c = al.step(abs(m))
            d = as_.step(c) if c is not None else None
            out.append(None if n is None or d is None else (0.0 if d == 0 else float(100 * n / d)))
    return out


@pytest.mark.parametrize("lng,sht,length", [(25, 13, 12000), (25, 25, 12000), (5, 10, 6000), (2, 2, 2000)])
def test_tsi_long_halt_answers_the_exact_averages(lng, sht, length):
    # A walk, then its last value again: after about 700 / ln(1 / (1 - alpha))
    # bars the averages went subnormal and TSI read 100.0 (TSI(25, 13) from
    # about bar 8,400). The exact averages keep a ratio that goes on: it holds
    # for unlike periods and still moves by 2e-3 of itself between bars 8,400
    # and 40,000 with equal ones.
    walk = list(random_walk(150, seed=8))
    xs = np.array(walk + [walk[-1]] * length)
    got = b.TSI(lng, sht).batch(xs).tolist()
    want = wide_tsi(xs, lng, sht)
    for i, (g, w) in enumerate(zip(got, want)):
        if w is None:
            assert math.isnan(g), i
        else:
            assert g == pytest.approx(w, rel=1e-11, abs=1e-11), i
    # The same halt times 1.1, and times 2^-600 (exact: the same answers
    # wherever nothing underflows, so on every row once the averages are held
    # lifted); batch is update.
    assert np.allclose(b.TSI(lng, sht).batch(xs * 1.1).tolist(), got, rtol=1e-11, atol=1e-11, equal_nan=True)
    first = lng + sht - 1
    assert b.TSI(lng, sht).batch(xs * 2.0**-600).tolist()[first:] == got[first:]
    assert feed(b.TSI(lng, sht), xs)[first:] == got[first:]


def plain_wave_trend_wt1(h, lo, cl, channel=10, average=21):
    """wt1 of WaveTrend in doubles, in the definition's order of operations
    (each exponential average a fused step from its seed mean)."""
    def ema(n):
        a, st = 2.0 / (n + 1.0), {"v": None, "seed": -0.0, "k": 0}

        def step(x):
            if st["v"] is not None:
                st["v"] = fma(a, x, (1.0 - a) * st["v"])
                return st["v"]
            st["seed"], st["k"] = x + st["seed"], st["k"] + 1
            if st["k"] == n:
                st["v"] = st["seed"] / n
            return st["v"]
        return step

    esa, dev_avg, wt1, out = ema(channel), ema(channel), ema(average), []
    for hh, ll, cc in zip(h, lo, cl):
        tp = cc if hh == ll == cc else ((hh + ll) + cc) / 3.0  # a one-price bar's is its price
        e = esa(tp)
        d = None if e is None else dev_avg(abs(tp - e))
        if d is None:
            out.append(None)
            continue
        limit = (max(abs(e), 1.0) * 16.0) * 2.220446049250313e-16
        out.append(wt1(0.0 if d <= limit else (tp - e) / (d * 0.015)))
    return out


@pytest.mark.parametrize("seed", [0, 2, 5])
def test_wave_trend_ties_on_a_cent_grid_keep_the_plain_arithmetic(seed):
    # Bars in cents repeat a typical price now and then (a tie, or the bar
    # again, up to a few in a row): no window is flat, and every row is the
    # definition's arithmetic to the bit.
    rng = np.random.default_rng(seed)
    n = 2000
    c = np.round(100 + np.cumsum(rng.normal(0, 0.2, n)), 2)
    h, lo = np.round(c + rng.uniform(0, 0.3, n), 2), np.round(c - rng.uniform(0, 0.3, n), 2)
    for i in np.nonzero(rng.random(n) < 0.1)[0][1:]:
        h[i], lo[i], c[i] = h[i - 1], lo[i - 1], c[i - 1]
    tp = ((h + lo) + c) / 3.0
    assert np.count_nonzero(tp[1:] == tp[:-1]) > 150
    got = b.WaveTrend().batch(h, lo, c).tolist()
    want = plain_wave_trend_wt1(h, lo, c)
    rows = [i for i, g in enumerate(got) if not math.isnan(g[0])]
    assert len(rows) > 1900 and all(bits(got[i][0]) == bits(want[i]) for i in rows)


# ---- differences of averages of one constant ----
# Averages of a constant are that constant in exact arithmetic, so every line
# built as their difference is 0.0 at every price, as is an average of such
# lines (signal) and the histogram: the definition on the exact data. The
# rounded averages sit a few units in the last place off the price, with a
# sign the price level picks.

LEVEL_PRICES = [92.12, 33.33, 0.1, 0.3, 7.77, 19.99, 100.0, 250.75, 5555.55, 1234.567, 2.5e-5]

CONSTANT_LINES = [
    ("MACD(5,300,40)", lambda: b.MACD(5, 300, 40), 1),
    ("MACD(12,26,9)", lambda: b.MACD(12, 26, 9), 1),
    ("MACDFIX(9)", lambda: b.MACDFIX(9), 1),
    ("MacdHistogram(12,26,9)", lambda: b.MacdHistogram(12, 26, 9), 1),
    ("APO(12,26)", lambda: b.APO(12, 26), 1),
    ("PPO(12,26)", lambda: b.PPO(12, 26), 1),
    ("PpoHistogram(12,26,9)", lambda: b.PpoHistogram(12, 26, 9), 1),
    ("ZeroLagMACD(12,26,9)", lambda: b.ZeroLagMACD(12, 26, 9), 1),
    ("MACDEXT() simple", lambda: b.MACDEXT(), 1),
    ("MACDEXT exponential", lambda: b.MACDEXT(12, 1, 26, 1, 9, 1), 1),
    ("MACDEXT simple/exponential/weighted", lambda: b.MACDEXT(12, 0, 26, 1, 9, 2), 1),
    ("MACDEXT double/triple exponential", lambda: b.MACDEXT(12, 3, 26, 4, 9, 1), 1),
    ("DPO(20)", lambda: b.DPO(20), 1),
    ("DisparityIndex(14)", lambda: b.DisparityIndex(14), 1),
    ("CyberneticCycle(20)", lambda: b.CyberneticCycle(20), 1),
    ("AwesomeOscillator(5,34)", lambda: b.AwesomeOscillator(5, 34), 2),
    ("ElderRay(13)", lambda: b.ElderRay(13), 3),
]


def _rows(result) -> np.ndarray:
    rows = result.tolist() if hasattr(result, "tolist") else list(result)
    return np.asarray(rows, dtype=float).reshape(len(rows), -1)


def _bar_update(obj, x, columns):
    if columns == 1:
        return obj.update(x)
    return obj.update((x, x, x, x, 1000.0, 0))


@pytest.mark.parametrize("price", LEVEL_PRICES)
@pytest.mark.parametrize("name, make, columns", CONSTANT_LINES, ids=[c[0] for c in CONSTANT_LINES])
def test_lines_of_one_constant_are_zero(name, make, columns, price):
    n = 2000
    x = np.full(n, price)
    cols = [x] * (1 if columns == 1 else (2 if columns == 2 else 3))
    obj = make()
    ups = [_bar_update(obj, price, columns) for _ in range(n)]
    ready = [i for i, v in enumerate(ups) if v is not None]
    assert ready, "no answer on 2,000 rows"
    for i in ready:
        row = ups[i] if isinstance(ups[i], (tuple, list)) else (ups[i],)
        assert all(v == 0.0 for v in row), f"row {i}: {row}"
    roads = ["batch"] + (["batch_fast"] if hasattr(make(), "batch_fast") else [])
    for road in roads:
        got = _rows(getattr(make(), road)(*cols))
        assert np.all(np.isnan(got[: ready[0]]))
        assert np.all(got[ready[0]:] == 0.0), f"{road}: {got[ready[0]:][got[ready[0]:] != 0.0][:3]}"


def test_exact_lines_of_a_constant_are_zero():
    # The reference for the table above: the definition's averages of a
    # constant, in rationals, are the constant, and their lines 0.
    for price in (92.12, 5555.55, 2.5e-5):
        xs = [price] * 400
        f, s = exact_ema(xs, 5), exact_ema(xs, 300)
        line = [None if v is None else u - v for u, v in zip(f, s)]
        assert all(v == 0 for v in line[299:])
        assert all(v == 0 for v in exact_ema(line, 40)[338:])


@pytest.mark.parametrize("make", [lambda: b.MACD(12, 26, 9), lambda: b.PPO(12, 26), lambda: b.APO(12, 26),
                                  lambda: b.MACDEXT(12, 1, 26, 1, 9, 1)])
def test_settled_halt_after_a_walk_answers_alike_on_every_road(make):
    # A walk in cents, a halt of 3,000 rows (both averages settle on it), a
    # walk again: the line is 0.0 once both have settled, and update, batch
    # and blocks of batch agree to the bit.
    rng = np.random.default_rng(3)
    walk = np.round(5555.55 + np.cumsum(rng.normal(0.0, 1.0, 1500)), 2)
    x = np.concatenate([walk, np.full(3000, walk[-1]), walk[::-1]])
    obj = make()
    ups = [obj.update(float(v)) for v in x]
    first = lambda v: v[0] if isinstance(v, (tuple, list)) else v  # noqa: E731
    assert first(ups[1500 + 2999]) == 0.0
    assert first(ups[1500 + 5]) != 0.0
    whole = _rows(make().batch(x))
    width = whole.shape[1]
    want = _rows([[math.nan] * width if v is None else (list(v) if width > 1 else [v]) for v in ups])
    cut = make()
    parts = np.concatenate([_rows(cut.batch(x[a:a + 700])) for a in range(0, len(x), 700)])
    for got in (whole, parts):
        assert_rows_identical(got.tolist(), want.tolist())


# ---- KST: a rate of change from a zero base ----

def test_kst_rate_of_change_from_a_zero_base_is_zero():
    # All lags and averages 1: the line is 10 x the rate of change of the last step. From 0 to 5 it is 0
    # (no base to measure from); from 5 to 10 it is 100 %, so 1000; from 10 back to 0 it is -100 %.
    k = b.KST(1, 1, 1, 1, 1, 1, 1, 1, 1)
    assert feed(k, [0.0, 5.0, 10.0, 0.0, 7.0]) == [None, (0.0, 0.0), (1000.0, 1000.0), (-1000.0, -1000.0),
                                                   (0.0, 0.0)]
    # With lag 2 the zero base is two steps back: 0, 3, 6 gives 0, then 3, 6, 9 gives 200 % -> 2000.
    k = b.KST(2, 2, 2, 2, 1, 1, 1, 1, 1)
    assert feed(k, [0.0, 3.0, 6.0, 9.0]) == [None, None, (0.0, 0.0), (2000.0, 2000.0)]


# ---- the awesome oscillator family: a bounce between two prices after a walk ----

def _bounce_after_walk():
    """A walk near 5,500, then two prices a tick apart in an uneven bounce
    (runs of one and of two), as one-price bars."""
    rng = np.random.default_rng(11)
    walk = 5500.0 + np.cumsum(rng.normal(0.0, 0.5, 400))
    bounce = np.asarray([5500.0 + (0.01 if (i % 2) ^ (i // 37 % 2) else 0.0) for i in range(300)])
    return walk, bounce


def _counted_mean(window) -> float:
    """The mean of a window of two prices: the newest times its count plus
    the other times the rest (that product rounded), rounded once, over n."""
    x, n = window[-1], len(window)
    c = sum(1 for v in window if v == x)
    others = {v for v in window if v != x}
    assert len(others) <= 1
    return x if not others else fma(float(c), x, (n - c) * others.pop()) / n


@pytest.mark.parametrize("make", [lambda: b.AwesomeOscillator(), lambda: b.AwesomeOscillatorHistogram(),
                                  lambda: b.AcceleratorOscillator()])
def test_awesome_family_after_a_walk_answers_a_bounce_as_fresh(make):
    walk, bounce = _bounce_after_walk()
    x = np.concatenate([walk, bounce])
    got = np.asarray(make().batch(x, x))[len(walk):]
    fresh = np.asarray(make().batch(bounce, bounce))
    due = ~np.isnan(fresh)
    assert due.sum() > 250
    assert [bits(v) for v in got[due]] == [bits(v) for v in fresh[due]]
    # update agrees with batch across the bounce's start
    obj = make()
    ups = [obj.update(candle(float(v), float(v), float(v), float(v))) for v in x]
    assert [bits(v) for v in got[due]] == [bits(v) for v, d in zip(ups[len(walk):], due) if d]


def _quiet_after_walk():
    """The walk of _bounce_after_walk, then closes a few cents from 5,500
    over three and four prices (no bounce, no run), as one-price bars."""
    walk, _ = _bounce_after_walk()
    steps = [0.0, 0.01, 0.03] * 60 + [0.02, 0.0, 0.05, 0.01] * 45
    return walk, 5500.0 + np.asarray(steps)


@pytest.mark.parametrize("make", [lambda: b.AwesomeOscillator(), lambda: b.AwesomeOscillatorHistogram(),
                                  lambda: b.AcceleratorOscillator()])
def test_awesome_family_after_a_walk_answers_a_quiet_tail_as_fresh(make):
    walk, quiet = _quiet_after_walk()
    x = np.concatenate([walk, quiet])
    got = np.asarray(make().batch(x, x))[len(walk):]
    fresh = np.asarray(make().batch(quiet, quiet))
    due = ~np.isnan(fresh)
    assert due.sum() > 300
    assert [bits(v) for v in got[due]] == [bits(v) for v in fresh[due]]
    obj = make()
    ups = [obj.update(candle(float(v), float(v), float(v), float(v))) for v in x][len(walk):]
    assert [bits(v) for v in got[due]] == [bits(v) for v, d in zip(ups, due) if d]


def test_awesome_oscillator_of_a_quiet_tail_is_its_windows_means():
    # Each mean is its window summed in order over its length, as the
    # definition has it, not a running sum that kept the walk's rounding.
    walk, quiet = _quiet_after_walk()
    x = np.concatenate([walk, quiet])
    got = np.asarray(b.AwesomeOscillator().batch(x, x))
    v = [float(p) for p in x]
    for i in range(len(walk) + 33, len(x)):
        want = sum(v[i - 4:i + 1]) / 5 - sum(v[i - 33:i + 1]) / 34
        assert bits(got[i]) == bits(want), i


def test_awesome_oscillator_of_a_bounce_is_its_counted_means():
    walk, bounce = _bounce_after_walk()
    x = np.concatenate([walk, bounce])
    got = np.asarray(b.AwesomeOscillator().batch(x, x))
    for i in range(len(walk) + 33, len(x)):
        want = _counted_mean(list(x[i - 4:i + 1])) - _counted_mean(list(x[i - 33:i + 1]))
        assert bits(got[i]) == bits(want), i


# ---- the awesome oscillator family's column road against update ----

def _awesome_columns(kind: str, n: int = 5000):
    """(high, low) over several of the column road's blocks: an unrounded
    walk; cents near 20.00 with repeated closes, halts, one-price bars and
    bounces a tick apart; a walk near 100 with spikes of 1e12 and 1e20 that
    leave."""
    rng = np.random.default_rng({"walk": 1, "cents": 2, "spikes": 3}[kind])
    if kind == "cents":
        steps = np.round(rng.normal(0.0, 2.0, n))
        steps[rng.random(n) < 0.2] = 0.0
        c = 2000.0 + np.cumsum(steps)
        for at in (700, 2400, 4100):
            c[at:at + 300] = c[at]
        c[3000:3200] = 2000.0 + (rng.random(200) < 0.5)
        up, down = rng.integers(0, 3, n), rng.integers(0, 3, n)
        one = rng.random(n) < 0.05
        return np.where(one, c, c + up) / 100.0, np.where(one, c, c - down) / 100.0
    c = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.01, n)))
    h, l = c * (1.0 + rng.uniform(0.0, 0.01, n)), c * (1.0 - rng.uniform(0.0, 0.01, n))
    if kind == "spikes":
        h[900], h[2500], h[4000] = 1e12, 1e20, 1e20
    return h, l


AWESOME_ROADS = [
    ("AwesomeOscillator()", lambda: b.AwesomeOscillator()),
    ("AwesomeOscillator(1, 3)", lambda: b.AwesomeOscillator(1, 3)),
    ("AwesomeOscillator(3, 1100)", lambda: b.AwesomeOscillator(3, 1100)),
    ("AwesomeOscillatorHistogram()", lambda: b.AwesomeOscillatorHistogram()),
    ("AwesomeOscillatorHistogram(2, 9, 2500)", lambda: b.AwesomeOscillatorHistogram(2, 9, 2500)),
    ("AcceleratorOscillator()", lambda: b.AcceleratorOscillator()),
    ("AcceleratorOscillator(2, 9, 1)", lambda: b.AcceleratorOscillator(2, 9, 1)),
    ("AcceleratorOscillator(5, 34, 3000)", lambda: b.AcceleratorOscillator(5, 34, 3000)),
]


def _rows_by_update(obj, h, l):
    return [math.nan if v is None else v for v in (obj.update(hlc(float(a), float(c), float(c))) for a, c in zip(h, l))]


@pytest.mark.parametrize("kind", ["walk", "cents", "spikes"])
@pytest.mark.parametrize("name,make", AWESOME_ROADS, ids=[r[0] for r in AWESOME_ROADS])
def test_awesome_family_column_road_is_update(name, make, kind):
    h, l = _awesome_columns(kind)
    stepped = make()
    want = [bits(v) for v in _rows_by_update(stepped, h, l)]
    assert sum(1 for v in want if v != bits(math.nan)) > 1000
    whole = make()
    assert [bits(v) for v in whole.batch(h, l)] == want
    # Cut at the warm-up's end, at a block's seam and inside a block.
    for cut in (34, 2082, 3333):
        obj = make()
        got = list(obj.batch(h[:cut], l[:cut])) + list(obj.batch(h[cut:], l[cut:]))
        assert [bits(v) for v in got] == want, cut
    # The batch leaves update's state.
    tail_h, tail_l = h[:300] * 1.01, l[:300] * 1.01
    assert [bits(v) for v in _rows_by_update(whole, tail_h, tail_l)] == \
        [bits(v) for v in _rows_by_update(stepped, tail_h, tail_l)]


@pytest.mark.parametrize("at", [34, 2082, 4000])
@pytest.mark.parametrize("name,make", AWESOME_ROADS[::2], ids=[r[0] for r in AWESOME_ROADS[::2]])
def test_awesome_family_column_road_stops_at_a_bad_row(name, make, at):
    h, l = _awesome_columns("cents")
    h = h.copy()
    h[at] = math.nan
    obj = make()
    with pytest.raises(ValueError, match="invalid candle: open, high, low, close must all be finite"):
        obj.batch(h, l)
    # The rows before it were applied: fed on, it answers as a twin fed them by update.
    twin = make()
    _rows_by_update(twin, h[:at], l[:at])
    rest_h, rest_l = h[at + 1:at + 400], l[at + 1:at + 400]
    assert [bits(v) for v in _rows_by_update(obj, rest_h, rest_l)] == \
        [bits(v) for v in _rows_by_update(twin, rest_h, rest_l)]
