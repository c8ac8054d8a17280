"""Risk and performance ratios: contract harness plus each class's values,
errors and edges, against plain references written here."""
import math
import statistics
from fractions import Fraction
from array import array

import numpy as np
import pytest

from brenzo import (
    Alpha,
    AverageDrawdown,
    BurkeRatio,
    CalmarRatio,
    CommonSenseRatio,
    ConditionalValueAtRisk,
    DrawdownDuration,
    Expectancy,
    GainLossRatio,
    GainToPainRatio,
    InformationRatio,
    KellyCriterion,
    KRatio,
    M2Measure,
    MartinRatio,
    MaxDrawdown,
    OmegaRatio,
    PainIndex,
    ProfitFactor,
    RecoveryFactor,
    SharpeRatio,
    SortinoRatio,
    SterlingRatio,
    TailRatio,
    TreynorRatio,
    UpsidePotentialRatio,
    ValueAtRisk,
    WinRate,
)
from harness import (
    class_signature,
    MAX_PERIOD,
    MAX_PERIOD_TEXT,
    PERIOD_ZERO,
    Case,
    ZeroSpreadCase,
    accepted_tests,
    bits,
    contract_tests,
    decimal_differences,
    invalid_parameter,
    invalid_period,
    random_walk,
    refusal_tests,
    rolling,
    zero_spread_tests,
)

nan, inf = math.nan, math.inf
EQUAL = "asset and benchmark must have equal length"


def returns(n: int = 600, seed: int = 13, loc: float = 0.0005, scale: float = 0.01) -> np.ndarray:
    return np.random.default_rng(seed).normal(loc, scale, n)


def return_data():
    return [returns()]


def pair_data():
    bench = returns(seed=21)
    asset = 1.3 * bench + returns(seed=22, scale=0.004)
    return [asset, bench]


def level_data():
    return [random_walk()]


def with_flats():
    """Returns with constant stretches and a large value passing through."""
    r = list(returns(seed=5))
    r[100:140] = [0.01] * 40
    r[300] = 1e12
    r[400:460] = [-0.002] * 60
    return [r]


RETURN_CASES = [
    ("SharpeRatio(20)", lambda: SharpeRatio(20)),
    ("SharpeRatio(2, 0.001)", lambda: SharpeRatio(2, 0.001)),
    ("M2Measure(20)", lambda: M2Measure(20, 0.0001, 0.012)),
    ("SortinoRatio(20)", lambda: SortinoRatio(20)),
    ("SortinoRatio(5, 0.002)", lambda: SortinoRatio(5, 0.002)),
    ("UpsidePotentialRatio(20)", lambda: UpsidePotentialRatio(20)),
    ("UpsidePotentialRatio(3, 0.004)", lambda: UpsidePotentialRatio(3, 0.004)),
    ("OmegaRatio(20)", lambda: OmegaRatio(20)),
    ("KellyCriterion(20)", lambda: KellyCriterion(20)),
    ("ProfitFactor(20)", lambda: ProfitFactor(20)),
    ("GainLossRatio(20)", lambda: GainLossRatio(20)),
    ("GainToPainRatio()", lambda: GainToPainRatio()),
    ("GainToPainRatio(1)", lambda: GainToPainRatio(1)),
    ("CalmarRatio(20)", lambda: CalmarRatio(20)),
    ("MartinRatio()", lambda: MartinRatio()),
    ("SterlingRatio()", lambda: SterlingRatio()),
    ("BurkeRatio()", lambda: BurkeRatio()),
    ("KRatio()", lambda: KRatio()),
    ("KRatio(3)", lambda: KRatio(3)),
    ("ValueAtRisk(50)", lambda: ValueAtRisk(50)),
    ("ValueAtRisk(21, 0.9)", lambda: ValueAtRisk(21, 0.9)),
    ("ConditionalValueAtRisk(100)", lambda: ConditionalValueAtRisk(100)),
    ("ConditionalValueAtRisk(7, 0.5)", lambda: ConditionalValueAtRisk(7, 0.5)),
    ("TailRatio()", lambda: TailRatio()),
    ("CommonSenseRatio()", lambda: CommonSenseRatio()),
    ("Expectancy()", lambda: Expectancy()),
    ("Expectancy(1)", lambda: Expectancy(1)),
    ("WinRate()", lambda: WinRate()),
]
LEVEL_CASES = [
    ("MaxDrawdown(20)", lambda: MaxDrawdown(20)),
    ("MaxDrawdown(1)", lambda: MaxDrawdown(1)),
    ("PainIndex(14)", lambda: PainIndex(14)),
    ("AverageDrawdown(30)", lambda: AverageDrawdown(30)),
    ("DrawdownDuration()", lambda: DrawdownDuration()),
    ("RecoveryFactor()", lambda: RecoveryFactor()),
]
PAIR_CASES = [
    ("InformationRatio(20)", lambda: InformationRatio(20)),
    ("TreynorRatio(20)", lambda: TreynorRatio(20, 0.0001)),
    ("Alpha(20)", lambda: Alpha(20, 0.0001)),
]

# The harness's batch_fast continuation compares by difference, which an
# infinite answer (a window without a loss) fails; these classes are held to
# batch bit for bit by test_infinite_answers_batch_fast below.
WITH_INFINITY = {"OmegaRatio", "ProfitFactor", "GainLossRatio"}

CASES = (
    [Case(i, m, data=return_data) for i, m in RETURN_CASES]
    + [Case(i + "-flats", m, data=with_flats) for i, m in RETURN_CASES if i.split("(")[0] not in WITH_INFINITY]
    + [Case(i, m, data=level_data) for i, m in LEVEL_CASES]
    + [Case(i, m, kind="pair", data=pair_data) for i, m in PAIR_CASES]
)
# The classes whose answers carry the walk into a halt, and those whose
# parameters are returns in the input's own units.
REMEMBERS = {
    "DrawdownDuration": "the running high since the first value",
    "RecoveryFactor": "the first value and the running peak since it",
}
ABSOLUTE = {
    "SortinoRatio": "mar is a return in the returns' own units",
    "Alpha": "risk_free is a per-period return in the returns' own units",
}
# Returns are pure numbers: times 2^k, 3 or 20 they are other returns.
UNIT_DEPENDENT = {i.split("(")[0]: "its input is a return, not a price" for i, _ in RETURN_CASES + PAIR_CASES}
# What fails a check of the harness today, with what it answers.
PENDING = {}
# A near-flat tail after a walk (harness.spread_tests), where a fresh object
# answers otherwise.
PENDING.setdefault("near_flat_tail", {}).update({
})
globals().update(contract_tests(CASES, remembers=REMEMBERS, absolute=ABSOLUTE, unit_dependent=UNIT_DEPENDENT,
                                pending=PENDING))


# ---- returns equal as decimals: a spread of zero ----

def tick_moved(data, by=0.01):
    """The last value of each column but the last moved by `by`."""
    def moved():
        cols = [list(c) for c in data()]
        cols[0][-1] += by
        return cols
    return moved


def excess_data(value="0.2", n=40, seed=3):
    """The returns 0.2 as decimals (0.3 - 0.1, 0.25 - 0.05, ...)."""
    return lambda: [decimal_differences(value, n, seed)]


def excess_twin(value="0.2", n=40):
    return lambda: [[float(value)] * n]


def active_pairs(n=40):
    """Asset and benchmark returns on a 0.05 grid whose difference is 0.2 as
    decimals."""
    from decimal import Decimal
    bench = [Decimal("0.05") * ((7 * i) % 23 - 11) for i in range(n)]
    return [[float(x + Decimal("0.2")) for x in bench], [float(x) for x in bench]]


def benchmark_noise(n=40):
    return [0.01 * ((5 * i) % 7 - 3) + 0.001 * (i % 3) for i in range(n)]


def level_asset():
    return [decimal_differences("0.2", 40, 5), benchmark_noise()]


def level_benchmark():
    # The asset 0.25, 0.75, 0.75, 0.25 over each four rows: a mean of 0.5 exactly.
    return [[(0.25, 0.75, 0.75, 0.25)[i % 4] for i in range(40)], decimal_differences("0.2", 40, 9)]


