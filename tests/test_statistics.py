"""Rolling statistics and regression: contract harness plus each class's values, errors and edges."""
import math
from array import array
from collections import deque
from fractions import Fraction

import numpy as np
import pytest

from brenzo import (
    JARQUEBERA,
    LINEARREG_INTERCEPT,
    MIDPOINT,
    MIDPRICE,
    ROLLINGMINMAX,
    SAMPLEENT,
    SHANNONENT,
    TSF,
    Autocorrelation,
    CoefficientOfVariation,
    DetrendedStdDev,
    HurstExponent,
    KendallTau,
    Kurtosis,
    LinearRegression,
    LinRegAngle,
    LinRegSlope,
    LogReturn,
    MedianAbsoluteDeviation,
    PearsonCorrelation,
    RollingIqr,
    RollingPercentileRank,
    RollingQuantile,
    RSquared,
    Skewness,
    SpearmanCorrelation,
    StandardError,
    TII,
    Variance,
    ZScore,
)
from harness import (
    AWKWARD_PRICES,
    ARGUMENT_NOTES,
    MAX_PERIOD,
    MAX_PERIOD_TEXT,
    PERIOD_ZERO,
    Case,
    ZeroSpreadCase,
    accepted_tests,
    decimal_differences,
    random_walk,
    bits,
    contract_tests,
    fast_eligibility_tests,
    invalid_candle,
    invalid_parameter,
    invalid_period,
    refusal_tests,
    rolling,
    zero_spread_tests,
)

nan, inf = math.nan, math.inf


def ramp_with_flats(n: int = 600) -> list:
    """A walk with flat stretches and an outlier, where the sum guard fires."""
    rng = np.random.default_rng(5)
    x = list(100.0 + np.cumsum(rng.normal(0.0, 1.0, n)))
    x[100:140] = [x[99]] * 40
    x[300] = 1e12
    x[400:460] = [0.1] * 60
    return [x]


# batch_fast reaches its sums by another road (first-window anchor, lap
# re-centring and reseeding): its values agree with batch's up to rounding.
# For Skewness that rounding is not a few units in the last place: the third
# moment cancels against m1^3 where the lap's anchor lies off the window mean
# (about 1e-11 relative on a walk, 4e-10 where a flat stretch ends).
SKEW_ULPS = 2**26
PEARSON_ULPS = 64

CASES = [
    Case("Variance(20)", lambda: Variance(20)),
    Case("Variance(1)", lambda: Variance(1)),
    Case("Variance(7)-flats", lambda: Variance(7), data=ramp_with_flats),
    Case("CoefficientOfVariation(20)", lambda: CoefficientOfVariation(20)),
    Case("ZScore(20)", lambda: ZScore(20)),
    Case("Skewness(20)", lambda: Skewness(20), fast_ulps=SKEW_ULPS),
    Case("Skewness(3)", lambda: Skewness(3), fast_ulps=SKEW_ULPS),
    Case("Skewness(16)", lambda: Skewness(16), fast_ulps=SKEW_ULPS),
    Case("Skewness(5)-flats", lambda: Skewness(5), data=ramp_with_flats, fast_ulps=SKEW_ULPS),
    Case("Skewness(24)-flats", lambda: Skewness(24), data=ramp_with_flats, fast_ulps=SKEW_ULPS),
    Case("Kurtosis(20)", lambda: Kurtosis(20)),
    Case("LINEARREG_INTERCEPT(14)", lambda: LINEARREG_INTERCEPT(14)),
    Case("LinRegSlope(14)", lambda: LinRegSlope(14)),
    Case("LinRegAngle(14)", lambda: LinRegAngle(14)),
    Case("RSquared(14)", lambda: RSquared(14)),
    Case("RSquared(6)-flats", lambda: RSquared(6), data=ramp_with_flats),
    Case("TSF(14)", lambda: TSF(14)),
    Case("LinearRegression(2)", lambda: LinearRegression(2)),
    Case("StandardError(14)", lambda: StandardError(14)),
    Case("DetrendedStdDev(14)", lambda: DetrendedStdDev(14)),
    Case("RollingQuantile(20, 0.3)", lambda: RollingQuantile(20, 0.3)),
    Case("RollingIqr(14)", lambda: RollingIqr(14)),
    Case("MedianAbsoluteDeviation(20)", lambda: MedianAbsoluteDeviation(20)),
    Case("MIDPRICE(14)", lambda: MIDPRICE(14), kind="candle"),
    Case("MIDPOINT(14)", lambda: MIDPOINT(14)),
    Case("ROLLINGMINMAX(20)", lambda: ROLLINGMINMAX(20)),
    Case("RollingPercentileRank(14)", lambda: RollingPercentileRank(14)),
    Case("SHANNONENT(20, 8)", lambda: SHANNONENT(20, 8)),
    Case("SHANNONENT(10, 50)", lambda: SHANNONENT(10, 50)),
    Case("SAMPLEENT(20, 2, 0.2)", lambda: SAMPLEENT(20, 2, 0.2)),
    Case("JARQUEBERA(20)", lambda: JARQUEBERA(20)),
    Case("Autocorrelation(20, 3)", lambda: Autocorrelation(20, 3)),
    Case("HurstExponent(100, 4)", lambda: HurstExponent(100, 4)),
    Case("LogReturn(3)", lambda: LogReturn(3)),
    Case("PearsonCorrelation(20)", lambda: PearsonCorrelation(20), kind="pair", fast_ulps=PEARSON_ULPS),
    Case("PearsonCorrelation(3)", lambda: PearsonCorrelation(3), kind="pair", fast_ulps=PEARSON_ULPS),
    Case("PearsonCorrelation(17)-flats", lambda: PearsonCorrelation(17), kind="pair",
         data=lambda: ramp_with_flats() + [list(random_walk(seed=9))], fast_ulps=PEARSON_ULPS),
    Case("SpearmanCorrelation(20)", lambda: SpearmanCorrelation(20), kind="pair"),
    Case("KendallTau(20)", lambda: KendallTau(20), kind="pair"),
]
# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {}
# A near-flat tail after a walk (harness.spread_tests), where a fresh object
# answers otherwise.
PENDING.setdefault("near_flat_tail", {}).update({
})
globals().update(contract_tests(CASES, pending=PENDING, remembers={}, unit_dependent={
    "LinRegAngle": "the arctangent of a slope in price per bar",
}))


# ---- values equal as decimals: no deviation ----

def level_as_decimals():
    """0.2 as decimals, a value at a time (0.3 - 0.1, 0.25 - 0.05, ...)."""
    return [decimal_differences("0.2", 40, 3)]


def moved_level():
    x = level_as_decimals()[0]
    x[-1] += 0.01
    return [x]


ISSUE_WINDOW = [0.3 - 0.1, 0.2 - 0.0, 0.25 - 0.05, 0.7 - 0.5, 0.2, 0.9 - 0.7]
globals().update(zero_spread_tests([
    ZeroSpreadCase(Case("ZScore(5)", lambda: ZScore(5), data=lambda: [ISSUE_WINDOW]), 0.0, rows=(4, 5)),
    ZeroSpreadCase(Case("CoefficientOfVariation(5)", lambda: CoefficientOfVariation(5), data=lambda: [ISSUE_WINDOW]),
                   0.0, rows=(4, 5)),
    ZeroSpreadCase(Case("ZScore(20)", lambda: ZScore(20), data=level_as_decimals), 0.0, rows=(19, 30, -1),
                   twin=lambda: [[0.2] * 40], moved=moved_level),
    ZeroSpreadCase(Case("CoefficientOfVariation(20)", lambda: CoefficientOfVariation(20), data=level_as_decimals),
                   0.0, rows=(19, 30, -1), twin=lambda: [[0.2] * 40], moved=moved_level),
]))


def feed(obj, values):
    return [obj.update(v) for v in values]


def feed_pairs(obj, pairs):
    return [obj.update(a, b) for a, b in pairs]


def same(got, want):
    assert len(got) == len(want)
    for g, w in zip(got, want):
        if w is None:
            assert g is None
        else:
            assert g is not None and bits(g) == bits(w), f"{g!r} != {w!r}"


# ---------------------------------------------------------------- reference values

