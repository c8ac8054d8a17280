"""Volume and money flow: the whole-column routines of OBV, ADL, MFI and
ChaikinOscillator against update, bar for bar and bit for bit, over long
columns with hazards at block edges and inside blocks: valid bars that leave
the vectorised passes (a -0.0 volume, a range that overflows, lines that
overflow, windows of zero flows) and invalid rows, which end the batch with
their rule after the rows before them (ChaikinOscillator: before any row)."""
import math
import sys

import numpy as np
import pytest

import brenzo as b
from harness import bits, invalid_candle, random_candles
from test_volume import SPOILS

BIG = sys.float_info.max
N = 5000
# Rows where the routines' blocks and chunks meet, and some inside them.
EDGES = (0, 1, 63, 64, 511, 512, 513, 1023, 1024, 1025, 1500, 2047, 2048, 3071, 4095, 4096, 4999)

# (id, factory, columns)
ROUTINES = [
    ("OBV", lambda: b.OBV(), ("close", "volume")),
    ("ADL", lambda: b.ADL(), ("high", "low", "close", "volume")),
    ("MFI(1)", lambda: b.MFI(1), ("high", "low", "close", "volume")),
    ("MFI(2)", lambda: b.MFI(2), ("high", "low", "close", "volume")),
    ("MFI(14)", lambda: b.MFI(14), ("high", "low", "close", "volume")),
    ("MFI(37)", lambda: b.MFI(37), ("high", "low", "close", "volume")),
    ("MFI(300)", lambda: b.MFI(300), ("high", "low", "close", "volume")),
    ("MFI(2000)", lambda: b.MFI(2000), ("high", "low", "close", "volume")),
    ("ChaikinOscillator", lambda: b.ChaikinOscillator(), ("high", "low", "close", "volume")),
    ("ChaikinOscillator(1,2)", lambda: b.ChaikinOscillator(1, 2), ("high", "low", "close", "volume")),
]
IDS = [r[0] for r in ROUTINES]


def hazard_columns(n=N, seed=21):
    """Valid high, low, close, volume columns with the bars that leave the
    vectorised passes at the edges and inside blocks."""
    d = random_candles(n, seed)
    h, l, c, v = (np.array(d[k], dtype=float) for k in ("high", "low", "close", "volume"))
    rng = np.random.default_rng(seed)
    for i in (e for e in EDGES if e < n):
        kind = i % 5
        if kind == 0:
            v[i] = -0.0  # a valid volume whose sign bit is set
        elif kind == 1:
            h[i], l[i], c[i] = 1e308, -1e308, 0.5e308  # the range overflows
        elif kind == 2:
            h[i] = l[i] = c[i]  # a zero range
        elif kind == 3:
            v[i] = 0.0
        else:
            h[i], l[i], c[i] = -h[i], -h[i], -h[i]  # a negative price
    for i in rng.choice(n, min(60, n), replace=False):
        h[i] = l[i] = c[i]
    # Stretches of zero volume and of one unchanged bar, longer than the
    # short windows: their flows are all zero.
    v[700:760] = 0.0
    h[1800:1840], l[1800:1840], c[1800:1840] = h[1800 % n], l[1800 % n], c[1800 % n]
    v[3000:3003] = -0.0
    return {"high": h, "low": l, "close": c, "volume": v}


def overflowing_columns(n=1500):
    """Volumes near the float limit with closes at their highs: the lines
    overflow to infinity and further on meet the opposite infinity."""
    d = hazard_columns(n, seed=4)
    for i in (300, 301, 302):
        d["close"][i], d["volume"][i] = d["high"][i], BIG
    for i in (900, 901, 902):
        d["close"][i], d["volume"][i] = d["low"][i], BIG
    return d


def candle_at(d, i):
    h, l, c = d["high"][i], d["low"][i], d["close"][i]
    return (float(c), float(h), float(l), float(c), float(d["volume"][i]), 0)


