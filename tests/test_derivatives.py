"""Derivatives measures: the contract harness, the three value rules with their
texts, the column rules of batch, and the values of each class."""
import math
from array import array

import numpy as np
import pytest

from brenzo import (
    CalendarSpread,
    EstimatedLeverageRatio,
    FundingBasis,
    FundingImpliedApr,
    FundingRate,
    FundingRateMean,
    FundingRateZScore,
    LiquidationFeatures,
    LongShortRatio,
    OIPriceDivergence,
    OIWeighted,
    OiToVolumeRatio,
    OpenInterestDelta,
    OpenInterestMomentum,
    PerpetualPremiumIndex,
    TakerBuySellRatio,
    TermStructureBasis,
)
from harness import (
    MAX_PERIOD,
    MAX_PERIOD_TEXT,
    PERIOD_ZERO,
    Case,
    accepted_tests,
    bits,
    contract_tests,
    invalid_parameter,
    refusal_tests,
    rolling,
)

N = 600


def funding(seed: int = 1) -> np.ndarray:
    """Funding rates of either sign, zero included."""
    rng = np.random.default_rng(seed)
    r = rng.normal(0.0001, 0.0003, N)
    r[::17] = 0.0
    return r


def prices(seed: int = 2) -> np.ndarray:
    rng = np.random.default_rng(seed)
    return 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.01, N)))


def quantities(seed: int = 3) -> np.ndarray:
    """Non-negative quantities with some zeros."""
    rng = np.random.default_rng(seed)
    q = rng.uniform(0.0, 1000.0, N)
    q[::13] = 0.0
    return q


def cols(*makers):
    return lambda: [m(seed=10 + i) for i, m in enumerate(makers)]


# Every class but EstimatedLeverageRatio rejects a non-finite value: the
# harness's ignored-input check is replaced for them by the rejection checks
# below.
RULED = [
    Case("FundingRate", FundingRate, data=cols(funding)),
    Case("FundingImpliedApr", lambda: FundingImpliedApr(1095.0), data=cols(funding)),
    Case("FundingRateMean(1)", lambda: FundingRateMean(1), data=cols(funding)),
    Case("FundingRateMean(8)", lambda: FundingRateMean(8), data=cols(funding)),
    Case("FundingRateZScore(1)", lambda: FundingRateZScore(1), data=cols(funding)),
    Case("FundingRateZScore(12)", lambda: FundingRateZScore(12), data=cols(funding)),
    Case("FundingBasis", FundingBasis, kind="pair", data=cols(prices, prices)),
    Case("PerpetualPremiumIndex", PerpetualPremiumIndex, kind="pair", data=cols(prices, prices)),
    Case("TermStructureBasis", TermStructureBasis, kind="pair", data=cols(prices, prices)),
    Case("CalendarSpread", CalendarSpread, kind="pair", data=cols(prices, prices)),
    Case("LongShortRatio", LongShortRatio, kind="pair", data=cols(quantities, quantities)),
    Case("TakerBuySellRatio", TakerBuySellRatio, kind="pair", data=cols(quantities, quantities)),
    Case("LiquidationFeatures", LiquidationFeatures, kind="pair", width=5, data=cols(quantities, quantities)),
    Case("OiToVolumeRatio", OiToVolumeRatio, kind="columns", columns=3,
         data=cols(quantities, quantities, quantities)),
    Case("OpenInterestDelta", OpenInterestDelta, data=cols(quantities)),
    Case("OIWeighted", OIWeighted, kind="pair", data=cols(prices, quantities)),
    Case("OpenInterestMomentum(1)", lambda: OpenInterestMomentum(1), data=cols(quantities)),
    Case("OpenInterestMomentum(9)", lambda: OpenInterestMomentum(9), data=cols(quantities)),
    Case("OIPriceDivergence(1)", lambda: OIPriceDivergence(1), kind="pair", data=cols(quantities, prices)),
    Case("OIPriceDivergence(9)", lambda: OIPriceDivergence(9), kind="pair", data=cols(quantities, prices)),
]
_ruled = contract_tests(RULED, pending={},
                        remembers={"OIWeighted": "a weighted mean of every observation since the start"})
