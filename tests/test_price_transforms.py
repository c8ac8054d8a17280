"""Price transforms, candle features and Heikin-Ashi: the contract harness,
the values by hand, the row rules of batch with their texts, the whole-column
routine of the price transforms against the row loop, and the overflow mend
of the Heikin-Ashi classes."""
import math
from array import array

import numpy as np
import pytest

from brenzo import (
    AVGPRICE,
    BodySizePct,
    CloseVsOpen,
    HeikinAshi,
    HeikinAshiOscillator,
    HighLowRange,
    MedianPrice,
    SmoothedHeikinAshi,
    TypicalPrice,
    WeightedClose,
    WickRatio,
)
from harness import (
    as_rows,
    cents_walk,
    class_signature,
    MAX_PERIOD,
    MAX_PERIOD_TEXT,
    PERIOD_ZERO,
    Case,
    accepted_tests,
    assert_rows_identical,
    bits,
    contract_tests,
    fma,
    invalid_candle,
    random_candles,
    refusal_tests,
)

OHLC = ("open", "high", "low", "close")
HLC = ("high", "low", "close")
HL = ("high", "low")
TRANSFORMS = [
    (AVGPRICE, OHLC),
    (TypicalPrice, HLC),
    (MedianPrice, HL),
    (WeightedClose, HLC),
    (CloseVsOpen, OHLC),
    (HighLowRange, OHLC),
    (BodySizePct, OHLC),
    (WickRatio, OHLC),
]

# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {}
globals().update(
    contract_tests(
        [Case(cls.__name__, cls, kind="candle", columns=cols) for cls, cols in TRANSFORMS]
        + [
            Case("HeikinAshi", HeikinAshi, kind="candle", columns=OHLC, width=4),
            Case("SmoothedHeikinAshi(1)", lambda: SmoothedHeikinAshi(1), kind="candle", columns=OHLC, width=4),
            Case("SmoothedHeikinAshi(5)", SmoothedHeikinAshi, kind="candle", columns=OHLC, width=4),
            Case("HeikinAshiOscillator(1)", lambda: HeikinAshiOscillator(1), kind="candle", columns=OHLC),
            Case("HeikinAshiOscillator(5)", HeikinAshiOscillator, kind="candle", columns=OHLC),
        ],
        # Each Heikin-Ashi open is the midpoint of the previous Heikin-Ashi body.
        pending=PENDING, remembers={
            "HeikinAshi": "the open of the previous Heikin-Ashi candle",
            "SmoothedHeikinAshi": "exponential averages and the previous Heikin-Ashi candle",
            "HeikinAshiOscillator": "an exponential average of the Heikin-Ashi body",
        },
    )
)


def candle(o, h, l, c, v=1.0, ts=0):
    return (float(o), float(h), float(l), float(c), float(v), ts)


def midpoint(a, b):
    half = 8.988465674311579e307
    return (a + b) * 0.5 if abs(a) <= half and abs(b) <= half else a * 0.5 + b * 0.5


# ---- the price transforms and candle features ----

# Plain references in the order of operations of each value.
REFERENCE = {
    AVGPRICE: lambda o, h, l, c: (((o + h) + l) + c) * 0.25,
    TypicalPrice: lambda o, h, l, c: c if h == l == c else ((h + l) + c) / 3.0,  # a one-price bar's is its price
    MedianPrice: lambda o, h, l, c: midpoint(h, l),
    WeightedClose: lambda o, h, l, c: ((h + l) + (c + c)) * 0.25,
    CloseVsOpen: lambda o, h, l, c: 0.0 if o == 0.0 else (c - o) / o,
    HighLowRange: lambda o, h, l, c: 0.0 if c == 0.0 else (h - l) / c,
    BodySizePct: lambda o, h, l, c: 0.0 if h == l else abs(c - o) / (h - l),
    WickRatio: lambda o, h, l, c: 0.0 if h == l else ((h - max(o, c)) - (min(o, c) - l)) / (h - l),
}


