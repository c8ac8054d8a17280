"""Order-book and trade measures: the stream contract for snapshot and trade
inputs, the input rules and their texts, and the values of each class."""
import collections
import math
from fractions import Fraction
import subprocess
import sys
from array import array
from dataclasses import dataclass
from typing import Callable

import numpy as np
import pytest

from brenzo import (
    AmihudIlliquidity,
    CumulativeVolumeDelta,
    DepthSlope,
    EffectiveSpread,
    Footprint,
    KylesLambda,
    Microprice,
    OrderBookImbalanceFull,
    OrderBookImbalanceTop1,
    OrderBookImbalanceTopN,
    OrderFlowImbalance,
    Pin,
    QuotedSpread,
    RealizedSpread,
    RollMeasure,
    SignedVolume,
    TradeImbalance,
    TradeSignAutocorrelation,
    Vpin,
)
from harness import (
    class_signature,
    MAX_PERIOD,
    MAX_PERIOD_TEXT,
    PERIOD_ZERO,
    accepted_tests,
    assert_rows_identical,
    bits,
    invalid_parameter,
    invalid_period,
    refusal_tests,
    stream_tests,
)

N = 400


# ---- inputs ----

def random_trades(n: int = N, seed: int = 5, quoted: bool = False, zero_sizes: bool = True) -> list:
    """(price, size, is_buy[, mid]) rows: a positive random walk, sizes with
    some zeros, both sides, and a midpoint near each price."""
    rng = np.random.default_rng(seed)
    price = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.002, n)))
    size = rng.uniform(0.0, 10.0, n)
    if zero_sizes:
        size[rng.random(n) < 0.05] = 0.0
    is_buy = rng.random(n) < 0.55
    mid = price * (1.0 + rng.normal(0.0, 0.0005, n))
    rows = []
    for i in range(n):
        row = (float(price[i]), float(size[i]), bool(is_buy[i]))
        rows.append(row + (float(mid[i]),) if quoted else row)
    return rows


def random_books(n: int = N, seed: int = 9) -> list:
    """(bid_px, bid_sz, ask_px, ask_sz) snapshots with one to five levels a side,
    strictly ordered, uncrossed, and some zero sizes."""
    rng = np.random.default_rng(seed)
    mid = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.001, n)))
    books = []
    for i in range(n):
        half = rng.uniform(0.01, 0.2)
        nb, na = int(rng.integers(1, 6)), int(rng.integers(1, 6))
        bid_px = list(mid[i] - half - np.cumsum(rng.uniform(0.01, 0.1, nb)) + 0.01)
        ask_px = list(mid[i] + half + np.cumsum(rng.uniform(0.01, 0.1, na)) - 0.01)
        bid_sz = list(np.where(rng.random(nb) < 0.1, 0.0, rng.uniform(0.0, 50.0, nb)))
        ask_sz = list(np.where(rng.random(na) < 0.1, 0.0, rng.uniform(0.0, 50.0, na)))
        books.append(tuple([float(v) for v in side] for side in (bid_px, bid_sz, ask_px, ask_sz)))
    return books


def columns(rows: list) -> list:
    return [list(c) for c in zip(*rows)] if rows else [[] for _ in range(3)]


# ---- the stream contract for inputs the shared harness does not read ----

def answer_row(answer) -> list:
    """An update answer as a row of floats (None: one NaN; a Matrix: its cells)."""
    if answer is None:
        return [math.nan]
    if hasattr(answer, "tolist"):
        return [float(v) for r in answer.tolist() for v in r]
    return [float(answer)]


def batch_rows(result) -> list:
    if isinstance(result, list):  # Footprint: one Matrix per trade
        return [answer_row(m) for m in result]
    assert isinstance(result, array) and result.typecode == "d"
    return [[v] for v in result]


@dataclass
class Stream:
    id: str
    make: Callable[[], object]
    kind: str = "trade"  # "trade", "quoted" (with mid) or "book"
    warmup_exact: bool = True
    zero_sizes: bool = True

    def steps(self, seed: int) -> list:
        return self.rows(seed)

    def row(self, answer) -> list:
        return answer_row(answer)

    def rows(self, seed: int = 5) -> list:
        if self.kind == "book":
            return random_books(seed=seed)
        return random_trades(seed=seed, quoted=self.kind == "quoted", zero_sizes=self.zero_sizes)

    def batch(self, obj, rows: list) -> list:
        if self.kind == "book":
            return batch_rows(obj.batch(rows))
        if not rows:
            return batch_rows(obj.batch(*([[]] * (4 if self.kind == "quoted" else 3))))
        return batch_rows(obj.batch(*columns(rows)))


def updates(obj, rows: list) -> list:
    return [answer_row(obj.update(*r)) for r in rows]


# One snapshot of a book around 100: three levels a side, some empty.
STANDING_BOOK = ([99.95, 99.9, 99.8], [4.0, 2.5, 0.0], [100.05, 100.1, 100.25], [3.0, 0.0, 6.0])


@dataclass
class Standing(Stream):
    """A case whose values are alike at every price level: a market standing
    at one price (the harness's flat test). Trades keep their sizes and sides
    at that price, their midpoint there too; the book is one snapshot whose
    prices are scaled to stand around the price, its sizes kept, or scaled
    alike for a class that reads size per price unit."""

    sizes_per_price: bool = False

    def flat_steps(self, price: float, n: int) -> list:
        if self.kind == "book":
            bid_px, bid_sz, ask_px, ask_sz = STANDING_BOOK
            f = price / 100.0
            g = f if self.sizes_per_price else 1.0
            return [([p * f for p in bid_px], [s * g for s in bid_sz], [p * f for p in ask_px],
                     [s * g for s in ask_sz])] * n
        quote = (price,) if self.kind == "quoted" else ()
        return [(price, size, is_buy) + quote for _, size, is_buy, *_ in self.rows()[:n]]


STREAMS = [
    Standing("OrderBookImbalanceTop1", OrderBookImbalanceTop1, "book"),
    Standing("OrderBookImbalanceTopN(2)", lambda: OrderBookImbalanceTopN(2), "book"),
    Standing("OrderBookImbalanceFull", OrderBookImbalanceFull, "book"),
    Standing("Microprice", Microprice, "book"),
    Standing("QuotedSpread", QuotedSpread, "book"),
    Standing("DepthSlope", DepthSlope, "book", sizes_per_price=True),
    Standing("OrderFlowImbalance(1)", lambda: OrderFlowImbalance(1), "book"),
    Standing("OrderFlowImbalance(7)", lambda: OrderFlowImbalance(7), "book"),
    Standing("SignedVolume", SignedVolume),
    Standing("CumulativeVolumeDelta", CumulativeVolumeDelta),
    Standing("TradeImbalance(1)", lambda: TradeImbalance(1)),
    Standing("TradeImbalance(9)", lambda: TradeImbalance(9)),
    Standing("Pin(6)", lambda: Pin(6)),
    Standing("TradeSignAutocorrelation(5)", lambda: TradeSignAutocorrelation(5)),
    Standing("RollMeasure(8)", lambda: RollMeasure(8)),
    # Zero-size trades do not count towards Amihud's window (as ignored
    # inputs do not); its zero-size rules have their own test.
    Standing("AmihudIlliquidity(6)", lambda: AmihudIlliquidity(6), zero_sizes=False),
    # Vpin's first value comes with the trade that closes its num_buckets-th
    # bucket, which depends on the sizes traded: no fixed warm-up index.
    Standing("Vpin(20, 4)", lambda: Vpin(20.0, 4), warmup_exact=False),
    Standing("EffectiveSpread", EffectiveSpread, "quoted"),
    Standing("RealizedSpread(3)", lambda: RealizedSpread(3), "quoted"),
    Standing("KylesLambda(6)", lambda: KylesLambda(6), "quoted"),
    # Footprint's levels lie on a grid of tick_size, a price unit: not compared
    # across prices.
    Stream("Footprint(0.05)", lambda: Footprint(0.05)),
]
stream = pytest.mark.parametrize("case", STREAMS, ids=[s.id for s in STREAMS])


