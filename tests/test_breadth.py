"""Market breadth: the stream contract for cross-section inputs, the
conversion and validation of a tick with their texts, and the values of each
class."""
import math
import random
from array import array
from dataclasses import dataclass
from fractions import Fraction
from typing import Callable

import numpy as np
import pytest

from brenzo import (
    AbsoluteBreadthIndex,
    AdvanceDecline,
    AdvanceDeclineRatio,
    AdVolumeLine,
    BreadthThrust,
    BullishPercentIndex,
    CumulativeVolumeIndex,
    HighLowIndex,
    McClellanOscillator,
    McClellanSummationIndex,
    NewHighsNewLows,
    PercentAboveMa,
    TickIndex,
    Trin,
    UpDownVolumeRatio,
)
from harness import (
    class_signature,
    MAX_PERIOD,
    MAX_PERIOD_TEXT,
    PERIOD_ZERO,
    accepted_tests,
    assert_rows_identical,
    bits,
    fma,
    refusal_tests,
    row_id,
    stream_tests,
)

CROSS = "invalid cross-section: "
EMPTY = CROSS + "cross-section must contain at least one member"
BAD_CHANGE = CROSS + "member change must be finite"
BAD_VOLUME = CROSS + "member volume must be finite and non-negative"
UNEQUAL = {
    None: "change, volume, new_high and new_low must be equal length",
    "above_ma": "change, volume, new_high, new_low and above_ma must be equal length",
    "on_buy_signal": "change, volume, new_high, new_low and on_buy_signal must be equal length",
}
TICKS = {
    None: "change, volume, new_high and new_low must have the same number of ticks",
    "above_ma": "change, volume, new_high, new_low and above_ma must have the same number of ticks",
    "on_buy_signal": "change, volume, new_high, new_low and on_buy_signal must have the same number of ticks",
}


# ---- inputs ----

def random_ticks(n: int = 300, seed: int = 3, extra: bool = False) -> list:
    """Ticks of 1 to 12 members: changes with some zeros (both signs), volumes
    with some zeros, and the flags; each tick a tuple of per-member lists."""
    rng = np.random.default_rng(seed)
    ticks = []
    for _ in range(n):
        m = int(rng.integers(1, 13))
        change = rng.normal(0.0, 1.0, m)
        change[rng.random(m) < 0.15] = 0.0
        change[rng.random(m) < 0.05] = -0.0
        volume = rng.uniform(0.0, 500.0, m)
        volume[rng.random(m) < 0.1] = 0.0
        flags = [list(map(bool, rng.random(m) < p)) for p in (0.2, 0.2, 0.5)]
        tick = (change.tolist(), volume.tolist(), flags[0], flags[1])
        ticks.append(tick + (flags[2],) if extra else tick)
    return ticks


def fields(ticks: list, k: int) -> list:
    """Ticks as the per-field lists of batch."""
    return [list(f) for f in zip(*ticks)] if ticks else [[] for _ in range(k)]


def tick(changes, volumes=None, high=None, low=None, extra=None):
    """One tick from changes (volumes 1.0 and flags False unless given)."""
    m = len(changes)
    t = (list(changes), list(volumes or [1.0] * m), list(high or [False] * m), list(low or [False] * m))
    return t if extra is None else t + (list(extra),)


def as_float_list(result) -> list:
    assert isinstance(result, array) and result.typecode == "d"
    return list(result)


def answer(v) -> float:
    return math.nan if v is None else float(v)


# ---- the stream contract for cross-section inputs ----

@dataclass
class Stream:
    id: str
    make: Callable[[], object]
    extra: str = None  # the fifth field, if any
    warmup: int = 1

    warmup_exact: bool = True

    def ticks(self, seed: int = 3) -> list:
        return random_ticks(seed=seed, extra=self.extra is not None)

    def steps(self, seed: int) -> list:
        return self.ticks(seed)

    def row(self, v) -> list:
        return [answer(v)]

    def width(self) -> int:
        return 4 if self.extra is None else 5

    def batch(self, obj, ticks: list) -> list:
        return as_float_list(obj.batch(*fields(ticks, self.width())))

    def flat_steps(self, price: float, n: int) -> list:
        """n cross-sections without change: every member unchanged, its volume
        the price, its flags those of the random ticks."""
        return [([0.0] * len(t[0]), [price] * len(t[0])) + t[2:] for t in self.ticks()[:n]]


