"""Bounded momentum oscillators: the shared contract plus the behaviours that
matter, with expected values worked out from the formulas."""
import decimal
import math
from decimal import Decimal, localcontext
from fractions import Fraction

import numpy as np
import pytest

import brenzo as b
from harness import (AWKWARD_PRICES, Case, MAX_PERIOD_TEXT, PERIOD_ZERO, accepted_tests, batch_stops_at, bits,
                     contract_tests, fast_eligibility_tests, fma, random_candles, random_walk, refusal_tests,
                     equal_run_tests, state_probe)
from test_exact_column_roads import N as ROAD_N
from test_exact_column_roads import hazard_column
from test_momentum import WIDE
from test_volatility import wide_rvi
from test_moving_averages import (HAZARDS, block_roads, check_block_road,
                                      check_constructor_refusals, check_identity,
                                      check_kernel_at_bound_and_exact_length, check_largest_window_accepted,
                                      check_matches_reference, check_values_by_hand, check_warmup_period,
                                      check_window_storage_refused, spoiled_cases, window_cases)

HLC = ("high", "low", "close")
OHLC = ("open", "high", "low", "close")

CASES = [
    *window_cases("RSI", b.RSI),
    Case("AnchoredRSI", lambda: b.AnchoredRSI()),
    Case("ADAPTIVERSI(14)", lambda: b.ADAPTIVERSI(14)),
    Case("ADAPTIVERSI(1)", lambda: b.ADAPTIVERSI(1)),
    Case("CMO(14)", lambda: b.CMO(14)),
    Case("RMI(14,5)", lambda: b.RMI(14, 5)),
    Case("DynamicMomentumIndex", lambda: b.DynamicMomentumIndex()),
    Case("LaguerreRSI", lambda: b.LaguerreRSI(0.7)),
    Case("RSX", lambda: b.RSX(14)),
    Case("UNIVERSALOSC", lambda: b.UNIVERSALOSC(20)),
    Case("Stochastic", lambda: b.Stochastic(14, 3), kind="candle", width=2),
    Case("Stochastic(1,1)", lambda: b.Stochastic(1, 1), kind="candle", width=2),
    Case("KasePermissionStochastic", lambda: b.KasePermissionStochastic(), kind="candle", width=2),
    Case("SMI", lambda: b.SMI(), kind="candle"),
    Case("WilliamsR", lambda: b.WilliamsR(14), kind="candle"),
    Case("CCI", lambda: b.CCI(20), kind="candle"),
    Case("StochasticCCI", lambda: b.StochasticCCI(14), kind="candle"),
    Case("IMI", lambda: b.IMI(14), kind="candle", columns=OHLC),
    Case("UltimateOscillator", lambda: b.UltimateOscillator(), kind="candle"),
    Case("UltimateOscillator(30,2,9)", lambda: b.UltimateOscillator(30, 2, 9), kind="candle"),
    Case("RVI", lambda: b.RVI(10), kind="candle", columns=OHLC),
    Case("ADAPTIVECCI", lambda: b.ADAPTIVECCI(20), kind="candle"),
    Case("Inertia", lambda: b.Inertia(), kind="candle", columns=OHLC),
    Case("ConnorsRSI", lambda: b.ConnorsRSI()),
    Case("ConnorsRSI(3,2,5)", lambda: b.ConnorsRSI(3, 2, 5)),
    Case("FisherRSI", lambda: b.FisherRSI(14)),
    Case("StochRSI", lambda: b.StochRSI(14, 14)),
    Case("StochRSI(1,1)", lambda: b.StochRSI(1, 1)),
    Case("QQE", lambda: b.QQE(), width=2),
    Case("QQE(2,1,1)", lambda: b.QQE(2, 1, 1.0), width=2),
    Case("DerivativeOscillator", lambda: b.DerivativeOscillator()),
    Case("DerivativeOscillator(1,1,1,1)", lambda: b.DerivativeOscillator(1, 1, 1, 1)),
    Case("VolumeRsi", lambda: b.VolumeRsi(14), kind="candle", columns=("close", "volume")),
]

# The classes whose definition carries the walk into a halt. Each is
# checked against the same walk and halt times 1.1 instead of a fresh object.
WILDER = "Wilder averages of the gains and losses, which a halt only decays"
REMEMBERS = {
    "RSI": WILDER,
    "RMI": WILDER,
    "VolumeRsi": WILDER,
    "ADAPTIVERSI": "adaptive averages of the gains and losses, which a halt only decays",
    "AnchoredRSI": "sums of the gains and losses since the anchor",
    "ConnorsRSI": "two RSIs (of the price and of the streak)",
    "FisherRSI": "the RSI",
    "QQE": "the RSI, exponential averages of it and the bands that trail it",
    "DerivativeOscillator": "exponential averages of the RSI",
    "Inertia": "Wilder averages of the up and down volatility",
    "LaguerreRSI": "a recursive filter whose stages only close in on a halt's price",
    "RSX": "chains of exponential smoothers of the momentum",
    "UNIVERSALOSC": "a recursive filter and a decaying peak",
    "KasePermissionStochastic": "exponential averages of the raw stochastic",
    "SMI": "exponential averages of the distance and range, and the last value while they have no range",
    "RVI": "the last value while its window has no range",
    "ADAPTIVECCI": "an adaptive centre that only closes in on a halt's price",
}

# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {
}
# A near-flat tail after a walk (harness.spread_tests), where a fresh object
# answers otherwise.
PENDING.setdefault("near_flat_tail", {}).update({
})
# StochRSI holds its RSI's Wilder averages: a halt ends at the same answer
# as a fresh object, an alternation does not.
globals().update(contract_tests(CASES, pending=PENDING,
                                remembers={**REMEMBERS, "StochRSI": "the Wilder averages of its RSI"}))
# QQE's averages and bands on runs of equal inputs, then steps.
globals().update(equal_run_tests([Case("QQE", lambda: b.QQE(), width=2), Case("QQE(1,1)", lambda: b.QQE(1, 1), width=2),
                             Case("QQE(2,1,1)", lambda: b.QQE(2, 1, 1.0), width=2)]))


def candle(o, h, l, c, v=0.0):
    return (float(o), float(h), float(l), float(c), float(v), 0)


# ---- constructors ----