def zero_covariance_pairs(n=4, windows=12, seed=2):
    """Windows of n returns in cents, each pair of windows on its own rows,
    whose covariance is exactly 0 (checked in rationals) while neither
    series is level: the asset then has no beta."""
    import random
    rng = random.Random(seed)
    a, b = [], []
    while len(a) < n * windows:
        x = [rng.randint(-30, 30) for _ in range(n)]
        y = [rng.randint(-30, 30) for _ in range(n)]
        mx, my = Fraction(sum(x), n), Fraction(sum(y), n)
        if len(set(x)) > 1 and len(set(y)) > 1 and sum((u - mx) * (v - my) for u, v in zip(x, y)) == 0:
            a += [u / 100 for u in x]
            b += [v / 100 for v in y]
    return [a, b]


def k_ratio_data():
    return [[0.5] + decimal_differences("0.2", 19, 4)]


ZERO_SPREADS = [
    # The window, then a longer one: no deviation, the ratio's rule 0.0.
    ZeroSpreadCase(Case("SharpeRatio(3)", lambda: SharpeRatio(3),
                        data=lambda: [[0.3 - 0.1, 0.2 - 0.0, 0.25 - 0.05]]), 0.0),
    ZeroSpreadCase(Case("SharpeRatio(20)", lambda: SharpeRatio(20), data=excess_data()), 0.0, rows=(19, 30, -1),
                   twin=excess_twin(), moved=tick_moved(excess_data())),
    ZeroSpreadCase(Case("M2Measure(5)", lambda: M2Measure(5, 0.001, 0.02), data=excess_data()), 0.0, rows=(4, -1),
                   twin=excess_twin(), moved=tick_moved(excess_data())),
    ZeroSpreadCase(Case("InformationRatio(3)", lambda: InformationRatio(3), kind="pair",
                        data=lambda: [[0.3, 0.2, 0.25], [0.1, 0.0, 0.05]]), 0.0),
    ZeroSpreadCase(Case("InformationRatio(20)", lambda: InformationRatio(20), kind="pair", data=active_pairs),
                   0.0, rows=(19, -1), moved=tick_moved(active_pairs)),
    ZeroSpreadCase(Case("KRatio(5)", lambda: KRatio(5),
                        data=lambda: [[0.3 - 0.1, 0.2 - 0.0, 0.25 - 0.05, 0.7 - 0.5, 0.2, 0.9 - 0.7]]), 0.0, rows=(4, 5)),
    # A first return apart from the rest only sets where the curve starts.
    ZeroSpreadCase(Case("KRatio(20)", lambda: KRatio(20), data=k_ratio_data), 0.0, rows=(19,),
                   twin=lambda: [[0.5] + [0.2] * 19], moved=tick_moved(k_ratio_data)),
    # The 0.15 made six ways, against a mar of 0.15: nothing falls short.
    ZeroSpreadCase(Case("SortinoRatio(5, 0.15)", lambda: SortinoRatio(5, 0.15),
                        data=lambda: [[0.35 - 0.2, 0.45 - 0.3, 1.15 - 1.0, 0.6 - 0.45, 2.15 - 2.0, 0.95 - 0.8]]),
                   0.0, rows=(4, 5), scales=False),
    ZeroSpreadCase(Case("SortinoRatio(20, 0.15)", lambda: SortinoRatio(20, 0.15), data=excess_data("0.15")), 0.0,
                   rows=(19, -1), twin=excess_twin("0.15"), moved=tick_moved(excess_data("0.15"), -0.01), scales=False),
    ZeroSpreadCase(Case("UpsidePotentialRatio(20, 0.15)", lambda: UpsidePotentialRatio(20, 0.15),
                        data=excess_data("0.15")), 0.0, rows=(19, -1), twin=excess_twin("0.15"),
                   moved=tick_moved(excess_data("0.15"), -0.01), scales=False),
    # Every value equals the threshold: the rule answers 1.0.
    ZeroSpreadCase(Case("OmegaRatio(20, 0.15)", lambda: OmegaRatio(20, 0.15), data=excess_data("0.15")), 1.0,
                   rows=(19, -1), twin=excess_twin("0.15"), moved=tick_moved(excess_data("0.15"), -0.01), scales=False),
    # A level asset has no beta (Treynor's rule 0.0); a level benchmark no
    # variance (Alpha's rule: the mean excess return, 0.5).
    ZeroSpreadCase(Case("TreynorRatio(20)", lambda: TreynorRatio(20, 0.0), kind="pair", data=level_asset), 0.0,
                   rows=(19, -1), moved=tick_moved(level_asset)),
    ZeroSpreadCase(Case("Alpha(4)", lambda: Alpha(4, 0.0), kind="pair", data=level_benchmark), 0.5,
                   rows=(3, 20, -1), scales=False),
    # Covariances exactly 0 on a cents grid: no beta, on every window that
    # lies on the rows of one of them.
    ZeroSpreadCase(Case("TreynorRatio(4)-cents", lambda: TreynorRatio(4, 0.0), kind="pair", data=zero_covariance_pairs),
                   0.0, rows=tuple(range(3, 48, 4)), scales=False),
]
globals().update(zero_spread_tests(ZERO_SPREADS))


# ---- plain references ----

def sample_sd(w):
    return statistics.stdev(w)


def sharpe_ref(w, rf=0.0):
    sd = sample_sd(w)
    return 0.0 if sd == 0.0 else (statistics.fmean(w) - rf) / sd


def downside(w, mar):
    return math.sqrt(sum(min(x - mar, 0.0) ** 2 for x in w) / len(w))


def sortino_ref(w, mar=0.0):
    dd = downside(w, mar)
    return 0.0 if dd == 0.0 else (statistics.fmean(w) - mar) / dd


def upside_ref(w, mar=0.0):
    dd = downside(w, mar)
    return 0.0 if dd == 0.0 else (sum(max(x - mar, 0.0) for x in w) / len(w)) / dd


def omega_ref(w, t=0.0):
    g = sum(max(x - t, 0.0) for x in w)
    lo = sum(max(t - x, 0.0) for x in w)
    return (1.0 if g == 0.0 else inf) if lo == 0.0 else g / lo


def split(w):
    gains = [x for x in w if x > 0]
    losses = [-x for x in w if x < 0]
    return gains, losses


def kelly_ref(w):
    gains, losses = split(w)
    p = len(gains) / len(w)
    if not losses:
        return p
    if not gains:
        return -1.0
    b = (sum(gains) / len(gains)) / (sum(losses) / len(losses))
    return p - (1 - p) / b


def profit_factor_ref(w):
    gains, losses = split(w)
    return (inf if gains else 1.0) if not losses else sum(gains) / sum(losses)


def gain_loss_ref(w):
    gains, losses = split(w)
    if not losses:
        return inf if gains else 1.0
    return (sum(gains) / len(gains) if gains else 0.0) / (sum(losses) / len(losses))


def gain_to_pain_ref(w):
    _, losses = split(w)
    return sum(w) / sum(losses) if losses else 0.0


def expectancy_ref(w):
    _, losses = split(w)
    return (sum(w) / len(w)) / (sum(losses) / len(losses)) if losses else 0.0


def win_rate_ref(w):
    return sum(1 for x in w if x > 0) / len(w)


def equity_curve(w):
    e, out = 1.0, []
    for r in w:
        e *= 1.0 + r
        out.append(e)
    return out


def running_peaks(curve, start):
    peaks, p = [], start
    for e in curve:
        p = max(p, e)
        peaks.append(p)
    return peaks


def calmar_ref(w):
    eq = equity_curve(w)
    dd = max((p - e) / p for p, e in zip(running_peaks(eq, 1.0), eq))
    return 0.0 if dd == 0.0 else statistics.fmean(w) / dd


def martin_ref(w):
    eq = equity_curve(w)
    ms = statistics.fmean([((p - e) * 100 / p) ** 2 for p, e in zip(running_peaks(eq, 1.0), eq)])
    return 0.0 if ms == 0.0 else statistics.fmean(w) / math.sqrt(ms)


def equity_episodes(w):
    """Depths of the episodes of the compounded equity, peak held between recoveries."""
    peak, depths, trough = 1.0, [], None
    for e in equity_curve(w):
        if e < peak:
            trough = e if trough is None else min(trough, e)
        else:
            if trough is not None:
                depths.append((peak - trough) / peak)
                trough = None
            peak = e
    if trough is not None:
        depths.append((peak - trough) / peak)
    return depths