# The classes whose parameters fix a unit.
STREAM_UNITS = {
    "Footprint": "tick_size is a price step",
    "Vpin": "bucket_volume is in volume units",
}
globals().update(stream_tests(STREAMS, unit_dependent=STREAM_UNITS, remembers={
    "CumulativeVolumeDelta": "a running total since the start",
    "Footprint": "the volume of every level since the start",
    # Not memory: its window is a number of volume buckets, which the halt
    # fills at its own pace; the halt is tested below.
    "Vpin": "a window of volume buckets, not of steps (tested in this module)",
}))


@stream
def test_rejected_input_changes_nothing(case):
    rows = case.rows()
    bad = ([100.0], [1.0], [100.0], [1.0]) if case.kind == "book" else (0.0,) + rows[0][1:]
    obj = case.make()
    ref = case.make()
    for i, r in enumerate(rows[:60]):
        if i % 7 == 3:
            with pytest.raises(ValueError):
                obj.update(*bad)
        assert_rows_identical([answer_row(obj.update(*r))], [answer_row(ref.update(*r))])


TRADE_STREAMS = [s for s in STREAMS if s.kind != "book"]


@pytest.mark.parametrize("case", TRADE_STREAMS, ids=[s.id for s in TRADE_STREAMS])
def test_trade_column_routes_agree(case):
    rows = case.rows()
    cols = columns(rows)
    ref = batch_rows(case.make().batch(*cols))
    flags = cols[2]
    numeric = [c for i, c in enumerate(cols) if i != 2]
    routes = (
        lambda c: tuple(c),
        lambda c: array("d", c),
        lambda c: np.asarray(c, dtype=float),
    )
    for route in routes:
        for flag_route in (list, tuple, lambda f: np.asarray(f, dtype=bool)):
            conv = [route(c) for c in numeric]
            args = conv[:2] + [flag_route(flags)] + conv[2:]
            assert_rows_identical(batch_rows(case.make().batch(*args)), ref)


BOOK_STREAMS = [s for s in STREAMS if s.kind == "book"]


@pytest.mark.parametrize("case", BOOK_STREAMS, ids=[s.id for s in BOOK_STREAMS])
def test_snapshot_routes_agree(case):
    books = case.rows()
    ref = batch_rows(case.make().batch(books))
    Snap = collections.namedtuple("Snap", "bid_px bid_sz ask_px ask_sz")
    for outer in (list, tuple):
        for inner in (tuple, lambda s: array("d", s), lambda s: np.asarray(s, dtype=float)):
            snaps = outer(Snap(*(inner(s) for s in b)) for b in books)
            assert_rows_identical(batch_rows(case.make().batch(snaps)), ref)
    # update takes the same sequences, by position or by name.
    by_name = [answer_row(case.make().update(bid_px=b[0], bid_sz=b[1], ask_px=b[2], ask_sz=b[3])) for b in books[:1]]
    assert_rows_identical(by_name, ref[:1])


# ---- order-book snapshots ----

def invalid_book(message: str) -> str:
    return "invalid order book: " + message


PRICE = invalid_book("level price must be finite and positive")
SIZE = invalid_book("level size must be finite and non-negative")
EMPTY = invalid_book("order book must have at least one bid and one ask")
BIDS = invalid_book("bids must be strictly descending in price")
ASKS = invalid_book("asks must be strictly ascending in price")
CROSSED = invalid_book("order book must be uncrossed (best_bid < best_ask)")
UNPAIRED = "bid/ask price and size arrays must be equal length"

NAN, INF = math.nan, math.inf

SNAPSHOT_REFUSALS = [
    ("bid lengths", ([100, 99, 98], [1, 2], [101], [1]), UNPAIRED),
    ("ask lengths", ([100], [1], [101, 102], [1]), UNPAIRED),
    ("unpaired before empty", ([], [1], [101], [1]), UNPAIRED),
    ("no bids", ([], [], [101], [1]), EMPTY),
    ("all empty", ([], [], [], []), EMPTY),
    ("bid price zero", ([0.0], [1], [101], [1]), PRICE),
    ("bid price -0.0", ([-0.0], [1], [101], [1]), PRICE),
    ("bid price inf", ([INF], [1], [101], [1]), PRICE),
    ("ask price negative", ([100], [1], [-101], [1]), PRICE),
    ("size nan", ([100], [NAN], [101], [1]), SIZE),
    ("size negative", ([100], [1], [101], [-1e-300]), SIZE),
    ("level 0 size before level 1 price", ([100, NAN], [-1, 1], [101], [1]), SIZE),
    ("levels before order", ([100, 101], [1, 1], [NAN], [1]), PRICE),
    ("bids equal", ([100, 100], [1, 1], [101], [1]), BIDS),
    ("asks equal", ([99], [1], [101, 101], [1, 1]), ASKS),
    ("bid order before crossing", ([100, 200], [1, 1], [50], [1]), BIDS),
    ("locked", ([100], [1], [100], [1]), CROSSED),
    ("crossed", ([101], [1], [100], [1]), CROSSED),
]


@pytest.mark.parametrize("book, text", [c[1:] for c in SNAPSHOT_REFUSALS], ids=[c[0] for c in SNAPSHOT_REFUSALS])
@pytest.mark.parametrize("make", [OrderBookImbalanceTop1, DepthSlope, lambda: OrderFlowImbalance(1)])
def test_snapshot_rules(make, book, text):
    obj = make()
    with pytest.raises(ValueError) as info:
        obj.update(*book)
    assert type(info.value) is ValueError and str(info.value) == text
    assert not obj.is_ready()
    with pytest.raises(ValueError) as info:
        obj.batch([book])
    assert str(info.value) == text
    assert not obj.is_ready()


def test_snapshot_accepts_edges():
    # Independent side lengths, a subnormal price, sizes of -0.0 and 0.0.
    assert OrderBookImbalanceTop1().update([100, 99], [1, 1], [101, 102, 103, 104, 105], [1] * 5) == 0.0
    assert QuotedSpread().update([5e-324], [-0.0], [1.0], [0.0]) == 20000.0


def note_of(info) -> list:
    return getattr(info.value, "__notes__", [])


@pytest.mark.parametrize(
    "args, name",
    [
        (("abc", [1], [101], [1]), "bid_px"),
        (([100], 5, [101], [1]), "bid_sz"),
        (([100], [1], [101, "x"], [1, 1]), "ask_px"),
        (([100], [1], [101], [None]), "ask_sz"),
    ],
)
def test_update_argument_errors_name_the_argument(args, name):
    obj = OrderBookImbalanceTop1()
    with pytest.raises(TypeError) as info:
        obj.update(*args)
    if note_of(info):
        assert note_of(info) == [f"while processing '{name}'"]
    assert not obj.is_ready()


@pytest.mark.parametrize(
    "snapshots, exc",
    [
        ([[[100], [1], [101], [1]]], TypeError),  # a list instead of a tuple
        ([([100], [1], [101])], ValueError),  # three sequences
        ([([100], [1], [101], [1], [1])], ValueError),
        ("snapshots", TypeError),
        (5, TypeError),
        ([([100], [1], ["x"], [1])], TypeError),
        ([([100], [1], [101], "1")], TypeError),
    ],
)
def test_snapshot_list_refused_before_any_snapshot(snapshots, exc):
    good = ([100.0], [1.0], [101.0], [1.0])
    obj = OrderBookImbalanceTop1()
    with pytest.raises(exc) as info:
        obj.batch([good] + list(snapshots) if isinstance(snapshots, list) else snapshots)
    assert type(info.value) is exc
    if note_of(info):
        assert note_of(info) == ["while processing 'snapshots'"]
    assert not obj.is_ready()  # not even the good first snapshot was applied