VALUE_CASES = [
    (lambda: Variance(3), [1, 2, 3, 4], [None, None, 0.6666666666666666, 0.6666666666666667]),
    (lambda: ZScore(3), [1, 2, 3, 4], [None, None, 1.224744871391589, 1.224744871391589]),
    (lambda: CoefficientOfVariation(3), [1, 2, 3, 4], [None, None, 0.408248290463863, 0.2721655269759087]),
    (lambda: CoefficientOfVariation(1), [0, 3, -7], [0.0, 0.0, -0.0]),
    (lambda: CoefficientOfVariation(2), [-1, 1], [None, 0.0]),
    (lambda: Variance(1), [3, -7], [0.0, 0.0]),
    (lambda: Skewness(3), [1, 2, 4, 8], [None, None, 0.38180177416060623, 0.3818017741606062]),
    (lambda: Kurtosis(4), [1, 2, 3, 10, 4], [None, None, None, -0.7696000000000001, -0.7980853277835589]),
    (lambda: Kurtosis(4), [5, 5, 5, 5], [None, None, None, 0.0]),
    (lambda: LinRegSlope(3), [1, 2, 3, 5, nan, 4], [None, None, 1.0, 1.5, None, 0.5]),
    (lambda: LINEARREG_INTERCEPT(3), [1, 2, 3, 5, nan, 4], [None, None, 1.0, 1.8333333333333333, None, 3.5]),
    (lambda: RSquared(3), [1, 2, 3, 5, nan, 4], [None, None, 1.0, 0.9642857142857142, None, 0.25]),
    (lambda: LinRegAngle(3), [1, 2, 3, 5, nan, 4], [None, None, 45.0, 56.309932474020215, None, 26.56505117707799]),
    (lambda: LinRegAngle(3), [3, 2, 1], [None, None, -45.0]),
    (lambda: LINEARREG_INTERCEPT(2), [3, 7, 4, 10], [None, 3.0, 7.0, 4.0]),
    (lambda: LinRegSlope(2), [3, 7, 4, 10], [None, 4.0, -3.0, 6.0]),
    (lambda: RSquared(2), [3, 7, 4, 10], [None, 1.0, 1.0, 1.0]),
    (lambda: RSquared(3), [5, 5, 5], [None, None, 1.0]),
    (lambda: LinRegSlope(3), [1e9, 1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4], [None, None, 1.0, 1.0, 1.0]),
    (lambda: TSF(3), [1, 2, 3, 5, nan, 4], [None, None, 4.0, 6.333333333333333, None, 5.0]),
    (lambda: LinearRegression(3), [1, 2, 3, 5, nan, 4], [None, None, 3.0, 4.833333333333333, None, 4.5]),
    (lambda: StandardError(3), [1, 2, 4, 8, inf, 3],
     [None, None, 0.408248290463863, 0.816496580927726, None, 3.6742346141747673]),
    (lambda: DetrendedStdDev(3), [1, 2, 4, 8, inf, 3],
     [None, None, 0.23570226039551584, 0.4714045207910317, None, 2.1213203435596424]),
    (lambda: StandardError(4), [1e9, 1e9 + 1, 1e9 + 2, 1e9 + 4], [None, None, None, 0.3872983346207417]),
    (lambda: DetrendedStdDev(4), [1e9, 1e9 + 1, 1e9 + 2, 1e9 + 4], [None, None, None, 0.27386127875258304]),
    (lambda: DetrendedStdDev(2), [5, -3, 8], [None, 0.0, 0.0]),
    (lambda: RollingQuantile(4, 0.25), [3, 1, 4, 2], [None, None, None, 1.75]),
    (lambda: RollingQuantile(4, 0.0), [3, 1, 4, 2], [None, None, None, 1.0]),
    (lambda: RollingQuantile(4, 1.0), [3, 1, 4, 2], [None, None, None, 4.0]),
    (lambda: RollingQuantile(1, 0.7), [7.5, -2], [7.5, -2.0]),
    (lambda: RollingQuantile(3, 0.0), [5, 5, 7, 9], [None, None, 5.0, 5.0]),
    (lambda: RollingIqr(4), [4, 2, 1, 3], [None, None, None, 1.5]),
    (lambda: RollingIqr(1), [4, 2], [0.0, 0.0]),
    (lambda: MedianAbsoluteDeviation(4), [2, 4, 3, 1], [None, None, None, 1.0]),
    (lambda: MedianAbsoluteDeviation(7), [9, 1, 2, 6, 1, 4, 2], [None] * 6 + [1.0]),
    (lambda: MedianAbsoluteDeviation(1), [4, 2], [0.0, 0.0]),
    (lambda: MIDPOINT(3), [1, 5, 3, 4], [None, None, 3.0, 4.0]),
    (lambda: MIDPOINT(2), [1.5e308, 1.7e308], [None, 1.6e308]),
    (lambda: ROLLINGMINMAX(3), [1, 2, 3, 2], [None, None, 1.0, 0.0]),
    (lambda: ROLLINGMINMAX(3), [2, 2, 2], [None, None, 0.5]),
    (lambda: RollingPercentileRank(4), [1, 2, 3, 4], [None, None, None, 87.5]),
    (lambda: RollingPercentileRank(4), [4, 3, 2, 1], [None, None, None, 12.5]),
    (lambda: RollingPercentileRank(4), [1, 2, 2, 2], [None, None, None, 62.5]),
    (lambda: RollingPercentileRank(2), [-0.0, 0.0], [None, 50.0]),
    (lambda: RollingPercentileRank(1), [3, -8], [50.0, 50.0]),
    (lambda: SHANNONENT(4, 2), [1, 2, 3, 4, 4], [None, None, None, 1.0, 0.8112781244591328]),
    (lambda: SHANNONENT(20, 8), range(20), [None] * 19 + [2.970950594454669]),
    (lambda: SHANNONENT(8, 3), [0, 1, 2, 3, 4, 5, 6, 9], [None] * 7 + [1.561278124459133]),
    (lambda: SHANNONENT(1, 8), [3, 4], [0.0, 0.0]),
    (lambda: SAMPLEENT(5, 1, 0.5), [1, 2, 1, 2, 1], [None] * 4 + [-0.0]),
    (lambda: SAMPLEENT(5, 1, 0.2), [1, 2, 3, 4, 5], [None] * 4 + [0.0]),
    (lambda: SAMPLEENT(6, 1, 0.5), [1, 1, 5, 9, 5, 1], [None] * 5 + [0.6931471805599453]),
    (lambda: SAMPLEENT(7, 1, 0.5), [1, 1, 2, 8, 2, 9, 1], [None] * 6 + [0.8472978603872037]),
    (lambda: SAMPLEENT(4, 2, 0.2), [3, 3, 3, 3], [None] * 3 + [0.0]),
    (lambda: JARQUEBERA(4), [1, 2, 3, 4, 10], [None, None, None, 0.3082666666666667, 0.7456518479457063]),
    (lambda: JARQUEBERA(5), [1, 2, 3, 4, 100], [None] * 4 + [1.8815278619618137]),
    (lambda: JARQUEBERA(4), [3, 3, 3, 3], [None] * 3 + [0.0]),
    (lambda: Autocorrelation(4, 1), [1, 2, 3, 4, 1], [None, None, None, 0.25, -0.35]),
    (lambda: Autocorrelation(5, 2), [1, 3, 1, 3, 1], [None] * 4 + [0.5666666666666667]),
    (lambda: Autocorrelation(3, 1), [2, 2, 2], [None, None, 0.0]),
    (lambda: HurstExponent(8, 2), range(1, 9), [None] * 7 + [0.9648053360543013]),
    (lambda: HurstExponent(8, 4), [1, 3, 2, 5, 4, 6, 5, 8], [None] * 7 + [0.8186684731841334]),
    (lambda: HurstExponent(8, 2), [1, 1, 2, 1, 2, 1, 1, 2], [None] * 7 + [0.0]),
    (lambda: HurstExponent(8, 2), [1, 1, 1, 1, 1, 2, 1, 2], [None] * 7 + [1.0]),
    (lambda: HurstExponent(8, 2), [1, 1, 1, 1, 2, 2, 2, 2], [None] * 7 + [0.5]),
    (lambda: HurstExponent(8, 2), [4] * 8, [None] * 7 + [0.5]),
    (lambda: LogReturn(1), [100, 110, 0, -5, nan, 121],
     [None, 0.09531017980432493, None, None, None, 0.09531017980432493]),
    (lambda: LogReturn(2), [100, 110, 121, 100], [None, None, 0.1906203596086497, -0.0953101798043249]),
]


@pytest.mark.parametrize("make, values, want", VALUE_CASES)
def test_reference_values(make, values, want):
    same(feed(make(), values), want)


PAIR_CASES = [
    (lambda: PearsonCorrelation(3), [(1, 2), (2, 4), (3, 5), (4, 4), (5, 5), (6, 7)],
     # (3, 5), (4, 4), (5, 5): b holds two values, its window is re-summed and
     # the covariance is exactly 0 (deviations -1, 0, 1 against 1/3, -2/3, 1/3).
     [None, None, 0.9819805060619659, 0.0, 0.0, 0.9819805060619659]),
    (lambda: PearsonCorrelation(2), [(1, 5), (2, 4), (2, 9)], [None, -1.0, 0.0]),
    (lambda: SpearmanCorrelation(3), [(1, 2), (2, 4), (3, 5), (4, 4), (5, 5)], [None, None, 1.0, 0.0, 0.0]),
    (lambda: KendallTau(3), [(1, 2), (2, 4), (3, 5), (4, 4), (5, 5)], [None, None, 1.0, 0.0, 0.0]),
    (lambda: SpearmanCorrelation(4), [(1, 1), (2, 3), (2, 2), (3, 4)], [None] * 3 + [0.9486832980505138]),
    (lambda: KendallTau(4), [(1, 1), (2, 3), (2, 2), (3, 4)], [None] * 3 + [0.9128709291752769]),
    (lambda: SpearmanCorrelation(3), [(7, 1), (7, 5), (7, 2)], [None, None, 0.0]),
    (lambda: KendallTau(3), [(1, 4), (2, 4), (3, 4)], [None, None, 0.0]),
    (lambda: KendallTau(3), [(-0.0, 1), (0.0, 2), (1, 3)], [None, None, 2 / math.sqrt(6)]),
]


@pytest.mark.parametrize("make, pairs, want", PAIR_CASES)
def test_pair_reference_values(make, pairs, want):
    same(feed_pairs(make(), pairs), want)