def updates(obj, ticks: list) -> list:
    return [answer(obj.update(*t)) for t in ticks]


STREAMS = [
    Stream("AdvanceDecline", AdvanceDecline),
    Stream("AdVolumeLine", AdVolumeLine),
    Stream("CumulativeVolumeIndex", CumulativeVolumeIndex),
    Stream("TickIndex", TickIndex),
    Stream("NewHighsNewLows", NewHighsNewLows),
    Stream("AbsoluteBreadthIndex", AbsoluteBreadthIndex),
    Stream("AdvanceDeclineRatio", AdvanceDeclineRatio),
    Stream("Trin", Trin),
    Stream("UpDownVolumeRatio", UpDownVolumeRatio),
    Stream("PercentAboveMa", PercentAboveMa, "above_ma"),
    Stream("BullishPercentIndex", BullishPercentIndex, "on_buy_signal"),
    Stream("McClellanOscillator", McClellanOscillator),
    Stream("McClellanSummationIndex", McClellanSummationIndex),
    Stream("BreadthThrust(1)", lambda: BreadthThrust(1)),
    Stream("BreadthThrust(9)", lambda: BreadthThrust(9), warmup=9),
    Stream("HighLowIndex(1)", lambda: HighLowIndex(1)),
    Stream("HighLowIndex(7)", lambda: HighLowIndex(7), warmup=7),
]
stream = pytest.mark.parametrize("case", STREAMS, ids=[s.id for s in STREAMS])


def assert_same(a: list, b: list):
    assert_rows_identical([[v] for v in a], [[v] for v in b])


class StreamRows(Stream):
    """The same case, its batch as rows, for the shared stream contract."""

    def batch(self, obj, ticks: list) -> list:
        return [[v] for v in super().batch(obj, ticks)]


RUNNING_TOTAL = "a running total since the start"
# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
# An empty volume total counts as 1.0 (its rule): a ratio over it is then a
# volume in the volumes' unit, and a cross-section without down volume
# answers in that unit.
UNIT_DEPENDENT = {
    "Trin": "an empty down-volume total counts as 1.0 in the volumes' unit",
    "UpDownVolumeRatio": "an empty down-volume total counts as 1.0 in the volumes' unit",
}
globals().update(stream_tests([StreamRows(**vars(s)) for s in STREAMS], unit_dependent=UNIT_DEPENDENT, remembers={
    "AdvanceDecline": RUNNING_TOTAL,
    "AdVolumeLine": RUNNING_TOTAL,
    "CumulativeVolumeIndex": RUNNING_TOTAL,
    "McClellanOscillator": "exponential averages",
    "McClellanSummationIndex": "a running total of exponential averages",
    "BreadthThrust": "an exponential average",
}))


@stream
def test_warmup_position(case):
    obj = case.make()
    assert obj.warmup_period() == case.warmup
    for i, t in enumerate(case.ticks()):
        value = obj.update(*t)
        if i < case.warmup - 1:
            assert value is None and not obj.is_ready()
        else:
            assert isinstance(value, float) and obj.is_ready()
        if i > case.warmup + 3:
            break


@stream
def test_rejected_tick_changes_nothing(case):
    ticks = case.ticks()
    obj, ref = case.make(), case.make()
    bad = list(ticks[0])
    bad[0] = [1.0, math.nan]
    bad[1] = [1.0, 1.0]
    bad = [f if i < 2 else [False, True] for i, f in enumerate(bad)]
    for i, t in enumerate(ticks[:60]):
        if i % 7 == 3:
            with pytest.raises(ValueError, match="^" + BAD_CHANGE + "$"):
                obj.update(*bad)
        assert_same([answer(obj.update(*t))], [answer(ref.update(*t))])


