"""How update takes its arguments: every call shape answers alike, a candle in
every accepted form, the refusals, and no reference kept or lost on any road."""
import collections
import math
import sys

import numpy as np
import pytest

from brenzo import ATR, SMA, PearsonCorrelation, TrueRange

NOTES = sys.version_info >= (3, 11)


class Floaty:
    def __float__(self):
        return 4.5


class Num:
    def __init__(self, v):
        self.v = v

    def __float__(self):
        return self.v


class Indexy:
    def __index__(self):
        return 6


def test_one_value_by_every_call_shape():
    # The mean of the last three by hand: (1 + 2 + 4.5) / 3, (2 + 4.5 + 6) / 3, ...
    s = SMA(3)
    answers = [s.update(1.0), s.update(2), s.update(np.float64(4.5)), s.update(value=Indexy()),
               s.update(**{"value": Floaty()}), s.update(*[np.int64(3)])]
    assert answers == [None, None, 2.5, 12.5 / 3, 15.0 / 3, 13.5 / 3]


def pearson(xs, ys):
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    sxx = sum((x - mx) ** 2 for x in xs)
    syy = sum((y - my) ** 2 for y in ys)
    return sxy / math.sqrt(sxx * syy)


@pytest.mark.parametrize("shape", ["positional", "keywords", "reversed keywords", "mixed", "numpy"])
def test_a_pair_by_every_call_shape(shape):
    xs, ys = [1.0, 2.0, 3.0, 5.0], [2.0, 4.0, 7.0, 6.0]
    p = PearsonCorrelation(3)
    call = {
        "positional": lambda x, y: p.update(x, y),
        "keywords": lambda x, y: p.update(x=x, y=y),
        "reversed keywords": lambda x, y: p.update(y=y, x=x),
        "mixed": lambda x, y: p.update(x, y=y),
        "numpy": lambda x, y: p.update(np.float32(x), np.int16(y)),
    }[shape]
    out = [call(x, y) for x, y in zip(xs, ys)]
    assert out[:2] == [None, None]
    assert out[2] == pytest.approx(pearson(xs[:3], ys[:3]), rel=1e-12)
    assert out[3] == pytest.approx(pearson(xs[1:], ys[1:]), rel=1e-12)


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda p: p.update(1.0), "PearsonCorrelation.update() missing 1 required positional argument: 'y'"),
        (lambda p: p.update(y=1.0), "PearsonCorrelation.update() missing 1 required positional argument: 'x'"),
        (lambda p: p.update(1.0, 2.0, 3.0), "PearsonCorrelation.update() takes 2 positional arguments but 3 were given"),
        (lambda p: p.update(1.0, x=2.0), "PearsonCorrelation.update() got multiple values for argument 'x'"),
        (lambda p: p.update(1.0, z=2.0), "PearsonCorrelation.update() got an unexpected keyword argument 'z'"),
        (lambda p: p.update(), "PearsonCorrelation.update() missing 2 required positional arguments: 'x' and 'y'"),
    ],
)
def test_a_pair_refuses_wrong_calls(call, text):
    p = PearsonCorrelation(3)
    with pytest.raises(TypeError) as info:
        call(p)
    assert str(info.value) == text
    # a refused call leaves the object as it was
    assert [p.update(1.0, 2.0), p.update(2.0, 4.0), p.update(3.0, 6.0)][2] == pytest.approx(1.0, rel=1e-12)


@pytest.mark.parametrize("value, name, exc", [("1", "y", TypeError), (None, "y", TypeError), (2**1100, "y", OverflowError)])
def test_a_pair_conversion_errors_name_the_argument(value, name, exc):
    with pytest.raises(exc) as info:
        PearsonCorrelation(3).update(1.0, value)
    if NOTES:
        assert info.value.__notes__ == [f"while processing '{name}'"]


Bar = collections.namedtuple("Bar", "open high low close volume timestamp")