def sterling_ref(w):
    d = equity_episodes(w)
    return statistics.fmean(w) / statistics.fmean(d) if d else 0.0


def burke_ref(w):
    d = equity_episodes(w)
    return statistics.fmean(w) / math.sqrt(sum(x * x for x in d)) if d else 0.0


def k_ratio_ref(w):
    y = np.cumsum(w)
    x = np.arange(1, len(w) + 1, dtype=float)
    b, a = np.polyfit(x, y, 1)
    sse = float(np.sum((y - (a + b * x)) ** 2))
    se = math.sqrt(sse / (len(w) - 2) / float(np.sum((x - x.mean()) ** 2)))
    return b / se


def var_ref(w, c=0.95):
    return max(-float(np.quantile(w, 1 - c)), 0.0)


def cvar_ref(w, c=0.95):
    k = max(1, math.floor(len(w) * (1 - c)))
    return max(-sum(sorted(w)[:k]) / k, 0.0)


def tail_ref(w):
    lo = float(np.quantile(w, 0.05))
    return 0.0 if lo == 0.0 else float(np.quantile(w, 0.95)) / abs(lo)


def common_sense_ref(w):
    gains, losses = split(w)
    if not losses:
        return 0.0
    lo = float(np.quantile(w, 0.05))
    return 0.0 if lo == 0.0 else tail_ref(w) * (sum(gains) / sum(losses))


def level_peaks(w):
    return running_peaks(w, -inf)


def max_drawdown_ref(w):
    return max([(p - x) / p for p, x in zip(level_peaks(w), w) if p > 0], default=0.0)


def pain_ref(w):
    return sum((p - x) / p for p, x in zip(level_peaks(w), w) if p > 0) / len(w)


def average_drawdown_ref(w):
    peak, depths, ep = -inf, [], None  # ep = (start peak, lowest)
    for x in w:
        if x >= peak:
            if ep is not None and ep[0] > 0:
                depths.append((ep[0] - ep[1]) / ep[0])
            ep, peak = None, x
        else:
            ep = (peak, x) if ep is None else (ep[0], min(ep[1], x))
    if ep is not None and ep[0] > 0:
        depths.append((ep[0] - ep[1]) / ep[0])
    return statistics.fmean(depths) if depths else 0.0


def pair_ref(asset, bench, n, f):
    return [nan if i + 1 < n else f(asset[i + 1 - n:i + 1], bench[i + 1 - n:i + 1]) for i in range(len(asset))]


def information_ref(a, b):
    return sharpe_ref([x - y for x, y in zip(a, b)])


def beta(a, b):
    vb = np.var(b)
    return 0.0 if vb == 0 else float(np.mean((np.asarray(a) - np.mean(a)) * (np.asarray(b) - np.mean(b)))) / vb


def treynor_ref(a, b, rf):
    bt = beta(a, b)
    return 0.0 if bt == 0.0 else (statistics.fmean(a) - rf) / bt


def alpha_ref(a, b, rf):
    return statistics.fmean(a) - ((statistics.fmean(b) - rf) * beta(a, b) + rf)


REFERENCES = [
    ("SharpeRatio", lambda: SharpeRatio(20, 0.0002), 20, lambda w: sharpe_ref(w, 0.0002)),
    ("M2Measure", lambda: M2Measure(20, 0.0002, 0.015), 20, lambda w: sharpe_ref(w, 0.0002) * 0.015 + 0.0002),
    ("SortinoRatio", lambda: SortinoRatio(15, 0.001), 15, lambda w: sortino_ref(w, 0.001)),
    ("UpsidePotentialRatio", lambda: UpsidePotentialRatio(15, 0.001), 15, lambda w: upside_ref(w, 0.001)),
    ("OmegaRatio", lambda: OmegaRatio(10, 0.002), 10, lambda w: omega_ref(w, 0.002)),
    ("KellyCriterion", lambda: KellyCriterion(10), 10, kelly_ref),
    ("ProfitFactor", lambda: ProfitFactor(10), 10, profit_factor_ref),
    ("GainLossRatio", lambda: GainLossRatio(10), 10, gain_loss_ref),
    ("GainToPainRatio", lambda: GainToPainRatio(10), 10, gain_to_pain_ref),
    ("Expectancy", lambda: Expectancy(10), 10, expectancy_ref),
    ("WinRate", lambda: WinRate(10), 10, win_rate_ref),
    ("CalmarRatio", lambda: CalmarRatio(12), 12, calmar_ref),
    ("MartinRatio", lambda: MartinRatio(12), 12, martin_ref),
    ("SterlingRatio", lambda: SterlingRatio(12), 12, sterling_ref),
    ("BurkeRatio", lambda: BurkeRatio(12), 12, burke_ref),
    ("KRatio", lambda: KRatio(12), 12, k_ratio_ref),
    ("ValueAtRisk", lambda: ValueAtRisk(40, 0.9), 40, lambda w: var_ref(w, 0.9)),
    ("ConditionalValueAtRisk", lambda: ConditionalValueAtRisk(40, 0.9), 40, lambda w: cvar_ref(w, 0.9)),
    ("TailRatio", lambda: TailRatio(25), 25, tail_ref),
    ("CommonSenseRatio", lambda: CommonSenseRatio(25), 25, common_sense_ref),
]


def assert_close(got, want, rel=1e-9, abs_=1e-12):
    assert len(got) == len(want)
    for i, (g, w) in enumerate(zip(got, want)):
        if math.isnan(w) or math.isinf(w):
            assert bits(g) == bits(w) or (math.isnan(g) and math.isnan(w)), f"{i}: {g} vs {w}"
        else:
            assert math.isclose(g, w, rel_tol=rel, abs_tol=abs_), f"{i}: {g} vs {w}"


@pytest.mark.parametrize("make, n, ref", [r[1:] for r in REFERENCES], ids=[r[0] for r in REFERENCES])
def test_returns_against_reference(make, n, ref):
    r = list(returns(300, seed=31, scale=0.02))
    assert_close(list(make().batch(r)), rolling(r, n, ref))


@pytest.mark.parametrize("make, ref", [
    (lambda: MaxDrawdown(15), lambda v: rolling(v, 15, max_drawdown_ref)),
    (lambda: PainIndex(15), lambda v: rolling(v, 15, pain_ref)),
    (lambda: AverageDrawdown(15), lambda v: rolling(v, 15, average_drawdown_ref)),
], ids=["MaxDrawdown", "PainIndex", "AverageDrawdown"])
def test_levels_against_reference(make, ref):
    # A walk that crosses zero: peaks at or below 0 measure no drawdown.
    v = list(random_walk(400, seed=9, start=3.0))
    assert_close(list(make().batch(v)), ref(v))


@pytest.mark.parametrize("make, ref", [
    (lambda: InformationRatio(15), information_ref),
    (lambda: TreynorRatio(15, 0.0005), lambda a, b: treynor_ref(a, b, 0.0005)),
    (lambda: Alpha(15, 0.0005), lambda a, b: alpha_ref(a, b, 0.0005)),
], ids=["InformationRatio", "TreynorRatio", "Alpha"])
def test_pairs_against_reference(make, ref):
    a, b = (list(c) for c in pair_data())
    assert_close(list(make().batch(a, b)), pair_ref(a, b, 15, ref), rel=1e-8)


# ---- the worked values ----

def answers(obj, xs):
    return [obj.update(x) for x in xs]


def approx(values, rel=1e-12):
    return [v if v is None else pytest.approx(v, rel=rel, abs=1e-15) for v in values]