def update_answers(obj, d, start, stop):
    out = []
    for i in range(start, stop):
        r = obj.update(candle_at(d, i))
        out.append(math.nan if r is None else r)
    return out


def assert_bits(got, want):
    assert len(got) == len(want)
    for i, (x, y) in enumerate(zip(got, want)):
        assert bits(x) == bits(y), (i, x, y)


def probe(obj, d, rows=(17, 18, 19, 20)):
    """The answers of further updates: the state as the next bars see it."""
    return [bits(math.nan if (r := obj.update(candle_at(d, i))) is None else r) for i in rows] + [obj.is_ready()]


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
@pytest.mark.parametrize("data", [hazard_columns, overflowing_columns], ids=["hazards", "overflow"])
def test_batch_equals_update(make, cols, data):
    d = data()
    n = len(d["close"])
    want = update_answers(make(), d, 0, n)
    obj = make()
    got = list(obj.batch(*[d[k] for k in cols]))
    assert_bits(got, want)
    ref = make()
    update_answers(ref, d, 0, n)
    assert probe(obj, d) == probe(ref, d)


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
@pytest.mark.parametrize("before", [0, 1, 5, 40])
def test_split_batches_continue_the_state(make, cols, before):
    # Some updates first (a fresh, a warming and a full object), then the rest
    # in batches cut at unaligned rows.
    d = hazard_columns(seed=9)
    n = len(d["close"])
    want = update_answers(make(), d, 0, n)
    obj = make()
    got = update_answers(obj, d, 0, before)
    cuts = [before, before + 1, 777, 778, 2049, 3333, n]
    for a, z in zip(cuts, cuts[1:]):
        got += list(obj.batch(*[d[k][a:z] for k in cols]))
    assert_bits(got, want)


# The rules a row without an open column can break (the open is the close).
BAD = [s for s in SPOILS if s[0] != "open"]