@pytest.mark.parametrize(
    "candle",
    [
        (10.0, 12.0, 9.0, 11.0, 1.0, 0),
        (10, 12, 9, 11, 1, 0),
        Bar(10.0, 12.0, 9.0, 11.0, 1.0, 7),
        (np.float64(10.0), np.float32(12.0), 9.0, Num(11.0), 1.0, Indexy()),
        (10.0, 12.0, 9.0, 11.0, 1.0, True),
        (10.0, 12.0, 9.0, 11.0, 0.0, -2**63),
        {"open": 10.0, "high": 12.0, "low": 9.0, "close": 11.0, "volume": 1.0},
        {"close": 11.0, "timestamp": 3, "low": 9.0, "high": 12.0, "open": 10, "volume": 2},
    ],
    ids=["floats", "ints", "namedtuple", "objects", "bool time", "least time", "dict", "dict in another order"],
)
def test_candle_forms(candle):
    # The first true range is high - low; the next takes the previous close (11).
    t = TrueRange()
    assert t.update(candle) == 3.0
    assert t.update(candle=(11.0, 11.5, 10.5, 11.0, 1.0, 1)) == 1.0
    assert t.update((11.0, 15.0, 10.0, 14.0, 1.0, 2)) == 5.0


SHAPE = "candle must be a 6-tuple (open, high, low, close, volume, timestamp) or a dict"


class Raises:
    def __float__(self):
        raise KeyError("its own")


@pytest.mark.parametrize(
    "candle, exc, text",
    [
        ((1.0, 2.0), TypeError, SHAPE),
        ((1.0, 2.0, 0.5, 1.5, 1.0, 0, 9), TypeError, SHAPE),
        ([1.0, 2.0, 0.5, 1.5, 1.0, 0], TypeError, SHAPE),
        (None, TypeError, SHAPE),
        ((1.0, "a", 0.5, 1.5, 1.0, 0), TypeError, SHAPE),
        ((1.0, 2.0, 0.5, 1.5, 1.0, 1.5), TypeError, SHAPE),
        ((1.0, 2.0, 0.5, 1.5, 1.0, 2**63), TypeError, SHAPE),
        ((2**1100, 2.0, 0.5, 1.5, 1.0, 0), TypeError, SHAPE),
        ((Raises(), 2.0, 0.5, 1.5, 1.0, 0), KeyError, "'its own'"),
        ((1.0, 0.5, 2.0, 1.5, 1.0, 0), ValueError, "invalid candle: high must be >= low"),
        ((math.nan, 2.0, 0.5, 1.5, 1.0, 0), ValueError, "invalid candle: open, high, low, close must all be finite"),
        ((1.0, math.inf, 0.5, 1.5, 1.0, 0), ValueError, "invalid candle: open, high, low, close must all be finite"),
        ((1.0, 2.0, 0.5, 1.5, -1.0, 0), ValueError, "invalid candle: volume must be non-negative"),
        ({"open": 1.0, "high": 2.0, "low": 0.5, "close": 1.5}, ValueError, "candle missing key 'volume'"),
    ],
)
def test_candle_refusals(candle, exc, text):
    a = ATR(2)
    a.update((10.0, 12.0, 9.0, 11.0, 1.0, 0))
    with pytest.raises(exc) as info:
        a.update(candle)
    assert str(info.value) == text
    if NOTES and exc is not KeyError:
        assert not getattr(info.value, "__notes__", None)
    # the refused candle left nothing behind: (3 + 1) / 2 with the next one
    assert a.update((11.0, 11.5, 10.5, 11.0, 1.0, 1)) == 2.0


def test_update_keeps_no_reference_and_drops_none():
    x, big = 2.5, 10**30
    candle = (10.0, 12.0, 9.0, 11.0, 1.0, 0)
    as_dict = {"open": 10.0, "high": 12.0, "low": 9.0, "close": 11.0, "volume": 1.0, "timestamp": 5}
    watched = (x, big, candle, as_dict, Floaty)
    s, p, a = SMA(4), PearsonCorrelation(3), ATR(3)
    refusals = (lambda: s.update("x"), lambda: s.update(x, x), lambda: s.update(v=x), lambda: p.update(x),
                lambda: p.update(x, None), lambda: a.update((x, x)), lambda: a.update((1.0, 0.5, 2.0, 1.5, 1.0, 0)),
                lambda: s.update(2**1100))

    def calls(n):
        for k in range(n):
            s.update(x), s.update(value=x), s.update(big), s.update(Floaty())
            p.update(x, k % 3), p.update(y=x, x=float(k % 5))
            a.update(candle), a.update(candle=as_dict)
            for refused in refusals:
                with pytest.raises((TypeError, ValueError, OverflowError)):
                    refused()

    calls(10)
    before = [sys.getrefcount(o) for o in watched]
    calls(500)
    assert [sys.getrefcount(o) for o in watched] == before
    # an answer is a new object the caller alone holds
    answer = s.update(x)
    assert sys.getrefcount(answer) == 2