del _ruled["test_non_finite_inputs_ignored"]
globals().update({k + "_ruled": v for k, v in _ruled.items()})

globals().update(
    contract_tests(
        [
            Case("EstimatedLeverageRatio", EstimatedLeverageRatio, kind="pair",
                 data=lambda: [prices(4) - 100.0, prices(5) - 100.0]),
        ],
        remembers={},
    )
)


# ---- the value rules ----

FUNDING = "invalid derivatives tick: funding_rate must be finite"
QUANTITY = "invalid derivatives tick: open interest, sizes, volumes and liquidations must be finite and non-negative"
PRICE = "invalid derivatives tick: mark_price, index_price and futures_price must be finite and positive"

NAN, INF = math.nan, math.inf
GOOD = {"f": 0.0001, "q": 50.0, "p": 100.0}
BAD = {"f": (NAN, INF, -INF), "q": (NAN, INF, -INF, -1.0, -5e-324), "p": (NAN, INF, -INF, 0.0, -0.0, -1.0)}
TEXT = {"f": FUNDING, "q": QUANTITY, "p": PRICE}

# The argument rules in signature order, and the order they are tested in.
RULES = [
    (FundingRate, "f", [0]),
    (lambda: FundingImpliedApr(3.0), "f", [0]),
    (lambda: FundingRateMean(2), "f", [0]),
    (lambda: FundingRateZScore(2), "f", [0]),
    (FundingBasis, "pp", [0, 1]),
    (PerpetualPremiumIndex, "pp", [0, 1]),
    (TermStructureBasis, "pp", [0, 1]),
    (CalendarSpread, "pp", [0, 1]),
    (lambda: OIPriceDivergence(1), "qp", [1, 0]),
    (OIWeighted, "pq", [0, 1]),
    (OpenInterestDelta, "q", [0]),
    (lambda: OpenInterestMomentum(1), "q", [0]),
    (OiToVolumeRatio, "qqq", [0, 1, 2]),
    (LongShortRatio, "qq", [0, 1]),
    (TakerBuySellRatio, "qq", [0, 1]),
    (LiquidationFeatures, "qq", [0, 1]),
]
RULE_IDS = [f"{k}-{i}" for i, (_, k, _) in enumerate(RULES)]


def answers(obj, rows):
    return [obj.update(*r) for r in rows]


def good_rows(kinds, n=6):
    return [tuple(GOOD[k] * (1.0 + 0.1 * ((i * (j + 2)) % 5)) for j, k in enumerate(kinds)) for i in range(n)]


@pytest.mark.parametrize("make, kinds, order", RULES, ids=RULE_IDS)
def test_bad_values_raise_and_change_nothing(make, kinds, order):
    rows = good_rows(kinds)
    ref = answers(make(), rows)
    for at, k in enumerate(kinds):
        for bad in BAD[k]:
            obj = make()
            got = []
            for r in rows:
                args = list(r)
                args[at] = bad
                with pytest.raises(ValueError) as info:
                    obj.update(*args)
                assert type(info.value) is ValueError and str(info.value) == TEXT[k]
                got.append(obj.update(*r))
            assert got == ref
            fresh = make()
            with pytest.raises(ValueError):
                fresh.update(*[bad if i == at else v for i, v in enumerate(rows[0])])
            assert not fresh.is_ready()


@pytest.mark.parametrize("make, kinds, order", RULES, ids=RULE_IDS)
def test_rules_tested_in_order(make, kinds, order):
    # With every value bad, the first rule in test order decides the text.
    worst = [BAD[k][0] for k in kinds]
    with pytest.raises(ValueError) as info:
        make().update(*worst)
    assert str(info.value) == TEXT[kinds[order[0]]]


@pytest.mark.parametrize("make, kinds, order", RULES, ids=RULE_IDS)
def test_batch_stops_at_bad_row(make, kinds, order):
    rows = good_rows(kinds)
    bad_row = list(rows[3])
    bad_row[order[-1]] = BAD[kinds[order[-1]]][0]
    obj = make()
    columns = [list(c) for c in zip(*(rows[:3] + [tuple(bad_row)] + rows[4:]))]
    with pytest.raises(ValueError) as info:
        obj.batch(*columns)
    assert str(info.value) == TEXT[kinds[order[-1]]]
    ref = make()
    answers(ref, rows[:3])
    assert obj.is_ready() == ref.is_ready()
    assert answers(obj, rows[4:]) == answers(ref, rows[4:])