def test_references_over_a_walk():
    """Against plain formulas over each window (numpy, independent of the sums)."""
    x = list(100.0 + np.cumsum(np.random.default_rng(2).normal(0.0, 1.0, 300)))
    y = list(np.array(x) * 0.5 + np.random.default_rng(3).normal(0.0, 1.0, 300))
    close = lambda a, b: all(math.isclose(p, q, rel_tol=1e-9, abs_tol=1e-12) or (math.isnan(p) and math.isnan(q))
                             for p, q in zip(a, b))
    n = 15
    pos = np.arange(n)

    def fit(w):
        return np.polyfit(pos, w, 1)

    checks = [
        (Variance(n), lambda w: float(np.var(w))),
        (Skewness(n), lambda w: float(np.mean((w - np.mean(w)) ** 3) / np.std(w) ** 3)),
        (Kurtosis(n), lambda w: float(np.mean((w - np.mean(w)) ** 4) / np.var(w) ** 2 - 3)),
        (LinRegSlope(n), lambda w: float(fit(w)[0])),
        (TSF(n), lambda w: float(np.polyval(fit(w), n))),
        (LinearRegression(n), lambda w: float(np.polyval(fit(w), n - 1))),
        (RSquared(n), lambda w: float(np.corrcoef(pos, w)[0, 1] ** 2)),
        (RollingQuantile(n, 0.3), lambda w: float(np.quantile(w, 0.3))),
        (MedianAbsoluteDeviation(n), lambda w: float(np.median(np.abs(np.array(w) - np.median(w))))),
    ]
    for obj, f in checks:
        got = list(obj.batch(x))
        want = rolling(x, n, lambda w: f(np.array(w)))
        assert close(got, want), type(obj).__name__
    pearson = list(PearsonCorrelation(n).batch(x, y))
    want = [nan] * (n - 1) + [float(np.corrcoef(x[i - n + 1 : i + 1], y[i - n + 1 : i + 1])[0, 1])
                              for i in range(n - 1, 300)]
    assert close(pearson, want)


# ---------------------------------------------------------------- mends

FLAT = [3.7, 1.1, 9.2, 4.4, 0.3, 2.9, 7.7, 2.5, 2.5, 2.5, 2.5, 2.5]


@pytest.mark.parametrize(
    "make, want",
    [
        (lambda: Variance(5), 0.0),
        (lambda: Skewness(5), 0.0),
        (lambda: Kurtosis(5), 0.0),
        (lambda: ZScore(5), 0.0),
        (lambda: CoefficientOfVariation(5), 0.0),
        (lambda: RSquared(5), 1.0),
        (lambda: LinRegSlope(5), 0.0),
        (lambda: LINEARREG_INTERCEPT(5), 2.5),
    ],
)
def test_flat_window_after_a_varying_prefix_is_exact(make, want):
    # The plain anchored sums answer 2.2e-16, 671088640.0, -1.98e17, ... here.
    assert bits(feed(make(), FLAT)[-1]) == bits(want)


# Prices whose running sums do not round back (14 x 92.12 summed in order and
# divided by 14 is 92.11999999999999).
AWKWARD = AWKWARD_PRICES


@pytest.mark.parametrize("price", AWKWARD)
@pytest.mark.parametrize(
    "make, want",
    [
        # a window without spread: no autocorrelation, no departure from
        # normality, no rescaled range at any sub-window length (so fewer than
        # two points and the neutral 0.5), no entropy
        (lambda: Autocorrelation(), 0.0),
        (lambda: Autocorrelation(20, 3), 0.0),
        (lambda: JARQUEBERA(), 0.0),
        (lambda: HurstExponent(), 0.5),
        (lambda: HurstExponent(16, 8), 0.5),
        (lambda: SAMPLEENT(), 0.0),
    ],
)
def test_constant_input_answers_the_rule_of_a_window_without_spread(price, make, want):
    obj = make()
    got = obj.batch([price] * 300).tolist()[obj.warmup_period() - 1:]
    assert {bits(v) for v in got} == {bits(want)}


def exact_deviations(w):
    q = [Fraction(v) for v in w]
    m = sum(q) / len(q)
    return [v - m for v in q]


def ref_autocorrelation(w, lag):
    d = exact_deviations(w)
    den = sum(v * v for v in d)
    if den == 0:
        return 0.0
    return float(sum(d[j + lag] * d[j] for j in range(len(d) - lag)) / den)


def ref_jarque_bera(w):
    # n / 6 * (S^2 + K^2 / 4), rational in the central moments
    n = len(w)
    d = exact_deviations(w)
    m2, m3, m4 = (sum(v**k for v in d) / n for k in (2, 3, 4))
    if m2 == 0:
        return 0.0
    return float(Fraction(n, 6) * (m3 * m3 / (m2 * m2 * m2) + (m4 / (m2 * m2) - 3) ** 2 / 4))


def ref_hurst(w, chunks):
    n = len(w)
    points = []
    for k in range(1, chunks + 1):
        t = n // k
        rs, counted = 0.0, 0
        for i in range(k):
            d = exact_deviations(w[i * t:(i + 1) * t])
            path, y = [], Fraction(0)
            for v in d:
                y += v
                path.append(y)
            r = max(path) - min(path)
            var = sum(v * v for v in d) / t
            if var != 0 and r != 0:
                rs += float(r) / math.sqrt(float(var))
                counted += 1
        if counted:
            points.append((math.log(t), math.log(rs / counted)))
    if len(points) < 2:
        return 0.5
    p = len(points)
    sx, sy = sum(x for x, _ in points), sum(y for _, y in points)
    sxy, sxx = sum(x * y for x, y in points), sum(x * x for x, _ in points)
    return min(1.0, max(0.0, (p * sxy - sx * sy) / (p * sxx - sx * sx)))


@pytest.mark.parametrize("scale", [1.0, 0.3, 9.212])
@pytest.mark.parametrize(
    "make, n, ref",
    [
        (lambda: Autocorrelation(20, 3), 20, lambda w: ref_autocorrelation(w, 3)),
        (lambda: JARQUEBERA(20), 20, ref_jarque_bera),
        # sub-windows of the halt take no part, those of the walk do
        (lambda: HurstExponent(40, 4), 40, lambda w: ref_hurst(w, 4)),
    ],
)
def test_halt_after_a_walk_against_exact_arithmetic(scale, make, n, ref):
    walk = (random_walk(60, seed=12) * scale).tolist()
    xs = walk + [walk[-1]] * (2 * n)
    got = make().batch(xs).tolist()
    for i in range(n - 1, len(xs)):
        assert got[i] == pytest.approx(ref(xs[i + 1 - n:i + 1]), rel=1e-9, abs=1e-12), i


def test_hurst_leaves_out_only_the_flat_sub_windows():
    # Half a walk, half a halt at 92.12: at two and four sub-windows the flat
    # ones count for nothing; counted, each would add a rescaled range of
    # t - 1 from the rounding of its mean.
    walk = random_walk(50, seed=3).tolist()
    for price in (92.12, 100.0):
        w = walk + [price] * 50
        got = HurstExponent(100, 4).batch(w).tolist()[-1]
        assert got == pytest.approx(ref_hurst(w, 4), rel=1e-12)


def test_sums_recover_at_once_after_an_outlier_or_overflow_leaves():
    # The outlier leaves at the 11th value, between the scheduled rebuilds.
    got = feed(Variance(5), [1, 2, 3, 4, 5, 1e12, 7, 8, 9, 10, 11, 12, 13, 14])
    assert got[10:] == [2.0, 2.0, 2.0, 2.0]
    got = feed(Variance(4), [1, 2, 3, 4, 1e200, 6, 7, 8, 9, 10, 11])
    assert got[8:] == [1.25, 1.25, 1.25]
    got = feed_pairs(PearsonCorrelation(4), [(1, 1), (2, 2), (3, 3), (4, 4), (1e200, 1), (6, 6), (7, 7), (8, 8),
                                            (9, 9), (10, 10)])
    assert got[8:] == [1.0, 1.0]
    got = feed_pairs(PearsonCorrelation(5), [(3.7, 1), (1.1, 2), (9.2, 7), (4.4, 1), (0.3, 5), (2.9, 2), (7.7, 8),
                                            (2.5, 1), (2.5, 3), (2.5, 9), (2.5, 4), (2.5, 6)])
    assert bits(got[-1]) == bits(0.0)


def test_quantile_edges():
    same(feed(RollingQuantile(2, 0.0), [0.0, -0.0]), [None, -0.0])
    same(feed(RollingQuantile(2, 0.5), [-1e308, 1e308]), [None, 0.0])
    assert math.isfinite(feed(RollingQuantile(2, 0.9), [-1.7e308, 1.7e308])[-1])
    same(feed(RollingIqr(2), [-1e308, 1e308]), [None, 1e308])


def test_huge_series_still_correlate():
    # Variance products near 1e400 overflow; the readout takes the roots apart.
    xs = [1e100 * v for v in (1, 2, 4, 3, 6)]
    ys = [-3 * v for v in xs]
    got = PearsonCorrelation(4).batch(xs, ys)
    assert all(math.isclose(v, -1.0, rel_tol=1e-12) for v in got[3:])
    got = SpearmanCorrelation(4).batch(xs, ys)
    assert list(got[3:]) == [-1.0, -1.0]