def test_snapshot_tuple_length_named():
    with pytest.raises(ValueError, match="length 4.*length 3"):
        Microprice().batch([([100], [1], [101])])


def test_batch_stops_at_invalid_snapshot():
    good = ([100.0], [1.0], [101.0], [3.0])
    crossed = ([101.0], [1.0], [100.0], [1.0])
    obj = Microprice()
    with pytest.raises(ValueError, match=r"uncrossed \(best_bid < best_ask\)"):
        obj.batch([good, crossed, good])
    assert obj.is_ready()
    fresh = Microprice()
    with pytest.raises(ValueError):
        fresh.batch([crossed, good])
    assert not fresh.is_ready()
    with pytest.raises(ValueError) as info:
        fresh.batch([good, ([100, 99], [1], [101], [1])])
    assert str(info.value) == UNPAIRED
    assert fresh.is_ready()


def test_empty_snapshot_list():
    out = OrderBookImbalanceFull().batch([])
    assert isinstance(out, array) and out.typecode == "d" and len(out) == 0


BOOK = ([99.0, 98.0, 97.0], [1.0, 2.0, 3.0], [101.0], [4.0])


@pytest.mark.parametrize(
    "make, book, expected",
    [
        (OrderBookImbalanceTop1, ([100], [3], [101], [1]), 0.5),
        (OrderBookImbalanceTop1, ([100], [0], [101], [0]), 0.0),
        (OrderBookImbalanceTop1, ([100, 99], [0, 9], [101], [2]), -1.0),
        (OrderBookImbalanceFull, BOOK, (6 - 4) / 10),
        (OrderBookImbalanceFull, ([100, 99], [0, 0], [101], [0]), 0.0),
        (lambda: OrderBookImbalanceTopN(2), BOOK, (3 - 4) / 7),
        (lambda: OrderBookImbalanceTopN(10), BOOK, (6 - 4) / 10),
        (lambda: OrderBookImbalanceTopN(MAX_PERIOD), BOOK, (6 - 4) / 10),
        (QuotedSpread, ([99], [1], [101], [1]), 2 / 100 * 10000),
        (QuotedSpread, ([1e308], [1], [1.2e308], [1]), (1.2e308 - 1e308) / (1e308 * 0.5 + 1.2e308 * 0.5) * 10000),
        (Microprice, ([100], [1], [102], [3]), (100 * 3 + 1 * 102) / 4),
        (Microprice, ([100], [0], [102], [0]), 101.0),
        (Microprice, ([100], [5], [102], [0]), 102.0),
        (DepthSlope, ([99], [1], [101, 102, 103], [1, 2, 3]), 0.0),
        (DepthSlope, ([99, 98, 97], [1, 2, 3], [101], [1]), 0.0),
        (DepthSlope, ([99, 98], [1, 1], [101, 102], [1, 1]), 1.0),
        (DepthSlope, ([99, 98, 97], [1, 2, 3], [101, 103], [2, 2]), (2.5 + 1.0) / 2),
        (DepthSlope, ([99, 98, 97], [0, 0, 0], [101, 103], [2, 2]), 0.5),
        # Levels beyond the best that are all empty: the cumulative size does
        # not change, the side's slope is 0.0 (the sums leave -1.1e-14 and
        # 5.6e-13 and 2.8e-13 of these sides).
        (DepthSlope, ([99.0, 98.7, 98.1], [7.3, 0.0, 0.0], [101, 103], [2, 2]), 0.5),
        (DepthSlope, ([1912.51, 1912.5], [7.3, 0.0], [1912.52, 1912.53], [4.4, 0.0]), 0.0),
    ],
)
def test_book_values(make, book, expected):
    obj = make()
    assert not obj.is_ready()
    got = obj.update(*book)
    assert isinstance(got, float) and got == expected
    assert obj.update(*book) == expected  # no memory of the previous snapshot
    assert obj.is_ready() and obj.warmup_period() == 1
    assert list(obj.batch([book, book])) == [expected, expected]
    obj.reset()
    assert not obj.is_ready() and obj.warmup_period() == 1


def top(bid, bid_size, ask, ask_size):
    return ([bid, bid - 1.0], [bid_size, 50.0], [ask, ask + 1.0], [ask_size, 50.0])


OFI_BOOKS = [top(100, 5, 101, 5), top(100, 7, 101, 5), top(100.5, 3, 101, 4), top(100, 2, 100.8, 1)]


def test_order_flow_imbalance_values():
    # Events 2, 4, -4: window sums 2 + 4 and 4 - 4.
    obj = OrderFlowImbalance(2)
    assert obj.warmup_period() == 3
    got = [obj.update(*b) for b in OFI_BOOKS]
    assert got == [None, None, 6.0, 0.0]
    out = OrderFlowImbalance(2).batch(OFI_BOOKS)
    assert math.isnan(out[0]) and math.isnan(out[1]) and list(out)[2:] == [6.0, 0.0]
    # Period 1: the latest event alone; identical snapshots give 0.0.
    one = OrderFlowImbalance(1)
    assert [one.update(*b) for b in OFI_BOOKS[:3]] == [None, 2.0, 4.0]
    assert one.update(*OFI_BOOKS[2]) == 0.0


def test_order_flow_imbalance_skips_invalid_and_resets():
    obj = OrderFlowImbalance(2)
    obj.update(*OFI_BOOKS[0])
    obj.update(*OFI_BOOKS[1])
    with pytest.raises(ValueError):
        obj.update([100.0], [1.0], [99.0], [1.0])
    assert not obj.is_ready()
    assert obj.update(*OFI_BOOKS[2]) == 6.0 and obj.is_ready()
    with pytest.raises(ValueError):
        obj.batch([OFI_BOOKS[3], ([], [], [], [])])
    # The batch applied OFI_BOOKS[3] before it failed: the same snapshot again is an event of 0.
    assert obj.update(*OFI_BOOKS[3]) == -4.0
    obj.reset()
    assert not obj.is_ready()
    assert obj.update(*OFI_BOOKS[0]) is None


# ---- trades ----

def invalid_trade(message: str) -> str:
    return "invalid trade: " + message


TRADE_PRICE = invalid_trade("trade price must be finite and positive")
TRADE_SIZE = invalid_trade("trade size must be finite and non-negative")
TRADE_MID = invalid_trade("trade-quote mid must be finite and positive")

TRADE_CLASSES = [
    SignedVolume,
    CumulativeVolumeDelta,
    lambda: TradeImbalance(2),
    lambda: Pin(2),
    lambda: TradeSignAutocorrelation(2),
    lambda: RollMeasure(3),
    lambda: Vpin(1.0, 1),
    lambda: AmihudIlliquidity(1),
    lambda: Footprint(1.0),
]
QUOTED_CLASSES = [EffectiveSpread, lambda: RealizedSpread(1), lambda: KylesLambda(2)]
ALL_TRADE_CLASSES = TRADE_CLASSES + QUOTED_CLASSES

TRADE_REFUSALS = [
    ((0.0, 1.0, True), TRADE_PRICE),
    ((-0.0, 1.0, True), TRADE_PRICE),
    ((-1.0, 1.0, False), TRADE_PRICE),
    ((NAN, 1.0, True), TRADE_PRICE),
    ((INF, 1.0, True), TRADE_PRICE),
    ((NAN, -1.0, True), TRADE_PRICE),
    ((1.0, -1e-300, True), TRADE_SIZE),
    ((1.0, NAN, False), TRADE_SIZE),
    ((1.0, INF, True), TRADE_SIZE),
]