@pytest.mark.parametrize("make, kinds, order", RULES, ids=RULE_IDS)
def test_batch_columns_read_as_sequences(make, kinds, order):
    rows = good_rows(kinds)
    columns = [list(c) for c in zip(*rows)]
    flat = lambda out: [bits(v) for v in out] if isinstance(out, array) else out.tolist()  # noqa: E731
    ref = flat(make().batch(*columns))
    for route in (tuple, lambda c: array("d", c), np.asarray):
        assert flat(make().batch(*[route(c) for c in columns])) == ref
    # Integers and numpy scalars convert like any number.
    whole = [[float(round(v)) for v in c] for c in columns]
    ints = [[int(v) for v in c] for c in whole]
    assert flat(make().batch(*ints)) == flat(make().batch(*whole))
    assert flat(make().batch(*[np.asarray(c, dtype=np.int64) for c in ints])) == flat(make().batch(*whole))
    last = make().batch.__text_signature__[1:-1].split(", ")[-1]
    for bad in ("1.0", 5.0, ["x"], [None], None):
        obj = make()
        with pytest.raises(TypeError) as info:
            obj.batch(*(columns[:-1] + [bad]))
        notes = getattr(info.value, "__notes__", [])
        if notes:
            assert notes == [f"while processing '{last}'"]
        assert not obj.is_ready()


UNEQUAL = [
    (FundingBasis, "mark_price and index_price must be equal length"),
    (PerpetualPremiumIndex, "mark_price and index_price must be equal length"),
    (TermStructureBasis, "futures_price and index_price must be equal length"),
    (CalendarSpread, "futures_price and mark_price must be equal length"),
    (lambda: OIPriceDivergence(1), "open_interest and mark_price must be equal length"),
    (OIWeighted, "mark_price and open_interest must be equal length"),
    (OiToVolumeRatio, "open_interest, taker_buy_volume, taker_sell_volume must be equal length"),
    (LongShortRatio, "long_size and short_size must be equal length"),
    (TakerBuySellRatio, "taker_buy_volume and taker_sell_volume must be equal length"),
    (LiquidationFeatures, "long_liquidation and short_liquidation must be equal length"),
    (EstimatedLeverageRatio, "open_interest and exchange_reserve must be equal length"),
]


@pytest.mark.parametrize("make, text", UNEQUAL)
def test_unequal_columns(make, text):
    k = len(make().batch.__text_signature__.split(",")) - 1
    for lengths in ([3] + [2] * (k - 1), [2] * (k - 1) + [3]):
        obj = make()
        with pytest.raises(ValueError) as info:
            obj.batch(*[[100.0] * n for n in lengths])
        assert type(info.value) is ValueError and str(info.value) == text
        assert not obj.is_ready()


@pytest.mark.parametrize("make, kinds, order", RULES, ids=RULE_IDS)
def test_empty_batch(make, kinds, order):
    obj = make()
    out = obj.batch(*[[] for _ in kinds])
    if isinstance(out, array):
        assert out.typecode == "d" and len(out) == 0
    else:
        assert out.shape == (0, 5)
    assert not obj.is_ready()


def test_rule_edges():
    assert FundingBasis().update(5e-324, 5e-324) == 0.0
    assert OpenInterestDelta().update(-0.0) is None
    assert bits(FundingRate().update(-0.0)) == bits(-0.0)
    assert LongShortRatio().update(-0.0, 1.0) == 0.0


# ---- values ----