@pytest.mark.parametrize("cls, cols", TRANSFORMS, ids=[c.__name__ for c, _ in TRANSFORMS])
def test_transform_against_reference(cls, cols):
    data = random_candles(400, seed=21)
    ref = REFERENCE[cls]
    obj = cls()
    for i in range(400):
        o, h, l, c = (float(data[k][i]) for k in OHLC)
        assert bits(obj.update(candle(o, h, l, c))) == bits(ref(o, h, l, c))
    # The batch rows: a missing open is the close, a missing close the low.
    col = {k: [float(x) for x in data[k]] for k in OHLC}
    if "open" not in cols:
        col["open"] = col["close"] if "close" in cols else col["low"]
    if "close" not in cols:
        col["close"] = col["low"]
    want = [ref(*(col[k][i] for k in OHLC)) for i in range(400)]
    got = list(cls().batch(*(data[k] for k in cols)))
    assert [bits(v) for v in got] == [bits(v) for v in want]


@pytest.mark.parametrize(
    "cls, bar, expected",
    [
        (TypicalPrice, (1.0, 3.0, 0.0, 2.0), 1.6666666666666667),
        (BodySizePct, (10, 12, 8, 11), 0.25),
        (CloseVsOpen, (0.0, 1.0, 0.0, 1.0), 0.0),
        (CloseVsOpen, (-0.0, 1.0, -1.0, 1.0), 0.0),
        (HighLowRange, (1.0, 1.0, -1.0, 0.0), 0.0),
        (BodySizePct, (5, 5, 5, 5), 0.0),
        (WickRatio, (5, 5, 5, 5), 0.0),
        (WickRatio, (7, 7, 3, 7), -1.0),
        (WickRatio, (3, 7, 3, 3), 1.0),
        (WickRatio, (3, 7, 3, 7), 0.0),
        (AVGPRICE, (1e308, 1e308, 1e308, 1e308), math.inf),
        (MedianPrice, (1.7e308, 1.7e308, 1.7e308, 1.7e308), 1.7e308),
        (MedianPrice, (-1.7e308, 1.7e308, -1.7e308, 1.0), 0.0),
    ],
)
def test_values_by_hand(cls, bar, expected):
    got = cls().update(candle(*bar))
    assert bits(got) == bits(float(expected))


@pytest.mark.parametrize("cls, cols", TRANSFORMS, ids=[c.__name__ for c, _ in TRANSFORMS])
def test_frame_of_the_transforms(cls, cols):
    obj = cls()
    assert (obj.is_ready(), obj.warmup_period()) == (False, 1)
    assert repr(obj) == obj.name() + "()" == cls.__name__ + "()"
    assert cls.__text_signature__ == class_signature("()")
    assert cls.update.__text_signature__ == "($self, candle)"
    assert cls.batch.__text_signature__ == "($self, " + ", ".join(cols) + ")"
    assert not (cls.__doc__ or "").strip()
    doc = {
        OHLC: "Batch over input columns: open, high, low, close (all 1-D, equal length).",
        HLC: "Batch over input columns high, low, close (all equal length).",
        HL: "Batch over input columns high, low (both equal length).",
    }[cols]
    assert cls.batch.__doc__.strip() == doc
    assert not (cls.update.__doc__ or "").strip()
    obj.update(candle(1, 2, 0.5, 1.5))
    assert obj.is_ready()
    obj.reset()
    assert not obj.is_ready()
    # Zero rows leave the flag as it was; the volume rules apply to update.
    assert list(obj.batch(*([[]] * len(cols)))) == []
    assert not obj.is_ready()
    with pytest.raises(ValueError) as info:
        obj.update(candle(1, 2, 0.5, 1.5, v=-1.0))
    assert str(info.value) == invalid_candle("volume must be non-negative")
    assert not obj.is_ready()
    short = [[1.0, 1.0, 1.0]] * (len(cols) - 1) + [[1.0, 1.0]]
    with pytest.raises(ValueError) as info:
        obj.batch(*short)
    assert str(info.value) == {OHLC: "open, high, low, close", HLC: "high, low, close", HL: "high and low"}[
        cols
    ] + " must be equal length"
    assert not obj.is_ready()


def rows_of(rows, cols):
    """Batch columns from (open, high, low, close) rows."""
    return [[float(r[OHLC.index(k)]) for r in rows] for k in cols]