def spoil(d, column, value, at):
    if value == "above high":
        if column == "low":
            d["low"][at] = d["high"][at] + 1.0
            d["close"][at] = d["high"][at]
        else:
            d["close"][at] = d["high"][at] + 1.0
    elif value == "below low":
        d["close"][at] = d["low"][at] - 1.0
    else:
        d[column][at] = value


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
@pytest.mark.parametrize("at", [0, 1, 63, 512, 1025, 2048, 4999])
def test_bad_row_ends_the_batch(make, cols, at):
    case = (at // 3) % len(BAD)
    column, value, rule = BAD[case]
    if "high" not in cols and (column in ("high", "low") or isinstance(value, str)):
        column, value, rule = "close", math.nan, "open, high, low, close must all be finite"  # no order rules
    d = hazard_columns(seed=13)
    spoil(d, column, value, at)
    spoil(d, "volume", -5.0, min(at + 7, N - 1))  # a later bad row does not decide
    obj = make()
    with pytest.raises(ValueError) as info:
        obj.batch(*[d[k] for k in cols])
    assert str(info.value) == invalid_candle(rule)
    ref = make()
    if isinstance(obj, b.ChaikinOscillator):
        pass  # every row is judged first: nothing is applied
    else:
        update_answers(ref, d, 0, at)
    assert probe(obj, d) == probe(ref, d)


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
def test_bad_row_after_updates(make, cols):
    d = hazard_columns(seed=17)
    spoil(d, "volume", -2.0, 2600)
    obj, ref = make(), make()
    update_answers(obj, d, 0, 30)
    update_answers(ref, d, 0, 30 if isinstance(obj, b.ChaikinOscillator) else 2600)
    with pytest.raises(ValueError):
        obj.batch(*[d[k][30:] for k in cols])
    assert probe(obj, d) == probe(ref, d)


def test_mfi_zero_flow_windows_at_every_phase():
    # Windows of zero flows starting at every offset of the rebuild rhythm
    # and of the side-by-side stretches: each answers 50.0 exactly while the
    # window is empty, as update does.
    p = 14
    d = hazard_columns(3000, seed=2)
    for start in range(600, 600 + 4 * p * 3, 3 * p + 5):
        d["volume"][start:start + p + 3] = 0.0
    want = update_answers(b.MFI(p), d, 0, 3000)
    got = list(b.MFI(p).batch(*[d[k] for k in ("high", "low", "close", "volume")]))
    assert_bits(got, want)
    assert got.count(50.0) >= 12


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
def test_empty_and_single_row_batches(make, cols):
    d = hazard_columns(10, seed=1)
    obj = make()
    assert len(obj.batch(*[d[k][:0] for k in cols])) == 0
    assert not obj.is_ready()
    one = list(obj.batch(*[d[k][:1] for k in cols]))
    assert_bits(one, update_answers(make(), d, 0, 1))


def plain_columns(n=N, seed=23):
    d = random_candles(n, seed)
    return {k: np.array(d[k], dtype=float) for k in ("high", "low", "close", "volume")}


@pytest.mark.parametrize("fast, slow", [(3, 10), (1, 2)])
@pytest.mark.parametrize("at", [None, 10, 600, 4999])
def test_chaikin_batch_fast_tail_judges_its_bars(fast, slow, at):
    # Within the bound the tail agrees with batch to rounding; a bar beyond
    # it anywhere in the tail sends the whole batch down the exact road,
    # bit for bit batch's, the state included.
    d = plain_columns()
    cols = [d[k] for k in ("high", "low", "close", "volume")]
    if at is not None:
        d["volume"][at] = 2e100
    f, e = b.ChaikinOscillator(fast, slow), b.ChaikinOscillator(fast, slow)
    got, want = list(f.batch_fast(*cols)), list(e.batch(*cols))
    if at is None:
        assert_bits(got[:slow], want[:slow])
        assert got[slow:] == pytest.approx(want[slow:], rel=1e-12, abs=1e-9)
    else:
        assert_bits(got, want)
        assert probe(f, d) == probe(e, d)


@pytest.mark.parametrize("at", [3, 10, 511, 512, 600, 4999])
@pytest.mark.parametrize("method", ["batch", "batch_fast"])
def test_chaikin_bad_row_anywhere_leaves_the_state(at, method):
    d = plain_columns()
    d["low"][at] = d["high"][at] + 1.0
    d["close"][at] = d["high"][at]
    obj, ref = b.ChaikinOscillator(), b.ChaikinOscillator()
    with pytest.raises(ValueError) as info:
        getattr(obj, method)(*[d[k] for k in ("high", "low", "close", "volume")])
    assert str(info.value) == invalid_candle("high must be >= low")
    assert not obj.is_ready()
    assert probe(obj, d) == probe(ref, d)


def test_chaikin_batch_fast_over_hazards_is_batch():
    # The hazard columns hold ranges beyond the fast bound: the exact road.
    d = hazard_columns()
    cols = [d[k] for k in ("high", "low", "close", "volume")]
    assert_bits(list(b.ChaikinOscillator().batch_fast(*cols)), list(b.ChaikinOscillator().batch(*cols)))


@pytest.mark.parametrize("make, cols", [r[1:] for r in ROUTINES], ids=IDS)
def test_many_short_batches(make, cols):
    # Batches of 1 to 70 rows: the rebuilds fall at every place of a batch,
    # its first rows included, and most batches are too short for whole
    # groups of stretches.
    d = hazard_columns(3000, seed=31)
    want = update_answers(make(), d, 0, 3000)
    rng = np.random.default_rng(5)
    obj, got, a = make(), [], 0
    while a < 3000:
        z = min(3000, a + int(rng.integers(1, 71)))
        got += list(obj.batch(*[d[k][a:z] for k in cols]))
        a = z
    assert_bits(got, want)
