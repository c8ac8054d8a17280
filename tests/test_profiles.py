"""Price-bin profiles: volume and TPO profiles, value area and composite
profile, profile shape, high and low volume nodes, naked POC, single prints."""
import math
from fractions import Fraction

import numpy as np
import pytest

from brenzo import (
    CompositeProfile, HighLowVolumeNodes, NakedPoc, ProfileShape, SinglePrints, TpoProfile, ValueArea, VolumeProfile,
)
from harness import (
    class_signature,
    MAX_PERIOD, MAX_PERIOD_TEXT, PERIOD_ZERO, Case, accepted_tests, assert_rows_identical, contract_tests,
    invalid_candle, invalid_parameter, invalid_period, random_candles, refusal_tests,
)

NAN = math.nan
HLV = ("high", "low", "volume")
U64 = 2**64 - 1


def bar(high, low, volume=0.0, close=None):
    """A candle on its high and low; open and close at the close (the low by default)."""
    close = low if close is None else close
    return (close, high, low, close, volume, 0)


CASES = [
    Case("VolumeProfile()", lambda: VolumeProfile(), kind="candle", columns=HLV, width=52),
    Case("VolumeProfile(7, 5)", lambda: VolumeProfile(7, 5), kind="candle", columns=HLV, width=7),
    Case("TpoProfile()", lambda: TpoProfile(), kind="candle", columns=("high", "low"), width=52),
    Case("TpoProfile(1, 3)", lambda: TpoProfile(1, 3), kind="candle", columns=("high", "low"), width=5),
    Case("ValueArea()", lambda: ValueArea(), kind="candle", columns=HLV, width=3),
    Case("ValueArea(9, 7, 1.0)", lambda: ValueArea(9, 7, 1.0), kind="candle", columns=HLV, width=3),
    Case("CompositeProfile()", lambda: CompositeProfile(), kind="candle", columns=HLV, width=3),
    Case("ProfileShape()", lambda: ProfileShape(), kind="candle", columns=HLV),
    Case("ProfileShape(5, 3)", lambda: ProfileShape(5, 3), kind="candle", columns=HLV),
    Case("HighLowVolumeNodes()", lambda: HighLowVolumeNodes(), kind="candle", columns=HLV, width=2),
    Case("NakedPoc()", lambda: NakedPoc(), kind="candle", columns=("high", "low", "close", "volume")),
    Case("NakedPoc(3, 4)", lambda: NakedPoc(3, 4), kind="candle", columns=("high", "low", "close", "volume")),
    Case("SinglePrints()", lambda: SinglePrints(), kind="candle", columns=("high", "low")),
    Case("SinglePrints(2, 9)", lambda: SinglePrints(2, 9), kind="candle", columns=("high", "low")),
]

# The open levels are those of sessions completed in the walk, until a candle
# touches them.
# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
globals().update(contract_tests(CASES, remembers={"NakedPoc": "the untouched levels of the walk's sessions"}))


# ---- a plain reference of the price-bin profile ----

def ref_bins(window, k, count, exact=False, decimal=False):
    """(low, high, width or None, bins) of a window of (high, low, volume); with `exact`,
    the bins in rationals (the shares of the exact volumes); with `decimal`, the bins of
    the prices' shortest decimals (those of a price grid)."""
    frac = (lambda x: Fraction(repr(float(x)))) if decimal else Fraction
    lo = min(b[1] for b in window)
    hi = max(b[0] for b in window)
    bins = [Fraction(0) if exact else 0.0] * k
    if not hi - lo > 0:
        return lo, hi, None, bins
    width = (hi - lo) / k

    def index(p):
        # The exact floor on the doubles: a price on a bin edge is in the bin above it.
        return int(min(max(math.floor((frac(p) - frac(lo)) * k / (frac(hi) - frac(lo))), 0), k - 1))

    for h, l, v in window:
        if not count and v == 0:
            continue
        a, b = index(l), index(h)
        share = 1.0 if count else (Fraction(v) / (b - a + 1) if exact else v / (b - a + 1))
        for i in range(a, b + 1):
            bins[i] += share
    return lo, hi, width, bins


def ref_poc(bins):
    best = 0
    for i, v in enumerate(bins):
        if v > bins[best]:
            best = i
    return best


def ref_value_area(bins, poc, pct, exact=None):
    """The run of bins; the fuller neighbour decided on the `exact` bins when given, the
    sums (as the definition's float sums) on `bins`."""
    exact = bins if exact is None else exact
    total = 0.0
    for v in bins:
        total += v
    target = total * pct
    lo = hi = poc
    held = bins[poc]
    while target > held:
        up, down = hi < len(bins) - 1, lo > 0
        if not up and not down:
            break
        if up and (not down or exact[hi + 1] >= exact[lo - 1]):
            hi += 1
            held += bins[hi]
        else:
            lo -= 1
            held += bins[lo]
    return lo, hi


def centre(lo, width, i):
    return lo + width * (i + 0.5)


def rolling_ref(cols, period, reading):
    high, low, volume = cols
    out = []
    for i in range(len(high)):
        if i + 1 < period:
            out.append(None)
            continue
        window = [(high[j], low[j], volume[j]) for j in range(i + 1 - period, i + 1)]
        out.append(reading(window))
    return out


def data(n=300, seed=5):
    c = random_candles(n, seed)
    # Whole-number volumes with zeros among them, and some flat bars.
    vol = np.floor(c["volume"] / 100.0)
    vol[::7] = 0.0
    high, low = c["high"].copy(), c["low"].copy()
    high[::11] = low[::11]
    return [list(map(float, high)), list(map(float, low)), list(map(float, vol))]


def rows_of(obj, cols, width):
    m = obj.batch(*cols)
    if width == 1:
        return [[v] for v in m]
    return m.tolist()


def as_rows(values, width):
    return [[NAN] * width if v is None else list(v) if isinstance(v, (tuple, list)) else [v] for v in values]


def test_volume_and_tpo_profiles_match_a_plain_reference():
    cols = data()
    for period, k in ((20, 50), (5, 3), (1, 4)):
        def volume(w):
            lo, hi, width, bins = ref_bins(w, k, False)
            if width is None:
                s = 0.0
                for b in w:
                    s += b[2]
                bins[0] = s
            return (lo, hi, *bins)

        def tpo(w):
            lo, hi, width, bins = ref_bins(w, k, True)
            if width is None:
                bins[0] = float(period)
            return (lo, hi, *bins)

        assert_rows_identical(rows_of(VolumeProfile(period, k), cols, k + 2),
                              as_rows(rolling_ref(cols, period, volume), k + 2))
        assert_rows_identical(rows_of(TpoProfile(period, k), cols[:2], k + 2),
                              as_rows(rolling_ref(cols, period, tpo), k + 2))