@pytest.mark.parametrize("make", ALL_TRADE_CLASSES)
@pytest.mark.parametrize("trade, text", TRADE_REFUSALS)
def test_trade_rules(make, trade, text):
    obj = make()
    args = trade + ((100.0,) if make in QUOTED_CLASSES else ())
    with pytest.raises(ValueError) as info:
        obj.update(*args)
    assert type(info.value) is ValueError and str(info.value) == text
    assert not obj.is_ready()


@pytest.mark.parametrize("make", QUOTED_CLASSES)
def test_quoted_trade_rules(make):
    obj = make()
    for mid in (0.0, -0.0, -1.0, NAN, INF):
        with pytest.raises(ValueError) as info:
            obj.update(100.0, 1.0, True, mid)
        assert str(info.value) == TRADE_MID
    with pytest.raises(ValueError) as info:
        obj.update(100.0, -1.0, True, NAN)
    assert str(info.value) == TRADE_SIZE
    assert not obj.is_ready()


@pytest.mark.parametrize("make", ALL_TRADE_CLASSES)
def test_trade_edges_accepted(make):
    extra = (100.0,) if make in QUOTED_CLASSES else ()
    obj = make()
    for trade in ((5e-324, 0.0, True), (100.0, -0.0, False), (100.0, 1.0, np.bool_(True))):
        obj.update(*trade, *extra)
    # Nothing here refused, so a rejected row now fails only at its own place.
    with pytest.raises(ValueError):
        obj.batch(*columns([(100.0, 1.0, True) + extra, (100.0, -1.0, True) + extra]))


@pytest.mark.parametrize(
    "args, exc, name",
    [
        ((100.0, 1.0, 1), TypeError, "is_buy"),
        ((100.0, 1.0, 0), TypeError, "is_buy"),
        ((100.0, 1.0, 1.0), TypeError, "is_buy"),
        ((100.0, 1.0, None), TypeError, "is_buy"),
        ((100.0, 1.0, "True"), TypeError, "is_buy"),
        ((100.0, 1.0, np.int64(1)), TypeError, "is_buy"),
        (("x", 1.0, True), TypeError, "price"),
        ((100.0, "1", True), TypeError, "size"),
        ((-1.0, 1.0, 1), TypeError, "is_buy"),  # conversion before the trade rules
    ],
)
def test_trade_argument_conversion(args, exc, name):
    obj = CumulativeVolumeDelta()
    with pytest.raises(exc) as info:
        obj.update(*args)
    assert type(info.value) is exc
    if note_of(info):
        assert note_of(info) == [f"while processing '{name}'"]
    assert not obj.is_ready()


def test_trade_keywords_and_numpy_bools():
    obj = SignedVolume()
    assert obj.update(price=100.0, size=2.0, is_buy=np.bool_(True)) == 2.0
    assert obj.update(100, 2, np.bool_(False)) == -2.0


@pytest.mark.parametrize(
    "cols, exc",
    [
        (([1.0, 2.0, 3.0], [1.0, 1.0, 1.0], [True, False]), ValueError),
        (([1.0, 2.0], [1.0, 1.0, 1.0], [True, False]), ValueError),
        (([1.0], [1.0], [1]), TypeError),
        (([1.0], [1.0], np.array([1])), TypeError),
        (("1.0", [1.0], [True]), TypeError),
        (([1.0], 1.0, [True]), TypeError),
        (([1.0, "x"], [1.0, 1.0], [True, True]), TypeError),
    ],
)
def test_trade_batch_refused_before_any_row(cols, exc):
    obj = CumulativeVolumeDelta()
    with pytest.raises(exc) as info:
        obj.batch(*cols)
    assert type(info.value) is exc
    if exc is ValueError:
        assert str(info.value) == "price, size, is_buy must be equal length"
    assert not obj.is_ready()
    assert obj.update(10.0, 1.0, True) == 1.0


@pytest.mark.parametrize("make", QUOTED_CLASSES)
def test_quoted_batch_unequal(make):
    obj = make()
    with pytest.raises(ValueError) as info:
        obj.batch([100.0] * 3, [1.0] * 3, [True] * 3, [100.0] * 2)
    assert str(info.value) == "price, size, is_buy, mid must be equal length"
    assert not obj.is_ready()


def test_trade_batch_rows_before_failure_stay():
    obj = CumulativeVolumeDelta()
    with pytest.raises(ValueError) as info:
        obj.batch([1.0] * 4, [1.0, 2.0, -1.0, 4.0], [True] * 4)
    assert str(info.value) == TRADE_SIZE
    assert obj.update(10.0, 1.0, True) == 4.0


def test_signed_flow_values():
    sv = SignedVolume()
    assert sv.warmup_period() == 1 and not sv.is_ready()
    assert sv.update(100.0, 2.5, False) == -2.5
    assert bits(sv.update(100.0, 0.0, False)) == bits(-0.0)
    assert sv.is_ready()
    cvd = CumulativeVolumeDelta()
    assert [cvd.update(10.0, s, b) for s, b in ((1.0, True), (2.0, True), (4.0, False))] == [1.0, 3.0, -1.0]
    cvd.reset()
    assert not cvd.is_ready()
    assert cvd.update(10.0, 2.0, False) == -2.0
    assert list(CumulativeVolumeDelta().batch([1.0] * 3, [1.0, 2.0, 4.0], [True, True, False])) == [1.0, 3.0, -1.0]


def trades(make, rows):
    obj = make()
    return obj, [obj.update(*r) for r in rows]


def buy(size, price=100.0):
    return (price, size, True)


def sell(size, price=100.0):
    return (price, size, False)


def test_trade_imbalance_values():
    obj, got = trades(lambda: TradeImbalance(3), [buy(1), buy(1), sell(2), buy(3)])
    assert got == [None, None, 0.0, (4 - 2) / 6]
    assert obj.warmup_period() == 3
    assert trades(lambda: TradeImbalance(2), [buy(0), sell(0)])[1] == [None, 0.0]
    assert trades(lambda: TradeImbalance(2), [buy(1), buy(2), buy(3)])[1] == [None, 1.0, 1.0]
    assert trades(lambda: TradeImbalance(2), [sell(1), sell(2)])[1] == [None, -1.0]
    assert trades(lambda: TradeImbalance(1), [buy(5), sell(5), buy(0)])[1] == [1.0, -1.0, 0.0]


def test_trade_imbalance_window_sums_are_exact():
    # The oldest trade leaves before the new one enters: a window of one fed
    # a buy of 1e20 and then a buy of 1.0 holds only the second.
    assert trades(lambda: TradeImbalance(1), [buy(1e20), buy(1.0)])[1] == [1.0, 1.0]
    assert trades(lambda: TradeImbalance(1), [buy(1e20), sell(1.0)])[1] == [1.0, -1.0]
    # A window of zero-size trades answers exactly 0.0, whatever came before.
    _, got = trades(lambda: TradeImbalance(2), [buy(0.1), buy(0.2), sell(0.0), sell(0.0)])
    assert got[-1] == 0.0
    _, got = trades(lambda: TradeImbalance(2), [buy(0.1), sell(0.7), buy(0.2), buy(0.0), buy(0.0)])
    assert got[-1] == 0.0


def test_pin_values():
    obj, got = trades(lambda: Pin(4), [buy(1), buy(2), buy(3), sell(4), sell(9)])
    assert got == [None, None, None, 0.5, 0.0]
    assert obj.warmup_period() == 4 and obj.name() == "PIN"
    assert trades(lambda: Pin(1), [buy(1), sell(0), buy(3)])[1] == [1.0, 1.0, 1.0]
    obj = Pin(3)
    out = obj.batch([100.0] * 5, [1.0] * 5, [True, True, False, False, True])
    assert math.isnan(out[0]) and math.isnan(out[1]) and list(out)[2:] == [1 / 3] * 3
    assert obj.update(*sell(1)) == 1 / 3  # window sell, buy, sell