GOOD = (10.0, 12.0, 9.0, 11.0)


@pytest.mark.parametrize(
    "cols, bad, rule",
    [
        (OHLC, (10.0, 12.0, 13.0, 11.0), "high must be >= low"),
        (OHLC, (13.0, 12.0, 9.0, 11.0), "high must be >= open and >= close"),
        (OHLC, (8.0, 12.0, 9.0, 11.0), "low must be <= open and <= close"),
        (OHLC, (10.0, 12.0, 9.0, 8.0), "low must be <= open and <= close"),
        (OHLC, (math.nan, 12.0, 9.0, 11.0), "open, high, low, close must all be finite"),
        (OHLC, (10.0, 12.0, -math.inf, 11.0), "open, high, low, close must all be finite"),
        (HLC, (0.0, 12.0, 9.0, 13.0), "high must be >= open and >= close"),
        (HLC, (0.0, 12.0, 9.0, 8.0), "low must be <= open and <= close"),
        (HLC, (0.0, 8.0, 9.0, 8.5), "high must be >= low"),
        (HLC, (math.nan, 12.0, 9.0, math.inf), "open, high, low, close must all be finite"),
        (HL, (0.0, 8.0, 9.0, 0.0), "high must be >= low"),
        (HL, (0.0, math.inf, 9.0, 0.0), "open, high, low, close must all be finite"),
    ],
)
def test_batch_row_rules(cols, bad, rule):
    for cls, c in TRANSFORMS + [(HeikinAshi, OHLC), (HeikinAshiOscillator, OHLC)]:
        if c != cols:
            continue
        obj = cls()
        with pytest.raises(ValueError) as info:
            obj.batch(*rows_of([GOOD, GOOD, bad, GOOD], cols))
        assert str(info.value) == invalid_candle(rule)
        # The rows before the bad one were applied.
        assert obj.is_ready() == (cls is not HeikinAshiOscillator)
        fresh = cls()
        with pytest.raises(ValueError):
            fresh.batch(*rows_of([bad, GOOD], cols))
        assert not fresh.is_ready()


def test_median_price_rows_ignore_what_they_lack():
    # Only finiteness and high >= low can fail a row of two columns.
    assert list(MedianPrice().batch([5.0, 3.0], [5.0, -3.0])) == [5.0, 0.0]


# ---- the whole-column routine of the four price transforms ----

PRICE_TRANSFORMS = TRANSFORMS[:4]


def huge_columns(n, seed):
    """Valid rows at every scale: ordinary prices, subnormals, signed zeros,
    and prices near the largest double whose sums overflow."""
    rng = np.random.default_rng(seed)
    scale = rng.choice([1.0, 1e-310, 1e307, 8.9e307, 1.7e308, 0.0], size=n)
    base = rng.uniform(-1.0, 1.0, (4, n)) * scale
    base[:, rng.random(n) < 0.05] = -0.0
    lo, hi = base.min(axis=0), base.max(axis=0)
    mid = base[1:3]
    return {"open": mid[0], "high": hi, "low": lo, "close": mid[1]}


@pytest.mark.parametrize("cls, cols", PRICE_TRANSFORMS, ids=[c.__name__ for c, _ in PRICE_TRANSFORMS])
def test_column_routine_equals_row_loop(cls, cols):
    # Long enough for several blocks; rows whose sums overflow or whose
    # differences are -0.0 take the row-by-row road of their block.
    data = huge_columns(9000, seed=5)
    args = [data[k] for k in cols]
    got = list(cls().batch(*args))
    obj = cls()
    close = data["close" if "close" in cols else "low"]
    opens = data["open" if "open" in cols else "close" if "close" in cols else "low"]
    want = [obj.update(candle(opens[i], data["high"][i], data["low"][i], close[i])) for i in range(9000)]
    assert [bits(v) for v in got] == [bits(v) for v in want]
    assert any(math.isinf(v) for v in got) or cls is MedianPrice