def test_stateless_funding_and_basis():
    fr = FundingRate()
    assert not fr.is_ready() and fr.warmup_period() == 1
    assert fr.update(0.0) == 0.0 and fr.update(-0.0001) == -0.0001
    assert fr.is_ready()
    fr.reset()
    assert not fr.is_ready() and fr.warmup_period() == 1
    apr = FundingImpliedApr(1095)
    assert apr.update(0.0001) == 0.0001 * 1095
    apr.reset()
    assert repr(apr) == "FundingImpliedApr(intervals_per_year=1095)"
    assert FundingBasis().update(101.0, 100.0) == (101.0 - 100.0) / 100.0
    assert PerpetualPremiumIndex().update(101.0, 100.0) == (101.0 - 100.0) / 100.0
    assert CalendarSpread().update(102.0, 100.0) == (102.0 - 100.0) / 100.0
    assert TermStructureBasis().update(99.0, 100.0) == (99.0 - 100.0) / 100.0
    assert FundingBasis().update(1e300, 1e-300) == INF


def test_funding_batch_keeps_rows_before_failure():
    fr = FundingRate()
    with pytest.raises(ValueError) as info:
        fr.batch([0.001, 0.002, NAN, 0.003])
    assert str(info.value) == FUNDING
    assert fr.is_ready()
    fb = FundingBasis()
    with pytest.raises(ValueError):
        fb.batch([1.0, 2.0, 3.0], [1.0, 2.0])
    assert not fb.is_ready()


def test_funding_rate_mean_values():
    obj = FundingRateMean(3)
    assert [obj.update(x) for x in (1.0, 2.0, 3.0, 4.0)] == [None, None, 2.0, 3.0]
    out = FundingRateMean(3).batch([1.0, 2.0, 3.0, 4.0])
    assert math.isnan(out[0]) and math.isnan(out[1]) and list(out)[2:] == [2.0, 3.0]
    assert obj.warmup_period() == 3
    obj.reset()
    assert not obj.is_ready() and obj.update(5.0) is None and repr(obj) == "FundingRateMean(window=3)"


def test_funding_rate_mean_rebuilds_from_the_window():
    # The outgoing rate leaves before the incoming one is added, so a window
    # of 1 fed 1e20 and then 1.0 holds 1.0 alone.
    obj = FundingRateMean(1)
    assert obj.update(1e20) == 1e20
    assert obj.update(1.0) == 1.0
    assert obj.update(2.0) == 2.0
    rates = list(funding(7)) + [1e16, -1e16] + list(funding(8))
    obj = FundingRateMean(5)
    means = [obj.update(x) for x in rates]
    ref = rolling(rates, 5, lambda w: math.fsum(w) / 5)
    # Once the large pair has left the window and the sum has been rebuilt,
    # the mean is again the window's.
    for got, want in list(zip(means, ref))[N + 10:]:
        assert got == pytest.approx(want, rel=1e-12, abs=1e-18)


@pytest.mark.parametrize(
    "rates, want",
    [
        # Summed afresh over (0.0001, 0.0002, 0), the sum then loses both by
        # subtraction and would keep 2.7e-20 over a window of three zeros.
        ([0.0001, 0.0002, 0.0, 0.0, 0.0], [0.0001, 0.0002 / 3, 0.0]),
        ([0.0003, -0.0001, 0.0, 0.0, 0.0], [0.0002 / 3, -0.0001 / 3, 0.0]),
    ],
)
def test_funding_rate_mean_of_a_window_of_zeros_is_zero(rates, want):
    obj = FundingRateMean(3)
    got = [obj.update(x) for x in rates]
    assert got[:2] == [None, None]
    assert got[2:] == pytest.approx(want, rel=1e-12)
    assert bits(got[-1]) == bits(0.0)
    assert bits(FundingRateMean(3).batch(rates)[-1]) == bits(0.0)


def z_ref(window):
    m = sum(window) / len(window)
    var = sum((v - m) ** 2 for v in window) / len(window)
    return 0.0 if var <= 0 else (window[-1] - m) / math.sqrt(var)