@pytest.mark.parametrize("scale", [1e-120, 1e-80, 1e80, 1e100, 1e150, 1e200])
def test_shape_measures_do_not_depend_on_the_scale(scale):
    # Fourth powers of deviations near 1e80 overflow and those near 1e-80 fall
    # below the normal range (cubes beyond 5e102 overflow too); skewness,
    # kurtosis and Jarque-Bera are ratios that do not change with the scale.
    r = np.random.default_rng(11).normal(size=60)
    w = r[-20:]
    d = w - w.mean()
    m2, m3, m4 = (float(np.mean(d**k)) for k in (2, 3, 4))
    skew, kurt = m3 / m2**1.5, m4 / m2**2 - 3.0
    want = {Kurtosis: kurt, JARQUEBERA: 20 / 6 * (skew**2 + kurt**2 / 4)}
    if scale > 1:
        want[Skewness] = skew
    for cls, v in want.items():
        got = cls(20).batch(list(r * scale))[-1]
        assert math.isclose(got, v, rel_tol=1e-12), (cls.__name__, got, v)


def test_overflowing_spans_are_still_scaled_and_binned():
    same(feed(ROLLINGMINMAX(2), [-1e308, 1e308, -1e308]), [None, 1.0, 0.0])
    same(feed(SHANNONENT(2, 4), [-1e308, 1e308]), [None, 1.0])


# ---------------------------------------------------------------- state, batches and lifecycle

def test_batch_continues_the_window():
    v = Variance(3)
    feed(v, [1, 2])
    assert v.batch([3, 4]).tolist() == [0.6666666666666666, 0.6666666666666667]
    s = LinRegSlope(3)
    feed(s, [1, 2])
    assert s.batch([3, 5]).tolist() == [1.0, 1.5]
    q = RollingQuantile(3, 0.5)
    first = q.batch([1.0, 2.0]).tolist()
    assert math.isnan(first[0]) and math.isnan(first[1])
    assert q.batch([9.0]).tolist() == [2.0]


def spoiled_walk(bad):
    """A walk of 200 rows, alone and as x beside the same walk with `bad` at row 120."""
    def cols():
        x = list(100.0 + np.cumsum(np.random.default_rng(4).normal(0.0, 1.0, 200)))
        xs = x[:]
        xs[120] = bad
        return x, xs
    return cols


# A held window, or a NaN, infinity or value past the 1e100 bound in a column: batch's road.
globals().update(fast_eligibility_tests([
    *[(name + "-held", make, lambda: [[2.0, 8.0, nan, 3.0, 1e101]], [(1.0,), (5.0,)], ())
      for name, make in [("Variance(3)", lambda: Variance(3)), ("Skewness(3)", lambda: Skewness(3)),
                         ("LinRegSlope(3)", lambda: LinRegSlope(3))]],
    *[(f"Skewness(5)-{bad}", lambda: Skewness(5), lambda bad=bad: spoiled_walk(bad)()[1:], (), ())
      for bad in [nan, inf, 1.0000000000000002e100, -1e101]],
    *[(f"PearsonCorrelation(5)-{bad}", lambda: PearsonCorrelation(5), spoiled_walk(bad), (), [(1.0, 2.0), (3.0, 1.0)])
      for bad in [nan, inf, 1.0000000000000002e100, -1e101]],
]))


def test_kernels_on_fresh_objects():
    x = list(100.0 + np.cumsum(np.random.default_rng(6).normal(0.0, 1.0, 500)))
    y = list(np.array(x) * 0.7 + np.random.default_rng(7).normal(0.0, 1.0, 500))
    x[7] = 1e100  # the bound itself is eligible
    for p in (3, 16, 20):
        s = Skewness(p)
        fast = s.batch_fast(x)
        assert all(math.isnan(v) for v in fast[: p - 1]) and s.is_ready()
        tail = Skewness(p)
        feed(tail, x[-p:])
        assert feed(s, [101.0, 99.5]) == feed(tail, [101.0, 99.5])
        c = PearsonCorrelation(p)
        fast = c.batch_fast(x, y)
        exact = PearsonCorrelation(p).batch(x, y)
        assert all(math.isnan(v) for v in fast[: p - 1])
        assert all(abs(a - b) <= 1e-12 for a, b in zip(fast[p - 1 :], exact[p - 1 :]))
    # Exactly `period` values, and fewer (left in the window, like batch).
    c = PearsonCorrelation(3)
    out = c.batch_fast([1.0, 2.0, 3.0], [2.0, 4.0, 5.0]).tolist()
    assert math.isnan(out[0]) and math.isnan(out[1]) and abs(out[2] - 0.9819805060619659) < 1e-15
    s = Skewness(4)
    assert all(math.isnan(v) for v in s.batch_fast([1.0, 2.0, 4.0]))
    assert s.update(8.0) == Skewness(4).batch([1.0, 2.0, 4.0, 8.0])[3]
    # Flat columns answer exactly 0 through the kernel; huge series correlate.
    assert set(Skewness(5).batch_fast([0.1] * 50)[4:]) == {0.0}
    big = [1e99 * v for v in (1, 5, 2, 8, 3, 9, 4, 10, 6, 7)] * 3
    got = PearsonCorrelation(6).batch_fast(big, [-2 * v for v in big])
    assert all(abs(v + 1.0) < 1e-12 for v in got[5:])
    with pytest.raises(ValueError, match="^x and y must be equal length$"):
        PearsonCorrelation(3).batch_fast([1.0, 2.0], [1.0])


def test_readiness_and_skipped_values():
    r = ROLLINGMINMAX(2)
    assert feed(r, [1, nan, 3]) == [None, None, 1.0]
    assert r.update(inf) is None and r.is_ready()
    r.reset()
    assert not r.is_ready()
    k = KendallTau(3)
    assert k.value is None
    feed_pairs(k, [(1, 2), (2, 4), (3, 5)])
    assert k.update(nan, 1.0) is None and k.value == 1.0 and k.is_ready()
    k.reset()
    assert k.value is None and not k.is_ready()
    e = SHANNONENT(3, 2)
    last = feed(e, [1, 2, 3])[-1]
    assert e.update(nan) is None and e.is_ready() and e.value == last
    jb = JARQUEBERA(4)
    ref = feed(JARQUEBERA(4), [1, 2, 3, 4, 10])
    assert feed(jb, [1, 2, 3, 4, nan, 10]) == ref[:4] + [None] + ref[4:]


def ref_entropy(window, bins):
    """The histogram's entropy as the class forms it, in plain Python: the
    positions (v - lo) / w, a position within the tie of the next whole one
    placed on it, the top bin taking the rest."""
    lo, hi = min(window), max(window)
    if lo >= hi:
        return 0.0
    scale = 1.0 if math.isfinite(hi - lo) else 0.5
    span = hi * scale - lo * scale
    w = span / bins
    big = max(abs(lo), abs(hi)) * scale
    tie = bins * 2.0 ** -53 * (8.0 * big / span + 16.0)
    counts = [0] * bins
    for v in window:
        q = (v * scale - lo * scale) / w
        k = 0 if not q > 0.0 else 2**64 - 1 if q >= 2.0**64 else int(q)
        if float(k) + 1.0 - q <= tie:
            k = (k + 1) % 2**64
        counts[min(k, bins - 1)] += 1
    h = 0.0
    for c in counts:
        if c:
            p = c / len(window)
            h = h - math.log2(p) * p
    return h


@pytest.mark.parametrize("unit", [1.0, 0.01, 5e-324, 1e300])
def test_shannon_entropy_is_the_plain_histogram(unit):
    # Whole multiples of a unit (bin edges met exactly or as decimals), the
    # unit down to the smallest subnormal, where the bin width is subnormal
    # or 0, and up to spans that overflow.
    rng = np.random.default_rng(23)
    xs = [float(v) * unit for v in rng.integers(-40, 40, 400)]
    for period, bins in ((20, 8), (10, 50), (5, 2)):
        got = feed(SHANNONENT(period, bins), xs)
        due = [None] * (period - 1) + [ref_entropy(xs[i - period + 1:i + 1], bins) for i in range(period - 1, len(xs))]
        assert [None if v is None else bits(v) for v in got] == [None if v is None else bits(v) for v in due]


def test_pair_batches_refuse_unequal_columns_before_any_pair():
    for cls in (PearsonCorrelation, SpearmanCorrelation, KendallTau):
        obj = cls(2)
        obj.update(1.0, 2.0)
        with pytest.raises(ValueError, match="^x and y must be equal length$"):
            obj.batch([1.0, 2.0, 3.0], [1.0, 2.0, 3.0, 4.0])
        assert obj.update(2.0, 5.0) == 1.0


def test_midprice_batch_rows():
    m = MIDPRICE(2)
    with pytest.raises(ValueError, match="^high, low, close must be equal length$"):
        m.batch([1.0] * 3, [1.0] * 3, [1.0] * 2)
    assert not m.is_ready()
    with pytest.raises(ValueError) as info:
        m.batch([10.0, 12.0, 5.0], [8.0, 9.0, 4.0], [9.0, 10.0, 6.0])
    assert str(info.value) == invalid_candle("high must be >= open and >= close")
    assert m.is_ready()  # the rows before the bad one were applied
    assert m.update({"open": 11, "high": 14, "low": 10, "close": 12, "volume": 0}) == 11.5
    assert MIDPRICE(2).batch([10.0, 12.0], [8.0, 9.0], [9.0, 10.0]).tolist()[1] == 10.0
    assert MIDPRICE(1).update((9.5, 12.0, 9.0, 10.0, 0.0, 0)) == 10.5