@pytest.mark.parametrize("make, xs, want", [
    (lambda: SharpeRatio(3), [0.01, 0.02, 0.03, nan, 0.05], [None, None, 2.0, None, 2.1821789023599236]),
    (lambda: SharpeRatio(2), [0.01, 0.03], [None, math.sqrt(2)]),
    (lambda: SharpeRatio(3, 0.01), [0.5, 0.5, 0.5], [None, None, 0.0]),
    (lambda: SharpeRatio(3, nan), [0.5, 0.5, 0.5, 0.25], [None, None, 0.0, nan]),
    (lambda: M2Measure(3, 0.001, 0.1), [0.01, 0.02, 0.03], [None, None, 0.191]),
    (lambda: M2Measure(3, 0.001, 0.1), [0.01, 0.01, 0.01], [None, None, 0.0]),
    (lambda: M2Measure(3, 0.001, 0.0), [0.01, 0.02, 0.04], [None, None, 0.001]),
    (lambda: SortinoRatio(3), [0.02, -0.01, 0.03, 0.01], [None, None, 2.3094010767585034, 1.7320508075688774]),
    (lambda: SortinoRatio(2), [1.0, -1.0], [None, 0.0]),
    (lambda: SortinoRatio(2), [-1.0, -1.0], [None, -1.0]),
    (lambda: SortinoRatio(2, nan), [1.0, -1.0], [None, 0.0]),
    (lambda: SortinoRatio(2, -inf), [1.0, -1.0], [None, 0.0]),
    (lambda: SortinoRatio(2, inf), [1.0, -1.0], [None, nan]),
    (lambda: UpsidePotentialRatio(3), [0.02, -0.01, 0.03, 0.01],
     [None, None, 2.886751345948129, 2.3094010767585034]),
    (lambda: UpsidePotentialRatio(2), [1.0, -1.0], [None, 0.7071067811865476]),
    (lambda: UpsidePotentialRatio(2), [1.0, 2.0], [None, 0.0]),
    (lambda: OmegaRatio(3), [0.02, -0.01, 0.03, 0.01], [None, None, 5.0, 4.0]),
    (lambda: OmegaRatio(2), [2.0, -1.0, 3.0, 1.0, 1.0], [None, 2.0, 3.0, inf, inf]),
    (lambda: OmegaRatio(2, 0.5), [0.5, 0.5], [None, 1.0]),
    (lambda: OmegaRatio(1, 0.5), [0.75, 0.5, 0.25], [inf, 1.0, 0.0]),
    (lambda: OmegaRatio(2, inf), [1.0, -1.0], [None, 0.0]),
    (lambda: OmegaRatio(2, -inf), [1.0, -1.0], [None, inf]),
    (lambda: KellyCriterion(2), [2.0, -1.0], [None, 0.25]),
    (lambda: KellyCriterion(3), [1.0, 1.0, 0.0], [None, None, 2 / 3]),
    (lambda: KellyCriterion(2), [-1.0, -2.0, 0.0, 0.0, 1.0, 1.0], [None, -1.0, -1.0, 0.0, 0.5, 1.0]),
    (lambda: KellyCriterion(5), [0.02, -0.01, 0.03, 0, -0.02], [None] * 4 + [0.04]),
    (lambda: ProfitFactor(2), [2.0, -1.0, 1.0, 2.0, 0.0, 0.0, -1.0, -2.0], [None, 2.0, 1.0, inf, inf, 1.0, 0.0, 0.0]),
    (lambda: ProfitFactor(5), [0.04, -0.01, 0.01, -0.01, -0.01], [None] * 4 + [0.05 / 0.03]),
    (lambda: GainLossRatio(5), [0.04, -0.01, 0.01, -0.01, -0.01], [None] * 4 + [2.5]),
    (lambda: GainLossRatio(5), [0.02, -0.01, 0.03, 0, -0.02], [None] * 4 + [0.025 / 0.015]),
    (lambda: GainLossRatio(1), [0.5, 0.0, -0.5], [inf, 1.0, 0.0]),
    (lambda: GainToPainRatio(5), [0.02, -0.01, 0.03, 0, -0.02], [None] * 4 + [0.02 / 0.03]),
    (lambda: GainToPainRatio(2), [-0.5, -1.5, 0.0, 0.0, 1.0], [None, -1.0, -1.0, 0.0, 0.0]),
    (lambda: Expectancy(4), [3, -1, 2, -2], [None, None, None, 0.3333333333333333]),
    (lambda: Expectancy(4), [-1, -2, -3, -4], [None, None, None, -1.0]),
    (lambda: Expectancy(4), [0.1, -0.2, 0.3, -0.1, 0.2, 0.1, 0.1, 0.1],
     [None, None, None, 0.1666666666666666, 0.33333333333333326, 1.2499999999999996, 0.7499999999999999, 0.0]),
    (lambda: Expectancy(2), [-0.0, -0.0, 1.0], [None, 0.0, 0.0]),
    (lambda: Expectancy(1), [-2.0, 3.0], [-1.0, 0.0]),
    (lambda: WinRate(4), [1, -1, 0, 2, 3, -0.5, -1, -2], [None, None, None, 0.5, 0.5, 0.5, 0.5, 0.25]),
    (lambda: WinRate(1), [0.3, -0.3, 0.0, -0.0], [1.0, 0.0, 0.0, 0.0]),
    (lambda: CalmarRatio(2), [-0.1, 0.05], [None, -0.25]),
    (lambda: CalmarRatio(2), [0.1, -0.1], [None, 0.0]),
    (lambda: CalmarRatio(3), [0.1, -0.2, 0.05], [None, None, -0.08333333333333333]),
    (lambda: CalmarRatio(2), [0.1, 0.2, 0.0, 0.0], [None, 0.0, 0.0, 0.0]),
    (lambda: CalmarRatio(2), [-1.0, 0.5], [None, -0.25]),
    (lambda: MartinRatio(3), [0.1, -0.2, 0.05], [None, None, (-0.05 / 3) / math.sqrt((400 + 256) / 3)]),
    (lambda: MartinRatio(2), [0.1, 0.3, 0.0], [None, 0.0, 0.0]),
    (lambda: SterlingRatio(5), [0.1, -0.2, 0.05, 0.3, -0.1], [None] * 4 + [0.2]),
    (lambda: SterlingRatio(2), [0.01, -0.1, 0.02], [None, (-0.09 / 2) / 0.1, (-0.08 / 2) / 0.1]),
    (lambda: BurkeRatio(5), [0.1, -0.2, 0.05, 0.3, -0.1], [None] * 4 + [0.13416407864998736]),
    (lambda: BurkeRatio(2), [0.02, -0.1], [None, (-0.08 / 2) / 0.1]),
    (lambda: KRatio(3), [0.01, 0.02, 0.03, 0.0], [None, None, 5 * math.sqrt(3), math.sqrt(3)]),
    (lambda: KRatio(3), [0.5, 0.5, 0.5], [None, None, 0.0]),
    (lambda: KRatio(3), [0.5, 0.25, 0.25], [None, None, 0.0]),
    (lambda: ValueAtRisk(5), [-0.05, -0.02, 0.0, 0.01, 0.03], [None] * 4 + [0.044]),
    (lambda: ValueAtRisk(3), [-0.01, -0.01, -0.01], [None, None, 0.01]),
    (lambda: ValueAtRisk(3), [0.01, 0.02, 0.03], [None, None, 0.0]),
    (lambda: ConditionalValueAtRisk(5), [0.03, -0.05, 0.01, 0.0, -0.02], [None] * 4 + [0.05]),
    (lambda: ConditionalValueAtRisk(3), [-0.01, -0.01, -0.01], [None, None, 0.01]),
    (lambda: TailRatio(2), [1.0, -1.0], [None, 0.9999999999999999]),
    (lambda: CommonSenseRatio(2), [1.0, -1.0], [None, 0.9999999999999999]),
], ids=lambda v: None)
def test_worked_values(make, xs, want):
    got = answers(make(), xs)
    assert [g is None for g in got] == [w is None for w in want]
    for g, w in zip(got, want):
        if w is None:
            continue
        if math.isnan(w):
            assert math.isnan(g)
        elif math.isinf(w):
            assert g == w
        else:
            assert g == pytest.approx(w, rel=1e-12, abs=1e-15)