@stream
def test_batch_failure_keeps_ticks_before(case):
    ticks = case.ticks()[:12]
    bad = list(ticks[5])
    bad[0] = [math.inf] + bad[0][1:]
    obj = case.make()
    with pytest.raises(ValueError) as info:
        case.batch(obj, ticks[:5] + [tuple(bad)] + ticks[6:])
    assert str(info.value) == BAD_CHANGE
    ref = case.make()
    updates(ref, ticks[:5])
    assert obj.is_ready() == ref.is_ready()
    assert_same(updates(obj, ticks[5:]), updates(ref, ticks[5:]))


@stream
def test_input_routes_agree(case):
    ticks = case.ticks()[:40]
    ref = case.batch(case.make(), ticks)
    k = case.width()
    per_field = fields(ticks, k)
    # Tuples, array('d') and numpy inner sequences, numpy booleans.
    routes = [
        [tuple(tuple(x) for x in f) for f in per_field],
        [[array("d", x) for x in f] if i < 2 else f for i, f in enumerate(per_field)],
        [[np.asarray(x, dtype=float if i < 2 else bool) for x in f] for i, f in enumerate(per_field)],
        [tuple(f) for f in per_field],
    ]
    for args in routes:
        assert_same(as_float_list(case.make().batch(*args)), ref)
    obj = case.make()
    assert_same([answer(obj.update(*[np.asarray(x, dtype=float if i < 2 else bool) for i, x in enumerate(t)]))
                 for t in ticks], ref)


# ---- conversion and validation of a tick ----

@stream
def test_tick_texts(case):
    k = case.width()
    obj = case.make()
    extra = [False] if case.extra else None
    with pytest.raises(ValueError) as info:
        obj.update(*([[]] * k))
    assert str(info.value) == EMPTY
    # Unequal member lists: the plain text, without prefix.
    for at in range(1, k):
        args = list(tick([1.0, -1.0], extra=[False, False] if case.extra else None))
        args[at] = args[at][:1]
        with pytest.raises(ValueError) as info:
            obj.update(*args)
        assert str(info.value) == UNEQUAL[case.extra]
    cases = [
        ([math.nan], [-1.0], BAD_CHANGE),  # the change decides first
        ([1.0, math.inf], [-1.0, 1.0], BAD_VOLUME),  # the first bad member decides
        ([1.0], [-1e-300], BAD_VOLUME),
        ([1.0], [math.inf], BAD_VOLUME),
        ([1.0], [math.nan], BAD_VOLUME),
        ([-math.inf], [1.0], BAD_CHANGE),
    ]
    for change, volume, text in cases:
        with pytest.raises(ValueError) as info:
            obj.update(*tick(change, volume, extra=[False] * len(change) if case.extra else None))
        assert str(info.value) == text
    assert not obj.is_ready()
    obj.update(*tick([1.0], [-0.0], extra=extra))
    assert obj.is_ready() or case.warmup > 1


@stream
def test_batch_tick_counts(case):
    k = case.width()
    t = tick([1.0, 2.0], extra=[True, False] if case.extra else None)
    for short in range(k):
        args = [[f] * 3 for f in t]
        args[short] = args[short][:2]
        obj = case.make()
        with pytest.raises(ValueError) as info:
            obj.batch(*args)
        assert str(info.value) == TICKS[case.extra]
        assert not obj.is_ready()
    # A tick of unequal member lists inside a batch: the per-tick text.
    args = [[f] * 3 for f in t]
    args[1] = [t[1], t[1][:1], t[1]]
    with pytest.raises(ValueError) as info:
        case.make().batch(*args)
    assert str(info.value) == UNEQUAL[case.extra]