def test_funding_rate_z_score_values():
    obj = FundingRateZScore(3)
    got = [obj.update(x) for x in (1.0, 2.0, 3.0, 4.0, 1.0)]
    assert got[:2] == [None, None]
    assert got[2:] == pytest.approx([math.sqrt(1.5), math.sqrt(1.5), z_ref([3.0, 4.0, 1.0])], rel=1e-12)
    assert got[4] == pytest.approx(-1.336306, abs=1e-6)
    flat = FundingRateZScore(3)
    assert [flat.update(x) for x in (0.0001, 0.0001, 0.0001)] == [None, None, 0.0]
    assert flat.update(0.0002) == pytest.approx(math.sqrt(2), rel=1e-9)
    one = FundingRateZScore(1)
    assert [one.update(x) for x in (0.5, -3.0, 7.0)] == [0.0, 0.0, 0.0]
    # A window of one has no spread whatever the rate; reset makes it fresh.
    assert [one.update(x) for x in (1e300, -1e-300, 0.1, 5e-324)] == [0.0] * 4 and one.is_ready()
    one.reset()
    assert not one.is_ready() and one.update(0.25) == 0.0 and one.is_ready()
    four = FundingRateZScore(4)
    got = [four.update(float(x)) for x in range(1, 7)]
    assert got[:3] == [None] * 3 and got[3:] == pytest.approx([3 / math.sqrt(5)] * 3, rel=1e-12)
    assert four.warmup_period() == 4
    rates = list(funding(9))
    obj = FundingRateZScore(10)
    z = [obj.update(x) for x in rates]
    for got_z, want in list(zip(z, rolling(rates, 10, z_ref)))[9:]:
        assert got_z == pytest.approx(want, rel=1e-9, abs=1e-9)
    obj.reset()
    assert not obj.is_ready() and obj.update(1.0) is None


def test_positioning_values():
    ls = LongShortRatio()
    assert [ls.update(*a) for a in ((5.0, 0.0), (0.0, 0.0), (3.0, 2.0), (1.0, -0.0))] == [0.0, 0.0, 1.5, 0.0]
    with pytest.raises(ValueError) as info:
        LongShortRatio().update(-1.0, 2.0)
    assert str(info.value) == QUANTITY
    assert TakerBuySellRatio().update(3.0, 2.0) == 1.5
    liq = LiquidationFeatures()
    assert liq.update(3.0, 1.0) == (3.0, 1.0, 2.0, 4.0, 0.5)
    assert liq.update(0.0, 0.0) == (0.0, 0.0, 0.0, 0.0, 0.0)
    assert LiquidationFeatures().batch([3.0, 0.0], [1.0, 0.0]).tolist() == [[3.0, 1.0, 2.0, 4.0, 0.5], [0.0] * 5]
    oi = OiToVolumeRatio()
    assert oi.update(100.0, 0.0, 0.0) == 0.0 and oi.update(100.0, 30.0, 20.0) == 2.0
    tb = TakerBuySellRatio()
    with pytest.raises(ValueError) as info:
        tb.batch([1.0, 2.0], [1.0, -1.0])
    assert str(info.value) == QUANTITY and tb.is_ready()


def test_estimated_leverage_ratio_ignores_non_finite():
    obj = EstimatedLeverageRatio()
    assert obj.update(NAN, 1.0) is None and obj.update(1.0, INF) is None
    assert not obj.is_ready()
    assert [obj.update(*a) for a in ((10.0, 0.0), (10.0, -5.0), (-10.0, 5.0))] == [0.0, 0.0, -2.0]
    assert obj.is_ready()
    out = EstimatedLeverageRatio().batch([1.0, INF, 3.0], [2.0, 2.0, 0.0])
    assert out[0] == 0.5 and math.isnan(out[1]) and out[2] == 0.0
    fresh = EstimatedLeverageRatio()
    fresh.batch(array("d", [NAN]), np.array([1.0]))
    assert not fresh.is_ready()
    assert EstimatedLeverageRatio.batch.__doc__.endswith(
        "Batch over two equally-sized series: `open_interest` and `exchange_reserve`.")