@pytest.mark.parametrize("cls, cols", PRICE_TRANSFORMS, ids=[c.__name__ for c, _ in PRICE_TRANSFORMS])
@pytest.mark.parametrize("at", [0, 2047, 2048, 5000, 8999])
def test_column_routine_stops_at_the_first_bad_row(cls, cols, at):
    data = random_candles(9000, seed=8)
    args = [np.array(data[k]) for k in cols]
    args[0][at] = math.nan
    args[-1][min(at + 3, 8999)] = math.inf  # a later bad row does not decide
    obj = cls()
    with pytest.raises(ValueError) as info:
        obj.batch(*args)
    assert str(info.value) == invalid_candle("open, high, low, close must all be finite")
    assert obj.is_ready() == (at > 0)


# ---- Heikin-Ashi ----

def test_heikin_ashi_by_hand():
    ha = HeikinAshi()
    assert (ha.is_ready(), ha.warmup_period()) == (False, 1)
    assert ha.update(candle(10, 12, 9, 11)) == (10.5, 12.0, 9.0, 10.5)
    assert ha.update(candle(11, 13, 10, 12)) == (10.5, 13.0, 10.0, 11.5)
    assert ha.is_ready()
    gap = HeikinAshi()
    gap.update(candle(100, 100, 100, 100))
    assert gap.update(candle(50, 52, 49, 51)) == (100.0, 100.0, 49.0, 50.5)


def test_heikin_ashi_batch_continues_update():
    a, b = candle(10, 12, 9, 11), candle(11, 13, 10, 12)
    ref = HeikinAshi()
    ref.update(a)
    obj = HeikinAshi()
    obj.update(a)
    m = obj.batch([b[0]], [b[1]], [b[2]], [b[3]])
    assert m.shape == (1, 4) and tuple(m.tolist()[0]) == ref.update(b)
    # A bad third row: the first two were applied.
    obj = HeikinAshi()
    with pytest.raises(ValueError):
        obj.batch(*rows_of([(10, 12, 9, 11), (11, 13, 10, 12), (1, 0, 2, 1)], OHLC))
    ref = HeikinAshi()
    ref.update(a)
    ref.update(b)
    c = candle(12, 14, 11, 13)
    assert obj.update(c) == ref.update(c)
    assert HeikinAshi().batch([], [], [], []).shape == (0, 4)


def test_heikin_ashi_frame():
    assert repr(HeikinAshi()) == "HeikinAshi()"
    assert HeikinAshi.update.__doc__.strip().endswith("Returns `(ha_open, ha_high, ha_low, ha_close)`.")
    assert HeikinAshi.batch.__doc__.strip().endswith(
        "Batch over OHLC input columns. Returns shape `(n, 4)` with columns\n`[ha_open, ha_high, ha_low, ha_close]`."
    )
    assert SmoothedHeikinAshi.__text_signature__ == class_signature("(period=5)")
    assert SmoothedHeikinAshi.update.__doc__.strip().endswith("Returns `(open, high, low, close)`.")
    assert not (SmoothedHeikinAshi.batch.__doc__ or "").strip()
    assert HeikinAshiOscillator.__text_signature__ == class_signature("(period=5)")
    for obj in (SmoothedHeikinAshi(), HeikinAshiOscillator()):
        assert repr(obj).startswith("<brenzo._brenzo." + type(obj).__name__ + " object at ")
        assert (obj.is_ready(), obj.warmup_period()) == (False, 5)
        assert obj.name() == type(obj).__name__