def test_update_and_batch_signatures():
    four = "($self, change, volume, new_high, new_low)"
    for cls in (AdvanceDecline, Trin, BreadthThrust, HighLowIndex, McClellanOscillator):
        assert cls.update.__text_signature__ == four
        assert cls.batch.__text_signature__ == four
    for cls, name in ((PercentAboveMa, "above_ma"), (BullishPercentIndex, "on_buy_signal")):
        assert cls.update.__text_signature__ == four[:-1] + ", " + name + ")"
        assert cls.batch.__text_signature__ == four[:-1] + ", " + name + ")"


@pytest.mark.parametrize(
    "args",
    [
        ("12", [1.0], [True], [False]),  # a str is no member list
        (5.0, [1.0], [True], [False]),  # nor is a number
        ([1.0], [1.0], [1], [False]),  # flags are bools only
        ([1.0], [1.0], [True], [0]),
        ([1.0], [1.0], [True], [1.0]),
        ([1.0], ["x"], [True], [False]),  # a str is no number
        ([1.0], [None], [True], [False]),
        ([1.0], [1.0], "True", [False]),
    ],
)
def test_update_conversion_refusals(args):
    obj = AdvanceDecline()
    with pytest.raises(TypeError):
        obj.update(*args)
    assert not obj.is_ready()


def test_batch_conversion_refusals():
    good = [[[1.0]], [[1.0]], [[True]], [[False]]]
    for at, bad in [(0, "abc"), (0, ["abc"]), (0, [1.0]), (1, [[1.0], "1"]), (2, [[1]]), (3, [None]), (2, 7)]:
        args = list(good)
        args[at] = bad
        obj = TickIndex()
        with pytest.raises(TypeError):
            obj.batch(*args)
        assert not obj.is_ready()
    # Every argument is converted before the first tick: a bad flag in the
    # last tick leaves the first tick unapplied.
    obj = AdvanceDecline()
    with pytest.raises(TypeError):
        obj.batch([[1.0], [1.0]], [[1.0], [1.0]], [[True], [True]], [[False], [1]])
    assert not obj.is_ready()
    assert obj.update([1.0], [1.0], [False], [False]) == 1.0


def test_numbers_that_convert_themselves_are_read():
    class Half:
        def __float__(self):
            return 0.5

    assert UpDownVolumeRatio().update([1, Half()], [Half(), 3], [False, True], [np.bool_(True), False]) == 3.5


# ---- values ----