def held_span_columns(n, period, seed):
    """Bars on a cent grid inside 10.00 to 20.00, with a bar of the whole span every
    `period` rows (so every full window has that span), some of one price and some
    without volume; then the same with the span's bar every other period only (the
    span leaves and comes back)."""
    rng = np.random.default_rng(seed)
    high, low, vol = [], [], []
    for i in range(n):
        if i % period == 0 and (i < n // 2 or (i // period) % 2 == 0):
            h, l = 20.0, 10.0
        else:
            a, b = sorted(rng.integers(1000, 2001, 2))
            b = a if rng.random() < 0.1 else b
            h, l = float(b) / 100, float(a) / 100
        high.append(h)
        low.append(l)
        vol.append(0.0 if rng.random() < 0.1 else float(rng.integers(1, 50)))
    return [high, low, vol]


@pytest.mark.parametrize("period, k", [(2, 9), (5, 3), (7, 50), (20, 24), (70, 5)])
def test_profiles_of_windows_whose_span_holds_match_a_plain_reference(period, k):
    # Rows of one span decide the bins of the bars that stay as a fresh rebuild does,
    # each price of the grid in the bin of its decimal.
    cols = held_span_columns(240, period, seed=period * k)

    def volume(w):
        lo, hi, width, bins = ref_bins(w, k, False, decimal=True)
        return (lo, hi, *bins)

    def tpo(w):
        lo, hi, width, bins = ref_bins(w, k, True, decimal=True)
        return (lo, hi, *bins)

    want_v = as_rows(rolling_ref(cols, period, volume), k + 2)
    want_t = as_rows(rolling_ref(cols, period, tpo), k + 2)
    assert_rows_identical(rows_of(VolumeProfile(period, k), cols, k + 2), want_v)
    assert_rows_identical(rows_of(TpoProfile(period, k), cols[:2], k + 2), want_t)
    obj = VolumeProfile(period, k)
    got = [obj.update((l, h, l, l, v, 0)) for h, l, v in zip(*cols)]
    assert_rows_identical(as_rows([None if g is None else (g[0], g[1], *g[2]) for g in got], k + 2), want_v)


def test_level_profiles_match_a_plain_reference():
    cols = data()
    period, k = 12, 9

    def value_area(w, edges, pct=0.7):
        lo, hi, width, bins = ref_bins(w, k, False)
        if width is None:
            return (lo, lo, lo)
        # Bins equal in exact arithmetic are equal (the lower one the point of control).
        xbins = ref_bins(w, k, False, exact=True)[3]
        p = ref_poc(xbins)
        a, b = ref_value_area(bins, p, pct, xbins)
        if edges:
            return (centre(lo, width, p), lo + width * (b + 1), a * width + lo)
        return (centre(lo, width, p), centre(lo, width, b), (a + 0.5) * width + lo)

    def shape(w):
        p = ref_poc(ref_bins(w, k, False, exact=True)[3])
        third = k // 3
        return 1.0 if p >= k - third else -1.0 if p < third else 0.0

    def nodes(w):
        lo, hi, width, bins = ref_bins(w, k, False, exact=True)
        if width is None:
            return (lo, lo)
        p = ref_poc(bins)
        positive = [i for i, v in enumerate(bins) if v > 0]
        q = min(positive, key=lambda i: (bins[i], i)) if positive else p
        return (centre(lo, width, p), centre(lo, width, q))

    def singles(w):
        lo, hi, width, bins = ref_bins(w, k, True)
        return 0.0 if width is None else float(sum(1 for v in bins if v == 1.0))

    for obj, ref, width in (
        (ValueArea(period, k, 0.7), lambda w: value_area(w, True), 3),
        (CompositeProfile(period, k, 0.7), lambda w: value_area(w, False), 3),
        (ValueArea(period, k, 1.0), lambda w: value_area(w, True, 1.0), 3),
        (ProfileShape(period, k), shape, 1),
        (HighLowVolumeNodes(period, k), nodes, 2),
    ):
        assert_rows_identical(rows_of(obj, cols, width), as_rows(rolling_ref(cols, period, ref), width))
    assert_rows_identical(rows_of(SinglePrints(period, k), cols[:2], 1),
                          as_rows(rolling_ref(cols, period, singles), 1))


def test_naked_poc_matches_a_plain_reference():
    c = random_candles(400, 9)
    high, low, close = (list(map(float, c[f])) for f in ("high", "low", "close"))
    vol = [float(v) for v in np.floor(c["volume"] / 100.0)]
    n_sess, k = 4, 6
    levels, session, done, want = [], [], False, []
    for h, l, x, v in zip(high, low, close, vol):
        levels = [p for p in levels if not (l <= p <= h)]
        session.append((h, l, v))
        if len(session) == n_sess:
            lo, hi, width, bins = ref_bins(session, k, False)
            xbins = ref_bins(session, k, False, exact=True)[3]
            levels.append(lo if width is None else centre(lo, width, ref_poc(xbins)))
            session, done = [], True
        if not done:
            want.append(None)
            continue
        best = x
        if levels:
            best = levels[0]
            for p in levels[1:]:
                if abs(p - x) < abs(best - x):
                    best = p
        want.append(best)
    got = NakedPoc(n_sess, k).batch(high, low, close, vol)
    assert_rows_identical([[v] for v in got], as_rows(want, 1))


# ---- the hand-worked values ----

def test_tpo_and_volume_profiles_of_three_overlapping_candles():
    candles = [bar(12, 10, 3), bar(13, 11, 3), bar(14, 12, 2)]
    tpo, vp = TpoProfile(3, 4), VolumeProfile(3, 4)
    answers = [(tpo.update(c), vp.update(c)) for c in candles]
    assert answers[0] == answers[1] == (None, None)
    (tl, th, counts), (vl, vh, bins) = answers[2]
    assert (tl, th, list(counts)) == (10.0, 14.0, [1.0, 2.0, 3.0, 2.0])
    assert (vl, vh, list(bins)) == (10.0, 14.0, [1.0, 2.0, 3.0, 2.0])
    assert counts.typecode == "d" and bins.typecode == "d"
    # A new array every call.
    assert vp.update(bar(14, 12, 2))[2] is not bins


def test_profile_spreading_over_covered_bins():
    # Span 10 to 20, width 2: 11 to 15 covers bins 0 to 2, 20 lands in bin 4.
    vp = VolumeProfile(3, 5)
    vp.update(bar(20, 10, 0))
    vp.update(bar(15, 11, 3))
    assert list(vp.update(bar(20, 20, 2))[2]) == [1.0, 1.0, 1.0, 0.0, 2.0]
    # A candle over the whole span adds volume / bin_count to every bin.
    assert list(VolumeProfile(1, 4).update(bar(5, 1, 8))[2]) == [2.0] * 4


@pytest.mark.parametrize("p", [0.1, 100.0, -3.5])
def test_profiles_of_a_window_at_one_price(p):
    candles = [bar(p, p, v) for v in (1.5, 0.0, 2.25)]
    vp, tpo = VolumeProfile(3, 4), TpoProfile(3, 4)
    for c in candles:
        a, b = vp.update(c), tpo.update(c)
    assert (a[0], a[1], list(a[2])) == (p, p, [3.75, 0.0, 0.0, 0.0])
    assert (b[0], b[1], list(b[2])) == (p, p, [3.0, 0.0, 0.0, 0.0])
    for cls in (ValueArea, CompositeProfile):
        o = cls(3, 4)
        assert [o.update(c) for c in candles][-1] == (p, p, p)
    o = HighLowVolumeNodes(3, 4)
    assert [o.update(c) for c in candles][-1] == (p, p)
    o = ProfileShape(3, 4)
    assert [o.update(c) for c in candles][-1] == -1.0
    o = SinglePrints(3, 4)
    assert [o.update(c) for c in candles][-1] == 0.0


def test_zero_volume_candles_count_for_tpo_only():
    vp, tpo = VolumeProfile(2, 2), TpoProfile(2, 2)
    for c in (bar(4, 0, 6), bar(1, 0, 0)):
        a, b = vp.update(c), tpo.update(c)
    assert list(a[2]) == [3.0, 3.0]
    assert list(b[2]) == [2.0, 1.0]


def test_a_single_bin_holds_the_whole_window():
    vp, tpo = VolumeProfile(2, 1), TpoProfile(2, 1)
    for c in (bar(4, 1, 6), bar(9, 2, 0.5)):
        a, b = vp.update(c), tpo.update(c)
    assert list(a[2]) == [6.5]
    assert list(b[2]) == [2.0]


def test_profile_batch_of_a_short_column_keeps_filling():
    vp = VolumeProfile(3, 2)
    m = vp.batch([2.0, 3.0], [1.0, 1.0], [1.0, 1.0])
    assert m.shape == (2, 4)
    assert all(math.isnan(v) for row in m.tolist() for v in row)
    assert not vp.is_ready()
    m = vp.batch([3.0], [1.0], [2.0])
    assert m.tolist() == [[1.0, 3.0, 2.0, 2.0]]
    assert vp.is_ready()
    assert TpoProfile(2, 3).batch([], []).shape == (0, 5)


def window_with_bins(volumes, lo=10.0, hi=20.0):
    """Candles whose volume profile over [lo, hi] in len(volumes) bins is
    `volumes`: a zero-volume candle over the span, then a flat candle at each
    bin's centre carrying that bin's volume."""
    width = (hi - lo) / len(volumes)
    centres = [lo + width * (i + 0.5) for i in range(len(volumes))]
    return [bar(hi, lo, 0.0)] + [bar(c, c, v) for c, v in zip(centres, volumes)]


def last_answer(obj, candles):
    out = None
    for c in candles:
        out = obj.update(c)
    return out


def test_value_area_and_composite_profile_of_a_known_histogram():
    w = window_with_bins([1, 3, 5, 3, 1])
    assert last_answer(ValueArea(6, 5, 0.7), w) == (15.0, 18.0, 12.0)
    assert last_answer(CompositeProfile(6, 5, 0.7), w) == (15.0, 17.0, 13.0)
    # The point of control alone holds the fraction.
    w = window_with_bins([1, 1, 10, 1, 1])
    assert last_answer(ValueArea(6, 5, 0.7), w) == (15.0, 16.0, 14.0)
    assert last_answer(CompositeProfile(6, 5, 0.7), w) == (15.0, 15.0, 15.0)
    # The whole volume: out to the outermost non-empty bins, the lower
    # neighbour beating an empty upper one.
    w = window_with_bins([0, 2, 3, 0], 0.0, 8.0)
    assert last_answer(ValueArea(5, 4, 1.0), w) == (5.0, 6.0, 2.0)


def test_value_area_without_volume_is_bin_zero():
    w = [bar(20, 10, 0.0), bar(14, 12, 0.0)]
    assert last_answer(ValueArea(2, 5), w) == (11.0, 12.0, 10.0)
    assert last_answer(CompositeProfile(2, 5), w) == (11.0, 11.0, 11.0)
    assert last_answer(HighLowVolumeNodes(2, 5), w) == (11.0, 11.0)
    assert last_answer(ProfileShape(2, 5), w) == -1.0


@pytest.mark.parametrize("poc, want", [(7, -1.0), (8, 0.0), (15, 0.0), (16, 1.0), (0, -1.0), (23, 1.0)])
def test_profile_shape_thirds_of_24_bins(poc, want):
    volumes = [0.0] * 24
    volumes[poc] = 5.0
    assert last_answer(ProfileShape(25, 24), window_with_bins(volumes, 0.0, 24.0)) == want


@pytest.mark.parametrize("k", [3, 4, 5])
def test_profile_shape_few_bins(k):
    def shape(poc):
        volumes = [0.0] * k
        volumes[poc] = 1.0
        return last_answer(ProfileShape(k + 1, k), window_with_bins(volumes, 0.0, float(k)))

    assert [shape(i) for i in range(k)] == [-1.0] + [0.0] * (k - 2) + [1.0]


def test_volume_nodes_of_a_known_histogram():
    w = window_with_bins([0, 4, 1, 4, 1, 0], 0.0, 6.0)
    assert last_answer(HighLowVolumeNodes(7, 6), w) == (1.5, 2.5)


def test_naked_poc_sessions_and_touches():
    def run(candles):
        p = NakedPoc(2, 2)
        return [p.update(c) for c in candles]

    first = [bar(10, 8, 100, 9), bar(12, 10, 100, 11)]
    assert run(first) == [None, 11.0]
    assert run(first + [bar(10.5, 9.5, 0, 10)])[-1] == 11.0
    assert run(first + [bar(11.5, 10.5, 0, 11.2)])[-1] == 11.2
    # A touch on the boundary deletes.
    assert run(first + [bar(12, 11, 0, 11.5)])[-1] == 11.5


@pytest.mark.parametrize("candles, poc", [
    ([bar(4, 0, 5, 1), bar(4, 2, 0, 3)], 1.0),       # bins tie at 2.5: the lower one
    ([bar(4, 0, 0, 1), bar(3, 1, 0, 2)], 1.0),       # no volume: the centre of bin 0
    ([bar(7, 7, 3, 7), bar(7, 7, 1, 7)], 7.0),       # one price: that price
])
def test_naked_poc_of_a_session(candles, poc):
    p = NakedPoc(2, 2)
    assert [p.update(c) for c in candles] == [None, poc]


@pytest.mark.parametrize("first, second", [(10.0, 14.0), (14.0, 10.0)])
def test_naked_poc_halfway_returns_the_older(first, second):
    p = NakedPoc(2, 2)
    for price in (first, first, second, second):
        p.update(bar(price, price, 1, price))
    # The session under way records nothing; the close is 2 from both.
    assert p.update(bar(12.5, 11.5, 1, 12)) == first


def test_naked_poc_session_of_one():
    p = NakedPoc(1, 2)
    assert p.update(bar(4, 0, 1, 2)) == 1.0  # its own POC survives the candle that made it
    # The next candle touches 1.0 and records 0.75; were 1.0 open it would be
    # the nearer to the close 1.4.
    assert p.update(bar(1.5, 0.5, 0, 1.4)) == 0.75
    assert NakedPoc(3, 2).warmup_period() == 3
    m = NakedPoc(3, 2).batch([4.0, 4.0, 4.0, 4.0], [0.0] * 4, [1.0] * 4, [1.0] * 4)
    assert [math.isnan(v) for v in m] == [True, True, False, False]


def test_single_prints_counts_bins_touched_once():
    s = SinglePrints(1, 24)
    assert s.update(bar(2, 1)) == 24.0
    assert s.update(bar(1, 1)) == 0.0
    s = SinglePrints(2, 4)
    assert s.update(bar(4, 0)) is None
    assert s.update(bar(2, 0)) == 1.0  # counters 2, 2, 2, 1
    assert s.update(bar(4, 0)) == 1.0
    assert s.update(bar(4, 0)) == 0.0  # both span the whole range
    assert s.warmup_period() == 2
    s.reset()
    assert s.update(bar(4, 0)) is None


# ---- constructors ----

VA_PCT = "value_area_pct must be in (0, 1]"
SHAPE_BINS = invalid_period("profile shape needs bins >= 3")

globals().update(refusal_tests(
    [(f"{cls.__name__}{args}", (lambda c=cls, a=args: c(*a)), ValueError, PERIOD_ZERO)
     for cls in (VolumeProfile, TpoProfile, ValueArea, CompositeProfile, HighLowVolumeNodes, NakedPoc, SinglePrints)
     for args in ((0,), (5, 0), (0, 0))]
    + [(f"{cls.__name__}{args} above MAX_PERIOD", (lambda c=cls, a=args: c(*a)), ValueError, MAX_PERIOD_TEXT)
       for cls in (VolumeProfile, TpoProfile, ValueArea, CompositeProfile, HighLowVolumeNodes, NakedPoc, SinglePrints)
       for args in ((MAX_PERIOD + 1,), (5, MAX_PERIOD + 1))]
    + [(f"ValueArea pct {x}", (lambda x=x: ValueArea(20, 50, x)), ValueError, invalid_period(VA_PCT))
       for x in (0.0, -0.5, 1.5, NAN, math.inf, -math.inf)]
    + [(f"CompositeProfile pct {x}", (lambda x=x: CompositeProfile(20, 24, x)), ValueError, invalid_parameter(VA_PCT))
       for x in (0.0, -0.5, 1.5, NAN, math.inf)]
    + [
        ("ValueArea zero period first", lambda: ValueArea(0, 50, 2.0), ValueError, PERIOD_ZERO),
        ("ProfileShape(0)", lambda: ProfileShape(0), ValueError, PERIOD_ZERO),
        ("ProfileShape(0, 0)", lambda: ProfileShape(0, 0), ValueError, PERIOD_ZERO),
        ("ProfileShape above MAX_PERIOD", lambda: ProfileShape(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
        ("ProfileShape(5, 2)", lambda: ProfileShape(5, 2), ValueError, SHAPE_BINS),
        ("ProfileShape(5, 0)", lambda: ProfileShape(5, 0), ValueError, SHAPE_BINS),
        ("ProfileShape bins above MAX_PERIOD", lambda: ProfileShape(5, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
        ("ValueArea pct not a float", lambda: ValueArea(20, 50, "x"), TypeError, None),
        ("negative period", lambda: VolumeProfile(-1), OverflowError, None),
        ("period beyond 64 bits", lambda: NakedPoc(2**64), OverflowError, None),
        ("float period", lambda: SinglePrints(2.5), TypeError, None),
        # Windows and bin counts are held to the window limit, however large.
        ("VolumeProfile window that wraps", lambda: VolumeProfile(U64, 4), ValueError, MAX_PERIOD_TEXT),
        ("VolumeProfile bins that wrap", lambda: VolumeProfile(4, U64), ValueError, MAX_PERIOD_TEXT),
        ("TpoProfile window beyond memory", lambda: TpoProfile(2**58, 4), ValueError, MAX_PERIOD_TEXT),
        ("ValueArea bins beyond memory", lambda: ValueArea(4, 2**60, 0.7), ValueError, MAX_PERIOD_TEXT),
        ("CompositeProfile window beyond memory", lambda: CompositeProfile(2**59, 3, 0.7), ValueError, MAX_PERIOD_TEXT),
        ("HighLowVolumeNodes bins beyond memory", lambda: HighLowVolumeNodes(3, 2**61), ValueError, MAX_PERIOD_TEXT),
        ("NakedPoc session beyond memory", lambda: NakedPoc(U64 // 2, 2), ValueError, MAX_PERIOD_TEXT),
        ("SinglePrints bins that wrap", lambda: SinglePrints(3, U64), ValueError, MAX_PERIOD_TEXT),
    ]
))

globals().update(accepted_tests([
    ("VolumeProfile defaults", lambda: VolumeProfile(), "params", (20, 50)),
    ("TpoProfile defaults", lambda: TpoProfile(), "params", (30, 50)),
    ("VolumeProfile keywords", lambda: VolumeProfile(bin_count=3, period=4), "params", (4, 3)),
    ("ValueArea defaults", lambda: ValueArea(), "params", (20, 50, 0.7)),
    ("ValueArea pct 1", lambda: ValueArea(3, 4, 1.0), "params", (3, 4, 1.0)),
    ("ValueArea smallest pct", lambda: ValueArea(3, 4, 5e-324), "params", (3, 4, 5e-324)),
    ("CompositeProfile pct 1", lambda: CompositeProfile(3, 4, 1.0), "warmup_period", 3),
    ("ProfileShape MAX_PERIOD", lambda: ProfileShape(MAX_PERIOD), "warmup_period", MAX_PERIOD),
    ("ProfileShape 3 bins", lambda: ProfileShape(7, 3), "warmup_period", 7),
    ("HighLowVolumeNodes", lambda: HighLowVolumeNodes(9), "warmup_period", 9),
    ("NakedPoc", lambda: NakedPoc(7, 1), "warmup_period", 7),
    ("SinglePrints", lambda: SinglePrints(), "warmup_period", 20),
    ("TpoProfile", lambda: TpoProfile(), "warmup_period", 30),
]))


@pytest.mark.parametrize("obj, text", [
    (VolumeProfile(), "VolumeProfile(period=20, bin_count=50)"),
    (TpoProfile(), "TpoProfile(period=30, bin_count=50)"),
    (ValueArea(), "ValueArea(period=20, bin_count=50, value_area_pct=0.7)"),
    (ValueArea(3, 4, 1.0), "ValueArea(period=3, bin_count=4, value_area_pct=1)"),
    (CompositeProfile(), "CompositeProfile(period=20, bin_count=24, value_area_pct=0.7)"),
    (ProfileShape(), "ProfileShape(period=20, bin_count=24)"),
    (HighLowVolumeNodes(5, 6), "HighLowVolumeNodes(period=5, bin_count=6)"),
    (NakedPoc(), "NakedPoc(session_len=20, bin_count=24)"),
    (SinglePrints(3, 4), "SinglePrints(period=3, bin_count=4)"),
])
def test_repr_and_name(obj, text):
    assert repr(obj) == text
    assert obj.name() == type(obj).__name__


def test_signatures_and_docstrings():
    assert VolumeProfile.__text_signature__ == class_signature("(period=20, bin_count=50)")
    assert ValueArea.__text_signature__ == class_signature("(period=20, bin_count=50, value_area_pct=0.70)")
    assert NakedPoc.__text_signature__ == class_signature("(session_len=20, bin_count=24)")
    assert VolumeProfile.update.__doc__ == (
        "Streaming update. Returns `(price_low, price_high, bins)` once warm, else `None`.")
    assert TpoProfile.update.__doc__ == (
        "Streaming update. Returns `(price_low, price_high, counts)` once warm, else `None`.")
    assert VolumeProfile.batch.__doc__ == (
        "Batch over input columns high, low, volume. Returns shape `(n, bin_count + 2)`\n"
        "with columns `[price_low, price_high, bin_0, ..., bin_{k-1}]`; warmup rows are `NaN`.")
    assert TpoProfile.batch.__doc__ == (
        "Batch over input columns high, low. Returns shape `(n, bin_count + 2)`\n"
        "with columns `[price_low, price_high, count_0, ..., count_{k-1}]`; warmup rows are `NaN`.")
    assert ValueArea.batch.__doc__ == (
        "Batch over input columns high, low, volume. Returns shape `(n, 3)`\n"
        "with columns `[poc, vah, val]`; warmup rows are `NaN`.")
    assert CompositeProfile.batch.__doc__ == (
        "Batch over high, low, volume columns. Returns shape `(n, 3)` `[poc, vah, val]`.")
    assert ProfileShape.batch.__doc__ == "Batch over high, low, volume series (1-D, equal length)."
    assert HighLowVolumeNodes.batch.__doc__ == (
        "Batch over high, low, volume columns. Returns shape `(n, 2)` `[hvn, lvn]`.")
    assert NakedPoc.batch.__doc__ == "Batch over high, low, close, volume series (all 1-D, equal length)."
    assert SinglePrints.batch.__doc__ == "Batch over high, low series (1-D, equal length)."
    assert VolumeProfile.batch.__text_signature__ == "($self, high, low, volume)"
    assert TpoProfile.batch.__text_signature__ == "($self, high, low)"
    assert NakedPoc.batch.__text_signature__ == "($self, high, low, close, volume)"


# ---- batch columns and rows ----

UNEQUAL = [
    (lambda: VolumeProfile(2, 2), 3, "high, low, volume must be equal length"),
    (lambda: TpoProfile(2, 2), 2, "high, low must be equal length"),
    (lambda: ValueArea(2, 2), 3, "high, low, volume must be equal length"),
    (lambda: CompositeProfile(2, 2), 3, "high, low, volume must be equal length"),
    (lambda: ProfileShape(2, 3), 3, "high, low, volume must be equal length"),
    (lambda: HighLowVolumeNodes(2, 2), 3, "high, low, volume must be equal length"),
    (lambda: NakedPoc(2, 2), 4, "high, low, close, volume must be equal length"),
    (lambda: SinglePrints(2, 2), 2, "high and low must be equal length"),
]


@pytest.mark.parametrize("make, k, text", UNEQUAL)
def test_unequal_columns_refused_before_any_row(make, k, text):
    obj = make()
    cols = [[2.0, 2.0, 2.0] for _ in range(k)]
    cols[-1] = cols[-1][:2]
    with pytest.raises(ValueError) as info:
        obj.batch(*cols)
    assert str(info.value) == text
    assert not obj.is_ready()


BAD_ROWS = [
    # (row high, low, close, volume), the rule it breaks
    ((NAN, 1.0, 1.0, 1.0), "open, high, low, close must all be finite"),
    ((2.0, math.inf, 1.0, 1.0), "open, high, low, close must all be finite"),
    ((2.0, 1.0, 1.5, NAN), "volume must be finite"),
    ((2.0, 1.0, 1.5, -1.0), "volume must be non-negative"),
    ((1.0, 2.0, 1.5, 1.0), "high must be >= low"),
]


@pytest.mark.parametrize("make, k, _", UNEQUAL)
@pytest.mark.parametrize("row, rule", BAD_ROWS)
def test_bad_row_raises_after_the_rows_before(make, k, _, row, rule):
    names = {2: (0, 1), 3: (0, 1, 3), 4: (0, 1, 2, 3)}[k]
    if any(math.isnan(row[i]) or row[i] < 0 for i in (3,)) and 3 not in names:
        pytest.skip("the class reads no volume")
    good = (2.0, 1.0, 1.5, 1.0)
    cols = [[good[i], good[i], row[i]] for i in names]
    obj = make()
    with pytest.raises(ValueError) as info:
        obj.batch(*cols)
    assert str(info.value) == invalid_candle(rule)
    # The two rows before it filled the window of two.
    assert obj.is_ready()


@pytest.mark.parametrize("close, rule", [(3.0, "high must be >= open and >= close"),
                                         (0.5, "low must be <= open and <= close")])
def test_naked_poc_batch_checks_the_close(close, rule):
    with pytest.raises(ValueError) as info:
        NakedPoc(1, 2).batch([2.0], [1.0], [close], [1.0])
    assert str(info.value) == invalid_candle(rule)


def test_a_bad_candle_leaves_the_object_unchanged():
    vp = VolumeProfile(2, 2)
    vp.update(bar(2, 1, 1))
    with pytest.raises(ValueError) as info:
        vp.update((1.5, 2.0, 1.0, 1.5, -1.0, 0))
    assert str(info.value) == invalid_candle("volume must be non-negative")
    with pytest.raises(TypeError):
        vp.update([1.5, 2.0, 1.0, 1.5, 1.0, 0])
    assert not vp.is_ready()
    assert list(vp.update(bar(4, 1, 1))[2]) == [1.5, 0.5]


def test_whole_profile_batch_accepts_every_column_kind():
    from array import array

    c = data(40)
    ref = VolumeProfile(5, 4).batch(*c).tolist()
    for conv in (np.asarray, lambda v: array("d", v), tuple):
        assert_rows_identical(VolumeProfile(5, 4).batch(*[conv(v) for v in c]).tolist(), ref)
    with pytest.raises(TypeError):
        VolumeProfile(5, 4).batch("abc", c[1], c[2])


# ---- the reference sentences ----
# A window of six candles over 10 to 20 in five bins of width 2: a candle spanning 10 to 20 without volume
# (it sets the span and adds nothing), then one-price candles at 11, 13, 15, 17 and 19 (bins 0 to 4) with
# volumes 1, 3, 5, 3, 1. In SPREAD the 15 is replaced by a candle from 13 to 15 (q 1.5 and 2.5: bins 1 and
# 2), whose volume of 5 is shared 2.5 and 2.5, so the bins read 1, 5.5, 2.5, 3, 1.
SPAN = (15.0, 20.0, 10.0, 15.0, 0.0, 0)
BINS = [SPAN] + [(p, p, p, p, v, 0) for p, v in ((11.0, 1.0), (13.0, 3.0), (15.0, 5.0), (17.0, 3.0), (19.0, 1.0))]
SPREAD = BINS[:3] + [(14.0, 15.0, 13.0, 14.0, 5.0, 0)] + BINS[4:]

VALUE_AREAS = [
    # (window, value_area_pct, (poc, vah, val) of CompositeProfile, of ValueArea)
    # Total 13, target 9.1: from bin 2 (5) the tie between bins 1 and 3 (3 and 3) goes up (8), then bin 1
    # (3 against 1: 11, at least the target): bins 1 to 3.
    (BINS, 0.7, (15.0, 17.0, 13.0), (15.0, 18.0, 12.0)),
    # Target 7.8: the upper neighbour alone brings 8, at least the target: bins 2 and 3.
    (BINS, 0.6, (15.0, 17.0, 15.0), (15.0, 18.0, 14.0)),
    # Target 9.1: from bin 1 (5.5) up to bin 2 (2.5 against 1: 8), then bin 3 (3 against 1: 11): bins 1 to 3.
    (SPREAD, 0.7, (13.0, 17.0, 13.0), (13.0, 18.0, 12.0)),
]


@pytest.mark.parametrize("window, pct, composite, value_area", VALUE_AREAS)
def test_value_areas_grow_from_the_fullest_bin_until_they_hold_the_share(window, pct, composite, value_area):
    for cls, want in ((CompositeProfile, composite), (ValueArea, value_area)):
        obj = cls(6, 5, pct)
        answers = [obj.update(c) for c in window]
        assert answers[:5] == [None] * 5 and answers[5] == want, cls.__name__


# ---- prices on bin edges ----
#
# A price exactly on a bin edge, low + i * (high - low) / bin_count in exact
# arithmetic on the grid's values, is in bin i; the computed width is rarely
# exact, a decimal grid's prices are not exact in binary, and the plain
# quotient (price - low) / width can fall just short of i.

def edge_table(grid, lows, spans, ks):
    """(low, high, k, price, due bin): every grid price of spans of whole
    grid steps, the due bin by exact arithmetic on the grid's values (j steps
    of s are j * k / s bins)."""
    out = []
    for a in lows:
        for s in spans:
            low, high = a * grid, (a + s) * grid
            for k in ks:
                for j in range(s + 1):
                    p = (a + j) * grid
                    out.append((low, high, k, p, min(j * k // s, k - 1)))
    return out


EDGE_TABLES = {
    # 1/64 steps from 100: every price and span exact in binary.
    "1/64": edge_table(1 / 64, [6400, 6413], range(1, 121), [3, 5, 7, 10, 24, 50]),
    # Cents and a 0.05 grid: the doubles nearest the decimals, on the edges the decimals give.
    "0.05": edge_table(0.05, [2000, 2017], range(1, 61), [3, 4, 6, 12, 20, 24, 50]),
    "0.01": edge_table(0.01, [9212], range(1, 101), [5, 10, 25, 50]),
    # Prices near 5e9 in spans of a few cents: far from zero for their bins
    # (a bin holds a few hundred of the doubles' steps there).
    "far 0.05": edge_table(0.05, [10**11, 10**11 + 17], range(1, 61), [3, 4, 7, 24]),
}


def profile_of_pairs(make, table, k):
    """Each row pair is a window of two candles: the span (no volume) and the
    price as a one-price candle of volume 1; the row of the pair's second."""
    rows = [r for r in table if r[2] == k]
    h, l, v = [], [], []
    for low, high, _, p, _ in rows:
        h += [high, p]
        l += [low, p]
        v += [0.0, 1.0]
    obj = make()
    out = obj.batch(np.array(h), np.array(l)) if isinstance(obj, TpoProfile) else obj.batch(
        np.array(h), np.array(l), np.array(v))
    return rows, [out[2 * i + 1] for i in range(len(rows))]


@pytest.mark.parametrize("grid", EDGE_TABLES)
def test_prices_on_bin_edges_land_in_their_exact_bin(grid):
    table = EDGE_TABLES[grid]
    off = 0
    for k in sorted({r[2] for r in table}):
        rows, vp = profile_of_pairs(lambda: VolumeProfile(2, k), table, k)
        _, tpo = profile_of_pairs(lambda: TpoProfile(2, k), table, k)
        _, va = profile_of_pairs(lambda: ValueArea(2, k, 0.7), table, k)
        _, cp = profile_of_pairs(lambda: CompositeProfile(2, k, 0.7), table, k)
        for (low, high, _, p, due), a, t, x, y in zip(rows, vp, tpo, va, cp):
            width = (high - low) / k
            assert [i for i, w in enumerate(a[2:]) if w] == [due], (low, high, k, p)
            # The span candle touches every bin once, the price's bin twice.
            assert [i for i, w in enumerate(t[2:]) if w == 2.0] == [due], (low, high, k, p)
            # The price's bin is the fullest: the point of control at its centre.
            assert x[0] == y[0] == low + width * (due + 0.5), (low, high, k, p)
            off += math.floor((p - low) / width) != due and due < k - 1
    # The plain quotient misses many of them: the table tests what it claims.
    assert off > 0


def test_the_edge_of_the_report():
    # 100 to 101.71875 in 50 bins: 100.515625 is 15 widths up exactly.
    assert (100.515625 - 100.0) / ((101.71875 - 100.0) / 50) < 15.0
    got = VolumeProfile(2, 50).batch([101.71875, 100.515625], [100.0, 100.515625], [0.0, 1.0])[1]
    assert [i for i, w in enumerate(got[2:]) if w] == [15]
    # The same x 2^-20 and x 2^20 (exact): the same bin.
    for s in (2.0 ** -20, 2.0 ** 20):
        got = VolumeProfile(2, 50).batch([101.71875 * s, 100.515625 * s], [100.0 * s, 100.515625 * s], [0.0, 1.0])[1]
        assert [i for i, w in enumerate(got[2:]) if w] == [15]


# ---- the reach of the prices' rounding ----
#
# A price off an edge by more than the rounding of the prices and of the steps
# can make is in its floor bin. Far from zero a bin holds few of the doubles'
# steps: 2^40 .. 2^40 + 5/64 in 24 bins (all exact) has bins of 5/1536, about
# 13.3 units in the last place of 2^40 (2^-12), and 2^40 + 1/64 is 4.8 bins
# up: 0.2 bins (2.7 units) from the edge of bin 5, while the prices' rounding
# reaches one unit (half a unit each of the price and of the span's ends).

FAR_LOW, FAR_HIGH, FAR_PRICE = 2.0 ** 40, 2.0 ** 40 + 5 / 64, 2.0 ** 40 + 1 / 64


def test_a_price_beyond_the_rounding_of_an_edge_far_from_zero_is_in_its_floor_bin():
    assert Fraction(FAR_PRICE - FAR_LOW) * 24 / Fraction(FAR_HIGH - FAR_LOW) == Fraction(24, 5)
    for k in (0, -40, 30, -1000, 900):
        s = 2.0 ** k
        lo, hi, p = FAR_LOW * s, FAR_HIGH * s, FAR_PRICE * s
        centre4 = lo + ((hi - lo) / 24) * 4.5
        h, l, v = [hi, p], [lo, p], [0.0, 1.0]
        vp = VolumeProfile(2, 24).batch(h, l, v)[1]
        assert [i for i, w in enumerate(vp[2:]) if w] == [4], k
        tpo = TpoProfile(2, 24).batch(h, l)[1]
        assert [i for i, w in enumerate(tpo[2:]) if w == 2.0] == [4], k
        assert ValueArea(2, 24, 0.01).batch(h, l, v)[1][0] == centre4
        assert CompositeProfile(2, 24, 0.01).batch(h, l, v)[1][0] == centre4
        assert HighLowVolumeNodes(2, 24).batch(h, l, v)[1][0] == centre4
        # The session's point of control is the level answered at its close.
        assert NakedPoc(2, 24).batch(h, l, [p, p], v)[1] == centre4
        # update alike
        obj = VolumeProfile(2, 24)
        obj.update(bar(hi, lo, 0.0))
        assert [i for i, w in enumerate(obj.update(bar(p, p, 1.0))[2]) if w] == [4]
    # Three bins of 16 units (2^-12) from 2^40: 13 units up is 0.8125 bins,
    # 0.1875 bins from bin 1 (its rounding reaches 1/16): the point of control
    # in the lower third (-1); 16 units up is on the edge of the middle (0).
    lo, hi = 2.0 ** 40, 2.0 ** 40 + 48 * 2.0 ** -12
    for units, shape in ((13, -1.0), (16, 0.0)):
        p = lo + units * 2.0 ** -12
        assert ProfileShape(2, 3).batch([hi, p], [lo, p], [0.0, 1.0])[1] == shape, units


def nearest(x):
    """The double nearest a rational (Fraction to float rounds to nearest)."""
    return float(x)


def decimal_edges(low, step, spans, ks, unit=Fraction(1)):
    """(low, high, k, price, due) of the doubles nearest decimal grids: spans of
    whole steps from the decimal `low`, every grid price, the due bin by exact
    arithmetic on the decimals; all times `unit` (a power of two)."""
    out = []
    for s in spans:
        for k in ks:
            for j in range(s + 1):
                out.append((nearest(low * unit), nearest((low + s * step) * unit), k,
                            nearest((low + j * step) * unit), min(j * k // s, k - 1)))
    return out


D = Fraction
DECIMAL_GRIDS = {
    # 100.05 of 100 to 100.5 in ten bins and the like.
    "0.05 at 100": (D(100), D("0.05"), range(1, 41), [2, 5, 10, 20]),
    "cents at 5555": (D("5555.01"), D("0.01"), range(1, 101), [3, 4, 10, 25, 50]),
    "0.25 at 4000": (D("4017.25"), D("0.25"), range(1, 49), [2, 3, 4, 8, 12, 24]),
    "coin at 2.5e-5": (D("0.000025"), D("0.0000000001"), range(1, 61), [3, 5, 6, 20, 24]),
    "cents at 5e9": (D("5000000000.03"), D("0.01"), range(1, 31), [3, 5, 6]),
}


@pytest.mark.parametrize("grid", DECIMAL_GRIDS)
@pytest.mark.parametrize("power", [0, -30, 25, -1000, 960])
def test_decimal_grids_land_on_their_edges(grid, power):
    low, step, spans, ks = DECIMAL_GRIDS[grid]
    table = decimal_edges(low, step, spans, ks, unit=D(2) ** power if power >= 0 else D(1, 2 ** -power))
    plain_misses = 0
    for k in sorted({r[2] for r in table}):
        rows, vp = profile_of_pairs(lambda: VolumeProfile(2, k), table, k)
        _, tpo = profile_of_pairs(lambda: TpoProfile(2, k), table, k)
        for (low, high, _, p, due), a, t in zip(rows, vp, tpo):
            assert [i for i, w in enumerate(a[2:]) if w] == [due], (grid, power, low, high, k, p)
            assert [i for i, w in enumerate(t[2:]) if w == 2.0] == [due], (grid, power, low, high, k, p)
            plain_misses += min(math.floor((p - low) / ((high - low) / k)), k - 1) != due
    # The plain quotient misses edges of every grid not exact in binary: the
    # table tests what it claims.
    assert plain_misses > 0 or step.denominator & (step.denominator - 1) == 0


def rounding_reach(low, high, k, q):
    """The largest distance, in bins, between the quotient of the doubles
    nearest the decimals and the decimals' own quotient q: half a unit in the
    last place (2^-53 of the span's larger magnitude M) on each of the price
    and on the span's ends (weighted by q / k and 1 - q / k), one unit of
    2^-53 of the quotient on each of the four steps (price - low, high - low,
    the division by k, the quotient's division)."""
    m = max(abs(low), abs(high))
    width = (high - low) / k
    return 2 * m / width / 2 ** 53 + 4 * q / 2 ** 53


def random_spans(rng, count):
    """Decimal spans (low, high, k): a price of 1 to 6 significant digits
    before the point, 0 to 9 decimals, spans of 1 to 2000 steps, near zero
    and far from it."""
    out = []
    for _ in range(count):
        places = int(rng.integers(0, 10))
        step = D(1, 10 ** places)
        base = int(rng.integers(1, 10 ** int(rng.integers(1, 7))))
        far = D(10) ** int(rng.integers(0, 12)) if rng.random() < 0.5 else D(1)
        low = (base * step * far) // step * step
        if rng.random() < 0.2:
            low = -low
        high = low + int(rng.integers(1, 2000)) * step
        out.append((low, high, int(rng.choice([3, 5, 7, 10, 24, 50]))))
    return out


@pytest.mark.parametrize("seed", range(3))
def test_prices_as_the_exact_decimals_place_them(seed):
    # Against exact rationals: the doubles' quotient lies within the rounding's
    # reach of the decimals' one. A decimal edge (a whole quotient) lands in
    # the bin above it; a price farther from every edge than twice the reach
    # (its own quotient's and the edge's; here 2.06 to 12 times the reach,
    # either side of an edge, and prices anywhere in the span) lands in its
    # floor bin. Prices between are the rounding's to decide, not asserted.
    rng = np.random.default_rng(seed)
    cases = []  # (low, high, k, price, due)
    near = 0
    for low, high, k in random_spans(rng, 400):
        if rounding_reach(low, high, k, k) >= D(1, 4):
            continue  # bins not wider than a few of the doubles' steps: no edge to tell
        w = (high - low) / k
        for _ in range(12):
            e = int(rng.integers(0, k + 1))
            kind = rng.random()
            if kind < 0.3:
                p = low + e * w  # an edge, as an exact rational
            elif kind < 0.8:
                t = D(float(rng.uniform(2.06, 12.0)))
                side = 1 if rng.random() < 0.5 else -1
                p = low + e * w + side * t * D(rounding_reach(low, high, k, D(e))) * w
                near += 1
            else:
                p = low + D(float(rng.random())) * (high - low)
            if not low <= p <= high:
                continue
            q = (p - low) / w
            reach = rounding_reach(low, high, k, q)
            if q.denominator == 1:
                due = min(int(q), k - 1)
            elif abs(q - round(q)) > 2 * reach:
                due = min(math.floor(q), k - 1)
            else:
                continue
            for power in (0, -40, 50):
                s = D(2) ** power if power >= 0 else D(1, 2 ** -power)
                cases.append((nearest(low * s), nearest(high * s), k, nearest(p * s), due))
    assert near > 1000
    for k in sorted({c[2] for c in cases}):
        rows, vp = profile_of_pairs(lambda: VolumeProfile(2, k), cases, k)
        for (low, high, _, p, due), a in zip(rows, vp):
            assert [i for i, x in enumerate(a[2:]) if x] == [due], (low, high, k, p)


# ---- bins equal as decimals ----
#
# Volumes in a coin's units: a bin of 0.3 and a bin of 0.1 + 0.2 hold the
# same volume, though 0.1 + 0.2 rounds above 0.3. The readings' rules for
# equal bins (the lowest fullest bin; the least filled lowest; a tie of the
# neighbours goes up) are the data's.

def window_of(bars):
    """Columns of (high, low, volume) bars after a span candle 0 .. 3 of no volume (three bins of 1)."""
    h, l, v = [3.0], [0.0], [0.0]
    for hi, lo, vol in bars:
        h.append(hi)
        l.append(lo)
        v.append(vol)
    return h, l, v


# bin 0 holds 0.3, bin 1 holds 0.1 + 0.2 (= 0.3 as decimals).
FIRST_WHOLE = window_of([(0.5, 0.5, 0.3), (1.5, 1.5, 0.1), (1.5, 1.5, 0.2)])
# bin 0 holds 0.1 + 0.2, bin 1 holds 0.3.
FIRST_SUMMED = window_of([(0.5, 0.5, 0.1), (0.5, 0.5, 0.2), (1.5, 1.5, 0.3)])
# bin 0 holds 0.1 + 0.2, bin 1 holds 0.5, bin 2 holds 0.3: the neighbours of the point of control tie.
NEIGHBOURS = window_of([(0.5, 0.5, 0.1), (0.5, 0.5, 0.2), (1.5, 1.5, 0.5), (2.5, 2.5, 0.3)])


@pytest.mark.parametrize("make, cols, want", [
    # Point of control at bin 0's centre; the value area the point of control alone.
    (lambda n: ValueArea(n, 3, 0.1), FIRST_WHOLE, [0.5, 1.0, 0.0]),
    (lambda n: CompositeProfile(n, 3, 0.1), FIRST_WHOLE, [0.5, 0.5, 0.5]),
    (lambda n: HighLowVolumeNodes(n, 3), FIRST_WHOLE, [0.5, 0.5]),
    (lambda n: ProfileShape(n, 3), FIRST_WHOLE, [-1.0]),
    (lambda n: ValueArea(n, 3, 0.1), FIRST_SUMMED, [0.5, 1.0, 0.0]),
    # The least filled bin among equals: the lower.
    (lambda n: HighLowVolumeNodes(n, 3), FIRST_SUMMED, [0.5, 0.5]),
    # 0.66 of 1.1 wanted: one neighbour of bin 1, the upper on the tie.
    (lambda n: ValueArea(n, 3, 0.6), NEIGHBOURS, [1.5, 3.0, 1.0]),
    (lambda n: CompositeProfile(n, 3, 0.6), NEIGHBOURS, [1.5, 2.5, 1.5]),
])
def test_bins_equal_as_decimals_are_equal(make, cols, want):
    assert (0.1 + 0.2) != 0.3
    n = len(cols[0])
    def last(c):
        row = make(n).batch(*c)[n - 1]
        return list(row) if hasattr(row, "__len__") else [row]

    assert last(cols) == want
    # The same volumes x 2^-20 and x 2^20 (exact): the same answer.
    for k in (-20, 20):
        assert last((cols[0], cols[1], [math.ldexp(v, k) for v in cols[2]])) == want


def test_naked_poc_of_a_session_with_bins_equal_as_decimals():
    # One session of four candles (the span and FIRST_WHOLE's bars): its
    # point of control is bin 0's centre, 0.5, the level answered nearest a
    # later close of 0.7 that touches nothing.
    h, l, v = FIRST_WHOLE
    obj = NakedPoc(4, 3)
    for hi, lo, vol in zip(h, l, v):
        obj.update((lo, hi, lo, lo, vol, 0))
    assert obj.update((0.7, 0.75, 0.7, 0.7, 1.0, 0)) == 0.5


# ---- the point of control of tied bins ----

def test_point_of_control_takes_the_lower_of_tied_bins():
    # Bins 10..20 by 2 holding 1, 4, 2, 4, 1: bins 1 and 3 tie; the lower (centre 13) is the point of
    # control. The value area (70 % of 12 = 8.4) grows from it to bin 2 (2 against 1), then to bin 3 (4
    # against 1): bins 1 to 3. The upper bin as point of control would answer 17.
    w = window_with_bins([1, 4, 2, 4, 1])
    assert last_answer(CompositeProfile(6, 5, 0.7), w) == (13.0, 17.0, 13.0)
    assert last_answer(ValueArea(6, 5, 0.7), w) == (13.0, 18.0, 12.0)
    # control: one more unit in bin 3 makes it the point of control
    assert last_answer(CompositeProfile(6, 5, 0.7), window_with_bins([1, 4, 2, 5, 1]))[0] == 17.0


def test_naked_poc_touch_of_a_centre_the_decimals_put_on_a_price():
    # The session 110.00 .. 112.88 in three bins has its POC in the top bin,
    # whose centre 110.0 + 0.96 * 2.5 is 112.40 in the decimals and
    # 112.39999999999999 in doubles: a candle whose low is 112.40 touches it,
    # as the same candles in whole ticks do (11240 exactly).
    assert 110.0 + ((112.88 - 110.0) / 3) * 2.5 == 112.39999999999999
    for unit in (1.0, 100.0):
        p = NakedPoc(2, 3)
        assert p.update(bar(112.88 * unit, 110.0 * unit, 10.0, 111.0 * unit)) is None
        assert p.update(bar(112.88 * unit, 112.0 * unit, 1000.0, 112.5 * unit)) == pytest.approx(112.4 * unit, rel=1e-15)
        assert p.update(bar(112.5 * unit, 112.4 * unit, 5.0, 112.45 * unit)) == 112.45 * unit


def tick_sessions(seed, n=600):
    """Candles in whole ticks near 11,200, a few ticks wide, volumes of three
    sizes: POCs on ticks that later candles touch at their ends."""
    rng = np.random.default_rng(seed)
    close = 11200 + np.cumsum(rng.integers(-3, 4, n))
    open_ = np.concatenate([[close[0]], close[:-1]])
    high = np.maximum(open_, close) + rng.integers(0, 3, n)
    low = np.minimum(open_, close) - rng.integers(0, 3, n)
    return [np.asarray(x, dtype=float) for x in (high, low, close)] + [rng.choice([100.0, 200.0, 300.0], n)]


@pytest.mark.parametrize("session_len, bin_count", [(5, 4), (20, 24), (3, 2), (10, 8)])
@pytest.mark.parametrize("seed", range(4))
def test_naked_poc_on_a_cent_grid_answers_as_whole_ticks(session_len, bin_count, seed):
    # Touches and nearest levels decided as in whole ticks, where the centres
    # are exact: the answers are the whole ticks' over 100 (and over 20, and
    # times 2^-10 bit for bit) but for the rounding of a level.
    h, lo, c, v = tick_sessions(seed)
    whole = np.array(NakedPoc(session_len, bin_count).batch(h, lo, c, v).tolist())
    for tick in (100.0, 20.0):
        got = np.array(NakedPoc(session_len, bin_count).batch(h / tick, lo / tick, c / tick, v).tolist())
        ok = np.isclose(got, whole / tick, rtol=1e-12, atol=0.0) | (np.isnan(got) & np.isnan(whole))
        assert ok.all(), (tick, int((~ok).sum()))
    scaled = NakedPoc(session_len, bin_count).batch(h / 1024.0, lo / 1024.0, c / 1024.0, v).tolist()
    assert scaled[session_len - 1:] == (whole / 1024.0).tolist()[session_len - 1:]