def test_trade_sign_autocorrelation_values():
    obj, got = trades(lambda: TradeSignAutocorrelation(2), [buy(1), buy(1), sell(1), sell(1)])
    assert got == [None, 1.0, -1.0, 1.0]
    assert obj.warmup_period() == 2
    assert trades(lambda: TradeSignAutocorrelation(3), [buy(1), sell(1), buy(1)])[1] == [None, None, -1.0]
    assert trades(lambda: TradeSignAutocorrelation(3), [buy(1), buy(1), sell(1)])[1] == [None, None, 0.0]
    assert trades(lambda: TradeSignAutocorrelation(3), [sell(0), sell(5, 1.0), sell(2)])[1][-1] == 1.0
    alternating = [buy(1) if i % 2 == 0 else sell(1) for i in range(9)]
    assert trades(lambda: TradeSignAutocorrelation(5), alternating)[1][4:] == [-1.0] * 5


def prices(values):
    return [(p, 1.0, i % 2 == 0) for i, p in enumerate(values)]


def test_roll_measure_values():
    obj, got = trades(lambda: RollMeasure(3), prices([100, 101, 100, 101, 100]))
    assert got[:3] == [None, None, None]
    assert got[3:] == [2 * math.sqrt(8 / 9)] * 2 == [1.8856180831641267] * 2
    assert obj.warmup_period() == 4
    assert trades(lambda: RollMeasure(3), prices([100, 101, 102, 103]))[1] == [None] * 3 + [0.0]
    assert trades(lambda: RollMeasure(4), prices([10, 10.5, 10, 10.5, 10, 10.5]))[1] == [None] * 4 + [1.0, 1.0]
    trend = trades(lambda: RollMeasure(3), prices([100, 101, 103, 106, 110, 115]))[1]
    assert trend[3:] == [0.0] * 3
    # A rejected price does not become the previous price.
    obj = RollMeasure(3)
    for p in (100, 101, 100):
        obj.update(p, 1.0, True)
    with pytest.raises(ValueError) as info:
        obj.update(0.0, 1.0, True)
    assert str(info.value) == TRADE_PRICE
    assert obj.update(101, 1.0, True) == 2 * math.sqrt(8 / 9)


def exact_roll(texts, n):
    """Roll's estimate of each window from the decimal prices, in rationals:
    the autocovariance exactly, its root in floats."""
    d = [Fraction(texts[i]) - Fraction(texts[i - 1]) for i in range(1, len(texts))]
    out = []
    for t in range(n, len(texts)):
        x = d[t - n:t]
        m = sum(x) / n
        cov = sum((x[k] - m) * (x[k - 1] - m) for k in range(1, n)) / (n - 1)
        out.append(2.0 * math.sqrt(float(-cov)) if cov < 0 else 0.0)
    return out


@pytest.mark.parametrize("seed", range(4))
def test_roll_measure_on_cents_answers_the_exact_data(seed):
    # Cents trades: windows whose change autocovariance is exactly 0 (a few in
    # each walk) answer 0.0, not the 1e-8 the rounding of the decimals leaves;
    # the others the exact estimate but for rounding. The same trades times
    # 2^-20 answer the same multiple.
    rng = np.random.default_rng(seed)
    texts = [f"{c / 100:.2f}" for c in 10000 + np.cumsum(rng.integers(-2, 3, 400))]
    ps = [float(t) for t in texts]
    want = exact_roll(texts, 8)
    got = list(RollMeasure(8).batch(ps, [1.0] * len(ps), [True] * len(ps)))[8:]
    zeros = [i for i, w in enumerate(want) if w == 0.0]
    assert zeros and [got[i] for i in zeros] == [0.0] * len(zeros)
    assert all(abs(g - w) <= 1e-9 * w for g, w in zip(got, want) if w)
    scaled = list(RollMeasure(8).batch([p * 2.0**-20 for p in ps], [1.0] * len(ps), [True] * len(ps)))[8:]
    assert scaled == [g * 2.0**-20 for g in got]


def test_spread_values():
    eff = EffectiveSpread()
    assert eff.update(100.5, 1.0, True, 100.0) == 100.0
    assert eff.update(100.5, 1.0, False, 100.0) == -100.0
    assert bits(eff.update(100.0, 0.0, True, 100.0)) == bits(0.0)
    assert bits(eff.update(100.0, 1.0, False, 100.0)) == bits(-0.0)
    assert eff.is_ready() and eff.warmup_period() == 1
    fresh = EffectiveSpread()
    with pytest.raises(ValueError):
        fresh.update(100.0, 1.0, True, 0.0)
    assert not fresh.is_ready()

    real = RealizedSpread(1)
    assert real.warmup_period() == 2
    assert real.update(100.5, 1.0, True, 100.0) is None
    assert real.update(90.0, 7.0, False, 100.25) == ((100.5 - 100.25) * 2) / 100 * 10000 == 50.0
    obj = RealizedSpread(3)
    rows = [(100.0 + i, 1.0, i % 2 == 0, 100.0 + 0.5 * i) for i in range(5)]
    out = obj.batch(*columns(rows))
    assert all(math.isnan(v) for v in out[:3]) and not any(math.isnan(v) for v in out[3:])
    assert out[3] == ((100.0 - 101.5) * 2) / 100.0 * 10000
    assert obj.is_ready()
    obj.reset()
    assert not obj.is_ready()


def test_realized_spread_batch_stops_at_bad_mid():
    rows = [(100.0, 1.0, True, 100.0), (101.0, 0.0, False, 100.5), (102.0, 1.0, True, 0.0), (103.0, 1.0, True, 101.0)]
    obj = RealizedSpread(2)
    with pytest.raises(ValueError) as info:
        obj.batch(*columns(rows))
    assert str(info.value) == TRADE_MID
    ref = RealizedSpread(2)
    ref.update(*rows[0])
    ref.update(*rows[1])
    assert obj.update(*rows[3]) == ref.update(*rows[3])


def test_vpin_values():
    obj = Vpin(10.0, 2)
    assert obj.warmup_period() == 1
    assert obj.update(*buy(10)) is None
    assert obj.warmup_period() == 2  # the earliest trade that can still bring the value
    assert obj.update(*sell(10)) == 1.0
    assert obj.is_ready() and obj.warmup_period() == 2
    assert obj.update(*buy(5)) == 1.0
    assert obj.update(*sell(5)) == (10 + 0) / 20
    assert obj.update(*buy(0)) == 0.5
    assert obj.warmup_period() == 2
    one = Vpin(10.0, 2)
    assert one.update(*buy(25)) == 1.0 and one.warmup_period() == 1
    assert one.update(*sell(5)) == (10 + 0) / 20  # the open bucket held 5 bought
    capped = Vpin(1.0, 3)
    assert capped.update(*buy(1e12)) == 1.0
    assert capped.update(*sell(1.0)) == 1.0  # (1 + 1 + 1) / 3: the ring held three buckets of 1
    assert capped.update(*buy(0.5)) == 1.0
    zero = Vpin(10.0, 1)
    assert zero.update(*buy(0.0)) is None and not zero.is_ready()
    obj.reset()
    assert not obj.is_ready() and obj.warmup_period() == 1


def test_vpin_batch_stops_at_bad_size():
    obj = Vpin(10.0, 1)
    with pytest.raises(ValueError) as info:
        obj.batch([100.0, 100.0], [5.0, -1.0], [True, True])
    assert str(info.value) == TRADE_SIZE
    assert obj.update(*buy(5.0)) == 1.0  # the first row's 5 stayed in the bucket