def test_open_interest_accumulators():
    d = OpenInterestDelta()
    assert d.warmup_period() == 2
    assert d.update(100.0) is None and not d.is_ready()
    assert d.update(110.0) == 10.0 and d.is_ready()
    assert d.update(105.0) == -5.0
    with pytest.raises(ValueError):
        d.update(-1.0)
    assert d.update(107.0) == 2.0
    d.reset()
    assert d.update(5.0) is None
    fresh = OpenInterestDelta()
    out = fresh.batch([100.0, 110.0, 105.0])
    assert math.isnan(out[0]) and list(out)[1:] == [10.0, -5.0]
    assert list(fresh.batch([120.0])) == [15.0]
    w = OIWeighted()
    assert [w.update(*a) for a in ((100.0, 0.0), (110.0, 2.0), (100.0, 2.0))] == [100.0, 110.0, 105.0]
    with pytest.raises(ValueError) as info:
        w.update(0.0, -1.0)
    assert str(info.value) == PRICE
    with pytest.raises(ValueError) as info:
        w.update(100.0, -1.0)
    assert str(info.value) == QUANTITY
    assert w.update(100.0, 0.0) == 105.0  # the sums did not change
    w.reset()
    assert not w.is_ready() and w.update(50.0, 0.0) == 50.0


def test_open_interest_windows():
    m = OpenInterestMomentum(2)
    assert m.warmup_period() == 3
    got = [m.update(x) for x in (100.0, 105.0, 110.0, 121.0)]
    assert got == [None, None, 10.0, ((121.0 - 105.0) * 100) / 105.0]
    assert got[3] == 15.238095238095237
    one = OpenInterestMomentum(1)
    assert [one.update(x) for x in (0.0, 50.0, 100.0, 110.0)] == [None, 0.0, 100.0, 10.0]
    div = OIPriceDivergence(1)
    got = [div.update(*a) for a in ((100.0, 10.0), (110.0, 11.0), (90.0, 12.0))]
    assert got == [None, 0.0, (90.0 - 110.0) / 110.0 - (12.0 - 11.0) / 11.0]
    assert got[2] == -0.2727272727272727
    two = OIPriceDivergence(2)
    assert [two.update(*a) for a in ((100.0, 10.0), (100.0, 10.0), (120.0, 10.0))] == [None, None, 0.2]
    zero = OIPriceDivergence(1)
    assert [zero.update(*a) for a in ((0.0, 10.0), (50.0, 11.0))] == [None, 0.0 - (11.0 - 10.0) / 10.0]
    out = OIPriceDivergence(1).batch([100.0, 110.0], [10.0, 11.0])
    assert math.isnan(out[0]) and out[1] == 0.0
    two.reset()
    assert not two.is_ready()
    assert [two.update(*a) for a in ((100.0, 10.0), (100.0, 10.0), (120.0, 10.0))] == [None, None, 0.2]


# ---- constructors, names and reprs ----

globals().update(
    refusal_tests(
        [
            *[
                (f"FundingImpliedApr({v})", (lambda v=v: FundingImpliedApr(v)), ValueError,
                 invalid_parameter("intervals_per_year must be finite and positive"))
                for v in (0, -1, NAN, INF, -0.0)
            ],
            ("FundingImpliedApr('x')", lambda: FundingImpliedApr("x"), TypeError, None),
            *[
                (f"{c.__name__}(0)", (lambda c=c: c(0)), ValueError, PERIOD_ZERO)
                for c in (FundingRateMean, FundingRateZScore, OpenInterestMomentum, OIPriceDivergence)
            ],
            *[
                (f"{c.__name__}(max+1)", (lambda c=c: c(MAX_PERIOD + 1)), ValueError, MAX_PERIOD_TEXT)
                for c in (FundingRateMean, FundingRateZScore, OpenInterestMomentum, OIPriceDivergence)
            ],
            *[
                (f"{c.__name__}(-1)", (lambda c=c: c(-1)), OverflowError, None)
                for c in (FundingRateMean, FundingRateZScore, OpenInterestMomentum, OIPriceDivergence)
            ],
        ]
    )
)