def test_windows_of_twenty_bit_exact():
    ramp = [float(v) for v in range(1, 21)]
    down = [-v for v in ramp]
    mixed = [float(v) for v in range(-10, 10)]
    rng = np.random.default_rng(2)
    for order in (ramp, list(rng.permutation(ramp))):
        assert ValueAtRisk(20).batch(order)[-1] == 0.0
        assert TailRatio(20).batch(order)[-1] == 9.769230769230768
    assert ValueAtRisk(20).batch(down)[-1] == 19.05
    assert ConditionalValueAtRisk(20).batch(down)[-1] == 20.0
    assert TailRatio(20).batch(mixed)[-1] == 0.8895027624309393
    assert TailRatio(20).batch([float(v) for v in range(-19, 1)])[-1] == -0.052631578947368376
    assert TailRatio(20).batch([0.0] * 19 + [1.0])[-1] == 0.0
    assert CommonSenseRatio(20).batch(mixed)[-1] == 0.7277749874434958
    c = CommonSenseRatio(20)
    assert list(c.batch(ramp))[-1] == 0.0
    assert c.update(-5.0) == 482.59999999999985
    assert CommonSenseRatio(20).batch([0.0] * 18 + [-1.0, 2.0])[-1] == 4.000000000000062
    assert CommonSenseRatio(20).batch([0.0] * 19 + [-1.0])[-1] == 0.0
    assert bits(CommonSenseRatio(20).batch(down)[-1]) == bits(-0.0)
    assert bits(CommonSenseRatio(20).batch([-0.0] * 20)[-1]) == bits(0.0)
    # ConditionalValueAtRisk's tail: 1 of 20 at 0.95, 5 of 100, 1 of 20 at 0.9.
    assert ConditionalValueAtRisk(100).batch([-float(v) for v in range(1, 101)])[-1] == 98.0
    assert ConditionalValueAtRisk(20, 0.9).batch(down)[-1] == 20.0
    # +0.0 and -0.0 only: +0.0 from both.
    for cls in (ValueAtRisk, ConditionalValueAtRisk):
        assert bits(cls(2).batch([-0.0, 0.0])[-1]) == bits(0.0)


def test_level_worked_values():
    assert answers(MaxDrawdown(3), [100, 50, 120, 90]) == [None, None, 0.5, 0.25]
    assert answers(MaxDrawdown(3), [50, 100, 120]) == [None, None, 0.0]
    assert answers(MaxDrawdown(2), [10, -5]) == [None, 1.5]
    assert answers(MaxDrawdown(1), [3, 1, -2]) == [0.0, 0.0, 0.0]
    assert answers(MaxDrawdown(4), [100, 120, 90, 110])[-1] == 0.25
    assert answers(PainIndex(4), [100, 120, 90, 110])[-1] == pytest.approx(0.25 / 3)
    assert answers(PainIndex(3), [100, 50, 120])[-1] == pytest.approx(0.5 / 3)
    assert answers(PainIndex(5), [100, 90, 95, 100, 80])[-1] == pytest.approx(0.07)
    assert answers(PainIndex(1), [5, 1]) == [0.0, 0.0]
    assert answers(AverageDrawdown(5), [100, 90, 95, 100, 80])[-1] == pytest.approx(0.15)
    assert answers(AverageDrawdown(4), [100, 90, 80, 85])[-1] == pytest.approx(0.2)
    assert answers(AverageDrawdown(6), [100, 120, 90, 110, 125, 100])[-1] == pytest.approx(0.225)
    for cls in (PainIndex, AverageDrawdown, MaxDrawdown):
        assert answers(cls(3), [-1, -3, 0, -2]) == [None, None, 0.0, 0.0]
        assert answers(cls(3), [1, 2, 2, 3]) == [None, None, 0.0, 0.0]


def test_drawdown_duration_answers_ints():
    d = DrawdownDuration()
    got = answers(d, [10, 9, 8, 10, 9])
    assert got == [0, 1, 2, 0, 1] and all(type(v) is int for v in got)
    assert d.is_ready() and d.warmup_period() == 1
    assert answers(DrawdownDuration(), [5, nan, 4, inf]) == [0, None, 1, None]
    b = DrawdownDuration().batch([5, nan, 4])
    assert isinstance(b, array) and b.typecode == "d"
    assert b[0] == 0.0 and math.isnan(b[1]) and b[2] == 1.0
    assert not hasattr(DrawdownDuration(), "batch_fast")
    assert not DrawdownDuration().is_ready()


def test_recovery_factor():
    r = RecoveryFactor()
    got = answers(r, [100, 80, 120])
    assert got[0] == 0.0 and got[1] == pytest.approx(-1.0) and got[2] == pytest.approx(1.0)
    assert answers(RecoveryFactor(), [1, 2, 4, 8]) == [0.0, 0.0, 0.0, 0.0]
    assert answers(RecoveryFactor(), [-5, -6, -1]) == [0.0, 0.0, 0.0]
    z = RecoveryFactor()
    assert answers(z, [0.0, 5.0, 1.0]) == [None, None, None]
    assert not z.is_ready()
    z.reset()
    assert not z.is_ready() and answers(z, [2.0, 1.0]) == [0.0, pytest.approx((0.5 - 1) / 0.5)]
    assert z.is_ready() and z.warmup_period() == 1
    assert list(RecoveryFactor().batch_fast([100, 80, 120])) == list(RecoveryFactor().batch([100, 80, 120]))


# ---- the mends ----

@pytest.mark.parametrize("make", [lambda: OmegaRatio(1, 0.001), lambda: OmegaRatio(20), lambda: ProfitFactor(20),
                                  lambda: GainLossRatio(20)])
def test_infinite_answers_batch_fast(make):
    r = with_flats()[0]
    fast, exact = make(), make()
    want = list(exact.batch(r)) + list(exact.batch(r))
    got = list(fast.batch_fast(r)) + list(fast.batch_fast(r))
    assert inf in want
    assert [bits(v) for v in got] == [bits(v) for v in want]


def test_downside_ratios_without_downside_answer_zero():
    for cls in (SortinoRatio, UpsidePotentialRatio):
        assert answers(cls(2), [0.5, -3.0, 1.0, 2.0])[-1] == 0.0


def test_any_risk_free_is_kept():
    for obj in (SharpeRatio(5, nan), TreynorRatio(5, nan), Alpha(5, nan)):
        assert math.isnan(obj.risk_free)


def test_upside_potential_window_without_downside_answers_zero():
    # 0.09 + 0.01 taken out again leaves 6.9e-18 in a plain running sum.
    u = UpsidePotentialRatio(2)
    got = answers(u, [-0.3, -0.1, 0.3, 0.4, 0.5])
    assert got[3] == 0.0 and got[4] == 0.0
    # Many passes of values below mar, then a window above it.
    r = list(returns(2000, seed=8))
    u = UpsidePotentialRatio(10)
    u.batch(r)
    assert list(u.batch([0.01] * 10))[-1] == 0.0


def test_gain_to_pain_and_expectancy_after_losses_have_left():
    g = GainToPainRatio(2)
    assert answers(g, [-0.3, -0.1, 0.3, 0.4])[-1] == 0.0  # a plain pain: about 2.5e16
    assert answers(GainToPainRatio(2), [-1e20, -1.0, 0.5])[-1] == -0.5
    # A large loss passing through leaves the average loss of the others.
    assert answers(Expectancy(2), [-1e20, -1.0, 0.5])[-1] == -0.25
    e = Expectancy(3)
    e.batch(list(returns(1000, seed=4)))
    assert list(e.batch([0.01, 0.02, 0.03]))[-1] == 0.0
    assert e.update(-0.06) == pytest.approx(((0.02 + 0.03 - 0.06) / 3) / 0.06)


@pytest.mark.parametrize("make", [lambda: GainToPainRatio(), lambda: GainToPainRatio(1), lambda: Expectancy(),
                                  lambda: Expectancy(7)])
def test_a_window_of_losses_only_answers_minus_one(make):
    # Returns, then losses in cents (-0.55, -0.54, -0.52, ...): the net sum
    # is minus the loss sum, so -1 exactly, whatever the walk's running sums
    # kept; one gain back in the window answers the ratio of the exact sums.
    walk = list(returns(600, seed=17) * 55.0)
    losses = [-0.55 + d for d in (0.0, 0.01, 0.03)] * 40
    x = walk + losses
    n = make().period
    halves = make()
    rows = [answers(make(), x), list(make().batch(x)), list(halves.batch(x[:610])) + list(halves.batch(x[610:]))]
    for got in rows:
        assert got[len(walk) + n - 1:] == [-1.0] * (len(losses) - n + 1)
    gain = make()
    gain.batch(x)
    window = [Fraction(v) for v in (losses[-(n - 1):] if n > 1 else [])] + [Fraction(0.02)]
    lost = [-v for v in window if v < 0]
    total = sum(window)
    if isinstance(gain, Expectancy):
        want = (total / n) / (sum(lost) / len(lost)) if lost else 0.0
    else:
        want = total / sum(lost) if lost else 0.0
    assert gain.update(0.02) == pytest.approx(float(want), rel=1e-12, abs=0.0)