@pytest.mark.parametrize(
    "make, ticks, expected",
    [
        # Lines: the running totals; after reset the same ticks again.
        (AdvanceDecline, [tick([1, 1, 1, -1]), tick([1, -1, -1, -1, -1]), tick([1, 1, -1, -1])], [2.0, -1.0, -1.0]),
        (AdVolumeLine, [tick([1, 2, -1], [100.0, 50.0, 30.0]), tick([0.0, -0.0])], [120.0, 120.0]),
        (CumulativeVolumeIndex, [tick([1, 2, -1], [100.0, 50.0, 30.0]), tick([0.0, -0.0])], [120.0, 120.0]),
        # Net counts of the tick alone.
        (TickIndex, [tick([1, 1, 1, -1, 0, 0]), tick([1, -1, -1, -1])], [2.0, -2.0]),
        (AbsoluteBreadthIndex, [tick([1, 1, 1, -1, 0, 0]), tick([1, -1, -1, -1]), tick([1, -1])], [2.0, 2.0, 0.0]),
        (NewHighsNewLows, [tick([1] * 6, high=[True, True, False, False, False, False],
                                low=[False, True, True, True, True, True])], [-3.0]),
        # Ratios.
        (AdvanceDeclineRatio, [tick([1, 1, 1, 1]), tick([0.0, 0.0]), tick([0.5]), tick([1, 1, 1, -1, -1])],
         [4.0, 0.0, 1.0, 1.5]),
        # Volume totals below 1.0 enter as they are: (2 / 1) / (0.4 / 0.2).
        (Trin, [tick([1, 1, -1], [0.1, 0.3, 0.2]), tick([1, 1, 1, -1, -1], [100, 200, 300, 50, 150]),
                tick([0.0, 0.0])], [1.0, 0.5, 0.0]),
        (UpDownVolumeRatio, [tick([0.0]), tick([1, 1], [0.2, 0.3]), tick([1, -1], [6.0, 0.5]), tick([0.5], [7.0]),
                             tick([1, -1], [6.0, 4.0])], [-0.0, 0.5, 12.0, 7.0, 1.5]),
        # McClellan: 3 A / 1 D, 1 A / 3 D, 2 A / 1 D.
        (McClellanOscillator, [tick([1, 1, 1, -1]), tick([1, -1, -1, -1]), tick([1, 1, -1])],
         [0.0, -50.0, -50.83333333333337]),
        (McClellanSummationIndex, [tick([1, 1, 1, -1]), tick([1, -1, -1, -1]), tick([1, 1, -1])],
         [0.0, -50.0, -100.83333333333337]),
        # Ratios 1.0, 0.0, 0.5, 1.0.
        (lambda: BreadthThrust(3), [tick([1, 2]), tick([-1, -1]), tick([1, -1]), tick([3, 0, 0])],
         [math.nan, math.nan, 0.5, fma(0.5, 1.0, 0.5 * 0.5)]),
        (lambda: BreadthThrust(1), [tick([1, 2]), tick([0.0, 0.0]), tick([1, -1, -1])], [1.0, 0.0, 1.0 / 3.0]),
        # Percentages 50.0, 0.0, 75.0.
        (lambda: HighLowIndex(2), [tick([1, 1], high=[True, False], low=[False, True]), tick([1]),
                                   tick([1, 1, 1, 1], high=[True, True, True, False], low=[False, False, False, True])],
         [math.nan, 25.0, 37.5]),
        (lambda: HighLowIndex(1), [tick([-1], high=[True], low=[True])], [50.0]),
    ],
    ids=lambda v: (row_id(v) or getattr(v, "__name__", None)) if callable(v) else None,
)
def test_values_by_hand(make, ticks, expected):
    obj = make()
    got = updates(obj, ticks)
    assert_same(got, expected)
    obj.reset()
    assert_same(updates(obj, ticks), expected)
    assert_same(as_float_list(make().batch(*fields(ticks, 4))), expected)


def test_mcclellan_ratio_edges():
    # All changes 0 (T raised to 1): x = 0 pulls both averages towards 0.
    osc = McClellanOscillator()
    osc.update(*tick([1, 1, 1, -1]))  # x = 500: both averages 500
    assert osc.update(*tick([0.0, -0.0])) == ((0.0 - 500.0) * 0.1 + 500.0) - ((0.0 - 500.0) * 0.05 + 500.0)
    # Advancers only, decliners only, and an unchanged member beside one advancer.
    for changes, x in (([1, 2], 1000.0), ([-1, -1, -3], -1000.0), ([0.0, 4.0], 1000.0)):
        o = McClellanOscillator()
        o.update(*tick([1, -1]))  # x = 0
        assert o.update(*tick(changes)) == (x * 0.1) - (x * 0.05)


def test_percent_classes():
    for cls in (PercentAboveMa, BullishPercentIndex):
        obj = cls()
        assert obj.update(*tick([1, -1, 0.0], extra=[False, True, False])) == 33.333333333333336
        assert obj.update(*tick([1, -1, 0.0], extra=[True, True, False])) == 66.66666666666667
        # Every field is still validated, though only the flag counts.
        with pytest.raises(ValueError, match="^" + BAD_CHANGE + "$"):
            obj.update(*tick([math.inf], extra=[True]))


def test_lines_and_counts_never_answer_negative_zero():
    for cls in (TickIndex, AbsoluteBreadthIndex, NewHighsNewLows, AdvanceDecline, AdVolumeLine):
        v = cls().update(*tick([1, -1, 0.0], [0.0, -0.0, 3.0]))
        assert bits(v) == bits(0.0)
    # U = -0.0 (no advancer) minus V = +0.0 is -0.0; the line stays +0.0.
    assert bits(AdVolumeLine().update(*tick([-1.0], [0.0]))) == bits(0.0)