globals().update(refusal_tests([
    ("Stochastic(0, 2**25)", lambda: b.Stochastic(0, 2**25), ValueError, PERIOD_ZERO),
    ("Stochastic(2**24 + 1, 3)", lambda: b.Stochastic(2**24 + 1, 3), ValueError, MAX_PERIOD_TEXT),
    ("KasePermissionStochastic(2**24 + 1, 0)", lambda: b.KasePermissionStochastic(2**24 + 1, 0), ValueError,
     MAX_PERIOD_TEXT),
    ("KasePermissionStochastic(9, 0)", lambda: b.KasePermissionStochastic(9, 0), ValueError, PERIOD_ZERO),
    ("SMI(2**25, 3, 0)", lambda: b.SMI(2**25, 3, 0), ValueError, PERIOD_ZERO),
    ("WilliamsR(0)", lambda: b.WilliamsR(0), ValueError, PERIOD_ZERO),
    ("CCI(2**24 + 1)", lambda: b.CCI(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("StochasticCCI(0)", lambda: b.StochasticCCI(0), ValueError, PERIOD_ZERO),
    ("CMO(2**24 + 1)", lambda: b.CMO(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("RMI(0, 5)", lambda: b.RMI(0, 5), ValueError, PERIOD_ZERO),
    ("RMI(5, 0)", lambda: b.RMI(5, 0), ValueError, PERIOD_ZERO),
    ("DynamicMomentumIndex(0)", lambda: b.DynamicMomentumIndex(0), ValueError, PERIOD_ZERO),
    ("IMI(2**24 + 1)", lambda: b.IMI(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("UltimateOscillator(7, 0, 28)", lambda: b.UltimateOscillator(7, 0, 28), ValueError, PERIOD_ZERO),
    ("UltimateOscillator(2**64 - 1, 1, 1)", lambda: b.UltimateOscillator(2**64 - 1, 1, 1), ValueError,
     "invalid period: UltimateOscillator window must be less than 18446744073709551615"),
    ("RVI(0)", lambda: b.RVI(0), ValueError, PERIOD_ZERO),
    ("RMI(2**63, 2**63)", lambda: b.RMI(2**63, 2**63), ValueError,
     "invalid period: RMI period + momentum exceeds the largest supported count"),
    ("LaguerreRSI(1.5)", lambda: b.LaguerreRSI(1.5), ValueError,
     "invalid period: LaguerreRSI gamma must be a finite value in [0, 1]"),
    ("LaguerreRSI(math.nan)", lambda: b.LaguerreRSI(math.nan), ValueError,
     "invalid period: LaguerreRSI gamma must be a finite value in [0, 1]"),
    ("RSX(0)", lambda: b.RSX(0), ValueError, PERIOD_ZERO),
    ("UNIVERSALOSC(2**24 + 1)", lambda: b.UNIVERSALOSC(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("ADAPTIVECCI(1)", lambda: b.ADAPTIVECCI(1), ValueError, "invalid period: adaptive CCI needs period >= 2"),
    ("ADAPTIVECCI(0)", lambda: b.ADAPTIVECCI(0), ValueError, PERIOD_ZERO),
    ("Inertia(0, 0)", lambda: b.Inertia(0, 0), ValueError, PERIOD_ZERO),
    ("Inertia(1, 1)", lambda: b.Inertia(1, 1), ValueError, "invalid period: RVI period must be >= 2"),
    ("Inertia(14, 1)", lambda: b.Inertia(14, 1), ValueError, "invalid period: linear regression needs period >= 2"),
    ("Inertia(14, 2**24 + 1)", lambda: b.Inertia(14, 2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("ADAPTIVERSI(2**24 + 1)", lambda: b.ADAPTIVERSI(2**24 + 1), ValueError, MAX_PERIOD_TEXT),
    ("VolumeRsi(0)", lambda: b.VolumeRsi(0), ValueError, PERIOD_ZERO),
    ("ConnorsRSI(2**25, 2, 0)", lambda: b.ConnorsRSI(2**25, 2, 0), ValueError, PERIOD_ZERO),
    ("ConnorsRSI(3, 2**24 + 1, 2**30)", lambda: b.ConnorsRSI(3, 2**24 + 1, 2**30), ValueError, MAX_PERIOD_TEXT),
    ("FisherRSI(0)", lambda: b.FisherRSI(0), ValueError, PERIOD_ZERO),
    ("StochRSI(2**24 + 1, 0)", lambda: b.StochRSI(2**24 + 1, 0), ValueError, PERIOD_ZERO),
    ("StochRSI(2**24 + 1, 5)", lambda: b.StochRSI(2**24 + 1, 5), ValueError, MAX_PERIOD_TEXT),
    ("QQE(14, 0, math.nan)", lambda: b.QQE(14, 0, math.nan), ValueError, PERIOD_ZERO),
    ("QQE(2**25, 5, -0.0)", lambda: b.QQE(2**25, 5, -0.0), ValueError,
     "invalid period: QQE factor must be a finite positive value"),
    ("QQE(14, 5, math.inf)", lambda: b.QQE(14, 5, math.inf), ValueError,
     "invalid period: QQE factor must be a finite positive value"),
    ("QQE(2**25, 2**25, 1.0)", lambda: b.QQE(2**25, 2**25, 1.0), ValueError, MAX_PERIOD_TEXT),
    ("QQE(8_388_609, 5, 1.0)", lambda: b.QQE(8_388_609, 5, 1.0), ValueError, MAX_PERIOD_TEXT),
    ("DerivativeOscillator(2**25, 5, 3, 0)", lambda: b.DerivativeOscillator(2**25, 5, 3, 0), ValueError, PERIOD_ZERO),
    ("DerivativeOscillator(14, 5, 3, 2**24 + 1)", lambda: b.DerivativeOscillator(14, 5, 3, 2**24 + 1), ValueError,
     MAX_PERIOD_TEXT),
]))


@pytest.mark.parametrize(
    "make",
    [lambda: b.StochRSI(14, 2**62), lambda: b.ConnorsRSI(3, 2, 2**64 - 1), lambda: b.RMI(14, 2**62), lambda: b.RMI(2**62, 5),
     lambda: b.UltimateOscillator(2**62, 1, 1), lambda: b.RMI(2**24 + 1, 5), lambda: b.RMI(14, 2**24 + 1),
     lambda: b.UltimateOscillator(1, 1, 2**24 + 1), lambda: b.StochRSI(14, 2**24 + 1), lambda: b.ConnorsRSI(3, 2, 2**24 + 1)],
)
def test_windows_above_max_period_are_refused(make):
    with pytest.raises(ValueError) as refused:
        make()
    assert str(refused.value) == MAX_PERIOD_TEXT


# MAX_PERIOD accepted.
globals().update(accepted_tests([
    ("WilliamsR(MAX)", lambda: b.WilliamsR(2**24), "warmup_period", 2**24),
    ("RMI(MAX, MAX)", lambda: b.RMI(2**24, 2**24), "warmup_period", 2 * 2**24),
    ("RMI(MAX, MAX).momentum", lambda: b.RMI(2**24, 2**24), "momentum", 2**24),
    ("UltimateOscillator(1, 1, MAX)", lambda: b.UltimateOscillator(1, 1, 2**24), "warmup_period", 2**24 + 1),
    ("UltimateOscillator(1, 1, MAX).periods", lambda: b.UltimateOscillator(1, 1, 2**24), "periods",
     (1, 1, 2**24)),
    ("StochRSI(MAX, MAX)", lambda: b.StochRSI(2**24, 2**24), "warmup_period", 2**25),
    ("StochRSI(MAX, MAX).periods", lambda: b.StochRSI(2**24, 2**24), "periods", (2**24, 2**24)),
    # The largest of period_rsi + 1, period_streak + 2 and period_rank + 1.
    ("ConnorsRSI(3, 2, MAX)", lambda: b.ConnorsRSI(3, 2, 2**24), "warmup_period", 2**24 + 1),
    # 5 * rsi_period + smoothing - 3
    ("QQE(MAX/2, 5, 5e-324)", lambda: b.QQE(8_388_608, 5, 5e-324), "warmup_period", 5 * 8_388_608 + 2),
    ("QQE(MAX/2, 5, 5e-324).factor", lambda: b.QQE(8_388_608, 5, 5e-324), "factor", 5e-324),
    ("DerivativeOscillator(MAX x4)", lambda: b.DerivativeOscillator(2**24, 2**24, 2**24, 2**24), "warmup_period",
     4 * 2**24 - 2),
]))


# ---- names, reprs, getters ----


def test_names_reprs_getters():
    assert b.ADAPTIVERSI().name() == "AdaptiveRsi"
    assert b.ADAPTIVECCI().name() == "AdaptiveCci"
    assert b.UNIVERSALOSC().name() == "UniversalOscillator"
    assert repr(b.RSX()) == "RSX(length=14)" and b.RSX(9).length == 9
    assert repr(b.Stochastic()) == "Stochastic(k_period=14, d_period=3)"
    assert repr(b.SMI()) == "SMI(period=5, d_period=3, d2_period=3)"
    assert repr(b.UltimateOscillator()) == "UltimateOscillator(short=7, mid=14, long=28)"
    assert repr(b.LaguerreRSI()) == "LaguerreRSI(gamma=0.5)"
    assert repr(b.AnchoredRSI()) == "AnchoredRSI()"
    assert repr(b.Inertia()) == "Inertia(rvi_period=14, linreg_period=20)"
    assert repr(b.RMI(14, 5)) == "RMI(period=14, momentum=5)"
    for obj in (b.WilliamsR(), b.KasePermissionStochastic(), b.IMI(3)):
        assert repr(obj).startswith("<brenzo._brenzo.")
    assert b.Stochastic(5, 2).periods == (5, 2)
    assert b.UltimateOscillator(3, 4, 5).periods == (3, 4, 5)
    assert (b.RMI(3, 2).period, b.RMI(3, 2).momentum) == (3, 2)
    assert b.LaguerreRSI(0.25).gamma == 0.25
    assert b.CMO().value is None
    assert (b.Stochastic().warmup_period(), b.KasePermissionStochastic().warmup_period()) == (16, 13)
    assert (b.UltimateOscillator().warmup_period(), b.DynamicMomentumIndex(3).warmup_period()) == (29, 31)
    assert (b.Inertia().warmup_period(), b.StochasticCCI(14).warmup_period()) == (46, 27)


# ---- candle batches ----

UNEQUAL = [
    (lambda: b.Stochastic(), 3, "high, low, close must be equal length"),
    (lambda: b.SMI(), 3, "high, low and close must be equal length"),
    (lambda: b.IMI(3), 4, "open, high, low, close must be equal length"),
    (lambda: b.RVI(3), 4, "open, high, low and close must be equal length"),
    (lambda: b.Inertia(), 4, "open, high, low and close must be equal length"),
    (lambda: b.VolumeRsi(), 2, "close and volume must be equal length"),
    (lambda: b.UltimateOscillator(), 3, "high, low, close must be equal length"),
]


@pytest.mark.parametrize("make, k, text", UNEQUAL)
def test_unequal_columns_refused_before_any_row(make, k, text):
    obj = make()
    cols = [[1.0, 1.0]] * (k - 1) + [[1.0]]
    with pytest.raises(ValueError, match=text):
        obj.batch(*cols)
    assert not obj.is_ready() and obj.warmup_period() >= 1


@pytest.mark.parametrize(
    "row, rule",
    [
        ((math.nan, 1.0, 1.5), "open, high, low, close must all be finite"),
        ((1.0, 2.0, 1.5), "high must be >= low"),
        ((2.0, 1.0, 2.5), "high must be >= open and >= close"),
        ((2.0, 1.0, 0.5), "low must be <= open and <= close"),
    ],
)
def test_bad_row_keeps_earlier_rows(row, rule):
    c = random_candles(40)
    h, l, cl = (list(c[k][:20]) for k in HLC)
    h.append(row[0]), l.append(row[1]), cl.append(row[2])
    obj = b.WilliamsR(5)
    with pytest.raises(ValueError) as e:
        obj.batch(h, l, cl)
    assert str(e.value) == "invalid candle: " + rule
    ref = b.WilliamsR(5)
    ref.batch(h[:20], l[:20], cl[:20])
    nxt = candle(c["close"][20], c["high"][20], c["low"][20], c["close"][20])
    assert obj.update(nxt) == ref.update(nxt)


def test_volume_rsi_row_rules():
    obj = b.VolumeRsi(2)
    with pytest.raises(ValueError, match="invalid candle: volume must be non-negative"):
        obj.batch([1.0, 2.0], [5.0, -1.0])
    with pytest.raises(ValueError, match="invalid candle: volume must be finite"):
        b.VolumeRsi(2).batch([1.0], [math.inf])


def test_empty_matrix_batches():
    for obj in (b.Stochastic(), b.KasePermissionStochastic()):
        assert obj.batch([], [], []).shape == (0, 2)


# ---- values from the formulas ----


def test_stochastic_values():
    hs, ls, cs = [10, 12, 11, 13], [8, 9, 7, 10], [9, 11, 8, 12]
    s = b.Stochastic(3, 2)
    out = [s.update(candle(c, h, l, c)) for h, l, c in zip(hs, ls, cs)]
    k3 = ((8 - 7) * 100.0) / (12 - 7)
    k4 = ((12 - 7) * 100.0) / (13 - 7)
    assert out[:3] == [None, None, None]
    assert out[3] == (k4, (k3 + k4) / 2)
    m = b.Stochastic(3, 2).batch(hs, ls, cs)
    assert m.shape == (4, 2) and list(m.tolist()[3]) == [k4, (k3 + k4) / 2]
    flat = b.Stochastic(2, 1)
    flat.update(candle(5, 5, 5, 5))
    assert flat.update(candle(5, 5, 5, 5)) == (50.0, 50.0)


# %D over blocks of %K with and without repeats: a walk (no %K value equal to
# the one before it), a climb whose closes are each bar's high and the
# window's (%K 100 on every bar, %D's window of equal values answering 100),
# then the walk again. %K by its formula, %D within rounding of the plain
# mean of three, and the column whole, in halves and by update alike.
def test_stochastic_d_over_blocks_with_and_without_repeats():
    rng = np.random.default_rng(17)
    walk = list(100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.01, 700))))
    climb = [walk[-1] * (1.0 + 0.001 * (i + 1)) for i in range(300)]
    tail = list(climb[-1] * np.exp(np.cumsum(rng.normal(0.0, 0.01, 700))))
    cs = walk + climb + tail
    hs = [c if 700 <= i < 1000 else c * 1.004 for i, c in enumerate(cs)]
    ls = [c * 0.995 for c in cs]
    ks = [None] * 4 + [((cs[i] - min(ls[i - 4:i + 1])) * 100.0) / (max(hs[i - 4:i + 1]) - min(ls[i - 4:i + 1]))
                       for i in range(4, len(cs))]
    assert all(k == 100.0 for k in ks[704:1000])
    rows = b.Stochastic(5, 3).batch(hs, ls, cs).tolist()
    for i in range(6, len(cs)):
        k, d = rows[i]
        assert k == ks[i]
        mean = (ks[i - 2] + ks[i - 1] + ks[i]) / 3.0
        if 706 <= i < 1000:
            assert d == 100.0
        else:
            assert abs(d - mean) <= 1e-12 * 100.0
    halves = b.Stochastic(5, 3)
    h = 1003
    twice = halves.batch(hs[:h], ls[:h], cs[:h]).tolist() + halves.batch(hs[h:], ls[h:], cs[h:]).tolist()
    s = b.Stochastic(5, 3)
    steps = [s.update(candle(c, hi, lo, c)) for hi, lo, c in zip(hs, ls, cs)]
    assert [bits(v) for r in twice[6:] for v in r] == [bits(v) for r in rows[6:] for v in r]
    assert [bits(v) for r in steps[6:] for v in r] == [bits(v) for r in rows[6:] for v in r]


def test_williams_r_and_cci_values():
    w = b.WilliamsR(2)
    w.update(candle(9, 10, 8, 9))
    assert w.update(candle(11, 12, 9, 11)) == ((12 - 11) * -100.0) / (12 - 8)
    c = b.CCI(3)
    bars = [(10, 8, 9), (12, 9, 11), (11, 7, 8)]
    out = [c.update(candle(cl, h, l, cl)) for h, l, cl in bars]
    tps = [((h + l) + cl) / 3.0 for h, l, cl in bars]
    mean = (tps[0] + tps[1] + tps[2]) / 3
    md = sum(abs(t - mean) for t in tps) / 3
    assert out[2] == pytest.approx((tps[2] - mean) / (md * 0.015), rel=1e-14)


def test_cmo_rmi_values():
    c = b.CMO(2)
    assert [c.update(x) for x in (10, 11, 10)] == [None, None, 0.0]
    r = b.RMI(2, 2)
    out = [r.update(x) for x in (1, 2, 4, 3, 7)]
    # changes over two inputs: 3, 1, then Wilder with n = 2 on 4
    ag, al = (3 + 1) / 2, 0.0
    assert out[:3] == [None, None, None] and out[3] == 100.0
    ag = (1.0 * ag + 4) / 2
    assert out[4] == (ag / (ag + al)) * 100.0


def test_imi_rvi_uo_values():
    imi = b.IMI(2)
    imi.update(candle(10, 12, 9, 11))
    assert imi.update(candle(11, 11, 8, 9)) == (1.0 * 100.0) / 3.0
    u = b.UltimateOscillator(1, 1, 1)
    u.update(candle(10, 10, 10, 10))
    bp, tr = 11 - 9, 12 - 9
    assert u.update(candle(11, 12, 9, 11)) == ((((bp / tr) * 2 + (bp / tr) * 4) + bp / tr) * 100.0) / 7.0
    r = b.RVI(1)
    bars = [(1, 3, 0, 2), (2, 4, 1, 3), (3, 5, 1, 2), (2, 6, 2, 5)]
    out = [r.update(candle(*x)) for x in bars]
    num = (1 + ((1 + 1) + ((-1 + -1) + 3))) / 6.0
    den = (3 + ((3 + 3) + ((4 + 4) + 4))) / 6.0
    assert out == [None, None, None, num / den]


def test_anchored_rsi_set_anchor():
    a = b.AnchoredRSI()
    assert [a.update(x) for x in (10, 12, 11)] == [None, 100.0, 100.0 - 100.0 / (2 / 1 + 1.0)]
    a.set_anchor()
    assert a.is_ready() and a.value is not None
    assert a.update(math.nan) is None and a.is_ready()
    assert a.update(20) is None and not a.is_ready()
    assert a.update(20) == 50.0
    assert a.update(19) == 0.0 + 100.0 - 100.0 / (0 / 1 + 1.0)


def test_laguerre_rsx_universal_shapes():
    lr = b.LaguerreRSI(0.5)
    assert lr.update(10.0) == 50.0
    x = random_walk(300)
    for obj, lo, hi in ((b.LaguerreRSI(0.6), 0, 100), (b.RSX(5), 0, 100), (b.UNIVERSALOSC(10), -1, 1)):
        vals = [v for v in obj.batch(x) if not math.isnan(v)]
        assert vals and all(lo <= v <= hi for v in vals)
    u = b.UNIVERSALOSC(20)
    assert [u.update(v) for v in (1.0, 2.0)] == [None, None]
    assert u.update(3.0) == 1.0  # first filter value is its own peak


def test_adaptive_rsi_and_dmi_flat_and_trend():
    for make in (lambda: b.ADAPTIVERSI(5), lambda: b.DynamicMomentumIndex(14)):
        flat = make().batch([7.0] * 40)
        assert all(v == 50.0 for v in flat[make().warmup_period() - 1:])
        rise = make().batch([float(i) for i in range(40)])
        assert all(v == 100.0 for v in rise[make().warmup_period() - 1:])


def test_smi_holds_last_value_on_flat_range():
    s = b.SMI(2, 1, 1)
    assert s.update(candle(10, 12, 8, 10)) is None
    v = s.update(candle(11, 12, 10, 11))
    # window highs 12, 12 lows 8, 10: mid 10, range 4
    assert v == ((11 - 10) * 100.0) / (4 * 0.5)


# ---- RSI ----


def ref_rsi(x, p):
    """Wilder's RSI straight from the formula, NaN during the warm-up."""
    out = [math.nan] * len(x)
    gains = [max(x[i] - x[i - 1], 0.0) for i in range(1, len(x))]
    losses = [max(x[i - 1] - x[i], 0.0) for i in range(1, len(x))]
    if len(gains) < p:
        return out
    ag, al = sum(gains[:p]) / p, sum(losses[:p]) / p
    for i in range(p, len(x)):
        if i > p:
            ag = (ag * (p - 1) + gains[i - 1]) / p
            al = (al * (p - 1) + losses[i - 1]) / p
        out[i] = 50.0 if ag + al == 0 else 100 * ag / (ag + al)
    return out


@pytest.mark.parametrize("p", [1, 3, 4, 14])
@pytest.mark.parametrize("method", ["batch", "batch_fast"])
def test_rsi_matches_reference(p, method):
    check_matches_reference("RSI", b.RSI, ref_rsi, p, method)


@pytest.mark.parametrize(
    "make, xs, want",
    [
        # seed gains (1, 0), losses (0, 1) -> 50; then gain 2: 1.25 / (1.25 + 0.25)
        (lambda: b.RSI(2), [10, 11, 10, 12], [None, None, 50.0, 125.0 / 1.5]),
        (lambda: b.RSI(1), [5, 6, 4, 4], [None, 100.0, 0.0, 50.0]),
    ],
)
def test_rsi_values_by_hand(make, xs, want):
    check_values_by_hand(make, xs, want)


def test_rsi_warmup_period():
    check_warmup_period(lambda: b.RSI(), 15)


def test_rsi_identity():
    check_identity("RSI", b.RSI)
    assert repr(b.RSI()) == "RSI(period=14)"


def test_rsi_constructor_refusals():
    check_constructor_refusals(b.RSI)


def test_rsi_largest_window_accepted():
    check_largest_window_accepted(b.RSI)


def test_rsi_window_storage_refused_gives_memory_error():
    check_window_storage_refused("RSI")


# Each spoiled column, a used object and a column with a hazard take batch's road.
globals().update(fast_eligibility_tests(spoiled_cases("RSI", b.RSI) + [
    (f"RSI(14)-{at}", lambda: b.RSI(14), hazard_column(ROAD_N, at, h), (), ()) for at, h in HAZARDS
]))


def test_rsi_kernel_at_bound_and_exact_length():
    check_kernel_at_bound_and_exact_length(b.RSI)


def test_rsi_flat_rising_falling():
    flat = [7.0] * 200
    for m in ("batch", "batch_fast"):
        assert all(v == 50.0 for v in list(getattr(b.RSI(14), m)(flat))[14:])
    rising = [float(i) for i in range(100)]
    assert all(abs(v - 100.0) <= 1e-13 for v in list(b.RSI(14).batch(rising))[14:])
    falling = rising[::-1]
    assert all(v == 0.0 for v in list(b.RSI(14).batch(falling))[14:])
    r = b.RSI(3)
    for v in (1.0, 2.0, 1.5, 3.0):
        r.update(v)
    before = r.value
    assert r.update(math.nan) is None and r.is_ready() and r.value == before


RSI_ROADS = [("RSI(14)", lambda: b.RSI(14)), ("RSI(1)", lambda: b.RSI(1))]


@block_roads(RSI_ROADS)
def test_rsi_batch_is_update_row_by_row(name, make, seed, cuts, before):
    check_block_road(make, seed, cuts, before)


# ---- classes over the RSI ----


def rsi_ref(xs, n):
    """Plain Wilder RSI (fused form), None during warm-up."""
    out, prev, gains, losses, ag, al = [], None, [], [], None, None
    for x in xs:
        if prev is None:
            prev = x
            out.append(None)
            continue
        d = x - prev
        prev = x
        g, l = (d if d > 0 else 0.0), (-d if d < 0 else 0.0)
        if ag is None:
            gains.append(g), losses.append(l)
            if len(gains) < n:
                out.append(None)
                continue
            sg = sl = -0.0
            for v in gains:
                sg = sg + v
            for v in losses:
                sl = sl + v
            ag, al = sg / n, sl / n
        else:
            ag = fma(ag, n - 1.0, g) * (1.0 / n)
            al = fma(al, n - 1.0, l) * (1.0 / n)
        t = ag + al
        out.append(50.0 if t == 0.0 else (ag * 100.0) / t)
    return out


def test_fisher_and_stoch_rsi_follow_the_rsi():
    x = list(random_walk(80))
    r = rsi_ref(x, 5)
    f = b.FisherRSI(5).batch(x)
    for i, ri in enumerate(r):
        if ri is None:
            assert math.isnan(f[i])
            continue
        v = min(0.999, max(-0.999, (ri - 50.0) / 50.0))
        assert f[i] == 0.5 * math.log((v + 1.0) / (1.0 - v))
    s = b.StochRSI(5, 3).batch(x)
    for i in range(len(x)):
        w = [v for v in r[max(0, i - 2): i + 1] if v is not None]
        if len(w) < 3:
            assert math.isnan(s[i])
        else:
            hi, lo = max(w), min(w)
            assert s[i] == (50.0 if hi == lo else ((r[i] - lo) * 100.0) / (hi - lo))


def test_fisher_rsi_known_points():
    f = b.FisherRSI(1)
    f.update(1.0)
    assert f.update(1.0) == 0.0  # RSI 50
    assert f.update(2.0) == 0.5 * math.log(1.999 / (1.0 - 0.999))  # RSI 100, clamped


def test_connors_rsi_value():
    x = [10.0, 11.0, 12.0, 11.5, 11.0, 13.0]
    c = b.ConnorsRSI(2, 2, 3)
    out = [c.update(v) for v in x]
    r1 = rsi_ref(x, 2)
    streaks = [1.0, 2.0, -1.0, -2.0, 1.0]
    r2 = rsi_ref(streaks, 2)
    rets = [(x[i] - x[i - 1]) / x[i - 1] for i in range(1, len(x))]
    for i in (4, 5):
        window = rets[i - 3: i]
        below = sum(1 for v in window if v < window[-1])
        rank = (below * 100.0) / 3
        assert out[i] == ((r1[i] + r2[i - 1]) + rank) / 3.0
    assert c.warmup_period() == 4 and b.ConnorsRSI().warmup_period() == 101


def test_connors_rsi_zero_price_keeps_returns():
    c = b.ConnorsRSI(1, 1, 2)
    for v in (0.0, 1.0, 2.0, 3.0):
        c.update(v)
    assert c.is_ready()


def test_qqe_first_pair_and_bands():
    q = b.QQE(2, 1, 1.0)
    x = [1.0, 2.0, 1.5, 3.0, 2.0, 4.0, 3.0, 5.0, 6.0, 2.0]
    out = [q.update(v) for v in x]
    w = q.warmup_period()
    assert w == 5 * 2 + 1 - 3
    assert all(o is None for o in out[: w - 1]) and out[w - 1] is not None
    rsi_ma, trail = out[w - 1]
    assert trail < rsi_ma  # the first trend is up: the lower band trails
    m = b.QQE(2, 1, 1.0).batch(x)
    assert m.shape == (10, 2) and list(m.tolist()[w - 1]) == [rsi_ma, trail]


def qqe_exact(xs, rsi_period, smoothing, factor):
    """QQE's definition in rationals: the RSI's Wilder averages, the three
    exponential averages and the band rules on the exact values."""
    n, atr = rsi_period, 2 * rsi_period - 1
    averages = [{"n": m, "alpha": Fraction(2, m + 1), "value": None, "seed": []} for m in (smoothing, atr, atr)]

    def average(a, x):
        if a["value"] is None:
            a["seed"].append(x)
            if len(a["seed"]) < a["n"]:
                return None
            a["value"] = sum(a["seed"]) / a["n"]
        else:
            a["value"] = a["alpha"] * x + (1 - a["alpha"]) * a["value"]
        return a["value"]

    out, prev, gains, gain, loss, prev_ma, bands = [], None, [], None, None, None, None
    for x in map(Fraction, xs):
        row = None
        if prev is not None:
            d = x - prev
            gains.append((max(d, Fraction(0)), max(-d, Fraction(0))))
            if gain is None and len(gains) == n:
                gain, loss = sum(g for g, _ in gains) / n, sum(l for _, l in gains) / n
            elif gain is not None:
                gain, loss = (gain * (n - 1) + gains[-1][0]) / n, (loss * (n - 1) + gains[-1][1]) / n
            if gain is not None:
                ma = average(averages[0], Fraction(50) if gain + loss == 0 else 100 * gain / (gain + loss))
                if ma is not None and prev_ma is None:
                    prev_ma = ma
                elif ma is not None:
                    p, prev_ma = prev_ma, ma
                    a = average(averages[1], abs(ma - p))
                    m = average(averages[2], a) if a is not None else None
                    if m is not None:
                        lo, hi = ma - m * Fraction(factor), ma + m * Fraction(factor)
                        if bands is None:
                            bands = (lo, hi, 1)
                        else:
                            long_band, short_band, trend = bands
                            lo = max(long_band, lo) if p > long_band and ma > long_band else lo
                            hi = min(short_band, hi) if p < short_band and ma < short_band else hi
                            if p <= short_band and ma > short_band:
                                trend = 1
                            elif p >= long_band and ma < long_band:
                                trend = -1
                            bands = (lo, hi, trend)
                        row = (ma, bands[0] if bands[2] == 1 else bands[1])
        prev = x
        out.append(row)
    return out


@pytest.mark.parametrize("scale", [1.0, 3.0, 1.21, 2.0**-30])
@pytest.mark.parametrize("tail", ["bounce", "halt, then bounce"])
def test_qqe_bounce_keeps_the_exact_side(scale, tail):
    # A bounce a tick apart after a walk on a 1/64 grid: the smoothed RSI and
    # both bands converge on the same limits (factor 1), and the exact data
    # keep the band they trail by strictly forever; rounding must not make
    # them meet and flip the trailing line.
    walk = np.round((100 + np.cumsum(np.random.default_rng(11).normal(0, 1, 60))) * 64) / 64
    halt = [walk[-1]] * (40 if tail.startswith("halt") else 0)
    x = list(walk) + halt + [walk[-1] + (i % 2) / 64 for i in range(200)]
    x = [v * scale for v in x]
    got = b.QQE(2, 1, 1.0).batch(x).tolist()
    due = qqe_exact(x, 2, 1, 1.0)
    for i, (g, d) in enumerate(zip(got, due)):
        if d is None:
            assert math.isnan(g[0]), i
        else:
            assert abs(g[0] - float(d[0])) < 1e-9 and abs(g[1] - float(d[1])) < 1e-9, (i, g, [float(v) for v in d])


@pytest.mark.parametrize("params", [(1, 1, 4.236), (1, 1, 1.0), (1, 1, 0.5), (1, 2, 4.236)])
@pytest.mark.parametrize("values", ["0 and 1", "a grid of halves", "three draws"])
def test_qqe_ties_the_exact_data_make(params, values):
    # RSI(1) is 0, 50 or 100 exactly, so the smoothed RSI lands exactly on a
    # band (a halt collapses the bands on it): the band tests tie in the exact
    # data, and the definition's equal cases decide (previous >= band and now
    # below turns the trend short), not the units in the last place of the
    # rounded RSI.
    rng = np.random.default_rng(sum(map(ord, values)))
    for _ in range(60):
        pool = {"0 and 1": [0.0, 1.0], "a grid of halves": [0.0, 0.5, 1.0, 1.5],
                "three draws": list(rng.uniform(0.0, 2.0, 3))}[values]
        x = [float(v) for v in rng.choice(pool, size=int(rng.integers(5, 60)))]
        got = b.QQE(*params).batch(x).tolist()
        due = qqe_exact(x, *params)
        for i, (g, d) in enumerate(zip(got, due)):
            if d is None:
                assert math.isnan(g[0]), i
            else:
                assert abs(g[0] - float(d[0])) < 1e-9 and abs(g[1] - float(d[1])) < 1e-9, (x, i, g, d)


def test_qqe_exact_reference_on_a_walk():
    # The exact reference answers the same as the rounded arithmetic where no
    # difference comes near zero (the check of the reference itself).
    x = list(100 + np.cumsum(np.random.default_rng(4).normal(0, 1, 300)))
    got = b.QQE(3, 2, 0.7).batch(x).tolist()
    due = qqe_exact(x, 3, 2, 0.7)
    assert all(d is None or (abs(g[0] - float(d[0])) < 1e-9 and abs(g[1] - float(d[1])) < 1e-9)
               for g, d in zip(got, due))


def test_derivative_oscillator_edges():
    d = b.DerivativeOscillator(1, 1, 1, 1)
    out = [d.update(v) for v in (1.0, 3.0, 2.0, 2.0)]
    assert out == [None, 0.0, 0.0, 0.0]
    flat = b.DerivativeOscillator().batch([5.0] * 40)
    assert all(v == 0.0 for v in flat[28:]) and all(math.isnan(v) for v in flat[:28])


@pytest.mark.parametrize(
    "make",
    [lambda: b.Stochastic(14, 3), lambda: b.WilliamsR(14), lambda: b.CCI(20), lambda: b.UltimateOscillator(),
     lambda: b.StochasticCCI(5), lambda: b.SMI()],
)
def test_long_batch_with_late_bad_row_matches_updates(make):
    c = random_candles(3000, seed=5)
    h, l, cl = (np.array(c[k]) for k in HLC)
    bad = 2345
    l2 = l.copy()
    l2[bad] = h[bad] + 1.0  # low above high
    obj = make()
    with pytest.raises(ValueError, match="invalid candle: high must be >= low"):
        obj.batch(h, l2, cl)
    ref = make()
    for i in range(bad):
        ref.update(candle(cl[i], h[i], l[i], cl[i]))
    for i in range(bad + 1, bad + 60):
        bar = candle(cl[i], h[i], l[i], cl[i])
        assert obj.update(bar) == ref.update(bar)
    # and a clean long batch equals the updates
    whole = make().batch(h, l, cl)
    by_update = make()
    width = 2 if isinstance(by_update, b.Stochastic) else 1
    rows = [by_update.update(candle(cl[i], h[i], l[i], cl[i])) for i in range(len(h))]
    got = whole.tolist() if width == 2 else list(whole)
    for g, r in zip(got, rows):
        if r is None:
            assert all(math.isnan(v) for v in (g if width == 2 else [g]))
        else:
            assert (tuple(g) if width == 2 else g) == r


# ---- UltimateOscillator's column road ----

def uo_bars(n, seed):
    rng = np.random.default_rng(seed)
    c = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    o = np.concatenate([c[:1], c[:-1]])
    h = np.maximum(o, c) + rng.uniform(0.0, 1.0, n)
    lo = np.minimum(o, c) - rng.uniform(0.0, 1.0, n)
    if n > 340:
        h[300:340] = lo[300:340] = c[300:340] = c[299]  # no range anywhere
    return h, lo, c


def uo_rows(obj, h, lo, c):
    return [math.nan if v is None else v for v in (obj.update((x, y, z, x, 0.0, 0)) for y, z, x in zip(h, lo, c))]


@pytest.mark.parametrize("windows", [(7, 14, 28), (28, 14, 7), (1, 1, 1), (3, 1, 2), (2048, 5, 9), (2049, 5, 9)])
@pytest.mark.parametrize("cuts", [(), (1, 30, 31, 1200, 4100)], ids=["whole", "pieces"])
@pytest.mark.parametrize("before", [0, 40], ids=["fresh", "used"])
def test_ultimate_oscillator_batch_is_update_row_by_row(windows, cuts, before):
    h, lo, c = uo_bars(5000, 3)
    a, r = b.UltimateOscillator(*windows), b.UltimateOscillator(*windows)
    pre = uo_bars(before, 9)
    uo_rows(a, *pre)
    uo_rows(r, *pre)
    got = []
    edges = [0, *cuts, len(c)]
    for x, y in zip(edges, edges[1:]):
        got += list(a.batch(h[x:y], lo[x:y], c[x:y]))
    want = uo_rows(r, h, lo, c)
    assert [bits(v) if not math.isnan(v) else None for v in got] == [
        bits(v) if not math.isnan(v) else None for v in want]
    assert state_probe(a) == state_probe(r)
    tail = uo_bars(30, 11)
    assert uo_rows(a, *tail) == uo_rows(r, *tail)


def uo_spike_then_halt(seed, n=89, spike_at=3, factor=1e6, halt_from=82):
    """A walk on a 0.01 grid near 100, one high times `factor` early on and
    one-price bars at the last close from `halt_from`."""
    rng = np.random.default_rng(seed)
    t = 10000 + np.cumsum(rng.integers(-20, 21, n))
    h, lo, c = (t + rng.integers(0, 15, n)) / 100.0, (t - rng.integers(0, 15, n)) / 100.0, t / 100.0
    h[spike_at] *= factor
    h[halt_from:] = lo[halt_from:] = c[halt_from:] = c[halt_from - 1]
    return h, lo, c


# A spike leaves the windows long before a halt empties the short one: the
# step rebuilds the sums where a range leaves a window that keeps almost none,
# and the kernel hands those rows to it, so batch, its halves and update agree
# bit for bit (34 of 100 such walks parted before). Longer walks and halts,
# other windows and other spikes alike.
@pytest.mark.parametrize("n, spike_at, factor, halt_from", [(89, 3, 1e6, 82), (400, 3, 1e6, 382), (400, 40, 1e9, 150),
                                                            (5000, 10, 1e12, 4100), (300, 5, 1e6, 100)])
@pytest.mark.parametrize("windows", [(7, 14, 28), (3, 1, 2), (5, 9, 40)])
def test_ultimate_oscillator_spike_then_halt_batch_is_update(n, spike_at, factor, halt_from, windows):
    for seed in range(12):
        h, lo, c = uo_spike_then_halt(seed, n, spike_at, factor, halt_from)
        r = b.UltimateOscillator(*windows)
        want = [None if math.isnan(v) else bits(v) for v in uo_rows(r, h, lo, c)]
        a = b.UltimateOscillator(*windows)
        assert [None if math.isnan(v) else bits(v) for v in a.batch(h, lo, c)] == want
        assert state_probe(a) == state_probe(r)
        for cut in (halt_from - 3, halt_from + 2, n // 2):
            o = b.UltimateOscillator(*windows)
            got = list(o.batch(h[:cut], lo[:cut], c[:cut])) + list(o.batch(h[cut:], lo[cut:], c[cut:]))
            assert [None if math.isnan(v) else bits(v) for v in got] == want
        # A window without range answers its own ratio: the halt's last rows.
        if n - halt_from > max(windows):
            assert want[-1] == bits(50.0)


def uo_crash(n=3000, k=300, rate=0.95, seed=1):
    """Bars from 1e8 falling to rate times the one before for k bars, then a
    walk at the bottom: the running sums keep the rounding of the larger bars
    until the check every 16 laps of the longest window takes the windows'
    sums."""
    rng = np.random.default_rng(seed)
    c = 1e8 * np.cumprod(np.where(np.arange(n) < k, rate, 1.0) * np.exp(rng.normal(0.0, 0.004, n)))
    o = np.concatenate([c[:1], c[:-1]])
    h = np.maximum(o, c) * (1.0 + rng.uniform(0.0, 0.003, n))
    lo = np.minimum(o, c) * (1.0 - rng.uniform(0.0, 0.003, n))
    return h, lo, c


# The column road checks the sums where they are due and hands the rows whose
# check may move one to the exact check: batch, batch in parts cut at and
# beside the checked rows, and update agree bit for bit; from the first check
# after the crash on, the answers are a fresh object's (its sums are the
# windows' own), and before it, in the longer windows, not quite (the sums
# had drifted).
@pytest.mark.parametrize("windows", [(7, 14, 28), (30, 2, 9), (5, 9, 40), (1, 1, 1), (2, 3, 2)])
def test_ultimate_oscillator_checked_sums_batch_is_update(windows):
    h, lo, c = uo_crash()
    mx = max(windows)
    want = [None if math.isnan(v) else bits(v) for v in uo_rows(b.UltimateOscillator(*windows), h, lo, c)]
    assert [None if math.isnan(v) else bits(v) for v in b.UltimateOscillator(*windows).batch(h, lo, c)] == want
    for cuts in [(16 * mx - 1, 16 * mx, 16 * mx + 1), (100, 16 * mx + 3, 32 * mx), (2 * mx, 32 * mx - 2)]:
        o = b.UltimateOscillator(*windows)
        edges = [0, *sorted(set(x for x in cuts if 0 < x < len(c))), len(c)]
        got = []
        for x, y in zip(edges, edges[1:]):
            got += list(o.batch(h[x:y], lo[x:y], c[x:y]))
        assert [None if math.isnan(v) else bits(v) for v in got] == want
    checked = 16 * mx * (1 + 350 // (16 * mx))  # the first checked row after the crash
    whole = np.array(b.UltimateOscillator(*windows).batch(h, lo, c))
    fresh = np.array(b.UltimateOscillator(*windows).batch(h[350:], lo[350:], c[350:]))
    np.testing.assert_allclose(whole[checked:], fresh[checked - 350:], rtol=1e-12, atol=0.0)
    if mx >= 9:
        assert np.max(np.abs(whole[350 + mx + 1:checked] / fresh[mx + 1:checked - 350] - 1.0)) > 1e-11


@pytest.mark.parametrize("at", [0, 29, 30, 2100, 4095, 4097, 4999])
def test_ultimate_oscillator_batch_stops_at_the_bad_row(at):
    h, lo, c = uo_bars(5000, 4)
    c = c.copy()
    c[at] = h[at] + 1.0
    a, r, _ = batch_stops_at(b.UltimateOscillator, [h, lo, c], at, "invalid candle: high must be >= open and >= close",
                             lambda o, i: uo_rows(o, h[i : i + 1], lo[i : i + 1], c[i : i + 1]))
    assert state_probe(a) == state_probe(r)
    nxt = uo_bars(10, 5)
    assert uo_rows(a, *nxt) == uo_rows(r, *nxt)


# ---- flat and empty data ----
#
# A constant input, a halt after motion and a window without range answer
# what the definitions give on the exact data (worked out here with
# fractions, or with 120-digit decimals where fractions grow too long), not
# what the rounding of running sums or of decaying averages leaves.

AWKWARD = list(AWKWARD_PRICES) + [3.7]


def one_price(x, v=0.0):
    return (float(x), float(x), float(x), float(x), float(v), 0)


@pytest.mark.parametrize("price", AWKWARD)
@pytest.mark.parametrize(
    "make, want",
    [(lambda: b.CCI(20), 0.0), (lambda: b.CCI(14), 0.0), (lambda: b.ADAPTIVECCI(20), 0.0),
     (lambda: b.StochasticCCI(14), 50.0)],
)
def test_cci_constant_input_answers_its_flat_value(make, want, price):
    # Equal typical prices are their own mean: no deviation, so 0.0 (and a
    # flat window of CCI values, so 50.0), whatever sum / period rounds to.
    n = 200
    col = [price] * n
    by_batch = list(make().batch(col, col, col))
    obj = make()
    by_update = [obj.update(one_price(price)) for _ in range(n)]
    w = make().warmup_period()
    assert all(math.isnan(v) for v in by_batch[: w - 1]) and by_update[: w - 1] == [None] * (w - 1)
    assert by_batch[w - 1:] == [want] * (n - w + 1)
    assert by_update[w - 1:] == [want] * (n - w + 1)


def test_cci_keeps_period_one_and_windows_that_are_not_flat():
    c = random_candles(100, seed=3)
    assert list(b.CCI(1).batch(c["high"], c["low"], c["close"])) == [0.0] * 100
    # Nineteen equal bars and one apart: the plain formula over the window's
    # typical prices, in exact arithmetic.
    bars = [(92.12, 92.12, 92.12)] * 19 + [(93.0, 92.0, 92.5)]
    tps = [((h + lo) + cl) / 3.0 for h, lo, cl in bars]
    mean = sum(map(Fraction, tps)) / 20
    md = sum(abs(Fraction(t) - mean) for t in tps) / 20
    want = float((Fraction(tps[-1]) - mean) / (md * Fraction(0.015)))
    obj = b.CCI(20)
    got = [obj.update(candle(cl, h, lo, cl)) for h, lo, cl in bars][-1]
    assert got == pytest.approx(want, rel=1e-10)  # the mean from the running sum


# Bars whose typical prices are 32.80 as decimals: a one-price bar's is its
# price, (32.84, 32.74, 32.82)'s rounds a unit off it in binary, and
# (32.90, 32.70, 32.80)'s likewise. Every deviation is zero: 0.0 (and a flat
# window of CCI values for StochasticCCI, 50.0), at any place of the odd bars,
# also times 2^-20 and 2^20; a bar a tick off answers the plain formula.
TIED = [(32.84, 32.74, 32.82), (32.90, 32.70, 32.80)]


@pytest.mark.parametrize("at", [(13,), (0,), (6,), (3, 9), (0, 13)], ids=str)
@pytest.mark.parametrize("scale", [1.0, 2.0**-20, 2.0**20])
def test_cci_typical_prices_equal_as_decimals_tie(at, scale):
    assert ((32.84 + 32.74) + 32.82) / 3.0 != 32.8  # the seam this is about
    bars = [(32.80, 32.80, 32.80)] * 14
    for j, i in enumerate(at):
        bars[i] = TIED[j % 2]
    rows = [tuple(scale * x for x in bar) for bar in bars] * 6
    h, lo, cl = (list(col) for col in zip(*rows))
    for make, want, full in ((lambda: b.CCI(14), 0.0, 14), (lambda: b.StochasticCCI(14), 50.0, 27)):
        obj = make()
        by_update = [obj.update(candle(z, x, y, z)) for x, y, z in rows]
        assert by_update[full - 1:] == [want] * (len(rows) - full + 1)
        assert list(make().batch(h, lo, cl))[full - 1:] == [want] * (len(rows) - full + 1)
        halves = make()
        got = list(halves.batch(h[:20], lo[:20], cl[:20])) + list(halves.batch(h[20:], lo[20:], cl[20:]))
        assert got[full - 1:] == [want] * (len(rows) - full + 1)


def test_cci_a_tick_apart_is_no_tie():
    # Thirteen one-price bars at 32.80 and one whose typical price is 32.81:
    # the formula in exact arithmetic on the doubles' typical prices.
    bars = [(32.80, 32.80, 32.80)] * 13 + [(32.85, 32.75, 32.83)]
    tps = [Fraction(32.8)] * 13 + [Fraction(((32.85 + 32.75) + 32.83) / 3.0)]
    mean = sum(tps) / 14
    md = sum(abs(t - mean) for t in tps) / 14
    want = float((tps[-1] - mean) / (md * Fraction(0.015)))
    obj = b.CCI(14)
    got = [obj.update(candle(cl, h, lo, cl)) for h, lo, cl in bars][-1]
    assert got == pytest.approx(want, rel=1e-9)
    # By hand, x the step: (13 x / 14) / ((26 x / 196) * 0.015) = 7 / 0.015.
    assert got == pytest.approx(7 / 0.015, rel=1e-9)


@pytest.mark.parametrize("one", [True, False], ids=["one-price", "bar-again"])
def test_cci_halt_after_a_walk_answers_zero(one):
    c = random_candles(300, seed=8)
    k = 300
    h, lo, cl = (list(c[name]) for name in HLC)
    last = (cl[-1], cl[-1], cl[-1]) if one else (h[-1], lo[-1], cl[-1])
    halt = [list(col) + [v] * 200 for col, v in zip((h, lo, cl), last)]
    for make, want, full in ((lambda: b.CCI(20), 0.0, 20), (lambda: b.StochasticCCI(14), 50.0, 27)):
        got = list(make().batch(*halt))
        assert got[k + full - 1:] == [want] * (200 - full + 1)
        fresh = list(make().batch(*[col[k:] for col in halt]))
        assert fresh[full - 1:] == [want] * (200 - full + 1)


def test_adaptive_cci_halt_keeps_its_side_of_the_centre():
    # The centre closes in on a halt's price by the slowest factor only and
    # never reaches it: every typical price deviates from it alike, so the
    # answer is +-1 / 0.015 on the side the price lies. The centre here in
    # exact arithmetic, over a walk of one-price bars on an 1/8 grid.
    steps = [3, -1, 2, 2, -4, 1, 0, 3, -2, 5, -1, -3, 2, 1, 4, -2, 1, 1, -5, 2, 3, 1, -1, 2, 2, -1]
    x = [100.0 + sum(steps[:i]) / 8.0 for i in range(len(steps) + 1)]
    n = 5
    tps = [Fraction((v + v + v) / 3.0) for v in x]
    centre = None
    for i in range(n - 1, len(tps)):
        w = tps[i - n + 1: i + 1]
        path = sum(abs(w[j] - w[j - 1]) for j in range(1, n))
        if centre is None:
            centre = sum(w) / n
            continue
        if path > 0:
            sc = min(abs(w[-1] - w[0]) / path, Fraction(1)) * Fraction(0.6021505376344085) + Fraction(0.06451612903225806)
            alpha = sc * sc
        else:
            alpha = Fraction(0.004162330905306971)
        centre = alpha * (w[-1] - centre) + centre
    side = 1.0 if tps[-1] > centre else -1.0
    xs = x + [x[-1]] * 600
    got = list(b.ADAPTIVECCI(n).batch(xs, xs, xs))[len(x) + n:]
    assert all(v == pytest.approx(side / 0.015, rel=1e-9) for v in got)
    fresh = list(b.ADAPTIVECCI(n).batch(xs[len(x):], xs[len(x):], xs[len(x):]))
    assert fresh[n - 1:] == [0.0] * (600 - n + 1)


def test_stoch_rsi_over_a_halt_answers_fifty():
    # A step without change keeps the exact RSI: over a halt the window of
    # RSI values is flat, so 50.0, as for a fresh object, from the window
    # that holds the last value of the walk and the halt's only.
    x = list(random_walk(300))
    xs = x + [x[-1]] * 300
    got = list(b.StochRSI(14, 14).batch(xs))
    assert got[300 + 12:] == [50.0] * (300 - 12)
    assert list(b.StochRSI(14, 14).batch(xs[300:]))[27:] == [50.0] * (300 - 27)
    # A steady rise: the RSI is exactly 100 throughout (its computed values
    # may be 100's neighbours), so its window is flat too.
    rising = [100.0 + 0.37 * i for i in range(120)]
    assert list(b.StochRSI(14, 14).batch(rising))[27:] == [50.0] * (120 - 27)


def grid_walk(steps, start=100.0):
    """Values on an 1/8 grid: their changes are exact in floating point."""
    return [start + sum(steps[:i]) / 8.0 for i in range(len(steps) + 1)]


GRID_STEPS = [3, -1, 2, 2, -4, 1, 3, -2, 5, -1, -3, 2, 1, 4, -2, 1, 1, -5, 2, 3, 1, -1, 2, 2, -1, -3, 1, 2]


def exact_wilder_rsi(moves, n):
    """The RSI after each move in exact arithmetic: Wilder averages
    (x + (n - 1) v) / n of the gains and losses, seeded with their means."""
    out, gs, ls, ag, al = [], [], [], None, None
    for d in moves:
        g, lo = max(d, Fraction(0)), max(-d, Fraction(0))
        if ag is None:
            gs.append(g)
            ls.append(lo)
            if len(gs) < n:
                out.append(None)
                continue
            ag, al = sum(gs) / n, sum(ls) / n
        else:
            ag, al = (g + (n - 1) * ag) / n, (lo + (n - 1) * al) / n
        out.append(Fraction(50) if ag + al == 0 else 100 * ag / (ag + al))
    return out


def exact_adaptive_rsi(x, n):
    """ADAPTIVERSI's last value over x in exact arithmetic."""
    span, slow = Fraction(0.6021505376344085), Fraction(0.06451612903225806)
    xs = [Fraction(v) for v in x]
    ag = al = None
    gs = ls = Fraction(0)
    for i in range(1, len(xs)):
        d = xs[i] - xs[i - 1]
        g, lo = max(d, Fraction(0)), max(-d, Fraction(0))
        if ag is None:
            gs, ls = gs + g, ls + lo
            if i == n:
                ag, al = gs / n, ls / n
            continue
        vol = sum(abs(xs[j] - xs[j - 1]) for j in range(i - n + 1, i + 1))
        er = min(abs(xs[i] - xs[i - n]) / vol, Fraction(1)) if vol else None
        sc = Fraction(0.004162330905306971) if er is None else (er * span + slow) ** 2
        ag, al = sc * (g - ag) + ag, sc * (lo - al) + al
    return 100 * ag / (ag + al)


@pytest.mark.parametrize(
    "name, make, n, halt",
    [("RSI(2)", lambda: b.RSI(2), 2, 1500), ("RSI(3)", lambda: b.RSI(3), 3, 2500),
     ("RSI(14)", lambda: b.RSI(14), 14, 12000), ("RMI(2,1)", lambda: b.RMI(2, 1), 2, 1500),
     ("VolumeRsi(2)", lambda: b.VolumeRsi(2), 2, 1500)],
)
def test_rsi_family_keeps_its_value_over_a_long_halt(name, make, n, halt):
    # No change scales both Wilder averages alike: the exact RSI over the halt
    # is the one the walk left, also where the computed averages have sunk
    # below the smallest normal double (a period of 2 halves them each step).
    x = grid_walk(GRID_STEPS)
    want = float(exact_wilder_rsi([Fraction(x[i]) - Fraction(x[i - 1]) for i in range(1, len(x))], n)[-1])
    xs = x + [x[-1]] * halt
    if name.startswith("VolumeRsi"):
        closes = [100.0] * len(xs)
        runs = {"batch": list(make().batch(closes, xs)),
                "update": feed_updates(make(), [one_price(100.0, v) for v in xs])}
    else:
        runs = {m: list(getattr(make(), m)(xs)) for m in ("batch", "batch_fast")}
        runs["update"] = feed_updates(make(), xs)
    for road, got in runs.items():
        tail = np.asarray(got[len(x) - 1:])
        assert np.all(np.abs(tail - want) <= 1e-12 * want), road


def feed_updates(obj, rows):
    return [math.nan if v is None else v for v in (obj.update(r) for r in rows)]


def test_adaptive_rsi_and_the_rsi_users_keep_their_value_over_a_long_halt():
    x = grid_walk(GRID_STEPS)
    want = float(exact_adaptive_rsi(x, 2))
    xs = x + [x[-1]] * 200_000  # the slowest factor: about 180,000 steps to sink
    got = np.asarray(b.ADAPTIVERSI(2).batch(xs))[len(x) - 1:]
    assert np.all(np.abs(got - want) <= 1e-12 * want)
    r = float(exact_wilder_rsi([Fraction(x[i]) - Fraction(x[i - 1]) for i in range(1, len(x))], 2)[-1])
    halted = x + [x[-1]] * 1500
    v = min(0.999, max(-0.999, (r - 50.0) / 50.0))
    fisher = list(b.FisherRSI(2).batch(halted))[len(x) - 1:]
    assert all(f == pytest.approx(0.5 * math.log((v + 1.0) / (1.0 - v)), rel=1e-9, abs=1e-12) for f in fisher)
    assert list(b.StochRSI(2, 3).batch(halted))[len(x) + 1:] == [50.0] * 1499


# A plain reference in 120-digit decimal arithmetic, for the recursions
# whose exact fractions grow too long over thousands of steps: its rounding
# lies some hundred digits below a double's last place, and its exponents
# reach far below the smallest double.
PRECISE = decimal.Context(prec=120, Emin=-10**6, Emax=10**6)


def D(x):
    return PRECISE.create_decimal_from_float(float(x))


def precise_rsx(xs, period):
    """RSX over xs (the class's alpha, itself a double)."""
    with decimal.localcontext(PRECISE):
        a = D(3.0 / (period + 2.0))
        bb = 1 - a
        mf, af = [decimal.Decimal(0)] * 6, [decimal.Decimal(0)] * 6

        def chain(s, f):
            for i in (0, 2, 4):
                f[i] = s * a + f[i] * bb
                f[i + 1] = f[i + 1] * bb + a * f[i]
                s = f[i] * decimal.Decimal("1.5") - f[i + 1] * decimal.Decimal("0.5")
            return s

        out, prev = [None], D(xs[0])
        for v in map(D, xs[1:]):
            m, prev = v - prev, v
            top, bottom = chain(m, mf), chain(abs(m), af)
            out.append(float(min(max((top / bottom + 1) * 50, 0), 100)) if bottom > 0 else 50.0)
        return out


def test_rsx_over_a_halt_follows_its_smoothers():
    # Over a halt both smoothing chains decay; their ratio is the definition's
    # (it leaves 50 and comes back as the chains change sign) until the
    # chains sink below the smallest normal double, where it would be
    # rounding: from there the value stays.
    x = list(random_walk(300))
    xs = x + [x[-1]] * 4200
    want = precise_rsx(xs, 14)
    got = list(b.RSX(14).batch(xs))
    for i in range(300, len(xs)):
        assert got[i] == pytest.approx(want[i], rel=1e-9, abs=1e-9), i
    moving = [v for v in got[300:700] if v != 50.0]
    assert moving and got[340] == 50.0  # it does move on the halt, as its definition does


def laguerre_steps(xs, g, h, num):
    """LaguerreRSI's stages and read-out in the arithmetic of `num`."""
    out, st = [], None
    for v in map(num, xs):
        if st is None:
            st = [v] * 4
            out.append(50.0)
            continue
        p = st
        l0 = p[0] * g + v * h
        l1 = p[1] * g + (p[0] - g * l0)
        l2 = p[2] * g + (p[1] - g * l1)
        l3 = p[3] * g + (p[2] - g * l2)
        st = [l0, l1, l2, l3]
        up = sum(max(st[i] - st[i + 1], 0) for i in range(3))
        down = sum(max(st[i + 1] - st[i], 0) for i in range(3))
        out.append(50.0 if up + down <= 0 else float(min(max(up * 100 / (up + down), 0), 100)))
    return out


def precise_laguerre(xs, gamma, context=PRECISE):
    """LaguerreRSI over xs (the class's 1 - gamma, itself a double)."""
    with decimal.localcontext(context):
        return laguerre_steps(xs, D(gamma), D(1.0 - gamma), D)


@pytest.mark.parametrize("k", [300, 301, 302])
def test_laguerre_rsi_over_a_halt_follows_its_stages(k):
    # The stages close in on the halt's price and never meet it; the value
    # is that of their differences, also once those are below what doubles
    # at the price can tell apart.
    x = list(random_walk(k))
    xs = x + [x[-1]] * 400
    want = precise_laguerre(xs, 0.7)
    got = list(b.LaguerreRSI(0.7).batch(xs))
    assert all(g == pytest.approx(w, rel=1e-9) for g, w in zip(got[k:], want[k:]))


def plain_laguerre(xs, gamma):
    """LaguerreRSI in doubles, step by step, for inputs without a repeat."""
    return laguerre_steps(xs, gamma, 1.0 - gamma, float)


def test_laguerre_rsi_walk_is_the_plain_steps():
    # No input repeats the one before: every answer is the plain steps' own.
    for gamma in (0.0, 0.2, 0.5, 0.85, 1.0):
        x = list(random_walk(500, seed=11))
        assert list(b.LaguerreRSI(gamma).batch(x)) == plain_laguerre(x, gamma), gamma


@pytest.mark.parametrize("tail", [
    "halt, gap, halt",      # a missing row inside a halt: the halt goes on
    "halts one apart",      # halts broken by single moves, each begun afresh
    "gap first",            # rows without a value before the first
])
def test_laguerre_rsi_halts_and_gaps_batch_is_update(tail):
    x = [round(v * 64) / 64 for v in random_walk(200, seed=5)]
    if tail == "halt, gap, halt":
        x += [x[-1]] * 30 + [math.nan, math.inf] + [x[-1]] * 30 + [x[-1] + 0.25] * 3
    elif tail == "halts one apart":
        for i in range(40):
            x += [x[-1] + (1 if i % 2 else -1) / 64] * (2 + i % 3)
    else:
        x = [math.nan] * 3 + x + [x[-1]] * 20
    whole = list(b.LaguerreRSI(0.6).batch(x))
    o = b.LaguerreRSI(0.6)
    stepped = [o.update(v) for v in x]
    assert [repr(math.nan if v is None else v) for v in stepped] == [repr(v) for v in whole]
    assert [v is None for v in stepped] == [not math.isfinite(v) for v in x]
    for cut in (5, 100, 201, 215, len(x) - 2):
        o = b.LaguerreRSI(0.6)
        halves = list(o.batch(x[:cut])) + list(o.batch(x[cut:]))
        assert [repr(v) for v in halves] == [repr(v) for v in whole], cut


@pytest.mark.parametrize("gamma", [0.1, 0.3, 0.7, 0.9, 0.95])
def test_laguerre_rsi_constant_input_answers_fifty(gamma):
    # Equal stages (1 - gamma taken exactly) have no differences: 50.0.
    for price in AWKWARD:
        assert list(b.LaguerreRSI(gamma).batch([price] * 300)) == [50.0] * 300


def exact_smi(bars, period, d1, d2):
    """SMI over (high, low, close) bars in exact arithmetic."""
    def average(n):
        state = {"seed": [], "v": None, "a": Fraction(2, n + 1)}

        def step(x):
            if state["v"] is None:
                state["seed"].append(x)
                if len(state["seed"]) < n:
                    return None
                state["v"] = sum(state["seed"]) / n
            else:
                state["v"] = state["a"] * x + (1 - state["a"]) * state["v"]
            return state["v"]
        return step

    r1, r2, g1, g2 = average(d1), average(d2), average(d1), average(d2)
    out, last = [], None
    for i in range(len(bars)):
        if i + 1 < period:
            out.append(None)
            continue
        w = bars[i + 1 - period: i + 1]
        hh, ll = max(Fraction(v[0]) for v in w), min(Fraction(v[1]) for v in w)
        rel, rng = Fraction(bars[i][2]) - (hh + ll) / 2, hh - ll
        a, c = r1(rel), g1(rng)
        num = r2(a) if a is not None else None
        den = g2(c) if c is not None else None
        if num is not None and den is not None and den > 0:
            last = num * 100 / (den / 2)
        out.append(last)
    return out


def test_smi_over_a_long_halt_follows_the_exact_smoothings():
    # Over one-price bars both smoothings halve each step (alpha 0.5) and
    # their ratio goes on as the exact values give: it still moves after they
    # sink below the smallest normal double (about bar 1,000), where rounding
    # would make it, so they are held lifted by a power of two and the answer
    # follows the exact one on every bar.
    c = random_candles(120, seed=2)
    bars = list(zip(c["high"], c["low"], c["close"])) + [(c["close"][-1],) * 3] * 1500
    want = exact_smi(bars, 5, 3, 3)
    got = list(b.SMI(5, 3, 3).batch(*[list(col) for col in zip(*bars)]))
    for i in range(120, len(bars)):
        assert got[i] == pytest.approx(float(want[i]), rel=1e-9, abs=1e-9), i
    assert float(want[-1]) != pytest.approx(float(want[120 + 960]), rel=1e-4)
    # The same bars times 2^-600 answer the same bits.
    scaled = [[v * 2.0**-600 for v in col] for col in zip(*bars)]
    assert list(b.SMI(5, 3, 3).batch(*scaled))[120:] == got[120:]


def exact_rvi_last(bars, period):
    """RVI's value over (open, high, low, close) bars in exact arithmetic: the
    last window that has range."""
    body = [Fraction(cl) - Fraction(o) for o, h, lo, cl in bars]
    span = [Fraction(h) - Fraction(lo) for o, h, lo, cl in bars]
    weigh = lambda v, i: (v[i - 3] + 2 * v[i - 2] + 2 * v[i - 1] + v[i]) / 6
    num = [weigh(body, i) for i in range(3, len(bars))]
    den = [weigh(span, i) for i in range(3, len(bars))]
    last = None
    for j in range(period - 1, len(num)):
        d = sum(den[j - period + 1: j + 1])
        if d > 0:
            last = sum(num[j - period + 1: j + 1]) / d
    return last


def test_windows_without_motion_after_motion():
    # Running sums of moves that were added and taken away again need not
    # come back to zero (these walks leave 1e-16 behind); a window holding no
    # move answers its own rule for that case.
    # CMO: a window of zero changes answers 0.0.
    for n, xs in ((2, [2.2, 9.99, 12.34]), (2, [9.99, 3.3, 0.1]), (3, [0.7, 3.3, 9.99])):
        col = xs + [xs[-1]] * 3000  # long enough for the column road
        by_batch = list(b.CMO(n).batch(col))
        assert by_batch[len(xs) + n - 1:] == [0.0] * (len(col) - len(xs) - n + 1)
        obj = b.CMO(n)
        assert [obj.update(v) for v in col][len(xs) + n - 1:] == by_batch[len(xs) + n - 1:]
    # IMI: bars whose close equals their open answer 50.0.
    imi = b.IMI(2)
    bars = [(0.2, 12.34, 0.2, 12.34), (0.1, 5.5, 0.1, 5.5)] + [(5.5, 5.5, 5.5, 5.5)] * 3
    assert [imi.update(candle(*bar)) for bar in bars][3:] == [50.0] * 2
    # UltimateOscillator: bars at the previous close have no range: 50.0.
    uo = b.UltimateOscillator(1, 2, 3)
    bars = [(12.34, 1.1, 9.99), (3.3, 0.7, 1.1), (9.99, 1.1, 3.3)] + [(3.3, 3.3, 3.3)] * 4
    assert [uo.update(candle(cl, h, lo, cl)) for h, lo, cl in bars][-1] == 50.0
    # RVI: once its window has no range it keeps the value of the last window
    # that had (which lies in [-1, 1]).
    bars = [(1.1, 3.3, 0.2, 0.7), (0.2, 3.3, 0.1, 0.2), (9.99, 9.99, 0.7, 2.2), (0.7, 1.1, 0.1, 0.2),
            (1.1, 1.1, 0.3, 0.7)] + [(0.7, 0.7, 0.7, 0.7)] * 8
    want = float(exact_rvi_last(bars, 2))
    rvi = b.RVI(2)
    assert [rvi.update(candle(*bar)) for bar in bars][-1] == pytest.approx(want, rel=1e-12)


@pytest.mark.parametrize("windows", [(7, 14, 28), (1, 2, 3), (28, 1, 7)])
def test_ultimate_oscillator_stretch_without_range_answers_fifty(windows):
    # uo_bars holds rows 300 .. 339 at the close of row 299: no range in any
    # window from row 300 + max(windows) - 1 to 339, by the column road and
    # by updates alike.
    h, lo, c = uo_bars(5000, 3)
    first = 300 + max(windows) - 1
    got = list(b.UltimateOscillator(*windows).batch(h, lo, c))
    assert got[first:340] == [50.0] * (340 - first)
    assert uo_rows(b.UltimateOscillator(*windows), h, lo, c)[first:340] == [50.0] * (340 - first)


def precise_universal(xs, period):
    """UNIVERSALOSC over xs (the class's coefficients, themselves doubles)."""
    w = 4.442882938158366 / period
    a1 = math.exp(-w)
    c2 = (a1 + a1) * math.cos(w)
    c3 = (-a1) * a1
    c1 = (1.0 - c2) - c3
    with decimal.localcontext(PRECISE):
        c1, c2, c3 = D(c1), D(c2), D(c3)
        out, prev, noise, filt, peak = [], [], None, [], decimal.Decimal(0)
        for v in map(D, xs):
            if len(prev) < 2:
                prev.append(v)
                out.append(None)
                continue
            n = (v - prev[-2]) / 2
            f = (c1 * ((noise + n) / 2) + c2 * filt[-1]) + c3 * filt[-2] if len(filt) >= 2 else n
            filt, noise, peak = filt[-1:] + [f], n, max(D(0.991) * peak, abs(f))
            out.append(float(min(max(f / peak, -1), 1)) if peak > 0 else 0.0)
            prev = [prev[-1], v]
        return out


def test_universal_oscillator_over_a_long_halt_tends_to_zero():
    # Over a halt the filter decays faster than its peak, so the value tends
    # to 0 (below 1e-100 within 3000 steps here); it must not come back once
    # the filter has sunk below the smallest normal double and the peak
    # follows it there.
    x = list(random_walk(300))
    xs = x + [x[-1]] * 100_000
    want = precise_universal(xs[:300 + 3000], 20)
    got = np.asarray(b.UNIVERSALOSC(20).batch(xs))
    assert all(g == pytest.approx(w, rel=1e-9, abs=1e-12) for g, w in zip(got[2:3300], want[2:]))
    assert abs(want[-1]) < 1e-100
    assert np.all(np.abs(got[3300:]) <= 1e-12)


# ---- the reference sentences ----

@pytest.mark.parametrize("values, expected", [
    ([100.0] * 20, 50.0),                    # no momentum: every smoothing filter stays at zero
    ([92.12] * 20, 50.0),
    ([0.3] * 20, 50.0),
    ([100.0 + i for i in range(20)], 100.0),  # controls: w equals v on a steady rise, -v on a steady fall
    ([100.0 - i for i in range(20)], 0.0),
])
def test_rsx_of_a_constant_series_is_fifty(values, expected):
    rsx = b.RSX(14)
    answers = [rsx.update(v) for v in values]
    assert answers[:14] == [None] * 14 and answers[14:] == [expected] * 6


# ---- a long halt: Wilder averages that fade together ----

def test_inertia_long_halt_holds_the_exact_endpoint():
    # On one-price bars the relative volatility's up and down averages are
    # fed 0 and shrink alike, so its exact index holds, and the least-squares
    # end point over a window of one value is that value. After about 9,400
    # bars the averages went subnormal and the index jumped (46.19 to 50.0).
    c = random_candles(150, seed=17)
    p = float(c["close"][-1])
    cols = [np.concatenate([c[k], np.full(12000, p)]) for k in ("open", "high", "low", "close")]
    got = b.Inertia(14, 20).batch(*cols).tolist()
    rvi = wide_rvi(cols[3], 14)
    with localcontext(WIDE):
        for i in range(150, len(got)):
            ys = rvi[i - 19:i + 1]
            sx, sy = Decimal(190), sum(ys)
            sxy = sum(k * y for k, y in enumerate(ys))
            slope = (20 * sxy - sx * sy) / (20 * 2470 - sx * sx)
            want = (sy - slope * sx) / 20 + slope * 19
            assert got[i] == pytest.approx(float(want), rel=1e-11), i
    twin = b.Inertia(14, 20).batch(*[col * 1.1 for col in cols]).tolist()
    assert np.allclose(twin[150:], got[150:], rtol=1e-11)


# ---- exact zeros of the data answer the definition's rule ----

@pytest.mark.parametrize("make, xs, want", [
    # period 1: alpha is 1, so w is |m|; a step without change has w = 0: 50.
    (lambda: b.RSX(1), [1, 2, 1, 1, 3, 3], [None, 100.0, 0.0, 50.0, 100.0, 50.0]),
    # gamma 0: the stages are a delay line of the input; four equal inputs
    # leave them equal: 50.
    (lambda: b.LaguerreRSI(0.0), [1, 2, 3, 3, 3, 3, 3, 2], [50.0, 100.0, 100.0, 100.0, 100.0, 50.0, 50.0, 0.0]),
    # the fourth filter value is (2 - 2) / 2 = 0 exactly, against a peak of 0.991.
    (lambda: b.UNIVERSALOSC(20), [1, 2, 3, 2], [None, None, 1.0, 0.0]),
])
def test_exact_zero_of_the_data_answers_the_rule(make, xs, want):
    obj = make()
    assert [obj.update(float(x)) for x in xs] == want
    got = list(make().batch([float(x) for x in xs]))
    assert [None if math.isnan(v) else v for v in got] == want


def test_rsx_period_one_on_a_walk_with_repeats():
    # RSX(1) is 50 * (1 + m / |m|): 100 up, 0 down, 50 on a repeated input.
    x = [round(v * 4) / 4 for v in random_walk(400, seed=9)]
    got = list(b.RSX(1).batch(x))[1:]
    want = [50.0 if c == p else (100.0 if c > p else 0.0) for p, c in zip(x, x[1:])]
    assert got == want and 50.0 in want


@pytest.mark.parametrize("gamma", [0.0, 0.2, 0.5, 0.7, 0.9])
@pytest.mark.parametrize("k", [300, 301])
def test_laguerre_rsi_halt_on_a_grid_alike_at_every_scale(gamma, k):
    # A walk on a 1/64 grid, then a halt: x3 and x5 of it are exact, and the
    # definition on the exact data answers alike at every scale; ours follows
    # it (the stages' differences from the price) instead of holding the value
    # the rounding of the stages left.
    x = [round(v * 64) / 64 for v in random_walk(k, seed=4)]
    xs = x + [x[-1]] * 300
    # The differences shrink by about gamma a step: 500 digits follow them.
    want = precise_laguerre(xs, gamma, decimal.Context(prec=500, Emin=-10**6, Emax=10**6))
    for scale in (1.0, 3.0, 5.0, 2.0**-20, 2.0**20):
        got = list(b.LaguerreRSI(gamma).batch([v * scale for v in xs]))
        assert got[k:] == pytest.approx(want[k:], rel=1e-9, abs=1e-9), scale
    assert list(b.LaguerreRSI(gamma).batch([v * 2.0**20 for v in xs])) == list(b.LaguerreRSI(gamma).batch(xs))


# ---- a finite spike that has left the window counts no more ----------------
# CMO's and the ultimate oscillator's sums are checked every 16 laps against
# their windows: once the bars at 1e20 and -1e20 have left and a check has
# passed, the answers are a fresh instance's within rounding and inside their
# bounds; the kernels stop at the checked rows, so batch is update bit for bit.
# The spiked walk is the trend tests' (imported where it is used).

from harness import as_rows, assert_rows_identical  # noqa: E402

HLC = ("high", "low", "close")

SPIKED_OSCILLATORS = [
    ("CMO(14)", lambda: b.CMO(14), ("close",), (-100.0 - 1e-12, 100.0 + 1e-12)),
    ("CMO(1)", lambda: b.CMO(1), ("close",), (-100.0 - 1e-12, 100.0 + 1e-12)),
    ("UltimateOscillator()", lambda: b.UltimateOscillator(), HLC, (0.0, 100.0 + 1e-12)),
    ("UltimateOscillator(30,2,9)", lambda: b.UltimateOscillator(30, 2, 9), HLC, (0.0, 100.0 + 1e-12)),
]


@pytest.mark.parametrize("make, names, bounds", [c[1:] for c in SPIKED_OSCILLATORS],
                         ids=[c[0] for c in SPIKED_OSCILLATORS])
def test_oscillator_spike_that_left_the_window_counts_no_more(make, names, bounds):
    from test_trend import assert_spike_forgotten
    assert_spike_forgotten(make, names, bounds)


@pytest.mark.parametrize("make, names", [c[1:3] for c in SPIKED_OSCILLATORS], ids=[c[0] for c in SPIKED_OSCILLATORS])
@pytest.mark.parametrize("split", [0, 1001, 1777])
def test_oscillator_spike_batch_is_the_update_rows(make, names, split):
    from test_trend import spike_columns
    cols = spike_columns(names)
    ref = make()
    if len(names) == 1:
        want = [ref.update(float(x)) for x in cols[0]]
    else:
        want = [ref.update((c, h, lo, c, 0.0, 0)) for h, lo, c in zip(*cols)]
    want = [[math.nan if v is None else v] for v in want]
    got = make()
    out = as_rows(got.batch(*[col[:split] for col in cols]), 1) + as_rows(got.batch(*[col[split:] for col in cols]), 1)
    assert_rows_identical(out, want)


@pytest.mark.parametrize("period", [1, 14, 30])
def test_cmo_stays_within_its_bounds_once_the_spike_has_left(period):
    # A sum below zero is mended at once: every row after the spike's changes
    # have left the window lies in [-100, 100] (up to the final division's
    # rounding), on batch (its kernel) and update alike.
    from test_trend import SPIKE_ROW, spike_columns
    (close,) = spike_columns(("close",))
    after = SPIKE_ROW + 2 + period
    rows = np.asarray(b.CMO(period).batch(close))[after:]
    ref = b.CMO(period)
    ups = np.array([math.nan if v is None else v for v in (ref.update(float(x)) for x in close)])[after:]
    assert np.all(np.abs(rows) <= 100.0 + 1e-12)
    assert [bits(x) for x in rows] == [bits(x) for x in ups]


# ---- RSX: 50 whenever the smoothed absolute momentum is not above 0 ----

def exact_rsx_chains(xs, period):
    """The two smoothed chains of RSX in exact rationals (alpha the class's double)."""
    a = Fraction(3.0 / (period + 2.0))
    one = 1 - a
    mf, af = [Fraction(0)] * 6, [Fraction(0)] * 6

    def chain(s, f):
        for i in (0, 2, 4):
            f[i] = s * a + f[i] * one
            f[i + 1] = f[i + 1] * one + a * f[i]
            s = f[i] * Fraction(3, 2) - f[i + 1] / 2
        return s

    out = [None]
    for prev, x in zip(xs, xs[1:]):
        m = Fraction(x) - Fraction(prev)
        out.append((chain(m, mf), chain(abs(m), af)))
    return out


def test_rsx_answers_fifty_where_the_smoothed_absolute_momentum_overshoots_below_zero():
    # One step up, then a halt: the absolute chain's stages overshoot below 0 after a few bars (alpha is 3/4
    # at period 2, so every value here is exact). While it is above 0 the rise answers 100; from the bar it
    # falls to 0 or below, 50.
    xs = [0.0, 10.0] + [10.0] * 12
    chains = exact_rsx_chains(xs, 2)
    got = b.RSX(2).batch(xs).tolist()
    assert math.isnan(got[0]) and math.isnan(got[1])
    below = [i for i in range(2, len(xs)) if chains[i][1] <= 0]
    assert below and any(chains[i][1] < 0 for i in below)  # the data do overshoot
    for i in range(2, len(xs)):
        assert got[i] == (50.0 if i in below else 100.0), i
    # the same on the way down, and at period 14 (alpha 3/16)
    down = [10.0, 0.0] + [0.0] * 40
    chains = exact_rsx_chains(down, 14)
    got = b.RSX(14).batch(down).tolist()
    for i in range(14, len(down)):
        want = 50.0 if chains[i][1] <= 0 else 0.0
        assert got[i] == want, i
    assert 50.0 in got and 0.0 in got


def _plain_uo(h, l, c, windows=(7, 14, 28)):
    # Each window's sums straight from its pairs (fsum), the ratios weighted
    # 4, 2, 1; NaN before the longest window is full.
    tl = np.minimum(l[1:], c[:-1])
    bp, tr = c[1:] - tl, np.maximum(h[1:], c[:-1]) - tl
    out = np.full(len(c), np.nan)
    for i in range(max(windows), len(c)):
        terms = []
        for w, weight in zip(windows, (4.0, 2.0, 1.0)):
            b_, t_ = math.fsum(bp[i - w:i]), math.fsum(tr[i - w:i])
            terms.append(weight / 2 if t_ == 0.0 else b_ / t_ * weight)
        out[i] = (terms[1] + terms[0] + terms[2]) * 100.0 / 7.0
    return out


def _uo_spiked_walk(at, flat_from=None, n=3000):
    # A 3,000-bar walk whose bars at and at + 1 are one-price bars at 1e20
    # and -1e20; from flat_from up to the spike, a halt at 92.12.
    rng = np.random.default_rng(11)
    c = 100 + np.cumsum(rng.normal(0, 1, n))
    o = np.r_[c[0], c[:-1]] + rng.normal(0, .2, n)
    h = np.maximum(o, c) + rng.uniform(0, 1, n)
    l = np.minimum(o, c) - rng.uniform(0, 1, n)
    if flat_from is not None:
        h[flat_from:at] = l[flat_from:at] = c[flat_from:at] = 92.12
    for k, v in ((at, 1e20), (at + 1, -1e20)):
        h[k] = l[k] = c[k] = v
    return h, l, c


@pytest.mark.parametrize("at", [10, 1500])
@pytest.mark.parametrize("method", ["batch", "update"])
def test_ultimate_oscillator_after_a_spike_has_left_its_windows(at, method):
    # One finite spike in a walk (closes of 1e20, then -1e20): from the row
    # the spike has left a window its sums count it no more, so no value is
    # out of [0, 100] and, once it has left the longest window, the values
    # are the plain oscillator's of the pairs after it.
    h, l, c = _uo_spiked_walk(at)
    n = len(c)
    u = b.UltimateOscillator()
    if method == "batch":
        got = np.asarray(u.batch(h, l, c))
    else:
        got = np.array([np.nan if (r := u.update((c[i], h[i], l[i], c[i], 0.0, 0))) is None else r for i in range(n)])
    after = got[max(at + 2, 28):]
    assert np.all((after >= 0.0) & (after <= 100.0))
    start = at + 2 + 28
    want = _plain_uo(h[start - 29:], l[start - 29:], c[start - 29:])[29:]
    assert np.allclose(got[start + 1:], want[1:], rtol=0, atol=1e-9)


@pytest.mark.parametrize("flat_from, at", [(0, 20), (0, 40), (300, 1000)],
                         ids=["in-warm-up", "after-warm-up", "after-a-walk"])
@pytest.mark.parametrize("split", [None, 35, 1010])
def test_ultimate_oscillator_spike_after_a_halt(flat_from, at, split):
    # A spike entering windows without any range (a halt longer than the
    # longest window, from the first bar or after a walk): batch is update
    # row by row, and once the spike has left the longest window the values
    # are the plain oscillator's of the pairs after it.
    h, l, c = _uo_spiked_walk(at, flat_from)
    n = len(c)
    ref = b.UltimateOscillator()
    want = [[math.nan if (r := ref.update((c[i], h[i], l[i], c[i], 0.0, 0))) is None else r] for i in range(n)]
    u = b.UltimateOscillator()
    parts = [slice(0, n)] if split is None else [slice(0, split), slice(split, n)]
    got = np.concatenate([np.asarray(u.batch(h[p], l[p], c[p])) for p in parts])
    assert_rows_identical(as_rows(got.tolist(), 1), want)
    start = at + 2 + 28
    plain = _plain_uo(h[start - 29:], l[start - 29:], c[start - 29:])[29:]
    assert np.allclose(got[start + 1:], plain[1:], rtol=0, atol=1e-9)
    after = got[max(at + 2, 28):]
    assert np.all((after >= 0.0) & (after <= 100.0))


# ---- CCI: a bounce between two prices after a walk ----

def _cci_bounce_columns(n_walk=400, n_bounce=300):
    rng = np.random.default_rng(12)
    walk = 5500.0 + np.cumsum(rng.normal(0.0, 0.5, n_walk))
    bounce = np.asarray([5500.0 + (0.01 if (i % 2) ^ (i // 41 % 2) else 0.0) for i in range(n_bounce)])
    return walk, bounce


def _cci_of_two_prices(window, scale=0.015) -> float:
    """CCI of a window of two typical prices: the mean of their counted sum
    (the newest times its count plus the other times the rest, rounded once),
    then the mean deviation oldest first and the quotient as the step has them."""
    x, n = window[-1], len(window)
    c = sum(1 for v in window if v == x)
    others = {v for v in window if v != x}
    assert len(others) == 1
    mean = fma(float(c), x, (n - c) * others.pop()) / n
    dev = -0.0
    for v in window:
        dev = dev + abs(v - mean)
    return (x - mean) / ((dev / n) * scale)


@pytest.mark.parametrize("period", [3, 14, 20])
def test_cci_of_a_bounce_after_a_walk_is_the_windows_own(period):
    walk, bounce = _cci_bounce_columns()
    x = np.concatenate([walk, bounce])
    got = np.asarray(b.CCI(period).batch(x, x, x))
    fresh = np.asarray(b.CCI(period).batch(bounce, bounce, bounce))
    tp = x.tolist()  # a one-price bar's typical price is its price
    k = len(walk)
    for i in range(k + period - 1, len(x)):
        assert bits(got[i]) == bits(_cci_of_two_prices(tp[i - period + 1:i + 1])), i
        assert bits(got[i]) == bits(fresh[i - k]), i
    # update agrees with the chunked batch
    obj = b.CCI(period)
    ups = [obj.update(candle(v, v, v, v)) for v in x.tolist()]
    assert [bits(v) for v in got[k:]] == [bits(v) for v in ups[k:]]


def test_stochastic_cci_of_a_bounce_after_a_walk_is_fresh():
    walk, bounce = _cci_bounce_columns()
    x = np.concatenate([walk, bounce])
    got = np.asarray(b.StochasticCCI(14).batch(x, x, x))[len(walk):]
    fresh = np.asarray(b.StochasticCCI(14).batch(bounce, bounce, bounce))
    due = ~np.isnan(fresh)
    assert due.sum() > 250
    assert [bits(v) for v in got[due]] == [bits(v) for v in fresh[due]]
    # Where the last 27 prices alternate, the 14 CCI values take two values, one per price: each answer is
    # the highest or the lowest of them, 100.0 or 0.0 exactly.
    regular = [j for j in range(27, len(bounce)) if all(bounce[i] != bounce[i - 1] for i in range(j - 26, j + 1))]
    assert len(regular) > 50
    assert all(got[j] in (0.0, 100.0) for j in regular)


def test_stochastic_cci_of_a_quiet_tail_after_a_walk_is_fresh():
    # A walk near 5,500, then one-price bars a few cents apart over three and
    # four prices: the CCI's running sum kept the walk's rounding until its
    # next re-sum, which moved the CCI values in their tenth digit and the
    # stochastic's extremes with them (99.99999999556279 for 100.0).
    rng = np.random.default_rng(21)
    walk = 5500.0 + np.cumsum(rng.normal(0.0, 40.0, 307))
    quiet = walk[-1] + np.asarray([0.0, 0.01, 0.03] * 60 + [0.02, 0.0, 0.05, 0.01] * 40)
    x = np.concatenate([walk, quiet])
    got = np.asarray(b.StochasticCCI(14).batch(x, x, x))[len(walk):]
    fresh = np.asarray(b.StochasticCCI(14).batch(quiet, quiet, quiet))
    assert [bits(v) for v in got[27:]] == [bits(v) for v in fresh[27:]]
    # The cycle's top and bottom CCI are the window's extremes: 100 and 0 exactly.
    assert {0.0, 100.0} <= set(got[27:180].tolist())
    obj = b.StochasticCCI(14)
    ups = [obj.update(candle(v, v, v, v)) for v in x.tolist()][len(walk):]
    assert [bits(v) for v in got[27:]] == [bits(v) for v in ups[27:]]


def ref_derivative_oscillator(xs, rp: int, s1: int, s2: int, sp: int) -> list:
    """RSI's answers smoothed twice (each the mean of its first n values, then
    fused steps of weight 2 / (n + 1)), minus an SMA of the smoothed values."""
    def smoother(n):
        alpha, seed, state = 2.0 / (n + 1.0), [], {}

        def step(x):
            if "v" in state:
                state["v"] = fma(alpha, x, (1.0 - alpha) * state["v"])
                return state["v"]
            seed.append(x)
            if len(seed) < n:
                return None
            total = -0.0
            for v in seed:
                total = v + total
            state["v"] = total / n
            return state["v"]
        return step

    first, second = smoother(s1), smoother(s2)
    smoothed, rows = [], []
    for i, r in enumerate(b.RSI(rp).batch(xs)):
        if not math.isfinite(r):
            continue
        u = first(float(r))
        if u is None or not math.isfinite(u):
            continue
        w = second(u)
        if w is not None:
            smoothed.append(w)
            rows.append(i)
    out = [[math.nan] for _ in xs]
    for i, w, m in zip(rows, smoothed, b.SMA(sp).batch(smoothed) if smoothed else []):
        out[i] = [w - m]
    return out


@pytest.mark.parametrize("periods", [(14, 5, 3, 9), (1, 1, 1, 1), (2, 3, 2, 3)])
@pytest.mark.parametrize("xs", [
    list(random_walk(1500)),
    [92.12] * 60,
    list(random_walk(100)) + [math.nan, 101.0, math.inf, 100.5] + [100.5] * 40 + list(random_walk(700)),
    [round(20.0 + 0.01 * ((i * i) % 7), 2) for i in range(1300)],
], ids=["walk", "constant", "non-finite rows and a halt", "cents"])
def test_derivative_oscillator_column_is_its_chain(xs, periods):
    due = ref_derivative_oscillator(xs, *periods)
    whole = b.DerivativeOscillator(*periods)
    assert_rows_identical(as_rows(whole.batch(xs), 1), due)
    halves, h = b.DerivativeOscillator(*periods), len(xs) // 2
    assert_rows_identical(as_rows(list(halves.batch(xs[:h])) + list(halves.batch(xs[h:])), 1), due)