def test_running_sums_after_a_large_value():
    # Window 1e20, 1.0: once 1e20 leaves, the mean of 1.0 and 2.0 is 1.5.
    assert answers(SortinoRatio(2, 10.0), [1e20, 1.0, 2.0])[-1] == pytest.approx((1.5 - 10) / math.sqrt((81 + 64) / 2))
    assert answers(CalmarRatio(2), [1e20, -0.5, -0.25])[-1] == pytest.approx(-0.375 / (1 - 0.5 * 0.75))


def test_k_ratio_constant_returns_answer_zero():
    for n in (3, 30, 250):
        assert KRatio(n).batch([0.01] * (n + 3))[-1] == 0.0
    assert math.isfinite(KRatio(3).batch([0.01, 0.01, 0.0100001])[-1])
    # A residual that leaves no standard error: 0.0, not infinity.
    assert KRatio(1000).batch([1e-161 * (i % 2) for i in range(1000)])[-1] == 0.0


def exact_k_ratio(w):
    """The K ratio with the curve, the fit and its residual sum in exact
    arithmetic: 0.0 for a straight curve."""
    n = len(w)
    y, s = [], Fraction(0)
    for r in w:
        s += Fraction(r)
        y.append(s)
    xb, yb = Fraction(n + 1, 2), sum(y) / n
    sxx = sum((i + 1 - xb) ** 2 for i in range(n))
    b = sum((i + 1 - xb) * (v - yb) for i, v in enumerate(y)) / sxx
    sse = sum((v - (yb + (i + 1 - xb) * b)) ** 2 for i, v in enumerate(y))
    if sse == 0:
        return 0.0
    return float(b) / math.sqrt(float(sse / (n - 2) / sxx))


@pytest.mark.parametrize("n", [3, 5, 30])
def test_k_ratio_in_a_halt_after_a_walk(n):
    # The halt repeats the walk's last return: from the window whose returns
    # after the first are all the halt's, the curve is straight (its first
    # return only sets where it starts), which rounding bends by 1e-18.
    walk = returns(80, seed=3).tolist()
    xs = walk + [walk[-1]] * (n + 5)
    got = KRatio(n).batch(xs).tolist()
    for i in range(n - 1, len(xs)):
        want = exact_k_ratio(xs[i + 1 - n:i + 1])
        if i + 2 - n >= 79:
            assert want == 0.0 and bits(got[i]) == bits(0.0), i
        else:
            assert got[i] == pytest.approx(want, rel=1e-6), i
    assert KRatio(30).batch([0.0123] + [0.0071] * 29)[-1] == 0.0


def test_omega_nan_threshold_answers_no_value():
    o = OmegaRatio(2, nan)
    assert answers(o, [1.0, -1.0, 0.5]) == [None, None, None]
    assert all(math.isnan(v) for v in OmegaRatio(2, nan).batch([1.0, -1.0, 0.5]))


def test_information_ratio_heals_after_an_overflowing_difference():
    pairs = [(0.02, 0.01), (0.03, 0.01), (0.04, 0.01), (0.06, 0.01), (0.05, 0.02)]
    ir = InformationRatio(3)
    assert answers_pairs(ir, [(1e308, -1e308), (0.02, 0.01), (0.03, 0.01)]) == [None, None, 0.0]
    healed = answers_pairs(ir, pairs[2:])
    fresh = answers_pairs(InformationRatio(3), pairs)[2:]
    assert healed[0] == pytest.approx(2.0)
    assert healed == [pytest.approx(v, rel=1e-12) for v in fresh]


def answers_pairs(obj, pairs):
    return [obj.update(a, b) for a, b in pairs]


def test_flat_windows_answer_zero():
    # Values no double averages back exactly: the window is still flat.
    for make in (lambda: SharpeRatio(3, 0.001), lambda: M2Measure(3, 0.001, 0.1)):
        assert answers(make(), [0.01, 0.01, 0.01, 0.01]) == [None, None, 0.0, 0.0]
    assert answers_pairs(InformationRatio(3), [(1.5, 1.0), (2.5, 2.0), (3.5, 3.0)]) == [None, None, 0.0]


# ---- pairs ----

def test_pair_worked_values():
    bench = [0.01, 0.02, 0.03]
    asset = [2 * b + 0.001 for b in bench]
    for rf, treynor, alpha in ((0.0, 0.0205, 0.001), (0.005, 0.018, 0.006)):
        assert TreynorRatio(3, rf).batch(asset, bench)[-1] == pytest.approx(treynor, rel=1e-9)
        assert Alpha(3, rf).batch(asset, bench)[-1] == pytest.approx(alpha, rel=1e-9)
    assert TreynorRatio(3, 0.125).batch([0.25, 0.75, 0.5], [0.5] * 3)[-1] == 0.0
    assert Alpha(3, 0.125).batch([0.25, 0.75, 0.5], [0.5] * 3)[-1] == 0.375
    assert TreynorRatio(3, 0.125).batch([0.5] * 3, [0.25, 0.5, 0.75])[-1] == 0.0
    assert Alpha(3, 0.125).batch([0.5] * 3, [0.25, 0.5, 0.75])[-1] == 0.375
    got = answers_pairs(InformationRatio(3), [(0.02, 0.01), (0.03, 0.01), (0.04, 0.01)])
    assert got[:2] == [None, None] and got[2] == pytest.approx(2.0)


@pytest.mark.parametrize("make", [lambda: InformationRatio(3), lambda: TreynorRatio(3), lambda: Alpha(3)])
def test_pair_unequal_columns(make):
    obj = make()
    ref = make()
    with pytest.raises(ValueError) as info:
        obj.batch([0.01, 0.02, 0.03, 0.04, 0.05], [0.01, 0.02, 0.03, 0.04])
    assert str(info.value) == EQUAL
    rows = [(0.02, 0.01), (0.01, 0.03), (0.05, 0.02), (nan, 0.01), (0.01, inf), (0.04, 0.0)]
    assert [obj.update(a, b) for a, b in rows] == [ref.update(a, b) for a, b in rows]
    assert not hasattr(obj, "batch_fast")


# ---- constructors ----

def needs(message):
    return invalid_period(message)


MIN_TWO = [
    ("SharpeRatio", lambda p: SharpeRatio(p), "sharpe ratio needs period >= 2"),
    ("M2Measure", lambda p: M2Measure(p, 0.0, 0.1), "m2 measure needs period >= 2"),
    ("SortinoRatio", lambda p: SortinoRatio(p), "sortino ratio needs period >= 2"),
    ("UpsidePotentialRatio", lambda p: UpsidePotentialRatio(p), "upside potential ratio needs period >= 2"),
    ("CalmarRatio", lambda p: CalmarRatio(p), "calmar ratio needs period >= 2"),
    ("ValueAtRisk", lambda p: ValueAtRisk(p), "value-at-risk needs period >= 2"),
    ("ConditionalValueAtRisk", lambda p: ConditionalValueAtRisk(p), "conditional value-at-risk needs period >= 2"),
    ("InformationRatio", lambda p: InformationRatio(p), "information ratio needs period >= 2"),
    ("TreynorRatio", lambda p: TreynorRatio(p), "treynor ratio needs period >= 2"),
    ("Alpha", lambda p: Alpha(p), "alpha needs period >= 2"),
    ("MartinRatio", lambda p: MartinRatio(p), "martin ratio needs period >= 2"),
    ("SterlingRatio", lambda p: SterlingRatio(p), "sterling ratio needs period >= 2"),
    ("BurkeRatio", lambda p: BurkeRatio(p), "burke ratio needs period >= 2"),
    ("TailRatio", lambda p: TailRatio(p), "tail ratio needs period >= 2"),
    ("CommonSenseRatio", lambda p: CommonSenseRatio(p), "common sense ratio needs period >= 2"),
]
MIN_ONE = [
    ("OmegaRatio", lambda p: OmegaRatio(p)),
    ("KellyCriterion", lambda p: KellyCriterion(p)),
    ("ProfitFactor", lambda p: ProfitFactor(p)),
    ("MaxDrawdown", lambda p: MaxDrawdown(p)),
    ("PainIndex", lambda p: PainIndex(p)),
    ("AverageDrawdown", lambda p: AverageDrawdown(p)),
    ("GainLossRatio", lambda p: GainLossRatio(p)),
    ("GainToPainRatio", lambda p: GainToPainRatio(p)),
    ("Expectancy", lambda p: Expectancy(p)),
    ("WinRate", lambda p: WinRate(p)),
]
CONFIDENCE = "confidence must lie strictly between 0 and 1"
M2_TEXT = invalid_parameter("risk_free must be finite and benchmark_stddev finite and non-negative")