def test_members_may_differ_from_tick_to_tick():
    ticks = [tick([1] * 5), tick([-1, -1, 1])]
    assert as_float_list(AdvanceDecline().batch(*fields(ticks, 4))) == [5.0, 4.0]


def test_volume_totals_overflow_as_floats():
    big = [1e308, 1e308]
    assert AdVolumeLine().update(*tick([1, 1], big)) == math.inf
    assert math.isnan(Trin().update(*tick([1, 1, -1, -1], big + big)))
    assert UpDownVolumeRatio().update(*tick([1, 1, -1], big + [5.0])) == math.inf


@pytest.mark.parametrize("seed", range(12))
def test_high_low_index_window_of_equal_shares_answers_that_share(seed):
    # Ticks with records, then a window's worth of ticks without any: the
    # running sum of the shares that left is not exactly what came in, but the
    # window holds zeros only, so the mean is exactly 0.0. Then a window of
    # ticks of one high and two lows: their share, 100 / 3 as computed, exactly.
    rng = random.Random(seed)
    hli = HighLowIndex(5)
    shares = []
    for _ in range(rng.randint(3, 12)):
        m = rng.randint(1, 9)
        high = [rng.random() < 0.4 for _ in range(m)]
        low = [rng.random() < 0.4 for _ in range(m)]
        got = hli.update([1.0] * m, [1.0] * m, high, low)
        h, lo = sum(high), sum(low)
        shares.append(Fraction(h * 100, h + lo) if h + lo else Fraction(0))
        if len(shares) >= 5:
            assert got == pytest.approx(float(sum(shares[-5:]) / 5), rel=1e-12, abs=1e-12)
    for _ in range(5):
        got = hli.update([1.0], [1.0], [False], [False])
    assert got == 0.0
    for _ in range(5):
        got = hli.update([1.0] * 3, [1.0] * 3, [True, False, False], [False, True, True])
    assert got == (1.0 * 100.0) / 3.0


# ---- the frame around the classes ----

NAMES = [s.id for s in STREAMS if "(" not in s.id]


@pytest.mark.parametrize("name", NAMES)
def test_name_repr_and_signature(name):
    import brenzo

    cls = getattr(brenzo, name)
    obj = cls()
    assert obj.name() == name
    assert repr(obj) == name + "()"
    assert cls.__text_signature__ == class_signature("()")


def test_period_classes_frame():
    for cls in (BreadthThrust, HighLowIndex):
        assert repr(cls(20)) == cls.__name__ + "(period=20)"
        assert cls(20).name() == cls.__name__
        assert cls.__text_signature__ == class_signature("(period)")
        assert not hasattr(cls(20), "period")


