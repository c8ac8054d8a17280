"""Pairs and cross-asset analytics: contract harness plus each class's values, errors and edges.

References are plain loops over the window in the classes' order of operations
(bit for bit) where the class refits from its window, and textbook formulas or
numpy least squares (within rounding) where it keeps running sums."""
import math
from fractions import Fraction

import numpy as np
import pytest

from brenzo import (
    Beta,
    PearsonCorrelation,
    BetaNeutralSpread,
    Cointegration,
    DistanceSsd,
    GrangerCausality,
    HasbrouckInformationShare,
    KalmanHedgeRatio,
    LeadLagCrossCorrelation,
    OuHalfLife,
    PairSpreadZScore,
    PairwiseBeta,
    RelativeStrengthAB,
    RollingCorrelation,
    RollingCovariance,
    SpreadAr1Coefficient,
    SpreadBollingerBands,
    SpreadHurst,
    VarianceRatio,
)
from harness import (
    AWKWARD_PRICES,
    class_signature,
    MAX_PERIOD,
    MAX_PERIOD_TEXT,
    PERIOD_ZERO,
    Case,
    accepted_tests,
    bits,
    contract_tests,
    invalid_parameter,
    invalid_period,
    random_walk,
    refusal_tests,
    ulps,
)

nan, inf = math.nan, math.inf


def pair(n=600, seed=3):
    return [random_walk(n, seed=seed), random_walk(n, seed=seed + 1)]


def linked(n=600, seed=8):
    """b a walk, a = 1.3 b + 0.5 plus a reverting wobble: a cointegrated pair."""
    rng = np.random.default_rng(seed)
    b = 50.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    w = np.zeros(n)
    for i in range(1, n):
        w[i] = 0.5 * w[i - 1] + rng.normal(0.0, 0.5)
    return [1.3 * b + 0.5 + w, b]


def with_flats(n=600):
    """Pairs with flat stretches on either side and a jump, where the guards fire."""
    a, b = (list(c) for c in pair(n))
    a[100:150] = [a[99]] * 50
    b[250:300] = [b[249]] * 50
    a[400] = 1e9
    return [a, b]


CASES = [
    Case("RollingCovariance(20)", lambda: RollingCovariance(20), kind="pair"),
    Case("RollingCovariance(2)-flats", lambda: RollingCovariance(2), kind="pair", data=with_flats),
    Case("RollingCorrelation(20)", lambda: RollingCorrelation(20), kind="pair"),
    Case("RollingCorrelation(7)-flats", lambda: RollingCorrelation(7), kind="pair", data=with_flats),
    Case("Beta(20)", lambda: Beta(20), kind="pair"),
    Case("Beta(5)-flats", lambda: Beta(5), kind="pair", data=with_flats),
    Case("PairwiseBeta(20)", lambda: PairwiseBeta(20), kind="pair"),
    Case("BetaNeutralSpread(20)", lambda: BetaNeutralSpread(20), kind="pair"),
    Case("SpreadBollingerBands(20,2)", lambda: SpreadBollingerBands(20, 2.0), kind="pair", width=4),
    Case("SpreadBollingerBands(5,1.5)-flats", lambda: SpreadBollingerBands(5, 1.5), kind="pair", width=4,
         data=with_flats),
    Case("PairSpreadZScore(20,20)", lambda: PairSpreadZScore(20, 20), kind="pair"),
    Case("PairSpreadZScore(2,3)", lambda: PairSpreadZScore(2, 3), kind="pair"),
    Case("SpreadAr1Coefficient(40)", lambda: SpreadAr1Coefficient(40), kind="pair"),
    Case("OuHalfLife(60)", lambda: OuHalfLife(60), kind="pair"),
    Case("VarianceRatio(60,2)", lambda: VarianceRatio(60, 2), kind="pair"),
    Case("VarianceRatio(12,5)", lambda: VarianceRatio(12, 5), kind="pair"),
    Case("SpreadHurst(60)", lambda: SpreadHurst(60), kind="pair"),
    Case("DistanceSsd(20)", lambda: DistanceSsd(20), kind="pair"),
    Case("Cointegration(30,1)", lambda: Cointegration(30, 1), kind="pair", width=3, data=linked),
    Case("Cointegration(9,2)", lambda: Cointegration(9, 2), kind="pair", width=3),
    Case("GrangerCausality(60,1)", lambda: GrangerCausality(60, 1), kind="pair"),
    Case("GrangerCausality(20,3)", lambda: GrangerCausality(20, 3), kind="pair"),
    Case("HasbrouckInformationShare(20)", lambda: HasbrouckInformationShare(20), kind="pair", data=linked),
    Case("LeadLagCrossCorrelation(20,10)", lambda: LeadLagCrossCorrelation(20, 10), kind="pair", width=2),
    Case("KalmanHedgeRatio()", lambda: KalmanHedgeRatio(), kind="pair", width=3),
    Case("RelativeStrengthAB(20,14)", lambda: RelativeStrengthAB(20, 14), kind="pair", width=3),
    Case("RelativeStrengthAB(5,14)", lambda: RelativeStrengthAB(5, 14), kind="pair", width=3),
]
# The classes whose answers carry the walk into a halt, and those whose
# parameters fix a price unit.
REMEMBERS = {
    "KalmanHedgeRatio": "a Kalman filter: its state and covariance carry the walk",
    "RelativeStrengthAB": "the RSI of the ratio: Wilder averages of the walk's changes",
}
ABSOLUTE = {
    "KalmanHedgeRatio": "its noise variances are in squared price units",
}
UNIT_DEPENDENT = {"PairSpreadZScore": "a log spread without intercept: its z-score changes sign with the unit"}
# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {}
# A near-flat tail after a walk (harness.spread_tests), where a fresh object
# answers otherwise.
PENDING.setdefault("near_flat_tail", {}).update({
})
globals().update(contract_tests(CASES, pending=PENDING, remembers=REMEMBERS, absolute=ABSOLUTE,
                                unit_dependent=UNIT_DEPENDENT))


# ---- constructors ----

def _mp(name):
    return invalid_period(name)