globals().update(refusal_tests(
    [(f"{i}-{p}", (lambda m=m, p=p: m(p)), ValueError, needs(t)) for i, m, t in MIN_TWO for p in (0, 1)]
    + [("KRatio-2", lambda: KRatio(2), ValueError, needs("k-ratio needs period >= 3")),
       ("KRatio-0", lambda: KRatio(0), ValueError, needs("k-ratio needs period >= 3"))]
    + [(f"{i}-0", (lambda m=m: m(0)), ValueError, PERIOD_ZERO) for i, m in MIN_ONE]
    + [(f"{i}-max", (lambda m=m: m(MAX_PERIOD + 1)), ValueError, MAX_PERIOD_TEXT)
       for i, m, _ in MIN_TWO] + [(f"{i}-max", (lambda m=m: m(MAX_PERIOD + 1)), ValueError, MAX_PERIOD_TEXT)
                                  for i, m in MIN_ONE]
    + [("KRatio-max", lambda: KRatio(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT)]
    + [(f"{cls.__name__}-confidence-{c}", (lambda cls=cls, c=c: cls(5, c)), ValueError, needs(CONFIDENCE))
       for cls in (ValueAtRisk, ConditionalValueAtRisk) for c in (0.0, -0.0, 1.0, -0.5, 1.5, nan, inf, -inf)]
    + [("ValueAtRisk-period-first", lambda: ValueAtRisk(1, 2.0), ValueError, needs("value-at-risk needs period >= 2"))]
    + [(f"M2Measure-{i}", make, ValueError, M2_TEXT) for i, make in (
        ("rf-nan", lambda: M2Measure(5, nan, 0.1)), ("rf-inf", lambda: M2Measure(5, inf, 0.1)),
        ("sd-negative", lambda: M2Measure(5, 0.0, -0.1)), ("sd-nan", lambda: M2Measure(5, 0.0, nan)),
        ("sd-inf", lambda: M2Measure(5, 0.0, inf)))]
    + [("M2Measure-period-first", lambda: M2Measure(1, nan, -1.0), ValueError, needs("m2 measure needs period >= 2"))]
    + [(f"UpsidePotentialRatio-mar-{m}", (lambda m=m: UpsidePotentialRatio(5, m)), ValueError,
        invalid_parameter("mar must be finite")) for m in (nan, inf, -inf)]
    + [("SharpeRatio-negative", lambda: SharpeRatio(-1), OverflowError, None),
       ("WinRate-float", lambda: WinRate(2.5), TypeError, None),
       ("GainLossRatio-missing", lambda: GainLossRatio(), TypeError, None),
       ("M2Measure-missing", lambda: M2Measure(5, 0.0), TypeError, None),
       ("DrawdownDuration-argument", lambda: DrawdownDuration(3), TypeError, None)]
))

globals().update(accepted_tests(
    [(f"{i}-max", (lambda m=m: m(MAX_PERIOD)), "warmup_period", MAX_PERIOD) for i, m, _ in MIN_TWO]
    + [(f"{i}-max", (lambda m=m: m(MAX_PERIOD)), "warmup_period", MAX_PERIOD) for i, m in MIN_ONE]
    + [(f"{i}-one", (lambda m=m: m(1)), "warmup_period", 1) for i, m in MIN_ONE]
    + [(f"{i}-two", (lambda m=m: m(2)), "period", 2) for i, m, _ in MIN_TWO]
    + [
        ("KRatio-default", lambda: KRatio(), "period", 30),
        ("KRatio-three", lambda: KRatio(3), "warmup_period", 3),
        ("MartinRatio-default", lambda: MartinRatio(), "period", 14),
        ("SterlingRatio-default", lambda: SterlingRatio(), "period", 12),
        ("BurkeRatio-default", lambda: BurkeRatio(), "period", 12),
        ("GainToPainRatio-default", lambda: GainToPainRatio(), "period", 12),
        ("TailRatio-default", lambda: TailRatio(), "period", 20),
        ("CommonSenseRatio-default", lambda: CommonSenseRatio(), "period", 20),
        ("Expectancy-default", lambda: Expectancy(), "period", 20),
        ("WinRate-default", lambda: WinRate(), "period", 20),
        ("SharpeRatio-rf", lambda: SharpeRatio(5), "risk_free", 0.0),
        ("SharpeRatio-rf-inf", lambda: SharpeRatio(5, -inf), "risk_free", -inf),
        ("M2Measure-sd-zero", lambda: M2Measure(5, 0.0, -0.0), "benchmark_stddev", 0.0),
        ("M2Measure-rf", lambda: M2Measure(5, 0.002, 0.1), "risk_free", 0.002),
        ("SortinoRatio-mar", lambda: SortinoRatio(5), "mar", 0.0),
        ("SortinoRatio-mar-inf", lambda: SortinoRatio(5, inf), "mar", inf),
        ("UpsidePotentialRatio-mar", lambda: UpsidePotentialRatio(5, -0.01), "mar", -0.01),
        ("OmegaRatio-threshold", lambda: OmegaRatio(5), "threshold", 0.0),
        ("ValueAtRisk-confidence", lambda: ValueAtRisk(5), "confidence", 0.95),
        ("ConditionalValueAtRisk-confidence", lambda: ConditionalValueAtRisk(5, 0.99), "confidence", 0.99),
        ("Alpha-rf", lambda: Alpha(5, 0.001), "risk_free", 0.001),
        ("RecoveryFactor-warmup", lambda: RecoveryFactor(), "warmup_period", 1),
        ("DrawdownDuration-warmup", lambda: DrawdownDuration(), "warmup_period", 1),
    ]
))


@pytest.mark.parametrize("obj, text", [
    (SharpeRatio(20), "SharpeRatio(period=20, risk_free=0)"),
    (M2Measure(3, 0.001, 0.1), "M2Measure(period=3, risk_free=0.001, benchmark_stddev=0.1)"),
    (SortinoRatio(20), "SortinoRatio(period=20, mar=0)"),
    (UpsidePotentialRatio(20, 0.25), "UpsidePotentialRatio(period=20, mar=0.25)"),
    (OmegaRatio(20), "OmegaRatio(period=20, threshold=0)"),
    (KellyCriterion(20), "KellyCriterion(period=20)"),
    (ProfitFactor(20), "ProfitFactor(period=20)"),
    (MaxDrawdown(20), "MaxDrawdown(period=20)"),
    (CalmarRatio(36), "CalmarRatio(period=36)"),
    (PainIndex(14), "PainIndex(period=14)"),
    (AverageDrawdown(14), "AverageDrawdown(period=14)"),
    (DrawdownDuration(), "DrawdownDuration()"),
    (RecoveryFactor(), "RecoveryFactor()"),
    (ValueAtRisk(250), "ValueAtRisk(period=250, confidence=0.95)"),
    (ConditionalValueAtRisk(250, 0.99), "ConditionalValueAtRisk(period=250, confidence=0.99)"),
    (InformationRatio(20), "InformationRatio(period=20)"),
    (TreynorRatio(20), "TreynorRatio(period=20, risk_free=0)"),
    (TreynorRatio(20, 0.001), "TreynorRatio(period=20, risk_free=0.001)"),
    (Alpha(20, 365.0), "Alpha(period=20, risk_free=365)"),
    (KRatio(), "KRatio(period=30)"),
    (MartinRatio(), "MartinRatio(period=14)"),
    (SterlingRatio(), "SterlingRatio(period=12)"),
    (BurkeRatio(), "BurkeRatio(period=12)"),
    (GainLossRatio(7), "GainLossRatio(period=7)"),
    (GainToPainRatio(), "GainToPainRatio(period=12)"),
    (TailRatio(), "TailRatio(period=20)"),
    (CommonSenseRatio(), "CommonSenseRatio(period=20)"),
    (Expectancy(), "Expectancy(period=20)"),
    (WinRate(), "WinRate(period=20)"),
], ids=lambda v: None)
def test_repr(obj, text):
    assert repr(obj) == text
    assert obj.name() == text.split("(")[0]


@pytest.mark.parametrize("cls, signature", [
    (SharpeRatio, "(period, risk_free=0.0)"),
    (M2Measure, "(period, risk_free, benchmark_stddev)"),
    (SortinoRatio, "(period, mar=0.0)"),
    (UpsidePotentialRatio, "(period, mar=0.0)"),
    (OmegaRatio, "(period, threshold=0.0)"),
    (ValueAtRisk, "(period, confidence=0.95)"),
    (ConditionalValueAtRisk, "(period, confidence=0.95)"),
    (TreynorRatio, "(period, risk_free=0.0)"),
    (Alpha, "(period, risk_free=0.0)"),
    (InformationRatio, "(period)"),
    (KRatio, "(period=30)"),
    (GainToPainRatio, "(period=12)"),
    (DrawdownDuration, "()"),
], ids=lambda v: getattr(v, "__name__", None))
def test_signatures(cls, signature):
    assert cls.__text_signature__ == class_signature(signature)


def test_method_signatures():
    assert SharpeRatio.update.__text_signature__ == "($self, value)"
    assert SharpeRatio.batch.__text_signature__ == "($self, prices)"
    assert SharpeRatio.batch_fast.__text_signature__ == "($self, prices)"
    for cls in (InformationRatio, TreynorRatio, Alpha):
        assert cls.update.__text_signature__ == "($self, asset, benchmark)"
        assert cls.batch.__text_signature__ == "($self, asset, benchmark)"


def test_batch_fast_offered_where_the_parts_offer_it():
    without = {InformationRatio, TreynorRatio, Alpha, DrawdownDuration}
    every = [SharpeRatio, M2Measure, SortinoRatio, UpsidePotentialRatio, OmegaRatio, KellyCriterion, ProfitFactor,
             MaxDrawdown, CalmarRatio, PainIndex, AverageDrawdown, DrawdownDuration, RecoveryFactor, ValueAtRisk,
             ConditionalValueAtRisk, InformationRatio, TreynorRatio, Alpha, KRatio, MartinRatio, SterlingRatio,
             BurkeRatio, GainLossRatio, GainToPainRatio, TailRatio, CommonSenseRatio, Expectancy, WinRate]
    assert len(every) == 28
    for cls in every:
        assert hasattr(cls, "batch_fast") == (cls not in without), cls.__name__


# ---- the one-line definitions: the answer where a ratio's denominator is zero, with a control ----

_SD2 = math.sqrt(0.0002)  # the sample deviation of (0.0, 0.02)
_DD2 = math.sqrt(0.0001 / 2)  # the downside deviation of (-0.01, 0.03) below 0


@pytest.mark.parametrize(
    "make, steps, want",
    [
        (lambda: SharpeRatio(2), [0.01, 0.01], 0.0),
        (lambda: SharpeRatio(2), [0.0, 0.02], 0.01 / _SD2),
        # a flat window: 0.0, not risk_free
        (lambda: M2Measure(2, 0.5, 2.0), [0.01, 0.01], 0.0),
        (lambda: M2Measure(2, 0.5, 2.0), [0.0, 0.02], (0.01 - 0.5) / _SD2 * 2.0 + 0.5),
        (lambda: SortinoRatio(2), [0.01, 0.02], 0.0),
        (lambda: SortinoRatio(2), [-0.01, 0.03], 0.01 / _DD2),
        (lambda: UpsidePotentialRatio(2), [0.01, 0.02], 0.0),
        (lambda: UpsidePotentialRatio(2), [-0.01, 0.03], 0.015 / _DD2),
        (lambda: CalmarRatio(2), [0.01, 0.02], 0.0),
        (lambda: OmegaRatio(2), [0.01, 0.02], math.inf),
        (lambda: OmegaRatio(2), [0.0, 0.0], 1.0),
        (lambda: ProfitFactor(2), [0.01, 0.02], math.inf),
        (lambda: ProfitFactor(2), [0.0, 0.0], 1.0),
        (lambda: GainLossRatio(2), [0.01, 0.0], math.inf),
        (lambda: GainLossRatio(2), [0.0, 0.0], 1.0),
        # Kelly: p over the whole window (the zero stays in it), -1 with losses and no gains
        (lambda: KellyCriterion(2), [0.01, 0.0], 0.5),
        (lambda: KellyCriterion(2), [-0.01, 0.0], -1.0),
        (lambda: KellyCriterion(2), [0.02, -0.01], 0.5 - 0.5 / 2.0),
        # the tail measures answer 0.0 when the tail is not a loss
        (lambda: ValueAtRisk(2), [0.01, 0.02], 0.0),
        (lambda: ConditionalValueAtRisk(2), [0.01, 0.02], 0.0),
        (lambda: ConditionalValueAtRisk(2), [-0.01, 0.02], 0.01),
        (lambda: TailRatio(2), [0.0, 0.0], 0.0),
        (lambda: CommonSenseRatio(2), [0.01, 0.02], 0.0),
        (lambda: GainToPainRatio(2), [0.01, 0.02], 0.0),
        (lambda: Expectancy(2), [0.01, 0.02], 0.0),
        (lambda: SterlingRatio(2), [0.01, 0.02], 0.0),
        (lambda: BurkeRatio(2), [0.01, 0.02], 0.0),
        (lambda: MartinRatio(2), [0.01, 0.02], 0.0),
        (lambda: KRatio(3), [0.01, 0.01, 0.01], 0.0),
        # pairs (asset, benchmark) with a flat benchmark, and an active return that does not vary
        (lambda: TreynorRatio(2), [(0.01, 0.02), (0.03, 0.02)], 0.0),
        (lambda: Alpha(2, 0.001), [(0.01, 0.02), (0.03, 0.02)], 0.02 - 0.001),
        (lambda: InformationRatio(2), [(0.5, 0.25), (0.75, 0.5)], 0.0),
        # drawdowns only under a positive peak
        (lambda: MaxDrawdown(2), [-2.0, -3.0], 0.0),
        (lambda: MaxDrawdown(2), [2.0, 1.0], 0.5),
        (lambda: AverageDrawdown(2), [-2.0, -3.0], 0.0),
        (lambda: AverageDrawdown(2), [2.0, 1.0], 0.5),
        (lambda: PainIndex(2), [-2.0, -3.0], 0.0),
        (lambda: PainIndex(2), [2.0, 1.0], 0.25),
        (lambda: RecoveryFactor(), [1.0, 2.0], 0.0),
        (lambda: RecoveryFactor(), [0.0, 1.0], None),
        (lambda: RecoveryFactor(), [2.0, 1.0, 3.0], (3.0 / 2.0 - 1.0) / 0.5),
    ],
)
def test_zero_denominator_answers(make, steps, want):
    obj = make()
    got = None
    for s in steps:
        got = obj.update(*s) if isinstance(s, tuple) else obj.update(s)
    assert got == (None if want is None else pytest.approx(want, rel=1e-12))


# Three values 0.15 as decimals (each a unit or a few below the double 0.15)
# and one gain of 0.05 against a mar / threshold of 0.15: in exact terms
# nothing falls short, so there is no downside and no loss.
NEAR_MAR = [0.35 - 0.2, 1.15 - 1.0, 2.15 - 2.0, 0.2]


# With a real shortfall of a cent (0.14 for the third), by hand: gains 0.05
# over losses 0.01 (Omega 5); the downside deviation sqrt(0.01^2 / 4) =
# 0.005, the mean 0.16 (Sortino 0.01 / 0.005 = 2), the mean excess
# 0.05 / 4 (upside potential 2.5).
@pytest.mark.parametrize("make, due, with_shortfall", [
    (lambda: OmegaRatio(4, 0.15), inf, 5.0),
    (lambda: SortinoRatio(4, 0.15), 0.0, 2.0),
    (lambda: UpsidePotentialRatio(4, 0.15), 0.0, 2.5),
], ids=["OmegaRatio", "SortinoRatio", "UpsidePotentialRatio"])
def test_values_equal_to_mar_as_decimals_fall_short_by_nothing(make, due, with_shortfall):
    assert sum(x < 0.15 for x in NEAR_MAR) >= 2
    assert make().batch(NEAR_MAR)[-1] == due
    o = make()
    assert [o.update(x) for x in NEAR_MAR][-1] == due
    assert make().batch(NEAR_MAR[:2] + [0.14, 0.2])[-1] == pytest.approx(with_shortfall, rel=1e-9)