def test_amihud_values():
    obj = AmihudIlliquidity(1)
    assert obj.warmup_period() == 2
    assert obj.update(100.0, 5.0, True) is None
    assert obj.update(200.0, 1.0, False) == math.log(2) / 200
    assert obj.update(200.0, 3.0, True) == 0.0
    z = AmihudIlliquidity(1)
    assert z.update(100.0, 0.0, True) is None  # does not seed the previous price
    assert z.update(50.0, 1.0, True) is None
    assert z.update(100.0, 2.0, True) == math.log(2) / 200
    assert z.update(400.0, 0.0, True) == math.log(2) / 200  # repeats the last answer
    assert z.update(200.0, 1.0, True) == math.log(2) / 200  # measured from 100, not 400
    assert z.is_ready()
    z.reset()
    assert not z.is_ready() and z.update(100.0, 1.0, True) is None


def test_kyles_lambda_values():
    obj = KylesLambda(2)
    assert obj.warmup_period() == 3
    assert [obj.update(100.0, s, True, m) for s, m in ((1.0, 100.0), (1.0, 101.0), (2.0, 103.0))] == [None, None, 1.0]
    assert obj.is_ready()
    same = KylesLambda(3)
    got = [same.update(100.0, 2.0, True, m) for m in (100.0, 100.5, 101.5, 101.0, 103.0)]
    assert got == [None, None, None, 0.0, 0.0]
    # A sell of 2 enters as -2: the slope of (1, 1), (-2, -2) is 1.
    sells = KylesLambda(2)
    assert [sells.update(100.0, s, b, m) for s, b, m in ((1, True, 10.0), (1, True, 11.0), (2, False, 9.0))][-1] == 1.0
    # A trade refused for its midpoint keeps the earlier midpoint.
    k = KylesLambda(2)
    k.update(100.0, 1.0, True, 100.0)
    with pytest.raises(ValueError):
        k.update(100.0, 1.0, True, NAN)
    k.update(100.0, 1.0, True, 101.0)
    assert k.update(100.0, 2.0, True, 103.0) == 1.0
    k.reset()
    assert k.update(100.0, 1.0, True, 100.0) is None and not k.is_ready()


def test_footprint_values():
    obj = Footprint(0.5)
    assert not obj.is_ready() and obj.warmup_period() == 1
    first = obj.update(100.25, 1.0, True)
    assert first.shape == (1, 3) and first.tolist() == [[100.5, 0.0, 1.0]]
    assert obj.is_ready()
    obj.update(100.0, 2.0, True)
    table = obj.update(100.75, 3.0, False)
    assert table.tolist() == [[100.0, 0.0, 2.0], [100.5, 0.0, 1.0], [101.0, 3.0, 0.0]]
    assert obj.update(100.1, 0.0, False).tolist()[0] == [100.0, 0.0, 2.0]  # 200.2 rounds to 200
    assert obj.update(150.0, 0.0, True).tolist()[-1] == [150.0, 0.0, 0.0]
    obj.reset()
    assert not obj.is_ready()
    assert obj.update(1.0, 1.0, False).tolist() == [[1.0, 1.0, 0.0]]


def test_footprint_levels_and_batch():
    tick = Footprint(0.1)
    assert tick.update(100.1, 1.0, True).tolist() == [[1001 * 0.1, 0.0, 1.0]]
    obj = Footprint(1.0)
    tables = obj.batch([102.0, 100.0, 101.0], [1.0, 2.0, 3.0], [True, False, True])
    assert isinstance(tables, list) and [t.shape for t in tables] == [(1, 3), (2, 3), (3, 3)]
    assert tables[2].tolist() == [[100.0, 2.0, 0.0], [101.0, 0.0, 3.0], [102.0, 0.0, 1.0]]
    assert Footprint(1.0).batch([], [], []) == []
    with pytest.raises(ValueError) as info:
        obj.batch([100.0, 100.0], [1.0, NAN], [True, True])
    assert str(info.value) == TRADE_SIZE
    assert obj.update(100.0, 0.0, True).tolist()[0] == [100.0, 2.0, 1.0]  # the first row was added
    with pytest.raises(ValueError) as info:
        obj.batch([1.0], [1.0, 1.0], [True])
    assert str(info.value) == "price, size, is_buy must be equal length"
    # Prices beyond the 64-bit key range share the top level.
    big = Footprint(5e-324)
    big.update(1.0, 1.0, True)
    table = big.update(2.0, 1.0, False).tolist()
    assert table == [[9223372036854775807 * 5e-324, 1.0, 1.0]]