REFUSALS = [
    ("cov-0", lambda: RollingCovariance(0), ValueError, _mp("rolling covariance needs period >= 2")),
    ("cov-1", lambda: RollingCovariance(1), ValueError, _mp("rolling covariance needs period >= 2")),
    ("cov-max", lambda: RollingCovariance(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("corr-1", lambda: RollingCorrelation(1), ValueError, _mp("rolling correlation needs period >= 2")),
    ("beta-0", lambda: Beta(0), ValueError, _mp("beta needs period >= 2")),
    ("beta-max", lambda: Beta(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("pbeta-1", lambda: PairwiseBeta(1), ValueError, _mp("pairwise beta needs period >= 2")),
    ("bns-1", lambda: BetaNeutralSpread(1), ValueError, _mp("beta-neutral spread needs period >= 2")),
    ("sbb-1", lambda: SpreadBollingerBands(1, -1.0), ValueError, _mp("spread bollinger bands needs period >= 2")),
    ("sbb-max", lambda: SpreadBollingerBands(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    *[(f"sbb-std-{v}", (lambda v=v: SpreadBollingerBands(20, v)), ValueError,
       invalid_parameter("spread bollinger bands needs num_std > 0")) for v in (0.0, -0.0, -1.0, nan, inf)],
    ("z-beta", lambda: PairSpreadZScore(1, 0), ValueError, _mp("pair spread z-score needs beta_period >= 2")),
    ("z-beta-max", lambda: PairSpreadZScore(MAX_PERIOD + 1, 0), ValueError, MAX_PERIOD_TEXT),
    ("z-z", lambda: PairSpreadZScore(20, 0), ValueError, _mp("pair spread z-score needs z_period >= 2")),
    ("z-z-max", lambda: PairSpreadZScore(20, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("ar1-0", lambda: SpreadAr1Coefficient(0), ValueError, _mp("AR(1) spread coefficient needs period >= 3")),
    ("ar1-2", lambda: SpreadAr1Coefficient(2), ValueError, _mp("AR(1) spread coefficient needs period >= 3")),
    ("ou-2", lambda: OuHalfLife(2), ValueError, _mp("OU half-life needs period >= 3")),
    ("ou-max", lambda: OuHalfLife(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("vr-q1", lambda: VarianceRatio(60, 1), ValueError, _mp("variance ratio needs q >= 2")),
    ("vr-q-first", lambda: VarianceRatio(0, 0), ValueError, _mp("variance ratio needs q >= 2")),
    ("vr-qmax", lambda: VarianceRatio(2**40, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("vr-period", lambda: VarianceRatio(3), ValueError, _mp("variance ratio needs period >= q + 2")),
    ("vr-memory", lambda: VarianceRatio(2**62, 2), ValueError, MAX_PERIOD_TEXT),
    ("hurst-7", lambda: SpreadHurst(7), ValueError, _mp("spread Hurst needs period >= 8")),
    ("hurst-0", lambda: SpreadHurst(0), ValueError, _mp("spread Hurst needs period >= 8")),
    ("ssd-1", lambda: DistanceSsd(1), ValueError, _mp("distance SSD needs period >= 2")),
    ("coint-5-1", lambda: Cointegration(5, 1), ValueError, _mp("cointegration needs period >= 2*adf_lags + 4")),
    ("coint-0", lambda: Cointegration(0, 0), ValueError, _mp("cointegration needs period >= 2*adf_lags + 4")),
    ("coint-wrap", lambda: Cointegration(2**64 - 1, 2**63), ValueError,
     _mp("cointegration needs period >= 2*adf_lags + 4")),
    ("coint-size", lambda: Cointegration(2**64 - 1, 2**32), ValueError,
     _mp("cointegration regression size (adf_lags + 1)^2 is too large")),
    ("coint-memory", lambda: Cointegration(2**62, 1), ValueError, MAX_PERIOD_TEXT),
    # 2 * 4097**2 + 5 * 4097 values of regression scratch exceed 2**24.
    ("coint-scratch", lambda: Cointegration(MAX_PERIOD, 4096), ValueError,
     _mp("cointegration regression size (adf_lags + 1)^2 is too large")),
    ("granger-lag0", lambda: GrangerCausality(0, 0), ValueError, _mp("granger causality needs lag >= 1")),
    ("granger-lagmax", lambda: GrangerCausality(2**60, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("granger-4-1", lambda: GrangerCausality(4, 1), ValueError, _mp("granger causality needs period >= 3*lag + 2")),
    ("granger-memory", lambda: GrangerCausality(2**62, 1), ValueError, MAX_PERIOD_TEXT),
    ("granger-matrix-memory", lambda: GrangerCausality(3 * MAX_PERIOD + 2, MAX_PERIOD), ValueError, MAX_PERIOD_TEXT),
    # k = 2 * lag + 1: 4095 * (4095 + 3) values of fit scratch exceed 2**24.
    ("granger-scratch", lambda: GrangerCausality(3 * 2047 + 2, 2047), ValueError, MAX_PERIOD_TEXT),
    ("his-5", lambda: HasbrouckInformationShare(5), ValueError, _mp("information share needs period >= 6")),
    ("his-max", lambda: HasbrouckInformationShare(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("ll-window", lambda: LeadLagCrossCorrelation(1, 0), ValueError,
     _mp("lead-lag cross-correlation needs window >= 2")),
    ("ll-window-max", lambda: LeadLagCrossCorrelation(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("ll-lag", lambda: LeadLagCrossCorrelation(max_lag=0), ValueError,
     _mp("lead-lag cross-correlation needs max_lag >= 1")),
    ("ll-size", lambda: LeadLagCrossCorrelation(20, 2**63), ValueError,
     _mp("lead-lag cross-correlation history window + 2*max_lag is too large")),
    ("ll-memory", lambda: LeadLagCrossCorrelation(20, 2**60), ValueError, MAX_PERIOD_TEXT),
    ("ll-max-lag", lambda: LeadLagCrossCorrelation(20, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    *[(f"kalman-delta-{v}", (lambda v=v: KalmanHedgeRatio(v, 0.0)), ValueError,
       invalid_parameter("kalman hedge ratio needs delta in (0, 1)")) for v in (0.0, 1.0, -0.5, 1.5, nan, inf)],
    *[(f"kalman-var-{v}", (lambda v=v: KalmanHedgeRatio(0.5, v)), ValueError,
       invalid_parameter("kalman hedge ratio needs observation_var > 0")) for v in (0.0, -1.0, nan, inf)],
    ("rs-ma0", lambda: RelativeStrengthAB(0, 0), ValueError, PERIOD_ZERO),
    ("rs-ma-max", lambda: RelativeStrengthAB(MAX_PERIOD + 1, 0), ValueError, MAX_PERIOD_TEXT),
    ("rs-rsi0", lambda: RelativeStrengthAB(5, 0), ValueError, PERIOD_ZERO),
    ("rs-rsi-max", lambda: RelativeStrengthAB(5, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("negative", lambda: Beta(-1), OverflowError, None),
    ("kalman-type", lambda: KalmanHedgeRatio("x"), TypeError, None),
]
globals().update(refusal_tests(REFUSALS))

ACCEPTED = [
    ("cov-max", lambda: RollingCovariance(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
    ("cov-2", lambda: RollingCovariance(2), "warmup_period", 3),
    ("corr-default", lambda: RollingCorrelation(), "period", 20),
    ("beta-max", lambda: Beta(MAX_PERIOD), "warmup_period", MAX_PERIOD),
    ("pbeta", lambda: PairwiseBeta(), "warmup_period", 21),
    ("bns", lambda: BetaNeutralSpread(), "warmup_period", 20),
    ("sbb", lambda: SpreadBollingerBands(), "num_std", 2.0),
    ("z", lambda: PairSpreadZScore(), "warmup_period", 39),
    ("z-periods", lambda: PairSpreadZScore(7, 3), "z_period", 3),
    ("ar1", lambda: SpreadAr1Coefficient(), "warmup_period", 40),
    ("ar1-3", lambda: SpreadAr1Coefficient(3), "period", 3),
    ("ou", lambda: OuHalfLife(), "warmup_period", 60),
    ("vr", lambda: VarianceRatio(), "q", 2),
    ("vr-4", lambda: VarianceRatio(4, 2), "warmup_period", 4),
    ("hurst", lambda: SpreadHurst(), "warmup_period", 60),
    ("hurst-8", lambda: SpreadHurst(8), "period", 8),
    ("ssd", lambda: DistanceSsd(2), "warmup_period", 2),
    ("coint", lambda: Cointegration(), "adf_lags", 1),
    ("coint-4-0", lambda: Cointegration(4, 0), "warmup_period", 4),
    ("coint-6-1", lambda: Cointegration(6, 1), "period", 6),
    ("granger", lambda: GrangerCausality(), "lag", 1),
    ("granger-5", lambda: GrangerCausality(5, 1), "warmup_period", 5),
    # 4093 * (4093 + 3) = 16_764_928 values of fit scratch fit 2**24.
    ("granger-widest-fit", lambda: GrangerCausality(3 * 2046 + 2, 2046), "lag", 2046),
    ("his", lambda: HasbrouckInformationShare(), "warmup_period", 22),
    ("ll", lambda: LeadLagCrossCorrelation(), "warmup_period", 40),
    ("ll-getters", lambda: LeadLagCrossCorrelation(7, 3), "max_lag", 3),
    ("kalman", lambda: KalmanHedgeRatio(), "observation_var", 1e-3),
    ("kalman-w", lambda: KalmanHedgeRatio(), "warmup_period", 1),
    ("rs", lambda: RelativeStrengthAB(), "warmup_period", 20),
    ("rs-5-14", lambda: RelativeStrengthAB(5, 14), "warmup_period", 15),
    ("rs-getters", lambda: RelativeStrengthAB(5, 14), "rsi_period", 14),
]
globals().update(accepted_tests(ACCEPTED))


def test_reprs_and_names():
    cases = [
        (RollingCovariance(), "RollingCovariance(period=20)"),
        (RollingCorrelation(), "RollingCorrelation(period=20)"),
        (Beta(), "Beta(period=20)"),
        (PairwiseBeta(), "PairwiseBeta(period=20)"),
        (BetaNeutralSpread(), "BetaNeutralSpread(period=20)"),
        (SpreadBollingerBands(), "SpreadBollingerBands(period=20, num_std=2)"),
        (SpreadBollingerBands(5, 1.5), "SpreadBollingerBands(period=5, num_std=1.5)"),
        (PairSpreadZScore(), "PairSpreadZScore(beta_period=20, z_period=20)"),
        (SpreadAr1Coefficient(), "SpreadAr1Coefficient(period=40)"),
        (OuHalfLife(), "OuHalfLife(period=60)"),
        (VarianceRatio(), "VarianceRatio(period=60, q=2)"),
        (SpreadHurst(), "SpreadHurst(period=60)"),
        (DistanceSsd(), "DistanceSsd(period=20)"),
        (Cointegration(), "Cointegration(period=30, adf_lags=1)"),
        (GrangerCausality(), "GrangerCausality(period=60, lag=1)"),
        (HasbrouckInformationShare(), "HasbrouckInformationShare(period=20)"),
        (LeadLagCrossCorrelation(), "LeadLagCrossCorrelation(window=20, max_lag=10)"),
        (KalmanHedgeRatio(), "KalmanHedgeRatio(delta=0.0001, observation_var=0.001)"),
        (RelativeStrengthAB(), "RelativeStrengthAB(ma_period=20, rsi_period=14)"),
    ]
    for obj, text in cases:
        assert repr(obj) == text
        assert obj.name() == text.split("(")[0]


def test_signatures_and_docstrings():
    assert Beta.update.__text_signature__ == "($self, asset, benchmark)"
    assert Beta.batch.__text_signature__ == "($self, asset, benchmark)"
    assert Beta.batch.__doc__ == "Batch over two equally-sized series: asset and benchmark."
    assert RollingCovariance.update.__text_signature__ == "($self, a, b)"
    assert KalmanHedgeRatio.__text_signature__ == class_signature("(delta=1e-4, observation_var=1e-3)")
    assert PairwiseBeta.batch.__doc__ == "Batch over two equally-sized series of prices: `a` and `b`."
    assert SpreadAr1Coefficient.batch.__doc__ == "Batch over two equally-sized series of prices: `a` and `b`."
    assert OuHalfLife.batch.__doc__ == "Batch over two equally-sized series: `a` and `b`."
    assert LeadLagCrossCorrelation.update.__doc__ == (
        "Returns `(lag, correlation)` or `None` during warmup. A positive lag\nmeans `a` leads `b`.")
    assert Cointegration.batch.__doc__ == (
        "Batch over two equally-sized series. Returns a 2D array of shape\n"
        "`(n, 3)` with columns `[hedge_ratio, spread, adf_stat]`. Warmup rows are\nNaN.")
    assert SpreadBollingerBands.update.__doc__ == (
        "Returns `(middle, upper, lower, percent_b)` or `None` during warmup.")
    for cls in (RollingCovariance, SpreadHurst, VarianceRatio, DistanceSsd, GrangerCausality):
        assert not hasattr(cls, "batch_fast")


@pytest.mark.parametrize("make", [c.make for c in CASES], ids=[c.id for c in CASES])
def test_unequal_columns_refused_before_any_row(make):
    obj = make()
    text = "asset and benchmark must be equal length" if isinstance(obj, Beta) else "a and b must be equal length"
    for i in range(3):
        obj.update(100.0 + i, 50.0 + i)
    twin = make()
    for i in range(3):
        twin.update(100.0 + i, 50.0 + i)
    with pytest.raises(ValueError) as info:
        obj.batch([1.0, 2.0, 3.0], [1.0, 2.0, 3.0, 4.0])
    assert str(info.value) == text
    a, b = pair(70)
    assert repr(rows(obj.batch(a, b))) == repr(rows(twin.batch(a, b)))


# ---- references ----

def rows(result):
    return result.tolist() if hasattr(result, "tolist") else list(result)


def changes(x):
    return [x[i] - x[i - 1] for i in range(1, len(x))]


def pop_cov(x, y):
    n = len(x)
    mx, my = sum(x) / n, sum(y) / n
    return sum((p - mx) * (q - my) for p, q in zip(x, y)) / n


def pop_var(x):
    return pop_cov(x, x)


def close(got, want, rel=1e-9, abs_=1e-9):
    return abs(got - want) <= max(abs_, rel * abs(want))


def loop_sum(xs, start=0.0):
    s = start
    for v in xs:
        s = s + v
    return s


# ---- co-moment classes ----

def test_covariance_and_correlation_of_changes():
    a, b = pair(200)
    ca, cb = changes(list(a)), changes(list(b))
    cov = RollingCovariance(20).batch(a, b)
    cor = RollingCorrelation(20).batch(a, b)
    assert all(math.isnan(v) for v in cov[:20]) and not math.isnan(cov[20])
    for i in range(20, 200):
        x, y = ca[i - 20:i], cb[i - 20:i]
        assert close(cov[i], pop_cov(x, y))
        assert close(cor[i], pop_cov(x, y) / math.sqrt(pop_var(x) * pop_var(y)))


def test_change_edges():
    # Constant a: changes all 0, covariance and correlation 0.0.
    assert list(RollingCovariance(2).batch([5, 5, 5, 5], [1, 4, 2, 8]))[2:] == [0.0, 0.0]
    assert list(RollingCorrelation(2).batch([5, 5, 5, 5], [1, 4, 2, 8]))[2:] == [0.0, 0.0]
    # Levels with constant changes.
    assert RollingCorrelation(3).batch([1, 2, 3, 4, 5], [10, 20, 30, 40, 50])[4] == 0.0
    # b's changes a fixed multiple of a's varying changes: +-1 within rounding, never beyond.
    a = [0.0, 1.0, 3.0, 2.0, 6.0, 5.5, 9.0]
    for k in (3.7, -0.25):
        r = RollingCorrelation(4).batch(a, [k * v + 2 for v in a])
        for v in r[4:]:
            assert abs(abs(v) - 1.0) <= 1e-12 and -1.0 <= v <= 1.0
            assert math.copysign(1.0, v) == math.copysign(1.0, k)
    # A skipped pair: the change is measured from the last accepted pair.
    c = RollingCovariance(2)
    assert [c.update(1, 1), c.update(nan, 5), c.update(3, 2)] == [None, None, None]
    assert c.update(4, 5) == pop_cov([2, 1], [1, 3])
    # reset: the next pair only seeds again.
    c.reset()
    assert c.update(3, 2) is None and not c.is_ready()


# The co-moment classes (PearsonCorrelation among them) run their batch eight
# laps (between the window's scheduled rebuilds) at a time; the columns put
# hazards where those groups of 8 * period rows begin and end and inside them:
# gaps, flat stretches as long as the window on either side, an outlier,
# values beyond the range the lanes take (1e90, 1e-90), squares and changes
# that overflow.
def lap_hazards(n, p, seed):
    rng = np.random.default_rng(seed)
    a = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    b = 0.5 * a + np.cumsum(rng.normal(0.0, 1.0, n))
    g = 8 * p
    bad = [nan, inf, 1e90, -inf, 1e-90, 0.0, -0.0, 1e12, 1e200, 1.5e308, -1.5e308, 0.0]
    spots = [p + k * g + d for k in (1, 4, 7, 10) for d in (-1, 0, 1)]
    for j, (i, v) in enumerate(zip(spots, bad)):
        (a if j % 2 else b)[i] = v
    a[p + 2 * g + 3 : p + 2 * g + 3 + p + 1] = 4.25
    b[p + 5 * g - 2 : p + 5 * g + p] = -7.5
    b[p + 8 * g : p + 9 * g] = np.round(b[p + 8 * g : p + 9 * g])
    return a, b


@pytest.mark.parametrize("cls", [Beta, RollingCorrelation, RollingCovariance, PearsonCorrelation],
                         ids=lambda c: c.__name__)
@pytest.mark.parametrize("p", [2, 7, 20, 33])
def test_lap_batch_equals_update_bit_for_bit(cls, p):
    n = 12 * 8 * p + 3 * p + 5
    a, b = lap_hazards(n, p, p)
    for before, cuts in ((0, [n]), (p, [n // 3, n]), (3 * p + 2, [8 * p + 1, 5 * 8 * p, n])):
        x, y = cls(p), cls(p)
        for i in range(before):
            x.update(50.0 + i % 7, 20.0 - i % 3)
            y.update(50.0 + i % 7, 20.0 - i % 3)
        want = [nan if v is None else v for v in (x.update(u, v) for u, v in zip(a, b))]
        got, start = [], 0
        for cut in cuts:
            got += list(y.batch(a[start:cut], b[start:cut]))
            start = cut
        assert [bits(v) for v in got] == [bits(v) for v in want]
        tail = [(100.0 + i % 5, 30.0 - i % 4) for i in range(2 * p)]
        assert [x.update(u, v) for u, v in tail] == [y.update(u, v) for u, v in tail]


def test_overflowing_change_heals_when_it_leaves():
    # -1.5e308 then 1.5e308: changes too large to square, one infinite. The
    # answers are not finite while they are in the window and describe the
    # window again as soon as the last has left.
    n = 5
    a = [1.0, 2.0, 4.0, 3.0, -1.5e308, 1.5e308, 3.0] + [3.0 + math.sin(0.9 * t) for t in range(15)]
    b = [1.0, 3.0, 2.0, 2.0, 5.0, 4.0, 6.0] + [6.0 + math.cos(1.7 * t) for t in range(15)]
    out = RollingCovariance(n).batch(a, b)
    assert not math.isfinite(out[6])
    ca, cb = changes(a), changes(b)
    for i in range(6 + n, len(a)):
        assert close(out[i], pop_cov(ca[i - n:i], cb[i - n:i]), abs_=1e-12)


def test_beta_values_and_edges():
    a, b = pair(120)
    out = Beta(20).batch(a, b)
    assert all(math.isnan(v) for v in out[:19])
    for i in range(19, 120):
        x, y = list(a[i - 19:i + 1]), list(b[i - 19:i + 1])
        assert close(out[i], pop_cov(x, y) / pop_var(y))
    bench = [math.sin(0.3 * i) for i in range(30)]
    assert all(abs(v - 2.0) < 1e-9 for v in Beta(10).batch([2 * v + 1 for v in bench], bench)[9:])
    assert list(Beta(3).batch([1, -5, 0], [4, 4, 4])) [2] == 0.0   # a flat benchmark
    b2 = Beta(2)
    assert b2.update(0.0, -1.0) is None and b2.update(-3.0, 1.0) == -1.5  # zero and negative values


def test_pairwise_beta():
    a, b = pair(80)
    out = PairwiseBeta(10).batch(a, b)
    ra = [math.log(a[i] / a[i - 1]) for i in range(1, 80)]
    rb = [math.log(b[i] / b[i - 1]) for i in range(1, 80)]
    assert all(math.isnan(v) for v in out[:10])
    for i in range(10, 80):
        assert close(out[i], pop_cov(ra[i - 10:i], rb[i - 10:i]) / pop_var(rb[i - 10:i]))
    bs = [10 + 3 * math.sin(0.4 * i) for i in range(20)]
    assert all(abs(v - 1.0) < 1e-9 for v in PairwiseBeta(5).batch([7 * v for v in bs], bs)[6:])
    assert all(abs(v - 2.0) < 1e-9 for v in PairwiseBeta(5).batch([v * v for v in bs], bs)[6:])
    # Zero, negative, NaN prices: None, the previous prices stay.
    p = PairwiseBeta(2)
    assert [p.update(2, 4), p.update(0.0, 3), p.update(-1, 3), p.update(4, nan), p.update(4, 8)] == [None] * 5
    # Returns (ln 2, ln 2) from the last accepted prices, then (ln 3, ln 4).
    assert close(p.update(12, 32), math.log(1.5) / math.log(2.0))
    assert PairwiseBeta(2).update(5e-324, 1) is None  # a subnormal price is accepted (seeds)
    flat = PairwiseBeta(2).batch([1, 2, 4], [5, 5, 5])
    assert flat[2] == 0.0


def test_beta_neutral_spread():
    a, b = pair(100)
    out = BetaNeutralSpread(15).batch(a, b)
    for i in range(14, 100):
        x, y = list(a[i - 14:i + 1]), list(b[i - 14:i + 1])
        beta = pop_cov(x, y) / pop_var(y)
        alpha = sum(x) / 15 - sum(y) / 15 * beta
        assert close(out[i], a[i] - (b[i] * beta + alpha), abs_=1e-8)
    bs = [math.cos(0.5 * i) * 10 for i in range(30)]
    assert all(abs(v) < 1e-9 for v in BetaNeutralSpread(8).batch([3 * v + 2 for v in bs], bs)[7:])
    assert BetaNeutralSpread(3).batch([1, 2, 6], [7, 7, 7])[2] == 3.0


def test_spread_bollinger_bands():
    m = SpreadBollingerBands(2, 2.0)
    assert m.update(5, 5) is None
    assert m.update(7, 5) == (1.0, 3.0, -1.0, 0.75)
    a, b = pair(80)
    out = SpreadBollingerBands(10, 1.5).batch(a, b).tolist()
    assert all(math.isnan(v) for row in out[:9] for v in row)
    s = [x - y for x, y in zip(a, b)]
    for i in range(9, 80):
        w = s[i - 9:i + 1]
        mid, sd = sum(w) / 10, math.sqrt(pop_var(w))
        got = out[i]
        assert close(got[0], mid) and close(got[1], mid + 1.5 * sd) and close(got[2], mid - 1.5 * sd)
        assert close(got[3], (s[i] - (mid - 1.5 * sd)) / (3 * sd))
    flat = SpreadBollingerBands(3).batch([4.1, 5.1, 6.1, 7.1], [4.0, 5.0, 6.0, 7.0]).tolist()
    assert flat[3][3] == 0.5 and flat[3][0] == flat[3][1] == flat[3][2]


def test_pair_spread_z_score():
    a, b = pair(120)
    out = PairSpreadZScore(10, 8).batch(a, b)
    la, lb = np.log(a), np.log(b)
    spreads = []
    for i in range(len(a)):
        if i < 9:
            assert math.isnan(out[i])
            continue
        x, y = list(lb[i - 9:i + 1]), list(la[i - 9:i + 1])
        spreads.append(la[i] - lb[i] * (pop_cov(x, y) / pop_var(x)))
        if len(spreads) < 8:
            assert math.isnan(out[i])
            continue
        w = spreads[-8:]
        assert close(out[i], (w[-1] - sum(w) / 8) / math.sqrt(pop_var(w)), rel=1e-7, abs_=1e-7)
    # b constant: beta 0, the spread is ln a; both constant: exactly 0.0.
    assert PairSpreadZScore(2, 2).batch([3, 3, 3], [2, 2, 2])[2] == 0.0
    z = PairSpreadZScore(2, 2)
    assert [z.update(0.0, 1), z.update(1, -2), z.update(inf, 1)] == [None] * 3 and not z.is_ready()
    z2 = PairSpreadZScore(2, 3)
    z2.update(2, 3)
    z2.update(3, 4)
    assert z2.update(4, 5) is None and not z2.is_ready()


# ---- spread-window classes: bit-for-bit loops ----

def ref_lag_slope(s, change):
    m = len(s) - 1
    xs = s[:-1]
    ys = [s[i + 1] - s[i] if change else s[i + 1] for i in range(m)]
    if all(x == xs[0] for x in xs):
        return None
    mx, my = loop_sum(xs) / m, loop_sum(ys) / m
    sxx = loop_sum((x - mx) * (x - mx) for x in xs)
    sxy = loop_sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    v = sxx / m
    if not v > 0.0:
        return None
    return (sxy / m) / v


def test_ar1_and_half_life_bit_for_bit():
    a, b = pair(150)
    s = [x - y for x, y in zip(a, b)]
    ar, ou = SpreadAr1Coefficient(12).batch(a, b), OuHalfLife(12).batch(a, b)
    for i in range(11, 150):
        w = s[i - 11:i + 1]
        beta = ref_lag_slope(w, False)
        lam = ref_lag_slope(w, True)
        assert bits(ar[i]) == bits(0.0 if beta is None else beta)
        assert bits(ou[i]) == bits(0.0 if lam is None or lam >= 0 else -0.6931471805599453 / lam)


@pytest.mark.parametrize("c", [0.0, 0.1, 2.0, -0.3, 1e-9])
def test_constant_spreads_answer_zero(c):
    # The exact zero-variance answer for every constant spread: the rounded
    # window mean of 0.1 would leave a tiny variance and a coefficient of 1.0.
    n = 40
    assert SpreadAr1Coefficient(n).batch([c] * 45, [0.0] * 45)[-1] == 0.0
    assert OuHalfLife(n).batch([c] * 45, [0.0] * 45)[-1] == 0.0


def test_spread_lag_edges():
    assert SpreadAr1Coefficient(3).batch([5, 5, 5], [3, 3, 3])[2] == 0.0
    assert list(SpreadAr1Coefficient(4).batch([2, 2, 2, 5], [0, 0, 0, 0]))[3] == 0.0
    assert OuHalfLife(4).batch([2, 2, 2, 5], [0, 0, 0, 0])[3] == 0.0
    t = list(range(1, 12))
    assert SpreadAr1Coefficient(6).batch(t, [1] * 11)[-1] == 1.0
    assert OuHalfLife(6).batch(t, [1] * 11)[-1] == 0.0
    alt = [1.0 if i % 2 == 0 else -1.0 for i in range(9)]
    assert SpreadAr1Coefficient(5).batch(alt, [0.0] * 9)[-1] == -1.0
    assert OuHalfLife(5).batch(alt, [0.0] * 9)[-1] == 0.34657359027997264
    o = OuHalfLife(3)
    assert [o.update(1, 0), o.update(nan, 0), o.update(2, inf), o.update(-1, 0)] == [None] * 4
    assert o.update(1, 0) == 0.34657359027997264


def ref_variance_ratio(s, q):
    r = [s[i + 1] - s[i] for i in range(len(s) - 1)]
    j = len(r)
    mu = loop_sum(r, -0.0) / j
    v1 = loop_sum(((x - mu) * (x - mu) for x in r), -0.0) / j
    if not v1 > 0.0:
        return 1.0
    centre = mu * q
    acc = 0.0
    for t in range(j - q + 1):
        d = loop_sum(r[t:t + q], -0.0) - centre
        acc = acc + d * d
    return (acc / (j - q + 1)) / (v1 * q)


def test_variance_ratio_bit_for_bit_and_edges():
    a, b = pair(120)
    s = [x - y for x, y in zip(a, b)]
    for n, q in ((10, 2), (12, 5), (7, 5)):
        out = VarianceRatio(n, q).batch(a, b)
        assert all(math.isnan(v) for v in out[:n - 1])
        for i in range(n - 1, 120):
            assert bits(out[i]) == bits(ref_variance_ratio(s[i - n + 1:i + 1], q))
    assert VarianceRatio(5, 2).batch([0, 1, 0, 1, 0], [0] * 5)[4] == 0.0
    assert VarianceRatio(4, 2).batch([3] * 4, [3] * 4)[3] == 1.0
    assert VarianceRatio(4, 2).batch([0, 1, 2, 3], [0] * 4)[3] == 1.0


def ref_hurst(w):
    n = len(w)
    xs, ys = [], []
    for k in range(1, n // 4 + 1):
        ms = loop_sum((w[i + k] - w[i]) * (w[i + k] - w[i]) for i in range(n - k)) / (n - k)
        if ms > 0.0:
            first = ms if not xs else first
            xs.append(math.log(k))
            ys.append(math.log(ms / first))
    if len(xs) < 2:
        return 0.5
    p = len(xs)
    mx, my = loop_sum(xs, -0.0) / p, loop_sum(ys, -0.0) / p
    sxx = loop_sum((x - mx) * (x - mx) for x in xs)
    sxy = loop_sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    return min(max((sxy / sxx) * 0.5, 0.0), 1.0)


def test_spread_hurst_bit_for_bit_and_edges():
    a, b = pair(120)
    s = [x - y for x, y in zip(a, b)]
    for n in (8, 11, 20):
        out = SpreadHurst(n).batch(a, b)
        for i in range(n - 1, 120):
            assert bits(out[i]) == bits(ref_hurst(s[i - n + 1:i + 1]))
    assert SpreadHurst(8).batch([4] * 8, [4] * 8)[7] == 0.5
    assert SpreadHurst(60).batch(list(range(60)), [0] * 60)[59] == pytest.approx(1.0, abs=1e-12)
    alt = [1.0 if i % 2 == 0 else -1.0 for i in range(12)]
    assert SpreadHurst(8).batch(alt[:8], [0] * 8)[7] == 0.5
    assert SpreadHurst(12).batch(alt, [0] * 12)[11] == 0.0


def test_distance_ssd():
    assert DistanceSsd(3).batch([1, 2, 3], [1, 1, 1])[2] == 5.0
    assert DistanceSsd(2).batch([2, 3], [4, 2])[1] == (3 / 2 - 2 / 4) ** 2
    bs = [10 + math.sin(i) for i in range(10)]
    assert all(v == 0.0 for v in DistanceSsd(4).batch([2 * v for v in bs], bs)[3:])
    # A zero base: 0.0 while that pair is the oldest, then the next base.
    assert list(DistanceSsd(2).batch([0, 2, 3], [1, 1, 2])) [1:] == [0.0, (3 / 2 - 2 / 1) ** 2]
    assert DistanceSsd(2).batch([1, 2], [-0.0, 1])[1] == 0.0
    a, b = pair(60)
    out = DistanceSsd(7).batch(a, b)
    for i in range(6, 60):
        w = list(zip(a[i - 6:i + 1], b[i - 6:i + 1]))
        a0, b0 = w[0]
        assert bits(out[i]) == bits(loop_sum(((x / a0 - y / b0) ** 2 for x, y in w), -0.0))


# ---- least-squares classes ----

def ref_cointegration(a, b, p):
    n = len(a)
    beta, alpha = np.polyfit(b, a, 1)
    e = a - (beta * b + alpha)
    k = p + 1
    rows, ys = [], []
    for t in range(k, n):
        rows.append([e[t - 1]] + [e[t - j] - e[t - j - 1] for j in range(1, p + 1)])
        ys.append(e[t] - e[t - 1])
    x, y = np.array(rows), np.array(ys)
    g, *_ = np.linalg.lstsq(x, y, rcond=None)
    ssr = float(((y - x @ g) ** 2).sum())
    c00 = np.linalg.inv(x.T @ x)[0, 0]
    return beta, e[-1], g[0] / math.sqrt(ssr / (n - 2 * k) * c00)


def test_cointegration_against_least_squares():
    a, b = linked(150)
    for n, p in ((30, 1), (12, 0), (20, 3)):
        out = Cointegration(n, p).batch(a, b).tolist()
        assert all(math.isnan(v) for row in out[:n - 1] for v in row)
        for i in range(n - 1, 150, 7):
            want = ref_cointegration(a[i - n + 1:i + 1], b[i - n + 1:i + 1], p)
            for got, exp in zip(out[i], want):
                assert close(got, exp, rel=1e-7, abs_=1e-9)


def test_cointegration_edges():
    # a = 2 b + 1 exactly: residuals are rounding, adf_stat 0.
    bs = [1 + 99 * (0.5 + 0.5 * math.sin(1.1 * t)) for t in range(40)]
    out = Cointegration(30, 1).batch([2 * v + 1 for v in bs], bs).tolist()
    assert all(row[2] == 0.0 and abs(row[0] - 2) < 1e-9 for row in out[29:])
    # b constant: no hedge, the spread is the newest a minus the mean of a.
    assert Cointegration(4, 0).batch([1, 2, 4, 9], [3, 3, 3, 3]).tolist()[3][:2] == [0.0, 5.0]
    # Skipped pairs leave the following answers as if never sent.
    a, b = linked(60)
    clean = Cointegration(10, 1).batch(a, b).tolist()
    c = Cointegration(10, 1)
    got = []
    for i in range(60):
        if i == 20:
            assert c.update(nan, 1.0) is None and c.update(1.0, -inf) is None
        r = c.update(a[i], b[i])
        got.append(list(r) if r else [nan] * 3)
    for x, y in zip(got, clean):
        assert [bits(v) for v in x] == [bits(v) for v in y]
    assert type(Cointegration(4, 0).batch([1, 2], [3, 4])).__name__ == "Matrix"


@pytest.mark.parametrize("scale", [1e-7, 1e7])
def test_least_squares_classes_do_not_depend_on_units(scale):
    # Prices in units of 1e-7 make the normal matrices tiny in absolute
    # terms (an absolute 1e-12 threshold would call them singular); the
    # statistics are those of the same prices in units of 1.
    a, b = linked(120)
    for make, col in ((lambda: Cointegration(30, 1), 2), (lambda: GrangerCausality(30, 2), None),
                      (lambda: HasbrouckInformationShare(20), None)):
        ref = make().batch(a, b)
        got = make().batch(a * scale, b * scale)
        if col is not None:
            ref, got = ref.tolist(), got.tolist()
            ref, got = [r[col] for r in ref], [g[col] for g in got]
        for x, y in zip(got[40:], ref[40:]):
            assert close(x, y, rel=1e-6, abs_=1e-12)
            assert y != 0.0


def ref_granger(a, b, p):
    n = len(a)
    y = np.array(a[p:])
    r = np.array([[1.0] + [a[t - j] for j in range(1, p + 1)] for t in range(p, n)])
    u = np.array([list(r[t - p]) + [b[t - j] for j in range(1, p + 1)] for t in range(p, n)])
    ssr = []
    for x in (r, u):
        g, *_ = np.linalg.lstsq(x, y, rcond=None)
        ssr.append(float(((y - x @ g) ** 2).sum()))
    f = ((ssr[0] - ssr[1]) / p) / (ssr[1] / (n - 3 * p - 1))
    return max(f, 0.0)


def test_granger_against_least_squares():
    a, b = pair(150)
    # a follows b's last change, plus noise of its own.
    rng = np.random.default_rng(2)
    led = np.concatenate([[a[0]], 0.7 * b[:-1] + rng.normal(0, 0.3, 149)])
    for col_a, n, p in ((a, 60, 1), (led, 40, 2), (led, 14, 4)):
        out = GrangerCausality(n, p).batch(col_a, b)
        assert all(math.isnan(v) for v in out[:n - 1])
        for i in range(n - 1, 150, 5):
            assert close(out[i], ref_granger(list(col_a[i - n + 1:i + 1]), list(b[i - n + 1:i + 1]), p),
                         rel=1e-6, abs_=1e-8)
    assert GrangerCausality(40, 2).batch(led, b)[-1] > 10.0


def test_granger_singular_windows():
    w = [1.37 + math.sin(1.3 * t) for t in range(15)]
    for scale in (1.0, 1e-7, 1e5):
        assert GrangerCausality(12, 2).batch([1.2345 * scale] * 15, [v * scale for v in w])[-1] == 0.0
        assert GrangerCausality(12, 2).batch([v * scale for v in w], [0.987 * scale] * 15)[-1] == 0.0
        assert GrangerCausality(12, 2).batch([(2 * v + 1) * scale for v in w], [v * scale for v in w])[-1] == 0.0


def ref_information_share(recs):
    x = np.array([[1.0, r[2], r[3], r[4]] for r in recs])
    ys = np.array([[r[0], r[1]] for r in recs])
    c, *_ = np.linalg.lstsq(x, ys, rcond=None)
    e = ys - x @ c
    n = len(recs)
    s = e.T @ e / n
    ga, gb = c[1, 0], c[1, 1]
    d = gb * gb * s[0, 0] - 2 * ga * gb * s[0, 1] + ga * ga * s[1, 1]
    upper = min((gb * math.sqrt(s[0, 0]) - ga * s[0, 1] / math.sqrt(s[0, 0])) ** 2 / d, 1.0)
    lower = min(max(1 - (gb * s[0, 1] / math.sqrt(s[1, 1]) - ga * math.sqrt(s[1, 1])) ** 2 / d, 0.0), 1.0)
    return (upper + lower) / 2


def test_information_share_against_least_squares():
    a, b = linked(120)
    out = HasbrouckInformationShare(20).batch(a, b)
    assert all(math.isnan(v) for v in out[:21])
    recs = [(a[t] - a[t - 1], b[t] - b[t - 1], a[t - 1] - b[t - 1], a[t - 1] - a[t - 2], b[t - 1] - b[t - 2])
            for t in range(2, 120)]
    for i in range(21, 120):
        assert close(out[i], ref_information_share(recs[i - 21:i - 1]), rel=1e-7, abs_=1e-9)
        assert 0.0 <= out[i] <= 1.0


def test_information_share_edges():
    h = HasbrouckInformationShare(6)
    p = [10 + math.sin(1.1 * t) for t in range(9)]
    got = [h.update(v, v) for v in p]
    assert got[:7] == [None] * 7 and got[7] == 0.5 and h.is_ready()
    assert HasbrouckInformationShare(6).batch([3.5] * 9, [2.5] * 9)[8] == 0.5
    a, b = pair(200)
    assert all(0.0 <= v <= 1.0 for v in HasbrouckInformationShare(8).batch(a, b)[9:])


def ref_lead_lag(a, b, n, m):
    def corr(s):
        x = a[m:m + n]
        y = b[m + s:m + s + n]
        mx, my = loop_sum(x) / n, loop_sum(y) / n
        sxx = loop_sum((v - mx) * (v - mx) for v in x)
        syy = loop_sum((v - my) * (v - my) for v in y)
        sxy = loop_sum((p - mx) * (q - my) for p, q in zip(x, y))
        vx, vy = sxx / n, syy / n
        vx, vy = (vx if vx > 0 else 0.0), (vy if vy > 0 else 0.0)
        if vx * vy == 0:
            return 0.0
        return min(max((sxy / n) / math.sqrt(vy * vx), -1.0), 1.0)

    best, lag = corr(0), 0
    for u in range(1, m + 1):
        for s in (-u, u):
            r = corr(s)
            if abs(r) > abs(best):
                best, lag = r, s
    return lag, best


def test_lead_lag_bit_for_bit_and_edges():
    a, b = pair(120)
    out = LeadLagCrossCorrelation(10, 3).batch(a, b).tolist()
    L = 16
    assert all(math.isnan(v) for row in out[:L - 1] for v in row)
    for i in range(L - 1, 120):
        lag, r = ref_lead_lag(list(a[i - L + 1:i + 1]), list(b[i - L + 1:i + 1]), 10, 3)
        assert out[i][0] == float(lag) and bits(out[i][1]) == bits(r)
    x = [math.sin(0.7 * t) + 0.4 * math.cos(1.9 * t) for t in range(60)]
    delayed = [0.0, 0.0, 0.0] + x[:-3]
    obj = LeadLagCrossCorrelation(20, 5)
    for p, q in zip(x, delayed):
        ans = obj.update(p, q)
    assert ans[0] == 3 and type(ans[0]) is int and abs(ans[1] - 1.0) < 1e-12
    assert LeadLagCrossCorrelation(20, 5).batch(x, delayed).tolist()[-1][0] == 3.0
    assert LeadLagCrossCorrelation(20, 5).batch(x, x).tolist()[-1] == [0.0, pytest.approx(1.0, abs=1e-12)]
    neg = LeadLagCrossCorrelation(20, 5).batch(x, [-v for v in x]).tolist()[-1]
    assert neg[0] == 0.0 and abs(neg[1] + 1.0) < 1e-12
    assert LeadLagCrossCorrelation(20, 5).batch([2.0] * 40, x[:40]).tolist()[-1] == [0.0, 0.0]
    # Window 2: every non-flat correlation is +-1, so the first shift met in
    # the order 0, -1, +1 wins. a = 0, 1, 2, 3 with b = 0, 1, 0, 1: shift 0
    # pairs (1, 2) with (1, 0): -1.0, and no later |r| is greater.
    assert LeadLagCrossCorrelation(2, 1).batch([0, 1, 2, 3], [0, 1, 0, 1]).tolist()[-1] == [0.0, -1.0]


def ref_kalman(a, b, delta, r):
    vw = delta / (1 - delta)
    p00 = p01 = p10 = p11 = 0.0
    beta = alpha = 0.0
    out, count = [], 0
    for x, y in zip(a, b):
        if not (math.isfinite(x) and math.isfinite(y)):
            out.append([nan] * 3)
            continue
        if count:
            p00 += vw
            p11 += vw
        e = x - (y * beta + alpha)
        xp0, xp1 = p10 + y * p00, p11 + y * p01
        s = (xp1 + y * xp0) + r
        k0, k1 = (y * p00 + p01) / s, (p11 + y * p10) / s
        beta, alpha = e * k0 + beta, e * k1 + alpha
        p00, p01, p10, p11 = p00 - k0 * xp0, p01 - k0 * xp1, p10 - k1 * xp0, p11 - k1 * xp1
        count += 1
        out.append([beta, alpha, e])
    return out


def test_kalman_bit_for_bit_and_edges():
    a, b = pair(300)
    for delta, r in ((1e-4, 1e-3), (0.5, 2.0)):
        got = KalmanHedgeRatio(delta, r).batch(a, b).tolist()
        for x, y in zip(got, ref_kalman(list(a), list(b), delta, r)):
            assert [bits(v) for v in x] == [bits(v) for v in y]
    k = KalmanHedgeRatio()
    assert k.update(nan, 1.0) is None and not k.is_ready()
    assert k.update(3.0, 2.0) == (0.0, 0.0, 3.0) and k.is_ready()
    bs = [10 + 5 * math.sin(0.3 * t) for t in range(3000)]
    last = KalmanHedgeRatio().batch([2 * v for v in bs], bs).tolist()[-1]
    assert abs(last[0] - 2.0) < 1e-3 and abs(last[1]) < 1e-2
    # b = 0: only alpha and the alpha row move by the innovation.
    z = KalmanHedgeRatio(0.5, 1.0)
    z.update(1.0, 1.0)
    beta, alpha, e = z.update(4.0, 0.0)
    assert e == 4.0 and alpha == 4.0 * (1.0 / 2.0) and beta == 0.0


def test_kalman_refuses_a_pair_that_would_break_it():
    # A fast filter (state variance +999 a step) with b = 1e306 overflows the
    # gain to NaN, which the filter would carry for good: the pair answers
    # None and the filter goes on as if it had not come.
    bs = [10 + math.sin(0.6 * t) for t in range(60)]
    k, clean = KalmanHedgeRatio(0.999, 1.0), KalmanHedgeRatio(0.999, 1.0)
    k.batch([2 * v for v in bs[:50]], bs[:50])
    clean.batch([2 * v for v in bs[:50]], bs[:50])
    assert k.update(1.0, 1e306) is None
    rows = k.batch([1.0, 2 * bs[50]], [1e306, bs[50]]).tolist()
    assert all(math.isnan(v) for v in rows[0])
    assert rows[1] == list(clean.update(2 * bs[50], bs[50]))


def test_relative_strength_ab():
    a, b = pair(100)
    out = RelativeStrengthAB(5, 14).batch(a, b).tolist()
    ratio = [x / y for x, y in zip(a, b)]
    assert all(math.isnan(v) for row in out[:14] for v in row)
    gains, losses = [], []
    for i in range(1, 100):
        d = ratio[i] - ratio[i - 1]
        gains.append(max(d, 0.0))
        losses.append(-d if d < 0 else 0.0)
    ag, al = sum(gains[:14]) / 14, sum(losses[:14]) / 14
    for i in range(14, 100):
        if i > 14:
            ag = (ag * 13 + gains[i - 1]) / 14
            al = (al * 13 + losses[i - 1]) / 14
        row = out[i]
        assert bits(row[0]) == bits(ratio[i])
        assert close(row[1], sum(ratio[i - 4:i + 1]) / 5, rel=1e-12)
        assert close(row[2], 100 * ag / (ag + al), rel=1e-9)
    const = RelativeStrengthAB(3, 2).batch([2, 4, 6, 8], [1, 2, 3, 4]).tolist()[-1]
    assert const == [2.0, 2.0, 50.0]
    rising = RelativeStrengthAB(3, 2).batch([1, 2, 3, 4, 5], [1, 1, 1, 1, 1]).tolist()[-1]
    assert rising[2] == 100.0
    r = RelativeStrengthAB(2, 1)
    assert [r.update(1, 0.0), r.update(1, -0.0), r.update(nan, 1), r.update(1, inf)] == [None] * 4
    assert r.update(0.0, 2.0) is None and r.update(-3.0, 1.5) == (-2.0, -1.0, 0.0)
    assert r.update(1e308, 1e-308) is None  # an overflowing ratio is ignored
    assert r.update(-2.0, 1.0) == (-2.0, -2.0, 50.0)  # no change: both averages 0


def test_rows_continue_across_batches_and_updates():
    a, b = linked(200)
    for make in (lambda: Cointegration(20, 1), lambda: PairSpreadZScore(5, 4), lambda: LeadLagCrossCorrelation(6, 2)):
        whole = rows(make().batch(a, b))
        o = make()
        first = rows(o.batch(a[:90], b[:90]))
        tail = [o.update(x, y) for x, y in zip(a[90:], b[90:])]
        assert len(first) == 90
        for got, want in zip(tail, whole[90:]):
            got = [float(v) for v in got] if isinstance(got, tuple) else [got]
            want = want if isinstance(want, list) else [want]
            assert [bits(v) for v in got] == [bits(v) for v in want]


# ---- the one-line definition of HasbrouckInformationShare: period records span period + 2 pairs ----

def test_information_share_span_and_neutral_answer():
    h = HasbrouckInformationShare(6)
    prices = [100.0 + (i * 7 % 5) for i in range(10)]
    got = [h.update(p, p) for p in prices]
    # the first record needs three pairs, so 6 records first answer on the 8th pair
    assert got[:7] == [None] * 7
    # b equal to a: the error-correction term is always 0, the fit fails and the share is the neutral 0.5
    assert got[7:] == [0.5, 0.5, 0.5]


@pytest.mark.parametrize(
    "make, a, b, want",
    [
        # log returns of b that do not vary leave no slope: 0.0; returns ln 2, ln 4 against ln 4, ln 16: 2
        (lambda: PairwiseBeta(2), [1.0, 2.0, 4.0], [5.0, 5.0, 5.0], 0.0),
        (lambda: PairwiseBeta(2), [1.0, 4.0, 64.0], [1.0, 2.0, 8.0], 2.0),
        # changes of a that do not vary: 0.0; changes 1, 2 against 2, 4: 1
        (lambda: RollingCorrelation(2), [1.0, 2.0, 3.0], [1.0, 3.0, 4.0], 0.0),
        (lambda: RollingCorrelation(2), [1.0, 2.0, 4.0], [1.0, 3.0, 7.0], 1.0),
        # a spread that does not vary: AR(1) 0.0, variance ratio 1, Hurst 0.5, position in the bands 0.5
        (lambda: SpreadAr1Coefficient(3), [2.0] * 3, [1.0] * 3, 0.0),
        (lambda: SpreadAr1Coefficient(3), [1.0, 2.0, 3.0], [1.0, 1.0, 1.0], 1.0),
        (lambda: VarianceRatio(4, 2), [2.0] * 4, [1.0] * 4, 1.0),
        (lambda: SpreadHurst(8), [2.0] * 8, [1.0] * 8, 0.5),
        (lambda: SpreadBollingerBands(2), [2.0] * 2, [1.0] * 2, (1.0, 1.0, 1.0, 0.5)),
        # a price of 0 in the oldest pair: no rebasing, 0.0; paths 1, 2 and 1, 1: 1
        (lambda: DistanceSsd(2), [0.0, 1.0], [1.0, 1.0], 0.0),
        (lambda: DistanceSsd(2), [1.0, 2.0], [1.0, 1.0], 1.0),
    ],
)
def test_pair_definitions_on_an_empty_denominator(make, a, b, want):
    obj = make()
    got = [obj.update(x, y) for x, y in zip(a, b)][-1]
    assert got == pytest.approx(want, rel=1e-12)


# ---- flat data: constant inputs, halts after a walk ----

# Prices whose running sums do not round back (20 x 92.12 summed in order and
# divided by 20 is not 92.12).
AWKWARD = AWKWARD_PRICES


@pytest.mark.parametrize("price", AWKWARD)
def test_lead_lag_of_a_constant_side_is_no_correlation(price):
    # A side without spread correlates with nothing: every shift answers 0.0
    # and the first one met, lag 0, is answered.
    flat = [price] * 80
    walk = random_walk(80, seed=4).tolist()
    for a, b in ((flat, flat), (flat, walk), (walk, flat)):
        got = LeadLagCrossCorrelation().batch(a, b).tolist()[39:]
        assert got == [[0.0, 0.0]] * 41


@pytest.mark.parametrize("scale", [1.0, 0.3, 9.212])
def test_lead_lag_in_a_halt_after_a_walk(scale):
    a, b = (random_walk(100, seed=s) * scale for s in (5, 6))
    a = a.tolist() + [a[-1]] * 60
    b = b.tolist() + [b[-1]] * 60
    got = LeadLagCrossCorrelation(20, 10).batch(a, b).tolist()
    # Row i reads a over i - 29 .. i - 10: in the halt from row 128 on; b's
    # shifted windows may still hold the walk.
    assert got[128:] == [[0.0, 0.0]] * 32
    # While a's window holds the walk the lag and correlation are the walk's.
    for i in range(39, 128):
        lag, r = ref_lead_lag(a[i - 39:i + 1], b[i - 39:i + 1], 20, 10)
        assert got[i][0] == float(lag) and got[i][1] == pytest.approx(r, rel=1e-9), i


def exact_coefficients(rows, y):
    """The least-squares coefficients in exact arithmetic, or None where the
    normal matrix is singular."""
    k = len(rows[0])
    m = [[sum(r[i] * r[j] for r in rows) for j in range(k)] + [sum(r[i] * v for r, v in zip(rows, y))]
         for i in range(k)]
    for c in range(k):
        pivot = next((r for r in range(c, k) if m[r][c] != 0), None)
        if pivot is None:
            return None
        m[c], m[pivot] = m[pivot], m[c]
        for r in range(k):
            if r != c and m[r][c] != 0:
                f = m[r][c] / m[c][c]
                m[r] = [p - f * q for p, q in zip(m[r], m[c])]
    return [m[i][k] / m[i][i] for i in range(k)]


def exact_residuals(rows, y):
    coef = exact_coefficients(rows, y)
    return None if coef is None else [v - sum(x * c for x, c in zip(r, coef)) for r, v in zip(rows, y)]


def exact_least_squares(rows, y):
    """The residual sum of squares of the least-squares fit in exact
    arithmetic, or None where the normal matrix is singular."""
    e = exact_residuals(rows, y)
    return None if e is None else sum(v * v for v in e)


def exact_granger(a, b, p):
    a, b = [Fraction(v) for v in a], [Fraction(v) for v in b]
    n = len(a)
    y = a[p:]
    restricted = [[Fraction(1)] + [a[t - j] for j in range(1, p + 1)] for t in range(p, n)]
    ssr_r = exact_least_squares(restricted, y)
    if ssr_r is None:
        return 0.0
    ssr_u = exact_least_squares([r + [b[t - j] for j in range(1, p + 1)] for r, t in zip(restricted, range(p, n))], y)
    if ssr_u is None:
        return 0.0
    if ssr_u == 0:
        return math.inf if ssr_r > 0 else 0.0
    return max(float((ssr_r - ssr_u) / p / (ssr_u / (n - 3 * p - 1))), 0.0)


@pytest.mark.parametrize("n, p", [(60, 1), (20, 3), (12, 2)])
def test_granger_in_a_halt_after_a_walk(n, p):
    # As the walk leaves the window, the distinct rows fall to the number of
    # the larger fit's parameters (it passes through them all: +inf) and then
    # below it (singular: 0.0); rounding answered 1e15 to 1e19 on such rows.
    a, b = pair(120, seed=5)
    a = list(a[:90]) + [a[89]] * (n + 5) + list(a[90:])
    b = list(b[:90]) + [b[89]] * (n + 5) + list(b[90:])
    got = GrangerCausality(n, p).batch(a, b).tolist()
    seen = set()
    for i in range(n - 1, len(a)):
        want = exact_granger(a[i + 1 - n:i + 1], b[i + 1 - n:i + 1], p)
        seen.add(want if want in (0.0, math.inf) else "finite")
        if want in (0.0, math.inf):
            assert got[i] == want, i
        else:
            assert got[i] == pytest.approx(want, rel=1e-6), i
    assert seen == {0.0, math.inf, "finite"}


def exact_information_share(recs):
    """The information share with the fits and the residual moments in exact
    arithmetic (both bounds are rational in them): 0.5 where a fit is
    singular or leaves no residual variance."""
    recs = [[Fraction(v) for v in r] for r in recs]
    x = [[Fraction(1), r[2], r[3], r[4]] for r in recs]
    ea, eb = exact_residuals(x, [r[0] for r in recs]), exact_residuals(x, [r[1] for r in recs])
    if ea is None:
        return 0.5
    n = len(recs)
    saa, sbb, sab = sum(v * v for v in ea) / n, sum(v * v for v in eb) / n, sum(p * q for p, q in zip(ea, eb)) / n
    if saa <= 0 or sbb <= 0:
        return 0.5
    ga = exact_coefficients(x, [r[0] for r in recs])[1]
    gb = exact_coefficients(x, [r[1] for r in recs])[1]
    d = gb * gb * saa - 2 * ga * gb * sab + ga * ga * sbb
    if d <= 0:
        return 0.5
    upper = min((gb * saa - ga * sab) ** 2 / (saa * d), 1)
    lower = min(max(1 - (gb * sab - ga * sbb) ** 2 / (sbb * d), 0), 1)
    return float((upper + lower) / 2)


def test_information_share_in_a_halt_between_walks():
    # Once at most four distinct records are left, the fits leave no residual
    # variance (rounding answered 0.5 +- 5e-4 there) and the share is 0.5.
    a, b = linked(100)
    a = list(a[:60]) + [a[59]] * 30 + list(a[60:])
    b = list(b[:60]) + [b[59]] * 30 + list(b[60:])
    out = HasbrouckInformationShare(20).batch(a, b).tolist()
    recs = [(a[t] - a[t - 1], b[t] - b[t - 1], a[t - 1] - b[t - 1], a[t - 1] - a[t - 2], b[t - 1] - b[t - 2])
            for t in range(2, len(a))]
    neutral = 0
    for i in range(21, len(a)):
        want = exact_information_share(recs[i - 21:i - 1])
        if want == 0.5:
            neutral += 1
            assert out[i] == 0.5, i
        else:
            assert out[i] == pytest.approx(want, rel=1e-7), i
    assert neutral > 10


# ---- the reference sentences ----

@pytest.mark.parametrize("a, expected", [
    # window 3, max_lag 1: five pairs are held and a's window is its values 2 to 4 (1, 2, 4), which lag 0
    # pairs with b's values 2 to 4 (1, 2, 4): r = 1, and the other lags correlate less (b's values 1 to 3
    # and 3 to 5 are 0, 1, 2 and 2, 4, -50). a's oldest and newest values take no part.
    ([0.0, 1.0, 2.0, 4.0, 100.0], (0, 1.0)),
    ([50.0, 1.0, 2.0, 4.0, -100.0], (0, 1.0)),
    # control: a's window turned to -1, -2, -4 correlates -1 with b's at lag 0
    ([0.0, -1.0, -2.0, -4.0, 100.0], (0, -1.0)),
])
def test_lead_lag_window_of_a_ends_max_lag_steps_before_its_newest(a, expected):
    b = [0.0, 1.0, 2.0, 4.0, -50.0]
    x = LeadLagCrossCorrelation(window=3, max_lag=1)
    answers = [x.update(u, v) for u, v in zip(a, b)]
    assert answers[:4] == [None] * 4 and answers[4] == expected


# ---- two legs bouncing in phase after a walk ----

def legs_bouncing_after_walk(seed, walk, bounce=70):
    """Two walks in cents (near 5,500 and 3,300), then both legs bouncing a
    tick apart in phase."""
    rng = np.random.default_rng(seed)
    a = [round(float(v), 2) for v in 5500.0 + np.cumsum(rng.normal(0.0, 1.0, walk))]
    b = [round(float(v), 2) for v in 3300.0 + np.cumsum(rng.normal(0.0, 1.0, walk))]
    a0, b0 = round(a[-1] + 2.0, 2), round(b[-1] - 1.0, 2)
    a += [round(a0 + 0.01, 2) if i % 2 else a0 for i in range(bounce)]
    b += [round(b0 + 0.01, 2) if i % 2 else b0 for i in range(bounce)]
    return a, b, walk


def exact_slope(xs, ys):
    """Population covariance over the variance of xs, on the exact doubles."""
    qx, qy = [Fraction(v) for v in xs], [Fraction(v) for v in ys]
    mx, my = sum(qx) / len(qx), sum(qy) / len(qy)
    return sum((x - mx) * (y - my) for x, y in zip(qx, qy)) / sum((x - mx) ** 2 for x in qx)


@pytest.mark.parametrize("walk", [300, 309, 315])
def test_legs_bouncing_in_phase(walk):
    a, b, start = legs_bouncing_after_walk(walk, walk)
    n = 20
    beta = Beta(n).batch(a, b)
    corr = PearsonCorrelation(n).batch(a, b)
    rc = RollingCorrelation(n).batch(a, b)
    pb = PairwiseBeta(n).batch(a, b)
    z = PairSpreadZScore(n, n).batch(a, b)
    hedge = [row[0] for row in Cointegration(30).batch(a, b).tolist()]
    for i in range(start + n + 1, len(a)):
        # Each leg takes two values a cent apart, in phase: they correlate
        # exactly, and the slope of a on b is the ratio of the two steps.
        want = float(exact_slope(b[i - n + 1:i + 1], a[i - n + 1:i + 1]))
        assert abs(want - 1.0) < 1e-10
        assert abs(beta[i] - want) <= 1e-15 and abs(corr[i] - 1.0) <= 1e-15
        assert abs(rc[i] - 1.0) <= 1e-15
        # The log returns of the two legs take two values each, in phase.
        ra = [math.log(a[j] / a[j - 1]) for j in range(i - n + 1, i + 1)]
        rb = [math.log(b[j] / b[j - 1]) for j in range(i - n + 1, i + 1)]
        want = float(exact_slope(rb, ra))
        assert abs(pb[i] - want) <= 1e-15 * abs(want)
    for i in range(start + 2 * n - 1, len(a)):
        assert z[i] == 0.0  # the spread is constant
    for i in range(start + 30 - 1, len(a)):
        assert abs(hedge[i] - float(exact_slope(b[i - 29:i + 1], a[i - 29:i + 1]))) <= 1e-15
    for make in (lambda: Beta(n), lambda: PairSpreadZScore(n, n), lambda: RollingCorrelation(n)):
        o = make()
        got = [o.update(x, y) for x, y in zip(a, b)]
        want = make().batch(a, b)
        assert all((g is None and math.isnan(w)) or bits(g) == bits(w) for g, w in zip(got, want))


# ---- lead-lag: ties keep the first of 0, -1, +1, ... ----

@pytest.mark.parametrize("b_values, expected", [
    # Window 2, max_lag 1, a's window (1, 2). Shift -1 pairs it with (0, 1): +1; shift 0 with (1, 1): no
    # spread, 0.0; shift +1 with (1, 0): -1. The tie of |1| keeps -1, met before +1.
    ([0, 1, 1, 0], [-1.0, 1.0]),
    ([1, 0, 0, 1], [-1.0, -1.0]),
    # control: shift -1 flat, so +1 wins alone
    ([1, 1, 1, 0], [1.0, -1.0]),
])
def test_lead_lag_tie_between_the_two_sides_keeps_the_negative_lag(b_values, expected):
    got = LeadLagCrossCorrelation(2, 1).batch([0.0, 1.0, 2.0, 3.0], [float(v) for v in b_values]).tolist()
    assert got[-1] == expected


# ---- the spread's Hurst exponent and the information share in any power-of-two unit ----

@pytest.mark.parametrize("make, data", [
    (lambda: SpreadHurst(60), pair),
    (lambda: SpreadHurst(8), lambda: pair(300, seed=9)),
    (lambda: HasbrouckInformationShare(20), linked),
    (lambda: HasbrouckInformationShare(6), pair),
], ids=["SpreadHurst(60)", "SpreadHurst(8)", "HasbrouckInformationShare(20)", "HasbrouckInformationShare(6)"])
def test_hurst_and_information_share_same_bits_times_any_power_of_two(make, data):
    # Unitless answers: the same prices times 2^k answer the same bits (the
    # information share pivots alike in every unit).
    a, b = ([float(v) for v in c] for c in data())
    base = list(make().batch(a, b))
    for k in (-300, -60, -30, 20, 60, 300):
        f = 2.0**k
        got = list(make().batch([v * f for v in a], [v * f for v in b]))
        assert [bits(v) for v in got] == [bits(v) for v in base], f"times 2^{k}"


def exact_hurst(w):
    from decimal import Decimal, localcontext

    # The spreads as integers over one power of two (exact), the mean squares
    # as exact ratios of integers.
    n = len(w)
    unit = max(v.as_integer_ratio()[1] for v in w)
    ints = [int(Fraction(v) * unit) for v in w]
    with localcontext() as ctx:
        ctx.prec = 40
        pts = []
        for k in range(1, n // 4 + 1):
            ss = sum((ints[i + k] - ints[i]) ** 2 for i in range(n - k))
            pts.append((Decimal(k).ln(), (Decimal(ss) / (Decimal(n - k) * Decimal(unit) ** 2)).ln()))
        mx = sum(x for x, _ in pts) / len(pts)
        my = sum(y for _, y in pts) / len(pts)
        h = float(sum((x - mx) * (y - my) for x, y in pts) / sum((x - mx) ** 2 for x, _ in pts) / 2)
        return min(max(h, 0.0), 1.0)


@pytest.mark.parametrize("level", [1e-3, 1e4, 3e5])
def test_spread_hurst_within_a_few_ulps_of_the_exact_slope(level):
    # Logs of the mean squares' ratios stay small at any price level; logs
    # of the mean squares themselves grow with it and their rounding reaches
    # tens of units in the last place of the exponent.
    a, b = (level * random_walk(200, seed=s) for s in (5, 6))
    got = list(SpreadHurst(60).batch(a, b))
    s = [float(x) - float(y) for x, y in zip(a, b)]
    assert max(ulps(got[t - 1], exact_hurst(s[t - 60:t])) for t in range(60, 201)) <= 8


def exact_lead_lag(a_cents, b_cents, window, max_lag):
    """The lag of each full history from the decimals in rationals: r^2 of
    every shift exactly (the a window is the same for all), the sign kept,
    the first of equal |r| in the order 0, -1, +1, ... answered."""
    A = [Fraction(int(c), 100) for c in a_cents]
    B = [Fraction(int(c), 100) for c in b_cents]
    size = window + 2 * max_lag
    order = [0] + [s for u in range(1, max_lag + 1) for s in (-u, u)]
    out = []
    for t in range(size - 1, len(A)):
        ha, hb = A[t - size + 1:t + 1], B[t - size + 1:t + 1]
        x = ha[max_lag:max_lag + window]
        mx = sum(x) / window
        dx = [v - mx for v in x]
        sxx = sum(d * d for d in dx)
        best = None
        for s in order:
            y = hb[max_lag + s:max_lag + s + window]
            my = sum(y) / window
            dy = [v - my for v in y]
            syy = sum(d * d for d in dy)
            key = Fraction(0) if sxx == 0 or syy == 0 else sum(p * q for p, q in zip(dx, dy)) ** 2 / (sxx * syy)
            if best is None or key > best[0]:
                best = (key, s)
        out.append(best[1])
    return out


@pytest.mark.parametrize("seed", [1, 2, 3, 5, 7, 8, 13])
def test_lead_lag_ties_of_the_decimals_keep_the_first_shift(seed):
    # Two walks in cents of a tick a step: shifts whose |r| the decimals make
    # equal tie, and the first met in the order 0, -1, +1, ... is answered
    # (lag 2 where the rounding made +3 look stronger). The same walks times
    # 2^-20 answer alike.
    rng = np.random.default_rng(seed)
    ca = 1000 + np.cumsum(rng.integers(-1, 2, 120))
    cb = 1000 + np.cumsum(rng.integers(-1, 2, 120))
    a, b = [float(c) / 100 for c in ca], [float(c) / 100 for c in cb]
    got = LeadLagCrossCorrelation(20, 10).batch(a, b).tolist()
    assert [row[0] for row in got[39:]] == exact_lead_lag(ca, cb, 20, 10)
    scaled = LeadLagCrossCorrelation(20, 10).batch([v * 2.0**-20 for v in a], [v * 2.0**-20 for v in b]).tolist()
    assert scaled[39:] == got[39:]
