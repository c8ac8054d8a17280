"""The class protocol: argument parsing, conversions, borrow flags, repr, name."""
import math
import sys
import warnings

import numpy as np
import pytest

from brenzo import EMA, SMA, OvernightGap, TickAggregator, TrueRange, fetch_binance_klines

NOTES = sys.version_info >= (3, 11)


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda: EMA(), "EMA.__new__() missing 1 required positional argument: 'period'"),
        (lambda: EMA(3, 4), "EMA.__new__() takes 1 positional arguments but 2 were given"),
        (lambda: EMA(3, 4, 5), "EMA.__new__() takes 1 positional arguments but 3 were given"),
        (lambda: EMA(3, period=4), "EMA.__new__() got multiple values for argument 'period'"),
        (lambda: EMA(per=3), "EMA.__new__() got an unexpected keyword argument 'per'"),
        (lambda: EMA(3).update(), "EMA.update() missing 1 required positional argument: 'value'"),
        (lambda: SMA(3).batch(), "SMA.batch() missing 1 required positional argument: 'prices'"),
        (lambda: SMA(3).batch([1.0], [2.0]), "SMA.batch() takes 1 positional arguments but 2 were given"),
        (lambda: SMA(3).batch_fast(values=[1.0]), "SMA.batch_fast() got an unexpected keyword argument 'values'"),
    ],
)
def test_parser_messages(call, text):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == text


def test_keyword_and_positional_build_equal_objects():
    a, b = EMA(period=5), EMA(5)
    assert repr(a) == repr(b) == "EMA(period=5)"
    assert a.update(value=2.0) is None


@pytest.mark.parametrize(
    "arg, exc",
    [(2.0, TypeError), ("3", TypeError), (None, TypeError), (-1, OverflowError), (2**64, OverflowError)],
)
def test_window_conversion_errors_carry_note(arg, exc):
    with pytest.raises(exc) as info:
        EMA(arg)
    if NOTES:
        assert info.value.__notes__ == ["while processing 'period'"]


class OnlyInt:
    """A number with __int__ and no __index__."""

    def __int__(self):
        return 3


CANDLE = {"open": 100.0, "high": 101.0, "low": 99.5, "close": 100.5, "volume": 10.0}

# Every integer parameter kind, given a non-integer; the text is the one the
# interpreter gives from 3.10 on, where its own conversions take __index__ alone.
NOT_INTEGERS = [
    ("window", lambda x: EMA(x), "period"),
    ("signed-32", lambda x: OvernightGap(x), "utc_offset_minutes"),
    ("signed-64", lambda x: TickAggregator(x), "bucket"),
    ("signed-64-method", lambda x: TickAggregator(60_000).push(1.0, 1.0, x), "timestamp"),
    ("unsigned-8", lambda x: fetch_binance_klines("BTCUSDT", x, 10, base_url="http://127.0.0.1:9"), "interval"),
]


@pytest.mark.parametrize("value, type_name", [(1.5, "float"), (2.0, "float"), (OnlyInt(), "OnlyInt"),
                                              (np.float64(2.0), "numpy.float64")],
                         ids=["float", "integral-float", "only-int", "numpy-float"])
@pytest.mark.parametrize("call, param", [c[1:] for c in NOT_INTEGERS], ids=[c[0] for c in NOT_INTEGERS])
def test_integer_parameters_refuse_non_integers(call, param, value, type_name):
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # no truncation with a mere warning
        with pytest.raises(TypeError) as info:
            call(value)
    assert str(info.value) == f"'{type_name}' object cannot be interpreted as an integer"
    if NOTES:
        assert info.value.__notes__ == [f"while processing '{param}'"]


@pytest.mark.parametrize("value, type_name", [(1.5, "float"), (OnlyInt(), "OnlyInt")], ids=["float", "only-int"])
def test_candle_timestamp_refuses_non_integers(value, type_name):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(TypeError) as info:
            TrueRange().update({**CANDLE, "timestamp": value})
    assert str(info.value) == f"'{type_name}' object cannot be interpreted as an integer"
    with pytest.raises(TypeError, match="candle must be a 6-tuple"):
        TrueRange().update((100.0, 101.0, 99.5, 100.5, 10.0, value))


def test_integer_parameters_take_index_and_bool():
    class Idx:
        def __index__(self):
            return -300

    assert OvernightGap(Idx()).utc_offset_minutes == -300
    assert OvernightGap(True).utc_offset_minutes == 1
    assert TrueRange().update({**CANDLE, "timestamp": np.int64(5)}) == 1.5


def test_window_accepts_bool_and_index():
    class Idx:
        def __index__(self):
            return 4

    assert EMA(True).period == 1
    assert SMA(Idx()).period == 4


@pytest.mark.parametrize(
    "period, text",
    [
        (0, "period must be greater than zero"),
        (16777217, "invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)"),
    ],
)
def test_constructor_rules(period, text):
    for cls in (SMA, EMA):
        with pytest.raises(ValueError) as info:
            cls(period)
        assert str(info.value) == text and info.value.args == (text,)


def test_max_period_accepted():
    assert SMA(16777216).period == 16777216
    assert EMA(16777216).warmup_period() == 16777216


def test_update_value_conversion():
    e = EMA(1)
    assert e.update(1) == 1.0 and e.update(True) == 1.0
    with pytest.raises(TypeError) as info:
        e.update("1.0")
    if NOTES:
        assert info.value.__notes__ == ["while processing 'value'"]
    with pytest.raises(TypeError):
        e.update(None)
    assert e.value == 1.0

    class F:
        def __float__(self):
            return 2.5

    assert e.update(F()) == 2.5


def test_reentrant_update_from_float_conversion():
    e = EMA(2)
    seen = []

    class Sneaky:
        def __init__(self, action):
            self.action = action

        def __float__(self):
            try:
                self.action()
            except RuntimeError as err:
                seen.append(str(err))
                raise
            return 1.0

    with pytest.raises(RuntimeError) as first:
        e.update(Sneaky(lambda: e.update(1.0)))
    with pytest.raises(RuntimeError) as second:
        e.update(Sneaky(lambda: e.period))
    assert str(first.value) == "Already borrowed"
    assert str(second.value) == "Already mutably borrowed"
    if NOTES:
        assert first.value.__notes__ == ["while processing 'value'"]
    assert seen == ["Already borrowed", "Already mutably borrowed"]
    # the object is untouched and usable
    assert e.value is None and not e.is_ready()
    assert e.update(1.0) is None and e.update(3.0) == 2.0


def test_name_and_repr():
    assert SMA(14).name() == "SMA" and EMA(14).name() == "EMA"
    assert repr(SMA(14)) == "SMA(period=14)"
    assert repr(EMA(20)) == "EMA(period=20)"


def test_methods_without_arguments_refuse_arguments():
    with pytest.raises(TypeError):
        SMA(3).reset(1)