def test_footprint_out_of_memory_is_a_memory_error():
    # 30,000 new levels in one batch would take about 10 GB of tables; under an
    # address-space limit that is a MemoryError, never an abort, and the object
    # goes on answering its whole table afterwards.
    code = (
        "import resource\n"
        "import brenzo\n"
        "size = int(open('/proc/self/statm').read().split()[0]) * resource.getpagesize()\n"
        "resource.setrlimit(resource.RLIMIT_AS, (size + (256 << 20), resource.RLIM_INFINITY))\n"
        "f = brenzo.Footprint(1.0)\n"
        "n = 30000\n"
        "try:\n"
        "    f.batch([float(i) for i in range(1, n + 1)], [1.0] * n, [True] * n)\n"
        "except MemoryError:\n"
        "    print('memory error')\n"
        "rows = f.update(1.0, 2.0, False).tolist()\n"
        "print(rows[0] == [1.0, 2.0, 1.0], 1000 < len(rows) < n)\n"
        "f.reset()\n"
        "print(f.update(5.0, 1.0, True).tolist())\n"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split("\n")[:3] == ["memory error", "True True", "[[5.0, 0.0, 1.0]]"]


# ---- constructors, names and reprs ----

globals().update(
    refusal_tests(
        [
            ("TopN(0)", lambda: OrderBookImbalanceTopN(0), ValueError, PERIOD_ZERO),
            ("TopN(max+1)", lambda: OrderBookImbalanceTopN(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("TopN(-1)", lambda: OrderBookImbalanceTopN(-1), OverflowError, None),
            ("TopN(1.5)", lambda: OrderBookImbalanceTopN(1.5), TypeError, None),
            ("OFI(0)", lambda: OrderFlowImbalance(0), ValueError, PERIOD_ZERO),
            ("OFI(max+1)", lambda: OrderFlowImbalance(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("TradeImbalance(0)", lambda: TradeImbalance(0), ValueError, PERIOD_ZERO),
            ("TradeImbalance(max+1)", lambda: TradeImbalance(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("Pin(0)", lambda: Pin(0), ValueError, PERIOD_ZERO),
            ("Pin(max+1)", lambda: Pin(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("TSA(0)", lambda: TradeSignAutocorrelation(0), ValueError,
             invalid_period("trade-sign autocorrelation needs period >= 2")),
            ("TSA(1)", lambda: TradeSignAutocorrelation(1), ValueError,
             invalid_period("trade-sign autocorrelation needs period >= 2")),
            ("TSA(max+1)", lambda: TradeSignAutocorrelation(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("Roll(0)", lambda: RollMeasure(0), ValueError, invalid_period("Roll measure needs period >= 3")),
            ("Roll(2)", lambda: RollMeasure(2), ValueError, invalid_period("Roll measure needs period >= 3")),
            ("Roll(max+1)", lambda: RollMeasure(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("Realized(0)", lambda: RealizedSpread(0), ValueError, PERIOD_ZERO),
            ("Realized(max+1)", lambda: RealizedSpread(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("Vpin(nan, 0)", lambda: Vpin(NAN, 0), ValueError, PERIOD_ZERO),
            ("Vpin(1, max+1)", lambda: Vpin(1.0, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            *[
                (f"Vpin({v}, 2)", (lambda v=v: Vpin(v, 2)), ValueError,
                 invalid_parameter("VPIN bucket_volume must be finite and positive"))
                for v in (0.0, -1.0, NAN, INF)
            ],
            ("Vpin('1', 2)", lambda: Vpin("1", 2), TypeError, None),
            ("Amihud(0)", lambda: AmihudIlliquidity(0), ValueError, PERIOD_ZERO),
            ("Amihud(max+1)", lambda: AmihudIlliquidity(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("Kyle(0)", lambda: KylesLambda(0), ValueError, invalid_period("kyle's lambda needs window >= 2")),
            ("Kyle(1)", lambda: KylesLambda(1), ValueError, invalid_period("kyle's lambda needs window >= 2")),
            ("Kyle(max+1)", lambda: KylesLambda(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            *[
                (f"Footprint({v})", (lambda v=v: Footprint(v)), ValueError,
                 "invalid tick: footprint tick_size must be finite and positive")
                for v in (0.0, -0.25, NAN, INF)
            ],
        ]
    )
)

globals().update(
    accepted_tests(
        [
            ("TSA(2)", lambda: TradeSignAutocorrelation(2), "warmup_period", 2),
            ("Roll(3)", lambda: RollMeasure(3), "warmup_period", 4),
            ("Realized(max)", lambda: RealizedSpread(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
            ("Vpin subnormal", lambda: Vpin(5e-324, 1), "warmup_period", 1),
            ("Amihud(max)", lambda: AmihudIlliquidity(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
            ("Kyle(2)", lambda: KylesLambda(2), "warmup_period", 3),
            ("Kyle(max)", lambda: KylesLambda(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
            ("TradeImbalance(1)", lambda: TradeImbalance(1), "warmup_period", 1),
            ("OFI(max)", lambda: OrderFlowImbalance(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
        ]
    )
)


@pytest.mark.parametrize(
    "obj, name, text",
    [
        (OrderBookImbalanceTop1(), "OrderBookImbalanceTop1", "OrderBookImbalanceTop1()"),
        (OrderBookImbalanceFull(), "OrderBookImbalanceFull", "OrderBookImbalanceFull()"),
        (OrderBookImbalanceTopN(5), "OrderBookImbalanceTopN", "OrderBookImbalanceTopN(levels=5)"),
        (OrderBookImbalanceTopN(MAX_PERIOD), "OrderBookImbalanceTopN", "OrderBookImbalanceTopN(levels=16777216)"),
        (QuotedSpread(), "QuotedSpread", "QuotedSpread()"),
        (Microprice(), "Microprice", "Microprice()"),
        (DepthSlope(), "DepthSlope", "DepthSlope()"),
        (OrderFlowImbalance(10), "OrderFlowImbalance", "OrderFlowImbalance(period=10)"),
        (SignedVolume(), "SignedVolume", "SignedVolume()"),
        (CumulativeVolumeDelta(), "CumulativeVolumeDelta", "CumulativeVolumeDelta()"),
        (TradeImbalance(20), "TradeImbalance", "TradeImbalance(window=20)"),
        (Pin(50), "PIN", "Pin(window=50)"),
        (TradeSignAutocorrelation(20), "TradeSignAutocorrelation", "TradeSignAutocorrelation(period=20)"),
        (RollMeasure(20), "RollMeasure", "RollMeasure(period=20)"),
        (EffectiveSpread(), "EffectiveSpread", "EffectiveSpread()"),
        (RealizedSpread(5), "RealizedSpread", "RealizedSpread(horizon=5)"),
        (Vpin(1000.0, 50), "Vpin", "Vpin(bucket_volume=1000, num_buckets=50)"),
        (Vpin(0.25, 3), "Vpin", "Vpin(bucket_volume=0.25, num_buckets=3)"),
        (AmihudIlliquidity(20), "AmihudIlliquidity", "AmihudIlliquidity(period=20)"),
        (KylesLambda(20), "KylesLambda", "KylesLambda(window=20)"),
        (Footprint(0.25), "Footprint", "Footprint(tick_size=0.25)"),
        (Footprint(1.0), "Footprint", "Footprint(tick_size=1)"),
    ],
)
def test_names_and_reprs(obj, name, text):
    assert obj.name() == name
    assert repr(obj) == text
    assert not hasattr(obj, "batch_fast")


@pytest.mark.parametrize(
    "cls, signature, update, batch",
    [
        (Microprice, "()", "($self, bid_px, bid_sz, ask_px, ask_sz)", "($self, snapshots)"),
        (OrderBookImbalanceTopN, "(levels)", "($self, bid_px, bid_sz, ask_px, ask_sz)", "($self, snapshots)"),
        (Vpin, "(bucket_volume, num_buckets)", "($self, price, size, is_buy)", "($self, price, size, is_buy)"),
        (KylesLambda, "(window)", "($self, price, size, is_buy, mid)", "($self, price, size, is_buy, mid)"),
        (Footprint, "(tick_size)", "($self, price, size, is_buy)", "($self, price, size, is_buy)"),
    ],
)
def test_text_signatures(cls, signature, update, batch):
    assert cls.__text_signature__ == class_signature(signature)
    assert cls.update.__text_signature__ == update
    assert cls.batch.__text_signature__ == batch


class FakeNumpyBool:
    """A Python class dressed up with the names of numpy's boolean scalar."""

    __module__ = "numpy"

    def __init__(self, answer):
        self.answer = answer

    def __bool__(self):
        return self.answer


FakeNumpyBool.__name__ = "bool_"


def test_numpy_booleans_keep_their_truth():
    # numpy booleans first, then a look-alike class, then numpy again: each
    # element is asked through its own type.
    sides = [np.bool_(True), np.bool_(False), FakeNumpyBool(True), FakeNumpyBool(False), np.bool_(False),
             np.bool_(True)]
    out = SignedVolume().batch([100.0] * 6, [1.0] * 6, sides)
    assert list(out) == [1.0, -1.0, 1.0, -1.0, -1.0, 1.0]
    assert SignedVolume().update(100.0, 2.0, FakeNumpyBool(False)) == -2.0
    assert SignedVolume().update(100.0, 2.0, np.array([True])[0]) == 2.0
    with pytest.raises(TypeError):
        SignedVolume().update(100.0, 2.0, FakeNumpyBool(1))
    with pytest.raises(TypeError):
        SignedVolume().batch([100.0] * 2, [1.0] * 2, [np.bool_(True), FakeNumpyBool(0)])


# ---- the one-line definitions: the windows' spans and the answers on an empty denominator ----

@pytest.mark.parametrize(
    "make, trades, want",
    [
        # Roll: 3 changes need 4 trades; changes +1, -1, +1 about their mean 1/3 give cov = -8/9
        (lambda: RollMeasure(3), [(10.0, 1.0, True), (11.0, 1.0, True), (10.0, 1.0, True), (11.0, 1.0, True)],
         [None, None, None, 2.0 * math.sqrt(8.0 / 9.0)]),
        (lambda: RollMeasure(3), [(10.0, 1.0, True)] * 4, [None, None, None, 0.0]),
        # Kyle: 2 pairs of (signed size, mid change) need 3 trades
        (lambda: KylesLambda(2), [(100.0, 1.0, True, 100.0), (101.0, 1.0, True, 101.0), (103.0, 2.0, True, 103.0)],
         [None, None, 1.0]),
        # signed sizes that do not vary: 0.0
        (lambda: KylesLambda(2), [(100.0, 1.0, True, 100.0), (101.0, 1.0, True, 101.0), (103.0, 1.0, True, 103.0)],
         [None, None, 0.0]),
        # Amihud: a zero-size trade changes nothing, so the return runs from 100 to 121
        (lambda: AmihudIlliquidity(1), [(100.0, 1.0, True), (110.0, 0.0, True), (121.0, 1.0, True)],
         [None, None, math.log(1.21) / 121.0]),
        # trade imbalance over zero volume
        (lambda: TradeImbalance(2), [(100.0, 0.0, True), (100.0, 0.0, False)], [None, 0.0]),
    ],
)
def test_trade_definitions(make, trades, want):
    obj = make()
    got = [obj.update(*t) for t in trades]
    assert [g is None for g in got] == [w is None for w in want]
    assert [g for g in got if g is not None] == pytest.approx([w for w in want if w is not None], rel=1e-12)


@pytest.mark.parametrize(
    "make, book, want",
    [
        (OrderBookImbalanceTop1, ([99.0], [0.0], [101.0], [0.0]), 0.0),
        (lambda: OrderBookImbalanceTopN(2), ([99.0, 98.0], [0.0, 0.0], [101.0], [0.0]), 0.0),
        (OrderBookImbalanceFull, ([99.0], [0.0], [101.0], [0.0]), 0.0),
        # the plain mid when both best sizes are 0, the size-weighted one otherwise
        (Microprice, ([99.0], [0.0], [101.0], [0.0]), 100.0),
        (Microprice, ([99.0], [3.0], [101.0], [1.0]), (99.0 * 1.0 + 3.0 * 101.0) / 4.0),
        # a side of a single level: 0.0
        (DepthSlope, ([99.0, 98.0], [1.0, 2.0], [101.0], [1.0]), 0.0),
    ],
)
def test_book_zero_answers(make, book, want):
    assert make().update(*book) == pytest.approx(want, rel=1e-12)


# ---- flat and empty data: windows of zeros, a midpoint that stands, a repeated trade ----

def bid_book(size):
    """Two levels a side at fixed prices, the best bid of `size`."""
    return ([100.0, 99.0], [size, 50.0], [100.5, 101.5], [0.0, 50.0])


def amihud_term(price, previous, size):
    return abs(math.log(price / previous)) / (price * size)


A1, A2 = amihud_term(100.7, 100.0, 2.0), amihud_term(101.3, 100.7, 1.5)
VPIN_WALK = [(100.0, x, buy) for a, b in ((0.6, 9.4), (8.0, 2.0), (2.8, 7.2)) for x, buy in ((a, True), (b, False))]


# Windows whose last nonzero terms were summed afresh together and then left
# by subtraction, so the running sum keeps a remainder (-2.3e-21, 1.1e-16,
# 4.4e-17 here) while the window holds only zeros: the answer is exactly 0.0
# there, the mean or sum of the window before it.
@pytest.mark.parametrize(
    "make, steps, want",
    [
        # returns of 0.7 % and 0.6 %, then a price that stands
        (lambda: AmihudIlliquidity(3), [(100.0, 1.0, True), (100.7, 2.0, True), (101.3, 1.5, False)]
         + [(101.3, 1.0, True)] * 3, [None, None, None, (A1 + A2) / 3, A2 / 3, 0.0]),
        # best bid sizes 2.5, 0.1, 0.7 at one price: events -2.4 and 0.6, then a book that stands
        (lambda: OrderFlowImbalance(3), [bid_book(s) for s in (2.5, 0.1, 0.7, 0.7, 0.7, 0.7)],
         [None, None, None, float(Fraction(0.1) - Fraction(2.5) + Fraction(0.7) - Fraction(0.1)), 0.7 - 0.1, 0.0]),
        # buckets of 10 with imbalances 8.8, 6 and 4.4, then four balanced buckets
        (lambda: Vpin(10.0, 4), VPIN_WALK + [buy(5.0), sell(5.0)] * 4,
         [None] * 7 + [(8.8 + 6.0 + 4.4) / 40, (8.8 + 6.0 + 4.4) / 40, (6.0 + 4.4) / 40, (6.0 + 4.4) / 40,
                       4.4 / 40, 4.4 / 40, 0.0]),
    ],
)
def test_window_of_zeros_answers_zero(make, steps, want):
    obj = make()
    got = [obj.update(*s) for s in steps]
    assert [g is None for g in got] == [w is None for w in want]
    assert [g for g in got if g is not None] == pytest.approx([w for w in want if w is not None], rel=1e-12)
    assert bits(got[-1]) == bits(0.0)
    books = isinstance(steps[0][0], list)
    assert bits(make().batch(*([steps] if books else columns(steps)))[-1]) == bits(0.0)


def exact_lambda(trades: list, window: int) -> list:
    """cov(x, y) / var(x) of the last `window` pairs in exact arithmetic (0.0
    when var is 0), None before the window is full."""
    pairs, out, prev = [], [], None
    for _, size, is_buy, mid in trades:
        if prev is None:
            prev = mid
            out.append(None)
            continue
        pairs.append((Fraction(size if is_buy else -size), Fraction(mid) - Fraction(prev)))
        prev = mid
        if len(pairs) < window:
            out.append(None)
            continue
        w = pairs[-window:]
        mx = sum(x for x, _ in w) / window
        my = sum(y for _, y in w) / window
        var = sum((x - mx) ** 2 for x, _ in w) / window
        cov = sum((x - mx) * (y - my) for x, y in w) / window
        out.append(0.0 if var == 0 else float(cov / var))
    return out


# A short walk of quoted trades (price = mid), mids on a 0.1 grid.
KYLE_WALK = [(100.0, 1.5, False), (100.3, 1.5, True), (100.4, 1.4, False), (100.6, 4.5, False), (100.7, 3.8, True),
             (100.9, 1.1, True), (100.8, 5.0, False), (101.1, 4.9, True)]


@pytest.mark.parametrize(
    "window, tail",
    [
        # The last trade again and again: the signed sizes stop varying
        # (the sums about the walk's anchor left 0.03125 = residue / residue).
        (5, [(101.1, 4.9, True)] * 10),
        # The midpoint stands while sizes and sides still vary: no covariance
        # (the sums left 8.3e-18).
        (4, [(101.1, s, b) for s, b in ((3.1, False), (0.8, True), (3.9, True), (2.2, True), (2.7, False),
                                        (2.3, False), (4.0, False), (1.7, False))]),
    ],
)
def test_kyles_lambda_on_a_halted_walk(window, tail):
    trades = [(p, s, b, p) for p, s, b in KYLE_WALK + tail]
    obj = KylesLambda(window)
    got = [obj.update(*t) for t in trades]
    want = exact_lambda(trades, window)
    assert [g is None for g in got] == [w is None for w in want]
    assert [g for g in got if g is not None] == pytest.approx([w for w in want if w is not None], rel=1e-9, abs=1e-12)
    # Once the window lies in the tail the answer is exactly 0.0.
    flat_from = len(KYLE_WALK) + window - 1
    assert all(w == 0.0 for w in want[flat_from:]) and any(w != 0.0 for w in want[window:len(KYLE_WALK)])
    assert [bits(g) for g in got[flat_from:]] == [bits(0.0)] * (len(trades) - flat_from)


def test_vpin_halt_answers_a_fresh_object_once_its_buckets_fill():
    # The harness's halt test counts steps; Vpin's window is four buckets of
    # 20, which a repeated trade of size s fills in ceil(80 / s) + 1 trades.
    walk = random_trades(seed=5)
    k = 200
    last = walk[k - 1]
    assert last[1] > 0.0
    halt = [last] * 120
    got = list(Vpin(20.0, 4).batch(*columns(walk[:k] + halt)))[k:]
    fresh = list(Vpin(20.0, 4).batch(*columns(halt)))
    settle = math.ceil(80.0 / last[1]) + 1
    assert got[settle:] == fresh[settle:]
    # One side only: every bucket's imbalance is its whole volume.
    assert fresh[settle:] == pytest.approx([1.0] * (len(halt) - settle), rel=1e-12)
    # Before that the walk's buckets answer, while the fresh object fills its first.
    assert not math.isnan(got[0]) and math.isnan(fresh[0])