def test_smoothed_heikin_ashi_seeds_with_means():
    bars = [(10, 12, 9, 11), (11, 13, 10, 12), (13, 15, 12, 14), (12, 16, 11, 15), (14, 15, 10, 11)]
    s = SmoothedHeikinAshi(3)
    assert s.update(candle(*bars[0])) is None and s.update(candle(*bars[1])) is None
    assert not s.is_ready()
    o, h, l, c = ((bars[0][k] + bars[1][k] + bars[2][k]) / 3.0 for k in range(4))
    ha_close, ha_open = (((o + h) + l) + c) * 0.25, (o + c) * 0.5
    assert s.update(candle(*bars[2])) == (ha_open, max(h, ha_open, ha_close), min(l, ha_open, ha_close), ha_close)
    assert s.is_ready() and s.warmup_period() == 3
    # The fourth: the averages move by fma, ha_open from the previous candle.
    alpha = 2.0 / 4.0
    o2, h2, l2, c2 = (fma(alpha, float(bars[3][k]), (1.0 - alpha) * v) for k, v in enumerate((o, h, l, c)))
    ha_close2 = (((o2 + h2) + l2) + c2) * 0.25
    ha_open2 = midpoint(ha_open, ha_close)
    assert s.update(candle(*bars[3])) == (ha_open2, max(h2, ha_open2, ha_close2), min(l2, ha_open2, ha_close2),
                                          ha_close2)
    m = SmoothedHeikinAshi(3).batch(*rows_of(bars, OHLC)).tolist()
    assert all(math.isnan(v) for v in m[0] + m[1]) and not any(math.isnan(v) for r in m[2:] for v in r)


def test_smoothed_period_one_is_plain_heikin_ashi():
    data = random_candles(200, seed=4)
    cols = [data[k] for k in OHLC]
    assert_rows_identical(SmoothedHeikinAshi(1).batch(*cols).tolist(), HeikinAshi().batch(*cols).tolist())


def test_heikin_ashi_oscillator_by_hand():
    one = HeikinAshiOscillator(1)
    assert one.update(candle(10, 12, 9, 11)) == 0.0
    assert one.update(candle(11, 13, 10, 12)) == 1.0
    two = HeikinAshiOscillator(2)
    assert two.update(candle(10, 12, 9, 11)) is None
    assert two.update(candle(11, 13, 10, 12)) == 0.5
    assert two.update(candle(12, 14, 11, 13)) == fma(2.0 / 3.0, 1.5, (1.0 - 2.0 / 3.0) * 0.5) == 1.1666666666666665
    three = HeikinAshiOscillator(3)
    out = list(three.batch(*rows_of([(10, 12, 9, 11), (11, 13, 10, 12), (12, 14, 11, 13), (13, 15, 12, 14)], OHLC)))
    assert math.isnan(out[0]) and math.isnan(out[1]) and not math.isnan(out[2]) and not math.isnan(out[3])
    assert three.is_ready()


def ref_smoothed_ha(cols, n, oscillator):
    """The averages' steps and the Heikin-Ashi step, row by row: the seed a
    mean, then fma(alpha, x, (1 - alpha) v); for the four averages of
    SmoothedHeikinAshi the seed of equal inputs is their value and a step fed
    v keeps v, for the oscillator's average of the body both are plain."""
    alpha = 2.0 / (n + 1.0)

    def average(xs, held):
        out, v, total, level = [], None, -0.0, None
        for i, x in enumerate(xs):
            if v is None:
                total = x + total
                level = x if i == 0 or x == level else math.nan
                if i + 1 == n:
                    v = level if held and abs(level) > 0.0 else total / n
            elif not (held and x == v):
                v = fma(alpha, x, (1.0 - alpha) * v)
            out.append(v)
        return out

    def ha(o, h, l, c, prev):
        ho = (o + c) * 0.5 if prev is None else midpoint(prev[0], prev[3])
        hc = (((o + h) + l) + c) * 0.25
        return (ho, max(max(h, ho), hc), min(min(l, ho), hc), hc)

    if oscillator:
        rows, prev = [], None
        for bar in zip(*cols):
            prev = ha(*bar, prev)
            rows.append(prev[3] - prev[0])
        return [[math.nan if v is None else v] for v in average(rows, False)]
    avg = [average(col, True) for col in cols]
    rows, prev = [], None
    for bar in zip(*avg):
        if bar[0] is None:
            rows.append([math.nan] * 4)
            continue
        prev = ha(*bar, prev)
        rows.append(list(prev))
    return rows