globals().update(
    accepted_tests(
        [
            ("FundingRateMean(max)", lambda: FundingRateMean(MAX_PERIOD), "warmup_period", MAX_PERIOD),
            ("FundingRateZScore(1)", lambda: FundingRateZScore(1), "warmup_period", 1),
            ("OpenInterestMomentum(max)", lambda: OpenInterestMomentum(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
            ("OIPriceDivergence(3)", lambda: OIPriceDivergence(3), "warmup_period", 4),
            ("FundingImpliedApr(subnormal)", lambda: FundingImpliedApr(5e-324), "warmup_period", 1),
        ]
    )
)


@pytest.mark.parametrize(
    "obj, text",
    [
        (FundingRate(), "FundingRate()"),
        (FundingImpliedApr(1095.0), "FundingImpliedApr(intervals_per_year=1095)"),
        (FundingImpliedApr(0.5), "FundingImpliedApr(intervals_per_year=0.5)"),
        (FundingRateMean(8), "FundingRateMean(window=8)"),
        (FundingRateZScore(30), "FundingRateZScore(window=30)"),
        (FundingBasis(), "FundingBasis()"),
        (PerpetualPremiumIndex(), "PerpetualPremiumIndex()"),
        (TermStructureBasis(), "TermStructureBasis()"),
        (CalendarSpread(), "CalendarSpread()"),
        (LongShortRatio(), "LongShortRatio()"),
        (TakerBuySellRatio(), "TakerBuySellRatio()"),
        (LiquidationFeatures(), "LiquidationFeatures()"),
        (EstimatedLeverageRatio(), "EstimatedLeverageRatio()"),
        (OiToVolumeRatio(), "OiToVolumeRatio()"),
        (OpenInterestDelta(), "OpenInterestDelta()"),
        (OIWeighted(), "OIWeighted()"),
        (OpenInterestMomentum(14), "OpenInterestMomentum(period=14)"),
        (OIPriceDivergence(20), "OIPriceDivergence(window=20)"),
    ],
)
def test_names_and_reprs(obj, text):
    assert repr(obj) == text
    assert obj.name() == text.split("(")[0]
    assert not hasattr(obj, "batch_fast")


@pytest.mark.parametrize(
    "cls, update",
    [
        (FundingRate, "($self, funding_rate)"),
        (OIPriceDivergence, "($self, open_interest, mark_price)"),
        (OIWeighted, "($self, mark_price, open_interest)"),
        (OiToVolumeRatio, "($self, open_interest, taker_buy_volume, taker_sell_volume)"),
        (LiquidationFeatures, "($self, long_liquidation, short_liquidation)"),
        (EstimatedLeverageRatio, "($self, open_interest, exchange_reserve)"),
    ],
)
def test_text_signatures(cls, update):
    assert cls.update.__text_signature__ == update
    assert cls.batch.__text_signature__ == update


def test_liquidation_features_update_names_its_tuple():
    assert "(long, short, net, total, imbalance)" in LiquidationFeatures.update.__doc__


# ---- the one-line definitions: the answers on an empty denominator, each with a control ----

@pytest.mark.parametrize(
    "make, steps, want",
    [
        (lambda: FundingRateZScore(2), [(0.01,), (0.01,)], 0.0),
        (lambda: FundingRateZScore(2), [(0.0,), (0.02,)], 1.0),
        (OIWeighted, [(10.0, 0.0), (12.0, 0.0)], 12.0),
        (OIWeighted, [(10.0, 1.0), (12.0, 3.0)], (10.0 + 36.0) / 4.0),
        (LiquidationFeatures, [(0.0, 0.0)], (0.0, 0.0, 0.0, 0.0, 0.0)),
        (LiquidationFeatures, [(3.0, 1.0)], (3.0, 1.0, 2.0, 4.0, 0.5)),
        (OiToVolumeRatio, [(100.0, 0.0, 0.0)], 0.0),
        (OiToVolumeRatio, [(100.0, 30.0, 20.0)], 2.0),
        (lambda: OpenInterestMomentum(1), [(0.0,), (5.0,)], 0.0),
        (lambda: OpenInterestMomentum(1), [(2.0,), (5.0,)], 150.0),
        # the open-interest change from a zero base counts 0, the price change 10 % still enters
        (lambda: OIPriceDivergence(1), [(0.0, 10.0), (5.0, 11.0)], -0.1),
        (lambda: OIPriceDivergence(1), [(2.0, 10.0), (5.0, 11.0)], 1.5 - 0.1),
    ],
)
def test_zero_denominator_answers(make, steps, want):
    obj = make()
    got = [obj.update(*s) for s in steps][-1]
    assert got == pytest.approx(want, rel=1e-12)