globals().update(
    refusal_tests(
        [
            (f"{cls.__name__}-{label}", make, exc, text)
            for cls in (BreadthThrust, HighLowIndex)
            for label, make, exc, text in (
                ("zero", lambda c=cls: c(0), ValueError, PERIOD_ZERO),
                ("above-max", lambda c=cls: c(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
                ("negative", lambda c=cls: c(-1), OverflowError, None),
                ("float", lambda c=cls: c(2.0), TypeError, None),
                ("missing", lambda c=cls: c(), TypeError, None),
            )
        ]
    )
)
globals().update(
    accepted_tests(
        [
            ("BreadthThrust-max", lambda: BreadthThrust(MAX_PERIOD), "warmup_period", MAX_PERIOD),
            ("HighLowIndex-max", lambda: HighLowIndex(MAX_PERIOD), "warmup_period", MAX_PERIOD),
        ]
    )
)


# ---- the one-line definitions of the breadth ratios: which total an empty guard applies to ----

def _tick(members):
    """One cross-section from (change, volume) pairs, no flags."""
    change = [c for c, _ in members]
    volume = [v for _, v in members]
    flags = [False] * len(members)
    return change, volume, flags, flags


@pytest.mark.parametrize(
    "make, members, want",
    [
        # Trin: one advancer and one decliner; volumes 0.5 and 2 give (1 / 1) / (0.5 / 2): a total
        # below 1.0 enters as it is ...
        (Trin, [(1.0, 0.5), (-1.0, 2.0)], 4.0),
        (Trin, [(1.0, 5.0), (-1.0, 2.0)], 0.4),
        # ... and only an empty one counts as 1.0: no decliner counts as 1 decliner with volume 1
        (Trin, [(1.0, 3.0), (1.0, 3.0), (0.0, 9.0)], 2.0 / 6.0),
        (Trin, [(1.0, 0.0), (-1.0, 0.25)], 0.25),
        # UpDownVolumeRatio guards the declining volume only when it is empty, not the answer
        (UpDownVolumeRatio, [(1.0, 0.25), (-1.0, 0.5)], 0.5),
        (UpDownVolumeRatio, [(1.0, 0.25), (-1.0, 2.0)], 0.125),
        (UpDownVolumeRatio, [(1.0, 0.25), (0.0, 2.0)], 0.25),
        # AdvanceDeclineRatio likewise: 1 / 3 stays below 1; no decliner counts as 1
        (AdvanceDeclineRatio, [(1.0, 1.0), (-1.0, 1.0), (-1.0, 1.0), (-1.0, 1.0)], 1.0 / 3.0),
        (AdvanceDeclineRatio, [(1.0, 1.0), (1.0, 1.0)], 2.0),
        # the shares with an empty denominator answer 0
        (lambda: BreadthThrust(1), [(0.0, 1.0), (0.0, 1.0)], 0.0),
        (lambda: HighLowIndex(1), [(0.0, 1.0)], 0.0),
    ],
)
def test_ratio_definitions(make, members, want):
    assert make().update(*_tick(members)) == pytest.approx(want, rel=1e-15)


# ---- volume totals in a coin's units: fractions of a unit enter as they are ----

def _volume_ratio_reference(members, trin):
    """Trin or UpDownVolumeRatio on the exact totals; only an empty total in a divisor (both of Trin's,
    the down volume of UpDownVolumeRatio) counts as 1."""
    a = sum(1 for c, _ in members if c > 0)
    d = sum(1 for c, _ in members if c < 0)
    up = sum((Fraction(v) for c, v in members if c > 0), Fraction(0))
    down = sum((Fraction(v) for c, v in members if c < 0), Fraction(0))
    down = down or Fraction(1)
    return Fraction(a, max(d, 1)) / ((up or Fraction(1)) / down) if trin else up / down


@pytest.mark.parametrize("seed", range(6))
@pytest.mark.parametrize("make, trin", [(Trin, True), (UpDownVolumeRatio, False)])
def test_fractional_volume_totals_against_the_formula(make, trin, seed):
    # Volumes of 0.001 to 0.9 (a coin's units), with empty sides now and then;
    # the same cross-sections scaled by 2^-20 and 2^20 (exact) answer alike.
    rng = random.Random(seed)
    obj = make()
    for _ in range(60):
        m = rng.randint(1, 8)
        members = [(rng.choice([-1.0, 0.0, 1.0]), round(rng.uniform(0.001, 0.9), 3)) for _ in range(m)]
        got = obj.update(*_tick(members))
        want = _volume_ratio_reference(members, trin)
        # Two or three float sums and divisions: within a few units in the last place.
        assert got == pytest.approx(float(want), rel=1e-15, abs=0.0)
        up = any(c > 0 for c, _ in members)
        down = any(c < 0 for c, _ in members)
        if up and down:
            for k in (-20, 20):
                scaled = [(c, math.ldexp(v, k)) for c, v in members]
                assert make().update(*_tick(scaled)) == got