@pytest.mark.parametrize("oscillator", [False, True], ids=["SmoothedHeikinAshi", "HeikinAshiOscillator"])
@pytest.mark.parametrize("n", [1, 2, 5])
def test_smoothed_heikin_ashi_columns_are_the_steps(oscillator, n):
    # Bars in cents with repeats, a halt of one-price bars, and bars of 1e302
    # (beyond the block road's bound) over several blocks of rows: batch in one
    # call or two answers the steps bit for bit.
    rng = np.random.default_rng(12)
    c = cents_walk(rng, 2600)
    o = np.concatenate([[c[0]], c[:-1]])
    h = np.maximum(o, c) + rng.choice([0.0, 0.01], 2600)
    l = np.minimum(o, c) - rng.choice([0.0, 0.02], 2600)
    o[900:1400] = h[900:1400] = l[900:1400] = c[900:1400] = c[899]
    for k in (1700, 1701, 2300):
        o[k], h[k], l[k], c[k] = 1e302, 3e302, -1e302, 2e302
    cols = [o, h, l, c]
    due = ref_smoothed_ha(cols, n, oscillator)
    make = (lambda: HeikinAshiOscillator(n)) if oscillator else (lambda: SmoothedHeikinAshi(n))
    width = 1 if oscillator else 4
    assert_rows_identical(as_rows(make().batch(*cols), width), due)
    two, k = make(), 1200
    halves = as_rows(two.batch(*[x[:k] for x in cols]), width) + as_rows(two.batch(*[x[k:] for x in cols]), width)
    assert_rows_identical(halves, due)


HUGE = candle(1e308, 1.7e308, 1e308, 1.7e308)  # ha_close overflows


@pytest.mark.parametrize(
    "make",
    [HeikinAshi, lambda: SmoothedHeikinAshi(1), lambda: SmoothedHeikinAshi(3), lambda: HeikinAshiOscillator(1),
     lambda: HeikinAshiOscillator(3)],
    ids=["HeikinAshi", "SmoothedHeikinAshi(1)", "SmoothedHeikinAshi(3)", "HeikinAshiOscillator(1)",
         "HeikinAshiOscillator(3)"],
)
def test_overflowing_candle_is_refused(make):
    # One overflowing candle answers None (NaN in batch) and changes nothing:
    # the series goes on as if it had not come.
    data = random_candles(40, seed=6)
    bars = [candle(*(float(data[k][i]) for k in OHLC)) for i in range(40)]
    obj, ref = make(), make()
    for i, b in enumerate(bars):
        if i in (5, 17, 30):
            ready = obj.is_ready()
            assert obj.update(HUGE) is None
            assert obj.is_ready() == ready
        assert obj.update(b) == ref.update(b)
    fresh = make()
    if type(fresh) is not SmoothedHeikinAshi or fresh.warmup_period() == 1:
        # In a warm-up the candle may still fit the averages' seed sums.
        assert fresh.update(HUGE) is None and not fresh.is_ready()
    with_huge = bars[:9] + [HUGE] + bars[9:]
    cols = [[b[k] for b in with_huge] for k in range(4)]
    got = make().batch(*cols)
    rows = [[v] for v in got] if isinstance(got, array) else got.tolist()
    assert all(math.isnan(v) for v in rows[9])
    want = make().batch(*[[b[k] for b in bars] for k in range(4)])
    want_rows = [[v] for v in want] if isinstance(want, array) else want.tolist()
    assert_rows_identical(rows[:9] + rows[10:], want_rows)


def test_oscillator_seed_sum_that_would_overflow_is_refused():
    # A first body of 7.45e307 and a second of 1.265e308 would overflow the
    # seed sum: the second is left out of the average (its Heikin-Ashi candle
    # is kept), and the average seeds from the first, third and fourth.
    bars = [candle(-1.19e308, 1.79e308, -1.19e308, -1.19e308)] + [candle(*[4.45e307] * 4)] * 3
    ha = HeikinAshi()
    bodies = [hb[3] - hb[0] for hb in map(ha.update, bars)]
    assert math.isinf(bodies[0] + bodies[1]) and not math.isinf(bodies[0] + bodies[2] + bodies[3])
    osc = HeikinAshiOscillator(3)
    assert [osc.update(b) for b in bars[:3]] == [None, None, None]
    assert osc.update(bars[3]) == (bodies[3] + (bodies[2] + bodies[0])) / 3.0
    assert osc.is_ready()