# ---------------------------------------------------------------- lap roads of batch

# The windows rebuilt every `period` values run their batch eight laps at a
# time; these columns put hazards where those groups of 8 * period values
# begin and end (the first lap of a fresh object starts at `period`) and
# inside them: gaps, a flat stretch as long as the window, an outlier, values
# beyond the range the lanes take (1e90, 1e-90) and squares that overflow.
def hazard_column(n, p, seed):
    rng = np.random.default_rng(seed)
    x = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    g = 8 * p
    spots = [p + k * g + d for k in (1, 4, 7, 10) for d in (-1, 0, 1)]
    for i, v in zip(spots, [nan, inf, 1e90, -inf, 1e-90, 0.0, -0.0, 1e12, 1e200] * n):
        if i < n:
            x[i] = v
    x[p + 2 * g + 3 : p + 2 * g + 3 + p] = 4.25
    x[p + 5 * g - p // 2 : p + 5 * g + p] = np.round(x[p + 5 * g - p // 2 : p + 5 * g + p])
    return x


LAP_CLASSES = [Variance, LinearRegression, TSF, LinRegSlope, LinRegAngle, LINEARREG_INTERCEPT, RSquared]


@pytest.mark.parametrize("cls", LAP_CLASSES, ids=lambda c: c.__name__)
@pytest.mark.parametrize("p", [2, 7, 14, 20, 33])
def test_lap_batch_equals_update_bit_for_bit(cls, p):
    n = 12 * 8 * p + 3 * p + 5
    x = hazard_column(n, p, p)
    for before, cuts in ((0, [n]), (p - 1, [n // 3, n]), (3 * p + 2, [8 * p + 1, 5 * 8 * p, n])):
        a, b = cls(p), cls(p)
        warm = list(50.0 + np.arange(before) % 7)
        feed(a, warm)
        feed(b, warm)
        want = [nan if v is None else v for v in feed(a, x)]
        got, start = [], 0
        for k, cut in enumerate(cuts):
            part = x[start:cut]
            got += list(b.batch(part if k % 2 else array("d", part)))
            start = cut
        assert [bits(v) for v in got] == [bits(v) for v in want]
        tail = list(100.0 + np.arange(2 * p) % 5)
        assert [None if v is None else bits(v) for v in feed(a, tail)] == \
               [None if v is None else bits(v) for v in feed(b, tail)]


def test_lap_batch_on_a_long_clean_column():
    x = 100.0 + np.cumsum(np.random.default_rng(21).normal(0.0, 1.0, 20_000))
    y = x * 0.3 + np.random.default_rng(22).normal(0.0, 1.0, 20_000)
    for cls in LAP_CLASSES:
        ref = cls(20)
        want = [nan if v is None else v for v in feed(ref, x)]
        assert [bits(v) for v in cls(20).batch(x)] == [bits(v) for v in want], cls.__name__
    ref = PearsonCorrelation(20)
    want = [nan if v is None else v for v in feed_pairs(ref, zip(x, y))]
    assert [bits(v) for v in PearsonCorrelation(20).batch(x, y)] == [bits(v) for v in want]


# ---------------------------------------------------------------- constructor rules

def ip(text):
    return invalid_period(text)


globals().update(refusal_tests([
    ("Variance(0)", lambda: Variance(0), ValueError, PERIOD_ZERO),
    ("ZScore(max+1)", lambda: ZScore(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("CoefficientOfVariation(0)", lambda: CoefficientOfVariation(0), ValueError, PERIOD_ZERO),
    ("Skewness(2)", lambda: Skewness(2), ValueError, ip("skewness needs period >= 3")),
    ("Skewness(0)", lambda: Skewness(0), ValueError, ip("skewness needs period >= 3")),
    ("Kurtosis(3)", lambda: Kurtosis(3), ValueError, ip("kurtosis needs period >= 4")),
    ("Kurtosis(max+1)", lambda: Kurtosis(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("LINEARREG_INTERCEPT(1)", lambda: LINEARREG_INTERCEPT(1), ValueError,
     ip("linear regression intercept needs period >= 2")),
    ("LinRegSlope(0)", lambda: LinRegSlope(0), ValueError, ip("linear regression slope needs period >= 2")),
    ("LinRegAngle(1)", lambda: LinRegAngle(1), ValueError, ip("linear regression slope needs period >= 2")),
    ("RSquared(1)", lambda: RSquared(1), ValueError, ip("R\u00b2 needs period >= 2")),
    ("TSF(0)", lambda: TSF(0), ValueError, ip("time series forecast needs period >= 2")),
    ("LinearRegression(1)", lambda: LinearRegression(1), ValueError, ip("linear regression needs period >= 2")),
    ("StandardError(2)", lambda: StandardError(2), ValueError, ip("standard error needs period >= 3")),
    ("DetrendedStdDev(1)", lambda: DetrendedStdDev(1), ValueError, ip("detrended stddev needs period >= 2")),
    ("TSF(max+1)", lambda: TSF(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("RollingQuantile(0, 2)", lambda: RollingQuantile(0, 2.0), ValueError, PERIOD_ZERO),
    ("RollingQuantile(q=1.5)", lambda: RollingQuantile(20, 1.5), ValueError,
     invalid_parameter("rolling quantile must be a finite value in [0.0, 1.0]")),
    ("RollingQuantile(q=-0.1)", lambda: RollingQuantile(20, -0.1), ValueError,
     invalid_parameter("rolling quantile must be a finite value in [0.0, 1.0]")),
    ("RollingQuantile(q=nan)", lambda: RollingQuantile(20, nan), ValueError,
     invalid_parameter("rolling quantile must be a finite value in [0.0, 1.0]")),
    ("RollingQuantile(q='a')", lambda: RollingQuantile(20, "a"), TypeError, None),
    ("RollingIqr(max+1)", lambda: RollingIqr(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("MedianAbsoluteDeviation(0)", lambda: MedianAbsoluteDeviation(0), ValueError, PERIOD_ZERO),
    ("MIDPRICE(0)", lambda: MIDPRICE(0), ValueError, PERIOD_ZERO),
    ("MIDPOINT(max+1)", lambda: MIDPOINT(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("ROLLINGMINMAX(1)", lambda: ROLLINGMINMAX(1), ValueError, ip("min-max scaler needs period >= 2")),
    ("ROLLINGMINMAX(0)", lambda: ROLLINGMINMAX(0), ValueError, PERIOD_ZERO),
    ("RollingPercentileRank(0)", lambda: RollingPercentileRank(0), ValueError, PERIOD_ZERO),
    ("SHANNONENT(bins=0)", lambda: SHANNONENT(20, 0), ValueError, PERIOD_ZERO),
    ("SHANNONENT(0)", lambda: SHANNONENT(0, 8), ValueError, PERIOD_ZERO),
    ("SHANNONENT(bins=1)", lambda: SHANNONENT(20, 1), ValueError, ip("Shannon entropy needs bins >= 2")),
    ("SHANNONENT(bins=max+1)", lambda: SHANNONENT(20, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("SAMPLEENT(3, 2)", lambda: SAMPLEENT(3, 2), ValueError, ip("sample entropy needs period >= m + 2")),
    ("SAMPLEENT(m=0)", lambda: SAMPLEENT(20, 0), ValueError, PERIOD_ZERO),
    ("SAMPLEENT(m=huge)", lambda: SAMPLEENT(5, 2**64 - 1), ValueError, ip("sample entropy needs period >= m + 2")),
    ("SAMPLEENT(r=0)", lambda: SAMPLEENT(20, 2, 0.0), ValueError,
     invalid_parameter("sample entropy r_factor must be finite and positive")),
    ("SAMPLEENT(r=-0.1)", lambda: SAMPLEENT(20, 2, -0.1), ValueError,
     invalid_parameter("sample entropy r_factor must be finite and positive")),
    ("SAMPLEENT(r=inf)", lambda: SAMPLEENT(20, 2, inf), ValueError,
     invalid_parameter("sample entropy r_factor must be finite and positive")),
    ("JARQUEBERA(3)", lambda: JARQUEBERA(3), ValueError, ip("Jarque-Bera needs period >= 4")),
    ("JARQUEBERA(0)", lambda: JARQUEBERA(0), ValueError, PERIOD_ZERO),
    ("Autocorrelation(lag=0)", lambda: Autocorrelation(20, 0), ValueError, ip("autocorrelation lag must be >= 1")),
    ("Autocorrelation(5, 5)", lambda: Autocorrelation(5, 5), ValueError, ip("autocorrelation needs period > lag")),
    ("Autocorrelation(0)", lambda: Autocorrelation(0), ValueError, ip("autocorrelation needs period > lag")),
    ("HurstExponent(chunks=1)", lambda: HurstExponent(100, 1), ValueError, ip("Hurst chunks must be >= 2")),
    ("HurstExponent(7)", lambda: HurstExponent(7), ValueError, ip("Hurst period must be >= 2 * chunks")),
    ("HurstExponent(chunks=max+1)", lambda: HurstExponent(2**64 - 1, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("LogReturn(0)", lambda: LogReturn(0), ValueError, PERIOD_ZERO),
    ("LogReturn(max+1)", lambda: LogReturn(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("PearsonCorrelation(1)", lambda: PearsonCorrelation(1), ValueError, ip("pearson correlation needs period >= 2")),
    ("PearsonCorrelation(max+1)", lambda: PearsonCorrelation(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("SpearmanCorrelation(0)", lambda: SpearmanCorrelation(0), ValueError,
     ip("spearman correlation needs period >= 2")),
    ("KendallTau(1)", lambda: KendallTau(1), ValueError, ip("Kendall tau needs period >= 2")),
    ("Variance(-1)", lambda: Variance(-1), OverflowError, None),
    ("Variance(1.5)", lambda: Variance(1.5), TypeError, None),
    # Windows far above the window limit: refused before anything is allocated.
    ("SHANNONENT(2**62)", lambda: SHANNONENT(2**62, 8), ValueError, MAX_PERIOD_TEXT),
    ("SHANNONENT(2**64-1)", lambda: SHANNONENT(2**64 - 1, 8), ValueError, MAX_PERIOD_TEXT),
    ("SAMPLEENT(2**62)", lambda: SAMPLEENT(2**62, 2), ValueError, MAX_PERIOD_TEXT),
    ("Autocorrelation(2**62)", lambda: Autocorrelation(2**62, 1), ValueError, MAX_PERIOD_TEXT),
    ("Autocorrelation(2**64-1)", lambda: Autocorrelation(2**64 - 1, 1), ValueError, MAX_PERIOD_TEXT),
    ("HurstExponent(2**62)", lambda: HurstExponent(2**62, 4), ValueError, MAX_PERIOD_TEXT),
    *[(f"{cls.__name__}(max+1)", (lambda c=cls, a=args: c(MAX_PERIOD + 1, *a)), ValueError, MAX_PERIOD_TEXT)
      for cls, args in ((SHANNONENT, (8,)), (SAMPLEENT, (2,)), (Autocorrelation, (1,)), (HurstExponent, (4,)))],
]))

globals().update(accepted_tests([
    ("Variance(max)", lambda: Variance(MAX_PERIOD), "period", MAX_PERIOD),
    ("Skewness(3)", lambda: Skewness(3), "warmup_period", 3),
    ("Kurtosis(max)", lambda: Kurtosis(MAX_PERIOD), "period", MAX_PERIOD),
    ("StandardError(3)", lambda: StandardError(3), "period", 3),
    ("DetrendedStdDev(2)", lambda: DetrendedStdDev(2), "period", 2),
    ("RSquared(2)", lambda: RSquared(2), "period", 2),
    ("RollingQuantile(q=-0.0)", lambda: RollingQuantile(5, -0.0), "quantile", 0.0),
    ("RollingQuantile(q=1)", lambda: RollingQuantile(5, 1.0), "quantile", 1.0),
    ("ROLLINGMINMAX(2)", lambda: ROLLINGMINMAX(2), "period", 2),
    ("SHANNONENT(bins=max)", lambda: SHANNONENT(20, MAX_PERIOD), "params", (20, MAX_PERIOD)),
    ("SHANNONENT()", lambda: SHANNONENT(), "params", (20, 8)),
    ("SAMPLEENT()", lambda: SAMPLEENT(), "params", (20, 2, 0.2)),
    ("SAMPLEENT(4, 2)", lambda: SAMPLEENT(4, 2), "warmup_period", 4),
    ("SAMPLEENT(r=5e-324)", lambda: SAMPLEENT(20, 2, 5e-324), "params", (20, 2, 5e-324)),
    ("HurstExponent(8, 4)", lambda: HurstExponent(8, 4), "chunks", 4),
    ("HurstExponent()", lambda: HurstExponent(), "period", 100),
    ("Autocorrelation()", lambda: Autocorrelation(), "lag", 1),
    ("LogReturn()", lambda: LogReturn(), "warmup_period", 2),
    ("LogReturn(max)", lambda: LogReturn(MAX_PERIOD), "period", MAX_PERIOD),
    ("JARQUEBERA(max)", lambda: JARQUEBERA(MAX_PERIOD), "period", MAX_PERIOD),
    ("PearsonCorrelation(max)", lambda: PearsonCorrelation(MAX_PERIOD), "period", MAX_PERIOD),
    ("KendallTau(2)", lambda: KendallTau(2), "period", 2),
    ("SpearmanCorrelation(max)", lambda: SpearmanCorrelation(MAX_PERIOD), "warmup_period", MAX_PERIOD),
]))


# ---------------------------------------------------------------- surface

SURFACE = [
    (Variance(), "Variance(period=20)", "Variance"),
    (CoefficientOfVariation(), "CoefficientOfVariation(period=20)", "CoefficientOfVariation"),
    (ZScore(), "ZScore(period=20)", "ZScore"),
    (Skewness(), "Skewness(period=20)", "Skewness"),
    (Kurtosis(), "Kurtosis(period=20)", "Kurtosis"),
    (LINEARREG_INTERCEPT(), "LINEARREG_INTERCEPT(period=14)", "LINEARREG_INTERCEPT"),
    (LinRegSlope(), "LinRegSlope(period=14)", "LinRegSlope"),
    (LinRegAngle(), "LinRegAngle(period=14)", "LinRegAngle"),
    (RSquared(), "RSquared(period=14)", "RSquared"),
    (TSF(), "TSF(period=14)", "TSF"),
    (LinearRegression(), "LinearRegression(period=14)", "LinearRegression"),
    (StandardError(), "StandardError(period=14)", "StandardError"),
    (DetrendedStdDev(), "DetrendedStdDev(period=14)", "DetrendedStdDev"),
    (RollingQuantile(), "RollingQuantile(period=20, quantile=0.5)", "RollingQuantile"),
    (RollingQuantile(7, 1.0), "RollingQuantile(period=7, quantile=1)", "RollingQuantile"),
    (RollingIqr(), "RollingIqr(period=14)", "RollingIqr"),
    (MedianAbsoluteDeviation(), "MedianAbsoluteDeviation(period=20)", "MedianAbsoluteDeviation"),
    (MIDPRICE(), "MIDPRICE(period=14)", "MIDPRICE"),
    (MIDPOINT(), "MIDPOINT(period=14)", "MIDPOINT"),
    (ROLLINGMINMAX(), "ROLLINGMINMAX(period=20)", "RollingMinMaxScaler"),
    (RollingPercentileRank(), "RollingPercentileRank(period=14)", "RollingPercentileRank"),
    (SHANNONENT(), "SHANNONENT(period=20, bins=8)", "ShannonEntropy"),
    (SAMPLEENT(), "SAMPLEENT(period=20, m=2, r_factor=0.2)", "SampleEntropy"),
    (JARQUEBERA(), "JARQUEBERA(period=20)", "JarqueBera"),
    (Autocorrelation(), "Autocorrelation(period=20, lag=1)", "Autocorrelation"),
    (HurstExponent(), "HurstExponent(period=100, chunks=4)", "HurstExponent"),
    (LogReturn(), "LogReturn(period=1)", "LogReturn"),
    (PearsonCorrelation(), "PearsonCorrelation(period=20)", "PearsonCorrelation"),
    (SpearmanCorrelation(), "SpearmanCorrelation(period=20)", "SpearmanCorrelation"),
    (KendallTau(), "KendallTau(period=20)", "KendallTau"),
]


@pytest.mark.parametrize("obj, text, name", SURFACE, ids=[s[1] for s in SURFACE])
def test_repr_name_and_signatures(obj, text, name):
    cls = type(obj)
    assert repr(obj) == text and obj.name() == name
    assert cls.__module__ == "brenzo._brenzo"
    assert cls.__doc__ in (None, "")
    pair = cls in (PearsonCorrelation, SpearmanCorrelation, KendallTau)
    if pair:
        assert cls.update.__text_signature__ == "($self, x, y)"
        assert cls.batch.__text_signature__ == "($self, x, y)"
        assert cls.batch.__doc__ == "Batch over two equally-sized series."
    elif cls is MIDPRICE:
        assert cls.update.__text_signature__ == "($self, candle)"
        assert cls.batch.__text_signature__ == "($self, high, low, close)"
        assert cls.batch.__doc__ == "Batch over input columns: high, low, close (all 1-D, equal length)."
    else:
        assert cls.update.__text_signature__ == "($self, value)"
        assert cls.batch.__text_signature__ == "($self, prices)"
        assert cls.batch_fast.__text_signature__ == "($self, prices)"
    no_fast = cls in (MIDPRICE, SpearmanCorrelation, KendallTau)
    assert hasattr(cls, "batch_fast") == (not no_fast)


def test_argument_errors_name_the_argument():
    def named(arg):  # by the note, which older interpreters drop
        return arg if ARGUMENT_NOTES else None

    with pytest.raises(TypeError, match=named("value")):
        Variance(3).update("a")
    with pytest.raises(TypeError, match=named("y")):
        PearsonCorrelation(3).update(1.0, "b")
    with pytest.raises(TypeError):
        Variance(3).batch("abc")
    with pytest.raises(TypeError, match=named("x")):
        KendallTau(3).batch(object(), [1.0])



# ---- the reference sentences ----

@pytest.mark.parametrize("values, expected", [
    ([3.0, 3.0, 3.0], 0.5),
    ([1.0, 5.0, 3.0, 3.0, 3.0], 0.5),        # a halt after motion: the window holds 3, 3, 3
    ([92.12, 92.12, 92.12], 0.5),            # the window's largest and smallest are one value at any price
    ([0.3, 0.3, 0.3], 0.5),
    ([3.0, 3.0, 4.0], 1.0),                  # controls: the newest value at the top, at the bottom
    ([3.0, 3.0, 2.0], 0.0),
])
def test_min_max_scaling_of_a_window_of_equal_values_is_one_half(values, expected):
    s = ROLLINGMINMAX(3)
    assert [s.update(v) for v in values][-1] == expected


@pytest.mark.parametrize("values, expected", [
    ([100.0] * 7, 0.0),
    ([92.12] * 7, 0.0),
    ([33.33] * 7, 0.0),
    ([1234.567] * 7, 0.0),
    ([90.0, 110.0, 100.0, 100.0, 100.0, 100.0, 100.0], 0.0),   # a halt after motion: the window holds 100 only
    ([90.17, 110.3, 92.12, 92.12, 92.12, 92.12, 92.12], 0.0),  # the same at a price whose sums round
    # control, by hand: four 100s and a 101 have mean 100.2, m2 = (4 * 0.04 + 0.64) / 5 = 4/25 and
    # m3 = (4 * -0.008 + 0.512) / 5 = 12/125, so the skewness is (12/125) / (4/25)^(3/2) = 3/2
    ([100.0, 100.0, 100.0, 100.0, 101.0], 1.5),
])
def test_skewness_of_a_window_of_equal_values_is_zero(values, expected):
    s = Skewness(5)
    got = [s.update(v) for v in values][-1]
    assert got == expected if expected == 0.0 else got == pytest.approx(expected, rel=1e-12)


# ---- a bounce between two prices after a walk ----

def bounce_after_walk(seed, walk, bounce=60, tick=0.01):
    """A walk in cents near 5,500, then a quote bouncing between two prices a
    tick apart (the walk's length moves the bounce across the sums' rebuild
    schedule). Answers the column and where the bounce starts."""
    rng = np.random.default_rng(seed)
    w = [round(float(v), 2) for v in 5500.0 + np.cumsum(rng.normal(0.0, 1.0, walk))]
    lo = round(w[-1] + float(rng.normal(0.0, 5.0)), 2)
    hi = round(lo + tick, 2)
    return w + [hi if i % 2 else lo for i in range(bounce)], walk


def exact_moments(w):
    """Mean and central moments 2, 3, 4 of the exact doubles, as fractions."""
    q = [Fraction(v) for v in w]
    m = sum(q) / len(q)
    return m, *(sum((v - m) ** k for v in q) / len(q) for k in (2, 3, 4))


def exact_root(f):
    """sqrt of a fraction, correctly enough rounded for 1e-15 comparisons."""
    return math.sqrt(f.numerator) / math.sqrt(f.denominator)


@pytest.mark.parametrize("walk", [300, 307, 316])
def test_bounce_after_walk_answers_the_exact_moments(walk):
    x, start = bounce_after_walk(walk, walk)
    n = 20
    got = {k: k(n).batch(x) for k in (Kurtosis, Skewness, ZScore)}
    for k, out in got.items():
        o = k(n)
        assert [o.update(v) for v in x][-1] == out[-1]
    for i in range(start + n - 1, len(x)):
        m, m2, m3, m4 = exact_moments(x[i - n + 1:i + 1])
        # Two values, n / 2 of each: excess kurtosis -2, skewness 0, z +-1.
        assert m4 / m2**2 - 3 == -2 and m3 == 0
        assert abs(got[Kurtosis][i] + 2.0) <= 1e-15
        assert abs(got[Skewness][i]) <= 1e-15
        want_z = float((Fraction(x[i]) - m)) / exact_root(m2)
        assert abs(want_z) == 1.0
        # The z-score's distance x - mean is taken at the price's level: the
        # mean's own rounding (half a unit of 5,500's last place against a
        # deviation of half a cent) leaves a fresh instance up to 1e-10 off.
        fresh = ZScore(n).batch(x[i - n + 1:i + 1])[-1]
        assert abs(got[ZScore][i] - fresh) <= 1e-15 and abs(got[ZScore][i] - want_z) <= 2e-10
    # Two legs bouncing in phase (the second exactly half the first).
    y = [v * 0.5 for v in x]
    r = PearsonCorrelation(n).batch(x, y)
    assert all(abs(r[i] - 1.0) <= 1e-15 for i in range(start + n - 1, len(x)))


def test_tii_deviation_from_an_exact_mean_is_none():
    # TII(3, 1): each window's newest value above (100), below (0) or at
    # (50) the window's mean, decided on the exact doubles.
    x = [0.1, 0.7, 0.2, 135.0, 133.0, 134.0]
    want = []
    for i in range(2, len(x)):
        w = [Fraction(v) for v in x[i - 2:i + 1]]
        d = w[-1] - sum(w) / 3
        want.append(100.0 if d > 0 else 0.0 if d < 0 else 50.0)
    assert want == [0.0, 100.0, 100.0, 50.0]
    assert list(TII(3, 1).batch(x))[2:] == want
    t = TII(3, 1)
    assert [t.update(v) for v in x][2:] == want


def test_skewness_fast_on_a_halt_at_an_awkward_price():
    rng = np.random.default_rng(4)
    x = 92.0 + np.cumsum(rng.normal(0.0, 0.5, 3000))
    for at in (500, 1700, 2600):
        x[at:at + 40] = 92.12
    n = 16
    fast = Skewness(n).batch_fast(x)
    flat = [i for i in range(n - 1, len(x)) if len(set(x[i - n + 1:i + 1])) == 1]
    assert len(flat) == 3 * (40 - n + 1)
    assert all(fast[i] == 0.0 for i in flat)


class PlainSkewness:
    """Skewness's step with the plain readout, in the step's order: power sums
    about an anchor, rebuilt about the window's mean every n values and
    recomputed so off schedule where their guard says (a window that has just
    gone flat or to two values, a spread fallen below 2^-13 n of the largest
    sum of squares held since the last recompute, once until the next), then
    (m3 - 3 m1 m2 + 2 m1^3) / var^1.5. `ratio`: that largest sum of squares
    over n var, the scale of the readout's rounding."""

    TOL = 2.0**-13

    def __init__(self, n):
        self.n = n
        self.window = deque()
        self.anchor, self.anchored, self.since = 0.0, False, 0
        self.s1 = self.s2 = self.s3 = 0.0
        self.last, self.run = 0.0, 0   # the newest value and its run of equal values
        self.other, self.two = 0.0, 0  # the run of values taking at most two values
        self.floor, self.idle = 0.0, False
        self.ratio = math.nan

    def recompute(self):
        m = len(self.window)
        mean = self.window[-1]
        if self.run < m:
            total = 0.0
            for v in self.window:
                total = total + v
            mean = total / m
        self.anchor, self.anchored = mean, True
        a = b = c = 0.0
        for v in self.window:
            e = v - mean
            a, b, c = a + e, b + e * e, c + e * e * e
        self.s1, self.s2, self.s3 = a, b, c
        self.floor = b * (m * self.TOL)
        self.idle = b * m - a * a < self.floor

    def update(self, x):
        n = self.n
        same = x == self.last
        if same or x == self.other or self.run + 2 > n:
            start = self.two if same or x == self.other else self.run
            self.other = self.other if same else self.last
            self.two = start + (start <= n)
        else:
            self.other, self.two = self.last, self.run + 1
        self.run = self.run + (self.run <= n) if self.run and same else 1
        self.last = x
        if len(self.window) == n:
            d = self.window.popleft() - self.anchor
            self.s1, self.s2, self.s3 = self.s1 - d, self.s2 - d * d, self.s3 - d * d * d
        self.window.append(x)
        if not self.anchored:
            self.anchor, self.anchored = x, True
        d = x - self.anchor
        self.s1, self.s2, self.s3 = d + self.s1, d * d + self.s2, d * d * d + self.s3
        self.floor = max(self.floor, self.s2 * (n * self.TOL))
        self.since += 1
        if self.since >= n:
            self.recompute()
            self.since = 0
        if len(self.window) < n:
            return None
        lost = self.s2 * n - self.s1 * self.s1 < self.floor
        if self.run == n or (self.two == n and n >= 3) or (lost and not self.idle):
            self.recompute()
        m1, m2, m3 = self.s1 / n, self.s2 / n, self.s3 / n
        var = max(m2 - m1 * m1, 0.0)
        if var == 0.0:
            self.ratio = math.inf
            return 0.0
        self.ratio = self.floor / (n * self.TOL) / (n * var)
        mu3 = (m3 - (3.0 * m1) * m2) + ((m1 + m1) * m1) * m1
        return mu3 / (math.sqrt(var) * var)


def plain_readouts(x, n) -> tuple:
    """PlainSkewness(n) over x: its answers, and its ratio at each."""
    plain = PlainSkewness(n)
    want, ratios = [], []
    for v in x:
        want.append(plain.update(v))
        ratios.append(plain.ratio)
    return want, ratios


def exact_skewness_column(x, n) -> list:
    """The population skewness of every full window of the exact doubles x
    (None before): with the values as integers X (x times a common power of
    two), m3 / m2^1.5 = (n^2 S3 - 3 n S1 S2 + 2 S1^3) / (n S2 - S1^2)^1.5 of
    the window's exact power sums S1, S2, S3, rounded at the end."""
    scale = max(Fraction(v).denominator for v in x)
    X = [int(Fraction(v) * scale) for v in x]
    out, s1, s2, s3 = [None] * len(X), 0, 0, 0
    for i, v in enumerate(X):
        s1, s2, s3 = s1 + v, s2 + v * v, s3 + v**3
        if i >= n:
            u = X[i - n]
            s1, s2, s3 = s1 - u, s2 - u * u, s3 - u**3
        if i >= n - 1:
            c2 = n * s2 - s1 * s1
            c3 = n * n * s3 - 3 * n * s1 * s2 + 2 * s1**3
            out[i] = 0.0 if c2 == 0 else float(Fraction(c3, c2)) / math.sqrt(c2)
    return out


def plain_rounding(n, ratio) -> float:
    """A bound of the plain readout's rounding: the sums' residue and the
    anchor's distance cost the skewness some sqrt(n) ratio^1.5 units of
    2^-53 (up to 9 of them on walks, cents and coins)."""
    return 2.0**-48 * math.sqrt(n) * max(ratio, 1.0) ** 1.5


def log_walk(rows, seed):
    rng = np.random.default_rng(seed)
    return list(100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.01, rows))))


def cents_walk(rows, seed):
    """Closes in cents near 20.00, steps of a few cents, a fifth repeated."""
    rng = np.random.default_rng(seed)
    steps = np.maximum(1, np.round(np.abs(rng.normal(0.0, 2.0, rows)))) * np.where(rng.random(rows) < 0.5, 1, -1)
    steps[rng.random(rows) < 0.2] = 0
    return [float(c) / 100.0 for c in 2000 + np.cumsum(steps)]


def coin_walk(rows, seed):
    """A coin near 2.5e-5 on a grid of 1e-8."""
    rng = np.random.default_rng(seed)
    return [float(t) * 1e-8 for t in 2500 + np.cumsum(rng.integers(-2, 3, rows))]


@pytest.mark.parametrize("n, data, quiet", [
    (3, lambda: log_walk(3000, 1), 0), (3, lambda: log_walk(3000, 2), 2), (3, lambda: cents_walk(3000, 3), 0),
    (5, lambda: log_walk(3000, 4), 0),
    (16, lambda: log_walk(20000, 1), 0), (16, lambda: log_walk(20000, 2), 0), (16, lambda: cents_walk(20000, 5), 0),
    (20, lambda: cents_walk(20000, 6), 0), (20, lambda: coin_walk(20000, 12), 0), (50, lambda: log_walk(20000, 10), 0),
], ids=["walk-3a", "walk-3b", "cents-3", "walk-5", "walk-16a", "walk-16b", "cents-16", "cents-20", "coin-20",
        "walk-50"])
def test_skewness_on_ordinary_data_is_the_plain_readout(n, data, quiet):
    # Each table holds windows whose sums held 64 n var and more since their
    # last recompute (a tight window after a wider one, or far from its
    # anchor), as ordinary data do, and `quiet` windows over 2048 n var: none
    # of 8 values or more, two of three values in one walk (a short window's
    # own spread). The answer is the plain readout's, bit for bit, and the
    # definition's within that readout's rounding.
    x = data()
    want, ratios = plain_readouts(x, n)
    got = list(Skewness(n).batch(x))
    assert sum(r > 64.0 for r in ratios[n - 1:]) >= 3
    assert sum(2048.0 < r < math.inf for r in ratios[n - 1:]) == quiet
    assert [bits(v) for v in got[n - 1:]] == [bits(v) for v in want[n - 1:]]
    exact = exact_skewness_column(x, n)
    for i in range(n - 1, len(x)):
        assert abs(got[i] - exact[i]) <= plain_rounding(n, ratios[i]), i


def quiet_tail_after_a_walk(seed):
    """A walk near 5,500, then closes a few cents apart; where the tail starts."""
    walk = list(random_walk(300, seed=seed) * 55.0)
    last = walk[-1]
    return walk + [last + d for d in [0.0, 0.01, 0.03] * 20 + [0.02, 0.0, 0.05, 0.01] * 10], len(walk)


@pytest.mark.parametrize("n, seed, blurred", [
    (16, 7, True), (16, 144, True), (24, 83, True),
    (16, 8, False), (8, 8, False), (7, 8, False), (5, 9, False),
])
def test_skewness_of_a_quiet_tail_after_a_walk(n, seed, blurred):
    # Once the walk has left the window, the sums kept since it (their
    # residue, their anchor) may blur the tail's third moment. Where they held
    # far more than ordinary windows reach (over 2048 n var), the plain
    # readout is some 1e-10 off: the answer is the exact data's, on update
    # and batch alike. Where they held no more than ordinary windows do, the
    # answer is the plain readout's, as there.
    x, k = quiet_tail_after_a_walk(seed)
    got = list(Skewness(n).batch(x))
    s = Skewness(n)
    stepped = [s.update(v) for v in x]
    assert [bits(v) for v in stepped[n - 1:]] == [bits(v) for v in got[n - 1:]]
    want, ratios = plain_readouts(x, n)
    exact = exact_skewness_column(x, n)
    tail = range(k + n - 1, len(x))
    assert (max(ratios[i] for i in tail) > 2048.0) == blurred
    if blurred:
        assert max(abs(want[i] - exact[i]) for i in tail) > 1e-11
        for i in tail:
            assert abs(got[i] - exact[i]) <= 1e-13, i
    else:
        assert [bits(v) for v in got[n - 1:]] == [bits(v) for v in want[n - 1:]]
        for i in tail:
            assert abs(got[i] - exact[i]) <= plain_rounding(n, ratios[i]), i


# ---- SHANNONENT: values on a bin's edge ----

def exact_entropy(values, period, bins):
    """SHANNONENT on rationals: bin floor(bins * (v - lo) / (hi - lo)), the top
    edge in the last bin; the entropy of the counts in bits."""
    out = []
    for i in range(len(values)):
        if i + 1 < period:
            out.append(math.nan)
            continue
        w = values[i + 1 - period: i + 1]
        lo, hi = min(w), max(w)
        if lo == hi:
            out.append(0.0)
            continue
        counts = {}
        for v in w:
            k = min(math.floor(bins * (v - lo) / (hi - lo)), bins - 1)
            counts[k] = counts.get(k, 0) + 1
        out.append(-sum(k / period * math.log2(k / period) for k in counts.values()))
    return out


@pytest.mark.parametrize("period,bins", [(20, 8), (10, 50), (5, 4), (16, 3)])
def test_shannonent_values_on_a_bin_edge(period, bins):
    # A value on a bin's edge is in the bin above it, as the exact floor
    # places it: on a 0.05 grid (edges as decimals, rounded apart in binary)
    # and on a 1/64 grid times 3 and 5 (exact in binary, the quotient not);
    # before, SHANNONENT(10, 50) answered 3.121928 where 2.921928 is due.
    ticks = np.cumsum(np.random.default_rng(period + bins).integers(-3, 4, 800)) + 2000
    decimal = [Fraction(f"{t // 20}.{t % 20 * 5:02d}") for t in ticks]
    got = np.array(SHANNONENT(period, bins).batch(np.array([float(v) for v in decimal])))
    assert np.allclose(got, exact_entropy(decimal, period, bins), rtol=1e-13, atol=0, equal_nan=True)
    for factor in (1, 3, 5):
        binary = [Fraction(int(t), 64) * factor for t in ticks]
        got = np.array(SHANNONENT(period, bins).batch(np.array([float(v) for v in binary])))
        assert np.allclose(got, exact_entropy(binary, period, bins), rtol=1e-13, atol=0, equal_nan=True)
    k = 2.0 ** 20
    assert np.array_equal(np.array(SHANNONENT(period, bins).batch(np.array([float(v) * k for v in decimal]))),
                          np.array(SHANNONENT(period, bins).batch(np.array([float(v) for v in decimal]))),
                          equal_nan=True)


# ---- RSquared: a bounce between two prices after a walk ----

def test_r_squared_of_a_bounce_after_a_walk_is_the_windows_own():
    # r squared of the line through a window of two prices, from the exact data: the walk's sums must
    # leave nothing behind once the window holds only the bounce (their residue rivals a tick's spread).
    rng = np.random.default_rng(13)
    walk = 5500.0 + np.cumsum(rng.normal(0.0, 0.5, 400))
    bounce = np.asarray([5500.0 + (0.01 if (i % 2) ^ (i // 29 % 2) else 0.0) for i in range(300)])
    x = np.concatenate([walk, bounce])
    n = 14
    got = np.asarray(RSquared(n).batch(x))
    fresh = np.asarray(RSquared(n).batch(bounce))
    k = len(walk)
    for i in range(k + n - 1, len(x)):
        ys = [Fraction(v) for v in x[i - n + 1:i + 1].tolist()]
        mx, my = Fraction(n - 1, 2), sum(ys) / n
        sxy = sum((j - mx) * (y - my) for j, y in enumerate(ys))
        sxx = sum((j - mx) ** 2 for j in range(n))
        syy = sum((y - my) ** 2 for y in ys)
        want = float(sxy * sxy / (sxx * syy))
        assert abs(got[i] - want) <= 1e-13, i
        assert abs(got[i] - fresh[i - k]) <= 1e-13, i