globals().update(
    refusal_tests(
        [
            (f"{cls.__name__}-{label}", make, exc, text)
            for cls in (SmoothedHeikinAshi, HeikinAshiOscillator)
            for label, make, exc, text in (
                ("zero", lambda c=cls: c(0), ValueError, PERIOD_ZERO),
                ("above-max", lambda c=cls: c(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
                ("negative", lambda c=cls: c(-2), OverflowError, None),
                ("str", lambda c=cls: c("5"), TypeError, None),
            )
        ]
    )
)
globals().update(
    accepted_tests(
        [
            ("SmoothedHeikinAshi-max", lambda: SmoothedHeikinAshi(MAX_PERIOD), "warmup_period", MAX_PERIOD),
            ("HeikinAshiOscillator-max", lambda: HeikinAshiOscillator(MAX_PERIOD), "warmup_period", MAX_PERIOD),
            ("SmoothedHeikinAshi-default", SmoothedHeikinAshi, "warmup_period", 5),
        ]
    )
)


def test_update_refuses_what_extract_candle_refuses():
    obj = AVGPRICE()
    with pytest.raises(TypeError):
        obj.update((1.0, 2.0, 0.5, 1.5, 1.0))
    with pytest.raises(ValueError) as info:
        obj.update({"open": 1.0, "high": 2.0, "low": 0.5, "close": 1.5})
    assert str(info.value) == "candle missing key 'volume'"
    assert obj.update({"open": 1.0, "high": 2.0, "low": 0.5, "close": 1.5, "volume": 0.0}) == 1.25
    assert obj.is_ready()



def test_typical_price_of_a_one_price_bar_is_its_price():
    # ((x + x) + x) / 3 need not be x (0.1 gives 0.10000000000000002; near the
    # largest double the sum overflows); ordinary bars keep that arithmetic.
    prices = [92.12, 33.33, 0.1, 0.3, 7.77, 19.99, 1234.567, 2.5e-5, -0.1, 1.7e308, -1.7e308, 5e-324]
    assert ((0.1 + 0.1) + 0.1) / 3.0 != 0.1 and ((1.7e308 + 1.7e308) + 1.7e308) / 3.0 == math.inf
    for x in prices:
        assert TypicalPrice().update(candle(x, x, x, x)) == x
    # Batch, one-price rows among ordinary ones (the column routine and, past
    # a bad value's block, the row loop alike).
    data = random_candles(300, seed=4)
    h, l, c = ([float(v) for v in data[k]] for k in ("high", "low", "close"))
    for i, x in enumerate(prices):
        h[7 * i] = l[7 * i] = c[7 * i] = x
    h[1], l[1], c[1] = -0.0, -0.0, 0.0  # high - close is -0.0: the block is redone row by row
    want = [REFERENCE[TypicalPrice](0.0, *row) for row in zip(h, l, c)]
    got = list(TypicalPrice().batch(h, l, c))
    assert [bits(v) for v in got] == [bits(v) for v in want]
    assert [got[7 * i] for i in range(len(prices))] == prices


@pytest.mark.parametrize("n", [3, 4, 7, 515, 1030])
def test_typical_price_batch_takes_each_one_price_bar_alone(n):
    # One one-price bar (0.1, whose sum divided is 0.10000000000000002) at
    # each place of a row group and a block, the others a cents walk: that
    # row answers its price, every other row its formula, bit for bit.
    rng = np.random.default_rng(n)
    c = np.round(20.0 + np.cumsum(rng.choice([-0.01, 0.0, 0.01], n)), 2)
    h, l = c + 0.02, c - 0.01
    for at in sorted({0, 1, 2, 3, 4, 5, 6, 7, 511, 512, 513, n - 2, n - 1} & set(range(n))):
        hh, ll, cc = h.copy(), l.copy(), c.copy()
        hh[at] = ll[at] = cc[at] = 0.1
        got = list(TypicalPrice().batch(hh, ll, cc))
        want = [0.1 if i == at else ((hh[i] + ll[i]) + cc[i]) / 3.0 for i in range(n)]
        assert [bits(v) for v in got] == [bits(v) for v in want], at
        assert got[at] == 0.1
